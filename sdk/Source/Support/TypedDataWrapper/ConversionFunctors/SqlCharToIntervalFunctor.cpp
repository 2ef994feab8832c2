// Interval text: the bare-value readers, the literal parse around them, and
// the carry of the fields read into the fields of a C interval type.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/quarn_pow.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>
#include <new>

namespace Quarn
{
namespace Support
{
    namespace SqlCharToIntervalDetail
    {
        // Each bit equals 1u << field in ParseDayTimeIntervalValue, so the two must change
        // together. REQUIRED_FIELDS holds sums of them: 15 is day to second, 12 is minute and
        // second. For the year and month kinds, 1 stands for the year and 2 for the month instead.
        constexpr quarn_uint32 DAY_FIELD = 1;
        constexpr quarn_uint32 HOUR_FIELD = 2;
        constexpr quarn_uint32 MINUTE_FIELD = 4;
        constexpr quarn_uint32 SECOND_FIELD = 8;

        /// The fields a literal of each kind must hold, by IntervalLiteralType.
        constexpr quarn_uint32 REQUIRED_FIELDS[13] = { 2, 1, 3, 1, 2, 4, 8, 3, 7, 15, 6, 14, 12 };

        // Compares with ASCII digits directly, so the locale has no effect and a negative char
        // value is harmless.
        bool IsDigit(char in_char)
        {
            return (in_char >= '0') && (in_char <= '9');
        }

        // The sign tells on which side of the range the value lies. PostIntervalResult turns the
        // negative status into "below" and the positive one into "above".
        IntervalStatus TooLong(bool in_isNegative)
        {
            return in_isNegative ? INTERVAL_LEADING_TOO_LONG_NEGATIVE : INTERVAL_LEADING_TOO_LONG_POSITIVE;
        }

        // Dropping digits moves a value towards zero, so the sign decides whether the stored value
        // lies above or below the one in the text.
        IntervalStatus Cut(bool in_isNegative)
        {
            return in_isNegative ? INTERVAL_CUT_NEGATIVE : INTERVAL_CUT_POSITIVE;
        }

        /// Reads digits at io_position: at most in_maxDigits of them (the
        /// leading field 9, the others 2). 0 when none, -1 when one more
        /// digit follows, else the digit count.
        int ReadNumber(const char* in_text, quarn_int32 in_length, quarn_int32& io_position, int in_maxDigits,
                       quarn_uint32& out_value)
        {
            out_value = 0;
            int digits = 0;
            while ((io_position < in_length) && IsDigit(in_text[io_position]))
            {
                // The limit is checked before the digit is consumed, so io_position stays on the
                // surplus digit. With at most nine digits the value ends at 999999999 and cannot
                // overflow 32 bits.
                if (digits == in_maxDigits)
                {
                    return -1;
                }
                out_value = out_value * 10u + static_cast<quarn_uint32>(in_text[io_position] - '0');
                ++digits;
                ++io_position;
            }
            return digits;
        }

        /// The kind of a C interval type id, and its ODBC interval code.
        quarn_int32 GetKind(int in_cTypeId)
        {
            switch (in_cTypeId)
            {
                case TDW_C_INTERVAL_DAY: return INTERVAL_LITERAL_DAY;
                case TDW_C_INTERVAL_DAY_TO_HOUR: return INTERVAL_LITERAL_DAY_TO_HOUR;
                case TDW_C_INTERVAL_DAY_TO_MINUTE: return INTERVAL_LITERAL_DAY_TO_MINUTE;
                case TDW_C_INTERVAL_DAY_TO_SECOND: return INTERVAL_LITERAL_DAY_TO_SECOND;
                case TDW_C_INTERVAL_HOUR: return INTERVAL_LITERAL_HOUR;
                case TDW_C_INTERVAL_HOUR_TO_MINUTE: return INTERVAL_LITERAL_HOUR_TO_MINUTE;
                case TDW_C_INTERVAL_HOUR_TO_SECOND: return INTERVAL_LITERAL_HOUR_TO_SECOND;
                case TDW_C_INTERVAL_MINUTE: return INTERVAL_LITERAL_MINUTE;
                case TDW_C_INTERVAL_MINUTE_TO_SECOND: return INTERVAL_LITERAL_MINUTE_TO_SECOND;
                case TDW_C_INTERVAL_MONTH: return INTERVAL_LITERAL_MONTH;
                case TDW_C_INTERVAL_SECOND: return INTERVAL_LITERAL_SECOND;
                case TDW_C_INTERVAL_YEAR: return INTERVAL_LITERAL_YEAR;
                // Each id not listed above ends here, so a new interval type needs its own case or
                // it is treated as year to month.
                default: return INTERVAL_LITERAL_YEAR_TO_MONTH;
            }
        }

        // The code is stored as interval_type, by which the application knows which fields of the
        // structure to read. As in GetKind, the default catches each kind that is not listed.
        SQLINTERVAL GetIntervalCode(quarn_int32 in_kind)
        {
            switch (in_kind)
            {
                case INTERVAL_LITERAL_YEAR: return SQL_IS_YEAR;
                case INTERVAL_LITERAL_MONTH: return SQL_IS_MONTH;
                case INTERVAL_LITERAL_DAY: return SQL_IS_DAY;
                case INTERVAL_LITERAL_HOUR: return SQL_IS_HOUR;
                case INTERVAL_LITERAL_MINUTE: return SQL_IS_MINUTE;
                case INTERVAL_LITERAL_SECOND: return SQL_IS_SECOND;
                case INTERVAL_LITERAL_YEAR_TO_MONTH: return SQL_IS_YEAR_TO_MONTH;
                case INTERVAL_LITERAL_DAY_TO_HOUR: return SQL_IS_DAY_TO_HOUR;
                case INTERVAL_LITERAL_DAY_TO_MINUTE: return SQL_IS_DAY_TO_MINUTE;
                case INTERVAL_LITERAL_DAY_TO_SECOND: return SQL_IS_DAY_TO_SECOND;
                case INTERVAL_LITERAL_HOUR_TO_MINUTE: return SQL_IS_HOUR_TO_MINUTE;
                case INTERVAL_LITERAL_HOUR_TO_SECOND: return SQL_IS_HOUR_TO_SECOND;
                default: return SQL_IS_MINUTE_TO_SECOND;
            }
        }

        // Separates the two families of intervals. Months have no fixed number of days, so nothing
        // is carried between them, and each family has its own reader, carry function and union
        // member.
        bool IsYearMonthKind(quarn_int32 in_kind)
        {
            return (INTERVAL_LITERAL_YEAR == in_kind) || (INTERVAL_LITERAL_MONTH == in_kind) ||
                   (INTERVAL_LITERAL_YEAR_TO_MONTH == in_kind);
        }

        // Only these kinds can store a fraction. FoldIntervalText sends them through
        // ParseWithSeconds; for the other kinds a non-zero fraction makes the carry inexact.
        bool HasSeconds(quarn_int32 in_kind)
        {
            return (INTERVAL_LITERAL_SECOND == in_kind) || (INTERVAL_LITERAL_DAY_TO_SECOND == in_kind) ||
                   (INTERVAL_LITERAL_HOUR_TO_SECOND == in_kind) || (INTERVAL_LITERAL_MINUTE_TO_SECOND == in_kind);
        }

        /// Parses the literal in io_parser (made on first use); false when the
        /// text is no literal.
        bool ParseLiteral(const char* in_text, quarn_int32 in_length, AutoPtr<IntervalParser>& io_parser,
                          IntervalData& out_data)
        {
            // The caller holds the parser and can pass it in again, so later literals reuse the
            // same one.
            if (io_parser.IsNull())
            {
                io_parser.Reset(new IntervalParser());
            }
            try
            {
                // The cast needs a length that is not negative. Both callers see to that: they
                // first search for an apostrophe in a length clamped at 0, so a negative length
                // never gets here. A literal without a value counts as no literal, because the
                // callers dereference m_value.
                return io_parser->Parse(in_text, static_cast<quarn_size_t>(in_length), out_data) &&
                       out_data.m_value.has_value();
            }
            catch (const quarn_wstring&)
            {
                // The parser could not grow its stack.
                throw std::bad_alloc();
            }
        }

        /// Cuts a fraction that stands for more than in_places places.
        IntervalStatus ReduceFraction(quarn_uint32& io_fraction, quarn_uint32& io_places, quarn_uint32 in_places,
                                      bool in_isNegative)
        {
            // The fraction is a whole number that stands for io_places decimal places. 123456 with
            // 6 places cut to 3 is divided by 1000 and becomes 123 with 3 places. A zero fraction
            // returns early and leaves io_places as it was.
            if ((0 == io_fraction) || (io_places <= in_places))
            {
                return INTERVAL_OK;
            }
            const quarn_uint64 divisor = quarn_pow10(static_cast<quarn_int32>(io_places - in_places));
            io_fraction = static_cast<quarn_uint32>(io_fraction / divisor);
            io_places = in_places;
            return Cut(in_isNegative);
        }

        /// The fields of an interval before they are written, in 64 bits so
        /// that a carry beyond 32 bits is seen.
        struct Carried
        {
            // The members go by position within the kind, not by unit. For day to second they are
            // day, hour, minute and second; for minute to second m_leading holds the minutes and
            // m_second the seconds.
            quarn_uint64 m_leading = 0;
            quarn_uint64 m_second = 0;
            quarn_uint64 m_third = 0;
            quarn_uint64 m_fourth = 0;
            // False when the kind has no field for a part that is not zero. It is read only for
            // kinds without seconds; for the others the value set in a shared case has no effect.
            bool m_isExact = true;
        };

        // Re-expresses the fields read in the units of the target kind, from the smallest unit
        // upwards. The operands are widened first because the products outgrow 32 bits: 49711 days
        // are 4295030400 seconds. The fraction is not carried; it only takes part in m_isExact.
        Carried CarryDayTime(const DayTimeIntervalFields& in_fields, quarn_int32 in_kind)
        {
            const quarn_uint64 d = in_fields.m_day;
            const quarn_uint64 h = in_fields.m_hour;
            const quarn_uint64 m = in_fields.m_minute;
            const quarn_uint64 s = in_fields.m_second;
            const bool noFraction = (0 == in_fields.m_fraction);
            Carried carried;
            switch (in_kind)
            {
                case INTERVAL_LITERAL_DAY:
                    // Dividing each field on its own loses no carry, because the readers let only
                    // the leading field exceed its range. "36:00" has h = 36, which gives 1 day;
                    // the remainder of 12 hours makes the result inexact.
                    carried.m_leading = d + h / 24 + m / 1440 + s / 86400;
                    carried.m_isExact = (0 == h % 24) && (0 == m % 1440) && (0 == s % 86400) && noFraction;
                    break;
                case INTERVAL_LITERAL_HOUR:
                    // "1 12:30" gives 24 + 12 = 36 hours, and the 30 minutes left over make it
                    // inexact.
                    carried.m_leading = 24 * d + h + m / 60 + s / 3600;
                    carried.m_isExact = (0 == m % 60) && (0 == s % 3600) && noFraction;
                    break;
                case INTERVAL_LITERAL_MINUTE:
                    carried.m_leading = 1440 * d + 60 * h + m + s / 60;
                    carried.m_isExact = (0 == s % 60) && noFraction;
                    break;
                case INTERVAL_LITERAL_DAY_TO_HOUR:
                {
                    // The hours are summed before they are split, so that an excess moves into the
                    // days: "30:15" becomes 1 day and 6 hours, inexact because of the 15 minutes.
                    const quarn_uint64 hours = h + m / 60 + s / 3600;
                    carried.m_leading = d + hours / 24;
                    carried.m_second = hours % 24;
                    carried.m_isExact = (0 == m % 60) && (0 == s % 3600) && noFraction;
                    break;
                }
                case INTERVAL_LITERAL_DAY_TO_MINUTE:
                case INTERVAL_LITERAL_DAY_TO_SECOND:
                {
                    // Each unit hands its excess to the next larger one, so the order of these
                    // lines matters. "90.5" is read as 90 seconds: minutes is 1, hours is 0, and
                    // the fields become 0 days, 0 hours, 1 minute and 30 seconds. The seconds are
                    // filled in for day to minute too; WriteCarried clears them.
                    const quarn_uint64 minutes = m + s / 60;
                    const quarn_uint64 hours = h + minutes / 60;
                    carried.m_leading = d + hours / 24;
                    carried.m_second = hours % 24;
                    carried.m_third = minutes % 60;
                    carried.m_fourth = s % 60;
                    carried.m_isExact = (0 == s % 60) && noFraction;
                    break;
                }
                case INTERVAL_LITERAL_HOUR_TO_MINUTE:
                case INTERVAL_LITERAL_HOUR_TO_SECOND:
                {
                    const quarn_uint64 minutes = m + s / 60;
                    // Hours are the leading field here and have no upper limit of 24, so days are
                    // folded into them: "1 02:03:04" becomes 26 hours, 3 minutes and 4 seconds.
                    carried.m_leading = 24 * d + h + minutes / 60;
                    carried.m_second = minutes % 60;
                    carried.m_third = s % 60;
                    carried.m_isExact = (0 == s % 60) && noFraction;
                    break;
                }
                case INTERVAL_LITERAL_MINUTE_TO_SECOND:
                    // "1 02:03:04" becomes 1440 + 120 + 3 = 1563 minutes and 4 seconds. Nothing
                    // but the fraction is left over, and that is kept apart.
                    carried.m_leading = 1440 * d + 60 * h + m + s / 60;
                    carried.m_second = s % 60;
                    break;
                default:
                    // This is the second kind: days, hours and minutes all turn into seconds, so
                    // "1 00:01" gives 86460.
                    carried.m_leading = 86400 * d + 3600 * h + 60 * m + s;
                    break;
            }
            return carried;
        }

        // For a month kind, a single number is already a count of months, while "2-3" gives 12 * 2
        // + 3 = 27. For a year kind, text with a month part counts as inexact because the month is
        // left out. A single number read for year to month gives that many years and 0 months.
        Carried CarryYearMonth(const YearMonthIntervalFields& in_fields, quarn_int32 in_kind)
        {
            Carried carried;
            if (INTERVAL_LITERAL_MONTH == in_kind)
            {
                carried.m_leading = in_fields.m_isSingleNumber
                    ? in_fields.m_first
                    : 12 * static_cast<quarn_uint64>(in_fields.m_first) + in_fields.m_month;
            }
            else
            {
                carried.m_leading = in_fields.m_first;
                carried.m_second = in_fields.m_month;
                carried.m_isExact = (INTERVAL_LITERAL_YEAR_TO_MONTH == in_kind) || in_fields.m_isSingleNumber;
            }
            return carried;
        }

        // Leading precisions are limits on decimal digits: 1563 has 4, so it fits a precision of 4
        // but not of 3.
        quarn_uint32 DigitsOf(quarn_uint64 in_value)
        {
            return NumberConverter::GetNumberOfDigits(in_value);
        }

        /// Hour below 24, minute and second below 60, month below 12, the
        /// leading field at most 999999999.
        bool AreValid(const Carried& in_carried, quarn_int32 in_kind)
        {
            // The readers accept at most nine digits, but a carry into smaller units can go
            // beyond: 50000000 days are 1200000000 hours. This check also keeps the later casts to
            // 32 bits from losing anything.
            if (in_carried.m_leading > 999999999u)
            {
                return false;
            }
            switch (in_kind)
            {
                case INTERVAL_LITERAL_YEAR_TO_MONTH:
                    return in_carried.m_second < 12;
                case INTERVAL_LITERAL_DAY_TO_HOUR:
                case INTERVAL_LITERAL_DAY_TO_MINUTE:
                case INTERVAL_LITERAL_DAY_TO_SECOND:
                    // One test serves three kinds because members that a kind does not use keep
                    // their initial 0 and pass.
                    return (in_carried.m_second < 24) && (in_carried.m_third < 60) && (in_carried.m_fourth < 60);
                case INTERVAL_LITERAL_HOUR_TO_MINUTE:
                case INTERVAL_LITERAL_HOUR_TO_SECOND:
                case INTERVAL_LITERAL_MINUTE_TO_SECOND:
                    return (in_carried.m_second < 60) && (in_carried.m_third < 60);
                default:
                    return true;
            }
        }

        // Expects a zeroed structure and a value that AreValid accepted. It sets the type, the
        // sign and the members that belong to the kind; the others keep what the caller put there.
        // The sign is held apart, so the fields are magnitudes.
        void WriteCarried(const FoldedInterval& in_carried, quarn_int32 in_kind, SQL_INTERVAL_STRUCT& io_interval)
        {
            const bool in_isNegative = in_carried.m_isNegative;
            const quarn_uint32 in_fraction = in_carried.m_fraction;
            io_interval.interval_type = GetIntervalCode(in_kind);
            io_interval.interval_sign = in_isNegative ? SQL_TRUE : SQL_FALSE;
            const SQLUINTEGER leading = static_cast<SQLUINTEGER>(in_carried.m_leading);
            const SQLUINTEGER second = static_cast<SQLUINTEGER>(in_carried.m_second);
            const SQLUINTEGER third = static_cast<SQLUINTEGER>(in_carried.m_third);
            // year_month and day_second share storage in the union. This reference must therefore
            // not be written through for the year and month kinds.
            auto& dayTime = io_interval.intval.day_second;
            switch (in_kind)
            {
                case INTERVAL_LITERAL_YEAR: io_interval.intval.year_month.year = leading; break;
                case INTERVAL_LITERAL_MONTH: io_interval.intval.year_month.month = leading; break;
                case INTERVAL_LITERAL_YEAR_TO_MONTH:
                    io_interval.intval.year_month.year = leading;
                    io_interval.intval.year_month.month = second;
                    break;
                case INTERVAL_LITERAL_DAY: dayTime.day = leading; break;
                case INTERVAL_LITERAL_HOUR: dayTime.hour = leading; break;
                case INTERVAL_LITERAL_MINUTE: dayTime.minute = leading; break;
                case INTERVAL_LITERAL_SECOND: dayTime.second = leading; break;
                case INTERVAL_LITERAL_DAY_TO_HOUR:
                    dayTime.day = leading;
                    dayTime.hour = second;
                    break;
                case INTERVAL_LITERAL_DAY_TO_MINUTE:
                case INTERVAL_LITERAL_DAY_TO_SECOND:
                    dayTime.day = leading;
                    dayTime.hour = second;
                    dayTime.minute = third;
                    dayTime.second = static_cast<SQLUINTEGER>(in_carried.m_fourth);
                    break;
                case INTERVAL_LITERAL_HOUR_TO_MINUTE:
                case INTERVAL_LITERAL_HOUR_TO_SECOND:
                    dayTime.hour = leading;
                    dayTime.minute = second;
                    dayTime.second = third;
                    break;
                default:
                    dayTime.minute = leading;
                    dayTime.second = second;
                    break;
            }
            if (HasSeconds(in_kind))
            {
                dayTime.fraction = in_fraction;
            }
            else if (INTERVAL_LITERAL_DAY_TO_MINUTE == in_kind)
            {
                // The case shared with day to second has stored the leftover seconds; this kind
                // has no such field, so they are taken out again.
                dayTime.second = 0;
            }
        }
    }

    using namespace SqlCharToIntervalDetail;

    // Reads a value without qualifier, such as "1 02:03:04.5". It looks ahead to find which unit
    // comes first, reads field after field with the separator due after each, and finally relabels
    // short values to suit in_kind. The caller must pass fresh fields, because the bits in
    // m_fields are only ever added. On an error the fields may be partly filled, but the sign is
    // set.
    IntervalStatus IntervalTextConversion::ParseDayTimeIntervalValue(const char* in_text, quarn_int32 in_length,
                                                                     DayTimeIntervalFields& io_fields,
                                                                     quarn_int32 in_kind,
                                                                     quarn_int16 in_fractionalPrecision)
    {
        const char* text = in_text;
        // A negative length is treated as empty text, which ends as malformed below.
        quarn_size_t rest = static_cast<quarn_size_t>((in_length < 0) ? 0 : in_length);
        // The result is negated because true stands for a value without a minus sign. The code
        // below goes on with text and rest as this call leaves them.
        io_fields.m_isNegative = !ConversionUtilities::ParseLeadingSign(text, rest);
        quarn_int32 length = static_cast<quarn_int32>(rest);
        while ((0 < length) && (' ' == text[length - 1]))
        {
            --length;
        }
        if (0 == length)
        {
            return INTERVAL_MALFORMED;
        }
        // The first field: what follows the leading run of digits tells.
        quarn_int32 probe = 0;
        while ((probe < length) && IsDigit(text[probe]))
        {
            ++probe;
        }
        int field = 0; // 0 day, 1 hour, 2 minute, 3 second
        // A number that stands alone is taken as days for now, whatever the kind; the block at the
        // end moves it to the unit that in_kind asks for.
        if ((probe == length) || (' ' == text[probe]))
        {
            field = 0;
        }
        else if ('.' == text[probe])
        {
            // A point directly after the first number can only follow seconds, as in "12.5".
            field = 3;
        }
        else if (':' == text[probe])
        {
            ++probe;
            while ((probe < length) && IsDigit(text[probe]))
            {
                ++probe;
            }
            // The second number decides. In "10:20.5" a point follows it, so the pair is minutes
            // and seconds. "10:20" and "10:20:30" start with hours; the first of them may be
            // relabelled at the end.
            field = ((probe < length) && ('.' == text[probe])) ? 2 : 1;
        }
        else
        {
            return INTERVAL_MALFORMED;
        }
        // separators[i] is the character that must follow field i, and targets[i] is where that
        // field is stored. Both are indexed like the bits of m_fields.
        static constexpr char separators[4] = { ' ', ':', ':', '.' };
        quarn_uint32* const targets[4] = { &io_fields.m_day, &io_fields.m_hour, &io_fields.m_minute,
                                           &io_fields.m_second };
        quarn_int32 position = 0;
        bool isLeading = true;
        bool hasFraction = false;
        for (; field < 4; ++field)
        {
            quarn_uint32 value = 0;
            const int digits = ReadNumber(text, length, position, isLeading ? 9 : 2, value);
            // Only an overlong leading field gets a status of its own, which is later posted as an
            // interval field overflow. A third digit in a later field is a syntax error: "1 002"
            // is malformed.
            if (digits < 0)
            {
                return isLeading ? TooLong(io_fields.m_isNegative) : INTERVAL_MALFORMED;
            }
            if (0 == digits)
            {
                return INTERVAL_MALFORMED;
            }
            // A later field within its range: '1 24' is no interval text,
            // neither carried into two days nor read as a day and 24 hours.
            static constexpr quarn_uint32 limits[4] = { 0, 24, 60, 60 };
            // The leading field has no such limit, which is why "36:00" is accepted. The entry for
            // days is not used, since days can only come first.
            if (!isLeading && (value >= limits[field]))
            {
                return INTERVAL_MALFORMED;
            }
            *targets[field] = value;
            io_fields.m_fields |= (1u << field);
            isLeading = false;
            // The text may stop after any field; "1 02" leaves minutes and seconds at their
            // initial values and their bits unset.
            if (position == length)
            {
                break;
            }
            if (separators[field] != text[position])
            {
                return INTERVAL_MALFORMED;
            }
            ++position;
            // A separator may end the text: "12." is read as 12 seconds with no fraction.
            if (position == length)
            {
                break;
            }
            if (3 == field)
            {
                // The fraction: up to nine digits.
                quarn_uint32 fraction = 0;
                int digits = 0;
                // Nine digits are the most that surely fit into 32 bits.
                while ((position < length) && IsDigit(text[position]) && (digits < 9))
                {
                    fraction = fraction * 10u + static_cast<quarn_uint32>(text[position] - '0');
                    ++digits;
                    ++position;
                }
                // Something is left after the fraction's digits. If it is digits to the end, the
                // text is well formed but too fine and gets its own status; any other character
                // makes it malformed.
                if (position < length)
                {
                    for (quarn_int32 i = position; i < length; ++i)
                    {
                        if (!IsDigit(text[i]))
                        {
                            return INTERVAL_MALFORMED;
                        }
                    }
                    return INTERVAL_FRACTION_TOO_LONG;
                }
                if (0 == digits)
                {
                    return INTERVAL_MALFORMED;
                }
                // The digits are padded to the precision so that the number has a known scale:
                // ".5" at precision 3 becomes 500 with 3 places, and ".05" becomes 50. More digits
                // than the precision are kept with their own count, as 1234 with 4 places for
                // ".1234", and are left for ReduceFraction to cut.
                const quarn_int32 precision = (in_fractionalPrecision < 0) ? 0 : in_fractionalPrecision;
                if (digits < precision)
                {
                    fraction = static_cast<quarn_uint32>(fraction * quarn_pow10(precision - digits));
                }
                io_fields.m_fraction = fraction;
                io_fields.m_fractionPlaces = static_cast<quarn_uint32>((digits > precision) ? digits : precision);
                hasFraction = true;
                break;
            }
        }
        if (position < length && !hasFraction)
        {
            return INTERVAL_MALFORMED;
        }
        // A value with a fraction needs no relabelling, because the point has already fixed which
        // field holds the seconds.
        if (!hasFraction)
        {
            // A value read into other fields than the kind has moves to its fields.
            const bool toHour = (INTERVAL_LITERAL_HOUR == in_kind) || (INTERVAL_LITERAL_HOUR_TO_MINUTE == in_kind) ||
                                (INTERVAL_LITERAL_HOUR_TO_SECOND == in_kind);
            const bool toMinute =
                (INTERVAL_LITERAL_MINUTE == in_kind) || (INTERVAL_LITERAL_MINUTE_TO_SECOND == in_kind);
            const bool toMinuteAndSecond =
                (INTERVAL_LITERAL_SECOND == in_kind) || (INTERVAL_LITERAL_MINUTE_TO_SECOND == in_kind);
            // "5" was stored as 5 days. For hour, minute or second kinds, and for those that lead
            // with hours or minutes, it becomes 5 of that unit. The kinds that lead with days give
            // no target, so the value stays where it is.
            if (DAY_FIELD == io_fields.m_fields)
            {
                quarn_uint32* single = toHour ? &io_fields.m_hour
                                       : toMinute ? &io_fields.m_minute
                                       : (INTERVAL_LITERAL_SECOND == in_kind) ? &io_fields.m_second
                                                                              : nullptr;
                if (nullptr != single)
                {
                    *single = io_fields.m_day;
                    io_fields.m_day = 0;
                    io_fields.m_fields = toHour ? HOUR_FIELD : (toMinute ? MINUTE_FIELD : SECOND_FIELD);
                }
            }
            else if (((HOUR_FIELD | MINUTE_FIELD) == io_fields.m_fields) && toMinuteAndSecond)
            {
                // "10:20" was read as hours and minutes; here it becomes 10 minutes and 20
                // seconds. The seconds must be taken from m_minute before m_minute is overwritten.
                io_fields.m_second = io_fields.m_minute;
                io_fields.m_minute = io_fields.m_hour;
                io_fields.m_hour = 0;
                io_fields.m_fields = MINUTE_FIELD | SECOND_FIELD;
            }
        }
        return INTERVAL_OK;
    }

    // Accepts a single number or the form "2-3" with years and months. Like the day and time
    // reader, it takes the sign first and drops trailing blanks. Fresh fields are required here
    // too, since not every path sets m_isSingleNumber.
    IntervalStatus IntervalTextConversion::ParseYearMonthIntervalValue(const char* in_text, quarn_int32 in_length,
                                                                       YearMonthIntervalFields& io_fields,
                                                                       quarn_int32 in_kind)
    {
        const char* text = in_text;
        quarn_size_t rest = static_cast<quarn_size_t>((in_length < 0) ? 0 : in_length);
        io_fields.m_isNegative = !ConversionUtilities::ParseLeadingSign(text, rest);
        quarn_int32 length = static_cast<quarn_int32>(rest);
        while ((0 < length) && (' ' == text[length - 1]))
        {
            --length;
        }
        quarn_int32 position = 0;
        const int digits = ReadNumber(text, length, position, 9, io_fields.m_first);
        if (digits < 0)
        {
            return TooLong(io_fields.m_isNegative);
        }
        if (0 == digits)
        {
            return INTERVAL_MALFORMED;
        }
        if (position == length)
        {
            io_fields.m_month = 0;
            // A lone number counts as months for a month kind and as years otherwise. It stays in
            // m_first in both cases; only the bit differs. m_isSingleNumber keeps its initial
            // value.
            io_fields.m_fields = (INTERVAL_LITERAL_MONTH == in_kind) ? 2 : 1;
            return INTERVAL_OK;
        }
        if ('-' != text[position])
        {
            return INTERVAL_MALFORMED;
        }
        ++position;
        // The comparison with 0 refuses both a missing month and one of three or more digits.
        // "2-11" passes, while "2-12", "2-" and "2-3x" are malformed.
        if ((ReadNumber(text, length, position, 2, io_fields.m_month) <= 0) || (position != length) ||
            (io_fields.m_month > 11))
        {
            return INTERVAL_MALFORMED;
        }
        io_fields.m_fields = 3;
        io_fields.m_isSingleNumber = false;
        return INTERVAL_OK;
    }

    // Reads either a full literal, with a value in apostrophes and a qualifier, or a bare value.
    // For a literal the parser takes the parts apart, the bare reader reads the quoted value, and
    // the result must then match in_kind. A bare value skips that match, so "1 02" is accepted for
    // day to second although a literal with that value is not.
    IntervalStatus IntervalTextConversion::ParseDayTimeIntervalLiteral(const char* in_text, quarn_int32 in_length,
                                                                       DayTimeIntervalFields& out_fields,
                                                                       quarn_int32 in_kind,
                                                                       AutoPtr<IntervalParser>& io_parser,
                                                                       quarn_int16 in_fractionalPrecision)
    {
        out_fields = DayTimeIntervalFields();
        IntervalData literal;
        const quarn_size_t length = static_cast<quarn_size_t>((in_length < 0) ? 0 : in_length);
        // The search for an apostrophe spares bare values the parser, which is not even created
        // for them. If the parser refuses the text, the whole of it is tried as a bare value.
        if ((nullptr == std::memchr(in_text, '\'', length)) || !ParseLiteral(in_text, in_length, io_parser, literal))
        {
            return ParseDayTimeIntervalValue(in_text, in_length, out_fields, in_kind, in_fractionalPrecision);
        }
        out_fields.m_leadingPrecision = literal.m_leadingPrecision;
        out_fields.m_isLeadingPrecisionSet = literal.m_isLeadingPrecisionSet;
        out_fields.m_fractionalPrecision = literal.m_fractionalPrecision;
        out_fields.m_isFractionalPrecisionSet = literal.m_isFractionalPrecisionSet;
        const std::string_view value = *literal.m_value;
        // The reader gets the literal's own kind, so a short value is relabelled by the literal's
        // qualifier and not by the target. A fractional precision stated in the literal takes
        // precedence over the caller's.
        IntervalStatus status = ParseDayTimeIntervalValue(
            value.data(), static_cast<quarn_int32>(value.size()), out_fields, literal.m_type,
            literal.m_isFractionalPrecisionSet ? static_cast<quarn_int16>(literal.m_fractionalPrecision)
                                               : in_fractionalPrecision);
        // A sign inside the apostrophes negates the value as the one before
        // them does; two minus signs make it positive.
        out_fields.m_isNegative = (out_fields.m_isNegative != literal.m_isNegative);
        if ((INTERVAL_LEADING_TOO_LONG_NEGATIVE == status) || (INTERVAL_LEADING_TOO_LONG_POSITIVE == status))
        {
            status = TooLong(out_fields.m_isNegative);
        }
        // The literal must be of the requested kind and hold exactly its fields: day to second
        // needs 15, while "1 02" sets only 1 + 2 = 3. A negative kind has to be refused before it
        // is used as an index.
        if ((literal.m_type != in_kind) || (in_kind < 0) || (out_fields.m_fields != REQUIRED_FIELDS[in_kind]))
        {
            return INTERVAL_MALFORMED;
        }
        // Only fields after the leading one of a kind are limited. 36 hours are valid in an hour
        // to minute literal but not in a day to hour one.
        const bool hourOut = (out_fields.m_hour > 23) && ((INTERVAL_LITERAL_DAY_TO_HOUR == in_kind) ||
                                                          (INTERVAL_LITERAL_DAY_TO_MINUTE == in_kind) ||
                                                          (INTERVAL_LITERAL_DAY_TO_SECOND == in_kind));
        const bool minuteOut = (out_fields.m_minute > 59) && ((INTERVAL_LITERAL_DAY_TO_MINUTE == in_kind) ||
                                                              (INTERVAL_LITERAL_DAY_TO_SECOND == in_kind) ||
                                                              (INTERVAL_LITERAL_HOUR_TO_MINUTE == in_kind) ||
                                                              (INTERVAL_LITERAL_HOUR_TO_SECOND == in_kind));
        const bool secondOut = (out_fields.m_second > 59) && ((INTERVAL_LITERAL_DAY_TO_SECOND == in_kind) ||
                                                              (INTERVAL_LITERAL_HOUR_TO_SECOND == in_kind) ||
                                                              (INTERVAL_LITERAL_MINUTE_TO_SECOND == in_kind));
        if (hourOut || minuteOut || secondOut)
        {
            return INTERVAL_MALFORMED;
        }
        return status;
    }

    // The year and month counterpart: the same two routes, but with no fraction and no range tests
    // of its own, as the bare reader already limits the month to 11.
    IntervalStatus IntervalTextConversion::ParseYearMonthIntervalLiteral(const char* in_text, quarn_int32 in_length,
                                                                         YearMonthIntervalFields& out_fields,
                                                                         quarn_int32 in_kind,
                                                                         AutoPtr<IntervalParser>& io_parser)
    {
        // The reset gives m_fields, m_isSingleNumber and the precision flags the initial values
        // that the reader and the callers rely on.
        out_fields = YearMonthIntervalFields();
        IntervalData literal;
        const quarn_size_t length = static_cast<quarn_size_t>((in_length < 0) ? 0 : in_length);
        if ((nullptr == std::memchr(in_text, '\'', length)) || !ParseLiteral(in_text, in_length, io_parser, literal))
        {
            return ParseYearMonthIntervalValue(in_text, in_length, out_fields, in_kind);
        }
        out_fields.m_leadingPrecision = literal.m_leadingPrecision;
        out_fields.m_isLeadingPrecisionSet = literal.m_isLeadingPrecisionSet;
        const std::string_view value = *literal.m_value;
        IntervalStatus status =
            ParseYearMonthIntervalValue(value.data(), static_cast<quarn_int32>(value.size()), out_fields,
                                        literal.m_type);
        // The two signs combine as in the day and time literal: one minus negates, two cancel out.
        out_fields.m_isNegative = (out_fields.m_isNegative != literal.m_isNegative);
        if ((INTERVAL_LEADING_TOO_LONG_NEGATIVE == status) || (INTERVAL_LEADING_TOO_LONG_POSITIVE == status))
        {
            status = TooLong(out_fields.m_isNegative);
        }
        // Year to month needs both bits, so a literal of that kind with the value "5" is
        // malformed, whereas a bare "5" is read as 5 years.
        if ((literal.m_type != in_kind) || (in_kind < 0) || (out_fields.m_fields != REQUIRED_FIELDS[in_kind]))
        {
            return INTERVAL_MALFORMED;
        }
        return status;
    }

    // Translates a status into the listener's results and posts at most one. The readers
    // themselves post nothing, which lets a caller decide how strictly a status is to be taken.
    void IntervalTextConversion::PostIntervalResult(IntervalStatus in_status, IConversionListener* in_listener)
    {
        switch (in_status)
        {
            case INTERVAL_OK:
                return;
            case INTERVAL_MALFORMED:
                in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
                return;
            case INTERVAL_FRACTION_TOO_LONG:
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
                return;
            case INTERVAL_LEADING_TOO_LONG_NEGATIVE:
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_BELOW));
                return;
            case INTERVAL_LEADING_TOO_LONG_POSITIVE:
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_ABOVE));
                return;
            // The direction is the reverse of the overflow cases: -1.5 cut to -1 lies above the
            // original, and 1.5 cut to 1 lies below it.
            case INTERVAL_CUT_NEGATIVE:
                in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_ABOVE));
                return;
            case INTERVAL_CUT_POSITIVE:
                in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
                return;
        }
    }

    // The stricter variant for callers that cannot accept a loss: a cut is posted as an interval
    // field overflow with the same sign. All other statuses go through unchanged.
    void IntervalTextConversion::PostIntervalParseError(IntervalStatus in_status, IConversionListener* in_listener)
    {
        if (INTERVAL_CUT_NEGATIVE == in_status)
        {
            in_status = INTERVAL_LEADING_TOO_LONG_NEGATIVE;
        }
        else if (INTERVAL_CUT_POSITIVE == in_status)
        {
            in_status = INTERVAL_LEADING_TOO_LONG_POSITIVE;
        }
        PostIntervalResult(in_status, in_listener);
    }

    namespace SqlCharToIntervalDetail
    {
        /// A value of a kind with seconds: parsed, carried into the kind's
        /// fields, checked against the literal's own leading precision (3 or
        /// 4) and cut to its fractional precision, the fraction then standing
        /// for the target's places when they are more.
        IntervalStatus ParseWithSeconds(const char* in_text, quarn_int32 in_length, quarn_int32 in_kind,
                                        quarn_int16 in_precision, AutoPtr<IntervalParser>& io_parser,
                                        Carried& out_carried, bool& out_isNegative, quarn_uint32& out_fraction,
                                        quarn_uint32& out_places)
        {
            const quarn_uint32 targetPlaces = static_cast<quarn_uint32>((in_precision < 0) ? 0 : in_precision);
            DayTimeIntervalFields fields;
            IntervalStatus status = IntervalTextConversion::ParseDayTimeIntervalLiteral(in_text, in_length, fields,
                                                                                       in_kind, io_parser,
                                                                                       in_precision);
            // Sign and fraction are handed out before the status is tested, so they are set on
            // failure too. out_carried is then left as the caller initialised it.
            out_isNegative = fields.m_isNegative;
            out_places = fields.m_fractionPlaces;
            out_fraction = fields.m_fraction;
            if (INTERVAL_OK != status)
            {
                return status;
            }
            out_carried = CarryDayTime(fields, in_kind);
            // The precision is tested after the carry, because the carry can make the leading
            // field longer than it was in the text.
            if (fields.m_isLeadingPrecisionSet && (DigitsOf(out_carried.m_leading) > fields.m_leadingPrecision))
            {
                return TooLong(out_isNegative);
            }
            if (fields.m_isFractionalPrecisionSet)
            {
                const quarn_uint32 stated = fields.m_fractionalPrecision;
                // First the fraction is brought to the stated places, then scaled to the target's.
                // With 3 stated and 6 wanted, ".1234" is cut to 123 and becomes 123000, while the
                // status still tells of the cut. The scale is right because the reader has padded
                // shorter fractions to the stated places.
                status = ReduceFraction(out_fraction, out_places, stated, out_isNegative);
                if (targetPlaces > stated)
                {
                    const quarn_uint64 scale = quarn_pow10(static_cast<quarn_int32>(targetPlaces - stated));
                    out_fraction = static_cast<quarn_uint32>(out_fraction * scale);
                    out_places = targetPlaces;
                }
            }
            return status;
        }
    }

    // Fills a TDWDaySecondInterval and returns the status without posting it. No leading precision
    // of a target is checked here, only one that the literal states itself.
    IntervalStatus IntervalTextConversion::ConvertCharToDaySecondInterval(const char* in_text, quarn_int32 in_length,
                                                                          quarn_int16 in_precision,
                                                                          TDWDaySecondInterval& out_interval,
                                                                          AutoPtr<IntervalParser>& io_parser)
    {
        Carried carried;
        bool isNegative = false;
        quarn_uint32 fraction = 0;
        quarn_uint32 places = 0;
        const IntervalStatus status = ParseWithSeconds(in_text, in_length, INTERVAL_LITERAL_DAY_TO_SECOND,
                                                       in_precision, io_parser, carried, isNegative, fraction, places);
        // The interval is replaced whatever the status is. After a failed parse, carried is still
        // zero, so day, hour, minute and second are 0 and the caller has to go by the status.
        out_interval = TDWDaySecondInterval();
        out_interval.Day = static_cast<quarn_uint32>(carried.m_leading);
        out_interval.Hour = static_cast<quarn_uint32>(carried.m_second);
        out_interval.Minute = static_cast<quarn_uint32>(carried.m_third);
        out_interval.Second = static_cast<quarn_uint32>(carried.m_fourth);
        out_interval.Fraction = fraction;
        out_interval.IsNegative = isNegative;
        return status;
    }

    // Reads the text, carries it into in_kind and checks it against the target's precisions,
    // without a listener or an ODBC structure. m_status tells what happened, and m_hasValue
    // whether the fields may be written; a cut sets both. Kinds without seconds take the first
    // block, where a lost part shows in m_isExact. Kinds with seconds go on below, where the
    // fraction is cut.
    FoldedInterval IntervalTextConversion::FoldIntervalText(const char* in_text, quarn_int32 in_length,
                                                            quarn_int32 in_kind, quarn_uint32 in_leadingPrecision,
                                                            quarn_int16 in_precision,
                                                            AutoPtr<IntervalParser>& io_parser)
    {
        const quarn_int32 kind = in_kind;
        const quarn_uint32 targetPlaces = static_cast<quarn_uint32>((in_precision < 0) ? 0 : in_precision);
        Carried carried;
        IntervalStatus status = INTERVAL_OK;
        bool isNegative = false;
        quarn_uint32 fraction = 0;
        // Stops at a precision or validity check leave the fields unwritten.
        auto finish = [&](bool in_write) {
            // The lambda captures by reference and reads the variables when it is called, so
            // status must have its final value before finish runs.
            FoldedInterval folded;
            folded.m_leading = carried.m_leading;
            folded.m_second = carried.m_second;
            folded.m_third = carried.m_third;
            folded.m_fourth = carried.m_fourth;
            folded.m_fraction = fraction;
            folded.m_isNegative = isNegative;
            folded.m_hasValue = in_write;
            folded.m_status = status;
            return folded;
        };
        if (IsYearMonthKind(kind) || !HasSeconds(kind))
        {
            // The two families use different field structures, so what the common checks need is
            // copied out of them here.
            quarn_uint32 statedPrecision = 0;
            bool isPrecisionStated = false;
            if (IsYearMonthKind(kind))
            {
                YearMonthIntervalFields fields;
                status = IntervalTextConversion::ParseYearMonthIntervalLiteral(in_text, in_length, fields, kind,
                                                                              io_parser);
                isNegative = fields.m_isNegative;
                statedPrecision = fields.m_leadingPrecision;
                isPrecisionStated = fields.m_isLeadingPrecisionSet;
                if (INTERVAL_OK == status)
                {
                    carried = CarryYearMonth(fields, kind);
                }
            }
            else
            {
                DayTimeIntervalFields fields;
                // The precision is 0 because these kinds store no fraction. Its digits are still
                // read, so ".5" behind the seconds makes the carry inexact and is reported as a
                // cut.
                status = IntervalTextConversion::ParseDayTimeIntervalLiteral(in_text, in_length, fields, kind,
                                                                            io_parser, 0);
                isNegative = fields.m_isNegative;
                statedPrecision = fields.m_leadingPrecision;
                isPrecisionStated = fields.m_isLeadingPrecisionSet;
                if (INTERVAL_OK == status)
                {
                    carried = CarryDayTime(fields, kind);
                }
            }
            if (INTERVAL_OK == status)
            {
                // For example, "1 12:30" read as hours gives 36 and the status of a cut.
                if (!carried.m_isExact)
                {
                    status = Cut(isNegative);
                }
                else if (isPrecisionStated && (DigitsOf(carried.m_leading) > statedPrecision))
                {
                    status = TooLong(isNegative);
                }
            }
            // The target's leading precision holds for an inexact carry too: a
            // dropped part never hides a leading field that does not fit.
            if (((INTERVAL_OK == status) || (INTERVAL_CUT_NEGATIVE == status) || (INTERVAL_CUT_POSITIVE == status)) &&
                (DigitsOf(carried.m_leading) > in_leadingPrecision))
            {
                // One day read as hours gives 24, which has two digits and does not fit a leading
                // precision of 1. This replaces the status of a cut.
                status = TooLong(isNegative);
                return finish(false);
            }
            // After a failed parse, carried still holds zeros and passes this test. The error
            // status is then returned with m_hasValue set, and the caller writes type and sign
            // over zero fields.
            if (!AreValid(carried, kind))
            {
                status = INTERVAL_MALFORMED;
                return finish(false);
            }
            return finish(true);
        }

        quarn_uint32 places = 0;
        status = ParseWithSeconds(in_text, in_length, kind, in_precision, io_parser, carried, isNegative, fraction,
                                  places);
        // Only a cut made for the literal's own precision lets the work go on; each other status
        // ends it without a value.
        if ((INTERVAL_OK != status) && (INTERVAL_CUT_NEGATIVE != status) && (INTERVAL_CUT_POSITIVE != status))
        {
            return finish(false);
        }
        if (DigitsOf(carried.m_leading) > in_leadingPrecision)
        {
            status = TooLong(isNegative);
            return finish(false);
        }
        if (!AreValid(carried, kind))
        {
            status = INTERVAL_MALFORMED;
            return finish(false);
        }
        // The second cut, now to the target's places: 123456 with 6 places becomes 123 for a
        // target with 3. A cut found earlier keeps its status; both would carry the same sign.
        const IntervalStatus cut = ReduceFraction(fraction, places, targetPlaces, isNegative);
        if (INTERVAL_OK == status)
        {
            status = cut;
        }
        return finish(true);
    }

    // Joins the steps for a C target: type id to kind, folding, posting and writing. The result is
    // posted even when there is no target, so a caller that passes null still learns of errors and
    // cuts.
    void SqlToCDetail::WriteIntervalOfText(const char* in_text, quarn_int32 in_length, int in_cTypeId,
                                           quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                                           AutoPtr<IntervalParser>& io_parser, void* io_target,
                                           IConversionListener* in_listener)
    {
        SQL_INTERVAL_STRUCT interval;
        // WriteCarried sets only the members of its kind. Zeroing the structure keeps the rest,
        // padding included, from carrying stray bytes into the target.
        std::memset(&interval, 0, sizeof(interval));
        const quarn_int32 kind = GetKind(in_cTypeId);
        const FoldedInterval folded = IntervalTextConversion::FoldIntervalText(in_text, in_length, kind,
                                                                               in_leadingPrecision, in_precision,
                                                                               io_parser);
        IntervalTextConversion::PostIntervalResult(folded.m_status, in_listener);
        if (folded.m_hasValue)
        {
            WriteCarried(folded, kind, interval);
        }
        // Unlike the date and time writers, this one overwrites the target after a failure too.
        // When there is no value to write, it receives the structure filled with zeros.
        if (nullptr != io_target)
        {
            std::memcpy(io_target, &interval, sizeof(interval));
        }
    }
}
}
