// ProcessHeap: how the process's heap gives the memory of finished work back
// to the system.
//
// The C library's heap keeps a heap per thread, and by default it raises its
// mapping and trimming thresholds each time a large block is freed, so that
// after a few statements of many connections every thread's heap keeps tens
// of MiB that nothing uses (hundreds of MiB in all, for as long as the
// process lives).  A fixed mapping threshold keeps the large blocks of the
// engine (row blocks, hash tables) mapped on their own, returned when freed,
// and the heaps trimmed as they were.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn::Support {

class ProcessHeap
{
public:
    /// Blocks of this size and over are mapped on their own.
    static constexpr quarn_size_t MAPPING_THRESHOLD = 1048576;

    /// Fixes the mapping threshold once per process, unless the environment
    /// (MALLOC_MMAP_THRESHOLD_, GLIBC_TUNABLES) already sets the heap's
    /// thresholds: the user's choice holds.  Does nothing off glibc.
    static void KeepLargeBlocksReturnable();

    /// Gives the free pages of every thread's heap back to the system.
    static void ReturnFreePages();

    /// Whether KeepLargeBlocksReturnable defers to this environment (exposed
    /// for tests); a null value is an unset variable.
    static bool EnvironmentSetsThresholds(const char* in_mmapThreshold, const char* in_tunables);
};

} // namespace Quarn::Support
