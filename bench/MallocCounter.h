// Counts every allocation of a benchmark program through the C library's
// entry points (malloc, calloc, realloc), so that operator new, the client
// library's allocations and a driver that unixODBC loads are all counted, in
// QuarnBench::s_mallocs.  One source file of the program includes it; the
// counting replaces the entry points over glibc's own allocator.
#pragma once

#include <atomic>
#include <cstddef>

namespace QuarnBench
{
inline std::atomic<long> s_mallocs{0};
}

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(size_t in_size)
{
    QuarnBench::s_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(in_size);
}

extern "C" void* calloc(size_t in_count, size_t in_size)
{
    QuarnBench::s_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(in_count, in_size);
}

extern "C" void* realloc(void* in_memory, size_t in_size)
{
    QuarnBench::s_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(in_memory, in_size);
}

extern "C" void free(void* in_memory)
{
    __libc_free(in_memory);
}
