// The relation cache filled once from a 10,000-row operand and then replayed
// (one full pass per iteration), with the operand's reads counted; x IN
// (an uncorrelated sub-query as large as the outer rows) answered by a pass
// over the cache per outer row against the sorted copy; and the
// narrow SUBSTRING per row over ASCII and over UTF-8 text with multi-byte
// characters, with its allocations counted per row.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnFactory.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "../AllocationCounter.h"

namespace subquery_bench
{
using QuarnBench::s_allocations;
}

namespace subquery_bench
{
using namespace Quarn;
using namespace Quarn::SQLEngine;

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

Support::AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_type)
{
    static Setup s_setup;
    return Support::AutoPtr<Support::SqlTypeMetadata>(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_type));
}

/// The column list of a one-column cache of the type.
Support::AutoPtr<DSI::DSIResultSetColumns> OneColumn(const Support::SqlTypeMetadata* in_type)
{
    Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
        Support::AutoPtr<Support::SqlTypeMetadata>(in_type->Clone()), Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
    return columns;
}

/// A one-column integer relation that counts the cells it delivers.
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
    void Reset() override { m_position = static_cast<std::size_t>(-1); }
    void Open(const Context&) override { m_position = static_cast<std::size_t>(-1); }
    quarn_uint16 GetColumnCount() const override { return 1; }
    bool GetRowCount(quarn_uint64&) override { return false; }
    bool IsOffsetSupported() const override { return false; }
    bool RetrieveData(quarn_uint16, ETDataRequest& io_request) override
    {
        ++*m_reads;
        Support::SqlData* data = io_request.GetSqlData();
        data->SetNull(false);
        std::memcpy(data->GetBuffer(), &m_rows[m_position], sizeof(int));
        return false;
    }
    bool MarkCell(quarn_uint16) override { return false; }
    quarn_uint16 GetBookmarkSize() const override { return 0; }
    void GetBookmark(quarn_uint8*) override {}
    void GotoBookmark(const quarn_uint8*) override {}

    std::vector<int> m_rows;
    std::size_t m_position = static_cast<std::size_t>(-1);
    long* m_reads = nullptr;

protected:
    bool DoMove(const ETMoveRequest&) override { return ++m_position < m_rows.size(); }
};

/// One full pass over the cache per iteration after one fill.
void BM_RelationCacheReplay(benchmark::State& io_state)
{
    const int count = 10000;
    std::vector<int> values(count);
    for (int i = 0; i < count; ++i)
    {
        values[i] = i;
    }
    long reads = 0;
    Rows* rows = new Rows(values);
    rows->m_reads = &reads;
    Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
    ETRelationalCache cache(Support::AutoPtr<ETRelationalExpr>(rows), OneColumn(type.Get()), nullptr, false);
    cache.Open(ETRelationalExpr::Context());
    ETDataRequest request(type.Get(), false);
    ETMoveRequest next;
    next.m_direction = DSI::DSI_DIR_NEXT;
    next.m_offset = 1;
    long sum = 0;
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        cache.Reset();
        while (cache.Move(next))
        {
            cache.RetrieveData(0, request);
            sum += *static_cast<int*>(request.GetSqlData()->GetBuffer());
        }
    }
    benchmark::DoNotOptimize(sum);
    const double rowsRead = static_cast<double>(io_state.iterations()) * count;
    io_state.counters["allocs/row"] = benchmark::Counter(static_cast<double>(s_allocations.load() - before) / rowsRead);
    io_state.counters["operand reads"] = benchmark::Counter(static_cast<double>(reads));
    io_state.SetItemsProcessed(static_cast<long>(rowsRead));
}
BENCHMARK(BM_RelationCacheReplay)->Unit(benchmark::kMicrosecond);


/// A value node that hands out the same bytes on every call.
class Fixed : public ETValueExpr
{
public:
    Fixed(const void* in_bytes, quarn_uint32 in_length) : m_bytes(in_bytes), m_length(in_length) {}
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    quarn_size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(quarn_size_t) const override { return nullptr; }
    quarn_wstring GetLogString() const override { return quarn_wstring(u"Fixed"); }
    void Open() override {}
    void Close() override {}
    bool IsConstant() const override { return true; }
    bool IsOpen() const override { return true; }
    bool RetrieveData(ETDataRequest& io_request) override
    {
        Support::SqlData* data = io_request.GetSqlData();
        data->SetNull(false);
        data->SetLength(m_length);
        std::memcpy(data->GetBuffer(), m_bytes, m_length);
        return false;
    }

private:
    const void* m_bytes;
    quarn_uint32 m_length;
};

/// A statement-less engine context, all the scalar functions here need.
class BenchEngineContext : public DSIExtDataEngineContext
{
public:
    BenchEngineContext() = default;
};

class BenchExecutorContext : public DSIExtExecutorContext
{
public:
    BenchExecutorContext() :
        DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(new BenchEngineContext()), nullptr, nullptr)
    {
    }
};

/// SUBSTRING(text, 20, 10) per row over a 64-character narrow value.
void Substring(benchmark::State& io_state, const std::string& in_text)
{
    Support::AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR);
    Support::AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
    AESqlTypeMetadataList argTypes;
    argTypes.emplace_back(text->Clone());
    argTypes.emplace_back(integer->Clone());
    argTypes.emplace_back(integer->Clone());
    AEScalarFn ae(QRGetStringForScalarFn(QR_FN_SUBSTRING3), QR_FN_SUBSTRING3,
                  Support::AutoPtr<Support::SqlTypeMetadata>(text->Clone()), Support::AutoPtr<DSI::DSIColumnMetadata>(),
                  Support::SharedPtr<AEValueList>(), argTypes);
    const int start = 20;
    const int length = 10;
    Support::AutoPtr<ETValueList> values(new ETValueList());
    values->AppendNode(Support::SharedPtr<ETValueExpr>(new Fixed(in_text.data(), static_cast<quarn_uint32>(in_text.size()))));
    values->AppendNode(Support::SharedPtr<ETValueExpr>(new Fixed(&start, sizeof(start))));
    values->AppendNode(Support::SharedPtr<ETValueExpr>(new Fixed(&length, sizeof(length))));
    BenchExecutorContext context;
    Support::AutoPtr<ETValueExpr> node = ETScalarFnFactory::MakeNewScalarFn(&ae, &context, std::move(values));
    node->Open();
    ETDataRequest request(text.Get(), false);
    request.SetMaxSize(-1);
    node->RetrieveData(request);  // the buffers grow once
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(node->RetrieveData(request));
    }
    io_state.counters["allocs/row"] =
        benchmark::Counter(static_cast<double>(s_allocations.load() - before) / static_cast<double>(io_state.iterations()));
    io_state.SetItemsProcessed(io_state.iterations());
}

void BM_SubstringAscii(benchmark::State& io_state) { Substring(io_state, std::string(64, 'a')); }
void BM_SubstringUtf8(benchmark::State& io_state)
{
    std::string text;
    for (int i = 0; i < 32; ++i)
    {
        text += "a\xC3\xB6";  // "aö": one single-byte and one two-byte character
    }
    Substring(io_state, text);
}
BENCHMARK(BM_SubstringAscii);
BENCHMARK(BM_SubstringUtf8);

/// x IN (SELECT j FROM b) for outer rows 0..n-1 against a sub-query of n
/// values (n/2..3n/2-1, so half the outer rows match). With the pass every
/// outer row reads the cache until its match or its end, so only 200 outer
/// rows spread over the range are timed (rows/s then stands for the whole
/// run); with the
/// sorted copy all n are. Arguments: n, and 1 for the copy.
void BM_InSubQuery(benchmark::State& io_state)
{
    const int count = static_cast<int>(io_state.range(0));
    const bool lookup = (1 == io_state.range(1));
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        values[static_cast<std::size_t>(i)] = (i * 7919) % count + count / 2;
    }
    long reads = 0;
    Rows* rows = new Rows(values);
    rows->m_reads = &reads;
    Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
    ETRelationalCache* cache = new ETRelationalCache(Support::AutoPtr<ETRelationalExpr>(rows), OneColumn(type.Get()), nullptr, false);
    int probe = 0;
    DSI::DSIColumnMetadata collation;
    DSIExtCustomFunctorFactory factory;
    Support::AutoPtr<ETBooleanExpr> in = ETComparisonFactory::MakeNewInPredicate(
        type.Get(), &collation, Support::SharedPtr<ETValueExpr>(new Fixed(&probe, sizeof(int))), Support::AutoPtr<ETRelationalExpr>(cache),
        &factory, false);
    if (lookup)
    {
        static_cast<ETInSQPredicate*>(in.Get())->SetLookupSource(cache);
    }
    in->Open();
    const int timed = lookup ? count : std::min(count, 200);
    // The timed outer rows spread over the whole range, matching or not alike.
    const int step = count / timed;
    long matches = 0;
    for (auto _ : io_state)
    {
        // Each iteration is one execution: the copy is made again.
        in->Close();
        in->Open();
        for (int i = 0; i < timed; ++i)
        {
            probe = i * step;
            matches += (ET_TRUE == in->Evaluate()) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(matches);
    in->Close();
    io_state.SetItemsProcessed(static_cast<long>(io_state.iterations()) * timed);
    io_state.counters["outer rows timed"] = benchmark::Counter(timed);
}
BENCHMARK(BM_InSubQuery)
    ->ArgNames({"rows", "lookup"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({250000, 0})
    ->Args({250000, 1})
    ->Unit(benchmark::kMillisecond);
}
