// Benchmarks of the per-value SQL-to-SQL converters made through the
// factory: the rate of values (or bytes) and the heap allocations each value
// costs.
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "../AllocationCounter.h"

namespace sql_to_sql_bench
{
using QuarnBench::s_allocations;
}

using namespace Quarn::Support;

namespace sql_to_sql_bench
{
// Takes the diagnostics and discards them, so a conversion that warns on each value does not pile
// up records during a long run.
class NullListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

// One source value, one target value and their converter.
struct Pair
{
    // in_length counts bytes, not characters, and in_bytes must hold that many in the source
    // type's own layout. The encodings are put on the metadata before the values and the converter
    // are created from it.
    Pair(quarn_int16 in_sourceType, const void* in_bytes, quarn_uint32 in_length, quarn_int16 in_targetType,
         EncodingType in_sourceEncoding = ENC_UTF8, EncodingType in_targetEncoding = ENC_UTF8)
        : m_metaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        Platform::InitializePlatform(false, DriverType::DRIVER);
        m_sourceMeta.Reset(m_metaFactory.CreateNewSqlTypeMetadata(in_sourceType));
        m_sourceMeta->SetEncoding(in_sourceEncoding);
        m_targetMeta.Reset(m_metaFactory.CreateNewSqlTypeMetadata(in_targetType));
        m_targetMeta->SetEncoding(in_targetEncoding);
        m_source.Reset(m_dataFactory.CreateNewSqlData(m_sourceMeta.Get()).Detach());
        m_target.Reset(m_dataFactory.CreateNewSqlData(m_targetMeta.Get()).Detach());
        // Set before the copy, so that GetBuffer is asked for storage once the length is known.
        m_source->SetLength(in_length);
        std::memcpy(m_source->GetBuffer(), in_bytes, in_length);
        m_converter = m_factory.CreateNewSqlToSqlConverter(m_source.Get(), m_target.Get(), &m_listener);
        // The first value grows the target; the measured ones reuse it.
        m_converter->Convert(*m_source, *m_target);
    }

    ~Pair() { Platform::UninitializePlatform(); }

    // Members are destroyed in reverse order, so the converter goes before the values it was made
    // for, the values before their metadata, and the factories and listener last. Keep that order
    // when adding one.
    SqlTypeMetadataFactory m_metaFactory;
    SqlDataFactory m_dataFactory;
    SqlConverterFactory m_factory;
    NullListener m_listener;
    AutoPtr<SqlTypeMetadata> m_sourceMeta;
    AutoPtr<SqlTypeMetadata> m_targetMeta;
    AutoPtr<SqlData> m_source;
    AutoPtr<SqlData> m_target;
    AutoPtr<ISqlToSqlConverter> m_converter;
};

// Runs after the Pair is built, so set-up and the warm-up conversion stay out of both the time and
// the allocation count. Releasing the result at the end of each pass is part of the measured cost.
void Measure(benchmark::State& io_state, Pair& io_pair, quarn_int64 in_bytesPerValue)
{
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        AutoPtr<ConversionResult> result = io_pair.m_converter->Convert(*io_pair.m_source, *io_pair.m_target);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(io_pair.m_target->GetBuffer());
    }
    const long allocations = s_allocations.load() - before;
    io_state.SetItemsProcessed(io_state.iterations());
    // Zero means the benchmark reports no byte rate, as for the numeric and date conversions.
    if (0 < in_bytesPerValue)
    {
        io_state.SetBytesProcessed(io_state.iterations() * in_bytesPerValue);
    }
    // An average over the run: 3,000 allocations in 2,000 iterations read as 1.5, since both
    // counts become doubles before the division.
    io_state.counters["allocs_per_value"] =
        static_cast<double>(allocations) / static_cast<double>(io_state.iterations());
}

void BM_IntegerToBigint(benchmark::State& io_state)
{
    // Negative, so that widening to 64 bits has to carry the sign.
    const quarn_int32 value = -123456;
    Pair pair(SQL_INTEGER, &value, 4, SQL_BIGINT);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_IntegerToBigint);

void BM_VarcharToInteger(benchmark::State& io_state)
{
    // The blanks on both sides make the converter skip padding as well as parse the sign and
    // digits.
    const std::string text = " -1234567 ";
    Pair pair(SQL_VARCHAR, text.data(), static_cast<quarn_uint32>(text.size()), SQL_INTEGER);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_VarcharToInteger);

void BM_WvarcharToInteger(benchmark::State& io_state)
{
    const std::u16string text = u" -1234567 ";
    // The size is doubled because a UTF-16 unit takes two bytes: these ten characters are 20
    // bytes.
    Pair pair(SQL_WVARCHAR, text.data(), static_cast<quarn_uint32>(2 * text.size()), SQL_INTEGER, ENC_UTF16_LE);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_WvarcharToInteger);

// 12345.6789 into DECIMAL(12,2): a rescale that drops digits (a warning per value).
void BM_DecimalToDecimal(benchmark::State& io_state)
{
    // The second argument is the length of the text, here ten characters, and must change with the
    // literal.
    const TDWExactNumericType value("12345.6789", 10, true);
    Pair pair(SQL_DECIMAL, &value, sizeof(value), SQL_DECIMAL);
    pair.m_targetMeta->SetPrecision(12);
    // Scale 2 cuts 12345.6789 by two digits, while scale 6 asks for 12345.678900, which loses
    // nothing and still fits 12 digits of precision.
    pair.m_targetMeta->SetScale(io_state.range(0));
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_DecimalToDecimal)->Arg(2)->Arg(6);

void BM_NumericToVarchar(benchmark::State& io_state)
{
    const TDWExactNumericType value("-98765.4321", 11, true);
    Pair pair(SQL_NUMERIC, &value, sizeof(value), SQL_VARCHAR);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_NumericToVarchar);

// 4 KiB of text: ASCII, or one two-byte letter in four characters.
std::string Text(bool in_mixed)
{
    std::string text;
    // The limit is checked in bytes before a whole character is added, so a two-byte letter is not
    // split. ASCII text ends at exactly 4096 bytes; mixed text reaches 4095 after 819 groups of
    // five bytes, then takes one more letter and ends at 4097.
    for (int i = 0; text.size() < 4096; ++i)
    {
        if (in_mixed && (0 == i % 4))
        {
            text += "\xC3\xA9";
        }
        else
        {
            text.push_back(static_cast<char>('a' + i % 26));
        }
    }
    return text;
}

void BM_Utf8ToUtf16(benchmark::State& io_state)
{
    const std::string text = Text(0 != io_state.range(0));
    Pair pair(SQL_VARCHAR, text.data(), static_cast<quarn_uint32>(text.size()), SQL_WVARCHAR, ENC_UTF8,
              ENC_UTF16_LE);
    // The byte rate counts the UTF-8 source, not the UTF-16 output, so the mixed text is credited
    // with 4097 bytes although it has just 3277 characters.
    Measure(io_state, pair, static_cast<quarn_int64>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16)->Arg(0)->Arg(1);

// A double of each magnitude: plain decimal, and the exponent forms.
void BM_DoubleToVarchar(benchmark::State& io_state)
{
    const double values[] = { 0.5, -1234.5678, 3.0e12, -6.02e-23, 1.7976931348623157e308 };
    const double value = values[io_state.range(0)];
    Pair pair(SQL_DOUBLE, &value, sizeof(value), SQL_VARCHAR);
    Measure(io_state, pair, 0);
}
// The range covers the five entries of values; the two must change together, as the argument
// indexes the array directly.
BENCHMARK(BM_DoubleToVarchar)->DenseRange(0, 4);

void BM_TimestampToVarchar(benchmark::State& io_state)
{
    TDWTimestamp value;
    value.Year = 2026;
    value.Month = 12;
    value.Day = 17;
    value.Hour = 9;
    value.Minute = 41;
    value.Second = 7;
    // Counted in billionths this is .123456, so the value names the same instant as the text in
    // BM_VarcharToTimestamp.
    value.Fraction = 123456000;
    Pair pair(SQL_TYPE_TIMESTAMP, &value, sizeof(value), SQL_VARCHAR);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_TimestampToVarchar);

void BM_VarcharToTimestamp(benchmark::State& io_state)
{
    const std::string text = "2026-12-17 09:41:07.123456";
    Pair pair(SQL_VARCHAR, text.data(), static_cast<quarn_uint32>(text.size()), SQL_TYPE_TIMESTAMP);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_VarcharToTimestamp);

// Shared by both interval benchmarks, so they start from the same negative value with no field
// left at zero.
TDWDaySecondInterval DaySecond()
{
    TDWDaySecondInterval value;
    value.Day = 12;
    value.Hour = 3;
    value.Minute = 4;
    value.Second = 5;
    value.Fraction = 678901;
    value.IsNegative = true;
    return value;
}

void BM_DaySecondToSecond(benchmark::State& io_state)
{
    const TDWDaySecondInterval value = DaySecond();
    Pair pair(SQL_INTERVAL_DAY_TO_SECOND, &value, sizeof(value), SQL_INTERVAL_SECOND);
    // Folding days, hours and minutes into seconds gives 1036800 + 10800 + 240 + 5 = 1047845,
    // seven digits, more than the usual two-digit leading precision can hold; nine leaves room.
    pair.m_targetMeta->SetLengthOrIntervalPrecision(9);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_DaySecondToSecond);

void BM_IntervalToVarchar(benchmark::State& io_state)
{
    const TDWDaySecondInterval value = DaySecond();
    Pair pair(SQL_INTERVAL_DAY_TO_SECOND, &value, sizeof(value), SQL_VARCHAR);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_IntervalToVarchar);
}
