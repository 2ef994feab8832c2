// TDWDate: one value of the SQL DATE type, a day of the proleptic Gregorian
// calendar over every year of its 16-bit field (-32768 to 32767) without a
// year 0 (-1 is the year before 1).
//
// A plain structure copied by value between all layers, with its validity
// rule, text syntax, calendar arithmetic, order, sort key and hash. The
// timestamp reuses its rule, its day, month and year arithmetic and its day
// difference.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWOrdered.h"

namespace Quarn
{
namespace Support
{
    struct TDWDate : TDWOrdered<TDWDate>
    {
        quarn_int16 Year;
        quarn_uint16 Month;
        quarn_uint16 Day;

        static constexpr quarn_size_t SORTKEY_LENGTH = 6;

        /// 1900-01-01.
        TDWDate();

        /// Throws "InvalidDatetimeValue" when the fields are no date.
        TDWDate(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day);

        /// Parses the text; with in_throwOnError an invalid date throws "InvalidDateValue".
        TDWDate(const quarn_wstring& in_value, bool in_throwOnError);

        /// Reads a key of GetSortKey back.
        TDWDate(const quarn_uint8* in_sortKeyBuff, quarn_size_t in_length, bool in_validate);

        /// "yyyy-mm-dd" with a leading "-" before year 1. Syntax only: ranges
        /// are IsValid's business. Without in_throwOnError a failure leaves the
        /// invalid marker instead of throwing.
        void Set(const quarn_wstring& in_value, bool in_throwOnError);
        void Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError);

        bool IsValid() const;
        static bool IsValid(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day);
        static bool IsLeapYear(quarn_int16 in_year);

        /// The length of the month (1 to 12) in the year; 0 for another month.
        static quarn_uint16 GetDaysInMonth(quarn_int16 in_year, quarn_uint16 in_month);

        /// "%.4d-%.2u-%.2u"; InvalidOperationException for an invalid date.
        quarn_string ToString() const;

        /// The fields in ToString's layout without the validity test.
        quarn_string ToStringUnchecked() const;

        /// Negates the year of this value; throws, keeping it, when the result is no date.
        TDWDate& operator-();

        TDWDate operator+(quarn_int64 in_days) const;
        TDWDate operator-(quarn_int64 in_days) const;

        /// Days from in_other to this date, a whole number.
        double operator-(const TDWDate& in_other) const;

        TDWDate AddMonths(quarn_int64 in_months) const;
        TDWDate SubtractMonths(quarn_int64 in_months) const;
        TDWDate AddYears(quarn_int64 in_years) const;
        TDWDate SubtractYears(quarn_int64 in_years) const;

        /// Field by field; the other comparisons follow from these two.
        bool operator==(const TDWDate& in_other) const;
        bool operator<(const TDWDate& in_other) const;

        /// Writes SORTKEY_LENGTH order-preserving bytes and returns that count.
        quarn_size_t GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const;

        /// The byte-range hash over Year, Month and Day.
        static quarn_uint64 Hash(const TDWDate& in_value, quarn_uint32 in_seed);

        /// Days since 1899-12-30 (day 0) for any fields.
        quarn_int64 GetDayNumber() const;

    private:
        /// Moves in_days days forward or backward in constant time, through
        /// the day count; beyond the valid range the date becomes the first
        /// day outside it, which is invalid.
        void AddDays(quarn_uint64 in_days);
        void SubtractDays(quarn_uint64 in_days);
        void SetFromDaysSinceEpoch(quarn_int64 in_days);

        /// Moves by a signed count, failing on an invalid start or result.
        TDWDate MoveDays(bool in_isForward, quarn_uint64 in_days) const;

        /// Moves by a year delta and a new month, clamping the day.
        TDWDate MoveMonthsAndYears(quarn_int64 in_yearDelta, quarn_int64 in_month) const;
        TDWDate MoveMonths(quarn_int64 in_month) const;

        void ClampToLastDayOfMonth();
        void SetInvalid();
    };
}
}
