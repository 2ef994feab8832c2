// The most heap a benchmark program held at once: every allocation through
// the C library's entry points (malloc, calloc, realloc and the aligned
// ones, so operator new too) adds its usable size to the bytes in use and
// every free takes it off; QuarnBench::PeakHeap::Reset starts a new peak
// from what is in use now.  One source file of the program includes it; the
// counting replaces the entry points over glibc's own allocator.
#pragma once

#include <atomic>
#include <cstddef>
#include <malloc.h>

namespace QuarnBench
{
inline std::atomic<long> s_heapInUse{0};
inline std::atomic<long> s_heapPeak{0};

struct PeakHeap
{
    static void Reset() { s_heapPeak.store(s_heapInUse.load(std::memory_order_relaxed), std::memory_order_relaxed); }

    /// The peak since the last Reset, less what was in use at that Reset.
    static double Since(long in_base) { return static_cast<double>(s_heapPeak.load(std::memory_order_relaxed) - in_base); }

    static long InUse() { return s_heapInUse.load(std::memory_order_relaxed); }

    static void* Counted(void* in_memory)
    {
        if (nullptr != in_memory)
        {
            const long size = static_cast<long>(::malloc_usable_size(in_memory));
            const long now = s_heapInUse.fetch_add(size, std::memory_order_relaxed) + size;
            long peak = s_heapPeak.load(std::memory_order_relaxed);
            while ((now > peak) && !s_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
            {
            }
        }
        return in_memory;
    }

    static void Uncount(void* in_memory)
    {
        if (nullptr != in_memory)
        {
            s_heapInUse.fetch_sub(static_cast<long>(::malloc_usable_size(in_memory)), std::memory_order_relaxed);
        }
    }
};
}

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(size_t in_size) { return QuarnBench::PeakHeap::Counted(__libc_malloc(in_size)); }

extern "C" void* calloc(size_t in_count, size_t in_size)
{
    return QuarnBench::PeakHeap::Counted(__libc_calloc(in_count, in_size));
}

extern "C" void* realloc(void* in_memory, size_t in_size)
{
    QuarnBench::PeakHeap::Uncount(in_memory);
    void* moved = __libc_realloc(in_memory, in_size);
    if ((nullptr == moved) && (0 != in_size))
    {
        // The old block stays.
        QuarnBench::PeakHeap::Counted(in_memory);
        return nullptr;
    }
    return QuarnBench::PeakHeap::Counted(moved);
}

extern "C" void* aligned_alloc(size_t in_alignment, size_t in_size)
{
    return QuarnBench::PeakHeap::Counted(__libc_memalign(in_alignment, in_size));
}

extern "C" void* memalign(size_t in_alignment, size_t in_size)
{
    return QuarnBench::PeakHeap::Counted(__libc_memalign(in_alignment, in_size));
}

extern "C" int posix_memalign(void** out_memory, size_t in_alignment, size_t in_size)
{
    void* memory = __libc_memalign(in_alignment, in_size);
    if (nullptr == memory)
    {
        return 12; // ENOMEM
    }
    *out_memory = QuarnBench::PeakHeap::Counted(memory);
    return 0;
}

extern "C" void free(void* in_memory)
{
    QuarnBench::PeakHeap::Uncount(in_memory);
    __libc_free(in_memory);
}
