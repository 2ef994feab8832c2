// The grouping operators over 1,000,000 rows of (key, value) BIGINT pairs
// held in memory (key = row mod the group count, value = row): the hash
// aggregation with COUNT(*), SUM(value) and MAX(value) per group, and the
// ungrouped aggregation of the same functions. Counter: input rows per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "RelationalTestSupport.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEValueList.h"
#include "SQLEngine/ETree/ETAggregation.h"
#include "SQLEngine/ETree/ETColumnRef.h"
#include "SQLEngine/ETree/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"

namespace
{
    using namespace QuarnRelationalTest;
    using Support::AutoPtr;
    using Support::SharedPtr;

    const quarn_int64 ROWS = 1000000;

    /// The (row mod groups, row) pairs, one per move.
    class Pairs : public ETRelationalExpr
    {
    public:
        explicit Pairs(quarn_int64 in_groups) : m_groups(in_groups) {}

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Pairs"); }
        void Open(const Context&) override { m_row = -1; }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Reset() override { m_row = -1; }
        quarn_uint16 GetColumnCount() const override { return 2; }
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            Support::SqlData* data = io_request.GetSqlData();
            *static_cast<quarn_int64*>(data->GetBuffer()) = (0 == in_column) ? (m_row % m_groups) : m_row;
            data->SetNull(false);
            return false;
        }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

    protected:
        bool DoMove(const ETMoveRequest&) override { return ++m_row < ROWS; }

    private:
        quarn_int64 m_groups;
        quarn_int64 m_row = -1;
    };

    std::unique_ptr<ETRelationalExpr> Aggregation(Pairs* in_pairs, Support::SqlTypeMetadata* in_bigint,
                                                  AEValueList* in_columnSource, bool in_grouped)
    {
        AutoPtr<ETValueList> list(new ETValueList());
        if (in_grouped)
        {
            list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_pairs, 0, false)));
        }
        list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
            std::make_unique<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), SharedPtr<ETValueExpr>())));
        list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
            std::make_unique<ETSumHashAggrFn<quarn_int64>>(in_bigint, 7, 0),
            SharedPtr<ETValueExpr>(new ETColumnRef(in_pairs, 1, false)))));
        list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
            std::make_unique<ETMaxHashAggrFn<quarn_int64>>(in_bigint, 3, 0),
            SharedPtr<ETValueExpr>(new ETColumnRef(in_pairs, 1, false)))));
        AutoPtr<ETRelationalExpr> operand(in_pairs);
        if (!in_grouped)
        {
            return std::make_unique<ETAggregation>(std::move(operand), std::move(list), in_columnSource, nullptr, false);
        }
        AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (int c = 0; c < 2; ++c)
        {
            columns->AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)),
                AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }
        return std::make_unique<ETHashAggregation>(std::move(operand), std::move(list), in_columnSource,
                                                   AutoPtr<DSI::IColumns>(columns.Detach()), nullptr, nullptr, 1);
    }

    void Run(benchmark::State& io_state, bool in_grouped)
    {
        TypeFactoryGuard types;
        AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        AEValueList columnSource;
        std::unique_ptr<ETRelationalExpr> node =
            Aggregation(new Pairs(in_grouped ? io_state.range(0) : 1), bigint.Get(), &columnSource, in_grouped);
        ETDataRequest count(bigint.Get(), false);
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        quarn_int64 groups = 0;
        double seconds = 0;
        for (auto _ : io_state)
        {
            const auto start = std::chrono::steady_clock::now();
            node->Open(ETRelationalExpr::Context());
            while (node->Move(next))
            {
                node->RetrieveData(in_grouped ? 1 : 0, count);
                ++groups;
            }
            node->Close();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        io_state.counters["rows_per_s"] = static_cast<double>(ROWS * io_state.iterations()) / seconds;
        io_state.counters["groups"] = static_cast<double>(groups / io_state.iterations());
    }

    void BM_HashAggregation(benchmark::State& io_state) { Run(io_state, true); }
    BENCHMARK(BM_HashAggregation)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

    void BM_UngroupedAggregation(benchmark::State& io_state) { Run(io_state, false); }
    BENCHMARK(BM_UngroupedAggregation)->Unit(benchmark::kMillisecond);
}
