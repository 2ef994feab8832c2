// The INI reader of the driver-wide settings over any file content, read
// whole and by section.
#include <fstream>
#include <unistd.h>

#include "FuzzSupport.h"
#include "Support/PlatformAbstraction/ConfigurationReader.h"

namespace
{
    // The file the input is written to, removed when the process ends.
    struct InputFile
    {
        // The process id keeps fuzz processes that run side by side from overwriting each other's
        // input.
        std::string m_path = "/tmp/quarn-fuzz-ini-" + std::to_string(::getpid()) + ".ini";
        ~InputFile() { ::unlink(m_path.c_str()); }
    };

    const std::string& FilePath()
    {
        // Built on the first call and destroyed at normal exit; an abort skips the destructor and
        // leaves the file behind.
        static const InputFile s_file;
        return s_file.m_path;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    using namespace Quarn::Support;
    {
        // The enclosing block closes and flushes the stream before the reader opens the path;
        // trunc drops the tail of a longer earlier input.
        std::ofstream file(FilePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(in_data), static_cast<std::streamsize>(in_size));
    }
    const quarn_wstring path = QuarnFuzz::WideText(FilePath());
    const quarn_wstring section(u"Driver");
    for (const bool keepKeyCase : {false, true})
    {
        IniFileConfigurationReader reader(keepKeyCase, nullptr);
        QuarnFuzz::Expecting([&] {
            ConfigurationMap whole{CaseInsensitiveComparator(CASE_INSENSITIVE_FOLD)};
            reader.LoadConfiguration(whole, path, nullptr);
            // A read that yields no settings is not counted; one that yields some under both
            // key-case modes counts twice.
            if (!whole.empty())
            {
                QuarnFuzz::NoteParsed();
            }
        });
        // Guarded separately, so an ErrorException from the whole read does not skip this one.
        QuarnFuzz::Expecting([&] {
            ConfigurationMap inSection{CaseInsensitiveComparator(CASE_INSENSITIVE_FOLD)};
            bool found = false;
            reader.LoadConfiguration(inSection, path, &section, found);
        });
    }
    return 0;
}
