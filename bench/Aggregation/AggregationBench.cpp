// The grouping operators over 1,000,000 rows of (key, value) BIGINT pairs
// held in memory (key = row mod the group count, value = row): the hash
// aggregation with COUNT(*), SUM(value) and MAX(value) per group, and the
// ungrouped aggregation of the same functions. Then SUM and AVG of an
// INTERVAL DAY TO SECOND(3) column over 1,000,000 rows in 1,000 groups,
// against SUM of a DOUBLE column over the same rows in the same run.
// Counters: input rows per second, and allocations per input row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <chrono>
#include <type_traits>

#include "RelationalTestSupport.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"

#include "../AllocationCounter.h"

namespace
{
    using namespace QuarnRelationalTest;
    using Support::AutoPtr;
    using Support::SharedPtr;

    // Pairs stops after this many rows and Drain divides by it, so both must use the same
    // constant. The hash map and group store runs take their row count from RowsFor instead.
    const quarn_int64 ROWS = 1000000;

    /// The groups of the interval and double runs.
    const quarn_int64 VALUE_GROUPS = 1000;

    /// The distinct values of the interval and double columns, taken in turn.
    const std::size_t VALUE_CYCLE = 997;

    /// The value of a row: the row itself, or one of VALUE_CYCLE values made
    /// once, so that the interval and the double runs read alike.
    template <typename V>
    V ValueOf(quarn_int64 in_row)
    {
        if constexpr (std::is_same_v<V, quarn_int64>)
        {
            return in_row;
        }
        else
        {
            // Built once for each V, on the first call. Later calls only index the table, so the
            // cost of making an interval stays out of the per-row work.
            static const std::array<V, VALUE_CYCLE> s_values = [] {
                std::array<V, VALUE_CYCLE> values{};
                for (std::size_t i = 0; i < VALUE_CYCLE; ++i)
                {
                    const quarn_uint32 n = static_cast<quarn_uint32>(i);
                    if constexpr (std::is_same_v<V, double>)
                    {
                        values[i] = (n % 50) * 86400.0 + (n % 24) * 3600.0 + (n % 60) + (n % 1000) / 1000.0;
                    }
                    else
                    {
                        // For n = 61 the arguments are 11, 13, 1, 1, 61 and false. The final flag
                        // is true for every seventh entry, starting with n = 0.
                        values[i] = V(n % 50, n % 24, n % 60, n % 60, n % 1000, 0 == n % 7);
                    }
                }
                return values;
            }();
            // Row 997 starts the cycle again at entry 0. With 1,000 groups, successive rows of one
            // group lie 1,000 apart and so advance 3 entries in the cycle; 997 is prime, so the
            // 1,000 rows of a group touch every entry.
            return s_values[static_cast<std::size_t>(in_row) % VALUE_CYCLE];
        }
    }

    /// The (row mod groups, value of the row) pairs, one per move.
    template <typename V>
    class Pairs : public ETRelationalExpr
    {
    public:
        // in_groups is the divisor of the key and must not be zero. Passing 1 gives every row the
        // key 0.
        explicit Pairs(quarn_int64 in_groups) : m_groups(in_groups) {}

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Pairs"); }
        // Places the cursor before row 0, so each Open replays the same rows from the start.
        void Open(const Context&) override { m_row = -1; }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Reset() override { m_row = -1; }
        quarn_uint16 GetColumnCount() const override { return 2; }
        // Reports no row count and leaves the output argument untouched.
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        // Writes straight into the request's buffer without checking its type: column 0 needs room
        // for a 64-bit integer, any other column for a V. It reads the current row, so a
        // successful move must come first.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            Support::SqlData* data = io_request.GetSqlData();
            if (0 == in_column)
            {
                *static_cast<quarn_int64*>(data->GetBuffer()) = m_row % m_groups;
            }
            else
            {
                *static_cast<V*>(data->GetBuffer()) = ValueOf<V>(m_row);
            }
            // The same data object can serve row after row, so the null mark is set explicitly
            // each time.
            data->SetNull(false);
            return false;
        }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

    protected:
        // Ignores the requested direction and steps one row forward. The increment comes before
        // the test: the first call turns -1 into row 0, and the call that reaches ROWS returns
        // false.
        bool DoMove(const ETMoveRequest&) override { return ++m_row < ROWS; }

    private:
        quarn_int64 m_groups;
        quarn_int64 m_row = -1;
    };

    /// The aggregate of column 1 named by its function template over V.
    template <template <typename> class Fn, typename V>
    SharedPtr<ETValueExpr> Aggregate(ETRelationalExpr* in_operand, Support::SqlTypeMetadata* in_type, quarn_int32 in_id)
    {
        // The wrapper reads its input through a reference to column 1 of in_operand, which must
        // therefore be the node being aggregated. Nothing here checks that in_type describes V;
        // the caller has to pair them.
        return SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(MakeAutoPtr<Fn<V>>(in_type, in_id, 0),
                                                              SharedPtr<ETValueExpr>(new ETColumnRef(in_operand, 1, false))));
    }

    /// The aggregation of the list over the pairs: hashed on column 0 when
    /// grouped (the key then leads the list), else the ungrouped form.
    AutoPtr<ETRelationalExpr> Aggregation(ETRelationalExpr* in_pairs, AutoPtr<ETValueList> in_list,
                                                  AEValueList* in_columnSource, bool in_grouped,
                                                  Support::SqlTypeMetadata* in_valueType)
    {
        // Takes ownership of the raw pointer first, so the input is freed with the resulting node.
        // Callers keep using the pointer before this call to build column references, and must not
        // delete it.
        AutoPtr<ETRelationalExpr> operand(in_pairs);
        if (!in_grouped)
        {
            return MakeAutoPtr<ETAggregation>(std::move(operand), std::move(in_list), in_columnSource, nullptr, false);
        }
        // Describes the two columns of the input for the hashed form: the BIGINT key, then the
        // value.
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (int c = 0; c < 2; ++c)
        {
            AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType((0 == c) ? SQL_BIGINT : in_valueType->GetSqlType()));
            if (0 != c)
            {
                // NewType receives just the SQL type code, so the precisions are carried over
                // separately. For the interval run this passes on 9 and 3.
                type->SetLengthOrIntervalPrecision(in_valueType->GetLengthOrIntervalPrecision());
                type->SetPrecision(in_valueType->GetPrecision());
            }
            columns->AddColumn(AutoPtr<DSI::DSIColumn>(
                new DSI::DSIColumn(std::move(type), AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }
        return MakeAutoPtr<ETHashAggregation>(std::move(operand), std::move(in_list), in_columnSource,
                                                   std::move(columns), nullptr, nullptr, 1);
    }

    /// Drains the node once per iteration, reading column in_read of every
    /// output row into in_request.
    void Drain(benchmark::State& io_state, ETRelationalExpr& in_node, quarn_uint16 in_read, ETDataRequest& in_request)
    {
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        quarn_int64 groups = 0;
        double seconds = 0;
        // Taken before the loop, so the difference covers every pass, including what Open
        // allocates.
        const long allocations = QuarnBench::s_allocations.load();
        for (auto _ : io_state)
        {
            const auto start = std::chrono::steady_clock::now();
            // Each pass opens the node again and so aggregates the whole input anew; the time of
            // Open and Close is part of the measurement.
            in_node.Open(ETRelationalExpr::Context());
            while (in_node.Move(next))
            {
                in_node.RetrieveData(in_read, in_request);
                // Adds up over all passes and is divided by the pass count below: three passes
                // over 1,000 groups make 3,000, reported as 1,000.
                ++groups;
            }
            in_node.Close();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // Input rows, not output rows: the rates stay comparable between runs whose group counts
        // differ.
        const double rows = static_cast<double>(ROWS * io_state.iterations());
        io_state.counters["rows_per_s"] = rows / seconds;
        io_state.counters["groups"] = static_cast<double>(groups / io_state.iterations());
        io_state.counters["allocs_per_row"] = static_cast<double>(QuarnBench::s_allocations.load() - allocations) / rows;
    }

    void Run(benchmark::State& io_state, bool in_grouped)
    {
        TypeFactoryGuard types;
        AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        AEValueList columnSource;
        // The ungrouped benchmark is registered without an argument, so range(0) may be read only
        // when grouping. The raw pointer is needed for the column references until Aggregation
        // takes it over.
        Pairs<quarn_int64>* pairs = new Pairs<quarn_int64>(in_grouped ? io_state.range(0) : 1);
        AutoPtr<ETValueList> list(new ETValueList());
        if (in_grouped)
        {
            list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(pairs, 0, false)));
        }
        // COUNT(*) looks at no column, hence the empty operand and the missing type.
        list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
            Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), SharedPtr<ETValueExpr>())));
        list->AppendNode(Aggregate<ETSumHashAggrFn, quarn_int64>(pairs, bigint.Get(), 7));
        list->AppendNode(Aggregate<ETMaxHashAggrFn, quarn_int64>(pairs, bigint.Get(), 3));
        AutoPtr<ETRelationalExpr> node =
            Aggregation(pairs, std::move(list), &columnSource, in_grouped, bigint.Get());
        ETDataRequest count(bigint.Get(), false);
        // The key occupies output column 0 when grouped and pushes COUNT(*) to column 1;
        // ungrouped, the count itself is column 0. Either way the request reads a BIGINT.
        Drain(io_state, *node, in_grouped ? 1 : 0, count);
    }

    void BM_HashAggregation(benchmark::State& io_state) { Run(io_state, true); }
    // With 1,000 groups each one gathers 1,000 rows; with 1,000,000 every row opens a group of its
    // own.
    BENCHMARK(BM_HashAggregation)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

    void BM_UngroupedAggregation(benchmark::State& io_state) { Run(io_state, false); }
    BENCHMARK(BM_UngroupedAggregation)->Unit(benchmark::kMillisecond);

    /// SUM and AVG of INTERVAL DAY TO SECOND(3) per group of 1,000.
    void BM_IntervalSumAvg(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        AutoPtr<Support::SqlTypeMetadata> interval(TypeFactoryGuard::NewType(SQL_INTERVAL_DAY_TO_SECOND));
        // Both precisions must be set before the aggregates and the column description are made
        // from this type. Every value is under 50 days and a group has 1,000 rows, so a sum stays
        // under 50,000 days, well within nine digits.
        interval->SetLengthOrIntervalPrecision(9);
        interval->SetPrecision(3);
        AEValueList columnSource;
        auto* pairs = new Pairs<Support::TDWDaySecondInterval>(VALUE_GROUPS);
        AutoPtr<ETValueList> list(new ETValueList());
        list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(pairs, 0, false)));
        list->AppendNode(Aggregate<ETSumIntervalSecondHashAggrFn, Support::TDWDaySecondInterval>(pairs, interval.Get(), 7));
        list->AppendNode(Aggregate<ETAvgIntervalSecondHashAggrFn, Support::TDWDaySecondInterval>(pairs, interval.Get(), 0));
        AutoPtr<ETRelationalExpr> node = Aggregation(pairs, std::move(list), &columnSource, true, interval.Get());
        ETDataRequest sum(interval.Get(), false);
        // Reads column 1, the SUM. AVG stands in column 2 and is part of the aggregation, but its
        // result is not fetched.
        Drain(io_state, *node, 1, sum);
    }
    BENCHMARK(BM_IntervalSumAvg)->Unit(benchmark::kMillisecond);

    /// SUM of DOUBLE over the same rows and groups: the yardstick of the
    /// interval run.
    void BM_DoubleSum(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        AutoPtr<Support::SqlTypeMetadata> real(TypeFactoryGuard::NewType(SQL_DOUBLE));
        AEValueList columnSource;
        auto* pairs = new Pairs<double>(VALUE_GROUPS);
        AutoPtr<ETValueList> list(new ETValueList());
        list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(pairs, 0, false)));
        // One aggregate per row here against two in the interval run, which matters when the two
        // rates are compared.
        list->AppendNode(Aggregate<ETSumHashAggrFn, double>(pairs, real.Get(), 7));
        AutoPtr<ETRelationalExpr> node = Aggregation(pairs, std::move(list), &columnSource, true, real.Get());
        ETDataRequest sum(real.Get(), false);
        Drain(io_state, *node, 1, sum);
    }
    BENCHMARK(BM_DoubleSum)->Unit(benchmark::kMillisecond);
}

// GROUP BY k with COUNT(*), SUM(v), AVG(v) and MIN(s) over rows (k BIGINT =
// row mod groups, v BIGINT = row, s a short VARCHAR): the hash map of the
// aggregation unspilled (1 GiB budget) and spilled (16 MiB budget), against
// the in-memory group store it replaced, in the same run. Counters: input
// rows per second; for the map also the runs written, the merge passes and
// the peak memory accounted to the statement.
#include "../MemManager/MemoryContextTestSupport.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "ETInMemoryAggregateStore.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashAggWrapper.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace
{
    // Supplies the three-column input of the map and store runs. It is used as a local object that
    // outlives the aggregates referring to it, and it is rewound with Reset before each pass. Only
    // forward moves are supported, and a cell can be read only after a move has succeeded.
    class KeyValueText : public ETRelationalExpr
    {
    public:
        KeyValueText(quarn_int64 in_rows, quarn_int64 in_groups) : m_rows(in_rows), m_groups(in_groups) {}

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"KeyValueText"); }
        void Open(const Context&) override { m_row = -1; }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Reset() override { m_row = -1; }
        quarn_uint16 GetColumnCount() const override { return 3; }
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            if (2 == in_column)
            {
                char text[16];
                // Four characters in every case: row 5 gives t005, row 996 gives t996 and row 997
                // is t000 again. The zero padding makes text order agree with number order, which
                // is what MIN(s) compares.
                const int length = std::snprintf(text, sizeof(text), "t%03d", static_cast<int>(m_row % 997));
                return io_request.SatisfyWith(text, static_cast<quarn_uint32>(length));
            }
            Support::SqlData* data = io_request.GetSqlData();
            *static_cast<quarn_int64*>(data->GetBuffer()) = (0 == in_column) ? m_row % m_groups : m_row;
            data->SetNull(false);
            return false;
        }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

    protected:
        // Steps forward whatever the request says; the row count comes from the constructor rather
        // than from ROWS.
        bool DoMove(const ETMoveRequest&) override { return ++m_row < m_rows; }

    private:
        quarn_int64 m_rows;
        quarn_int64 m_groups;
        quarn_int64 m_row = -1;
    };

    /// The four aggregates over the input's columns 1 and 2.
    struct FourAggregates
    {
        // The order of the wrappers is relied on elsewhere: COUNT(*) must stay first, since the
        // map run reads it as the column after the key and the store run as function 0. in_input
        // is only referred to, so it must outlive this object.
        explicit FourAggregates(ETRelationalExpr* in_input)
        {
            m_wrappers.emplace_back(new ETHashAggrFnWrapper(Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                                                            SharedPtr<ETValueExpr>()));
            m_wrappers.emplace_back(new ETHashAggrFnWrapper(MakeAutoPtr<ETSumHashAggrFn<quarn_int64>>(m_bigint.Get(), 7, 0),
                                                            SharedPtr<ETValueExpr>(new ETColumnRef(in_input, 1, false))));
            m_wrappers.emplace_back(new ETHashAggrFnWrapper(MakeAutoPtr<ETAvgHashAggrFn<quarn_int64>>(m_bigint.Get(), 0, 0),
                                                            SharedPtr<ETValueExpr>(new ETColumnRef(in_input, 1, false))));
            m_wrappers.emplace_back(new ETHashAggrFnWrapper(
                MakeAutoPtr<ETExtremeCharHashAggrFn>(m_varchar.Get(), 4, AutoPtr<DSI::ICollator>()),
                SharedPtr<ETValueExpr>(new ETColumnRef(in_input, 2, false))));
            // Each wrapper is opened once here, before either benchmark uses it. m_functions holds
            // plain pointers for the callers, while m_wrappers keeps the ownership.
            for (const SharedPtr<ETHashAggrFnWrapper>& w : m_wrappers)
            {
                w->Open();
                m_functions.push_back(w.Get());
            }
            // Only the grouping key is described here; the aggregates are passed separately
            // through m_functions.
            AutoPtr<Support::SqlTypeMetadata> key(TypeFactoryGuard::NewType(SQL_BIGINT));
            m_columns.AddColumn(AutoPtr<DSI::DSIColumn>(
                new DSI::DSIColumn(std::move(key), AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }

        // Declared ahead of the wrappers because these receive plain pointers to the types:
        // members are destroyed in reverse order, so the types go last.
        AutoPtr<Support::SqlTypeMetadata> m_bigint{TypeFactoryGuard::NewType(SQL_BIGINT)};
        AutoPtr<Support::SqlTypeMetadata> m_varchar{TypeFactoryGuard::NewType(SQL_VARCHAR)};
        std::vector<SharedPtr<ETHashAggrFnWrapper>> m_wrappers;
        std::vector<ETHashAggrFnWrapper*> m_functions;
        DSI::DSIResultSetColumns m_columns{true};
    };

    // At least a million rows, and never fewer rows than groups, so that every key occurs: 1,000
    // groups get 1,000,000 rows, 10,000,000 groups get one row each.
    quarn_int64 RowsFor(quarn_int64 in_groups) { return std::max<quarn_int64>(in_groups, 1000000); }

    /// The hash map of the aggregation under a budget.
    void BM_GroupByHashMap(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const quarn_int64 groups = io_state.range(0);
        // The argument is in MiB: 16 becomes 16,777,216 bytes. The cast comes first so that the
        // product is formed in 64 bits.
        const quarn_uint64 budget = static_cast<quarn_uint64>(io_state.range(1)) * 1048576ULL;
        KeyValueText input(RowsFor(groups), groups);
        FourAggregates aggregates(&input);
        DSI::MemoryManager manager(QuarnMemoryTest::BudgetOf(budget));
        QuarnMemoryTest::TestContext context;
        double seconds = 0;
        quarn_uint64 peak = 0;
        double runs = 0;
        double passes = 0;
        quarn_int64 seen = 0;
        for (auto _ : io_state)
        {
            const auto start = std::chrono::steady_clock::now();
            // One key column and four aggregates, matching m_columns and m_functions. The wrapper
            // is made afresh in each pass and its creation is timed.
            AutoPtr<ETHashAggWrapper> wrapper = ETHashAggWrapper::Create(
                1, 4, &aggregates.m_columns, nullptr, &input, &aggregates.m_functions, &context, &manager);
            // The input yields rows only until its cursor reaches the row count, so it is put back
            // before row 0 ahead of the first MoveToNextRow.
            input.Reset();
            seen = 0;
            ETDataRequest count(aggregates.m_bigint.Get(), false);
            while (wrapper->MoveToNextRow())
            {
                if (0 == seen)
                {
                    // Memory is sampled after the first output row and once more after the last. A
                    // short rise between these two points would not show in the peak.
                    peak = std::max(peak, manager.GetQueryMemoryUsage(&context));
                }
                wrapper->RetrieveData(1, count);
                ++seen;
            }
            peak = std::max(peak, manager.GetQueryMemoryUsage(&context));
            // The run and merge counts belong to the wrapper's map and must be read before the
            // wrapper is released.
            runs = static_cast<double>(wrapper->GetHashMap().GetRunsWritten());
            passes = static_cast<double>(wrapper->GetHashMap().GetMergePassCount());
            // Released before the clock is read, so the time includes tearing down the map.
            wrapper.Reset();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        io_state.counters["rows_per_s"] = static_cast<double>(RowsFor(groups) * io_state.iterations()) / seconds;
        io_state.counters["groups"] = static_cast<double>(seen);
        io_state.counters["runs"] = runs;
        io_state.counters["merge_passes"] = passes;
        io_state.counters["peak_MiB"] = static_cast<double>(peak) / 1048576.0;
        // Comes after the last wrapper is gone and while the context still exists.
        manager.CleanupMemoryRecords(&context);
    }
    // Each pair is the group count and the budget in MiB. A single iteration is forced, so every
    // figure comes from one pass.
    BENCHMARK(BM_GroupByHashMap)
        ->Args({1000, 1024})
        ->Args({1000000, 1024})
        ->Args({10000000, 1024})
        ->Args({1000, 16})
        ->Args({1000000, 16})
        ->Args({2000000, 16})
        ->Args({4000000, 16})
        ->Args({10000000, 16})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    /// The in-memory group store the map replaced: the same key encoding,
    /// one unordered-map entry per group and its states in one arena.
    void BM_GroupByInMemoryStore(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const quarn_int64 groups = io_state.range(0);
        KeyValueText input(RowsFor(groups), groups);
        FourAggregates aggregates(&input);
        std::vector<quarn_uint32> offsets;
        quarn_uint32 stateBytes = 0;
        for (ETHashAggrFnWrapper* w : aggregates.m_functions)
        {
            const quarn_uint32 alignment = w->GetHashAggrFn()->GetStateAlignment();
            // Rounds up to the function's alignment, which must be a power of two for the mask to
            // work: at 20 bytes with alignment 8, (20 + 7) & ~7 gives 24.
            stateBytes = (stateBytes + alignment - 1) & ~(alignment - 1);
            offsets.push_back(stateBytes);
            stateBytes += w->GetHashAggrFn()->GetStateSize();
        }
        // Pads the whole block to a multiple of 8, so 41 would become 48. This makes the division
        // by 8 below exact and lets blocks laid end to end keep 8-byte alignment.
        stateBytes = (stateBytes + 7) & ~7u;
        std::vector<quarn_uint64> initial(stateBytes / 8);
        for (size_t a = 0; a < aggregates.m_functions.size(); ++a)
        {
            // Prepares one image of all four empty states, each at its offset. New groups start
            // from this image instead of initializing every function again.
            aggregates.m_functions[a]->GetStateManager()->InitializeState(reinterpret_cast<quarn_uint8*>(initial.data()) + offsets[a]);
        }
        double seconds = 0;
        quarn_int64 seen = 0;
        for (auto _ : io_state)
        {
            const auto start = std::chrono::steady_clock::now();
            ETInMemoryAggregateStore store(stateBytes, 1);
            ETAggStateAllocator allocator;
            // The cursor stands past the last row after a pass, and Move would return false at
            // once without this.
            input.Reset();
            ETDataRequest key(aggregates.m_bigint.Get(), false);
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            std::string keyBytes;
            while (input.Move(next))
            {
                input.RetrieveData(0, key);
                quarn_uint8 sortKey[8];
                Support::IntegerSortKeyGetter::GetSortKey(*static_cast<const quarn_int64*>(key.GetSqlData()->GetBuffer()), sortKey);
                // The lookup key is nine bytes: a constant lead byte of 1 followed by the eight
                // bytes of the sort key. One string is reused for all rows.
                keyBytes.assign(1, '\1');
                keyBytes.append(reinterpret_cast<const char*>(sortKey), 8);
                quarn_int64 entry = store.Find(keyBytes);
                // A negative entry means that the key has not been seen yet, so the group is added
                // with the prepared initial states.
                if (0 > entry)
                {
                    entry = store.Insert(keyBytes, reinterpret_cast<const quarn_uint8*>(initial.data()));
                    std::vector<ETInMemoryAggregateStore::KeyValue>& values = store.GetKeyValues(static_cast<quarn_uint32>(entry));
                    values[0].m_isNull = false;
                    // The group's key value is stored in its plain 8-byte form as well, next to
                    // the encoded form used for searching.
                    values[0].m_bytes.assign(static_cast<const char*>(key.GetSqlData()->GetBuffer()), 8);
                }
                // Fetched for every row and only after a possible Insert, so the pointer is not
                // carried across a change to the store.
                quarn_uint8* states = store.GetStates(static_cast<quarn_uint32>(entry));
                for (size_t a = 0; a < aggregates.m_functions.size(); ++a)
                {
                    // The wrappers read their operands from the input's current row, so all four
                    // states must be updated before the next Move.
                    aggregates.m_functions[a]->GetStateUpdater()->Update(allocator, states + offsets[a]);
                }
            }
            seen = 0;
            ETDataRequest count(aggregates.m_bigint.Get(), false);
            while (store.MoveToNextRow())
            {
                // Only COUNT(*) is fetched per group, as in the map run, to keep the output work
                // alike.
                aggregates.m_functions[0]->GetStateManager()->RetrieveDataFromState(
                    allocator, count, store.GetStates(store.GetCurrentEntry()) + offsets[0]);
                ++seen;
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        io_state.counters["rows_per_s"] = static_cast<double>(RowsFor(groups) * io_state.iterations()) / seconds;
        io_state.counters["groups"] = static_cast<double>(seen);
    }
    // The same group counts as the map's runs with the 1,024 MiB budget, so the results can be set
    // side by side.
    BENCHMARK(BM_GroupByInMemoryStore)->Arg(1000)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
}
