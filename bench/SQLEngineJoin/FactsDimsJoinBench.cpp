// The equality join of a fact table with a small dimension table under a
// conditioned join, as a GROUP BY over it reads it: facts (gkey BIGINT, x
// BIGINT) of 100 k, 500 k and 2 M rows, each key one of 1,000, joined to 1,000
// dims (gkey BIGINT, region VARCHAR) on gkey, every joined row's x and region
// read; against the read of the rows the join needs (both inputs drained,
// the same cells read). Neither input tells its row count, as a table of the
// node does not, facts are the left operand and dims the right one, as the
// query names them. The hash join runs with 256 MiB, enough to hold either
// side. Counters: the time per fact row, and the rows per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PartitionedJoinTestSupport.h"
#include "AETree/AETreeTestSupport.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnRelationalTest;

    const quarn_int64 DIMS = 1000;
    const quarn_int64 REGIONS = 25;

    /// Rows made from their number, whose count it does not tell.
    class FactsOrDims : public BytesRelation
    {
    public:
        FactsOrDims(bool in_facts, quarn_int64 in_rows) :
            BytesRelation({SQL_BIGINT, static_cast<quarn_int16>(in_facts ? SQL_BIGINT : SQL_VARCHAR)}, {}), m_facts(in_facts), m_count(in_rows)
        {
            for (quarn_int64 r = 0; r < REGIONS; ++r)
            {
                char text[16];
                const int length = std::snprintf(text, sizeof(text), "region-%02lld", static_cast<long long>(r));
                m_regions.emplace_back(text, static_cast<size_t>(length));
            }
        }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            const quarn_int64 key = m_facts ? (m_cursor * 7919) % DIMS : m_cursor;
            if (0 == in_column)
            {
                return io_request.SatisfyWith(&key, sizeof(key));
            }
            if (m_facts)
            {
                const quarn_int64 x = m_cursor % 1000;
                return io_request.SatisfyWith(&x, sizeof(x));
            }
            const std::string& region = m_regions[static_cast<size_t>(key % REGIONS)];
            return io_request.SatisfyWith(region.data(), static_cast<quarn_uint32>(region.size()));
        }
        bool GetRowCount(quarn_uint64&) override { return false; }

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            if (m_cursor + 1 > m_count)
            {
                return false;
            }
            ++m_cursor;
            return m_cursor < m_count;
        }

    private:
        bool m_facts;
        quarn_int64 m_count;
        std::vector<std::string> m_regions;
    };

    /// Every row, reading the two columns given (a BIGINT, a VARCHAR or BIGINT); the row count.
    quarn_int64 Drain(ETRelationalExpr& io_input, quarn_uint16 in_first, quarn_uint16 in_second,
                      Support::SqlTypeMetadata* in_secondType)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest first(bigint.Get(), false);
        ETDataRequest second(in_secondType, false);
        quarn_int64 rows = 0;
        ETMoveRequest next;
        next.m_direction = 2;
        next.m_offset = 1;
        while (io_input.Move(next))
        {
            io_input.RetrieveData(in_first, first);
            io_input.RetrieveData(in_second, second);
            ++rows;
        }
        return rows;
    }

    void BM_FactsDimsRead(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const quarn_int64 facts = io_state.range(0);
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        Support::AutoPtr<Support::SqlTypeMetadata> varchar(TypeFactoryGuard::NewType(SQL_VARCHAR));
        varchar->SetLengthOrIntervalPrecision(20);
        quarn_int64 read = 0;
        for (auto _ : io_state)
        {
            FactsOrDims left(true, facts);
            FactsOrDims right(false, DIMS);
            for (FactsOrDims* input : {&left, &right})
            {
                input->Open(ETRelationalExpr::Context());
                read += Drain(*input, 0, 1, (input == &left) ? bigint.Get() : varchar.Get());
                input->Close();
            }
        }
        io_state.counters["per_fact"] = benchmark::Counter(
            static_cast<double>(facts) * static_cast<double>(io_state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        io_state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_FactsDimsRead)->Arg(100000)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

    void BM_FactsDimsHashJoin(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
        Support::SharedPtr<DSIExtDataEngineContext> keep(context);
        const quarn_int64 facts = io_state.range(0);
        Support::AutoPtr<Support::SqlTypeMetadata> varchar(TypeFactoryGuard::NewType(SQL_VARCHAR));
        varchar->SetLengthOrIntervalPrecision(20);
        quarn_int64 joined = 0;
        for (auto _ : io_state)
        {
            Support::AutoPtr<ETRelationalExpr> left(new FactsOrDims(true, facts));
            Support::AutoPtr<ETRelationalExpr> right(new FactsOrDims(false, DIMS));
            Support::AutoPtr<ETValueList> leftKeys(new ETValueList());
            Support::AutoPtr<ETValueList> rightKeys(new ETValueList());
            leftKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(left.Get(), 0, false)));
            rightKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(right.Get(), 0, false)));
            std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> keyTypes;
            std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> columns;
            keyTypes.emplace_back(left->GetColumn(0)->GetMetadata()->Clone());
            columns.emplace_back(left->GetColumn(0)->GetColumnMetadata()->Clone());
            columns.back()->m_collation = DSI::DSIBinaryCollation::GetInstance();
            HybridHashJoinAlgorithm* algorithm = new HybridHashJoinAlgorithm(
                nullptr, left.Get(), right.Get(), std::move(leftKeys), std::move(rightKeys), ET_JOIN_INNER,
                std::move(keyTypes), std::move(columns), nullptr, context, NoCustomFunctors(), nullptr);
            algorithm->AssignMemory(256u << 20);
            ETConditionedJoin join(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right),
                                   Support::AutoPtr<IJoinAlgorithm>(algorithm), nullptr);
            join.Open(ETRelationalExpr::Context());
            joined += Drain(join, 1, 3, varchar.Get());
            join.Close();
        }
        if (joined != facts * static_cast<quarn_int64>(io_state.iterations()))
        {
            io_state.SkipWithError("wrong row count");
        }
        io_state.counters["per_fact"] = benchmark::Counter(
            static_cast<double>(facts) * static_cast<double>(io_state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        io_state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(joined), benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_FactsDimsHashJoin)
        ->Arg(100000)
        ->Arg(500000)
        ->Arg(2000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}
