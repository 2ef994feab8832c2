// Connections made and freed for ever on one environment through unixODBC
// (allocate, connect, one query, disconnect, free) leave the process's
// memory level once it warmed up: what the driver keeps for a connection
// goes with it.  The resident memory moves in steps of the allocator's
// heaps and drops when the machine runs short, so it is held to a generous
// bound; the heap in use between two cycles is the finer measure, taken at
// its lowest over a few cycles (a moment's work of the runtime, a read
// still buffered, comes and goes).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>

#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_MEASURE_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUARN_MEASURE_MEMORY 0
#endif
#endif
#ifndef QUARN_MEASURE_MEMORY
#define QUARN_MEASURE_MEMORY 1
#endif

namespace ConnectionCyclesTestDetail
{
    /// The resident memory of this process, in KB.
    long ResidentKb()
    {
        std::ifstream statm("/proc/self/statm");
        long size = 0;
        long resident = 0;
        statm >> size >> resident;
        return resident * (::sysconf(_SC_PAGESIZE) / 1024);
    }

    /// The heap in use, in KB.
    double HeapKb()
    {
        const struct mallinfo2 info = ::mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd) / 1024;
    }

    /// One cycle; false when the connect failed.
    bool Cycle(SQLHENV in_environment, std::string& out_failure)
    {
        SQLHDBC dbc = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &dbc);
        SQLCHAR text[] = "DSN=QuarnPlainDSN";
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            return false;
        }
        SQLHSTMT stmt = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLCHAR query[] = "SELECT 1";
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, query, SQL_NTS)) || !SQL_SUCCEEDED(SQLFetch(stmt)))
        {
            out_failure = "SELECT 1 failed";
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (SQL_SUCCESS != SQLDisconnect(dbc))
        {
            out_failure = "SQLDisconnect failed";
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return true;
    }
}

using namespace ConnectionCyclesTestDetail;

TEST(ConnectionCyclesTest, ConnectingAndDisconnectingForEverLeavesTheMemoryLevel)
{
#if !QUARN_MEASURE_MEMORY
    GTEST_SKIP() << "the sanitizers' allocators keep freed memory back: the memory in use says nothing here";
#else
    // The warm-up: the first connections grow the allocator's arenas and the
    // driver's caches to their size, and unixODBC's installer library keeps
    // the answer of every profile read (two a connection) for 20 seconds.
    constexpr int WARM_UP_CONNECTIONS = 500;
    const auto warmUpTime = std::chrono::seconds(22);
    // Measured: a connection that left 0.4 KB behind grows the heap by
    // 240 KB here, and the resident memory by about as much, while what
    // stays level moves by the odd step of the allocator's heaps (128 KB and
    // more at a time), and the heap by up to 0.15 KB a connection on a
    // loaded machine, where unixODBC's installer library gives back its
    // expired reads later.  The heap's bound is the one that finds a leak
    // of the driver's allocations.  unixODBC frees the driver's environment
    // as each connection (the only one) ends, which stops the client
    // library's threads, and the next connect starts new ones: their stacks
    // and arenas move the resident memory by a few more such steps (up to
    // 620 KB over the 600 connections with the heap level, on a loaded
    // machine), so the resident bound is half a page a connection, which a
    // mapping or a stack left behind by each connection passes at once.
    constexpr int MEASURED_CONNECTIONS = 600;
    constexpr int LOW_POINT_CYCLES = 20;
    constexpr double MOST_RESIDENT_KB_PER_CONNECTION = 2.0;
    constexpr double MOST_HEAP_KB_PER_CONNECTION = 0.25;

    SQLHENV env = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    std::string failure;
    if (!Cycle(env, failure))
    {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        GTEST_SKIP() << "no Cassandra node to connect to (DSN=QuarnPlainDSN)";
    }
    const auto start = std::chrono::steady_clock::now();
    int made = 1;
    while ((made < WARM_UP_CONNECTIONS) || (std::chrono::steady_clock::now() - start < warmUpTime))
    {
        ASSERT_TRUE(Cycle(env, failure)) << "connect " << made;
        ASSERT_EQ("", failure) << "connection " << made;
        ++made;
    }
    // The heap's low point over a few cycles.
    const auto lowPoint = [&](double& out_low) {
        out_low = HeapKb();
        for (int i = 0; i < LOW_POINT_CYCLES; ++i, ++made)
        {
            ASSERT_TRUE(Cycle(env, failure)) << "connect " << made;
            ASSERT_EQ("", failure) << "connection " << made;
            out_low = std::min(out_low, HeapKb());
        }
    };
    double heapBefore = 0;
    lowPoint(heapBefore);
    const long before = ResidentKb();
    for (int i = 0; i < MEASURED_CONNECTIONS; ++i, ++made)
    {
        ASSERT_TRUE(Cycle(env, failure)) << "connect " << made;
        ASSERT_EQ("", failure) << "connection " << made;
    }
    const long after = ResidentKb();
    double heapAfter = 0;
    lowPoint(heapAfter);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    const double residentPerConnection = static_cast<double>(after - before) / MEASURED_CONNECTIONS;
    const double heapPerConnection = (heapAfter - heapBefore) / (MEASURED_CONNECTIONS + LOW_POINT_CYCLES);
    std::printf("after %d connections, %d more: resident %ld KB to %ld KB (%.3f KB a connection), "
                "heap in use %.0f KB to %.0f KB (%.3f KB a connection)\n",
                made - MEASURED_CONNECTIONS - 2 * LOW_POINT_CYCLES, MEASURED_CONNECTIONS, before, after,
                residentPerConnection, heapBefore, heapAfter, heapPerConnection);
    EXPECT_LT(residentPerConnection, MOST_RESIDENT_KB_PER_CONNECTION);
    EXPECT_LT(heapPerConnection, MOST_HEAP_KB_PER_CONNECTION);
#endif
}
