// Byte buffers and bounded copies of the tools library.
//
// A `buf` is a block of memory with a read offset (get) and a write offset
// (put); the unread bytes are data[get, put).  A record owns heap memory, sits
// over caller memory of fixed size ("buf_map*()"), or over a scratch block of
// the caller's stack that moves to the heap the first time it must grow.
// Every copy into memory of known size goes through quarn_memcpy or
// quarn_memmove, which end the process rather than write past the end.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Quarn {

// Flag bits of a record.  Both clear: heap memory owned by the record.
constexpr std::uint32_t _BUF_FIXED = 0x1;  // caller's memory, never grows
constexpr std::uint32_t _BUF_STACK = 0x2;  // caller's scratch block (header in front of data)

// Size of the header in front of every scratch block, and of the stack
// buffers that trace lines and short texts are formatted into.
constexpr std::size_t QUARN_SCRATCH_HEADER = 8;
constexpr std::size_t QUARN_STACK_BLOCK = 1024;
constexpr std::size_t minBufferForFormattedStr = QUARN_STACK_BLOCK - QUARN_SCRATCH_HEADER;

struct buf
{
    unsigned char* data;
    std::size_t size;
    std::uint32_t flag;
    std::size_t get;
    std::size_t put;
};

inline std::size_t buf_len(const buf* my) { return my->put - my->get; }
inline std::size_t buf_leng(const buf* my) { return my->put - my->get; }
inline std::size_t buf_left(const buf* my) { return my->size - my->put; }

// An empty record that will own heap memory once it grows.
void buf_init(buf* my);

// A fixed-size, empty record over caller memory; it never grows.
void buf_map(buf* my, void* in_memory, std::size_t in_size);

// A fixed-size record over caller memory already holding in_length unread bytes.
void buf_map_data(buf* my, void* in_memory, std::size_t in_size, std::size_t in_length);

// An empty record over a scratch block of the caller (in_blockSize bytes,
// including the header, which this marks as a stack block).
void buf_map_stack(buf* my, void* in_block, std::size_t in_blockSize);

// Makes room for n more bytes after put, growing the memory when needed.
// Throws std::runtime_error for a fixed record and std::bad_alloc.
void _buf_fit(buf* my, std::size_t n);

// put += n after the caller has written n bytes at data + put.
void buf_gain(buf* my, std::size_t n);

// get += n after the caller has consumed n bytes at data + get.
void buf_lose(buf* my, std::size_t n);

// The byte at get; get += 1.
unsigned char buf_get(buf* my);

// Moves the unread bytes to the start of the memory.
void buf_pack(buf* my);

// Appends formatted text; its terminating NUL stays just past put.
void buf_vprintf(buf* my, const char* in_format, std::va_list in_args);
void buf_printf(buf* my, const char* in_format, ...) __attribute__((format(printf, 2, 3)));

// The unread bytes as a NUL-terminated text (makes room for the NUL).
const char* buf_cstr(buf* my);

// Releases the record's memory (heap memory is freed, caller memory left
// alone, a scratch block freed only when its header marks a heap block).
// errno is the same on return as on entry.
void buf_free(buf* my);

// A record over a scratch block in the owner's frame, released with the
// owner's scope.  BlockBytes includes the 8-byte header.
template <std::size_t BlockBytes = QUARN_STACK_BLOCK>
class stack_buf
{
    static_assert(BlockBytes > QUARN_SCRATCH_HEADER, "a scratch block needs room after its header");

public:
    stack_buf() { buf_map_stack(&m_buf, m_block, BlockBytes); }
    ~stack_buf() { buf_free(&m_buf); }
    stack_buf(const stack_buf&) = delete;
    stack_buf& operator=(const stack_buf&) = delete;

    buf* get() { return &m_buf; }
    operator buf*() { return &m_buf; }
    buf* operator->() { return &m_buf; }

private:
    alignas(16) unsigned char m_block[BlockBytes];
    buf m_buf;
};

// Copies n bytes (no overlap) and returns the destination; n above the
// destination size ends the process.
void* quarn_memcpy(void* out_dest, std::size_t in_destSize, const void* in_src, std::size_t in_size_toCopy);

// Moves n possibly overlapping bytes; a null pointer or n above the
// destination size ends the process.
void* quarn_memmove(void* out_dest, std::size_t in_destSize, const void* in_src, std::size_t in_sizeToCopy);

} // namespace Quarn
