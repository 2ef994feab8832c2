// DATE, TIME and TIMESTAMP: the text writers and readers (shared with the
// conversions into and out of application buffers), the cut of fractions to
// a precision, and today's local date.
#include "Support/TypedDataWrapper/Conversions/DateTimeCvt.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/quarn_pow.h"
#include "quarn_localtime.h"

#include <ctime>

namespace Quarn
{
namespace Support
{
    namespace DateTimeCvtDetail
    {
        // Carries dates and times between text and the TDWDate, TDWTime and TDWTimestamp
        // structures. The time and timestamp writers clamp the precision, let AdjustPrecision find
        // out whether digits are lost, and format into a local buffer; the date writer only
        // formats. All three end in Finish, which returns a posted error or hands the characters
        // to WriteAsciiText. ParseDateTime goes the other way and reads text straight into the
        // target's structure. A returned nullptr means there is nothing to report.
        constexpr quarn_int32 TEXT_ROOM = 32;

        quarn_int16 ClampPrecision(quarn_int16 in_precision)
        {
            // Keeps the exponent 9 - p in AdjustPrecision between 0 and 9: a precision of -1
            // counts as 0, and 12 as 9.
            return (in_precision < 0) ? 0 : ((in_precision > 9) ? 9 : in_precision);
        }

        /// The text of a writer that succeeded into the target; an error
        /// the writer posted otherwise (a cut fraction is reported apart).
        AutoPtr<ConversionResult> Finish(bool in_written, const char* in_text, quarn_int32 in_length,
                                                 ConversionResultHolder& io_holder, SqlData& io_target, bool in_wide,
                                                 AutoPtr<ConversionResult> in_cut)
        {
            const ConversionResult* posted = io_holder.GetResult();
            // A posted string truncation is let through because the writers are given the uncut
            // fraction; the loss is reported by in_cut instead. Any other posted state means the
            // text is not to be used.
            if (!in_written || ((nullptr != posted) && (CONV_STRING_RIGHT_TRUNCATION != posted->GetConversionState())))
            {
                return io_holder.TakeResult();
            }
            AutoPtr<ConversionResult> failed = SqlToSqlDetail::WriteAsciiText(in_text, in_length, io_target,
                                                                                      in_wide);
            // A failed write outranks the cut fraction, since only one result can be returned.
            return failed ? std::move(failed) : std::move(in_cut);
        }
    }

    using namespace DateTimeCvtDetail;

    AutoPtr<ConversionResult> SqlToSqlDetail::AdjustPrecision(quarn_uint32& io_fraction,
                                                                      quarn_int16 in_precision)
    {
        QUARN_ASSERT(io_fraction <= 999999999u);
        // The fraction counts billionths of a second. At precision 3 the unit is 10^6, so
        // 123456789 drops 456789 and becomes 123000000; at precision 9 the unit is 1 and nothing
        // is ever dropped.
        const quarn_uint32 unit = static_cast<quarn_uint32>(quarn_pow10(9 - ClampPrecision(in_precision)));
        const quarn_uint32 dropped = io_fraction % unit;
        if (0 == dropped)
        {
            return nullptr;
        }
        // Cut, never rounded.
        io_fraction -= dropped;
        // BELOW, because the value kept is smaller than the one given.
        return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(CONV_INFO_BELOW);
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::WriteDateText(const TDWDate& in_value, SqlData& io_target,
                                                                    bool in_wide)
    {
        char text[TEXT_ROOM];
        // Goes in as the room in the buffer and comes back as the length of the text, which Finish
        // then uses.
        quarn_int32 length = TEXT_ROOM;
        ConversionResultHolder holder;
        const bool written = ConversionUtilities::ConvertDateToChar(in_value.Year, in_value.Month, in_value.Day, text,
                                                                    &length, &holder, false);
        return Finish(written, text, length, holder, io_target, in_wide, nullptr);
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::WriteTimeText(const TDWTime& in_value, quarn_int16 in_precision,
                                                                    bool in_keepFractionZero, SqlData& io_target,
                                                                    bool in_wide)
    {
        const quarn_int16 precision = ClampPrecision(in_precision);
        quarn_uint32 fraction = in_value.Fraction;
        // Works on a copy of the fraction: only the result matters here, and the writer below
        // still gets the original value.
        AutoPtr<ConversionResult> cut = AdjustPrecision(fraction, precision);
        char text[TEXT_ROOM];
        quarn_int32 length = TEXT_ROOM;
        ConversionResultHolder holder;
        // A fraction cut to zero still shows its p digits: it was not zero.
        ConversionUtilities::ConvertTimeToChar(in_value.Hour, in_value.Minute, in_value.Second, in_value.Fraction,
                                               precision, text, &length, &holder,
                                               in_keepFractionZero || (0 != in_value.Fraction));
        // Passes true because no return value of the time writer is kept; an error shows only
        // through the holder.
        return Finish(true, text, length, holder, io_target, in_wide, std::move(cut));
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::WriteTimestampText(const TDWTimestamp& in_value,
                                                                         quarn_int16 in_precision,
                                                                         bool in_keepFractionZero, SqlData& io_target,
                                                                         bool in_wide)
    {
        const quarn_int16 precision = ClampPrecision(in_precision);
        quarn_uint32 fraction = in_value.Fraction;
        AutoPtr<ConversionResult> cut = AdjustPrecision(fraction, precision);
        // A timestamp with a four-digit year and nine fraction digits takes 10 + 1 + 8 + 1 + 9 =
        // 29 characters.
        char text[TEXT_ROOM];
        quarn_int32 length = TEXT_ROOM;
        ConversionResultHolder holder;
        // The fraction flag follows the rule of WriteTimeText: 500 billionths at precision 3 are
        // cut to zero but still written as .000.
        const bool written = ConversionUtilities::ConvertTimestampToChar(
            in_value.Year, in_value.Month, in_value.Day, in_value.Hour, in_value.Minute, in_value.Second,
            in_value.Fraction, precision, text, &length, &holder, in_keepFractionZero || (0 != in_value.Fraction));
        return Finish(written, text, length, holder, io_target, in_wide, std::move(cut));
    }

    void SqlToSqlDetail::PutTodaysDate(TDWTimestamp& io_value)
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        quarn_gmtime(now, &utc);
        // The tm structure counts years from 1900 and months from 0, so 124 and 0 become year 2024
        // and month 1. The time fields of io_value stay as they were.
        io_value.Year = static_cast<quarn_int16>(utc.tm_year + 1900);
        io_value.Month = static_cast<quarn_uint16>(utc.tm_mon + 1);
        io_value.Day = static_cast<quarn_uint16>(utc.tm_mday);
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::ParseDateTime(int in_kind, const char* in_text,
                                                                    quarn_int32 in_length, SqlData& io_target)
    {
        // Text of blanks alone is no date, time or timestamp: 22018, as any
        // other text that reads as none (not a value out of range).
        quarn_int32 blanks = 0;
        // Only the space character counts as blank. Empty text leaves the count at 0, equal to the
        // length, and is refused the same way.
        while ((blanks < in_length) && (' ' == in_text[blanks]))
        {
            ++blanks;
        }
        ConversionResultHolder holder;
        if (blanks == in_length)
        {
            holder.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return holder.TakeResult();
        }
        const quarn_int16 precision = io_target.GetMetadata()->GetPrecision();
        void* target = io_target.GetBuffer();
        // The converters write into this buffer in place, so it must already be large enough for
        // the structure that in_kind selects.
        QUARN_ASSERT(target);
        if (TDW_SQL_TYPE_DATE == in_kind)
        {
            TDWDate& date = *static_cast<TDWDate*>(target);
            ConversionUtilities::ConvertCharToDate(in_text, in_length, false, &date.Year, &date.Month, &date.Day,
                                                   &holder);
        }
        else if (TDW_SQL_TYPE_TIME == in_kind)
        {
            TDWTime& time = *static_cast<TDWTime*>(target);
            ConversionUtilities::ConvertCharToTime(in_text, in_length, false, precision, &time.Hour, &time.Minute,
                                                   &time.Second, &time.Fraction, &holder);
        }
        else
        {
            // Any kind other than DATE and TIME lands here, so the caller must pass one of the
            // three types.
            ConversionUtilities::ConvertCharToTimestamp(in_text, in_length, false, precision,
                                                        *static_cast<TDWTimestamp*>(target), &holder);
        }
        // The converters' return values are not used; what they posted in the holder is the
        // outcome.
        return holder.TakeResult();
    }
}
}
