// The column-at-a-time SQL-to-C converters against the value-at-a-time ones
// over drawn input: the first two bytes draw the pair, the third the room of
// a text target, the fourth the layout, the strides, the interval padding,
// the fraction-zero switches and the source's leading and fractional
// precisions, and the rest the rows (a length byte, 0xFF for NULL, then the
// value's bytes).  Every element, length word and row result must agree; a
// difference ends the process.
#include "FuzzSupport.h"

#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Quarn::Support;

// Discards what it is given; RowListener needs a warning listener to hand to its base class, and
// this test compares conversion results instead.
class NullWarnings : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

/// The key and state of a posted result, "" for none.
std::string Describe(const ConversionResult* in_result)
{
    if (nullptr == in_result)
    {
        return std::string();
    }
    // The slash is there for any non-null result, so a described result can never equal the empty
    // string that stands for no result.
    return in_result->GetMessageKey().GetAsAnsiString(ENC_UTF8) + "/" +
           std::to_string(static_cast<int>(in_result->GetConversionState()));
}

// Collects what the bulk converter posts, keyed by the row number current at the time of the post.
// A row with no post has no entry, which CompareBlock reads as the empty description. If a row
// posts more than once, the last result stays.
class RowListener : public SqlToCBulkConversionListener
{
public:
    // The base class is constructed before m_sink, so at that point it may only keep the address
    // of the sink, not call it.
    explicit RowListener(quarn_signed_native* in_row) : SqlToCBulkConversionListener(0, in_row, &m_sink) {}
    void Post(const ConversionResult& in_result) override { m_posted[*GetCurrentRowPointer()] = Describe(&in_result); }
    std::map<quarn_signed_native, std::string> m_posted;

private:
    NullWarnings m_sink;
};

/// The value size of a fixed-size source id; 0 for the variable ones.
constexpr quarn_size_t FixedSourceSize(int in_sqlType)
{
    // Constant evaluation matters here: RunnerOf tests the size in an if constexpr. A type left to
    // the default counts as variable, and RunnerOf then accepts it only if its id is no higher
    // than TDW_SQL_LONGVARBINARY.
    switch (in_sqlType)
    {
        case TDW_SQL_BIT:
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            return 1;
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return 2;
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
        case TDW_SQL_REAL:
            return 4;
        case TDW_SQL_SBIGINT:
        case TDW_SQL_UBIGINT:
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return 8;
        case TDW_SQL_TYPE_DATE:
            return sizeof(TDWDate);
        case TDW_SQL_TYPE_TIME:
            return sizeof(TDWTime);
        case TDW_SQL_TYPE_TIMESTAMP:
            return sizeof(TDWTimestamp);
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_YEAR:
            return sizeof(TDWSingleFieldInterval);
        case TDW_SQL_INTERVAL_SECOND:
            return sizeof(TDWSecondInterval);
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return sizeof(TDWDayHourInterval);
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return sizeof(TDWDayMinuteInterval);
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return sizeof(TDWDaySecondInterval);
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return sizeof(TDWHourMinuteInterval);
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return sizeof(TDWHourSecondInterval);
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return sizeof(TDWMinuteSecondInterval);
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return sizeof(TDWYearMonthInterval);
        case TDW_SQL_GUID:
            return sizeof(TDWGuid);
        default:
            return 0;
    }
}

/// The offset of the one flag byte of a drawn value structure, which a
/// data store always holds as 0 or 1: the sign of an interval, which
/// follows its 32-bit fields, and the validity of a GUID, which follows its
/// 16 bytes; 0 for a source without one.
constexpr quarn_size_t FlagOffset(int in_sqlType)
{
    // The range test relies on the interval ids being contiguous from DAY to YEAR_TO_MONTH, as Run
    // does too.
    if ((in_sqlType >= TDW_SQL_INTERVAL_DAY) && (in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH))
    {
        // The flag byte and its padding fill the last four bytes of the structure. With four
        // 32-bit fields, for example, the size is 20 and the flag is at 20 - 4 = 16.
        return FixedSourceSize(in_sqlType) - sizeof(quarn_uint32);
    }
    return (TDW_SQL_GUID == in_sqlType) ? 16 : 0;
}

/// The drawn switches; the numeric-text ones stay off.
class DrawnSettings : public IConversionSettings
{
public:
    DrawnSettings(bool in_pad, bool in_keepFractionZero) : m_pad(in_pad), m_keepFractionZero(in_keepFractionZero) {}
    bool KeepNumStringLeadingZero() override { return false; }
    bool TruncateNumStringZero() override { return false; }
    bool PadLeadingIntervalField() override { return m_pad; }
    bool KeepTimestampStringFractionZero() override { return m_keepFractionZero; }
    bool KeepTimeStringFractionZero() override { return m_keepFractionZero; }

private:
    bool m_pad;
    bool m_keepFractionZero;
};

// One decoded fuzz input, independent of the type pair. The entry point fills it once and the
// comparison only reads it.
struct Input
{
    // Bytes of room per element, 0 to 71. It is used for character and binary targets; the others
    // take their capacity from the metadata.
    quarn_int32 m_room;
    bool m_pairs;
    // Row-wise binding: elements and length words advance by a whole record instead of by their
    // own size.
    bool m_rowWise;
    bool m_pad;
    bool m_keepFractionZero;
    quarn_uint32 m_leadingPrecision;
    quarn_int16 m_precision;
    // An empty optional is SQL NULL, while an empty string is a zero-length value; the two must
    // stay distinct.
    std::vector<std::optional<std::string>> m_values;
};

/// Both paths over the drawn rows: row by row, then one block.  Only the
/// making of the two converters depends on the pair.
void CompareBlock(const Input& in_input, SqlTypeMetadata& io_sourceMeta, SqlCData& io_target, quarn_int32 in_room,
                  ISqlToCConverter& io_perValue, ISqlToCBulkConverter& io_bulk)
{
    static SqlDataFactory s_dataFactory;
    SqlTypeMetadata* const sourceMeta = &io_sourceMeta;
    SqlCData& target = io_target;
    const quarn_int32 room = in_room;
    // Row by row; a value whose routine throws is left out of the block.
    const size_t element = static_cast<size_t>(room);
    // These four vectors run in parallel, one entry for each value that converted without
    // throwing, and index i in them is row i of the block.
    std::vector<std::optional<std::string>> values;
    std::vector<std::string> elements;
    std::vector<SQLLEN> lengths;
    std::vector<std::string> posted;
    for (const auto& value : in_input.m_values)
    {
        AutoPtr<SqlData> source(s_dataFactory.CreateNewSqlData(sourceMeta).Detach());
        // The filler shows which bytes a converter wrote. The block's targets start with the same
        // byte, so the later comparison also covers the part of an element beyond the value, and a
        // NULL row must leave its element untouched.
        std::string bytes(element, '\xA5');
        // The target object is reused for each row while the buffer is local to the iteration, so
        // the pointer has to be set again every time.
        target.SetDataPointer(bytes.data());
        target.SetBufferValid(true);
        SQLLEN length = SQL_NULL_DATA;
        std::string result;
        if (value)
        {
            source->SetNull(false);
            source->SetLength(static_cast<quarn_uint32>(value->size()));
            std::memcpy(source->GetBuffer(), value->data(), value->size());
            try
            {
                AutoPtr<ConversionResult> outcome = io_perValue.Convert(*source, target);
                result = Describe(outcome.Get());
                // A negative converted length means the total is unknown, which the length word
                // reports as SQL_NO_TOTAL.
                length = (target.GetConvertedLength() < 0) ? SQLLEN{ SQL_NO_TOTAL } : target.GetConvertedLength();
            }
            catch (const ErrorException&)
            {
                // Leaving before the four push_back calls keeps the vectors in step.
                continue;
            }
        }
        else
        {
            source->SetNull(true);
        }
        values.push_back(value);
        elements.push_back(bytes);
        lengths.push_back(length);
        posted.push_back(result);
    }

    const size_t count = values.size();
    // Distance between source values in the strided block. It must be at least the longest value:
    // variable ones have up to 32 bytes, fixed ones their structure size, so a larger source type
    // would need a larger slot.
    const size_t slot = 40;
    std::string data(count * slot + 1, '\0');
    std::vector<quarn_int32> sourceLengths(count);
    std::vector<BulkSourcePair> pairs(count);
    for (size_t i = 0; i < count; ++i)
    {
        // NULL is marked by the length alone; its slot stays zeroed and its pointer still refers
        // to that slot.
        sourceLengths[i] = values[i] ? static_cast<quarn_int32>(values[i]->size()) : BULK_NULL_LENGTH;
        if (values[i])
        {
            std::memcpy(&data[i * slot], values[i]->data(), values[i]->size());
        }
        pairs[i] = { &data[i * slot], sourceLengths[i] };
    }
    const BulkStridedSourceBlock strided{ { BULK_LAYOUT_STRIDED, static_cast<quarn_uint32>(count) }, data.data(),
                                          slot, sourceLengths.data(), sizeof(quarn_int32) };
    const BulkPairsSourceBlock pairBlock{ { BULK_LAYOUT_PAIRS, static_cast<quarn_uint32>(count) }, pairs.data() };
    const BulkSourceBlock& block = in_input.m_pairs ? static_cast<const BulkSourceBlock&>(pairBlock)
                                                    : static_cast<const BulkSourceBlock&>(strided);
    // The seven extra bytes push row-wise records off natural alignment. With a 4-byte target and
    // an 8-byte SQLLEN a record is 4 + 8 + 7 = 19 bytes, so successive elements and words start at
    // odd and even addresses in turn.
    const size_t record = element + sizeof(SQLLEN) + (in_input.m_rowWise ? 7 : 0);
    // The additional byte keeps the buffer non-empty when no row is left or the room is 0.
    std::vector<char> targets(count * record + 1, '\xA5');
    // Length words have a buffer of their own even in the row-wise case; only the stride is that
    // of a record.
    std::vector<char> words(count * record + sizeof(SQLLEN));
    const size_t targetStride = in_input.m_rowWise ? record : element;
    const size_t wordStride = in_input.m_rowWise ? record : sizeof(SQLLEN);
    // Rows are numbered from 1, which is why the lookup below uses i + 1. The listener holds a
    // pointer to this variable, so it must outlive the conversion.
    quarn_signed_native row = 1;
    RowListener listener(&row);
    // Values that throw were already left out, and no caller here catches an exception, so a throw
    // from the block conversion also ends the process.
    io_bulk.Convert(block, targets.data(), room, targetStride, reinterpret_cast<SQLLEN*>(words.data()), wordStride,
                  &listener);
    for (size_t i = 0; i < count; ++i)
    {
        SQLLEN word;
        // With an unaligned stride the word cannot be read through an SQLLEN pointer, hence the
        // copy.
        std::memcpy(&word, &words[i * wordStride], sizeof(word));
        const auto found = listener.m_posted.find(static_cast<quarn_signed_native>(i + 1));
        const std::string result = (listener.m_posted.end() == found) ? std::string() : found->second;
        // For a NULL row this expects SQL_NULL_DATA, no posted result and an element still full of
        // the filler byte.
        if ((word != lengths[i]) || (result != posted[i]) ||
            (0 != std::memcmp(&targets[i * targetStride], elements[i].data(), element)))
        {
            std::abort();
        }
    }
    QuarnFuzz::NoteParsed();
}

// Builds the metadata and both converters for one pair, then hands them to CompareBlock. The
// statics exist once per instantiated pair and are made on that pair's first run.
template <int S, int C>
void Run(const Input& in_input)
{
    static SqlTypeMetadataFactory s_sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    static SqlCTypeMetadataFactory s_cFactory;
    static std::array<SqlToCConverterCreator, TDW_TYPE_COUNT * TDW_TYPE_COUNT> s_table = [] {
        std::array<SqlToCConverterCreator, TDW_TYPE_COUNT * TDW_TYPE_COUNT> table{};
        InitSqlToCTable(nullptr, table.data());
        return table;
    }();
    const bool isUnsigned = (TDW_SQL_UTINYINT == S) || (TDW_SQL_USMALLINT == S) || (TDW_SQL_UINTEGER == S) ||
                            (TDW_SQL_UBIGINT == S);
    // An SQL interval id has the code of the C interval of its fields.
    constexpr bool interval = (S >= TDW_SQL_INTERVAL_DAY) && (S <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
    // The mapping keeps the distance from DAY, so both enumerations must list the intervals in the
    // same order: the id two after TDW_SQL_INTERVAL_DAY becomes the one two after
    // TDW_C_INTERVAL_DAY.
    constexpr int codeId = interval ? S - TDW_SQL_INTERVAL_DAY + TDW_C_INTERVAL_DAY : S;
    AutoPtr<SqlTypeMetadata> sourceMeta(s_sqlFactory.CreateNewSqlTypeMetadata(
        TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(codeId)), isUnsigned));
    if constexpr (interval)
    {
        sourceMeta->SetLengthOrIntervalPrecision(in_input.m_leadingPrecision);
    }
    if constexpr (interval || (TDW_SQL_TYPE_TIME == S) || (TDW_SQL_TYPE_TIMESTAMP == S))
    {
        sourceMeta->SetPrecision(in_input.m_precision);
    }
    DrawnSettings settings(in_input.m_pad, in_input.m_keepFractionZero);
    SqlCData target(&s_cFactory, TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(C)));
    SqlCTypeMetadata& targetMeta = *target.GetMetadata();
    const bool text = (TDW_C_CHAR == C) || (TDW_C_WCHAR == C) || (TDW_C_BINARY == C);
    if (text)
    {
        // Set before either converter is created, since both are built from this metadata and must
        // see the same capacity.
        targetMeta.SetOctetLength(static_cast<quarn_uint32>(in_input.m_room));
    }
    const quarn_int32 room = text ? in_input.m_room : SqlToCDetail::GetTargetCapacity(targetMeta);

    AutoPtr<ISqlToCConverter> perValue;
    // The table is laid out by source, then target, so the index is source times TDW_TYPE_COUNT
    // plus target. The creator stores the new converter in perValue.
    s_table[static_cast<size_t>(S * TDW_TYPE_COUNT + C)](perValue, sourceMeta.Get(), &targetMeta, &settings);
    AutoPtr<ISqlToCBulkConverter> bulk;
    // For character to character the functor depends on the two encodings, known only at run time.
    // The visitor passes a tag whose nested type is the functor to instantiate; other pairs name
    // theirs directly from S and C.
    if constexpr ((S <= TDW_SQL_WLONGVARCHAR) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C)))
    {
        bulk = VisitCharToCharFunctor(sourceMeta->GetEncoding(), targetMeta.GetEncoding(), [&](auto in_functor) {
            using F = typename decltype(in_functor)::type;
            return AutoPtr<ISqlToCBulkConverter>(new SqlToCBulkConverter<F>(*sourceMeta, targetMeta, &settings));
        });
    }
    else
    {
        bulk = AutoPtr<ISqlToCBulkConverter>(
            new SqlToCBulkConverter<SqlToCFunctor<S, C>>(*sourceMeta, targetMeta, &settings));
    }

    // The converters were given references or pointers to the metadata and settings, which are
    // locals of this function, so the comparison has to finish before it returns.
    CompareBlock(in_input, *sourceMeta, target, room, *perValue, *bulk);
}

using Runner = void (*)(const Input&);

/// The most digits of an interval's leading field and of fractional seconds.
constexpr unsigned MAX_PRECISION = 9;

/// The SQL ids CHAR to CUSTOM.
constexpr size_t ROW_COUNT = TDW_SQL_CUSTOM - TDW_SQL_CHAR + 1;

// The branch is decided at compile time so that Run is not instantiated for pairs without a bulk
// conversion. Such pairs get a null entry.
template <int S, int C>
Runner RunnerOf()
{
    if constexpr (IsSqlToCBulkPair(S, C) && ((FixedSourceSize(S) > 0) || (S <= TDW_SQL_LONGVARBINARY)))
    {
        return &Run<S, C>;
    }
    else
    {
        return nullptr;
    }
}

// Fills the 35 consecutive entries of one source type, target ids 0 to 34. The entry point decodes
// its index by the same formula, so the two must change together.
template <int S, int... C>
void PutRow(std::array<Runner, ROW_COUNT * 35>& io_runners, std::integer_sequence<int, C...>)
{
    ((io_runners[static_cast<size_t>((S - TDW_SQL_CHAR) * 35 + C)] = RunnerOf<S, C>()), ...);
}

template <int... S>
std::array<Runner, ROW_COUNT * 35> MakeRunners(std::integer_sequence<int, S...>)
{
    std::array<Runner, ROW_COUNT * 35> runners{};
    (PutRow<TDW_SQL_CHAR + S>(runners, std::make_integer_sequence<int, 35>()), ...);
    return runners;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    static const bool s_platform = [] {
        Quarn::Support::Platform::InitializePlatform(false, Quarn::Support::DriverType::DRIVER);
        return true;
    }();
    static_cast<void>(s_platform);
    static const std::array<Runner, ROW_COUNT * 35> s_runners = MakeRunners(std::make_integer_sequence<int, ROW_COUNT>());
    if (in_size < 4)
    {
        return 0;
    }
    // For example, bytes 0x01 0x02 give 258, and 258 = 7 * 35 + 13 selects the source seven after
    // TDW_SQL_CHAR and target id 13.
    const size_t drawn = (in_data[0] * 256u + in_data[1]) % s_runners.size();
    const Runner runner = s_runners[drawn];
    if (nullptr == runner)
    {
        return 0;
    }
    // The precisions stay within what a source column can declare, so that
    // the metadata takes them: a leading precision of 1 to 9 digits and
    // fractional seconds of 0 to 9 digits.
    const unsigned precisions = in_data[3] >> 4u;
    // The top four bits of the fourth byte supply both precisions: a drawn 12 gives a leading
    // precision of 1 + 12 % 9 = 4 and a fractional one of 12 % 10 = 2.
    Input input{ static_cast<quarn_int32>(in_data[2] % 72),
                 0 != (in_data[3] & 1),
                 0 != (in_data[3] & 2),
                 0 != (in_data[3] & 4),
                 0 != (in_data[3] & 8),
                 1 + precisions % MAX_PRECISION,
                 static_cast<quarn_int16>(precisions % (MAX_PRECISION + 1)),
                 {} };
    // NUMERIC and DECIMAL sources are structures, never drawn; a fixed-size
    // source takes its value size from the drawn bytes.
    const int sqlType = TDW_SQL_CHAR + static_cast<int>(drawn / 35);
    const size_t fixed = FixedSourceSize(sqlType);
    const size_t flag = FlagOffset(sqlType);
    size_t at = 4;
    // At most 16 rows are taken; bytes after them are ignored.
    while ((at < in_size) && (input.m_values.size() < 16))
    {
        const std::uint8_t length = in_data[at++];
        // A NULL consumes only its length byte, so the next byte is again a length.
        if (0xFF == length)
        {
            input.m_values.emplace_back(std::nullopt);
            continue;
        }
        // A fixed-size source uses the length byte only to tell NULL from a value. For the others
        // it is reduced to 0 to 32 bytes, so 40 gives 7, and wide text can get an odd byte count.
        const size_t wanted = (fixed > 0) ? fixed : (length % 33u);
        // The minimum stops the last value at the end of the input.
        std::string value(reinterpret_cast<const char*>(in_data + at), std::min(wanted, in_size - at));
        at += value.size();
        // A fixed-size value cut short by the end of the input is filled with zeros, because the
        // converters read the whole structure. This must precede the flag step, which indexes into
        // the value.
        value.resize((fixed > 0) ? fixed : value.size(), '\0');
        if (flag > 0)
        {
            // Keeps the lowest bit only, so 0xA5 becomes 1 and 0xA4 becomes 0.
            value[flag] = static_cast<char>(value[flag] & 1);
        }
        input.m_values.emplace_back(std::move(value));
    }
    runner(input);
    return 0;
}
