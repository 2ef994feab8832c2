// x IN (1,000 INTEGER literals) evaluated for 1,000,000 in-memory rows per
// iteration, in the two forms the materializer builds: with the standard
// operator provider a balanced OR of 1,000 typed equalities sharing x, and
// with a data engine's comparator one value-list node. A quarter of the rows
// match, at evenly spread positions of the list; "rows/s" is the figure.
#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <cstring>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/Materializer/ETOrChain.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace
{
using namespace Quarn;
using namespace Quarn::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

// ROWS has to stay a multiple of 4 * VALUES, or the match count that Run expects no longer holds:
// 1,000,000 / 4,000 gives 250 full cycles of row values.
constexpr quarn_size_t ROWS = 1000000;
constexpr int VALUES = 1000;

// Creates the factory singleton on the first call and returns the same instance afterwards, so
// building a second Fixture does not replace it.
Support::SqlTypeMetadataFactory* TypeFactory()
{
    if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
    {
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
            new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
    }
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

/// The INTEGER column x of the current in-memory row.
class MemoryColumn : public ETValueExpr
{
public:
    // Keeps references to the vector and to the row number instead of copies. Whoever advances the
    // row number moves this column along with it, and both objects must outlive the column.
    MemoryColumn(const std::vector<quarn_int32>& in_values, const quarn_size_t& in_row) :
        m_values(in_values), m_row(in_row)
    {
    }

    void AcceptVisitor(ETNodeVisitor*) override {}
    ETNodeType GetNodeType() const override { return ET_NT_COLUMN_REF; }
    quarn_size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(quarn_size_t) const override { return nullptr; }
    quarn_wstring GetLogString() const override { return quarn_wstring(); }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void Open() override {}
    bool RetrieveData(ETDataRequest& io_request) override
    {
        Support::SqlData* data = io_request.GetSqlData();
        std::memcpy(data->GetBuffer(), &m_values[m_row], sizeof(quarn_int32));
        // The comparator tests the null flag before it looks at the value, so the flag is set
        // along with the bytes.
        data->SetNull(false);
        return false;
    }

private:
    const std::vector<quarn_int32>& m_values;
    const quarn_size_t& m_row;
};

/// A data engine's equality of INTEGER values.
class IntegerEquality : public ETComparisonFunctor
{
public:
    // Follows SQL's three-valued logic: a null on either side gives ET_UNKNOWN, which Run does not
    // count as a match. The casts read both buffers as quarn_int32, so both requests must be of
    // type INTEGER.
    ETBoolean operator()() override
    {
        const Support::SqlData* left = m_leftRequest->GetSqlData();
        const Support::SqlData* right = m_rightRequest->GetSqlData();
        if (left->IsNull() || right->IsNull())
        {
            return ET_UNKNOWN;
        }
        return (*static_cast<const quarn_int32*>(left->GetBuffer()) ==
                *static_cast<const quarn_int32*>(right->GetBuffer()))
                   ? ET_TRUE
                   : ET_FALSE;
    }
};

// Owns what the predicates refer to, so a predicate must be destroyed before its Fixture. A copied
// Fixture would not work by itself, because x would still refer to the rows and the row number of
// the source.
struct Fixture
{
    Fixture()
    {
        type.Reset(TypeFactory()->CreateNewSqlTypeMetadata(SQL_INTEGER));
        // The list holds 0, 2, 4, ...: a row of an even value below 2,000 matches.
        for (quarn_size_t i = 0; i < ROWS; ++i)
        {
            // 7919 shares no factor with 4,000, so every 4,000 consecutive rows take each value
            // from 0 to 3999 once, in scattered order. Of these the 1,000 even values below 2,000
            // match. Row 1 holds 3919 and fails; row 40 holds 760 and matches the literal at index
            // 380.
            rows.push_back(static_cast<quarn_int32>((i * 7919) % (4 * VALUES)));
        }
        x = SharedPtr<ETValueExpr>(new MemoryColumn(rows, row));
    }

    // Yields the value 2 * in_index, passed to the literal factory as text; the last index, 999,
    // gives 1998.
    AutoPtr<ETValueExpr> Literal(int in_index)
    {
        AutoPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(
            Support::NumberConverter::ConvertInt32ToWString(2 * in_index), type.Get());
        return literal;
    }

    // Each equality has a literal of its own but holds the same x. Balancing keeps the tree about
    // ten levels deep for 1,000 leaves, where a plain chain would have 999.
    AutoPtr<ETBooleanExpr> OrChain()
    {
        std::vector<AutoPtr<ETBooleanExpr>> comparisons;
        for (int i = 0; i < VALUES; ++i)
        {
            comparisons.push_back(ETComparisonFactory::MakeNewComparison(
                QR_COMP_EQ, type.Get(), &column, x, SharedPtr<ETValueExpr>(Literal(i).Detach()),
                &ETCustomOperatorProvider::GetStandard(), false));
        }
        // The callback takes ownership of both halves and passes it on to the new ETOr, so the
        // finished tree owns every comparison.
        return BuildBalancedOr(std::move(comparisons), [](AutoPtr<ETBooleanExpr> in_left, AutoPtr<ETBooleanExpr> in_right) {
            return AutoPtr<ETBooleanExpr>(new ETOr(std::move(in_left), std::move(in_right)));
        });
    }

    // Adds the same literals in the same order as OrChain, so both forms answer the same question
    // and must find the same number of matches.
    AutoPtr<ETBooleanExpr> ValueList()
    {
        AutoPtr<ETValueList> values(new ETValueList());
        for (int i = 0; i < VALUES; ++i)
        {
            values->AppendNode(SharedPtr<ETValueExpr>(Literal(i).Detach()));
        }
        return AutoPtr<ETBooleanExpr>(
            new ETInVLPredicate(type.Get(), x, std::move(values), AutoPtr<ETComparisonFunctor>(new IntegerEquality())));
    }

    void Run(benchmark::State& io_state, ETBooleanExpr& io_predicate)
    {
        io_predicate.Open();
        quarn_size_t matches = 0;
        for (auto _ : io_state)
        {
            // Reset per iteration, so the check after the loop judges one pass over the rows,
            // whatever the number of iterations.
            matches = 0;
            // The loop variable is the member row, which x refers to. A local variable here would
            // leave x on one row for the whole run.
            for (row = 0; row < ROWS; ++row)
            {
                matches += (ET_TRUE == io_predicate.Evaluate()) ? 1 : 0;
            }
            benchmark::DoNotOptimize(matches);
        }
        io_predicate.Close();
        // The expected count is 250 cycles of 1,000 matches, or 250,000. A predicate that is fast
        // but wrong is reported as an error instead of a figure.
        if (matches != ROWS / 4)
        {
            io_state.SkipWithError("wrong number of matches");
        }
        // kIsRate divides the total number of rows by the elapsed time.
        io_state.counters["rows/s"] =
            benchmark::Counter(static_cast<double>(ROWS * io_state.iterations()), benchmark::Counter::kIsRate);
    }

    AutoPtr<Support::SqlTypeMetadata> type;
    DSI::DSIColumnMetadata column;
    std::vector<quarn_int32> rows;
    quarn_size_t row = 0;
    // Declared last and so destroyed first, while the rows and the row number it refers to still
    // exist.
    SharedPtr<ETValueExpr> x;
};

void BM_InListAsOrOfEqualities(benchmark::State& io_state)
{
    Fixture fixture;
    // Declared after the fixture, so it is destroyed before the type, column metadata and x it was
    // built from.
    AutoPtr<ETBooleanExpr> predicate = fixture.OrChain();
    fixture.Run(io_state, *predicate);
}
BENCHMARK(BM_InListAsOrOfEqualities)->Unit(benchmark::kMillisecond);

void BM_InListThroughADataEngineComparator(benchmark::State& io_state)
{
    Fixture fixture;
    AutoPtr<ETBooleanExpr> predicate = fixture.ValueList();
    fixture.Run(io_state, *predicate);
}
BENCHMARK(BM_InListThroughADataEngineComparator)->Unit(benchmark::kMillisecond);
}
