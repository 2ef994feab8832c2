// TDWTimestamp: one value of the SQL TIMESTAMP type, a date and a time of
// day in one plain structure.
//
// Its validity is the date rule and the time rule together; its calendar and
// clock arithmetic builds a TDWDate and a TDWTime from its fields and uses
// theirs. Text is either a date with an optional time, or a time alone,
// which takes today's local date.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWOrdered.h"

namespace Quarn
{
namespace Support
{
    struct TDWDate;
    struct TDWTime;

    struct TDWTimestamp : TDWOrdered<TDWTimestamp>
    {
        quarn_int16 Year;
        quarn_uint16 Month;
        quarn_uint16 Day;
        quarn_uint16 Hour;
        quarn_uint16 Minute;
        quarn_uint16 Second;
        quarn_uint32 Fraction;

        static constexpr quarn_size_t SORTKEY_LENGTH = 16;

        /// The characters ToCharArray needs at most, NUL included.
        static constexpr quarn_size_t MAX_TEXT_LENGTH = 32;

        /// 1900-01-01 00:00:00.
        TDWTimestamp();

        /// Throws "InvalidDatetimeValue" unless both the date and the time part are valid.
        TDWTimestamp(
            quarn_int16 in_year,
            quarn_uint16 in_month,
            quarn_uint16 in_day,
            quarn_uint16 in_hour,
            quarn_uint16 in_minute,
            quarn_uint16 in_second,
            quarn_uint32 in_fraction);

        /// Parse the text; with in_throwOnError an invalid timestamp throws "InvalidTimestampValue".
        TDWTimestamp(const quarn_wstring& in_value, bool in_throwOnError);
        TDWTimestamp(const char* in_value, quarn_size_t in_length, bool in_throwOnError);

        /// Reads a key of GetSortKey back.
        TDWTimestamp(const quarn_uint8* in_sortKeyBuff, quarn_size_t in_length, bool in_validate);

        /// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.f...]" or "hh:mm:ss[.f...]";
        /// syntax only. A text without a time sets midnight.
        void Set(const quarn_wstring& in_value, bool in_throwOnError);
        void Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError);

        bool IsValid() const;
        static bool IsValid(
            quarn_int16 in_year,
            quarn_uint16 in_month,
            quarn_uint16 in_day,
            quarn_uint16 in_hour,
            quarn_uint16 in_minute,
            quarn_uint16 in_second,
            quarn_uint32 in_fraction);

        /// Writes the text and its NUL into out_buffer, which holds at least
        /// min(in_precision, 9) + 23 characters; the fraction is cut, not rounded.
        void ToCharArray(char* out_buffer, quarn_uint16 in_precision, bool in_keepZeroFraction) const;
        quarn_string ToString(quarn_uint16 in_precision, bool in_keepZeroFraction) const;

        /// Negates the year of this value; throws, keeping it, when the result is no timestamp.
        TDWTimestamp& operator-();

        /// The date part moved by days; the time part is neither tested nor changed.
        TDWTimestamp operator+(quarn_int64 in_days) const;
        TDWTimestamp operator-(quarn_int64 in_days) const;

        /// Days between the date parts; the time parts are ignored.
        double GetDayDifference(const TDWTimestamp& in_other) const;

        TDWTimestamp AddDays(quarn_int64 in_days) const;
        TDWTimestamp SubtractDays(quarn_int64 in_days) const;
        TDWTimestamp AddMonths(quarn_int64 in_months) const;
        TDWTimestamp SubtractMonths(quarn_int64 in_months) const;
        TDWTimestamp AddSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const;
        TDWTimestamp SubtractSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const;

        /// Field by field; the other comparisons follow from these two.
        bool operator==(const TDWTimestamp& in_other) const;
        bool operator<(const TDWTimestamp& in_other) const;

        quarn_size_t GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const;

        /// Over all seven fields.
        static quarn_uint64 Hash(const TDWTimestamp& in_value, quarn_uint32 in_seed);

    private:
        TDWDate GetDatePart() const;
        TDWTime GetTimePart() const;
        void SetDatePart(const TDWDate& in_date);
        void SetInvalid();
        void ThrowIfInvalid() const;
        quarn_string ToStringUnchecked() const;
        TDWTimestamp MoveSeconds(const TDWTime& in_time, quarn_int64 in_days) const;
    };
}
}
