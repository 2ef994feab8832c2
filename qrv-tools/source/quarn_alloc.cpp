// Allocation of the tools library: the throwing heap entry points, the
// scratch blocks with their marker header, and the text of an
// operating-system error number.

#include "quarn_alloc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "TAbort.h"
#include "quarn_format.h"
#include "quarn_trace.h"

namespace Quarn {

namespace AllocDetail {

// Steps back from the usable address to the start of the header, where the marker lies. Constness
// is dropped because quarn_freea hands this address to std::free; for a heap block it is the one
// std::malloc returned.
inline std::uint32_t* HeaderOf(const void* in_block)
{
    return reinterpret_cast<std::uint32_t*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(in_block)) -
                                            QUARN_SCRATCH_HEADER);
}

} // namespace AllocDetail

void* MALLOC(std::size_t in_size)
{
    void* block = std::malloc(in_size);
    // malloc(0) may return null without having failed, so null counts as an error only for a
    // non-zero size.
    if ((nullptr == block) && (0 != in_size))
    {
        QTOOLS_THROW(std::bad_alloc());
    }
    return block;
}

void REALLOC(void*& io_ptr, std::size_t in_size, bool in_freeOnFailure)
{
    void* block = std::realloc(io_ptr, in_size);
    if ((nullptr == block) && (0 != in_size))
    {
        // A failed realloc leaves the old block allocated and io_ptr still pointing at it, so
        // without in_freeOnFailure the caller still owns that block when the exception arrives.
        if (in_freeOnFailure)
        {
            std::free(io_ptr);
            io_ptr = nullptr;
        }
        QTOOLS_THROW(std::bad_alloc());
    }
    io_ptr = block;
}

std::uint32_t _getMallocaType(const void* in_block)
{
    const std::uint32_t type = *AllocDetail::HeaderOf(in_block);
    if (!((_malloca_heap_marker == type) || (_malloca_stack_marker == type)))
    {
        TABORT("Assertion failed: %s", "(_malloca_heap_marker == type) || (_malloca_stack_marker == type)");
    }
    return type;
}

void* _handle_malloca_result(void* in_block)
{
    if (nullptr == in_block)
    {
        QTOOLS_THROW(std::bad_alloc());
    }
    return in_block;
}

// The alloca call stays in QUARN_MALLOCA, because stack memory taken in here would be gone on
// return; this function only writes the marker.
void* _quarn_malloca_stack(void* in_raw)
{
    if (nullptr == in_raw)
    {
        return nullptr;
    }
    *static_cast<std::uint32_t*>(in_raw) = _malloca_stack_marker;
    return static_cast<unsigned char*>(in_raw) + QUARN_SCRATCH_HEADER;
}

void* _quarn_malloca_heap(std::size_t in_size)
{
    // Adding the header must not wrap: with 8 header bytes, a request of SIZE_MAX - 7 would turn
    // into malloc(0).
    if (in_size > SIZE_MAX - QUARN_SCRATCH_HEADER)
    {
        return nullptr;
    }
    void* raw = std::malloc(in_size + QUARN_SCRATCH_HEADER);
    if (nullptr == raw)
    {
        return nullptr;
    }
    *static_cast<std::uint32_t*>(raw) = _malloca_heap_marker;
    return static_cast<unsigned char*>(raw) + QUARN_SCRATCH_HEADER;
}

void quarn_freea(void* in_block)
{
    if (nullptr == in_block)
    {
        return;
    }
    // A stack block is left alone, but its header is still read, so the frame that holds it must
    // be live.
    if (_malloca_heap_marker == _getMallocaType(in_block))
    {
        std::free(AllocDetail::HeaderOf(in_block));
    }
}

std::string Win32ErrorToString(int in_errorCode)
{
    // strerror_r gives every number a text ("Unknown error N" for numbers the
    // system does not know); only numbers with a symbolic name have a real one.
    if (nullptr != strerrorname_np(in_errorCode))
    {
        std::string text = quarn_strerror(in_errorCode);
        if ((text.size() > 2) && (0 == text.compare(text.size() - 2, 2, "\r\n")))
        {
            text.resize(text.size() - 2);
        }
        if (!text.empty())
        {
            return text;
        }
    }
    // Reached for a number without a symbolic name or with an empty text. The reported code is
    // always EINVAL, not the current errno.
    const int failure = EINVAL;
    if (0 != quarn_trace_level())
    {
        quarn_trace(1, QUARN_TRACE_FUNC, __FILE__, __LINE__, "strerror_r() failed with errno = %d", failure);
    }
    return "strerror_r() failed with error " + std::to_string(failure) + " while getting error message for error " +
           std::to_string(in_errorCode);
}

} // namespace Quarn
