// The replay of a fuzz target's seed corpus: runs the target once over each
// file of the folders (or files) named on the command line, so that every
// input that ever mattered is tried again with the unit tests, without
// libFuzzer.  A crash or an escaping exception fails the run, and so does a
// corpus of which no input reached the parser; with --each first, so does
// any input that did not reach it (for the inputs that once stopped a
// target short of its parser).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size);

namespace
{
    int RunOne(const std::filesystem::path& in_file)
    {
        std::ifstream stream(in_file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // A copy of its own, exactly as long as the input, so that an
        // overread shows under the sanitizers.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        return LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    }
}

int main(int argc, char** argv)
{
    const bool each = (argc > 1) && (std::string(argv[1]) == "--each");
    std::size_t count = 0;
    std::size_t missed = 0;
    for (int i = each ? 2 : 1; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path))
            {
                if (entry.is_regular_file())
                {
                    files.push_back(entry.path());
                }
            }
        }
        else
        {
            files.push_back(path);
        }
        for (const auto& file : files)
        {
            const std::size_t before = QuarnFuzz::ParsedInputs();
            RunOne(file);
            ++count;
            if (each && (QuarnFuzz::ParsedInputs() == before))
            {
                std::fprintf(stderr, "%s did not reach the parser\n", file.string().c_str());
                ++missed;
            }
        }
    }
    const std::size_t parsed = QuarnFuzz::ParsedInputs();
    std::printf("replayed %zu inputs, %zu parsed\n", count, parsed);
    if (0 == parsed)
    {
        std::fprintf(stderr, "no input reached the parser\n");
    }
    return ((0 == count) || (0 == parsed) || (0 != missed)) ? 1 : 0;
}
