// The predicates per row: character EQ of 8-byte and 1 MiB values in UTF-8
// and UTF-16LE; LIKE over 1,000,000 values with a constant pattern, a prefix
// pattern and a pattern re-bound on every row, and '%a%a%a%b' over 64 KiB
// values; IN and = ANY over a 10,000-row subquery for 10,000 outer rows,
// counting the subquery's reads. Allocations are counted per row.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETCharComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "../AllocationCounter.h"

namespace predicate_bench
{
using QuarnBench::s_allocations;
}

namespace predicate_bench
{
using namespace Quarn;
using namespace Quarn::SQLEngine;

// Prepares the process before types or nodes are made. SetInstance runs without a HasInstance
// test, so this must happen once, which the static in Type ensures.
struct Setup
{
    Setup()
    {
        quarn_wstring::GetEmptyString();
        Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER);
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
            new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
    }
};

// The first call runs Setup, so a benchmark has to call Type before it asks for a collation or
// builds a node, as the functions below do. The caller owns the returned metadata.
Support::AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_type)
{
    static Setup s_setup;
    return Support::AutoPtr<Support::SqlTypeMetadata>(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_type));
}

/// A value that delivers the bytes it points at.
class Bytes : public ETValueExpr
{
public:
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    quarn_size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(quarn_size_t) const override { return nullptr; }
    quarn_wstring GetLogString() const override { return quarn_wstring(u"Bytes"); }
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    // The length is set before the buffer is fetched, because a longer value can make the buffer
    // grow and a pointer taken earlier could then be stale. The null flag is not touched.
    bool RetrieveData(ETDataRequest& io_request) override
    {
        Support::SqlData* data = io_request.GetSqlData();
        data->SetLength(m_length);
        std::memcpy(data->GetBuffer(), m_bytes, m_length);
        return false;
    }

    // Not owned: the caller keeps the bytes alive and sets pointer and length together before each
    // evaluation that should see a new value.
    const void* m_bytes = nullptr;
    quarn_uint32 m_length = 0;
};

/// A one-column integer relation that counts the rows it delivers.
class Rows : public ETRelationalExpr
{
public:
    explicit Rows(std::vector<int> in_rows) : m_rows(std::move(in_rows)) {}
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitTable(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    quarn_size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(quarn_size_t) const override { return nullptr; }
    quarn_wstring GetLogString() const override { return quarn_wstring(u"Rows"); }
    void Close() override {}
    bool IsOpen() const override { return true; }
    // The largest size_t stands for the position before the first row; the increment in DoMove
    // wraps it to 0. m_reads is kept, so it adds up over all passes.
    void Reset() override { m_position = static_cast<std::size_t>(-1); }
    void Open(const Context&) override {}
    quarn_uint16 GetColumnCount() const override { return 1; }
    bool GetRowCount(quarn_uint64&) override { return false; }
    bool IsOffsetSupported() const override { return false; }
    // Valid after a successful move, since m_position indexes the vector unchecked. The column
    // number is ignored because there is one column. Reads are counted here and not in DoMove, so
    // a row that is passed over without being read does not count.
    bool RetrieveData(quarn_uint16, ETDataRequest& io_request) override
    {
        ++m_reads;
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_rows[m_position], sizeof(int));
        return false;
    }
    bool MarkCell(quarn_uint16) override { return false; }
    quarn_uint16 GetBookmarkSize() const override { return 0; }
    void GetBookmark(quarn_uint8*) override {}
    void GotoBookmark(const quarn_uint8*) override {}

    std::vector<int> m_rows;
    std::size_t m_position = static_cast<std::size_t>(-1);
    long m_reads = 0;

protected:
    // Steps one row forward whatever the request asks for. Past the end it keeps returning false
    // until Reset starts a new pass.
    bool DoMove(const ETMoveRequest&) override { return ++m_position < m_rows.size(); }
};

// The SharedPtr owns the object, while the raw pointer lets the benchmark point it at new bytes
// between evaluations. That pointer is good for as long as the node holds the value.
Support::SharedPtr<ETValueExpr> Value(Bytes** out_value)
{
    *out_value = new Bytes();
    return Support::SharedPtr<ETValueExpr>(*out_value);
}

// The argument is a length in bytes, not characters, so 8 bytes are four UTF-16 units. It must be
// above zero for back() and even for UTF-16LE.
void CharEquality(benchmark::State& io_state, quarn_int16 in_type)
{
    const std::size_t length = static_cast<std::size_t>(io_state.range(0));
    std::string left(length, 'q');
    std::string right = left;
    // Equal lengths and a late difference keep the comparison from being settled by the length or
    // the first bytes. In UTF-16LE the changed byte is the high half of the last unit, which
    // becomes 0x7271 against 0x7171.
    right.back() = 'r';  // the values differ only in their last byte
    Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
    Bytes* leftValue = nullptr;
    Bytes* rightValue = nullptr;
    Support::AutoPtr<ETComparison> node =
        CreateCharComparison(QR_COMP_EQ, type.Get(), Value(&leftValue), Value(&rightValue),
                             DSI::DSIBinaryCollation::GetInstance()->CreateCollator(type->GetEncoding()), false);
    leftValue->m_bytes = left.data();
    leftValue->m_length = static_cast<quarn_uint32>(length);
    rightValue->m_bytes = right.data();
    rightValue->m_length = static_cast<quarn_uint32>(length);
    node->Evaluate();  // the buffers grow once
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(node->Evaluate());
    }
    io_state.counters["allocs/row"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - before) / static_cast<double>(io_state.iterations()));
    io_state.SetItemsProcessed(io_state.iterations());
    // Doubled because both operands count: 16 bytes per evaluation for the 8-byte case.
    io_state.SetBytesProcessed(io_state.iterations() * static_cast<long>(length) * 2);
}

void BM_CharEqUtf8(benchmark::State& io_state) { CharEquality(io_state, SQL_VARCHAR); }
void BM_CharEqUtf16Le(benchmark::State& io_state) { CharEquality(io_state, SQL_WVARCHAR); }
BENCHMARK(BM_CharEqUtf8)->Arg(8)->Arg(1 << 20);
BENCHMARK(BM_CharEqUtf16Le)->Arg(8)->Arg(1 << 20);

/// LIKE over in_count values of in_length bytes; in_rebind makes the
/// pattern's listener fire on every row, as a re-bound parameter does.
void Like(benchmark::State& io_state, const std::string& in_pattern, std::size_t in_count, std::size_t in_length,
          char in_fill, bool in_rebind)
{
    std::vector<std::string> values;
    for (std::size_t i = 0; i < in_count; ++i)
    {
        std::string value(in_length, in_fill);
        // Writes the row number over the start of the filler, so row 99 becomes 99 followed by
        // fourteen x. The minimum keeps the digits inside a value shorter than its number.
        std::memcpy(value.data(), std::to_string(i).data(), std::min(in_length, std::to_string(i).size()));
        values.push_back(value);
    }
    Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARCHAR);
    Bytes* value = nullptr;
    Bytes* pattern = nullptr;
    ETLikePredicate node(type.Get(), DSI::DSIBinaryCollation::GetInstance(), false, Value(&value), Value(&pattern),
                         Support::SharedPtr<ETValueExpr>());
    // The pattern is not copied here; in_pattern lives until Like returns, which covers every
    // evaluation.
    pattern->m_bytes = in_pattern.data();
    pattern->m_length = static_cast<quarn_uint32>(in_pattern.size());
    long matches = 0;
    // Taken after the values are built, so their strings are not counted. No evaluation comes
    // before it, so what the first one allocates is part of the figure.
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        for (const std::string& v : values)
        {
            value->m_bytes = v.data();
            value->m_length = static_cast<quarn_uint32>(v.size());
            // The bytes are swapped through a raw pointer, which the node cannot notice, so its
            // listener has to be told that the match value is out of date.
            node.GetMatchValueListener().SetInvalid(true);
            // The pattern's bytes stay the same either way, so BM_LikeRebound differs from
            // BM_LikeConstant in this call alone and shows what a pattern marked invalid on every
            // row costs.
            if (in_rebind)
            {
                node.GetPatternListener().SetInvalid(true);
            }
            matches += (ET_TRUE == node.Evaluate()) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(matches);
    const double rows = static_cast<double>(io_state.iterations()) * static_cast<double>(in_count);
    io_state.counters["allocs/row"] = benchmark::Counter(static_cast<double>(s_allocations.load() - before) / rows);
    io_state.SetItemsProcessed(static_cast<long>(rows));
}

void BM_LikeConstant(benchmark::State& io_state) { Like(io_state, "%99%", 1000000, 16, 'x', false); }
// Matches the row numbers that begin with 12: 12 itself, 120 to 129 and so on up to 129999, 11,111
// rows in all.
void BM_LikePrefix(benchmark::State& io_state) { Like(io_state, "12%", 1000000, 16, 'x', false); }
void BM_LikeRebound(benchmark::State& io_state) { Like(io_state, "%99%", 1000000, 16, 'x', true); }
// The values consist of digits and the letter a, so the final b is never found and no row matches.
// This is the costly case for a matcher that retries each percent sign.
void BM_LikeManyPercents64KiB(benchmark::State& io_state) { Like(io_state, "%a%a%a%b", 100, 65536, 'a', false); }
BENCHMARK(BM_LikeConstant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikePrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeRebound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeManyPercents64KiB)->Unit(benchmark::kMillisecond);

/// IN (or = ANY) over a subquery of 10,000 rows for 10,000 outer rows; the
/// outer values are spread so that half find a match, at random depths.
void SubQuery(benchmark::State& io_state, bool in_quantified)
{
    constexpr int COUNT = 10000;
    std::vector<int> rows;
    for (int i = 0; i < COUNT; ++i)
    {
        rows.push_back(2 * i);
    }
    Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
    DSI::DSIColumnMetadata collation;
    DSIExtCustomFunctorFactory functors;
    Bytes* outer = nullptr;
    // The node takes ownership below, and this raw pointer stays behind to read m_reads. One arm
    // of the conditional runs, so the relation gets a single owner.
    Rows* subQuery = new Rows(rows);
    Support::AutoPtr<ETBooleanExpr> node =
        in_quantified ? ETComparisonFactory::MakeNewQuantifiedComparison(
                            QR_QUANTIFIER_ANY, QR_COMP_EQ, type.Get(), &collation, Value(&outer),
                            Support::AutoPtr<ETRelationalExpr>(subQuery), false)
                      : ETComparisonFactory::MakeNewInPredicate(type.Get(), &collation, Value(&outer),
                                                                Support::AutoPtr<ETRelationalExpr>(subQuery), &functors,
                                                                false);
    node->Open();
    long found = 0;
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        for (int i = 0; i < COUNT; ++i)
        {
            // The subquery holds the even numbers from 0 to 19998. 7919 is odd and shares no
            // factor with 20,000, so the probes are distinct and are even exactly when i is: 5,000
            // of 10,000 match. i = 1 gives 7919 and finds nothing; i = 2 gives 15838, found at row
            // 7919. The product stays below 80 million and fits an int.
            const int probe = (i * 7919) % (2 * COUNT);
            // Points at a local variable that ends with this pass, so Evaluate has to run before
            // the pass is over.
            outer->m_bytes = &probe;
            outer->m_length = sizeof(int);
            found += (ET_TRUE == node->Evaluate()) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    const double evaluations = static_cast<double>(io_state.iterations()) * COUNT;
    // Reading the subquery once in the whole run would give 10,000 reads over 3 * 10,000
    // evaluations, about 0.33. Scanning it anew for each outer row would give thousands.
    io_state.counters["reads/outer row"] = benchmark::Counter(static_cast<double>(subQuery->m_reads) / evaluations);
    io_state.counters["allocs/outer row"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - before) / evaluations);
    io_state.SetItemsProcessed(static_cast<long>(evaluations));
}

void BM_InSubQuery(benchmark::State& io_state) { SubQuery(io_state, false); }
void BM_EqAnySubQuery(benchmark::State& io_state) { SubQuery(io_state, true); }
// A fixed iteration count keeps the divisor of the per-row figures the same from run to run.
BENCHMARK(BM_InSubQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EqAnySubQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
}
