// Makes the product-identification file of a build: reads the XML of the
// product values and writes it encrypted, as the library reads it.
//   quarn_product_file_generator <values.xml> <output file>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Product/DSProductFile.h"
#include "Support/Exceptions/ErrorException.h"

int main(int argc, char** argv)
{
    if (3 != argc)
    {
        std::cerr << "usage: " << argv[0] << " <values.xml> <output file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::cerr << argv[0] << ": cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try
    {
        const std::string encrypted = Quarn::DriverSupport::DSProductFile::Encrypt(text.str());
        // Checked before it is written: the library must read back what was given.
        if (Quarn::DriverSupport::DSProductFile::Decrypt(encrypted) != text.str())
        {
            std::cerr << argv[0] << ": the encrypted file does not read back\n";
            return 1;
        }
        const std::string temporary = std::string(argv[2]) + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(encrypted.data(), static_cast<std::streamsize>(encrypted.size()));
            if (!out.flush())
            {
                std::cerr << argv[0] << ": cannot write " << temporary << "\n";
                return 1;
            }
        }
        if (0 != std::rename(temporary.c_str(), argv[2]))
        {
            std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
