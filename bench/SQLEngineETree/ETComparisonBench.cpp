// Typed comparisons over 10^6 in-memory rows per iteration: one benchmark per
// value type and operator (EQ, LT), and a column compared with a CAST of a
// literal, whose converted value the conversion node keeps. The counter
// "allocs/row" counts every malloc of the process during the rows.
#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "Support/IWarningListener.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

// Measures how fast comparison nodes evaluate row by row, and how often they allocate while doing
// so. A benchmark fills vectors, wraps them in MemoryColumn leaves that refer to one shared row
// variable, and lets ETComparisonFactory build the boolean node over them; moving the row variable
// and calling Evaluate is then all that the timed loop does. The malloc defined below feeds this
// process-wide counter, which is read before and after each pass so that setup is left out. The
// vectors and the row variable are declared before the node because it must not outlive them.
std::atomic<long> g_allocations{0};

extern "C" void* __libc_malloc(size_t);
// Takes the place of the C library's malloc for the whole program and forwards to glibc's own
// entry point, since calling malloc here would recurse. calloc and realloc are not replaced, so
// direct calls to them are not counted. Relaxed order is enough because the counter guards no
// other data.
extern "C" void* malloc(size_t in_size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(in_size);
}

namespace
{
using namespace Quarn;
using namespace Quarn::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

constexpr quarn_size_t ROWS = 1000000;

// Creates the shared factory on first use and returns the same one afterwards, so the benchmarks
// can run in any order or be filtered singly.
Support::SqlTypeMetadataFactory* TypeFactory()
{
    if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
    {
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
            new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
    }
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

/// A column of a table in memory: delivers the value of the current row.
template <typename T>
class MemoryColumn : public ETValueExpr
{
public:
    // Keeps references, not copies: both columns of a comparison see the loop's row change without
    // being told. The vector must not be resized while the column is in use.
    MemoryColumn(const std::vector<T>& in_values, const quarn_size_t& in_row) : m_values(in_values), m_row(in_row) {}

    void AcceptVisitor(ETNodeVisitor*) override {}
    ETNodeType GetNodeType() const override { return ET_NT_COLUMN_REF; }
    quarn_size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(quarn_size_t) const override { return nullptr; }
    quarn_wstring GetLogString() const override { return quarn_wstring(); }
    void Close() override {}
    // Always open, because the benchmarks evaluate their nodes without calling Open.
    bool IsOpen() const override { return true; }
    void Open() override {}
    bool RetrieveData(ETDataRequest& io_request) override
    {
        // Copies the raw bytes of the value, so T must have the layout of the request's buffer for
        // the SQL type in use. Nothing here marks a value as null.
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_values[m_row], sizeof(T));
        return false;
    }

private:
    const std::vector<T>& m_values;
    const quarn_size_t& m_row;
};

/// Values of each type from a pseudo-random number, a quarter of them equal
/// on both sides.
template <typename T>
T MakeValue(quarn_uint32 in_seed)
{
    using namespace Support;
    // At most 1000 distinct values, so two independent draws are sometimes equal too. Narrow types
    // fold them further: 300 becomes 44 in an 8-bit integer.
    const quarn_uint32 small = in_seed % 1000;
    if constexpr (std::is_arithmetic_v<T>)
    {
        return static_cast<T>(small);
    }
    else if constexpr (std::is_same_v<T, TDWExactNumericType>)
    {
        return TDWExactNumericType(static_cast<quarn_uint32>(small), quarn_int16(2), quarn_int16(1));
    }
    else if constexpr (std::is_same_v<T, TDWDate>)
    {
        // Days stop at 28, so the date exists in every month. For small = 345: year 1900 + 145 =
        // 2045, month 1 + 9 = 10, day 1 + 9 = 10.
        return TDWDate(static_cast<quarn_int16>(1900 + small % 200), 1 + small % 12, 1 + small % 28);
    }
    else if constexpr (std::is_same_v<T, TDWTime>)
    {
        return TDWTime(small % 24, small % 60, small % 60, small);
    }
    else if constexpr (std::is_same_v<T, TDWTimestamp>)
    {
        return TDWTimestamp(static_cast<quarn_int16>(1900 + small % 200), 1 + small % 12, 1 + small % 28, small % 24,
                            small % 60, small % 60, small);
    }
    else
    {
        // The GUID and the intervals: the seed's bytes in the structure's fields.
        T value{};
        // Only the first four bytes are set, to 0 through 9; the others stay zero. T must be at
        // least that large and hold plain bytes.
        quarn_uint32 field = small % 10;
        std::memcpy(static_cast<void*>(&value), &field, sizeof(field));
        return value;
    }
}

// Discards whatever the conversion node posts, so handling diagnostics adds nothing to the
// figures.
class QuietListener : public Support::IWarningListener
{
public:
    void Post(const Support::PostedDiagnostic&) override {}
};

template <typename T>
void BM_Compare(benchmark::State& io_state)
{
    // The three arguments are positional and must match the order in which QUARN_COMPARISON_BENCH
    // passes them: SQL type, unsigned flag, operator.
    const quarn_int16 sqlType = static_cast<quarn_int16>(io_state.range(0));
    const bool isUnsigned = 0 != io_state.range(1);
    const QRComparisonType op = static_cast<QRComparisonType>(io_state.range(2));

    std::vector<T> left(ROWS);
    std::vector<T> right(ROWS);
    // A fixed seed gives the same rows in every run, so results can be compared between builds.
    quarn_uint32 seed = 12345;
    for (quarn_size_t i = 0; i < ROWS; ++i)
    {
        // A linear congruential step; unsigned arithmetic wraps, which is well defined. The shift
        // by 8 below drops the low bits, which repeat after short periods in such a generator.
        seed = seed * 1103515245u + 12345u;
        left[i] = MakeValue<T>(seed >> 8);
        seed = seed * 1103515245u + 12345u;
        // Rows 0, 4, 8 and so on copy the left value. The seed advances on those rows as well.
        right[i] = (0 == (i % 4)) ? left[i] : MakeValue<T>(seed >> 8);
    }
    quarn_size_t row = 0;
    AutoPtr<Support::SqlTypeMetadata> type(TypeFactory()->CreateNewSqlTypeMetadata(sqlType, isUnsigned));
    DSI::DSIColumnMetadata collation;
    DSIExtCustomFunctorFactory functors;
    AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewComparison(
        op, type.Get(), &collation, SharedPtr<ETValueExpr>(new MemoryColumn<T>(left, row)),
        SharedPtr<ETValueExpr>(new MemoryColumn<T>(right, row)), &functors, false);

    long allocations = 0;
    long matches = 0;
    for (auto _ : io_state)
    {
        const long before = g_allocations.load(std::memory_order_relaxed);
        // The loop variable is the one both columns read, so counting it up is what moves them to
        // the next row. It ends at ROWS, past the last value, and is set back to 0 before the next
        // Evaluate.
        for (row = 0; row < ROWS; ++row)
        {
            // Compared with ET_TRUE explicitly, so any other result adds 0.
            matches += (ET_TRUE == node->Evaluate());
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    benchmark::DoNotOptimize(matches);
    io_state.SetItemsProcessed(static_cast<long>(io_state.iterations() * ROWS));
    // An average over all passes: 6000000 allocations in 3 iterations of 1000000 rows show as 2.
    // Zero means that no row called malloc.
    io_state.counters["allocs/row"] =
        benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(io_state.iterations()) * ROWS));
}

/// col = CAST(42 AS DOUBLE) over INTEGER literal text, per row.
void BM_CompareWithCastLiteral(benchmark::State& io_state)
{
    std::vector<double> column(ROWS);
    for (quarn_size_t i = 0; i < ROWS; ++i)
    {
        // The values run 0 to 99 and start again, so 42 appears once in every hundred rows, 10000
        // times per pass.
        column[i] = static_cast<double>(i % 100);
    }
    quarn_size_t row = 0;
    AutoPtr<Support::SqlTypeMetadata> integer(TypeFactory()->CreateNewSqlTypeMetadata(SQL_INTEGER));
    AutoPtr<Support::SqlTypeMetadata> dbl(TypeFactory()->CreateNewSqlTypeMetadata(SQL_DOUBLE));
    QuietListener listener;
    AutoPtr<ETLiteral> literal = ETLiteralFactory::MakeNewLiteral(quarn_wstring(u"42"), integer.Get());
    // Detach hands the literal over to the shared pointer, leaving a single owner. The listener is
    // passed by address and is declared earlier, so it outlives the node.
    SharedPtr<ETValueExpr> cast(new ETConvert(integer.Get(), SharedPtr<ETValueExpr>(literal.Detach()), dbl.Get(),
                                              &listener, nullptr));
    DSI::DSIColumnMetadata collation;
    DSIExtCustomFunctorFactory functors;
    AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewComparison(
        QR_COMP_EQ, dbl.Get(), &collation, SharedPtr<ETValueExpr>(new MemoryColumn<double>(column, row)), cast,
        &functors, false);
    // The first row converts the literal and makes the converter; every
    // later row reads the kept value.
    row = 0;
    // Runs before the first counter reading, so its allocations stay out of the figure, and its
    // result is not added to matches.
    node->Evaluate();

    long allocations = 0;
    long matches = 0;
    for (auto _ : io_state)
    {
        const long before = g_allocations.load(std::memory_order_relaxed);
        for (row = 0; row < ROWS; ++row)
        {
            matches += (ET_TRUE == node->Evaluate());
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    // matches adds up over all iterations, so the expected count scales with them: 3 iterations
    // give 3 * 10000 = 30000. This also shows that the cast really delivered 42.
    if (matches != static_cast<long>(io_state.iterations() * (ROWS / 100)))
    {
        io_state.SkipWithError("wrong number of matches");
    }
    io_state.SetItemsProcessed(static_cast<long>(io_state.iterations() * ROWS));
    io_state.counters["allocs/row"] =
        benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(io_state.iterations()) * ROWS));
}
}

// Registers an equality and a less-than run for one type. The # operator uses the arguments as
// written, giving names such as "EQ/SQL_TINYINT/quarn_int8". The last line has no semicolon; the
// caller supplies it.
#define QUARN_COMPARISON_BENCH(T, SQLTYPE, UNSIGNED)                                                       \
    BENCHMARK_TEMPLATE(BM_Compare, T)->Name("EQ/" #SQLTYPE "/" #T)->Args({SQLTYPE, UNSIGNED, QR_COMP_EQ}); \
    BENCHMARK_TEMPLATE(BM_Compare, T)->Name("LT/" #SQLTYPE "/" #T)->Args({SQLTYPE, UNSIGNED, QR_COMP_LT})

// The C++ type must fit the SQL type and the unsigned flag together, because MemoryColumn copies
// sizeof(T) bytes unchecked. The flag is what tells the two SQL_TINYINT rows apart.
QUARN_COMPARISON_BENCH(quarn_int8, SQL_TINYINT, 0);
QUARN_COMPARISON_BENCH(quarn_uint8, SQL_TINYINT, 1);
QUARN_COMPARISON_BENCH(quarn_int16, SQL_SMALLINT, 0);
QUARN_COMPARISON_BENCH(quarn_uint16, SQL_SMALLINT, 1);
QUARN_COMPARISON_BENCH(quarn_int32, SQL_INTEGER, 0);
QUARN_COMPARISON_BENCH(quarn_uint32, SQL_INTEGER, 1);
QUARN_COMPARISON_BENCH(quarn_int64, SQL_BIGINT, 0);
QUARN_COMPARISON_BENCH(quarn_uint64, SQL_BIGINT, 1);
QUARN_COMPARISON_BENCH(quarn_double32, SQL_REAL, 0);
QUARN_COMPARISON_BENCH(quarn_double64, SQL_DOUBLE, 0);
QUARN_COMPARISON_BENCH(Support::TDWExactNumericType, SQL_DECIMAL, 0);
QUARN_COMPARISON_BENCH(Support::TDWDate, SQL_TYPE_DATE, 0);
QUARN_COMPARISON_BENCH(Support::TDWTime, SQL_TYPE_TIME, 0);
QUARN_COMPARISON_BENCH(Support::TDWTimestamp, SQL_TYPE_TIMESTAMP, 0);
// From here on the types take the last branch of MakeValue, with only ten distinct values.
// Independent draws thus match about one time in ten, on top of the quarter copied on purpose.
QUARN_COMPARISON_BENCH(Support::TDWGuid, SQL_GUID, 0);
QUARN_COMPARISON_BENCH(Support::TDWSingleFieldInterval, SQL_INTERVAL_DAY, 0);
QUARN_COMPARISON_BENCH(Support::TDWYearMonthInterval, SQL_INTERVAL_YEAR_TO_MONTH, 0);
QUARN_COMPARISON_BENCH(Support::TDWDayHourInterval, SQL_INTERVAL_DAY_TO_HOUR, 0);
QUARN_COMPARISON_BENCH(Support::TDWDayMinuteInterval, SQL_INTERVAL_DAY_TO_MINUTE, 0);
QUARN_COMPARISON_BENCH(Support::TDWDaySecondInterval, SQL_INTERVAL_DAY_TO_SECOND, 0);
QUARN_COMPARISON_BENCH(Support::TDWHourMinuteInterval, SQL_INTERVAL_HOUR_TO_MINUTE, 0);
QUARN_COMPARISON_BENCH(Support::TDWHourSecondInterval, SQL_INTERVAL_HOUR_TO_SECOND, 0);
QUARN_COMPARISON_BENCH(Support::TDWMinuteSecondInterval, SQL_INTERVAL_MINUTE_TO_SECOND, 0);
QUARN_COMPARISON_BENCH(Support::TDWSecondInterval, SQL_INTERVAL_SECOND, 0);
// No iteration count is fixed, so the library picks one, which is why the match check uses
// iterations() instead of a constant.
BENCHMARK(BM_CompareWithCastLiteral);
