// File maps: mmap(MAP_SHARED) views over a file descriptor, the file grown by
// ftruncate (or its owner's hook) before a view beyond its end is mapped.
#include "filemap.h"

#include "TAbort.h"
#include "quarn_format.h"
#include "quarn_trace.h"

#include <cerrno>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn
{
    // A window over one descriptor with at most one view mapped at a time. While m_view is not
    // null, it points at the file bytes from m_viewStart up to, but not including, m_viewEnd.
    struct filemap
    {
        int m_fd = -1;
        bool m_ownsFile = false;
        /// Bytes the file covers: every view lies inside it.
        uint64_t m_mapSize = 0;
        // A lower bound for growth: when the file has to grow, it becomes at least this large.
        uint64_t m_minSize = 0;
        uint64_t m_viewStart = 0;
        uint64_t m_viewEnd = 0;
        unsigned char* m_view = nullptr;
        // When set, it replaces ftruncate, so the file's owner learns the new size and can refuse
        // it by returning false.
        filemap_grow_fn m_grow = nullptr;
        void* m_growContext = nullptr;
    };

namespace
{
    // Returns false when the rounded value does not fit 64 bits. With a step of 8, 10 leaves a
    // rest of 2 and becomes 8 + 8 = 16, while 16 stays 16.
    bool RoundUp(uint64_t in_value, uint64_t in_step, uint64_t& out_value)
    {
        const uint64_t rest = in_value % in_step;
        if (0 == rest)
        {
            out_value = in_value;
            return true;
        }
        return !__builtin_add_overflow(in_value - rest, in_step, &out_value);
    }

    // Pointers that filemap_view gave out are invalid after this. Without a view it does nothing,
    // so callers need not check first.
    void Unmap(filemap* my)
    {
        if (nullptr == my->m_view)
        {
            return;
        }
        if (0 != ::munmap(my->m_view, my->m_viewEnd - my->m_viewStart))
        {
            const int error = errno;
            TABORT("munmap(%p) failed: %s", static_cast<void*>(my->m_view), quarn_strerror(error).c_str());
        }
        my->m_view = nullptr;
        my->m_viewStart = 0;
        my->m_viewEnd = 0;
    }

    // The recorded size changes only after the file has grown, so a failure leaves it as it was.
    // Sizes above INT64_MAX are refused because ftruncate takes a signed offset.
    bool Grow(filemap* my, uint64_t in_end)
    {
        uint64_t newSize = 0;
        if (!RoundUp((in_end > my->m_minSize) ? in_end : my->m_minSize, FILEMAP_GRANULE, newSize) ||
            (newSize > static_cast<uint64_t>(INT64_MAX)))
        {
            QUARN_TRACE(1, "Too much data: file size %llu", static_cast<unsigned long long>(in_end));
            return false;
        }
        if (nullptr != my->m_grow)
        {
            if (!my->m_grow(my->m_growContext, newSize))
            {
                QUARN_TRACE(1, "Growing the file of descriptor %d to %llu bytes failed", my->m_fd,
                            static_cast<unsigned long long>(newSize));
                return false;
            }
        }
        else if (0 != ::ftruncate(my->m_fd, static_cast<off_t>(newSize)))
        {
            const int error = errno;
            QUARN_TRACE(1, "ftruncate(%d, %lld) failed: %s", my->m_fd, static_cast<long long>(newSize),
                        quarn_strerror(error).c_str());
            return false;
        }
        my->m_mapSize = newSize;
        return true;
    }
}

    filemap* _filemap_create(int in_fd, uint64_t in_minSize, bool in_ownsFile, filemap_grow_fn in_grow,
                             void* in_growContext)
    {
        if (in_fd < 0)
        {
            QUARN_TRACE(1, "Invalid handle value");
            return nullptr;
        }
        filemap* my = new (std::nothrow) filemap();
        if (nullptr == my)
        {
            errno = ENOMEM;
            return nullptr;
        }
        my->m_fd = in_fd;
        my->m_ownsFile = in_ownsFile;
        my->m_minSize = in_minSize;
        my->m_grow = in_grow;
        my->m_growContext = in_growContext;
        struct stat status{};
        // An empty file and a failed fstat both count as size 0, so the first view then grows the
        // file.
        my->m_mapSize = ((0 == ::fstat(in_fd, &status)) && (status.st_size > 0)) ? static_cast<uint64_t>(status.st_size) : 0;
        // Mapping the minimum right away makes a file that cannot be grown or mapped fail at
        // creation. A minimum of 0 maps nothing yet.
        if ((0 != in_minSize) && (nullptr == filemap_view(my, 0, in_minSize)))
        {
            const int error = errno;
            QUARN_TRACE(1, "Invalid file map view: %s", quarn_strerror(error).c_str());
            my->m_ownsFile = false;  // the caller's descriptor stays open on failure
            filemap_destroy(my);
            errno = error;
            return nullptr;
        }
        return my;
    }

    filemap* filemap_create_fd(int in_fd, uint64_t in_minSize, filemap_grow_fn in_grow, void* in_growContext)
    {
        if (in_fd < 0)
        {
            return nullptr;
        }
        // The map does not own the descriptor: filemap_destroy leaves it open, and the caller must
        // keep it open as long as new views are requested.
        return _filemap_create(in_fd, in_minSize, false, in_grow, in_growContext);
    }

    uint64_t filemap_size(const filemap* my)
    {
        return my->m_mapSize;
    }

    // The pointer returned stays valid until a call asks for a range outside the current view, or
    // the map is destroyed.
    unsigned char* filemap_view(filemap* my, uint64_t in_offset, uint64_t in_length)
    {
        if ((0 == in_length) || (my->m_fd < 0))
        {
            return nullptr;
        }
        uint64_t end = 0;
        if (__builtin_add_overflow(in_offset, in_length, &end))
        {
            QUARN_TRACE(1, "Too much data: offset %llu length %llu", static_cast<unsigned long long>(in_offset),
                        static_cast<unsigned long long>(in_length));
            return nullptr;
        }
        // A range inside the current view costs no system call and keeps earlier pointers valid.
        if ((nullptr != my->m_view) && (in_offset >= my->m_viewStart) && (end <= my->m_viewEnd))
        {
            return my->m_view + (in_offset - my->m_viewStart);
        }
        // The old view is gone from here on, even when a later step fails, so earlier pointers
        // must not be used after a null result either.
        Unmap(my);
        if ((end > my->m_mapSize) && !Grow(my, end))
        {
            return nullptr;
        }
        // Mapping starts at a granule border, and the return adds the difference back. For a
        // granule G, offset G + 10 and length 20 map G to 2G and return the view plus 10.
        uint64_t viewStart = in_offset - (in_offset % FILEMAP_GRANULE);
        uint64_t viewEnd = 0;
        if (!RoundUp(end, FILEMAP_GRANULE, viewEnd))
        {
            return nullptr;
        }
        if (viewEnd > my->m_mapSize)
        {
            // A file that its owner grew to a size off the granule: the view
            // ends at the file's end and keeps its length.
            const uint64_t length = viewEnd - viewStart;
            viewEnd = my->m_mapSize;
            viewStart = (viewEnd > length) ? viewEnd - length : 0;
        }
        const uint64_t length = viewEnd - viewStart;
        // The limit applies to the rounded view, so a request slightly below it can be refused
        // too.
        if (length > UINT32_MAX)
        {
            QUARN_TRACE(1, "Frame size too big: %llu", static_cast<unsigned long long>(length));
            return nullptr;
        }
        void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, my->m_fd, static_cast<off_t>(viewStart));
        if (MAP_FAILED == view)
        {
            const int error = errno;
            QUARN_TRACE(1, "mmap(%d, PROT_READ | PROT_WRITE, MAP_SHARED, %lld, %llu) failed: %s", my->m_fd,
                        static_cast<long long>(viewStart), static_cast<unsigned long long>(length),
                        quarn_strerror(error).c_str());
            // Tracing in between may have changed errno, and _filemap_create reads it after a
            // failed view.
            errno = error;
            return nullptr;
        }
        // No read-ahead: a view's pages are written before they are read,
        // and the file is mostly sparse (a small table uses a page of a
        // view of megabytes), so read-ahead would only fill the page cache
        // with zeroed pages that the file's close then frees again.
        (void)::madvise(view, length, MADV_RANDOM);
        my->m_view = static_cast<unsigned char*>(view);
        my->m_viewStart = viewStart;
        my->m_viewEnd = viewEnd;
        return my->m_view + (in_offset - viewStart);
    }

    void filemap_destroy(filemap* my)
    {
        if (nullptr == my)
        {
            return;
        }
        Unmap(my);
        // Only an owned descriptor is closed. _filemap_create relies on this when it clears the
        // flag before cleaning up a failed map.
        if (my->m_ownsFile && (my->m_fd >= 0))
        {
            ::close(my->m_fd);
        }
        delete my;
    }
}
