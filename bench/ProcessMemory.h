// What the benchmark process holds: its resident memory (/proc/self/statm)
// and the C library heap in use (mallinfo2, every arena, mapped blocks
// included), for the figures of memory kept per operation.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace QuarnBench
{
    struct ProcessMemory
    {
        double m_residentBytes = 0;
        double m_heapBytes = 0;

        static ProcessMemory Now()
        {
            ProcessMemory memory;
            long size = 0;
            long resident = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r"))
            {
                if (2 != std::fscanf(statm, "%ld %ld", &size, &resident))
                {
                    resident = 0;
                }
                std::fclose(statm);
            }
            memory.m_residentBytes = static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
            const struct mallinfo2 info = ::mallinfo2();
            memory.m_heapBytes = static_cast<double>(info.uordblks + info.hblkhd);
            return memory;
        }

        /// The least of in_samples readings in_apart from each other: what
        /// the process keeps, without what its background threads (a
        /// schema read, a node's answer) hold for a moment as one reading
        /// is taken.
        static ProcessMemory Settled(int in_samples = 5,
                                     std::chrono::milliseconds in_apart = std::chrono::milliseconds(200))
        {
            ProcessMemory least = Now();
            for (int i = 1; i < in_samples; ++i)
            {
                std::this_thread::sleep_for(in_apart);
                const ProcessMemory now = Now();
                least.m_residentBytes = std::min(least.m_residentBytes, now.m_residentBytes);
                least.m_heapBytes = std::min(least.m_heapBytes, now.m_heapBytes);
            }
            return least;
        }
    };
}
