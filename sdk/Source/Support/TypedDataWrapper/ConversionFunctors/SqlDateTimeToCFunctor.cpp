// The text writers of dates, times and timestamps and the date-time
// structure routines.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeCvt.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/quarn_pow.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>
#include <ctime>

// The conversions get their source as a bare pointer and read it as one of these structures. A
// build whose packing or field types give another size stops here instead of misreading the
// values.
static_assert(sizeof(Quarn::Support::TDWTime) == 12, "a time value has 12 bytes");
static_assert(sizeof(Quarn::Support::TDWTimestamp) == 16, "a timestamp value has 16 bytes");

namespace Quarn
{
namespace Support
{
    namespace
    {
        // The bytes of the whole seconds of a time and of a timestamp (of a
        // year of four digits), with the terminator: the least room of
        // their texts.
        constexpr quarn_int32 TIME_SECONDS_ROOM = 9;
        // "YYYY-MM-DD HH:MM:SS" is 19 characters, plus the terminator. ConvertTimestampToChar adds
        // the room that a sign or a fifth year digit takes.
        constexpr quarn_int32 TIMESTAMP_SECONDS_ROOM = 20;

        /// The room of a text call: a negative length counts by its size.
        quarn_int32 TextRoom(quarn_int32 in_length)
        {
            // Reading the length this way makes -24 and 24 describe the same 24-byte buffer.
            if (in_length >= 0)
            {
                return in_length;
            }
            // The few values under the bound count as no room. Among them is the lowest 32-bit
            // integer, which has no positive counterpart and so must not be negated.
            return (in_length >= -2147483642) ? -in_length : 0;
        }

        /// The digits of a year's text: four, or five past 9999.
        int YearWidth(quarn_int16 in_year)
        {
            // Five digits are enough for the whole 16-bit range. The sign is not part of the
            // width: PutYear writes it apart, and the size calculations add one for it.
            return ((in_year > 9999) || (in_year < -9999)) ? 5 : 4;
        }

        /// The year, its sign first when it is negative.
        char* PutYear(char* io_at, quarn_int16 in_year);

        // Fills exactly in_width places from the last to the first, so short values get leading
        // zeros: 7 in width 2 becomes "07". Digits beyond the width are dropped without notice, so
        // callers check the range first. No terminator is written; the returned pointer is where
        // the next character goes.
        char* PutDigits(char* io_at, quarn_uint32 in_value, int in_width)
        {
            for (int i = in_width - 1; i >= 0; --i)
            {
                io_at[i] = static_cast<char>('0' + (in_value % 10u));
                in_value /= 10u;
            }
            return io_at + in_width;
        }

        char* PutYear(char* io_at, quarn_int16 in_year)
        {
            // The sign goes before the zero padding, so the year -44 reads "-0044".
            if (in_year < 0)
            {
                *io_at++ = '-';
            }
            // Widened before the negation because 32768, the size of the lowest 16-bit year, does
            // not fit in 16 bits.
            const quarn_int32 year = in_year;
            return PutDigits(io_at, static_cast<quarn_uint32>((year < 0) ? -year : year), YearWidth(in_year));
        }

        quarn_int16 ClampPrecision(quarn_int16 in_precision)
        {
            // A fraction counts nanoseconds and so has nine digits at most. Both the text writers
            // and CutFraction rely on this range, the latter for a power of ten between 0 and 9.
            return (in_precision < 0) ? 0 : (in_precision > 9) ? 9 : in_precision;
        }

        /// Puts "." and the first in_kept digits of the nanoseconds (when
        /// in_kept > 0); true when a dropped digit was not zero.
        bool PutFraction(char*& io_at, quarn_uint32 in_fraction, quarn_int32 in_kept)
        {
            char nine[9];
            // All nine digits are laid out first, so leading zeros survive and the kept part is a
            // plain prefix: 5000000 becomes "005000000", of which three digits are "005".
            PutDigits(nine, in_fraction, 9);
            if (in_kept > 0)
            {
                *io_at++ = '.';
                std::memcpy(io_at, nine, static_cast<size_t>(in_kept));
                io_at += in_kept;
            }
            // in_kept may be 0 or -1 when a cut buffer has no place for a digit. The scan then
            // starts at the first digit and nothing was written, not even the point. With 2 kept,
            // 120000000 loses only zeros and gives false, while 123000000 loses the 3 and gives
            // true.
            for (quarn_int32 i = (in_kept > 0) ? in_kept : 0; i < 9; ++i)
            {
                if ('0' != nine[i])
                {
                    return true;
                }
            }
            return false;
        }

        /// Writes the narrow text into scratch and then the target as code
        /// units; a text that does not fit leaves zeros and posts the error.
        void CopyWide(const char* in_text, quarn_int32 in_length, void* io_target, quarn_int32* io_targetLength,
                      EncodingType in_encoding, IConversionListener* in_listener)
        {
            // A true result is the case that gets the error posted. The text is passed with its
            // length and needs no terminator, which lets WriteDateText hand over an unterminated
            // one.
            if (ConversionUtilities::CopyAsciiToEncoding(in_text, in_length, io_target, io_targetLength, in_encoding,
                                                         true))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            }
        }

        // Holds the whole text of every date, time and timestamp.
        constexpr quarn_int32 TEXT_SCRATCH = 40;

        /// The room, in characters with the terminator, that a wide target
        /// of in_bytes gives the narrow text, at most the scratch.
        quarn_int32 WideScratchRoom(quarn_int32 in_bytes, const void* in_target, EncodingType in_encoding)
        {
            // With no target the text is only measured, and the narrow writers return before they
            // look at the room.
            if (nullptr == in_target)
            {
                return 0;
            }
            // The division drops a trailing partial unit: 25 bytes of two-byte units hold 12
            // characters, terminator included.
            const quarn_int32 characters = TextRoom(in_bytes) / EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
            // The cap keeps the narrow writers inside the scratch array however large the target
            // is. The longest text, a timestamp with a signed five-digit year and nine fraction
            // digits, takes 32 characters with its terminator.
            return (characters < TEXT_SCRATCH) ? characters : TEXT_SCRATCH;
        }

        /// The narrow text written (whole or cut, terminated) into the wide
        /// target, whose length becomes the whole text's in_wholeLength
        /// characters in bytes.
        void CopyWideCut(const char* in_text, quarn_int32 in_wholeLength, void* io_target,
                         quarn_int32* io_targetLength, EncodingType in_encoding)
        {
            const quarn_int32 width = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
            if (nullptr != io_target)
            {
                // A local copy takes the length that the call reports, so the caller's variable
                // can be set to the whole text's length afterwards. It must be filled before that,
                // while the variable still holds the buffer size.
                quarn_int32 cell = TextRoom(*io_targetLength);
                // in_text is read up to its terminator here, so it must have been written. With a
                // null target the callers pass an unwritten scratch, which this branch never
                // touches.
                ConversionUtilities::CopyAsciiToEncoding(in_text, static_cast<quarn_int32>(std::strlen(in_text)),
                                                         io_target, &cell, in_encoding, true);
            }
            *io_targetLength = in_wholeLength * width;
        }

        void PutTodaysDate(SQL_TIMESTAMP_STRUCT& io_value)
        {
            // The shared helper fills a TDWTimestamp, so the date is taken over field by field and
            // the time already stored in io_value stays as it is.
            TDWTimestamp today{};
            SqlToSqlDetail::PutTodaysDate(today);
            io_value.year = today.Year;
            io_value.month = today.Month;
            io_value.day = today.Day;
        }

        /// Cuts the nanoseconds to the precision; true when digits went.
        bool CutFraction(quarn_uint32& io_fraction, quarn_int16 in_precision)
        {
            // The unit is the weight of the last kept digit. For 123456789 at precision 3 it is
            // 1000000, the rest is 456789 and 123000000 remains. Precision 9 gives unit 1 and
            // loses nothing; precision 0 removes the whole fraction.
            const quarn_uint64 unit = quarn_pow10(static_cast<quarn_int32>(9 - ClampPrecision(in_precision)));
            const quarn_uint32 rest = static_cast<quarn_uint32>(io_fraction % unit);
            io_fraction -= rest;
            return 0 != rest;
        }
    }

    // Writes the date whole or not at all, since a shortened date would be a different one. The
    // length is set to the full text without the terminator, even when the buffer is too small or
    // null; an invalid date leaves it unchanged.
    bool ConversionUtilities::ConvertDateToChar(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day,
                                                char* io_target, quarn_int32* io_targetLength,
                                                IConversionListener* in_listener, bool in_terminate)
    {
        if (!TDWDate::IsValid(in_year, in_month, in_day))
        {
            in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
            return false;
        }
        // The buffer size has to be taken now, because the same variable receives the text length
        // just below.
        const quarn_int32 room = TextRoom(*io_targetLength);
        // The 6 stands for "-MM-DD": 2024-03-07 gives 4 + 6 = 10, and a negative year one more.
        const quarn_int32 length = YearWidth(in_year) + 6 + ((in_year < 0) ? 1 : 0);
        *io_targetLength = length;
        if (nullptr == io_target)
        {
            return true;
        }
        if (room < length + (in_terminate ? 1 : 0))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return false;
        }
        char* at = PutYear(io_target, in_year);
        *at++ = '-';
        at = PutDigits(at, in_month, 2);
        *at++ = '-';
        at = PutDigits(at, in_day, 2);
        if (in_terminate)
        {
            *at = '\0';
        }
        return true;
    }

    // Returns nothing, so a caller learns of a refusal only from the listener or from an untouched
    // target; WriteTimeText uses the latter. The reported length is that of the uncut text, which
    // lets a caller size a second buffer.
    void ConversionUtilities::ConvertTimeToChar(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second,
                                                quarn_uint32 in_fraction, quarn_int16 in_precision, char* io_target,
                                                quarn_int32* io_targetLength, IConversionListener* in_listener,
                                                bool in_keepFractionZero)
    {
        if (!TDWTime::IsValid(in_hour, in_minute, in_second, in_fraction))
        {
            in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
            return;
        }
        const quarn_int16 precision = ClampPrecision(in_precision);
        // A zero fraction is shown only on request, and precision 0 hides the point as well as the
        // digits.
        const bool showFraction = (precision > 0) && ((0 != in_fraction) || in_keepFractionZero);
        // 9 is "HH:MM:SS" with its terminator; the tenth place is the decimal point. Precision 3
        // needs 13.
        const quarn_int32 size = showFraction ? 10 + precision : 9;
        const quarn_int32 room = TextRoom(*io_targetLength);
        *io_targetLength = size - 1;
        if (nullptr == io_target)
        {
            return;
        }
        // A buffer that holds the whole seconds gets the fraction digits
        // that fit, with 01004; one that does not, 22003.
        quarn_int32 kept = showFraction ? precision : 0;
        const bool cut = room < size;
        if (cut)
        {
            if (room < TIME_SECONDS_ROOM)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            // Only a shown fraction gets here, since without one the size equals the seconds'
            // room. For 12:34:56.789 at precision 3 and a room of 12, 2 digits are kept and
            // "12:34:56.78" fills the buffer with its terminator. Rooms of 9 and 10 give -1 and 0,
            // which PutFraction writes as no fraction.
            kept = room - TIME_SECONDS_ROOM - 1;
        }
        char* at = PutDigits(io_target, in_hour, 2);
        *at++ = ':';
        at = PutDigits(at, in_minute, 2);
        *at++ = ':';
        at = PutDigits(at, in_second, 2);
        const bool cutDigits = PutFraction(at, in_fraction, kept);
        *at = '\0';
        // Two causes share one warning. A short buffer warns even if the lost digits were zeros,
        // and a precision that drops nonzero digits warns even if the buffer was large enough.
        if (cut || cutDigits)
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
        }
    }

    // Returns false only when nothing was written: a field too wide or a buffer without room for
    // the whole seconds. A text with a cut fraction still returns true, so WriteTimestampText goes
    // on to copy it.
    bool ConversionUtilities::ConvertTimestampToChar(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day,
                                                     quarn_uint16 in_hour, quarn_uint16 in_minute,
                                                     quarn_uint16 in_second, quarn_uint32 in_fraction,
                                                     quarn_int16 in_precision, char* io_target,
                                                     quarn_int32* io_targetLength, IConversionListener* in_listener,
                                                     bool in_keepFractionZero)
    {
        // Values are not checked for being a date, but a field wider than its
        // place in the text has no text.
        if ((in_month > 99) || (in_day > 99) || (in_hour > 99) || (in_minute > 99) || (in_second > 99))
        {
            in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
            return false;
        }
        const quarn_int16 precision = ClampPrecision(in_precision);
        const bool showFraction = (precision > 0) && ((0 != in_fraction) || in_keepFractionZero);
        // What the year takes beyond four characters: 0 for 2024, 1 for 12024 or -44, 2 for
        // -12024.
        const quarn_int32 yearExtra = YearWidth(in_year) - 4 + ((in_year < 0) ? 1 : 0);
        const quarn_int32 size = (showFraction ? 21 + precision : 20) + yearExtra;
        const quarn_int32 room = *io_targetLength;
        *io_targetLength = size - 1;
        // A length probe needs no room.
        if (nullptr == io_target)
        {
            return true;
        }
        // A buffer that holds the whole seconds gets the fraction digits
        // that fit, with 01004; one that does not, 22003.
        const quarn_int32 secondsRoom = TIMESTAMP_SECONDS_ROOM + yearExtra;
        quarn_int32 kept = showFraction ? precision : 0;
        const bool cut = room < size;
        if (cut)
        {
            if (room < secondsRoom)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            // Same rule as for times: with a four-digit year a room of 22 leaves 1 digit, and
            // rooms of 20 and 21 leave neither digit nor point. The result is always below the
            // precision, because the room is below the full size.
            kept = room - secondsRoom - 1;
        }
        char* at = PutYear(io_target, in_year);
        *at++ = '-';
        at = PutDigits(at, in_month, 2);
        *at++ = '-';
        at = PutDigits(at, in_day, 2);
        *at++ = ' ';
        at = PutDigits(at, in_hour, 2);
        *at++ = ':';
        at = PutDigits(at, in_minute, 2);
        *at++ = ':';
        at = PutDigits(at, in_second, 2);
        const bool cutDigits = PutFraction(at, in_fraction, kept);
        *at = '\0';
        if (cut || cutDigits)
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
        }
        return true;
    }

    void SqlToCDetail::WriteDateText(const void* in_source, void* io_target, quarn_int32* io_targetLength,
                                     bool in_wide, EncodingType in_encoding, IConversionListener* in_listener)
    {
        const TDWDate date = Load<TDWDate>(in_source);
        if (!in_wide)
        {
            ConversionUtilities::ConvertDateToChar(date.Year, date.Month, date.Day, static_cast<char*>(io_target),
                                                   io_targetLength, in_listener, true);
            return;
        }
        char text[TEXT_SCRATCH];
        quarn_int32 length = TEXT_SCRATCH;
        // The scratch holds any date, so the room of the real target is judged later, by CopyWide.
        // An invalid date was already posted and leaves the target alone.
        if (ConversionUtilities::ConvertDateToChar(date.Year, date.Month, date.Day, text, &length, in_listener, false))
        {
            CopyWide(text, length, io_target, io_targetLength, in_encoding, in_listener);
        }
    }

    void SqlToCDetail::WriteTimeText(const void* in_source, quarn_int16 in_precision, bool in_keepFractionZero,
                                     void* io_target, quarn_int32* io_targetLength, bool in_wide,
                                     EncodingType in_encoding, IConversionListener* in_listener)
    {
        const TDWTime time = Load<TDWTime>(in_source);
        if (!in_wide)
        {
            ConversionUtilities::ConvertTimeToChar(time.Hour, time.Minute, time.Second, time.Fraction, in_precision,
                                                   static_cast<char*>(io_target), io_targetLength, in_listener,
                                                   in_keepFractionZero);
            return;
        }
        char text[TEXT_SCRATCH];
        // The scratch is given as many characters as the target can hold, so the narrow writer
        // makes the cut and posts the warning for the wide text too. A 24-byte target of two-byte
        // units counts as 12.
        quarn_int32 length = WideScratchRoom(*io_targetLength, io_target, in_encoding);
        // Marks the scratch as unwritten. Every time text starts with a digit, so a first
        // character that is still zero afterwards means the conversion was refused.
        text[0] = '\0';
        ConversionUtilities::ConvertTimeToChar(time.Hour, time.Minute, time.Second, time.Fraction, in_precision,
                                               (nullptr == io_target) ? nullptr : text, &length, in_listener,
                                               in_keepFractionZero);
        // Refused (nothing written) or a length probe.
        if ((nullptr == io_target) || ('\0' != text[0]))
        {
            CopyWideCut(text, length, io_target, io_targetLength, in_encoding);
        }
    }

    void SqlToCDetail::WriteTimestampText(const void* in_source, quarn_int16 in_precision, bool in_keepFractionZero,
                                          void* io_target, quarn_int32* io_targetLength, bool in_wide,
                                          EncodingType in_encoding, IConversionListener* in_listener)
    {
        const TDWTimestamp value = Load<TDWTimestamp>(in_source);
        if (!in_wide)
        {
            ConversionUtilities::ConvertTimestampToChar(value.Year, value.Month, value.Day, value.Hour, value.Minute,
                                                        value.Second, value.Fraction, in_precision,
                                                        static_cast<char*>(io_target), io_targetLength, in_listener,
                                                        in_keepFractionZero);
            return;
        }
        char text[TEXT_SCRATCH];
        quarn_int32 length = WideScratchRoom(*io_targetLength, io_target, in_encoding);
        if (ConversionUtilities::ConvertTimestampToChar(value.Year, value.Month, value.Day, value.Hour, value.Minute,
                                                        value.Second, value.Fraction, in_precision,
                                                        (nullptr == io_target) ? nullptr : text, &length, in_listener,
                                                        in_keepFractionZero))
        {
            // The length now counts the uncut text, while the scratch may hold a shorter one;
            // CopyWideCut needs both.
            CopyWideCut(text, length, io_target, io_targetLength, in_encoding);
        }
    }

    // Gathers every source in one timestamp structure and then copies out the part the target
    // wants. in_pair is the SQL type times 100 plus the C type, so the remainder by 100 gives the
    // target. Lengths are fixed at 6 bytes for a date or time and 16 for a timestamp, whatever
    // size the caller passed in.
    void SqlToCDetail::WriteDateTimeStructure(int in_pair, const void* in_source, quarn_int16 in_precision,
                                              void* io_target, quarn_int32* io_targetLength,
                                              IConversionListener* in_listener)
    {
        SQL_TIMESTAMP_STRUCT stamp;
        // Fields that a source lacks stay zero, so a date turned into a timestamp reads as
        // midnight.
        std::memset(&stamp, 0, sizeof(stamp));
        bool lost = false;
        quarn_int32 length = 16;
        switch (in_pair)
        {
            case TDW_SQL_TYPE_DATE * 100 + TDW_C_TYPE_DATE:
            case TDW_SQL_TYPE_DATE * 100 + TDW_C_TYPE_TIMESTAMP:
            {
                const TDWDate date = Load<TDWDate>(in_source);
                stamp.year = date.Year;
                stamp.month = date.Month;
                stamp.day = date.Day;
                length = (TDW_C_TYPE_DATE == in_pair % 100) ? 6 : 16;
                break;
            }
            case TDW_SQL_TYPE_TIME * 100 + TDW_C_TYPE_TIME:
            {
                const TDWTime time = Load<TDWTime>(in_source);
                // The fraction is passed as 0 because the time structure has no place for it; it
                // is reported as lost instead of refusing the value. An invalid time returns
                // before the target or its length is touched.
                if (!TDWTime::IsValid(time.Hour, time.Minute, time.Second, 0))
                {
                    in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
                    return;
                }
                stamp.hour = time.Hour;
                stamp.minute = time.Minute;
                stamp.second = time.Second;
                lost = 0 != time.Fraction;
                length = 6;
                break;
            }
            case TDW_SQL_TYPE_TIME * 100 + TDW_C_TYPE_TIMESTAMP:
            {
                const TDWTime time = Load<TDWTime>(in_source);
                stamp.hour = time.Hour;
                stamp.minute = time.Minute;
                stamp.second = time.Second;
                quarn_uint32 fraction = time.Fraction;
                lost = CutFraction(fraction, in_precision);
                stamp.fraction = fraction;
                // A time has no date of its own, so the timestamp gets the current one, and the
                // result depends on the day of the call.
                PutTodaysDate(stamp);
                break;
            }
            // Every pair not named above is read as a timestamp, so in_source must hold a
            // TDWTimestamp here.
            default:
            {
                const TDWTimestamp value = Load<TDWTimestamp>(in_source);
                stamp.year = value.Year;
                stamp.month = value.Month;
                stamp.day = value.Day;
                stamp.hour = value.Hour;
                stamp.minute = value.Minute;
                stamp.second = value.Second;
                quarn_uint32 fraction = value.Fraction;
                const int target = in_pair % 100;
                if (TDW_C_TYPE_DATE == target)
                {
                    // Any time of day counts as a loss: 2024-03-07 00:00:00 converts silently,
                    // 2024-03-07 00:00:01 with a warning.
                    lost = (0 != value.Hour) || (0 != value.Minute) || (0 != value.Second) || (0 != fraction);
                    length = 6;
                }
                else if (TDW_C_TYPE_TIME == target)
                {
                    // Only the fraction counts here; dropping the date part is not reported. The
                    // precision plays no role, as the structure holds whole seconds.
                    lost = 0 != fraction;
                    length = 6;
                }
                else
                {
                    lost = CutFraction(fraction, in_precision);
                    stamp.fraction = fraction;
                }
                break;
            }
        }
        *io_targetLength = length;
        if (nullptr != io_target)
        {
            // The time fields lie behind the date fields in the timestamp structure, so copying
            // its first 6 bytes would deliver the date. They are put in a structure of their own.
            if ((TDW_C_TYPE_TIME == in_pair % 100))
            {
                SQL_TIME_STRUCT time{ stamp.hour, stamp.minute, stamp.second };
                std::memcpy(io_target, &time, sizeof(time));
            }
            else
            {
                // The date structure is the head of the timestamp structure.
                std::memcpy(io_target, &stamp, static_cast<size_t>(length));
            }
        }
        // Posted after the copy, since the value is delivered despite the loss. A call with a null
        // target gets the warning as well.
        if (lost)
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        }
    }
}
}
