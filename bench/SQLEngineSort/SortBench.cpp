// The in-memory sort under ORDER BY, TOP N ... ORDER BY and DISTINCT, over a
// fake table of 5 BIGINT columns whose first column is in pseudo-random
// order (the others follow the row number). Counter: input rows per second,
// from Open to the last row read.
#include <benchmark/benchmark.h>

#include <atomic>

#include "RelationalTestSupport.h"
#include "AETree/AETreeTestSupport.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETDistinctMove.h"
#include "SQLEngine/ETree/ETSort.h"
#include "SQLEngine/ETree/ETTop.h"

namespace
{
    using namespace QuarnRelationalTest;

    const quarn_uint16 COLUMNS = 5;

    /// Column 0 holds a scrambled row number modulo in_keys.
    class ScrambledTable : public FakeTable
    {
    public:
        ScrambledTable(quarn_int64 in_rows, quarn_uint64 in_keys) : FakeTable(COLUMNS, in_rows), m_keys(in_keys) {}

        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_size) override
        {
            if (0 != in_column)
            {
                return FakeTable::RetrieveData(in_column, io_data, in_offset, in_size);
            }
            quarn_uint64 x = static_cast<quarn_uint64>(m_row) * 0x9E3779B97F4A7C15ULL;
            x ^= x >> 31;
            *static_cast<quarn_int64*>(io_data->GetBuffer()) = static_cast<quarn_int64>(x % m_keys);
            io_data->SetNull(false);
            return false;
        }

    private:
        quarn_uint64 m_keys;
    };

    class Executor : public DSIExtExecutorContext
    {
    public:
        explicit Executor(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    Support::AutoPtr<DSI::IColumns> ColumnsOf(ETRelationalExpr& in_relation)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 c = 0; c < in_relation.GetColumnCount(); ++c)
        {
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)),
                Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }
        return Support::AutoPtr<DSI::IColumns>(columns.Detach());
    }

    enum Shape
    {
        ORDER_BY,
        TOP_10,
        DISTINCT_1000
    };

    void Run(benchmark::State& io_state, Shape in_shape)
    {
        TypeFactoryGuard types;
        QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
        Executor executor(context);
        std::atomic<bool> cancel{false};
        const quarn_int64 rows = io_state.range(0);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        for (auto _ : io_state)
        {
            const quarn_uint64 keys = (DISTINCT_1000 == in_shape) ? 1000 : static_cast<quarn_uint64>(rows);
            Support::AutoPtr<ETRelationalExpr> table(
                new ETTable(Support::SharedPtr<FakeTable>(new ScrambledTable(rows, keys)), false));
            Support::AutoPtr<DSI::IColumns> columns = ColumnsOf(*table);
            Support::AutoPtr<ETRelationalExpr> root(new ETSort(context, std::move(table), std::move(columns),
                                                               ETSortSpecs{AESortSpec{0, true}}, 0, &cancel, &executor));
            if (TOP_10 == in_shape)
            {
                root.Reset(new ETTop(std::move(root), FixedValue::BigInt(10), false));
            }
            else if (DISTINCT_1000 == in_shape)
            {
                Support::AutoPtr<DSI::IColumns> keyColumns = ColumnsOf(*root);
                Support::AutoPtr<DSI::DSIResultSetColumns> one(new DSI::DSIResultSetColumns(true));
                one->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                    Support::AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)),
                    Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
                root.Reset(new ETDistinctMove(std::move(root), Support::AutoPtr<DSI::IColumns>(one.Detach()),
                                              std::vector<quarn_uint16>{0}, context, false));
            }
            root->Open(ETRelationalExpr::Context());
            quarn_int64 sum = 0;
            while (root->Move(MoveOf(DSI::DSI_DIR_NEXT)))
            {
                root->RetrieveData(0, request);
                sum += BigIntOf(request.GetSqlData());
            }
            benchmark::DoNotOptimize(sum);
            root->Close();
        }
        io_state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * io_state.iterations(),
                                                         benchmark::Counter::kIsRate);
    }

    void BM_OrderBy(benchmark::State& io_state) { Run(io_state, ORDER_BY); }
    void BM_Top10OrderBy(benchmark::State& io_state) { Run(io_state, TOP_10); }
    void BM_Distinct1000Keys(benchmark::State& io_state) { Run(io_state, DISTINCT_1000); }

    BENCHMARK(BM_OrderBy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_Top10OrderBy)->Arg(1000000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_Distinct1000Keys)->Arg(1000000)->Unit(benchmark::kMillisecond);
}
