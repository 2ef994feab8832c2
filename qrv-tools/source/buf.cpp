// Byte buffers and bounded copies of the tools library.
//
// Growth is by powers of two (at least 8 bytes), so appending costs amortised
// constant time; a record over a stack scratch block moves to the heap the
// first time it must grow and owns heap memory from then on.  Broken
// preconditions end the process: they are programming errors.

#include "buf.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "TAbort.h"
#include "quarn_alloc.h"
#include "quarn_format.h"
#include "quarn_trace.h"

namespace Quarn {

namespace BufDetail {

// The smallest power of two that is at least in_needed, and at least 8.
std::size_t GrownSize(std::size_t in_needed)
{
    // Subtracting one first keeps an exact power of two as it is. OR-ing in 7 sets the minimum of
    // 8 and keeps zero away from __builtin_clzl, whose result is undefined for it. For 9 the bits
    // are 15, the highest is bit 3 and the result is 16; for 8 the bits are 7 and the result stays
    // 8.
    const std::size_t bits = (in_needed - 1) | 7;
    const int highest = static_cast<int>(sizeof(std::size_t) * CHAR_BIT) - 1 - __builtin_clzl(bits);
    // A request above half the range of size_t would need a shift by the full width of the type,
    // which is undefined, so it counts as out of memory.
    if (highest + 1 >= static_cast<int>(sizeof(std::size_t) * CHAR_BIT))
    {
        QTOOLS_THROW(std::bad_alloc());
    }
    return static_cast<std::size_t>(1) << (highest + 1);
}

} // namespace BufDetail

void buf_init(buf* my)
{
    my->data = nullptr;
    my->size = 0;
    my->flag = 0;
    my->get = 0;
    my->put = 0;
}

void buf_map(buf* my, void* in_memory, std::size_t in_size)
{
    buf_map_data(my, in_memory, in_size, 0);
}

void buf_map_data(buf* my, void* in_memory, std::size_t in_size, std::size_t in_length)
{
    TASSERT(in_length <= in_size);
    my->data = static_cast<unsigned char*>(in_memory);
    my->size = in_size;
    my->flag = _BUF_FIXED;
    my->get = 0;
    my->put = in_length;
}

void buf_map_stack(buf* my, void* in_block, std::size_t in_blockSize)
{
    TASSERT(in_blockSize > QUARN_SCRATCH_HEADER);
    my->data = static_cast<unsigned char*>(_quarn_malloca_stack(in_block));
    // Only the room behind the header counts: a 1024-byte block yields 1016 bytes, exactly
    // minBufferForFormattedStr, so the first formatting attempt in a fresh default stack_buf needs
    // no growth.
    my->size = in_blockSize - QUARN_SCRATCH_HEADER;
    my->flag = _BUF_STACK;
    my->get = 0;
    my->put = 0;
}

// A call may pack or move the memory, so pointers into data, and copies of get and put, must be
// taken again afterwards.
void _buf_fit(buf* my, std::size_t n)
{
    if (my->size - my->put >= n)
    {
        return;
    }
    // A fixed record is refused before packing, even when consumed bytes in front would have given
    // the room.
    if (0 != (my->flag & _BUF_FIXED))
    {
        QTOOLS_THROW(std::runtime_error(
            "Quarn::_buf_fit(): Cannot grow as size unalterable due to being set by buf_map*()"));
    }
    // Packing may be enough: with size 16, get 10, put 14 and n 4, only 2 bytes are left, but
    // after the move put is 4 and 12 are free. It also brings get to 0, so put alone is the number
    // of bytes to carry over below.
    buf_pack(my);
    if (my->size - my->put >= n)
    {
        return;
    }
    // Keeps the sum put + n below from wrapping round to a small size.
    if (n > SIZE_MAX - my->put)
    {
        QTOOLS_THROW(std::bad_alloc());
    }
    const std::size_t newSize = BufDetail::GrownSize(my->put + n);

    if (0 == my->flag)
    {
        void* memory = my->data;
        REALLOC(memory, newSize, false);
        my->data = static_cast<unsigned char*>(memory);
    }
    else if (_BUF_STACK == my->flag)
    {
        // The new block is obtained before the record changes, so a failed allocation leaves it
        // usable over its scratch block. Clearing the flag afterwards makes later growth
        // reallocate and buf_free call std::free.
        void* memory = std::malloc(newSize);
        if (nullptr == memory)
        {
            QTOOLS_THROW(std::bad_alloc());
        }
        quarn_memcpy(memory, newSize, my->data, my->put);
        quarn_freea(my->data);
        my->data = static_cast<unsigned char*>(memory);
        my->flag &= ~_BUF_STACK;
    }
    else
    {
        TABORT("Assertion failed: %s", "my->flag & _BUF_STACK");
    }
    my->size = newSize;
}

void buf_gain(buf* my, std::size_t n)
{
    // Comparing with the remaining room instead of adding avoids a wrap for a huge n; it relies on
    // put not exceeding size.
    if (!(n <= my->size - my->put))
    {
        TABORT("Assertion failed: %s", "my->put + n <= my->size");
    }
    my->put += n;
}

void buf_lose(buf* my, std::size_t n)
{
    if (!(n <= my->put - my->get))
    {
        TABORT("Assertion failed: %s", "my->get + n <= my->put");
    }
    my->get += n;
}

unsigned char buf_get(buf* my)
{
    TASSERT(buf_leng(my));
    return my->data[my->get++];
}

void buf_pack(buf* my)
{
    if (0 == my->get)
    {
        return;
    }
    if (my->get < my->put)
    {
        // Source and destination overlap when more bytes are unread than were consumed, so this
        // has to be a move.
        quarn_memmove(my->data, my->size, my->data + my->get, my->put - my->get);
    }
    my->put -= my->get;
    my->get = 0;
}

void buf_vprintf(buf* my, const char* in_format, std::va_list in_args)
{
    std::size_t available = my->size - my->put;
    if (available < minBufferForFormattedStr)
    {
        _buf_fit(my, minBufferForFormattedStr);
        available = my->size - my->put;
        TASSERT(available >= minBufferForFormattedStr);
    }
    constexpr std::size_t maxAvailable = INT_MAX;
    if (available > maxAvailable)
    {
        available = maxAvailable;
    }
    for (;;)
    {
        // Cleared so that the reason for a -1 can be read afterwards: 0 or ENOMEM is taken as too
        // little room and tried again, anything else is thrown.
        errno = 0;
        // An attempt uses up its argument list, so each round formats from a fresh copy.
        std::va_list args;
        va_copy(args, in_args);
        const int ret = quarn_vsnprintf(reinterpret_cast<char*>(my->data + my->put), available, available - 1,
                                        in_format, args);
        va_end(args);
        if (-1 == ret)
        {
            const int error = errno;
            if ((0 != error) && (ENOMEM != error))
            {
                QTOOLS_THROW(std::runtime_error("Quarn::buf_vprintf(): quarn_vsnprintf() failed: (" +
                                                std::to_string(error) + ") " + errname(error)));
            }
            if (maxAvailable == available)
            {
                QTOOLS_THROW(std::bad_alloc());
            }
            // Doubles the room, 1016 to 2032 and so on, up to INT_MAX, the most an int result can
            // report. As put has not moved, the next round overwrites the partial text.
            available = (available > maxAvailable / 2) ? maxAvailable : available * 2;
            if (my->size - my->put < available)
            {
                _buf_fit(my, available);
            }
            continue;
        }
        TASSERT(ret >= 0);
        TASSERT(static_cast<std::size_t>(ret) < available);
        buf_gain(my, static_cast<std::size_t>(ret));
        return;
    }
}

void buf_printf(buf* my, const char* in_format, ...)
{
    std::va_list args;
    va_start(args, in_format);
    buf_vprintf(my, in_format, args);
    va_end(args);
}

const char* buf_cstr(buf* my)
{
    // The NUL needs one byte past put, so a full fixed record throws here. As put does not
    // advance, the next append overwrites the NUL.
    if (my->put == my->size)
    {
        _buf_fit(my, 1);
    }
    my->data[my->put] = '\0';
    return reinterpret_cast<const char*>(my->data + my->get);
}

void buf_free(buf* my)
{
    const int savedErrno = errno;
    if (0 == my->flag)
    {
        std::free(my->data);
    }
    else if (0 != (my->flag & _BUF_STACK))
    {
        quarn_freea(my->data);
    }
    my->data = nullptr;
    my->size = 0;
    my->get = 0;
    my->put = 0;
    errno = savedErrno;
}

void* quarn_memcpy(void* out_dest, std::size_t in_destSize, const void* in_src, std::size_t in_size_toCopy)
{
    if (in_size_toCopy > in_destSize)
    {
        {
            // The inner block ends the life of the TAbort object before std::abort, which runs no
            // destructors.
            TAbort abort("Quarn::quarn_memcpy", __FILE__, __LINE__,
                         "\"in_destSize = %zu < %zu = in_size_toCopy\", in_destSize, in_size_toCopy");
            abort.Printf("in_destSize = %zu < %zu = in_size_toCopy", in_destSize, in_size_toCopy);
        }
        std::abort();
    }
    // With nothing to copy the pointers are not looked at, so an empty source may be null.
    if (0 == in_size_toCopy)
    {
        return out_dest;
    }
    return std::memcpy(out_dest, in_src, in_size_toCopy);
}

void* quarn_memmove(void* out_dest, std::size_t in_destSize, const void* in_src, std::size_t in_sizeToCopy)
{
    if (0 == in_sizeToCopy)
    {
        return out_dest;
    }
    if ((nullptr == out_dest) || (nullptr == in_src) || (in_destSize < in_sizeToCopy))
    {
        errno = ((nullptr == out_dest) || (nullptr == in_src)) ? EINVAL : ERANGE;
        {
            TAbort abort("Quarn::quarn_memmove", __FILE__, __LINE__,
                         "\"out_dest=%p in_src=%p in_sizeToCopy=%zu in_destSize=%zu\", out_dest, in_src, "
                         "in_sizeToCopy, in_destSize");
            abort.Printf("out_dest=%p in_src=%p in_sizeToCopy=%zu in_destSize=%zu", out_dest, in_src,
                         in_sizeToCopy, in_destSize);
        }
        std::abort();
    }
    return std::memmove(out_dest, in_src, in_sizeToCopy);
}

} // namespace Quarn
