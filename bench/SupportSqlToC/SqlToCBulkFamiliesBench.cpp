// Benchmarks of the column-at-a-time converters of every source family:
// character, bit, binary, exact-numeric, integer, approximate, DOUBLE,
// date-time, interval and GUID.  One Convert of a 1,000-row column-wise block
// against the per-value converter of the same pair called once per row, in
// the same run, each result posted as the fetch posts it.
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Quarn::Support;

namespace sql_to_c_bulk_families_bench
{
// Both benchmarks handle this many rows per iteration, so their item rates compare directly.
// SourceOf relies on the limit too: the SMALLINT pair reaches 30939 at row 999, and row 1029 would
// give 32769, which no longer fits 16 bits.
constexpr quarn_uint32 ROWS = 1000;

// Drops what it is given, so the converters have a listener to post to while the timings carry no
// cost for storing diagnostics.
class NullWarningListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

// An entry's number is both the benchmark argument and the index into SHAPES. A new pair goes
// before PAIR_COUNT and needs its own case in SourceOf and MakeBulkConverter, because an unlisted
// pair falls to their default branches, which make UTF-8 text and a character-to-character
// converter.
enum PairId
{
    SSMALLINT_TO_CHAR,
    NUMERIC_TO_CHAR,
    NUMERIC_TO_SLONG,
    REAL_TO_CHAR,
    FLOAT_TO_SBIGINT,
    BIT_TO_CHAR,
    VARBINARY_TO_CHAR,
    UTF8_TO_CHAR_COPY,
    UTF8_TO_UTF16LE,
    UTF8_TO_LATIN1,
    TIMESTAMP_TO_TIMESTAMP,
    TIMESTAMP_TO_CHAR,
    DATE_TO_DATE,
    GUID_TO_CHAR,
    GUID_TO_GUID,
    DOUBLE_TO_DOUBLE,
    DOUBLE_TO_CHAR,
    DAY_TO_SECOND_TO_CHAR,
    PAIR_COUNT
};

// The value SourceOf returns must fit in m_sourceSlot: the Column constructor copies its full size
// into the slot, and a longer one would run into the next row.
struct PairShape
{
    quarn_int16 m_sqlType;
    quarn_int16 m_cType;
    // Set on the C metadata of every pair, but MakeBulkConverter reads it back only in its
    // character-to-character branch.
    EncodingType m_targetEncoding;
    // Bytes of one source slot and of one target element.
    quarn_size_t m_sourceSlot;
    quarn_size_t m_element;
};

// Entries match PairId by position alone, so two swapped rows would still compile and pair the
// wrong types. Text targets leave room for a terminator: a GUID needs 36 characters plus one in 40
// bytes, and eight binary bytes become 16 hex digits plus one in 20.
constexpr PairShape SHAPES[PAIR_COUNT] = {
    { SQL_SMALLINT, SQL_C_CHAR, ENC_UTF8, 2, 8 },
    { SQL_NUMERIC, SQL_C_CHAR, ENC_UTF8, sizeof(TDWExactNumericType), 48 },
    { SQL_NUMERIC, SQL_C_SLONG, ENC_UTF8, sizeof(TDWExactNumericType), 4 },
    { SQL_REAL, SQL_C_CHAR, ENC_UTF8, 4, 24 },
    { SQL_FLOAT, SQL_C_SBIGINT, ENC_UTF8, 8, 8 },
    { SQL_BIT, SQL_C_CHAR, ENC_UTF8, 1, 2 },
    { SQL_VARBINARY, SQL_C_CHAR, ENC_UTF8, 8, 20 },
    { SQL_VARCHAR, SQL_C_CHAR, ENC_UTF8, 24, 32 },
    { SQL_VARCHAR, SQL_C_WCHAR, ENC_UTF16_LE, 24, 64 },
    { SQL_VARCHAR, SQL_C_CHAR, ENC_LATIN1, 24, 32 },
    { SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, ENC_UTF8, sizeof(TDWTimestamp), 16 },
    { SQL_TYPE_TIMESTAMP, SQL_C_CHAR, ENC_UTF8, sizeof(TDWTimestamp), 32 },
    { SQL_TYPE_DATE, SQL_C_TYPE_DATE, ENC_UTF8, sizeof(TDWDate), 6 },
    { SQL_GUID, SQL_C_CHAR, ENC_UTF8, sizeof(TDWGuid), 40 },
    { SQL_GUID, SQL_C_GUID, ENC_UTF8, sizeof(TDWGuid), 16 },
    { SQL_DOUBLE, SQL_C_DOUBLE, ENC_UTF8, 8, 8 },
    { SQL_DOUBLE, SQL_C_CHAR, ENC_UTF8, 8, 32 },
    { SQL_INTERVAL_DAY_TO_SECOND, SQL_C_CHAR, ENC_UTF8, sizeof(TDWDaySecondInterval), 32 },
};

/// The source bytes of one row of the pair.
std::string SourceOf(PairId in_pair, quarn_uint32 in_row)
{
    // Copies the object's memory as it stands, so the string is sizeof the type long and may hold
    // zero bytes. Its size(), not a terminator, marks the end.
    const auto bytes = [](const auto& in_value) {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
    };
    switch (in_pair)
    {
        case SSMALLINT_TO_CHAR:
            // The arithmetic is unsigned and wraps below zero; the cast brings it back, so row 0
            // gives -30000 and row 999 gives 30939.
            return bytes(static_cast<quarn_int16>(in_row * 61 - 30000));
        case NUMERIC_TO_CHAR:
        case NUMERIC_TO_SLONG:
        {
            // Row 105 becomes "831495.5". The whole part peaks at 7911081, well inside a 32-bit
            // integer, while the fraction is non-zero except at multiples of 100, so
            // NUMERIC_TO_SLONG nearly always has digits to drop.
            const std::string text = std::to_string(in_row * 7919) + "." + std::to_string(in_row % 100);
            return bytes(TDWExactNumericType(text.c_str(), static_cast<quarn_int32>(text.size()), true));
        }
        case REAL_TO_CHAR:
            // Steps of 1.25 are exact in a float: row 0 is -17.5, row 14 is 0 and row 999 is
            // 1231.25.
            return bytes(static_cast<float>(in_row) * 1.25f - 17.5f);
        case FLOAT_TO_SBIGINT:
            // The half survives exactly in a double, up to 999000000.5, so each row has a fraction
            // that the integer target cannot hold.
            return bytes(static_cast<double>(in_row) * 1e6 + 0.5);
        case BIT_TO_CHAR:
            return bytes(static_cast<quarn_uint8>(in_row & 1));
        case VARBINARY_TO_CHAR:
            // The product wraps modulo 2^64, which spreads the rows over the whole eight bytes.
            // Row 0 is eight zero bytes, still a value of length 8 and not an empty one.
            return bytes(static_cast<quarn_uint64>(in_row) * 0x9E3779B97F4A7C15ULL);
        case TIMESTAMP_TO_TIMESTAMP:
        case TIMESTAMP_TO_CHAR:
        {
            TDWTimestamp timestamp;
            // The remainders keep each field in range, and stopping at day 28 makes the date valid
            // in February too. Row 29 gives 1929-06-02 05:29:23 with a fraction of 29000.
            timestamp.Year = static_cast<quarn_int16>(1900 + in_row % 200);
            timestamp.Month = static_cast<quarn_uint16>(1 + in_row % 12);
            timestamp.Day = static_cast<quarn_uint16>(1 + in_row % 28);
            timestamp.Hour = static_cast<quarn_uint16>(in_row % 24);
            timestamp.Minute = static_cast<quarn_uint16>(in_row % 60);
            timestamp.Second = static_cast<quarn_uint16>((in_row * 7) % 60);
            timestamp.Fraction = in_row * 1000u;
            return bytes(timestamp);
        }
        case DATE_TO_DATE:
        {
            TDWDate date;
            date.Year = static_cast<quarn_int16>(1900 + in_row % 200);
            date.Month = static_cast<quarn_uint16>(1 + in_row % 12);
            date.Day = static_cast<quarn_uint16>(1 + in_row % 28);
            return bytes(date);
        }
        case GUID_TO_CHAR:
        case GUID_TO_GUID:
        {
            TDWGuid guid("01234567-89ab-cdef-0123-456789abcdef", true);
            // Changes the first field alone, so rows run from 01234567 to 0123494e and no two are
            // equal.
            guid.Data1 += in_row;
            return bytes(guid);
        }
        case DOUBLE_TO_DOUBLE:
        case DOUBLE_TO_CHAR:
            // Multiples of one sixteenth are exact in binary: row 0 is -300, row 1 is -298.9375
            // and row 999 is 761.4375.
            return bytes(static_cast<double>(in_row) * 1.0625 - 300.0);
        case DAY_TO_SECOND_TO_CHAR:
        {
            TDWDaySecondInterval interval;
            // Days stay below 100, so the leading field has at most two digits; odd rows are
            // negative.
            interval.Day = in_row % 100;
            interval.Hour = in_row % 24;
            interval.Minute = in_row % 60;
            interval.Second = (in_row * 7) % 60;
            interval.Fraction = in_row * 1000u;
            interval.IsNegative = 0 != (in_row & 1);
            return bytes(interval);
        }
        default:
            // The three UTF-8 pairs land here. The number keeps seven digits through row 999
            // (1012987), so a value is 13 bytes but 12 characters, and UTF-16 needs 24 bytes plus
            // a terminator. The hyphen also ends the \xA9 escape, which would swallow a following
            // hex digit.
            return "caf\xC3\xA9-" + std::to_string(1000000 + in_row * 13);
    }
}

/// A column of 1,000 source values, its column-wise target arrays and the
/// descriptions of the pair.
struct Column
{
    explicit Column(PairId in_pair) : m_shape(SHAPES[in_pair]), m_sqlMetaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        // Google Benchmark may call a benchmark function several times while it settles on an
        // iteration count. Each call builds its own Column, so this start is matched by the stop
        // in the destructor.
        Platform::InitializePlatform(false, DriverType::DRIVER);
        m_sqlMeta.Reset(m_sqlMetaFactory.CreateNewSqlTypeMetadata(m_shape.m_sqlType));
        m_cMeta.Reset(m_cMetaFactory.CreateNewSqlCTypeMetadata(m_shape.m_cType));
        m_cMeta->SetEncoding(m_shape.m_targetEncoding);
        // Character targets take the element size as their octet length; fixed-length C types skip
        // this, as the type itself sets their size.
        if (!m_cMeta->IsFixedLength())
        {
            m_cMeta->SetOctetLength(static_cast<quarn_uint32>(m_shape.m_element));
        }
        m_data.assign(ROWS * m_shape.m_sourceSlot, '\0');
        for (quarn_uint32 row = 0; row < ROWS; ++row)
        {
            const std::string value = SourceOf(in_pair, row);
            std::memcpy(&m_data[row * m_shape.m_sourceSlot], value.data(), value.size());
            m_lengths.push_back(static_cast<quarn_int32>(value.size()));
        }
        // The block keeps raw pointers into m_data and m_lengths, so it is filled in after the
        // loop, when push_back can no longer move the lengths. Copying a Column would leave the
        // copy's block pointing at the original's arrays.
        m_strided = { { BULK_LAYOUT_STRIDED, ROWS }, m_data.data(), m_shape.m_sourceSlot, m_lengths.data(),
                      sizeof(quarn_int32) };
        m_targets.assign(ROWS * m_shape.m_element, '\0');
        m_indicators.assign(ROWS, 0);
    }

    ~Column() { Platform::UninitializePlatform(); }

    PairShape m_shape;
    SqlTypeMetadataFactory m_sqlMetaFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    AutoPtr<SqlTypeMetadata> m_sqlMeta;
    AutoPtr<SqlCTypeMetadata> m_cMeta;
    std::string m_data;
    std::vector<quarn_int32> m_lengths;
    BulkStridedSourceBlock m_strided{};
    std::string m_targets;
    std::vector<SQLLEN> m_indicators;
};

// S and C select the functor at compile time, so the switch in MakeBulkConverter needs one
// instantiation per pair to turn a runtime PairId into a converter.
template <int S, int C>
AutoPtr<ISqlToCBulkConverter> Make(const Column& in_column)
{
    return MakeAutoPtr<SqlToCBulkConverter<SqlToCFunctor<S, C>>>(*in_column.m_sqlMeta, *in_column.m_cMeta,
                                                                      nullptr);
}

/// The converter the column-at-a-time table gives the pair.
AutoPtr<ISqlToCBulkConverter> MakeBulkConverter(const Column& in_column, PairId in_pair)
{
    switch (in_pair)
    {
        case SSMALLINT_TO_CHAR:
            return Make<TDW_SQL_SSMALLINT, TDW_C_CHAR>(in_column);
        case NUMERIC_TO_CHAR:
            return Make<TDW_SQL_NUMERIC, TDW_C_CHAR>(in_column);
        case NUMERIC_TO_SLONG:
            return Make<TDW_SQL_NUMERIC, TDW_C_SLONG>(in_column);
        case REAL_TO_CHAR:
            return Make<TDW_SQL_REAL, TDW_C_CHAR>(in_column);
        case FLOAT_TO_SBIGINT:
            return Make<TDW_SQL_FLOAT, TDW_C_SBIGINT>(in_column);
        case BIT_TO_CHAR:
            return Make<TDW_SQL_BIT, TDW_C_CHAR>(in_column);
        case VARBINARY_TO_CHAR:
            return Make<TDW_SQL_VARBINARY, TDW_C_CHAR>(in_column);
        case TIMESTAMP_TO_TIMESTAMP:
            return Make<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>(in_column);
        case TIMESTAMP_TO_CHAR:
            return Make<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>(in_column);
        case DATE_TO_DATE:
            return Make<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>(in_column);
        case GUID_TO_CHAR:
            return Make<TDW_SQL_GUID, TDW_C_CHAR>(in_column);
        case GUID_TO_GUID:
            return Make<TDW_SQL_GUID, TDW_C_GUID>(in_column);
        case DOUBLE_TO_DOUBLE:
            return Make<TDW_SQL_DOUBLE, TDW_C_DOUBLE>(in_column);
        case DOUBLE_TO_CHAR:
            return Make<TDW_SQL_DOUBLE, TDW_C_CHAR>(in_column);
        case DAY_TO_SECOND_TO_CHAR:
            return Make<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_CHAR>(in_column);
        default:
            // The functor depends on the two encodings, so the visitor passes a tag whose nested
            // type names it. Spelling out the interface pointer as the return type gives the
            // lambda the same result type for each functor.
            return VisitCharToCharFunctor(
                in_column.m_sqlMeta->GetEncoding(), in_column.m_cMeta->GetEncoding(), [&](auto in_functor) {
                    using F = typename decltype(in_functor)::type;
                    return AutoPtr<ISqlToCBulkConverter>(
                        new SqlToCBulkConverter<F>(*in_column.m_sqlMeta, *in_column.m_cMeta, nullptr));
                });
    }
}

void Finish(benchmark::State& io_state)
{
    // Counts rows, not blocks: 50 iterations report 50,000 items.
    io_state.SetItemsProcessed(io_state.iterations() * ROWS);
}

/// One Convert of the block.  Argument: pair.
void BM_FamilyBulkConvert(benchmark::State& io_state)
{
    const PairId pair = static_cast<PairId>(io_state.range(0));
    Column column(pair);
    // Declared after column, so it is destroyed first, while the metadata it was built from still
    // exists and the platform is still initialized.
    AutoPtr<ISqlToCBulkConverter> converter = MakeBulkConverter(column, pair);
    NullWarningListener warnings;
    quarn_signed_native row = 1;
    SqlToCBulkConversionListener listener(0, &row, &warnings);
    for (auto _ : io_state)
    {
        // Each block of a fetch starts with no rows filed.
        listener.Clear();
        // The listener was given the address of this variable, so resetting it here restarts the
        // numbering at the first row without building a new listener.
        row = 1;
        // The element size is passed twice because in a column-wise array a value's buffer length
        // equals the distance to the next value, for example 48 for NUMERIC_TO_CHAR.
        benchmark::DoNotOptimize(converter->Convert(column.m_strided, column.m_targets.data(),
                                                    static_cast<SQLLEN>(column.m_shape.m_element),
                                                    column.m_shape.m_element, column.m_indicators.data(),
                                                    sizeof(SQLLEN), &listener));
        // Makes the compiler treat the target and indicator arrays as read, so the stores into
        // them cannot be removed.
        benchmark::ClobberMemory();
    }
    Finish(io_state);
}
// DenseRange includes both ends, hence the minus one: PAIR_COUNT itself has no shape.
BENCHMARK(BM_FamilyBulkConvert)->ArgName("pair")->DenseRange(SSMALLINT_TO_CHAR, PAIR_COUNT - 1);

/// The per-value converter of the pair once per row into the same arrays,
/// each result posted as the per-row fetch posts it.  Argument: pair.
void BM_FamilyPerValueConvert(benchmark::State& io_state)
{
    const PairId pair = static_cast<PairId>(io_state.range(0));
    Column column(pair);
    SqlDataFactory dataFactory;
    std::vector<AutoPtr<SqlData>> sources;
    // The sources are built before timing starts, one object per row, so the measured loop spends
    // nothing on loading values. The length is set before GetBuffer is called, so the buffer is
    // asked for once the size is known.
    for (quarn_uint32 row = 0; row < ROWS; ++row)
    {
        sources.emplace_back(dataFactory.CreateNewSqlData(column.m_sqlMeta.Get()).Detach());
        sources.back()->SetLength(static_cast<quarn_uint32>(column.m_lengths[row]));
        std::memcpy(sources.back()->GetBuffer(), &column.m_data[row * column.m_shape.m_sourceSlot],
                    static_cast<size_t>(column.m_lengths[row]));
    }
    SqlCData target(&column.m_cMetaFactory, column.m_cMeta.Get());
    target.SetBufferValid(true);
    NullWarningListener warnings;
    SqlConverterFactory factory;
    // One converter serves all rows, which works because the sources share the same metadata; the
    // first is merely the sample handed to the factory.
    AutoPtr<ISqlToCConverter> converter = factory.CreateNewSqlToCConverter(sources[0].Get(), &target, &warnings);
    for (auto _ : io_state)
    {
        for (quarn_uint32 row = 0; row < ROWS; ++row)
        {
            // Moves the single target to the row's own element, so row 3 of NUMERIC_TO_CHAR starts
            // at byte 144, the same layout the block converter fills.
            target.SetDataPointer(&column.m_targets[row * column.m_shape.m_element]);
            // The per-row fetch posts every result it gets back, as the
            // block converter posts what its routine reports.
            const AutoPtr<ConversionResult> result = converter->Convert(*sources[row], target);
            if (result)
            {
                // Row numbers are one-based, as in the block benchmark, where row starts at 1. An
                // empty result has nothing to post and is skipped.
                result->Check(&warnings, 1, static_cast<quarn_signed_native>(row) + 1, false);
            }
            // Follows the ODBC indicator convention: the null marker or the converted length.
            column.m_indicators[row] = target.IsNull() ? SQL_NULL_DATA : target.GetConvertedLength();
        }
        benchmark::ClobberMemory();
    }
    Finish(io_state);
}
BENCHMARK(BM_FamilyPerValueConvert)->ArgName("pair")->DenseRange(SSMALLINT_TO_CHAR, PAIR_COUNT - 1);
}
