// The replay of the fuzz targets' seed corpora: runs the target named first
// on the command line once over each file of the folders (or files) named
// after it, so that every input that ever mattered is tried again with the
// unit tests, without libFuzzer.  A crash or an escaping exception fails the run, and so does a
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

// Each target's entry point, named after the target (tests/fuzz/CMakeLists.txt).
#define QUARN_FUZZ_REPLAY(name) extern "C" int QuarnFuzzReplay_##name(const std::uint8_t*, std::size_t);
#include "FuzzReplayTargets.inc"
#undef QUARN_FUZZ_REPLAY

namespace
{
    using Target = int (*)(const std::uint8_t*, std::size_t);

    struct NamedTarget
    {
        const char* m_name;
        Target m_target;
    };

    constexpr NamedTarget s_targets[] = {
#define QUARN_FUZZ_REPLAY(name) {#name, &QuarnFuzzReplay_##name},
#include "FuzzReplayTargets.inc"
#undef QUARN_FUZZ_REPLAY
    };

    Target FindTarget(const std::string& in_name)
    {
        for (const NamedTarget& entry : s_targets)
        {
            if (in_name == entry.m_name)
            {
                return entry.m_target;
            }
        }
        return nullptr;
    }

    int RunOne(Target in_target, const std::filesystem::path& in_file)
    {
        std::ifstream stream(in_file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // A copy of its own, exactly as long as the input, so that an
        // overread shows under the sanitizers.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        return in_target(input.empty() ? nullptr : input.data(), input.size());
    }
}

int main(int argc, char** argv)
{
    const Target target = (argc > 1) ? FindTarget(argv[1]) : nullptr;
    if (nullptr == target)
    {
        std::fprintf(stderr, "usage: %s <target> [--each] <folder or file>...\ntargets:", argv[0]);
        for (const NamedTarget& entry : s_targets)
        {
            std::fprintf(stderr, " %s", entry.m_name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    const bool each = (argc > 2) && (std::string(argv[2]) == "--each");
    std::size_t count = 0;
    std::size_t missed = 0;
    for (int i = each ? 3 : 2; i < argc; ++i)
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
            RunOne(target, file);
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
