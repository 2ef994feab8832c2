// A query's rows through its result set: Move, then RetrieveData of every
// column, over an in-memory relation; and one long value read in pieces.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "AETreeTestSupport.h"
#include "ETreeTestSupport.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Results/ETResultSet.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

// Every malloc of the process is counted; the row loop is measured by the
// difference.
std::atomic<long> g_allocations{0};

// The C library's own allocator, called by the replacement below; calling malloc there would
// recurse without end.
extern "C" void* __libc_malloc(size_t);
// Only malloc is replaced here, so direct calls to calloc or realloc do not go through this
// counter.
extern "C" void* malloc(size_t in_size)
{
    // Relaxed order is enough, since the counter publishes no other data and only its total is
    // read.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(in_size);
}

namespace
{
using namespace Quarn;
using namespace Quarn::SQLEngine;

// Both the number of integer columns and the index of the text column that follows them.
constexpr int COLUMNS = 10;
constexpr int ROWS = 1000000;

/// Rows of ten INTEGER columns held in one array, and one long text column
/// (column 10) for the piece reads.
class MemoryRows : public QuarnETreeTest::RelationStub
{
public:
    // Both vectors are held by reference, so they must outlive the relation.
    MemoryRows(const std::vector<quarn_int32>& in_cells, const std::vector<char>& in_text) :
        m_cells(in_cells), m_text(in_text)
    {
    }

    // Stands before the first row, because DoMove increments before it tests.
    void Open(const Context&) override { m_row = -1; }
    bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
    {
        if (COLUMNS == in_column)
        {
            return io_request.SatisfyWith(m_text.data(), static_cast<quarn_uint32>(m_text.size()));
        }
        // Cells lie row by row: row 2, column 3 is cell 2 * 10 + 3 = 23. The position is valid
        // only after a DoMove that returned true.
        return io_request.SatisfyWith(&m_cells[static_cast<size_t>(m_row) * COLUMNS + in_column], sizeof(quarn_int32));
    }

protected:
    bool DoMove(const ETMoveRequest&) override { return ++m_row < static_cast<long>(m_cells.size() / COLUMNS); }

private:
    const std::vector<quarn_int32>& m_cells;
    const std::vector<char>& m_text;
    long m_row = -1;
};

// Member order matters: the type factory guard is built first and destroyed last, and the result
// set, whose relation refers to the two vectors, is destroyed before them.
struct Fixture
{
    Fixture(int in_rows, size_t in_textLength) : m_cells(static_cast<size_t>(in_rows) * COLUMNS), m_text(in_textLength, 'x')
    {
        for (size_t i = 0; i < m_cells.size(); ++i)
        {
            // Each cell holds its own index, at most 9,999,999 for ROWS rows, which fits 32 bits.
            m_cells[i] = static_cast<quarn_int32>(i);
        }
        std::vector<std::u16string> names;
        // Runs to COLUMNS inclusive, so the text column gets a name too: eleven names, "ca" to
        // "ck".
        for (int i = 0; i <= COLUMNS; ++i)
        {
            names.push_back(u"c" + std::u16string(1, char16_t(u'a' + i)));
        }
        AEQuery* query = new AEQuery(QuarnAETreeTest::TableRef(names));
        Support::SharedPtr<ETQuery> tree(new ETQuery(Support::AutoPtr<ETRelationalExpr>(new MemoryRows(m_cells, m_text)),
                                                     Support::AutoPtr<ETMemoryManager>()));
        m_result.Reset(new ETResultSet(query, true, tree));
    }

    QuarnAETreeTest::TypeFactoryGuard m_types;
    std::vector<quarn_int32> m_cells;
    std::vector<char> m_text;
    Support::AutoPtr<ETResultSet> m_result;
};

void BM_ResultSetRows(benchmark::State& io_state)
{
    Fixture fixture(ROWS, 0);
    Support::AutoPtr<Support::SqlTypeMetadata> integer(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
    Support::SqlDataFactory factory;
    Support::AutoPtr<Support::SqlData> value = factory.CreateNewSqlData(integer.Get());
    long allocations = 0;
    long rows = 0;
    quarn_int64 sum = 0;
    for (auto _ : io_state)
    {
        fixture.m_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        // Read after the cursor type is set and again before the cursor is closed, so only the row
        // loop's allocations count.
        const long before = g_allocations.load();
        while (fixture.m_result->Move(DSI::DSI_DIR_NEXT, 0))
        {
            for (quarn_uint16 column = 0; column < COLUMNS; ++column)
            {
                fixture.m_result->RetrieveData(column, value.Get(), quarn_uint64(0), quarn_unsigned_native(4));
                quarn_int32 cell = 0;
                std::memcpy(&cell, value->GetBuffer(), sizeof(cell));
                // One pass adds up to 49,999,995,000,000, hence the 64-bit sum.
                sum += cell;
            }
            ++rows;
        }
        allocations += g_allocations.load() - before;
        fixture.m_result->CloseCursor();
    }
    benchmark::DoNotOptimize(sum);
    // The inverted rate is in seconds per row: 1,000,000 rows in 0.2 s give 2e-7, printed as 200n.
    io_state.counters["ns_per_row"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    io_state.counters["allocs_per_row"] = static_cast<double>(allocations) / static_cast<double>(rows);
}
BENCHMARK(BM_ResultSetRows)->Unit(benchmark::kMillisecond);

void BM_LongValueInPieces(benchmark::State& io_state)
{
    const size_t length = 1 << 20;
    const size_t piece = static_cast<size_t>(io_state.range(0));
    Fixture fixture(1, length);
    Support::AutoPtr<Support::SqlTypeMetadata> varchar(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_LONGVARCHAR));
    varchar->SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(length));
    Support::SqlDataFactory factory;
    Support::AutoPtr<Support::SqlData> value = factory.CreateNewSqlData(varchar.Get());
    fixture.m_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
    // The cursor moves once; every iteration then reads the same row's value again from offset 0.
    fixture.m_result->Move(DSI::DSI_DIR_NEXT, 0);
    for (auto _ : io_state)
    {
        quarn_uint64 offset = 0;
        // This status means that more of the value remains, so the offset advances by the length
        // just delivered; any other status ends the value. Full pieces of 4096 bytes take 256
        // reads, of which the last does not advance the offset.
        while (DSI::DSI_RETRIEVE_NO_TOTAL ==
               fixture.m_result->RetrieveData(COLUMNS, value.Get(), offset, static_cast<quarn_unsigned_native>(piece)))
        {
            offset += value->GetLength();
        }
        benchmark::DoNotOptimize(value->GetBuffer());
    }
    // Counts the whole value per iteration whatever the piece size, which keeps the two
    // throughputs comparable.
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations()) * static_cast<int64_t>(length));
}
// The second size equals the value's length, so one piece can hold it all.
BENCHMARK(BM_LongValueInPieces)->Arg(4096)->Arg(1 << 20);
}
