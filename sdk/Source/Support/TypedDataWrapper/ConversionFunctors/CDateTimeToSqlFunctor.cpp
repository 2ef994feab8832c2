// The bodies of the C DATE, C TIME and C TIMESTAMP routines: their text
// through the date-time text writers that the fetch and CAST directions use,
// and the checked copies into the SQL date-time values.
#include "Support/TypedDataWrapper/ConversionFunctors/CDateTimeToSqlFunctor.h"

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeCvt.h"
#include "Support/quarn_pow.h"

#include <sqltypes.h>

#include <cstddef>
#include <cstring>

// The routines below read these structures from raw memory, so a platform with another layout has
// to fail the build. A date and a time are three fields of two bytes each.
static_assert(sizeof(SQL_DATE_STRUCT) == 6, "C DATE layout");
static_assert(sizeof(SQL_TIME_STRUCT) == 6, "C TIME layout");
// Six fields of two bytes and a fraction of four bytes make 16, with no padding.
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16, "C TIMESTAMP layout");
// WriteCDateTimeValue copies a C timestamp straight into the SQL value, without going field by
// field. That holds only as long as these two layouts agree.
static_assert((sizeof(Quarn::Support::TDWTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT)) &&
                  (offsetof(Quarn::Support::TDWTimestamp, Fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction)),
              "a timestamp value has the layout of the C structure");

namespace Quarn
{
namespace Support
{
    namespace
    {
        /// Room for any text the writers form, their terminator included.
        constexpr quarn_int32 TEXT_ROOM = 32;

        /// Whether the fraction has non-zero digits beyond in_precision.
        bool HasDigitsBeyond(quarn_uint32 in_fraction, quarn_int16 in_precision)
        {
            // The fraction counts billionths of a second, so the digits past the precision are the
            // remainder by 10^(9 - precision). For 123400000, precision 4 divides by 100000 and
            // leaves 0, while precision 3 divides by 1000000 and leaves 400000. The precision must
            // lie between 0 and 9, or the exponent falls outside the nine digits.
            return 0 != (in_fraction % quarn_pow10(static_cast<quarn_int32>(9 - in_precision)));
        }

        /// The C timestamp at in_source when it is valid; InvalidDatetimeFormat
        /// otherwise.
        bool LoadValidTimestamp(const void* in_source, SQL_TIMESTAMP_STRUCT& out_stamp,
                                IConversionListener* in_listener)
        {
            // Filled before the check, so out_stamp holds the refused fields when this returns
            // false; callers have to go by the result.
            out_stamp = SqlToCDetail::Load<SQL_TIMESTAMP_STRUCT>(in_source);
            if (TDWTimestamp::IsValid(out_stamp.year, out_stamp.month, out_stamp.day, out_stamp.hour,
                                      out_stamp.minute, out_stamp.second, out_stamp.fraction))
            {
                return true;
            }
            in_listener->Post(ConversionResult::MAKE_INVALID_DATETIME_FORMAT());
            return false;
        }

        /// Places the formed text (in_length characters) in the room at
        /// io_length: narrow as it is, wide as code units of the encoding.
        /// io_length receives the text's size; true when it was placed.
        /// What does not fit writes nothing (a wide room is cleared) and is
        /// NumericValOutOfRange/2.
        bool PlaceText(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_length,
                       bool in_wide, EncodingType in_encoding, IConversionListener* in_listener)
        {
            if (in_wide)
            {
                // A true result from the copy means here that the text did not fit. The copy gets
                // io_length itself, as the room in bytes, and updates it.
                if (ConversionUtilities::CopyAsciiToEncoding(in_text, in_length, io_target, io_length, in_encoding,
                                                             false))
                {
                    in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                    return false;
                }
                return true;
            }
            // The room has to be read first, because the next statement replaces it with the
            // text's length. That happens even when the text does not fit, so the caller then sees
            // the length it would need.
            const quarn_int32 room = *io_length;
            *io_length = in_length;
            // An exact fit is accepted, as no terminator is copied for narrow text: a text of 10
            // characters goes into a room of 10.
            if (in_length > room)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            std::memcpy(io_target, in_text, static_cast<size_t>(in_length));
            return true;
        }

    }

    void CToSqlDetail::WriteCDateText(const void* in_source, void* io_target, quarn_int32* io_length, bool in_wide,
                                      EncodingType in_encoding, IConversionListener* in_listener)
    {
        // The text is formed in a local buffer first and placed afterwards, so a date that is
        // refused never touches the target.
        const SQL_DATE_STRUCT date = SqlToCDetail::Load<SQL_DATE_STRUCT>(in_source);
        char text[TEXT_ROOM];
        // Gives the writer the size of the buffer and receives the length of the text, which is
        // what PlaceText needs.
        quarn_int32 length = TEXT_ROOM;
        // The writer posts an invalid date itself, before any length changes.
        if (ConversionUtilities::ConvertDateToChar(date.year, date.month, date.day, text, &length, in_listener,
                                                   false))
        {
            PlaceText(text, length, io_target, io_length, in_wide, in_encoding, in_listener);
        }
    }

    void CToSqlDetail::WriteCTimeText(const void* in_source, void* io_target, quarn_int32* io_length, bool in_wide,
                                      EncodingType in_encoding, IConversionListener* in_listener)
    {
        const SQL_TIME_STRUCT time = SqlToCDetail::Load<SQL_TIME_STRUCT>(in_source);
        // The check is made here because the writer below reports into a holder that nobody reads;
        // an invalid time would otherwise go unposted.
        if (!TDWTime::IsValid(time.hour, time.minute, time.second, 0))
        {
            in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
            return;
        }
        // A wide room short of eight code units keeps its length.
        if (in_wide && ((*io_length / EncodingInfo::GetNumBytesInCodeUnit(in_encoding)) <
                        static_cast<quarn_int32>(TIME_TEXT_LENGTH)))
        {
            // With two-byte units a room of 14 bytes holds 7 units, which is too few for the eight
            // characters. Leaving here keeps PlaceText from clearing the room and changing the
            // length. A narrow room that is too short does go on to PlaceText, which sets
            // io_length to the text's length before it posts.
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        char text[TEXT_ROOM];
        quarn_int32 length = TEXT_ROOM;
        // Takes whatever the writer posts and keeps it from the caller's listener.
        ConversionResultHolder unused;
        ConversionUtilities::ConvertTimeToChar(time.hour, time.minute, time.second, 0, 0, text, &length, &unused,
                                               false);
        PlaceText(text, length, io_target, io_length, in_wide, in_encoding, in_listener);
    }

    void CToSqlDetail::WriteCTimestampText(const void* in_source, quarn_int16 in_precision, bool in_keepFractionZero,
                                           void* io_target, quarn_int32* io_length, bool in_wide,
                                           EncodingType in_encoding, IConversionListener* in_listener)
    {
        const SQL_TIMESTAMP_STRUCT stamp = SqlToCDetail::Load<SQL_TIMESTAMP_STRUCT>(in_source);
        // The result posted here is a field overflow, whereas LoadValidTimestamp posts an invalid
        // format. Using that helper here would change what the application sees.
        if (!TDWTimestamp::IsValid(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second,
                                   stamp.fraction))
        {
            in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
            return;
        }
        // From here on only this value counts, for the digits written as well as for the test of
        // lost digits; the two must use the same precision to agree.
        const quarn_int16 precision = FractionPrecision(in_precision);
        char text[TEXT_ROOM];
        quarn_int32 length = TEXT_ROOM;
        // The writer keeps the first `precision` digits; whether any digit
        // went is decided here, since a precision of 0 drops a fraction
        // without a result.
        ConversionResultHolder unused;
        ConversionUtilities::ConvertTimestampToChar(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute,
                                                    stamp.second, stamp.fraction, precision, text, &length, &unused,
                                                    in_keepFractionZero);
        // This has to come before PlaceText, which would overwrite io_length and post an
        // out-of-range result instead of a truncation error. Once past it, narrow text is sure to
        // fit.
        if (!in_wide && (length > *io_length))
        {
            // A narrow column too short for the text keeps its length.
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
            return;
        }
        // The text is placed first, and the loss is posted only if that worked, so this result
        // goes with a written text. A fraction of 123456789 at precision 3 is written as 123 and
        // posted, since 456789 remains. At precision 0 the fraction is dropped in silence.
        if (PlaceText(text, length, io_target, io_length, in_wide, in_encoding, in_listener) && (precision > 0) &&
            HasDigitsBeyond(stamp.fraction, precision))
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
        }
    }

    template <int C, int S>
    void CToSqlDetail::WriteCDateTimeValue(const void* in_source, quarn_int16 in_precision, void* io_target,
                                           quarn_int32* io_length, IConversionListener* in_listener)
    {
        using Value = DateTimeValue<S>;
        // The pair is chosen at compile time, but the code after this block is still compiled for
        // timestamp to timestamp, although the return keeps it from running. Changes further down
        // therefore have to compile for that pair too.
        if constexpr ((TDW_C_TYPE_TIMESTAMP == C) && (TDW_SQL_TYPE_TIMESTAMP == S))
        {
            // The two layouts are one: the checked structure is the value.
            SQL_TIMESTAMP_STRUCT stamp;
            if (!LoadValidTimestamp(in_source, stamp, in_listener))
            {
                return;
            }
            // The number of bytes is the size of the SQL value, which the assertion at the top
            // ties to the size of the C structure.
            std::memcpy(io_target, &stamp, sizeof(Value));
            *io_length = static_cast<quarn_int32>(sizeof(Value));
            // The value and its length are already in place when this is posted. The timestamp to
            // time case below differs: it refuses before anything is stored. The precision is used
            // as given, so it has to be in the range HasDigitsBeyond needs.
            if (HasDigitsBeyond(stamp.fraction, in_precision))
            {
                // An error: the statement does not run with the value.
                in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
            }
            return;
        }
        // The fields of the C structure, checked; the value built from them.
        Value value;
        if constexpr (TDW_C_TYPE_DATE == C)
        {
            const SQL_DATE_STRUCT date = SqlToCDetail::Load<SQL_DATE_STRUCT>(in_source);
            // On this path the length is set only after the final store, so an invalid date leaves
            // io_length and the target unchanged.
            if (!TDWDate::IsValid(date.year, date.month, date.day))
            {
                in_listener->Post(ConversionResult::MAKE_INVALID_DATETIME_FORMAT());
                return;
            }
            // A date becomes midnight of that day. A date target has no such fields, so these
            // lines may only be compiled for a timestamp.
            if constexpr (TDW_SQL_TYPE_TIMESTAMP == S)
            {
                value.Hour = 0;
                value.Minute = 0;
                value.Second = 0;
                value.Fraction = 0;
            }
            value.Year = date.year;
            value.Month = date.month;
            value.Day = date.day;
        }
        else if constexpr (TDW_C_TYPE_TIME == C)
        {
            const SQL_TIME_STRUCT time = SqlToCDetail::Load<SQL_TIME_STRUCT>(in_source);
            *io_length = static_cast<quarn_int32>(sizeof(Value));
            // The length has been set by now, so an invalid time leaves it at the size of the
            // value while the target stays unwritten.
            if (!TDWTime::IsValid(time.hour, time.minute, time.second, 0))
            {
                in_listener->Post(ConversionResult::MAKE_INVALID_DATETIME_FORMAT());
                return;
            }
            if constexpr (TDW_SQL_TYPE_TIMESTAMP == S)
            {
                // The time on today's date (UTC), read at each value.
                SqlToSqlDetail::PutTodaysDate(value);
            }
            value.Hour = time.hour;
            value.Minute = time.minute;
            value.Second = time.second;
            // The C time structure has no fraction, so there is no precision to check on this
            // path.
            value.Fraction = 0;
        }
        else
        {
            SQL_TIMESTAMP_STRUCT stamp;
            if (!LoadValidTimestamp(in_source, stamp, in_listener))
            {
                return;
            }
            if constexpr (TDW_SQL_TYPE_DATE == S)
            {
                // A date target takes a timestamp only at exact midnight. 2024-05-01 00:00:00 is
                // stored as the date, but one second or one billionth later is refused with
                // nothing stored, so no time part is lost unnoticed.
                if ((0 != stamp.hour) || (0 != stamp.minute) || (0 != stamp.second) || (0 != stamp.fraction))
                {
                    in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
                    return;
                }
                value.Year = stamp.year;
                value.Month = stamp.month;
                value.Day = stamp.day;
            }
            else
            {
                // The date part is left out without any result, but a fraction finer than the
                // precision is refused: .5 passes at precision 1, while .55 does not.
                if (HasDigitsBeyond(stamp.fraction, in_precision))
                {
                    in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
                    return;
                }
                value.Hour = stamp.hour;
                value.Minute = stamp.minute;
                value.Second = stamp.second;
                value.Fraction = stamp.fraction;
            }
        }
        // The only store for the pairs that build a value field by field. Each failed check has
        // returned before this point, so a partly filled value never reaches the target.
        SqlToCDetail::Store(io_target, value);
        *io_length = static_cast<quarn_int32>(sizeof(Value));
    }

    // The template's body is in this source file, so other files can link only against the seven
    // pairs instantiated here. Date to time and time to date are not among them, and a new pair
    // needs its own line.
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE>(const void*, quarn_int16,
                                                                                        void*, quarn_int32*,
                                                                                        IConversionListener*);
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>(
        const void*, quarn_int16, void*, quarn_int32*, IConversionListener*);
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME>(const void*, quarn_int16,
                                                                                        void*, quarn_int32*,
                                                                                        IConversionListener*);
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>(
        const void*, quarn_int16, void*, quarn_int32*, IConversionListener*);
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>(
        const void*, quarn_int16, void*, quarn_int32*, IConversionListener*);
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME>(
        const void*, quarn_int16, void*, quarn_int32*, IConversionListener*);
    template void CToSqlDetail::WriteCDateTimeValue<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP>(
        const void*, quarn_int16, void*, quarn_int32*, IConversionListener*);
}
}
