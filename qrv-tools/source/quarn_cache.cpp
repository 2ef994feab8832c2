// Processor cache probe: the smallest level-2 cache that sysfs reports, or
// what the C library knows when sysfs tells nothing.
#include "quarn_cache.h"

#include "quarn_trace.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Quarn
{
namespace cache_detail
{
    // getline drops the line end, so the caller can compare the whole line with "2". A missing or
    // empty file gives false.
    bool ReadLine(const std::string& in_path, std::string& out_line)
    {
        std::ifstream file(in_path);
        return static_cast<bool>(std::getline(file, out_line));
    }

    // "512K", "1M" or plain bytes.
    std::int64_t ParseSize(const std::string& in_text)
    {
        // stoll stores the count of characters it consumed: "512K" gives 512 and 3, which leaves
        // "K" as the unit and 524288 as the result. Text without a leading number, or with one out
        // of range, throws and becomes -1.
        std::size_t used = 0;
        long long value = 0;
        try
        {
            value = std::stoll(in_text, &used);
        }
        catch (...)
        {
            return -1;
        }
        const std::string unit = in_text.substr(used);
        if (unit.empty())
        {
            return value;
        }
        switch (unit[0])
        {
            case 'K':
            case 'k':
                return value * 1024;
            case 'M':
            case 'm':
                return value * 1024 * 1024;
            case 'G':
            case 'g':
                return value * 1024 * 1024 * 1024;
            default:
                return -1;
        }
    }

    // Visits the full path of each entry named prefix plus a digit, so "cpu0" passes while
    // "cpufreq" does not. A folder that cannot be opened counts as empty; entries come in no fixed
    // order.
    template <typename Visit>
    void ForEachEntry(const std::string& in_folder, const char* in_prefix, Visit in_visit)
    {
        DIR* folder = ::opendir(in_folder.c_str());
        if (nullptr == folder)
        {
            return;
        }
        const std::string prefix(in_prefix);
        while (const dirent* entry = ::readdir(folder))
        {
            const std::string name(entry->d_name);
            if ((name.size() > prefix.size()) && (0 == name.compare(0, prefix.size(), prefix)) &&
                std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
            {
                in_visit(in_folder + "/" + name);
            }
        }
        ::closedir(folder);
    }
}

std::int32_t GetL2CacheSizeFromSysfs(const char* in_cpuRoot)
{
    std::int64_t smallest = -1;
    cache_detail::ForEachEntry(in_cpuRoot, "cpu", [&smallest](const std::string& in_cpu) {
        cache_detail::ForEachEntry(in_cpu + "/cache", "index", [&smallest](const std::string& in_index) {
            std::string level;
            std::string size;
            // The size is read only when the level is 2. The return skips just this entry, and the
            // walk goes on.
            if (!cache_detail::ReadLine(in_index + "/level", level) || ("2" != level) ||
                !cache_detail::ReadLine(in_index + "/size", size))
            {
                return;
            }
            const std::int64_t bytes = cache_detail::ParseSize(size);
            // Drops zero and the -1 of an unreadable size. Sizes of 2048K and 1024K leave 1048576,
            // whichever comes first.
            if ((bytes > 0) && ((smallest < 0) || (bytes < smallest)))
            {
                smallest = bytes;
            }
        });
    });
    // 2048M is 2147483648, one more than INT32_MAX, so it gives -1 instead of a wrapped value.
    if ((smallest < 0) || (smallest > INT32_MAX))
    {
        return -1;
    }
    return static_cast<std::int32_t>(smallest);
}

std::int32_t GetL2CacheSize()
{
    std::int32_t size = GetL2CacheSizeFromSysfs("/sys/devices/system/cpu");
    if (size > 0)
    {
        return size;
    }
    // sysconf can answer 0 or -1 when it does not know the size, so only a positive value is
    // taken.
    const long reported = ::sysconf(_SC_LEVEL2_CACHE_SIZE);
    if ((reported > 0) && (reported <= INT32_MAX))
    {
        return static_cast<std::int32_t>(reported);
    }
    QUARN_TRACE(1, "No L2 cache information returned.");
    return -1;
}
} // namespace Quarn
