// TDWDate: validity, text, calendar arithmetic, order, sort key and hash of
// dates. Years have no 0: the leap rule tests a year below 1 raised by one,
// and every step across the year boundary skips 0.
#include "Support/TypedDataWrapper/TDWDate.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/TDWValueSupport.h"

#include <tuple>

namespace Quarn
{
namespace Support
{
    namespace TDWDateDetail
    {
        // The first index is 1 for a leap year. Column 0 is a filler, so a month from 1 to 12
        // indexes the row directly.
        const quarn_uint16 s_daysInMonth[2][13] = {
            { 0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
            { 0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
        };

        // Every year of the 16-bit field: a Cassandra date or timestamp
        // holds years far beyond 9999 and before 1, and each one the field
        // holds is a date, written and read (its text of five digits where
        // it needs them).
        const quarn_int16 MIN_YEAR = -32768;
        const quarn_int16 MAX_YEAR = 32767;

        bool IsYearInRange(quarn_int64 in_year)
        {
            return (in_year >= MIN_YEAR) && (in_year <= MAX_YEAR) && (0 != in_year);
        }

        // Days of the proleptic Gregorian calendar from 1970-01-01, for an
        // astronomical year (0 is the year before 1).
        constexpr quarn_int64 DaysFromCivil(quarn_int64 in_year, quarn_int64 in_month, quarn_int64 in_day)
        {
            // The year is counted from March, which puts the leap day at its end; January and
            // February therefore belong to the year before. 1970-01-01 gives y = 1969, era 4,
            // yearOfEra 369, dayOfYear 306 and dayOfEra 135080, and the return value is 584388 +
            // 135080 - 719468 = 0.
            const quarn_int64 y = in_year - ((in_month <= 2) ? 1 : 0);
            // Division truncates toward zero, so a negative year is lowered by 399 first to get
            // the floor. For y = -1 this gives era -1 and yearOfEra 399; a plain division would
            // leave yearOfEra at -1.
            const quarn_int64 era = ((y >= 0) ? y : y - 399) / 400;
            const quarn_int64 yearOfEra = y - era * 400;
            // March to July, and again August to December, last 153 days, so (153 * m + 2) / 5 is
            // the number of days before month m, with March as 0. April (m = 1) gives 155 / 5 =
            // 31.
            const quarn_int64 dayOfYear = (153 * (in_month + ((in_month > 2) ? -3 : 9)) + 2) / 5 + in_day - 1;
            const quarn_int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
            return era * 146097 + dayOfEra - 719468;
        }

        // 1899-12-30, day 0 of the day numbers, from 1970-01-01.
        const quarn_int64 DAY_NUMBER_EPOCH = -25569;
    }

    namespace tdd = TDWDateDetail;
    namespace tvs = TDWValueSupport;

    TDWDate::TDWDate() : Year(1900), Month(1), Day(1)
    {
    }

    TDWDate::TDWDate(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day) :
        Year(in_year), Month(in_month), Day(in_day)
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATETIME_VALUE);
        }
    }

    // Delegating to the default constructor gives the fields a valid date before the text is
    // applied.
    TDWDate::TDWDate(const quarn_wstring& in_value, bool in_throwOnError) : TDWDate()
    {
        tvs::SetFromText(*this, QU_ERR_INVALID_DATE_VALUE, in_throwOnError, in_value);
    }

    // With in_validate false the fields are kept as decoded, even if they form no date, and the
    // caller has to ask IsValid itself.
    TDWDate::TDWDate(const quarn_uint8* in_sortKeyBuff, quarn_size_t in_length, bool in_validate)
    {
        QUARN_ASSERT(in_sortKeyBuff);
        QUARN_ASSERT(in_length == TDWDate::SORTKEY_LENGTH);
        Year = tvs::GetOrderedInt16(in_sortKeyBuff);
        Month = tvs::GetBigEndian16(in_sortKeyBuff + 2);
        Day = tvs::GetBigEndian16(in_sortKeyBuff + 4);
        if (in_validate && !IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATETIME_VALUE);
        }
    }

    // The month and day make this fail IsValid; the year alone is in range. Under operator< this
    // value comes after every valid date.
    void TDWDate::SetInvalid()
    {
        Year = 32767;
        Month = 65535;
        Day = 65535;
    }

    void TDWDate::Set(const quarn_wstring& in_value, bool in_throwOnError)
    {
        const quarn_string text = tvs::ToUtf8(in_value);
        Set(text.data(), text.size(), in_throwOnError);
    }

    void TDWDate::Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError)
    {
        SupportErrorType failure = QU_ERR_MIN;
        bool failed = false;
        if (nullptr == in_value)
        {
            failure = QU_ERR_INVALID_DATE_FORMAT;
            failed = true;
        }
        else
        {
            // The sign is set aside first, so the separators are at offsets 4 and 7 for both eras:
            // "-0044-03-15" is examined as "0044-03-15".
            const bool isNegative = (in_length > 0) && ('-' == in_value[0]);
            const char* const text = in_value + (isNegative ? 1 : 0);
            // The length has to be tested first: the short-circuit keeps text[4] and text[7] from
            // being read in a shorter input.
            if ((in_length != (isNegative ? 11u : 10u)) || ('-' != text[4]) || ('-' != text[7]))
            {
                failure = QU_ERR_INVALID_DATE_FORMAT;
                failed = true;
            }
            else
            {
                if (!tvs::ReadDateFields(text, isNegative, Year, Month, Day))
                {
                    failure = QU_ERR_INVALID_DATE_VALUE;
                    failed = true;
                }
            }
        }
        if (!failed)
        {
            return;
        }
        if (in_throwOnError)
        {
            tvs::Throw(failure, in_value, in_length);
        }
        // Reached only when the caller asked for no exception; the failure then shows solely
        // through IsValid, and the error code is dropped.
        SetInvalid();
    }

    bool TDWDate::IsValid() const
    {
        return IsValid(Year, Month, Day);
    }

    bool TDWDate::IsValid(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
    {
        if (!tdd::IsYearInRange(in_year) || (in_month < 1) || (in_month > 12))
        {
            return false;
        }
        // The month is known to be 1 to 12 here, so GetDaysInMonth returns a real length and not
        // its 0 for a bad month.
        return (in_day >= 1) && (in_day <= GetDaysInMonth(in_year, in_month));
    }

    bool TDWDate::IsLeapYear(quarn_int16 in_year)
    {
        // Year -1 is tested as 0 and is leap; -5 is tested as -4 and is leap; -101 is tested as
        // -100 and is not.
        const quarn_int32 year = (in_year < 1) ? in_year + 1 : in_year;
        return (0 == year % 4) && ((0 != year % 100) || (0 == year % 400));
    }

    quarn_uint16 TDWDate::GetDaysInMonth(quarn_int16 in_year, quarn_uint16 in_month)
    {
        // Keeps the table index in bounds, since callers may pass any 16-bit month. The 0 returned
        // means no day fits.
        if ((in_month < 1) || (in_month > 12))
        {
            return 0;
        }
        return tdd::s_daysInMonth[IsLeapYear(in_year) ? 1 : 0][in_month];
    }

    quarn_string TDWDate::ToString() const
    {
        if (!IsValid())
        {
            QUARN_THROW_INVALID_OPERATION("ToString");
        }
        return ToStringUnchecked();
    }

    // Formats whatever the fields hold, without a validity test, because the error paths use it to
    // report values that are no date, such as 32767-12-32.
    quarn_string TDWDate::ToStringUnchecked() const
    {
        // The precision counts digits and not the sign, so year -44 is written as -0044.
        return FormatString("%.4d-%.2u-%.2u", static_cast<int>(Year), static_cast<unsigned>(Month),
                            static_cast<unsigned>(Day));
    }

    TDWDate& TDWDate::operator-()
    {
        Year = static_cast<quarn_int16>(-Year);
        // Changing the era can lose the leap day: 2024-02-29 turns into year -2024, which the leap
        // rule tests as -2023, so February has 28 days and the call throws.
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, ToStringUnchecked());
        }
        return *this;
    }

    namespace TDWDateDetail
    {
        // The civil date of a day count from 1970-01-01, with an astronomical
        // year: the inverse of DaysFromCivil.
        void CivilFromDays(quarn_int64 in_days, quarn_int64& out_year, quarn_int64& out_month, quarn_int64& out_day)
        {
            // Moves day 0 to March 1 of astronomical year 0, where a 400-year era of 146097 days
            // begins.
            const quarn_int64 z = in_days + 719468;
            const quarn_int64 era = ((z >= 0) ? z : z - 146096) / 146097;
            const quarn_int64 dayOfEra = z - era * 146097;
            // The three corrections take the leap days out before dividing by 365. The last one
            // matters on the final day of an era: 146096 - 100 + 4 would be 146000, which is year
            // 400, and taking off 1 more keeps it in year 399.
            const quarn_int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
            const quarn_int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
            // Inverts the 153-day month formula: day 30 gives 152 / 153 = 0 (March), and day 31
            // gives 157 / 153 = 1 (April).
            const quarn_int64 monthPrime = (5 * dayOfYear + 2) / 153;
            out_day = dayOfYear - (153 * monthPrime + 2) / 5 + 1;
            out_month = monthPrime + ((monthPrime < 10) ? 3 : -9);
            // January and February were counted with the previous March-based year, so the civil
            // year is one more.
            out_year = yearOfEra + era * 400 + ((out_month <= 2) ? 1 : 0);
        }

        // The first and last day of the valid range, from 1970-01-01.
        constexpr quarn_int64 FIRST_DAY = DaysFromCivil(MIN_YEAR + 1, 1, 1);
        constexpr quarn_int64 LAST_DAY = DaysFromCivil(MAX_YEAR, 12, 31);
    }

    // Never throws: a count out of range leaves an invalid date, and MoveDays turns that into the
    // exception.
    void TDWDate::SetFromDaysSinceEpoch(quarn_int64 in_days)
    {
        // Outside the range the result is a day past the last (or before
        // the first) of the range's end year, which is no date and is what
        // the failure reports.
        if (in_days > tdd::LAST_DAY)
        {
            Year = tdd::MAX_YEAR;
            Month = 12;
            Day = 32;
            return;
        }
        if (in_days < tdd::FIRST_DAY)
        {
            Year = tdd::MIN_YEAR;
            Month = 1;
            Day = 0;
            return;
        }
        quarn_int64 year = 0;
        quarn_int64 month = 0;
        quarn_int64 day = 0;
        tdd::CivilFromDays(in_days, year, month, day);
        // Back from astronomical years to years without 0: 0 becomes -1, and -1 becomes -2.
        Year = static_cast<quarn_int16>((year <= 0) ? year - 1 : year);
        Month = static_cast<quarn_uint16>(month);
        Day = static_cast<quarn_uint16>(day);
    }

    // Works in place and expects a valid date, which MoveDays checks beforehand; otherwise start
    // could lie past LAST_DAY and room would wrap.
    void TDWDate::AddDays(quarn_uint64 in_days)
    {
        // Day numbers count from 1899-12-30, so the offset converts to days from 1970-01-01: 25569
        // - 25569 = 0 for that date.
        const quarn_int64 start = GetDayNumber() + tdd::DAY_NUMBER_EPOCH;
        const quarn_uint64 room = static_cast<quarn_uint64>(tdd::LAST_DAY - start);
        // Comparing with room before the cast keeps the signed sum from overflowing for huge
        // counts. Any excess is reduced to one day past the end, enough for SetFromDaysSinceEpoch
        // to mark the result invalid.
        SetFromDaysSinceEpoch((in_days > room) ? tdd::LAST_DAY + 1 : start + static_cast<quarn_int64>(in_days));
    }

    void TDWDate::SubtractDays(quarn_uint64 in_days)
    {
        const quarn_int64 start = GetDayNumber() + tdd::DAY_NUMBER_EPOCH;
        const quarn_uint64 room = static_cast<quarn_uint64>(start - tdd::FIRST_DAY);
        SetFromDaysSinceEpoch((in_days > room) ? tdd::FIRST_DAY - 1 : start - static_cast<quarn_int64>(in_days));
    }

    TDWDate TDWDate::MoveDays(bool in_isForward, quarn_uint64 in_days) const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, ToStringUnchecked());
        }
        // The move is done on a copy, so this date is unchanged when the result is out of range
        // and the call throws.
        TDWDate result(*this);
        if (in_isForward)
        {
            result.AddDays(in_days);
        }
        else
        {
            result.SubtractDays(in_days);
        }
        if (!result.IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, result.ToStringUnchecked());
        }
        return result;
    }

    namespace TDWDateDetail
    {
        // The magnitude of a count, defined for the most negative one too.
        quarn_uint64 Magnitude(quarn_int64 in_count)
        {
            // Adding 1 before negating avoids signed overflow: -2^63 becomes 2^63 - 1, and the
            // final unsigned + 1 gives 2^63.
            return (in_count >= 0) ? static_cast<quarn_uint64>(in_count)
                                   : static_cast<quarn_uint64>(-(in_count + 1)) + 1;
        }
    }

    TDWDate TDWDate::operator+(quarn_int64 in_days) const
    {
        return MoveDays(in_days >= 0, tdd::Magnitude(in_days));
    }

    TDWDate TDWDate::operator-(quarn_int64 in_days) const
    {
        // The direction is the reverse of operator+: subtracting -3 moves three days forward.
        return MoveDays(in_days <= 0, tdd::Magnitude(in_days));
    }

    // Does not check validity. 1900-01-01 gives 2, and earlier dates than 1899-12-30 give negative
    // numbers.
    quarn_int64 TDWDate::GetDayNumber() const
    {
        const quarn_int64 astronomicalYear = (Year < 0) ? Year + 1 : Year;
        return tdd::DaysFromCivil(astronomicalYear, Month, Day) - tdd::DAY_NUMBER_EPOCH;
    }

    double TDWDate::operator-(const TDWDate& in_other) const
    {
        return static_cast<double>(GetDayNumber() - in_other.GetDayNumber());
    }

    namespace TDWDateDetail
    {
        // The new year after a year delta, with year 0 skipped both ways.
        quarn_int16 GetAddYearResult(quarn_int16 in_year, quarn_int64 in_delta)
        {
            if ((in_year < MIN_YEAR) || (in_year > MAX_YEAR))
            {
                TDWValueSupport::Throw(QU_ERR_DATETIME_FIELD_OVERFLOW);
            }
            quarn_int64 result = 0;
            if (__builtin_add_overflow(static_cast<quarn_int64>(in_year), in_delta, &result))
            {
                TDWValueSupport::Throw(QU_ERR_DATETIME_FIELD_OVERFLOW);
            }
            // A sum that reaches or crosses 0 moves one year further: -1 + 1 = 0 becomes 1, and 5
            // - 7 = -2 becomes -3. The adjustment cannot overflow, as the operands then had
            // opposite signs.
            if ((in_year < 0) && (result >= 0))
            {
                ++result;
            }
            else if ((in_year > 0) && (result <= 0))
            {
                --result;
            }
            // Tested after the skip, which can itself leave the range: 1 - 32769 = -32768 becomes
            // -32769 and is refused.
            if ((result < MIN_YEAR) || (result > MAX_YEAR))
            {
                TDWValueSupport::Throw(QU_ERR_DATETIME_FIELD_OVERFLOW);
            }
            return static_cast<quarn_int16>(result);
        }
    }

    void TDWDate::ClampToLastDayOfMonth()
    {
        QUARN_ASSERT(1 <= Month && 12 >= Month);
        const quarn_uint16 monthLength = GetDaysInMonth(Year, Month);
        if (Day > monthLength)
        {
            Day = monthLength;
        }
    }

    // in_yearDelta is relative, but in_month is the target month itself and must already be 1 to
    // 12.
    TDWDate TDWDate::MoveMonthsAndYears(quarn_int64 in_yearDelta, quarn_int64 in_month) const
    {
        TDWDate result(*this);
        result.Year = tdd::GetAddYearResult(Year, in_yearDelta);
        result.Month = static_cast<quarn_uint16>(in_month);
        // Has to follow both assignments, since the length of February depends on the new year:
        // 2024-02-29 plus one year becomes 2025-02-28. The cut day is not remembered, so moving
        // back gives 2024-02-28.
        result.ClampToLastDayOfMonth();
        if (!result.IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, result.ToStringUnchecked());
        }
        return result;
    }

    // in_month counts from January of this year and may lie outside 1 to 12: 13 is next January, 0
    // is last December.
    TDWDate TDWDate::MoveMonths(quarn_int64 in_month) const
    {
        if (in_month > 12)
        {
            // Shifting to a zero-based month keeps December in its own year: 24 gives one year and
            // month 12, where 24 % 12 would give month 0.
            return MoveMonthsAndYears((in_month - 1) / 12, (in_month - 1) % 12 + 1);
        }
        if (in_month <= 0)
        {
            // The quotient truncates toward zero, so in_month - 12 * q lies in -11 to 0 and adding
            // 12 gives a month of 1 to 12. For 0 this is one year back, month 12; for -12 it is
            // two years back, month 12.
            const quarn_int64 q = in_month / 12;
            return MoveMonthsAndYears(q - 1, in_month - 12 * q + 12);
        }
        return MoveMonthsAndYears(0, in_month);
    }

    TDWDate TDWDate::AddMonths(quarn_int64 in_months) const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, ToStringUnchecked());
        }
        quarn_int64 month = 0;
        if (__builtin_add_overflow(static_cast<quarn_int64>(Month), in_months, &month))
        {
            tvs::Throw(QU_ERR_DATETIME_FIELD_OVERFLOW);
        }
        return MoveMonths(month);
    }

    TDWDate TDWDate::SubtractMonths(quarn_int64 in_months) const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, ToStringUnchecked());
        }
        quarn_int64 month = 0;
        // Subtracts directly instead of negating the count, because the most negative count has no
        // positive counterpart.
        if (__builtin_sub_overflow(static_cast<quarn_int64>(Month), in_months, &month))
        {
            tvs::Throw(QU_ERR_DATETIME_FIELD_OVERFLOW);
        }
        return MoveMonths(month);
    }

    TDWDate TDWDate::AddYears(quarn_int64 in_years) const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, ToStringUnchecked());
        }
        return MoveMonthsAndYears(in_years, Month);
    }

    TDWDate TDWDate::SubtractYears(quarn_int64 in_years) const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATE_VALUE, ToStringUnchecked());
        }
        // This count cannot be negated in 64 bits, so it is refused before the negation below.
        if (QUARN_INT64_MIN == in_years)
        {
            tvs::Throw(QU_ERR_DATETIME_FIELD_OVERFLOW);
        }
        return MoveMonthsAndYears(-in_years, Month);
    }

    // Compares the raw fields without a validity test, so two dates marked by SetInvalid are
    // equal.
    bool TDWDate::operator==(const TDWDate& in_other) const
    {
        return std::tie(Year, Month, Day) == std::tie(in_other.Year, in_other.Month, in_other.Day);
    }

    bool TDWDate::operator<(const TDWDate& in_other) const
    {
        return std::tie(Year, Month, Day) < std::tie(in_other.Year, in_other.Month, in_other.Day);
    }

    // Year, month and day go from most to least significant, the same precedence as operator<. The
    // offsets 0, 2 and 4 must stay in step with the constructor that reads a sort key.
    quarn_size_t TDWDate::GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const
    {
        QUARN_ASSERT(io_buffer);
        QUARN_ASSERT(in_length >= TDWDate::SORTKEY_LENGTH);
        tvs::PutOrderedInt16(io_buffer, Year);
        tvs::PutBigEndian16(io_buffer + 2, Month);
        tvs::PutBigEndian16(io_buffer + 4, Day);
        return SORTKEY_LENGTH;
    }

    quarn_uint64 TDWDate::Hash(const TDWDate& in_value, quarn_uint32 in_seed)
    {
        // The hash covers exactly the three fields that operator== compares, so equal dates with
        // the same seed hash alike.
        quarn_uint8 bytes[6];
        tvs::PutLittleEndian16(bytes, static_cast<quarn_uint16>(in_value.Year));
        tvs::PutLittleEndian16(bytes + 2, in_value.Month);
        tvs::PutLittleEndian16(bytes + 4, in_value.Day);
        return DSIBinaryHasher::Hash(bytes, sizeof(bytes), in_seed);
    }
}
}
