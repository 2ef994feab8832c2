// The pull path of the relational operators over a fake table of 1,000,000
// rows of 5 BIGINT columns: a bare table scan, and a query root over a
// projection of the 5 columns over an always-true selection over the table.
// Counters: rows per second, nanoseconds per RetrieveData, heap allocations
// per row (malloc is counted while the rows are read).  The move benchmarks
// show what a cache-invalidation listener adds to one Move.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "RelationalTestSupport.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace
{
    // Gate for the malloc below, opened just around the reading of rows, so what opening, closing
    // and the benchmark library allocate stays out of the count. Both atomics are
    // constant-initialized, so a malloc that runs before main already finds the gate shut.
    std::atomic<bool> g_counting{false};
    // Counts calls, not bytes, from whichever thread makes them while the gate is open. It is
    // zeroed before each drain, and the benchmark adds it to its own total afterwards.
    std::atomic<long> g_allocations{0};
}

// The entry point of glibc itself. The replacement has to forward here, as a call to malloc would
// come back to itself without end.
extern "C" void* __libc_malloc(size_t);
// This definition takes the place of malloc for the whole process, so allocations made by the
// engine's code are seen too. calloc and realloc are not replaced and do not add to the count.
extern "C" void* malloc(size_t in_size)
{
    if (g_counting.load(std::memory_order_relaxed))
    {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_malloc(in_size);
}

namespace
{
    using namespace QuarnRelationalTest;

    const quarn_int64 ROWS = 1000000;
    const quarn_uint16 COLUMNS = 5;

    /// Reads every column of every row; the number of rows read.
    quarn_int64 Drain(ETRelationalExpr& io_root, ETDataRequest& io_request)
    {
        // Expects an open root standing before its first row, and leaves it past the last one. The
        // single request serves all the columns, which works because they share the type BIGINT.
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT);
        quarn_int64 rows = 0;
        quarn_int64 sum = 0;
        while (io_root.Move(next))
        {
            for (quarn_uint16 c = 0; c < COLUMNS; ++c)
            {
                io_root.RetrieveData(c, io_request);
                // The value is taken before the next RetrieveData fills the same request again.
                sum += BigIntOf(io_request.GetSqlData());
            }
            ++rows;
        }
        // Makes the sum, and so the reading of the values, a result the compiler has to keep.
        benchmark::DoNotOptimize(sum);
        return rows;
    }

    typedef std::chrono::steady_clock Clock;

    /// in_drainTime: the time spent reading rows, without opening and closing.
    void Report(benchmark::State& io_state, quarn_int64 in_rows, long in_allocations, Clock::duration in_drainTime)
    {
        // Needs at least one row and totals over all iterations, so the figures are averages. For
        // example, 1,000,000 rows in 0.05 s give 20,000,000 rows_per_s, 50 ns_per_row and, with 5
        // columns, 10 ns_per_RetrieveData. The last includes a fifth of the cost of Move.
        const double seconds = std::chrono::duration<double>(in_drainTime).count();
        // The library divides this by its own timing of the loop, which includes opening and
        // closing, so its items per second differ from rows_per_s.
        io_state.SetItemsProcessed(in_rows);
        io_state.counters["rows_per_s"] = static_cast<double>(in_rows) / seconds;
        io_state.counters["ns_per_row"] = seconds * 1e9 / static_cast<double>(in_rows);
        io_state.counters["ns_per_RetrieveData"] = seconds * 1e9 / static_cast<double>(in_rows * COLUMNS);
        io_state.counters["allocs_per_row"] = static_cast<double>(in_allocations) / static_cast<double>(in_rows);
    }

    void BM_TableScan(benchmark::State& io_state)
    {
        // Declared first and so destroyed last, after the metadata and the table made under it.
        TypeFactoryGuard types;
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        ETTable table(MakeTable(COLUMNS, ROWS), false);
        quarn_int64 rows = 0;
        long allocations = 0;
        Clock::duration drainTime{};
        for (auto _ : io_state)
        {
            table.Open(ETRelationalExpr::Context());
            // Zeroed and opened after Open, and shut before the total is updated, so the count
            // covers the drain alone.
            g_allocations = 0;
            g_counting = true;
            const Clock::time_point start = Clock::now();
            rows += Drain(table, request);
            drainTime += Clock::now() - start;
            g_counting = false;
            allocations += g_allocations;
            // One table serves all iterations, so it is put back to its start before the next one
            // opens it.
            table.Reset();
            table.Close();
        }
        Report(io_state, rows, allocations, drainTime);
    }
    BENCHMARK(BM_TableScan)->Unit(benchmark::kMillisecond);

    void BM_QueryProjectSelectTable(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        Support::SharedPtr<AEValueList> columnSource(new AEValueList());

        // The plain pointer is kept because the column references need the table's address.
        // Ownership passes to the selection further down.
        ETTable* table = new ETTable(MakeTable(COLUMNS, ROWS), false);
        Support::AutoPtr<ETValueList> values(new ETValueList());
        for (quarn_uint16 c = 0; c < COLUMNS; ++c)
        {
            // The projection's values refer to the table itself, not to the selection between
            // them. The selection moves the table, and the values then read its current row.
            values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(table, c, false)));
        }
        // The selection keeps the address of this flag, so it is declared before the query and
        // outlives it. Nothing here sets it.
        std::atomic<bool> canceled{false};
        Support::AutoPtr<ETRelationalExpr> select(new ETSelect(
            Support::AutoPtr<ETRelationalExpr>(table), Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue()), &canceled));
        Support::AutoPtr<ETRelationalExpr> project(new ETProject(std::move(select), std::move(values), columnSource.Get()));
        Support::AutoPtr<ETMemoryManager> memory(new ETMemoryManager(
            static_cast<DSIExtExecutorContext*>(nullptr),
            Support::AutoPtr<MemScopeManager>(new MemScopeManager({}, {}))));
        Support::SharedPtr<ETQuery> query(new ETQuery(std::move(project), std::move(memory)));

        quarn_int64 rows = 0;
        long allocations = 0;
        Clock::duration drainTime{};
        for (auto _ : io_state)
        {
            // Memory is handed out before Open and taken back after Close, in each iteration. Both
            // steps lie outside the gate and the clock.
            query->GetMemoryManager()->Allocate();
            ETRelationalExpr* root = query->GetRelationalExpr();
            root->Open(ETRelationalExpr::Context());
            g_allocations = 0;
            g_counting = true;
            const Clock::time_point start = Clock::now();
            rows += Drain(*root, request);
            drainTime += Clock::now() - start;
            g_counting = false;
            allocations += g_allocations;
            root->Reset();
            root->Close();
            query->GetMemoryManager()->Deallocate();
        }
        Report(io_state, rows, allocations, drainTime);
    }
    BENCHMARK(BM_QueryProjectSelectTable)->Unit(benchmark::kMillisecond);

    void BM_Move(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const bool withListener = (0 != io_state.range(0));
        // With the largest possible row count, Move does not reach the end however many iterations
        // the library chooses.
        ETTable table(MakeTable(1, std::numeric_limits<quarn_int64>::max()), false);
        ETCacheInvalidationListener listener;
        if (withListener)
        {
            table.RegisterCacheInvalidationListener(&listener);
        }
        table.Open(ETRelationalExpr::Context());
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT);
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(table.Move(next));
        }
        io_state.SetItemsProcessed(io_state.iterations());
        io_state.SetLabel(withListener ? "one listener" : "no listener");
    }
    BENCHMARK(BM_Move)->Arg(0)->Arg(1);
}
