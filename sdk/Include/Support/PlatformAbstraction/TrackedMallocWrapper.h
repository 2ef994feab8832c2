// An allocator that remembers every block it hands out.
//
// The generated parsers allocate through it, so that when a parse is
// abandoned halfway, destroying the wrapper releases everything the parser
// still held.  One wrapper may be shared by several threads.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn::Support {

class TrackedMallocWrapper
{
public:
    struct FreeDeleter
    {
        void operator()(void* in_block) const { std::free(in_block); }
    };
    typedef std::unique_ptr<void, FreeDeleter> OwnedBlock;

    TrackedMallocWrapper() = default;

    // Traces every block still recorded (when the trace is on) and frees it.
    ~TrackedMallocWrapper();

    TrackedMallocWrapper(const TrackedMallocWrapper&) = delete;
    TrackedMallocWrapper& operator=(const TrackedMallocWrapper&) = delete;

    // A new recorded block; null only for size 0 when the heap gives null.
    void* Malloc(std::size_t in_size);

    // The resized block, recorded in place of the old one; a failure for a
    // non-zero size keeps the old block recorded and throws std::bad_alloc.
    void* Realloc(void* in_block, std::size_t in_size);

    // Frees a recorded block; null does nothing.
    void Free(void* in_block);

    // Removes a recorded block from the list and hands over its ownership;
    // a block not in the list ends the process.  The caller holds the lock.
    OwnedBlock FindAndRemoveAllocation(void* in_block);

private:
    CriticalSection m_lock;
    std::vector<OwnedBlock> m_allocatedBlocks;
};

} // namespace Quarn::Support
