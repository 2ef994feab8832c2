// File maps of the tools library: one shared memory mapping over an open file
// that shows one window of it, a view, at a time.  A range asked for beyond
// the file grows the file (in multiples of 64 KiB, never below the minimum
// size given at creation) before it is mapped.  Offsets and sizes are 64-bit
// throughout, so views far into a large file never wrap onto earlier ones.
//
// Failures return null and leave a line in the low-level trace.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn
{
    struct filemap;

    /// Granularity of view offsets and of the file's growth.
    constexpr uint64_t FILEMAP_GRANULE = 65536;

    /// Called instead of ftruncate when the file must grow to in_newSize
    /// bytes (a multiple of the granule), so that the file's owner can keep
    /// its account of the bytes; returns false when the file cannot grow.
    typedef bool (*filemap_grow_fn)(void* in_context, uint64_t in_newSize);

    /// A file map over in_fd; the first view (offset 0, length in_minSize)
    /// is mapped at once.  With in_ownsFile the descriptor is closed with the
    /// map.  With in_grow the file grows through it, else by ftruncate.  Null
    /// on failure (an invalid descriptor traces "Invalid handle value").
    filemap* _filemap_create(int in_fd, uint64_t in_minSize, bool in_ownsFile, filemap_grow_fn in_grow = nullptr,
                             void* in_growContext = nullptr);

    /// The same over a descriptor the caller keeps; null for a negative one.
    filemap* filemap_create_fd(int in_fd, uint64_t in_minSize, filemap_grow_fn in_grow = nullptr,
                               void* in_growContext = nullptr);

    /// The byte at in_offset of a mapped view covering in_length bytes from
    /// it, or null (length 0, a closed file, growth or mapping failed).  A
    /// pointer from an earlier call is invalid once a range outside its view
    /// is asked for.
    unsigned char* filemap_view(filemap* my, uint64_t in_offset, uint64_t in_length);

    /// Bytes the file (and the mapping) covers now.
    uint64_t filemap_size(const filemap* my);

    /// Unmaps the view, closes the descriptor when owned, frees the map; null is accepted.
    void filemap_destroy(filemap* my);
}
