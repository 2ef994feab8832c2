// The parsers of date, time, timestamp and GUID text and the routines that
// write their C structures.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"

#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/quarn_pow.h"

#include <sqltypes.h>

#include <cstring>

namespace Quarn
{
namespace Support
{
    namespace SqlCharToDateTimeDetail
    {
        /// Trims spaces at both ends; false when nothing is left.
        bool TrimBlanks(const char*& io_text, quarn_int32& io_length)
        {
            // Only the space character counts, so a tab or line break stays in the text. Pointer
            // and length move within the caller's buffer; nothing is copied and no terminator is
            // needed.
            while ((0 < io_length) && (' ' == *io_text))
            {
                ++io_text;
                --io_length;
            }
            while ((0 < io_length) && (' ' == io_text[io_length - 1]))
            {
                --io_length;
            }
            return 0 < io_length;
        }

        /// Replaces the text by what lies inside the escape when it begins
        /// with the prefix and ends with "'}".
        bool Unescape(const char*& io_text, quarn_int32& io_length, const char* in_prefix)
        {
            // The 2 added below stands for the closing apostrophe and brace. "{d '2024-01-31'}"
            // has 16 characters and a prefix of 4, so 10 remain. On false both arguments are
            // unchanged, so a caller can try another prefix on the same text.
            const quarn_int32 prefix = static_cast<quarn_int32>(std::strlen(in_prefix));
            if ((io_length < prefix + 2) || (0 != std::memcmp(io_text, in_prefix, static_cast<quarn_size_t>(prefix))) ||
                ('\'' != io_text[io_length - 2]) || ('}' != io_text[io_length - 1]))
            {
                return false;
            }
            io_text += prefix;
            io_length -= prefix + 2;
            return true;
        }

        /// Characters after the last point of the text.
        quarn_int32 GetFractionDigits(const char* in_text, quarn_int32 in_length)
        {
            // "10:20:30.250" has its point at index 8 of 12 characters, which gives 12 - 1 - 8 =
            // 3. Trailing zeros count as digits, and text without a point gives 0.
            for (quarn_int32 i = in_length - 1; i >= 0; --i)
            {
                if ('.' == in_text[i])
                {
                    return in_length - 1 - i;
                }
            }
            return 0;
        }

        /// Cuts the fraction to the precision's digits; the result when a
        /// non-zero digit goes (nothing is cut with in_cToSql).
        void ReduceFraction(const char* in_text, quarn_int32 in_length, quarn_int16 in_precision, bool in_cToSql,
                            quarn_uint32& io_fraction, IConversionListener* in_listener)
        {
            // The arithmetic takes io_fraction as billionths, hence the limit of 9. With precision
            // 3, ".123456" arrives as 123456000; the modulus is 10^6 and the rest 456000, so
            // 123000000 remains.
            const quarn_int32 precision = (in_precision < 0) ? 0 : ((in_precision > 9) ? 9 : in_precision);
            if (GetFractionDigits(in_text, in_length) <= precision)
            {
                return;
            }
            const quarn_uint32 rest = static_cast<quarn_uint32>(io_fraction % quarn_pow10(9 - precision));
            // Digits beyond the precision that are all zeros lose nothing, so ".1200" at precision
            // 2 posts no result.
            if (0 == rest)
            {
                return;
            }
            if (in_cToSql)
            {
                in_listener->Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
                return;
            }
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
            io_fraction -= rest;
        }

        // Shared by the date and timestamp parsers for blank text and for an escape that does not
        // unwrap. The time parser posts the invalid character result in both directions instead.
        const ConversionResult& BlankResult(bool in_cToSql)
        {
            return in_cToSql ? ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST()
                             : ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE);
        }
    }

    using namespace SqlCharToDateTimeDetail;

    // Trims, unwraps an escape, lets TDWTimestamp parse the rest and then insists on a date at the
    // front. The outputs are written only when the result is true. True can still come with a
    // posted result, so a caller has to look at the listener as well.
    bool ConversionUtilities::ConvertCharToDate(const char* in_text, quarn_int32 in_length, bool in_cToSql,
                                                quarn_int16* out_year, quarn_uint16* out_month, quarn_uint16* out_day,
                                                IConversionListener* in_listener)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        if (!TrimBlanks(text, length))
        {
            in_listener->Post(BlankResult(in_cToSql));
            return false;
        }
        // An escape counts only from the first byte of the value.
        if ((0 < in_length) && ('{' == in_text[0]))
        {
            // The limits are the shortest full escapes: 4 + 10 + 2 = 16 characters for a date and
            // 5 + 19 + 2 = 26 for a timestamp. They also ensure that text is not empty when its
            // first character is read below.
            if (!(((length > 15) && Unescape(text, length, "{d '")) ||
                  ((length > 25) && Unescape(text, length, "{ts '"))))
            {
                in_listener->Post(BlankResult(in_cToSql));
                return false;
            }
        }
        const TDWTimestamp value(text, static_cast<quarn_size_t>(length), false);
        // A leading minus sign moves the hyphen after a four-digit year from index 4 to 5. The
        // test refuses text that holds only a time: "10:20:30" has '2' at index 4. The length is
        // compared first so that the index stays inside the text.
        const quarn_int32 hyphen = ('-' == text[0]) ? 5 : 4;
        if (!value.IsValid() || (length <= hyphen) || ('-' != text[hyphen]))
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return false;
        }
        *out_year = value.Year;
        *out_month = value.Month;
        *out_day = value.Day;
        // The date is already stored here. "2024-01-31 10:00:00" yields 2024-01-31 and a
        // truncation towards C, or a field overflow towards SQL, and returns true both times.
        if ((0 != value.Hour) || (0 != value.Minute) || (0 != value.Second) || (0 != value.Fraction))
        {
            in_listener->Post(in_cToSql ? ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW()
                                        : ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        }
        return true;
    }

    // Works like the date parser, but looks for the brace in the trimmed text, so blanks may stand
    // before an escape. A timestamp is accepted and its date part is dropped without a result.
    bool ConversionUtilities::ConvertCharToTime(const char* in_text, quarn_int32 in_length, bool in_cToSql,
                                                quarn_int16 in_fractionalPrecision, quarn_uint16* out_hour,
                                                quarn_uint16* out_minute, quarn_uint16* out_second,
                                                quarn_uint32* out_fraction, IConversionListener* in_listener)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        if (!TrimBlanks(text, length))
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return false;
        }
        if ('{' == text[0])
        {
            if (!(((length > 13) && Unescape(text, length, "{t '")) ||
                  ((length >= 26) && Unescape(text, length, "{ts '"))))
            {
                in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
                return false;
            }
        }
        const TDWTimestamp value(text, static_cast<quarn_size_t>(length), false);
        // A time of zero is ambiguous: it may be midnight or a text with no time at all. The colon
        // decides, so "00:00:00" passes while a bare date does not.
        const bool hasColon = (nullptr != std::memchr(text, ':', static_cast<quarn_size_t>(length)));
        if (!value.IsValid() || ((0 == value.Hour) && (0 == value.Minute) && (0 == value.Second) && !hasColon))
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return false;
        }
        quarn_uint32 fraction = value.Fraction;
        // The unwrapped text must be passed. With the escape still around it, the closing
        // apostrophe and brace would count as two more fraction digits.
        ReduceFraction(text, length, in_fractionalPrecision, in_cToSql, fraction, in_listener);
        *out_hour = value.Hour;
        *out_minute = value.Minute;
        *out_second = value.Second;
        *out_fraction = fraction;
        return true;
    }

    // Stores the whole timestamp and then shortens its fraction in place. out_timestamp is
    // untouched when the result is false. Towards SQL, a fraction that is too fine is posted as an
    // overflow but stays whole, and the result is still true.
    bool ConversionUtilities::ConvertCharToTimestamp(const char* in_text, quarn_int32 in_length, bool in_cToSql,
                                                     quarn_int16 in_fractionalPrecision, TDWTimestamp& out_timestamp,
                                                     IConversionListener* in_listener)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        if (!TrimBlanks(text, length))
        {
            in_listener->Post(BlankResult(in_cToSql));
            return false;
        }
        // 26 characters is the shortest escape with seconds. Shorter text is not unwrapped and
        // goes to TDWTimestamp with its brace.
        if ((0 < in_length) && ('{' == in_text[0]) && (length > 25) && !Unescape(text, length, "{ts '"))
        {
            in_listener->Post(BlankResult(in_cToSql));
            return false;
        }
        const TDWTimestamp value(text, static_cast<quarn_size_t>(length), false);
        if (!value.IsValid())
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return false;
        }
        out_timestamp = value;
        if (0 != value.Fraction)
        {
            ReduceFraction(text, length, in_fractionalPrecision, in_cToSql, out_timestamp.Fraction, in_listener);
        }
        return true;
    }

    // Each failure ends in the one Post at the bottom. Set works on out_guid directly, so its
    // content counts only when the result is true.
    bool ConversionUtilities::ConvertCharToGuid(const char* in_text, quarn_int32 in_length, TDWGuid& out_guid,
                                                IConversionListener* in_listener)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        const bool hasText = TrimBlanks(text, length);
        // The full escape has 7 + 36 + 2 = 45 characters. A shorter text that begins with a brace
        // is passed on as it is, since a GUID may itself be written in braces.
        if (hasText && ('{' == text[0]) && (length >= 45) && !Unescape(text, length, "{guid '"))
        {
            length = 0;
        }
        if (hasText && (0 < length))
        {
            out_guid.Set(text, static_cast<quarn_size_t>(length), false);
            if (out_guid.IsValid())
            {
                return true;
            }
        }
        in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
        return false;
    }

    // The conversion runs even without a target, so its results are posted either way. On failure
    // the target keeps its old bytes. The memcpy asks no alignment of io_target.
    void SqlToCDetail::WriteDateOfText(const char* in_text, quarn_int32 in_length, void* io_target,
                                       IConversionListener* in_listener)
    {
        SQL_DATE_STRUCT date;
        if (ConversionUtilities::ConvertCharToDate(in_text, in_length, false, &date.year, &date.month, &date.day,
                                                   in_listener) &&
            (nullptr != io_target))
        {
            std::memcpy(io_target, &date, sizeof(date));
        }
    }

    // SQL_TIME_STRUCT has no fraction, hence precision 0: "10:20:30.5" writes 10:20:30, and the
    // parser posts the truncation. The fraction variable only receives what is left.
    void SqlToCDetail::WriteTimeOfText(const char* in_text, quarn_int32 in_length, void* io_target,
                                       IConversionListener* in_listener)
    {
        SQL_TIME_STRUCT time;
        quarn_uint32 fraction = 0;
        if (ConversionUtilities::ConvertCharToTime(in_text, in_length, false, 0, &time.hour, &time.minute,
                                                   &time.second, &fraction, in_listener) &&
            (nullptr != io_target))
        {
            std::memcpy(io_target, &time, sizeof(time));
        }
    }

    void SqlToCDetail::WriteTimestampOfText(const char* in_text, quarn_int32 in_length, quarn_int16 in_precision,
                                            void* io_target, IConversionListener* in_listener)
    {
        TDWTimestamp value;
        if (ConversionUtilities::ConvertCharToTimestamp(in_text, in_length, false, in_precision, value,
                                                        in_listener) &&
            (nullptr != io_target))
        {
            // Every member is assigned before the copy, so no uninitialised field reaches the
            // target.
            SQL_TIMESTAMP_STRUCT timestamp;
            timestamp.year = value.Year;
            timestamp.month = value.Month;
            timestamp.day = value.Day;
            timestamp.hour = value.Hour;
            timestamp.minute = value.Minute;
            timestamp.second = value.Second;
            timestamp.fraction = value.Fraction;
            std::memcpy(io_target, &timestamp, sizeof(timestamp));
        }
    }

    void SqlToCDetail::WriteGuidOfText(const char* in_text, quarn_int32 in_length, void* io_target,
                                       IConversionListener* in_listener)
    {
        TDWGuid guid;
        if (ConversionUtilities::ConvertCharToGuid(in_text, in_length, guid, in_listener) && (nullptr != io_target))
        {
            // Copies the first 16 bytes of the object, so the GUID's data must stay at the start
            // of TDWGuid in the layout the target expects.
            std::memcpy(io_target, &guid, 16);
        }
    }
}
}
