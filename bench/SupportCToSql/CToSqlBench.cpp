// Benchmarks of the per-value C-to-SQL converters made through the factory,
// each beside the cheapest thing that does the same work (a memcpy, or the
// SQL-to-SQL converter of the same pair): the rate of values or bytes and
// the heap allocations each value costs.
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "../AllocationCounter.h"

namespace c_to_sql_bench
{
using QuarnBench::s_allocations;
}

using namespace Quarn::Support;

namespace c_to_sql_bench
{
constexpr quarn_int64 KIB = 1024;
constexpr quarn_int64 MIB = 1024 * KIB;

// Drops what a converter posts, so a warning during a measured conversion costs the call and
// stores nothing.
class NullListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

// The descriptions and factories every pair needs, with the platform up.
struct Setting
{
    // The factories are constructed before this body runs, and the members of Pair and SqlPair
    // after it, so sources, targets and converters are made with the platform up.
    Setting() : m_metaFactory(ENC_UTF8, ENC_UTF16_LE) { Platform::InitializePlatform(false, DriverType::DRIVER); }
    // Runs after the members of Pair and SqlPair are destroyed, but before those of Setting, among
    // them the factories and m_metas.
    ~Setting() { Platform::UninitializePlatform(); }

    // A target of the SQL type without a column-size limit.
    AutoPtr<SqlData> MakeTarget(quarn_int16 in_sqlType, EncodingType in_encoding)
    {
        // The metadata stays owned here while the value made from it gets a plain pointer. Growth
        // of the vector moves the owners, not the metadata objects, so earlier pointers stay
        // valid.
        m_metas.emplace_back(m_metaFactory.CreateNewSqlTypeMetadata(in_sqlType));
        m_metas.back()->SetEncoding(in_encoding);
        if (m_metas.back()->IsCharacterType() || m_metas.back()->IsWideCharacterType())
        {
            m_metas.back()->SetLengthOrIntervalPrecision(0);
        }
        return m_dataFactory.CreateNewSqlData(m_metas.back().Get());
    }

    SqlTypeMetadataFactory m_metaFactory;
    SqlDataFactory m_dataFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    SqlConverterFactory m_factory;
    NullListener m_listener;
    // In order of creation. SqlPair makes its source first and its target second, and Pair makes a
    // target alone, so back() is the target's metadata in both; SetColumnSize and Reshape depend
    // on that.
    std::vector<AutoPtr<SqlTypeMetadata>> m_metas;
};

// One application value, one SQL target and their converter.
struct Pair : Setting
{
    // Copies in_length bytes of the caller's value, so the argument need not outlive the
    // constructor. The source is then described in full before the factory is asked for a
    // converter.
    Pair(quarn_int16 in_cType, const void* in_bytes, quarn_int32 in_length, quarn_int16 in_sqlType,
         EncodingType in_sourceEncoding = ENC_UTF8, EncodingType in_targetEncoding = ENC_UTF8)
        : m_bytes(static_cast<const char*>(in_bytes), static_cast<quarn_size_t>(in_length)),
          m_source(&m_cMetaFactory, in_cType)
    {
        m_source.GetMetadata()->SetEncoding(in_sourceEncoding);
        m_source.GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(in_length));
        // The source refers to the storage of m_bytes. A short string keeps its characters inside
        // the object, so a Pair must stay where it was built and not be copied or moved.
        m_source.SetDataPointer(m_bytes.data());
        // A length in bytes, also for wide text: 2048 UTF-16 units are passed as 4096.
        m_source.SetDataLength(in_length);
        m_target = MakeTarget(in_sqlType, in_targetEncoding);
        m_converter = m_factory.CreateNewCToSqlConverter(&m_source, m_target.Get(), &m_listener);
        // The first value grows the target; the measured ones reuse it.
        m_converter->Convert(m_source, *m_target);
    }

    // Declared before m_source, so it is constructed first and destroyed after the source that
    // points into it.
    std::string m_bytes;
    SqlCData m_source;
    AutoPtr<SqlData> m_target;
    AutoPtr<ICToSqlConverter> m_converter;
};

// The SQL-to-SQL converter of the same value, for comparison.
struct SqlPair : Setting
{
    // Unlike Pair, the source here is an SqlData with its own buffer, and the value is copied into
    // that. The source must be made before the target to keep the order that m_metas relies on.
    SqlPair(quarn_int16 in_sourceType, const void* in_bytes, quarn_uint32 in_length, quarn_int16 in_targetType,
            EncodingType in_sourceEncoding = ENC_UTF8, EncodingType in_targetEncoding = ENC_UTF8)
    {
        m_source = MakeTarget(in_sourceType, in_sourceEncoding);
        // The length comes before the copy, and the buffer address is asked for only afterwards,
        // since setting a length may change the buffer.
        m_source->SetLength(in_length);
        std::memcpy(m_source->GetBuffer(), in_bytes, in_length);
        m_target = MakeTarget(in_targetType, in_targetEncoding);
        m_converter = m_factory.CreateNewSqlToSqlConverter(m_source.Get(), m_target.Get(), &m_listener);
        // As in Pair, one conversion ahead of the measurement, so that first-time growth of the
        // target is not measured.
        m_converter->Convert(*m_source, *m_target);
    }

    AutoPtr<SqlData> m_source;
    AutoPtr<SqlData> m_target;
    AutoPtr<ISqlToSqlConverter> m_converter;
};

// Pair holds its source by value and SqlPair through an AutoPtr. These two overloads give Measure
// and Reshape one way to reach either.
SqlCData& Deref(SqlCData& in_source)
{
    return in_source;
}

SqlData& Deref(const AutoPtr<SqlData>& in_source)
{
    return *in_source;
}

// in_allocations is the total of the whole run and is divided by the iterations here. A byte count
// of zero leaves the byte rate out, which suits fixed-size values, where only the values per
// second matter.
void Report(benchmark::State& io_state, long in_allocations, quarn_int64 in_bytesPerValue)
{
    io_state.SetItemsProcessed(io_state.iterations());
    if (0 < in_bytesPerValue)
    {
        io_state.SetBytesProcessed(io_state.iterations() * in_bytesPerValue);
    }
    io_state.counters["allocs_per_value"] =
        static_cast<double>(in_allocations) / static_cast<double>(io_state.iterations());
}

// Converts the pair's source into its target once per iteration.
template <typename P>
void Measure(benchmark::State& io_state, P& io_pair, quarn_int64 in_bytesPerValue)
{
    // Read after the pair has been built and run once, so the difference covers the loop alone.
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        // The result is released at the end of each iteration, so its destruction is part of the
        // measured time.
        AutoPtr<ConversionResult> result = io_pair.m_converter->Convert(Deref(io_pair.m_source), *io_pair.m_target);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(io_pair.m_target->GetBuffer());
    }
    Report(io_state, s_allocations.load() - before, in_bytesPerValue);
}

// The pair's text target at this column size, with its converter made again
// and run once, so that the measured values reuse the grown target.
void SetColumnSize(Pair& io_pair, quarn_uint32 in_columnSize)
{
    // back() is the target's metadata. The new size has to be in place before the factory call,
    // because the present converter was made under the earlier one.
    io_pair.m_metas.back()->SetLengthOrIntervalPrecision(in_columnSize);
    io_pair.m_converter =
        io_pair.m_factory.CreateNewCToSqlConverter(&io_pair.m_source, io_pair.m_target.Get(), &io_pair.m_listener);
    io_pair.m_converter->Convert(io_pair.m_source, *io_pair.m_target);
}

// The four bytes passed are the size of quarn_int32, and the final zero asks for no byte rate. The
// integer column needs neither a column size nor a precision, so the pair is measured as
// constructed.
void BM_SlongToInteger(benchmark::State& io_state)
{
    const quarn_int32 value = -123456;
    Pair pair(SQL_C_SLONG, &value, 4, SQL_INTEGER);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_SlongToInteger);

void BM_Memcpy4(benchmark::State& io_state)
{
    quarn_int32 source = -123456;
    quarn_int32 target = 0;
    for (auto _ : io_state)
    {
        // Makes the compiler assume that source may have changed; otherwise it could do the copy
        // once, outside the loop.
        benchmark::DoNotOptimize(source);
        std::memcpy(&target, &source, sizeof(target));
        benchmark::DoNotOptimize(target);
    }
    Report(io_state, 0, 0);
}
BENCHMARK(BM_Memcpy4);

// The same value and target type as BM_SlongToInteger, so the gap between the two is the
// difference between the converter kinds.
void BM_SqlIntegerToInteger(benchmark::State& io_state)
{
    const quarn_int32 value = -123456;
    SqlPair pair(SQL_INTEGER, &value, 4, SQL_INTEGER);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_SqlIntegerToInteger);

void BM_SlongToVarchar(benchmark::State& io_state)
{
    const quarn_int32 value = -1234567890;
    Pair pair(SQL_C_SLONG, &value, 4, SQL_VARCHAR);
    // Twenty characters hold the whole text, as -1234567890 takes eleven: the sign and ten digits.
    SetColumnSize(pair, 20);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_SlongToVarchar);

// The argument is the text length in bytes. At 16 bytes the cost of the call weighs most, at 1 MiB
// the handling of the bytes, which is why this one reports a byte rate.
void BM_CharToVarchar(benchmark::State& io_state)
{
    const std::string text(static_cast<quarn_size_t>(io_state.range(0)), 'q');
    Pair pair(SQL_C_CHAR, text.data(), static_cast<quarn_int32>(text.size()), SQL_VARCHAR);
    Measure(io_state, pair, static_cast<quarn_int64>(text.size()));
}
BENCHMARK(BM_CharToVarchar)->Arg(16)->Arg(KIB)->Arg(MIB);

void BM_Memcpy(benchmark::State& io_state)
{
    const std::string source(static_cast<quarn_size_t>(io_state.range(0)), 'q');
    // Sized before the loop, so an iteration is the copy alone. The lengths are those of
    // BM_CharToVarchar.
    std::string target(source.size(), '\0');
    for (auto _ : io_state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    Report(io_state, 0, static_cast<quarn_int64>(source.size()));
}
BENCHMARK(BM_Memcpy)->Arg(16)->Arg(KIB)->Arg(MIB);

// 4 KiB of UTF-16LE text: ASCII letters with one two-byte letter in four.
std::u16string WideText()
{
    std::u16string text;
    // The limit counts UTF-16 units: 2048 units of two bytes make the 4 KiB.
    for (int i = 0; text.size() < 2 * KIB; ++i)
    {
        // The text starts with é, b, c, d, é. Each é is one unit in UTF-16 but two bytes in UTF-8,
        // so 512 of them among 2048 letters make 2560 bytes of UTF-8.
        text.push_back((0 == i % 4) ? u'\u00e9' : static_cast<char16_t>(u'a' + i % 26));
    }
    return text;
}

void BM_WcharToVarchar(benchmark::State& io_state)
{
    const std::u16string text = WideText();
    Pair pair(SQL_C_WCHAR, text.data(), static_cast<quarn_int32>(2 * text.size()), SQL_VARCHAR, ENC_UTF16_LE,
              ENC_UTF8);
    // The rate counts the 4096 source bytes, not the shorter UTF-8 output; BM_SqlWvarcharToVarchar
    // counts the same way, so the two rates compare.
    Measure(io_state, pair, static_cast<quarn_int64>(2 * text.size()));
}
BENCHMARK(BM_WcharToVarchar);

void BM_SqlWvarcharToVarchar(benchmark::State& io_state)
{
    const std::u16string text = WideText();
    SqlPair pair(SQL_WVARCHAR, text.data(), static_cast<quarn_uint32>(2 * text.size()), SQL_VARCHAR, ENC_UTF16_LE,
                 ENC_UTF8);
    Measure(io_state, pair, static_cast<quarn_int64>(2 * text.size()));
}
BENCHMARK(BM_SqlWvarcharToVarchar);

// Text and numeric structures into typed columns, each beside the SQL-to-SQL
// converter that reads the same text from a VARCHAR.
const std::string INTEGER_TEXT = "-123456";
const std::string DECIMAL_TEXT = "12345.6789";
// A real date, as 2024 is a leap year. Its three fraction digits match the precision of 3 given to
// the timestamp targets.
const std::string TIMESTAMP_TEXT = "2024-02-29 13:45:30.123";

// The target of the pair at this precision and scale, with its converter made again.
template <typename P>
void Reshape(P& io_pair, quarn_int16 in_precision, quarn_int16 in_scale)
{
    // Precision and scale are set before the converter is made, so that the factory sees the
    // target in its final shape.
    io_pair.m_metas.back()->SetPrecision(in_precision);
    io_pair.m_metas.back()->SetScale(in_scale);
    // The branches call different factory functions with differently held sources. Only with if
    // constexpr is the branch that does not fit P left uninstantiated; a plain if would not
    // compile.
    if constexpr (std::is_same_v<P, Pair>)
    {
        io_pair.m_converter =
            io_pair.m_factory.CreateNewCToSqlConverter(&io_pair.m_source, io_pair.m_target.Get(), &io_pair.m_listener);
    }
    else
    {
        io_pair.m_converter =
            io_pair.m_factory.CreateNewSqlToSqlConverter(io_pair.m_source.Get(), io_pair.m_target.Get(), &io_pair.m_listener);
    }
    // One conversion with the new converter, ahead of the measured ones, for any growth the new
    // shape brings.
    io_pair.m_converter->Convert(Deref(io_pair.m_source), *io_pair.m_target);
}

// Makes the pair of these arguments, its target at the precision and scale
// when given, and measures it.
template <typename P, typename... Args>
void MeasureText(benchmark::State& io_state, quarn_int16 in_precision, quarn_int16 in_scale, Args&&... in_args)
{
    // The remaining arguments go to the constructor of P, whose default encodings apply when none
    // are passed.
    P pair(std::forward<Args>(in_args)...);
    // A negative precision keeps the target as MakeTarget made it, and the scale is then ignored.
    // Zero is a precision like any other and is applied.
    if (in_precision >= 0)
    {
        Reshape(pair, in_precision, in_scale);
    }
    Measure(io_state, pair, 0);
}

// The number is the one BM_SlongToInteger converts, so the extra time here is the price of
// starting from text.
void BM_CharToInteger(benchmark::State& io_state)
{
    MeasureText<Pair>(io_state, -1, 0, SQL_C_CHAR, INTEGER_TEXT.data(), static_cast<quarn_int32>(INTEGER_TEXT.size()),
                      SQL_INTEGER);
}
BENCHMARK(BM_CharToInteger);

void BM_SqlVarcharToInteger(benchmark::State& io_state)
{
    MeasureText<SqlPair>(io_state, -1, 0, SQL_VARCHAR, INTEGER_TEXT.data(),
                         static_cast<quarn_uint32>(INTEGER_TEXT.size()), SQL_INTEGER);
}
BENCHMARK(BM_SqlVarcharToInteger);

// Precision 38 and scale 10 leave 28 digits before the point; 12345.6789 uses five of them and
// four of the ten after it, so nothing is rounded.
void BM_CharToNumeric(benchmark::State& io_state)
{
    MeasureText<Pair>(io_state, 38, 10, SQL_C_CHAR, DECIMAL_TEXT.data(), static_cast<quarn_int32>(DECIMAL_TEXT.size()),
                      SQL_NUMERIC);
}
BENCHMARK(BM_CharToNumeric);

// The target is SQL_DECIMAL where BM_CharToNumeric has SQL_NUMERIC, at the same precision and
// scale.
void BM_SqlVarcharToDecimal(benchmark::State& io_state)
{
    MeasureText<SqlPair>(io_state, 38, 10, SQL_VARCHAR, DECIMAL_TEXT.data(),
                         static_cast<quarn_uint32>(DECIMAL_TEXT.size()), SQL_DECIMAL);
}
BENCHMARK(BM_SqlVarcharToDecimal);

void BM_CharToTimestamp(benchmark::State& io_state)
{
    // For a timestamp the precision is the number of fraction digits, so 3 keeps .123 whole.
    MeasureText<Pair>(io_state, 3, 0, SQL_C_CHAR, TIMESTAMP_TEXT.data(),
                      static_cast<quarn_int32>(TIMESTAMP_TEXT.size()), SQL_TYPE_TIMESTAMP);
}
BENCHMARK(BM_CharToTimestamp);

void BM_SqlVarcharToTimestamp(benchmark::State& io_state)
{
    MeasureText<SqlPair>(io_state, 3, 0, SQL_VARCHAR, TIMESTAMP_TEXT.data(),
                         static_cast<quarn_uint32>(TIMESTAMP_TEXT.size()), SQL_TYPE_TIMESTAMP);
}
BENCHMARK(BM_SqlVarcharToTimestamp);

void BM_NumericStructToDecimal(benchmark::State& io_state)
{
    // 12345.6789 at scale 4, as the application's descriptor gives it.
    SQL_NUMERIC_STRUCT numeric;
    // Only four of the sixteen bytes of val are written below; the rest must be zero, as they are
    // the high part of the number.
    std::memset(&numeric, 0, sizeof(numeric));
    numeric.precision = 9;
    numeric.scale = 4;
    // In this structure 1 stands for a positive number and 0 for a negative one.
    numeric.sign = 1;
    const quarn_uint32 magnitude = 123456789;
    // val holds the magnitude with its lowest byte first, which is how a little-endian machine
    // stores the integer. 123456789 at scale 4 is 12345.6789.
    std::memcpy(numeric.val, &magnitude, sizeof(magnitude));
    Pair pair(SQL_C_NUMERIC, &numeric, sizeof(numeric), SQL_DECIMAL);
    // The source's precision and scale must be set before Reshape, which makes the converter
    // again; the one from the constructor was made without them.
    pair.m_source.GetMetadata()->SetPrecision(9);
    pair.m_source.GetMetadata()->SetScale(4);
    Reshape(pair, 38, 10);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_NumericStructToDecimal);

// Floating values into text: a fixed-point value and one in exponent form.
// SQL-to-SQL DOUBLE into VARCHAR of the same value is the figure to stay
// near; std::to_chars of the same digits is the floor.
constexpr quarn_double64 DOUBLE_VALUES[] = { 3.141592653589793, -6.02214076e23 };

// The argument is an index into DOUBLE_VALUES, so only 0 and 1 are valid.
void BM_DoubleToVarchar(benchmark::State& io_state)
{
    const quarn_double64 value = DOUBLE_VALUES[io_state.range(0)];
    Pair pair(SQL_C_DOUBLE, &value, sizeof(value), SQL_VARCHAR);
    // Thirty characters leave room for a sign, 17 significant digits, the point and an exponent.
    SetColumnSize(pair, 30);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_DoubleToVarchar)->Arg(0)->Arg(1);

void BM_FloatToWvarchar(benchmark::State& io_state)
{
    // The narrowing rounds the first value to about 3.1415927; the second stays well within the
    // range of a float.
    const quarn_double32 value = static_cast<quarn_double32>(DOUBLE_VALUES[io_state.range(0)]);
    // The source encoding has no bearing on a number and is given only to reach the parameter
    // after it, the UTF-16 encoding of the wide target.
    Pair pair(SQL_C_FLOAT, &value, sizeof(value), SQL_WVARCHAR, ENC_UTF8, ENC_UTF16_LE);
    SetColumnSize(pair, 30);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_FloatToWvarchar)->Arg(0)->Arg(1);

// No column size is set, so the target keeps the zero from MakeTarget, meaning no limit.
void BM_SqlDoubleToVarchar(benchmark::State& io_state)
{
    const quarn_double64 value = DOUBLE_VALUES[io_state.range(0)];
    SqlPair pair(SQL_DOUBLE, &value, sizeof(value), SQL_VARCHAR);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_SqlDoubleToVarchar)->Arg(0)->Arg(1);

void BM_ToCharsDouble(benchmark::State& io_state)
{
    quarn_double64 value = DOUBLE_VALUES[io_state.range(0)];
    char text[32];
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(value);
        // At 15 significant digits the values become 3.14159265358979 and -6.02214076e+23, well
        // inside the 32 characters. to_chars writes no terminating zero; end.ptr marks where the
        // text stops.
        const std::to_chars_result end =
            std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 15);
        benchmark::DoNotOptimize(end.ptr);
        benchmark::DoNotOptimize(text);
    }
    Report(io_state, 0, 0);
}
BENCHMARK(BM_ToCharsDouble)->Arg(0)->Arg(1);

// Sixteen-byte values kept as they are, beside a memcpy of their size.
void BM_TimestampToTimestamp(benchmark::State& io_state)
{
    // The last field counts billionths of a second, so 123000000 is .123 and fits the precision of
    // 3 set below.
    const SQL_TIMESTAMP_STRUCT value{ 2024, 2, 29, 13, 45, 30, 123000000 };
    Pair pair(SQL_C_TYPE_TIMESTAMP, &value, sizeof(value), SQL_TYPE_TIMESTAMP);
    Reshape(pair, 3, 0);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_TimestampToTimestamp);

// A GUID has a fixed size, so there is nothing to reshape before measuring.
void BM_GuidToGuid(benchmark::State& io_state)
{
    const SQLGUID value{ 0x1A2B3C4D, 0x5E6F, 0x7A8B, { 0x9C, 0xAD, 0xBE, 0xCF, 0xD0, 0xE1, 0xF2, 0xA3 } };
    Pair pair(SQL_C_GUID, &value, sizeof(value), SQL_GUID);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_GuidToGuid);

void BM_Memcpy16(benchmark::State& io_state)
{
    unsigned char source[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    unsigned char target[16];
    for (auto _ : io_state)
    {
        // As in BM_Memcpy4, keeps the copy inside the loop.
        benchmark::DoNotOptimize(source);
        std::memcpy(target, source, sizeof(target));
        benchmark::DoNotOptimize(target);
    }
    Report(io_state, 0, 0);
}
BENCHMARK(BM_Memcpy16);

// C intervals: a day to second as text and as an SQL interval, and a second
// into DECIMAL, beside the SQL-to-SQL day to second into VARCHAR.
SQL_INTERVAL_STRUCT DaySecond()
{
    SQL_INTERVAL_STRUCT value;
    // Clears the padding and the unused part of the union too, because Pair copies the structure
    // byte by byte.
    std::memset(&value, 0, sizeof(value));
    value.interval_type = SQL_IS_DAY_TO_SECOND;
    // SQL_TRUE marks the interval as negative: minus 12 days, 13:45:30.
    value.interval_sign = SQL_TRUE;
    value.intval.day_second.day = 12;
    value.intval.day_second.hour = 13;
    value.intval.day_second.minute = 45;
    value.intval.day_second.second = 30;
    // Read with six fraction digits, this is .123456 of a second.
    value.intval.day_second.fraction = 123456;
    return value;
}

void BM_DaySecondToVarchar(benchmark::State& io_state)
{
    const SQL_INTERVAL_STRUCT value = DaySecond();
    Pair pair(SQL_C_INTERVAL_DAY_TO_SECOND, &value, sizeof(value), SQL_VARCHAR);
    // The text -12 13:45:30.123456 takes 19 characters, so 40 does not cut it.
    SetColumnSize(pair, 40);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_DaySecondToVarchar);

void BM_DaySecondToDaySecond(benchmark::State& io_state)
{
    const SQL_INTERVAL_STRUCT value = DaySecond();
    Pair pair(SQL_C_INTERVAL_DAY_TO_SECOND, &value, sizeof(value), SQL_INTERVAL_DAY_TO_SECOND);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_DaySecondToDaySecond);

void BM_SecondToDecimal(benchmark::State& io_state)
{
    SQL_INTERVAL_STRUCT value = DaySecond();
    // A seconds interval is read from the same day_second member. The day, hour and minute left by
    // DaySecond are no part of a value of this type.
    value.interval_type = SQL_IS_SECOND;
    value.intval.day_second.second = 1234567;
    Pair pair(SQL_C_INTERVAL_SECOND, &value, sizeof(value), SQL_DECIMAL);
    // Precision 18 and scale 6 leave twelve digits before the point; the seven of 1234567 fit, and
    // the six fraction digits are kept in full.
    Reshape(pair, 18, 6);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_SecondToDecimal);

void BM_SqlDaySecondToVarchar(benchmark::State& io_state)
{
    // The SQL value structure: day, hour, minute, second, fraction, then the sign.
    unsigned char value[24] = {};
    // Five fields of four bytes fill offsets 0 to 19, so the sign goes to offset 20 and the last
    // three bytes stay zero. The numbers are those of DaySecond.
    const quarn_uint32 fields[5] = { 12, 13, 45, 30, 123456 };
    std::memcpy(value, fields, sizeof(fields));
    value[20] = 1;
    SqlPair pair(SQL_INTERVAL_DAY_TO_SECOND, value, sizeof(value), SQL_VARCHAR);
    // Done by hand, because SetColumnSize takes a Pair and Reshape sets precision and scale, not
    // the length. The order is the same: size, new converter, one conversion, then the
    // measurement.
    pair.m_metas.back()->SetLengthOrIntervalPrecision(40);
    pair.m_converter = pair.m_factory.CreateNewSqlToSqlConverter(pair.m_source.Get(), pair.m_target.Get(), &pair.m_listener);
    pair.m_converter->Convert(*pair.m_source, *pair.m_target);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_SqlDaySecondToVarchar);
}
