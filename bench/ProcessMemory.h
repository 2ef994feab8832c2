// What the benchmark process holds: its resident memory (/proc/self/statm)
// and the C library heap in use (mallinfo2, every arena, mapped blocks
// included), for the figures of memory kept per operation.
#pragma once

#include <cstdio>
#include <malloc.h>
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
    };
}
