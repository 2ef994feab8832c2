// The heap settings that let finished work's memory go back to the system.
#include "Support/PlatformAbstraction/ProcessHeap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Quarn::Support {

bool ProcessHeap::EnvironmentSetsThresholds(const char* in_mmapThreshold, const char* in_tunables)
{
    if ((nullptr != in_mmapThreshold) && ('\0' != in_mmapThreshold[0]))
    {
        return true;
    }
    return (nullptr != in_tunables) &&
           ((nullptr != std::strstr(in_tunables, "glibc.malloc.mmap_threshold")) ||
            (nullptr != std::strstr(in_tunables, "glibc.malloc.trim_threshold")));
}

void ProcessHeap::KeepLargeBlocksReturnable()
{
#if defined(__GLIBC__)
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        if (!EnvironmentSetsThresholds(std::getenv("MALLOC_MMAP_THRESHOLD_"), std::getenv("GLIBC_TUNABLES")))
        {
            // A fixed value also stops the thresholds from rising.
            mallopt(M_MMAP_THRESHOLD, static_cast<int>(MAPPING_THRESHOLD));
        }
    });
#endif
}

void ProcessHeap::ReturnFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Quarn::Support
