// Processor cache probe of the tools library.
#pragma once

#include <cstdint>

namespace Quarn
{
// The size in bytes of the smallest level-2 cache of the machine, or -1 when
// the system does not tell.
std::int32_t GetL2CacheSize();

// The same answer read from a sysfs tree (in_cpuRoot is the folder that holds
// cpu0, cpu1, ...): the smallest "size" of the cache entries whose "level" is
// 2; -1 when there is none.
std::int32_t GetL2CacheSizeFromSysfs(const char* in_cpuRoot);
} // namespace Quarn
