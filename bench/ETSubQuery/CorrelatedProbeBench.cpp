// A correlated EXISTS over a cached fact table, as the engine runs
//   SELECT d.gkey FROM dims d
//   WHERE EXISTS (SELECT 1 FROM facts f WHERE f.gkey = d.gkey AND f.x > 9990)
// with 100,000, 500,000 and 2,000,000 fact rows under 1,000 outer rows
// (facts: gkey = row % 1,000, x = (row / 1,000 * 8,919 + gkey) % 10,000:
// about one row in a thousand passes x > 9990, of a different gkey in each
// thousand rows). Three figures per size in one run:
//   BM_FactsRead          one read of the fact rows (both columns of each)
//   BM_ExistsPerRowPass   the selection passing over every cached fact row
//                         for each outer row
//   BM_ExistsProbe        the same selection over the correlated probe,
//                         which files the rows that pass f.x > 9990 by the
//                         hash of f.gkey once
// The counter read_ratio is a statement's time over the plain read's; the
// statement's time includes filling the table's cache (the tests' memory
// cache, a vector per row), which the plain read of the fake table does not
// pay, so the end-to-end figure against the node's read is the one to judge
// (bench/DriverSql/DriverSqlSubQueryBench.cpp).
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIHasherFactory.h"
#include "RelationalTestSupport.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Relational/ETCorrelatedProbe.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace correlated_bench
{
using namespace QuarnRelationalTest;

constexpr quarn_int64 OUTER_ROWS = 1000;
constexpr quarn_int64 GROUPS = 1000;

struct Setup
{
    Setup()
    {
        quarn_wstring::GetEmptyString();
        Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER);
    }
    TypeFactoryGuard m_types;
};

Setup& Once()
{
    static Setup s_setup;
    return s_setup;
}

/// facts(gkey, x) or dims(gkey) as the header gives them.
class BenchTable final : public FakeTable
{
public:
    BenchTable(quarn_uint16 in_columns, quarn_int64 in_rows, bool in_facts) :
        FakeTable(in_columns, in_rows), m_facts(in_facts)
    {
    }

    bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
    {
        quarn_int64 value = m_row;
        if (m_facts)
        {
            value = (0 == in_column) ? (m_row % GROUPS) : (((m_row / GROUPS) * 8919 + m_row % GROUPS) % 10000);
        }
        *static_cast<quarn_int64*>(io_data->GetBuffer()) = value;
        io_data->SetNull(false);
        return false;
    }

private:
    bool m_facts;
};

Support::SharedPtr<ETValueExpr> Column(ETRelationalExpr* in_relation, quarn_uint16 in_column)
{
    return Support::SharedPtr<ETValueExpr>(new ETColumnRef(in_relation, in_column, false));
}

/// The whole statement's tree: the outer selection over dims whose
/// condition is the EXISTS over the (probed or plain) fact selection.
struct Plan
{
    Plan(quarn_int64 in_facts, bool in_probe)
    {
        Once();
        m_cacheFactory = Support::MakeAutoPtr<CacheFactoryGuard>(16384);
        m_type.Reset(TypeFactoryGuard::NewType(SQL_BIGINT));
        DSI::DSIColumnMetadata column;
        ETCachedTable* facts =
            new ETCachedTable(nullptr, Support::SharedPtr<DSIExtSimpleResultSet>(new BenchTable(2, in_facts, true)), false, false);
        ETTable* dims = new ETTable(Support::SharedPtr<DSIExtSimpleResultSet>(new BenchTable(1, OUTER_ROWS, false)), false);
        Support::AutoPtr<ETBooleanExpr> equal = ETComparisonFactory::MakeNewComparison(
            QR_COMP_EQ, m_type.Get(), &column, Column(facts, 0), Column(dims, 0), &m_functors, false);
        Support::AutoPtr<ETBooleanExpr> above = ETComparisonFactory::MakeNewComparison(
            QR_COMP_GT, m_type.Get(), &column, Column(facts, 1), FixedValue::BigInt(9990), &m_functors, false);
        Support::AutoPtr<ETBooleanExpr> condition(new ETAnd(std::move(equal), std::move(above)));
        Support::AutoPtr<ETRelationalExpr> inner(facts);
        if (in_probe)
        {
            Support::AutoPtr<ETValueList> innerKeys(new ETValueList());
            innerKeys->AppendNode(Column(facts, 0));
            Support::AutoPtr<ETValueList> outerKeys(new ETValueList());
            outerKeys->AppendNode(Column(dims, 0));
            std::vector<ETCorrelatedProbe::Key> keys(1);
            keys[0].m_type.Reset(m_type->Clone());
            DSI::DSIColumn hashed(Support::AutoPtr<Support::SqlTypeMetadata>(m_type->Clone()),
                                  Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()));
            DSI::DSIHasherFactory::CreateHasher(keys[0].m_hasher, &hashed, 17);
            // The engine files only the rows that pass the conjuncts over
            // the table's own columns.
            Support::AutoPtr<ETBooleanExpr> filter = ETComparisonFactory::MakeNewComparison(
                QR_COMP_GT, m_type.Get(), &column, Column(facts, 1), FixedValue::BigInt(9990), &m_functors, false);
            m_probe = new ETCorrelatedProbe(Support::AutoPtr<ETCachedTable>(static_cast<ETCachedTable*>(inner.Detach())),
                                            std::move(innerKeys), std::move(outerKeys), std::move(keys),
                                            std::move(filter), nullptr);
            inner.Reset(m_probe);
        }
        Support::AutoPtr<ETRelationalExpr> select(new ETSelect(std::move(inner), std::move(condition), nullptr));
        // As a correlated sub-query marks its subtree: the cache outlives a run.
        select->MarkSubtree();
        Support::AutoPtr<ETBooleanExpr> exists(new ETExistsPredicate(std::move(select)));
        m_root.Reset(new ETSelect(Support::AutoPtr<ETRelationalExpr>(dims), std::move(exists), nullptr));
    }

    /// The outer rows that pass.
    quarn_int64 Run()
    {
        m_root->Open(ETRelationalExpr::Context());
        ETDataRequest request(m_type.Get(), false);
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT, 1);
        quarn_int64 rows = 0;
        while (m_root->Move(next))
        {
            m_root->RetrieveData(0, request);
            ++rows;
        }
        m_root->Close();
        return rows;
    }

    DSIExtCustomFunctorFactory m_functors;
    Support::AutoPtr<CacheFactoryGuard> m_cacheFactory;
    Support::AutoPtr<Support::SqlTypeMetadata> m_type;
    Support::AutoPtr<ETRelationalExpr> m_root;
    ETCorrelatedProbe* m_probe = nullptr;
};

/// Seconds of one read of the facts, kept for the ratio.
double s_readSeconds[3] = {0, 0, 0};

int SizeIndex(quarn_int64 in_facts) { return (in_facts <= 100000) ? 0 : ((in_facts <= 500000) ? 1 : 2); }

void BM_FactsRead(benchmark::State& io_state)
{
    Once();
    const quarn_int64 facts = io_state.range(0);
    quarn_int64 sum = 0;
    for (auto _ : io_state)
    {
        const auto start = std::chrono::steady_clock::now();
        ETTable table(Support::SharedPtr<DSIExtSimpleResultSet>(new BenchTable(2, facts, true)), false);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        table.Open(ETRelationalExpr::Context());
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT, 1);
        while (table.Move(next))
        {
            table.RetrieveData(0, request);
            sum += BigIntOf(request.GetSqlData());
            table.RetrieveData(1, request);
            sum += BigIntOf(request.GetSqlData());
        }
        table.Close();
        s_readSeconds[SizeIndex(facts)] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sum);
    io_state.counters["fact_rows"] = static_cast<double>(facts);
}

void RunExists(benchmark::State& io_state, bool in_probe)
{
    const quarn_int64 facts = io_state.range(0);
    quarn_int64 passed = 0;
    double seconds = 0;
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        Plan plan(facts, in_probe);
        io_state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        passed = plan.Run();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (in_probe)
        {
            io_state.counters["rows_filed"] = static_cast<double>(plan.m_probe->GetIndexedRowCount());
            io_state.counters["rows_probed"] = static_cast<double>(plan.m_probe->GetDeliveredRowCount());
        }
    }
    io_state.counters["outer_rows_passed"] = static_cast<double>(passed);
    const double read = s_readSeconds[SizeIndex(facts)];
    if (read > 0)
    {
        io_state.counters["read_ratio"] = seconds / read;
    }
}

void BM_ExistsPerRowPass(benchmark::State& io_state) { RunExists(io_state, false); }
void BM_ExistsProbe(benchmark::State& io_state) { RunExists(io_state, true); }

BENCHMARK(BM_FactsRead)->Arg(100000)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExistsPerRowPass)->Arg(100000)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExistsProbe)->Arg(100000)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
