// Heap use of the benchmarks: every allocation of the process passes through
// malloc and free, which ScannerBench.cpp replaces to count calls and live
// bytes (with their high-water mark).
#pragma once

#include <atomic>

extern std::atomic<long> g_allocations;
/// Off while several threads run, so that the counters' shared cache lines
/// do not become the contention being measured.
extern std::atomic<bool> g_countHeap;
extern std::atomic<long> g_liveBytes;
extern std::atomic<long> g_peakBytes;
