// The tracked allocator of the generated parsers.  Allocation happens outside
// the lock, the list is touched only under it; a failed resize leaves the old
// block recorded and valid.

#include "Support/PlatformAbstraction/TrackedMallocWrapper.h"

#include <algorithm>
#include <new>

#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace TrackedMallocDetail {
// The error level of the low-level trace.
constexpr int TRACE_ERROR_LEVEL = 1;
} // namespace TrackedMallocDetail

TrackedMallocWrapper::~TrackedMallocWrapper()
{
    if (0 != Quarn::quarn_trace_level())
    {
        for (const OwnedBlock& block : m_allocatedBlocks)
        {
            Quarn::quarn_trace(TrackedMallocDetail::TRACE_ERROR_LEVEL, QUARN_TRACE_FUNC, __FILE__, __LINE__,
                               "%p leaked", block.get());
        }
    }
}

void* TrackedMallocWrapper::Malloc(std::size_t in_size)
{
    void* block = std::malloc(in_size);
    if (nullptr == block)
    {
        if (0 == in_size)
        {
            return nullptr;
        }
        Quarn::quarn_trace(TrackedMallocDetail::TRACE_ERROR_LEVEL, QUARN_TRACE_FUNC, __FILE__, __LINE__,
                           "malloc(%zu) failed", in_size);
        QUARN_THROW(std::bad_alloc());
    }
    OwnedBlock owned(block);
    CriticalSectionLock lock(m_lock);
    m_allocatedBlocks.push_back(std::move(owned));
    return block;
}

void* TrackedMallocWrapper::Realloc(void* in_block, std::size_t in_size)
{
    if (nullptr == in_block)
    {
        return Malloc(in_size);
    }
    CriticalSectionLock lock(m_lock);
    // Room for the record is made first, so that nothing can fail between
    // taking the block out of the list and recording the result.
    m_allocatedBlocks.reserve(m_allocatedBlocks.size() + 1);
    OwnedBlock owned = FindAndRemoveAllocation(in_block);
    void* resized = std::realloc(owned.get(), in_size);
    if (nullptr != resized)
    {
        (void)owned.release();
        m_allocatedBlocks.emplace_back(resized);
        return resized;
    }
    if (0 == in_size)
    {
        // The heap has released the block.
        (void)owned.release();
        return nullptr;
    }
    m_allocatedBlocks.push_back(std::move(owned));
    Quarn::quarn_trace(TrackedMallocDetail::TRACE_ERROR_LEVEL, QUARN_TRACE_FUNC, __FILE__, __LINE__,
                       "realloc(%p, %zu) failed", in_block, in_size);
    QUARN_THROW(std::bad_alloc());
}

void TrackedMallocWrapper::Free(void* in_block)
{
    if (nullptr == in_block)
    {
        return;
    }
    OwnedBlock owned;
    {
        CriticalSectionLock lock(m_lock);
        owned = FindAndRemoveAllocation(in_block);
    }
}

TrackedMallocWrapper::OwnedBlock TrackedMallocWrapper::FindAndRemoveAllocation(void* in_block)
{
    auto it = std::find_if(m_allocatedBlocks.begin(), m_allocatedBlocks.end(),
                           [in_block](const OwnedBlock& in_entry) { return in_entry.get() == in_block; });
    QUARN_ASSERT(it != m_allocatedBlocks.end());
    OwnedBlock owned = std::move(*it);
    m_allocatedBlocks.erase(it);
    return owned;
}

} // namespace Quarn::Support
