// Application text into exact numbers, binary bytes, date-time values, GUIDs
// and intervals: the parts of the text bodies that are not inline.
#include "Support/TypedDataWrapper/ConversionFunctors/CCharToSqlValueFunctor.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CExactNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/Conversions/BinaryCvt.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace
    {
        /// The interval kind (IntervalLiteralType) of an interval SQL type id.
        quarn_int32 IntervalKindOf(int in_sqlTypeId)
        {
            // Only twelve ids have a case of their own. Every other id, year-to-month included,
            // takes the default, so the caller must have made sure that the id is an interval
            // type.
            switch (in_sqlTypeId)
            {
                case TDW_SQL_INTERVAL_DAY: return INTERVAL_LITERAL_DAY;
                case TDW_SQL_INTERVAL_DAY_TO_HOUR: return INTERVAL_LITERAL_DAY_TO_HOUR;
                case TDW_SQL_INTERVAL_DAY_TO_MINUTE: return INTERVAL_LITERAL_DAY_TO_MINUTE;
                case TDW_SQL_INTERVAL_DAY_TO_SECOND: return INTERVAL_LITERAL_DAY_TO_SECOND;
                case TDW_SQL_INTERVAL_HOUR: return INTERVAL_LITERAL_HOUR;
                case TDW_SQL_INTERVAL_HOUR_TO_MINUTE: return INTERVAL_LITERAL_HOUR_TO_MINUTE;
                case TDW_SQL_INTERVAL_HOUR_TO_SECOND: return INTERVAL_LITERAL_HOUR_TO_SECOND;
                case TDW_SQL_INTERVAL_MINUTE: return INTERVAL_LITERAL_MINUTE;
                case TDW_SQL_INTERVAL_MINUTE_TO_SECOND: return INTERVAL_LITERAL_MINUTE_TO_SECOND;
                case TDW_SQL_INTERVAL_MONTH: return INTERVAL_LITERAL_MONTH;
                case TDW_SQL_INTERVAL_SECOND: return INTERVAL_LITERAL_SECOND;
                case TDW_SQL_INTERVAL_YEAR: return INTERVAL_LITERAL_YEAR;
                default: return INTERVAL_LITERAL_YEAR_TO_MONTH;
            }
        }

        // Copies the bytes, so io_target needs room for the whole object but no particular
        // alignment. No length is reported from here.
        template <typename T>
        void StoreInterval(void* io_target, const T& in_value)
        {
            std::memcpy(io_target, &in_value, sizeof(in_value));
        }

        /// The folded fields as the value of the interval SQL type id.
        void StoreFolded(const FoldedInterval& in_folded, int in_sqlTypeId, void* io_target)
        {
            // The fields are positional, and their meaning depends on the type id. For
            // day-to-second, a to d are days, hours, minutes and seconds; for minute-to-second, a
            // is the minutes and b the seconds. The sign travels apart from them in the flag, so
            // all are handled as unsigned magnitudes.
            const quarn_uint32 a = static_cast<quarn_uint32>(in_folded.m_leading);
            const quarn_uint32 b = static_cast<quarn_uint32>(in_folded.m_second);
            const quarn_uint32 c = static_cast<quarn_uint32>(in_folded.m_third);
            const quarn_uint32 d = static_cast<quarn_uint32>(in_folded.m_fourth);
            const quarn_uint32 f = in_folded.m_fraction;
            const bool negative = in_folded.m_isNegative;
            // The cases have to match IntervalKindOf: the text was folded for the kind that
            // function gave for this same id, and a mismatch would put fields into the wrong
            // places of the value.
            switch (in_sqlTypeId)
            {
                case TDW_SQL_INTERVAL_DAY:
                case TDW_SQL_INTERVAL_HOUR:
                case TDW_SQL_INTERVAL_MINUTE:
                case TDW_SQL_INTERVAL_MONTH:
                case TDW_SQL_INTERVAL_YEAR:
                    // One class serves all five single-field types. It is not told which field it
                    // holds, so only the SQL type id tells 5 days from 5 years.
                    StoreInterval(io_target, TDWSingleFieldInterval(a, negative));
                    return;
                case TDW_SQL_INTERVAL_SECOND:
                    StoreInterval(io_target, TDWSecondInterval(a, f, negative));
                    return;
                case TDW_SQL_INTERVAL_DAY_TO_HOUR:
                    StoreInterval(io_target, TDWDayHourInterval(a, b, negative));
                    return;
                case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
                    StoreInterval(io_target, TDWDayMinuteInterval(a, b, c, negative));
                    return;
                case TDW_SQL_INTERVAL_DAY_TO_SECOND:
                    StoreInterval(io_target, TDWDaySecondInterval(a, b, c, d, f, negative));
                    return;
                case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
                    StoreInterval(io_target, TDWHourMinuteInterval(a, b, negative));
                    return;
                case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
                    StoreInterval(io_target, TDWHourSecondInterval(a, b, c, f, negative));
                    return;
                case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                    StoreInterval(io_target, TDWMinuteSecondInterval(a, b, f, negative));
                    return;
                default:
                    // Takes the same ids as the default of IntervalKindOf, so a is the years and b
                    // the months.
                    StoreInterval(io_target, TDWYearMonthInterval(a, b, negative));
                    return;
            }
        }
    }

    // Parses first and checks afterwards. Text such as 1E+20 can parse into a value with a
    // negative scale, and KeepExact then decides whether it can be held written out. On false,
    // out_value must not be used.
    bool CToSqlDetail::ConvertCharToExact(const char* in_text, quarn_int32 in_length, TDWExactNumericType& out_value,
                                          IConversionListener* in_listener)
    {
        if (!ConversionUtilities::ConvertCharToExactNumeric(in_text, in_length, out_value, in_listener, nullptr,
                                                            nullptr))
        {
            return false;
        }
        return KeepExact(out_value, in_listener);
    }

    // All checks come before the first write, so after a posted result both the target and
    // io_length are as the caller left them. The text "0x4A6F " loses its prefix and its trailing
    // space, and its four digits become the two bytes 4A 6F.
    void CToSqlDetail::ConvertHexCharToBinary(const char* in_text, quarn_int32 in_length, void* io_target,
                                              quarn_int32* io_length, IConversionListener* in_listener)
    {
        // On entry io_length holds the room in bytes; on success it is overwritten with the number
        // of bytes written.
        const quarn_int32 capacity = *io_length;
        const char* text = in_text;
        quarn_int32 length = in_length;
        // The prefix counts only when something follows it. A bare "0x" stays as it is and is
        // refused by the digit check because of its x.
        if ((length >= 3) && ('0' == text[0]) && (('x' == text[1]) || ('X' == text[1])))
        {
            text += 2;
            length -= 2;
        }
        // Only trailing spaces are dropped; a leading or inner one reaches the checks below. Text
        // of nothing but spaces, or with only spaces after the prefix, ends up empty and gives a
        // value of zero bytes.
        while ((length > 0) && (' ' == text[length - 1]))
        {
            --length;
        }
        // Every character is read: a digit without its pair, a space or any
        // other character would otherwise change the value without a word.
        if (0 != (length % 2))
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        // A separate pass over all digits, so that a bad character near the end cannot leave a
        // half-written target behind.
        for (quarn_int32 i = 0; i < length; ++i)
        {
            if (BinaryCvtDetail::HexValue(text[i]) < 0)
            {
                in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
                return;
            }
        }
        const quarn_int32 bytes = length / 2;
        // Bytes that do not fit are not cut off: six digits for a room of two bytes need three, so
        // the error is posted and nothing is written.
        if (bytes > capacity)
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
            return;
        }
        quarn_uint8* target = static_cast<quarn_uint8*>(io_target);
        for (quarn_int32 i = 0; i < bytes; ++i)
        {
            // The first digit of a pair is the high half of the byte: "4A" gives 4 * 16 + 10 = 74.
            target[i] = static_cast<quarn_uint8>((BinaryCvtDetail::HexValue(text[2 * i]) << 4) |
                                                 BinaryCvtDetail::HexValue(text[2 * i + 1]));
        }
        *io_length = bytes;
    }

    // The type id is used twice, to choose how the text is folded and to choose the class that is
    // stored. No length is set here, so the caller has to know the size of the value from the
    // type.
    void CToSqlDetail::ConvertCharToInterval(const char* in_text, quarn_int32 in_length, int in_sqlTypeId,
                                             quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                                             AutoPtr<IntervalParser>& io_parser, void* io_target,
                                             IConversionListener* in_listener)
    {
        const FoldedInterval folded = IntervalTextConversion::FoldIntervalText(
            in_text, in_length, IntervalKindOf(in_sqlTypeId), in_leadingPrecision, in_precision, io_parser);
        // A part lost in the fold or in the fraction is an overflow of the
        // field here, not a fractional truncation.
        IntervalTextConversion::PostIntervalParseError(folded.m_status, in_listener);
        // Whether to store depends on m_hasValue alone, not on the status just posted, so a result
        // and a stored value can go together. Without a value the target stays untouched.
        if (folded.m_hasValue)
        {
            StoreFolded(folded, in_sqlTypeId, io_target);
        }
    }

    // The unit width comes from the encoding of the source text, while the column size comes from
    // the target.
    CToSqlDetail::BinaryTextBody::BinaryTextBody(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        : m_columnSize(in_target.GetLengthOrIntervalPrecision()),
          m_unitWidth(EncodingInfo::GetNumBytesInCodeUnit(in_source.GetEncoding()))
    {
    }

    quarn_uint32 CToSqlDetail::BinaryTextBody::GetTargetSize(quarn_int32 in_sourceLength) const
    {
        // The source length is in bytes, and one binary byte takes two digits of one code unit
        // each: 16 bytes of two-byte units give 16 / 4 = 4. A prefix or trailing spaces are
        // counted too, so the result can exceed what is needed: the narrow "0x4A6F" gives 3 for a
        // value of 2 bytes. The lower bound of 1 prevents a division by zero.
        const quarn_uint32 bytes = static_cast<quarn_uint32>(in_sourceLength) / (2 * std::max<quarn_uint32>(m_unitWidth, 1));
        // A column size of 0 sets no limit here.
        return (0 == m_columnSize) ? bytes : std::min(bytes, m_columnSize);
    }

    // The length is set before the text is read, so it is the size of a date even when the text is
    // refused. Only the posted result shows that the target was not written.
    void CToSqlDetail::DateTextBody::operator()(const char* in_text, quarn_int32 in_length, void* io_target,
                                                quarn_int32* io_length, IConversionListener* in_listener) const
    {
        *io_length = static_cast<quarn_int32>(sizeof(TDWDate));
        // Parsed into a local value, so a text that fails halfway cannot leave some of its fields
        // in the target.
        TDWDate date;
        if (ConversionUtilities::ConvertCharToDate(in_text, in_length, true, &date.Year, &date.Month, &date.Day,
                                                   in_listener))
        {
            std::memcpy(io_target, &date, sizeof(date));
        }
    }

    // Works like the date body, with the length set up front and the target written only on
    // success. The precision is handed to the parser, which deals with the fraction.
    void CToSqlDetail::TimeTextBody::operator()(const char* in_text, quarn_int32 in_length, void* io_target,
                                                         quarn_int32* io_length,
                                                         IConversionListener* in_listener) const
    {
        *io_length = static_cast<quarn_int32>(sizeof(TDWTime));
        TDWTime time;
        if (ConversionUtilities::ConvertCharToTime(in_text, in_length, true, m_precision, &time.Hour, &time.Minute,
                                                   &time.Second, &time.Fraction, in_listener))
        {
            std::memcpy(io_target, &time, sizeof(time));
        }
    }

    // The parser fills the whole structure at once, and the bytes are copied only when it
    // succeeds; the length is set in either case.
    void CToSqlDetail::TimestampTextBody::operator()(const char* in_text, quarn_int32 in_length,
                                                              void* io_target, quarn_int32* io_length,
                                                              IConversionListener* in_listener) const
    {
        *io_length = static_cast<quarn_int32>(sizeof(TDWTimestamp));
        TDWTimestamp timestamp;
        if (ConversionUtilities::ConvertCharToTimestamp(in_text, in_length, true, m_precision, timestamp, in_listener))
        {
            std::memcpy(io_target, &timestamp, sizeof(timestamp));
        }
    }

    // Unlike the date-time bodies, this one sets the length only on success, so a refused text
    // leaves both io_length and the target unchanged.
    void CToSqlDetail::GuidTextBody::operator()(const char* in_text, quarn_int32 in_length, void* io_target,
                                                quarn_int32* io_length, IConversionListener* in_listener) const
    {
        TDWGuid guid;
        if (ConversionUtilities::ConvertCharToGuid(in_text, in_length, guid, in_listener))
        {
            *io_length = static_cast<quarn_int32>(sizeof(TDWGuid));
            std::memcpy(io_target, &guid, sizeof(guid));
        }
    }
}
}
