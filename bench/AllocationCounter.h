// Counts the allocations of a benchmark program, for the figures that say a
// hot path allocates nothing: one source file of each program includes this
// header, which replaces the global operator new and delete with a pair that
// counts every allocation in QuarnBench::s_allocations.  The program's other
// files define QUARN_BENCH_COUNTER_ONLY before including it, to read the
// counter without replacing the operators a second time.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace QuarnBench
{
inline std::atomic<long> s_allocations{0};
}

#ifndef QUARN_BENCH_COUNTER_ONLY

// The compiler cannot see that the replaced new and delete match once they
// are inlined into callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t in_size)
{
    QuarnBench::s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(in_size ? in_size : 1))
    {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* in_memory) noexcept { std::free(in_memory); }

void operator delete(void* in_memory, std::size_t) noexcept { std::free(in_memory); }

#endif
