// Numbers and bare text into interval values. Every total is formed in 64
// bits and checked against the target's leading precision before it is
// stored in its 32-bit field.
#include "Support/TypedDataWrapper/Conversions/ToIntervalCvt.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFields.h"
#include "Support/quarn_pow.h"

#include <cmath>

namespace Quarn
{
namespace Support
{
    namespace ToIntervalCvtDetail
    {
        using namespace SqlToSqlDetail;

        // Nine digits are the most a leading field can show. The bound also keeps the later cast
        // defined: converting a floating value outside the 32-bit range to an unsigned integer is
        // undefined in C++.
        constexpr quarn_uint32 LARGEST_FIELD = 999999999u;

        // The side follows the direction of the value that did not fit: a large negative number
        // lies below the range, a large positive one above it.
        AutoPtr<ConversionResult> OverflowBySign(bool in_isNegative)
        {
            return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(in_isNegative ? CONV_INFO_BELOW
                                                                                     : CONV_INFO_ABOVE);
        }

        // The sides are swapped against OverflowBySign because digits are dropped towards zero:
        // -1.7 kept as -1 ends above its source, 1.7 kept as 1 ends below it.
        AutoPtr<ConversionResult> CutBySign(bool in_isNegative)
        {
            return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(in_isNegative ? CONV_INFO_ABOVE
                                                                                   : CONV_INFO_BELOW);
        }

        // Held to 0 through 9, so that a power of ten built from it stays within 10^9 and the
        // scaled fraction fits its 32-bit field.
        quarn_int16 TargetFractionalPrecision(const SqlData& in_target)
        {
            const quarn_int16 precision = in_target.GetMetadata()->GetPrecision();
            return (precision < 0) ? 0 : ((precision > 9) ? 9 : precision);
        }

        /// The leading value (and fraction) into a single-field or SECOND target.
        void PutLeading(SqlData& io_target, bool in_second, quarn_uint32 in_value, quarn_uint32 in_fraction,
                        bool in_isNegative)
        {
            // The two targets have different structures, so the flag must match the type of
            // io_target. The fraction is ignored for a single-field target; a caller that drops
            // one has to report it itself.
            if (in_second)
            {
                TDWSecondInterval value;
                value.Second = in_value;
                value.Fraction = in_fraction;
                value.IsNegative = in_isNegative;
                Store(io_target, value);
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWSecondInterval)));
            }
            else
            {
                TDWSingleFieldInterval value;
                value.Value = in_value;
                value.IsNegative = in_isNegative;
                Store(io_target, value);
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWSingleFieldInterval)));
            }
        }

        // Shared by both ApproxToInterval overloads, with F as the source's own type, so a
        // single-precision value is split in single precision. The sign is taken off first, the
        // whole part is checked and stored, and the rest becomes the fraction or a truncation
        // report.
        template <typename F>
        AutoPtr<ConversionResult> FloatingToInterval(F in_value, SqlData& io_target, bool in_second)
        {
            // Set ahead of every return, so that the length is also in place when the value is
            // refused.
            io_target.SetConvertedLength(in_second ? 12 : 8);
            // NaN has no interval value: refused before anything is cast.
            if (std::isnan(in_value))
            {
                return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
            }
            // Negative zero compares as not below zero and is therefore stored as positive.
            const bool isNegative = in_value < 0;
            // From here on only the magnitude is used, so truncation and the range checks work
            // alike for both signs. In single precision the bound below rounds to 1000000000; that
            // value passes, still fits 32 bits, and is left to the leading-precision check.
            const F magnitude = std::fabs(in_value);
            // The infinities end here too.
            if (magnitude > static_cast<F>(LARGEST_FIELD))
            {
                return OverflowBySign(isNegative);
            }
            const F whole = std::trunc(magnitude);
            const quarn_uint32 leading = static_cast<quarn_uint32>(whole);
            if (ExceedsLeadingPrecision(leading, io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
            {
                return OverflowBySign(isNegative);
            }
            // Subtracting the whole part leaves a value from 0 up to but not including 1.
            const F part = magnitude - whole;
            if (!in_second)
            {
                PutLeading(io_target, false, leading, 0, isNegative);
                // The value is stored in either case; a non-zero remainder only adds the report.
                // 2.5 stores 2 and returns a truncation, 2.0 stores 2 and returns null.
                return (0 != part) ? CutBySign(isNegative) : nullptr;
            }
            // REAL in single precision: 10^p is formed in double and rounded.
            const F scale = static_cast<F>(static_cast<quarn_double64>(quarn_pow10(TargetFractionalPrecision(io_target))));
            // With a precision of 3, 1.25 leaves 0.25, which scales to 250. Digits beyond the
            // precision fall away in the cast that follows.
            const F scaled = part * scale;
            quarn_uint32 fraction = static_cast<quarn_uint32>(scaled);
            // A fraction equal to the scale would stand for a whole further second. It is held at
            // the largest value the places can show instead of being carried, as the leading field
            // has already been checked.
            if (static_cast<F>(fraction) >= scale)
            {
                fraction = static_cast<quarn_uint32>(scale) - 1;
            }
            PutLeading(io_target, true, leading, fraction, isNegative);
            // Places lost from a seconds fraction are not reported here, unlike the lost remainder
            // of a single-field target.
            return nullptr;
        }

        // ---- text ----

        bool IsIntervalDigit(char in_char) { return (in_char >= '0') && (in_char <= '9'); }

        /// Up to in_maxDigits digits at io_at into out_value. Invalid when no
        /// digit stands there; io_at stops after the digits read.
        AutoPtr<ConversionResult> ConvertDigitStringToNum(const char*& io_at, const char* in_end,
                                                                  int in_maxDigits, quarn_uint64& out_value)
        {
            QUARN_ASSERT(io_at);
            QUARN_ASSERT(in_end);
            if ((io_at == in_end) || !IsIntervalDigit(*io_at))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            quarn_uint64 value = 0;
            // Stops at the digit limit without an error, so a caller that must refuse a longer run
            // has to look at the next character itself. The callers ask for at most nine digits,
            // which cannot overflow the 64-bit total.
            for (int digits = 0; (io_at != in_end) && IsIntervalDigit(*io_at) && (digits < in_maxDigits); ++digits, ++io_at)
            {
                value = 10 * value + static_cast<quarn_uint64>(*io_at - '0');
            }
            out_value = value;
            return nullptr;
        }

        /// The leading field: one to nine digits, a tenth an overflow by sign.
        AutoPtr<ConversionResult> ReadLeadingField(const char*& io_at, const char* in_end, bool in_isNegative,
                                                           quarn_uint64& out_value)
        {
            // The whole run is measured before anything is read, so a long number is an overflow
            // and not a stray character. Digits are counted, not value: 0000000001 has ten and
            // overflows too. An empty run passes this test and is refused by
            // ConvertDigitStringToNum.
            const char* digits = io_at;
            while ((digits != in_end) && IsIntervalDigit(*digits))
            {
                ++digits;
            }
            if (digits - io_at > 9)
            {
                return OverflowBySign(in_isNegative);
            }
            return ConvertDigitStringToNum(io_at, in_end, 9, out_value);
        }

        /// What a day-time text held.
        struct DayTime
        {
            quarn_uint64 day = 0;
            quarn_uint64 hour = 0;
            quarn_uint64 minute = 0;
            quarn_uint64 second = 0;
            // Scaled to the target's precision when the text had fewer digits than that, otherwise
            // the digits as written.
            quarn_uint64 fraction = 0;
            // Digits read from the text, before any scaling; ParseIntervalText needs it to tell
            // how many to cut.
            int fractionDigits = 0;
            bool isNegative = false;
            // One run of digits and nothing else.
            bool bare = false;
            // Exactly hours and minutes ("a:b"), read as minutes and seconds
            // by the targets that end in seconds and start below the hour.
            bool hourMinute = false;
        };

        // The values are used as indexes into the field, separator and limit tables of
        // CharToDayTimeInterval, so their order must match those tables.
        enum class Shape
        {
            DAY,    // D[ H[:M[:S[.F]]]]
            HOUR,   // H:M[:S[.F]]
            MINUTE, // M:S.[F]
            SECOND  // S.[F]
        };

        /// Trims the blanks, takes the sign; false (nothing left) when the
        /// text is empty or blank.
        bool OpenText(const char*& io_at, const char*& io_end, bool& out_isNegative)
        {
            quarn_size_t length = static_cast<quarn_size_t>(io_end - io_at);
            const char* start = io_at;
            while ((0 != length) && (' ' == *start))
            {
                ++start;
                --length;
            }
            if (0 == length)
            {
                return false;
            }
            // A false result is taken as a minus sign. The range is rebuilt from start and length
            // after the call, so the sign is no longer part of it.
            out_isNegative = !ConversionUtilities::ParseLeadingSign(start, length);
            io_at = start;
            io_end = start + length;
            // Stops at the new start, so a text that holds only a sign comes back as an empty
            // range with a true result. Callers must still handle that.
            while ((io_end != io_at) && (' ' == io_end[-1]))
            {
                --io_end;
            }
            return true;
        }

        /// A later field of one or two digits; a third digit is invalid.
        AutoPtr<ConversionResult> ReadSmallField(const char*& io_at, const char* in_end, quarn_uint64& out_value)
        {
            // Only two digits are read, then the next character is tested: in '1 123' the 12 is
            // not accepted as hours with a 3 left over.
            AutoPtr<ConversionResult> failed = ConvertDigitStringToNum(io_at, in_end, 2, out_value);
            if (!failed && (io_at != in_end) && IsIntervalDigit(*io_at))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            return failed;
        }

        // Works in two passes: a look ahead decides which unit the first number belongs to, then
        // the text is read field by field from that unit downwards. On failure out_fields may be
        // partly filled and must not be used. The precision serves only to scale a short fraction.
        AutoPtr<ConversionResult> CharToDayTimeInterval(const char* in_text, quarn_int32 in_length,
                                                                DayTime& out_fields, quarn_int16 in_fractionalPrecision)
        {
            QUARN_ASSERT(in_text);
            const char* at = in_text;
            const char* end = in_text + in_length;
            if (!OpenText(at, end, out_fields.isNegative) || (at == end))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            // The shape follows from the character after the first run of digits.
            const char* scan = at;
            while ((scan != end) && IsIntervalDigit(*scan))
            {
                ++scan;
            }
            if (scan == at)
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            Shape shape;
            // A lone number is provisionally a day; the bare flag later lets MapDayTime read it in
            // the target's own leading unit.
            if ((scan == end) || (' ' == *scan))
            {
                shape = Shape::DAY;
            }
            else if (':' == *scan)
            {
                // One colon is ambiguous, so the character after the second number decides:
                // '12:30.5' is minutes and seconds, while '12:30' and '12:30:15.5' start with
                // hours.
                const char* next = scan + 1;
                while ((next != end) && IsIntervalDigit(*next))
                {
                    ++next;
                }
                shape = ((next != end) && ('.' == *next)) ? Shape::MINUTE : Shape::HOUR;
            }
            else if ('.' == *scan)
            {
                shape = Shape::SECOND;
            }
            else
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }

            // Indexed by unit, from day at 0 to second at 3, so one loop serves all shapes by
            // starting further along.
            quarn_uint64* const order[] = { &out_fields.day, &out_fields.hour, &out_fields.minute, &out_fields.second };
            // Each entry is the character that must follow the unit of the same index. For
            // '30:15.5' reading starts at unit 2, expects a colon after 30, then a point after 15.
            const char separators[] = { ' ', ':', ':', '.' };
            int unit = static_cast<int>(shape);
            int count = 0;
            // Only this field may have up to nine digits and has no upper limit of its own, so
            // '90:30' is 90 hours and 30 minutes.
            AutoPtr<ConversionResult> leading = ReadLeadingField(at, end, out_fields.isNegative, *order[unit]);
            if (leading)
            {
                return leading;
            }
            ++count;
            bool endsOnSeparator = false;
            while (at != end)
            {
                if (separators[unit] != *at)
                {
                    return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
                }
                ++at;
                // A text may end on a colon or point: '5.' is five seconds. It is remembered
                // because '12:30:' must stay hours and minutes, whereas '12:30' may be read as
                // minutes and seconds.
                if (at == end)
                {
                    endsOnSeparator = true;
                    break;
                }
                if (3 == unit)
                {
                    // The fraction: up to nine digits, a non-digit anywhere invalid.
                    const char* digits = at;
                    while ((at != end) && IsIntervalDigit(*at))
                    {
                        ++at;
                    }
                    if (at != end)
                    {
                        return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
                    }
                    // At least one digit is present here, since the text has not ended and
                    // anything but digits has been refused.
                    const int read = static_cast<int>(at - digits);
                    if (read > 9)
                    {
                        return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
                    }
                    quarn_uint64 fraction = 0;
                    for (const char* d = digits; d != at; ++d)
                    {
                        fraction = 10 * fraction + static_cast<quarn_uint64>(*d - '0');
                    }
                    ++count;
                    out_fields.fractionDigits = read;
                    // Short fractions are padded to the target's places: '.5' with a precision of
                    // 3 becomes 5 * 100 = 500. Longer ones stay whole, so that ParseIntervalText
                    // can cut them and report it.
                    out_fields.fraction = (read < in_fractionalPrecision)
                                              ? fraction * quarn_pow10(static_cast<quarn_int32>(in_fractionalPrecision - read))
                                              : fraction;
                    break;
                }
                // After the seconds have been read unit is 3, and the next round accepts nothing
                // but a point and the fraction.
                ++unit;
                AutoPtr<ConversionResult> failed = ReadSmallField(at, end, *order[unit]);
                if (failed)
                {
                    return failed;
                }
                ++count;
            }
            // A field after the leading one within its range (hours below
            // 24, minutes and seconds below 60), as '1-12' is no year-month
            // text: '1 24' is no day and 24 hours, nor carried into 2 days.
            const quarn_uint64 limits[] = { 0, 24, 60, 60 };
            // Starts one past the leading unit, so the first limit is never consulted. Fields the
            // text did not hold are still zero and pass.
            for (int later = static_cast<int>(shape) + 1; later < 4; ++later)
            {
                if (*order[later] >= limits[later])
                {
                    return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
                }
            }
            // '90' is bare, '90:' and '90.' are not, as their separator already fixed the unit.
            out_fields.bare = (Shape::DAY == shape) && (1 == count);
            out_fields.hourMinute = (Shape::HOUR == shape) && (2 == count) && !endsOnSeparator;
            return nullptr;
        }

        /// The year-month text: Y or Y-M.
        AutoPtr<ConversionResult> CharToYearMonthInterval(const char* in_text, quarn_int32 in_length,
                                                                  quarn_uint64& out_year, quarn_uint64& out_month,
                                                                  bool& out_oneNumber, bool& out_isNegative)
        {
            QUARN_ASSERT(in_text);
            const char* at = in_text;
            const char* end = in_text + in_length;
            // A lone sign gets past OpenText, and ReadLeadingField then refuses the empty range.
            if (!OpenText(at, end, out_isNegative))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            AutoPtr<ConversionResult> failed = ReadLeadingField(at, end, out_isNegative, out_year);
            if (failed)
            {
                return failed;
            }
            out_month = 0;
            // Tells '5' apart from '5-0', which ParseIntervalText treats differently for the
            // single-field targets.
            out_oneNumber = at == end;
            if (out_oneNumber)
            {
                return nullptr;
            }
            if ('-' != *at)
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            // A month must follow the dash: '5-' is invalid, although a day-time text may end on
            // its separator.
            ++at;
            failed = ReadSmallField(at, end, out_month);
            if (failed)
            {
                return failed;
            }
            // Months are held to 0 through 11, so '1-12' is refused and not carried into two
            // years.
            if ((at != end) || (out_month > 11))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            return nullptr;
        }

        /// The day-time fields for the target type; false when a field does
        /// not divide evenly into the target's units.
        bool MapDayTime(int in_target, const DayTime& in_text, IntervalFields& out_fields)
        {
            const quarn_uint64 D = in_text.day;
            const quarn_uint64 H = in_text.hour;
            const quarn_uint64 M = in_text.minute;
            const quarn_uint64 S = in_text.second;
            const quarn_uint64 F = in_text.fraction;
            // Slots 0 to 3 are day, hour, minute and second. Slots that a case does not write keep
            // what the caller's fields held. The fraction is not copied here; the caller does that
            // after a true result.
            quarn_uint64* unit = out_fields.unit;
            switch (in_target)
            {
                case TDW_SQL_INTERVAL_DAY:
                    // Each field must be a whole number of days on its own. '48:00' has H = 48 and
                    // gives 2 days; '36:00' leaves 12 hours over and is refused.
                    if ((0 != H % 24) || (0 != M % 1440) || (0 != S % 86400) || (0 != F))
                    {
                        return false;
                    }
                    unit[0] = D + H / 24 + M / 1440 + S / 86400;
                    return true;
                case TDW_SQL_INTERVAL_DAY_TO_HOUR:
                {
                    if ((0 != M % 60) || (0 != S % 3600) || (0 != F))
                    {
                        return false;
                    }
                    // The leading number of the text may exceed a day, so hours are carried:
                    // '25:00' becomes 1 day and 1 hour.
                    const quarn_uint64 h = H + M / 60 + S / 3600;
                    unit[1] = h % 24;
                    unit[0] = D + h / 24;
                    return true;
                }
                case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
                {
                    if ((0 != S % 60) || (0 != F))
                    {
                        return false;
                    }
                    // Carries run from the smallest unit up, since each step needs the total of
                    // the one before. '1500:00.' has M = 1500, hence h = 25, and ends as 1 day, 1
                    // hour, 0 minutes.
                    const quarn_uint64 m = M + S / 60;
                    const quarn_uint64 h = H + m / 60;
                    unit[2] = m % 60;
                    unit[1] = h % 24;
                    unit[0] = D + h / 24;
                    return true;
                }
                case TDW_SQL_INTERVAL_DAY_TO_SECOND:
                {
                    // '90061.' has S = 90061: m = 1501 and h = 25, which gives 1 day, 1 hour, 1
                    // minute and 1 second.
                    const quarn_uint64 m = M + S / 60;
                    const quarn_uint64 h = H + m / 60;
                    unit[3] = S % 60;
                    unit[2] = m % 60;
                    unit[1] = h % 24;
                    unit[0] = D + h / 24;
                    return true;
                }
                case TDW_SQL_INTERVAL_HOUR:
                    if ((0 != M % 60) || (0 != S % 3600) || (0 != F))
                    {
                        return false;
                    }
                    // A bare '36' means 36 hours even though it was parsed as days. '1 12' is not
                    // bare and gives 24 + 12 = 36 as well.
                    unit[1] = in_text.bare ? D : (24 * D + H + M / 60 + S / 3600);
                    return true;
                case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
                {
                    if ((0 != S % 60) || (0 != F))
                    {
                        return false;
                    }
                    // The lone number was stored as days but counts hours for this target; without
                    // this branch '5' would become 120 hours.
                    if (in_text.bare)
                    {
                        unit[1] = D;
                        return true;
                    }
                    const quarn_uint64 m = M + S / 60;
                    unit[2] = m % 60;
                    unit[1] = 24 * D + H + m / 60;
                    return true;
                }
                case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
                {
                    if (in_text.bare)
                    {
                        unit[1] = D;
                        return true;
                    }
                    // Hours lead here, so they take up the days and are not reduced modulo 24.
                    // '3725.' gives m = 62 and ends as 1 hour, 2 minutes, 5 seconds.
                    const quarn_uint64 m = M + S / 60;
                    unit[3] = S % 60;
                    unit[2] = m % 60;
                    unit[1] = 24 * D + H + m / 60;
                    return true;
                }
                case TDW_SQL_INTERVAL_MINUTE:
                    if ((0 != S % 60) || (0 != F))
                    {
                        return false;
                    }
                    // '1 2:3' gives 60 * (24 + 2) + 3 = 1563 minutes. The product can outgrow 32
                    // bits, which is why the units are 64 bits wide until the precision check.
                    unit[2] = in_text.bare ? D : (60 * (24 * D + H) + M + S / 60);
                    return true;
                case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                    if (in_text.bare)
                    {
                        unit[2] = D;
                    }
                    else if (in_text.hourMinute)
                    {
                        // '12:30' is 12 minutes and 30 seconds for this target, whereas '12:30:'
                        // goes to the branch below and gives 750 minutes.
                        unit[2] = H + M / 60;
                        unit[3] = M % 60;
                    }
                    else
                    {
                        unit[2] = 60 * (24 * D + H) + M + S / 60;
                        unit[3] = S % 60;
                    }
                    return true;
                case TDW_SQL_INTERVAL_SECOND:
                    if (in_text.bare)
                    {
                        unit[3] = D;
                    }
                    else if (in_text.hourMinute)
                    {
                        // The hour slot holds minutes and the minute slot seconds, so '12:30'
                        // gives 60 * 12 + 30 = 750 seconds.
                        unit[3] = 60 * H + M;
                    }
                    else
                    {
                        // With nine-digit days the total stays below 10^14, well inside 64 bits.
                        unit[3] = 60 * (60 * (24 * D + H) + M) + S;
                    }
                    return true;
                default:
                    QUARN_ASSERT(!"a day-time interval type");
                    return false;
            }
        }

        /// The limits of the fields after the leading one.
        bool FieldsAreValid(const IntervalShape& in_shape, const IntervalFields& in_fields)
        {
            // The leading field is left out because its bound is the target's precision, which
            // ParseIntervalText tests before calling this.
            for (int unit = in_shape.lead + 1; unit <= in_shape.last; ++unit)
            {
                const quarn_uint64 limit = in_shape.yearMonth ? 12 : ((1 == unit) ? 24 : 60);
                if (in_fields.unit[unit] >= limit)
                {
                    return false;
                }
            }
            return true;
        }
    }

    using namespace ToIntervalCvtDetail;

    // Takes sign and magnitude apart, so signed and unsigned sources can share one check on the
    // full 64-bit magnitude.
    AutoPtr<ConversionResult> SqlToSqlDetail::IntegerToInterval(bool in_isNegative, quarn_uint64 in_magnitude,
                                                                        SqlData& io_target, bool in_second)
    {
        io_target.SetConvertedLength(in_second ? 12 : 8);
        if (ExceedsLeadingPrecision(in_magnitude, io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
        {
            return OverflowBySign(in_isNegative);
        }
        // The cast is made only after the check: narrowed first, 4294967297 would become 1 and
        // pass.
        PutLeading(io_target, in_second, static_cast<quarn_uint32>(in_magnitude), 0, in_isNegative);
        return nullptr;
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::ExactToInterval(const TDWExactNumericType& in_value,
                                                                      SqlData& io_target, bool in_second)
    {
        io_target.SetConvertedLength(in_second ? 12 : 8);
        // A zero magnitude is positive whatever its sign; the source stays as it is.
        const bool isNegative = !in_value.IsPositive();
        // Worked on as a copy because the source is const and Negate changes the value it is
        // called on.
        TDWExactNumericType magnitude = in_value;
        if (isNegative)
        {
            magnitude.Negate();
        }
        bool overflow = false;
        // The overflow flag has to be tested before whole is used; both an overflow and a negative
        // result end as a field overflow by sign.
        const quarn_int32 whole = magnitude.GetInt32(overflow);
        if (overflow || (whole < 0) ||
            ExceedsLeadingPrecision(static_cast<quarn_uint64>(whole),
                                    io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
        {
            return OverflowBySign(isNegative);
        }
        if (!in_second)
        {
            PutLeading(io_target, false, static_cast<quarn_uint32>(whole), 0, isNegative);
            // 1.5 stores 1 and reports the truncation; the stored value remains valid alongside
            // the report.
            return magnitude.HasFractionalPart() ? CutBySign(isNegative) : nullptr;
        }
        const quarn_int16 precision = TargetFractionalPrecision(io_target);
        // Without decimal places there is no fraction to extract and nothing that could be cut.
        if (magnitude.GetScale() <= 0)
        {
            PutLeading(io_target, true, static_cast<quarn_uint32>(whole), 0, isNegative);
            return nullptr;
        }
        // Two separate outcomes of extracting the fraction; either one turns the result into a
        // truncation, after the value has been stored.
        bool dropped = false;
        bool fractionOverflow = false;
        const quarn_uint32 fraction =
            magnitude.GetFractionalPart(dropped, fractionOverflow, static_cast<quarn_uint16>(precision));
        PutLeading(io_target, true, static_cast<quarn_uint32>(whole), fraction, isNegative);
        // More places than the target keeps count even when they are zeros.
        return ((magnitude.GetScale() > precision) || dropped || fractionOverflow) ? CutBySign(isNegative) : nullptr;
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::ApproxToInterval(quarn_double32 in_value, SqlData& io_target,
                                                                       bool in_second)
    {
        return FloatingToInterval(in_value, io_target, in_second);
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::ApproxToInterval(quarn_double64 in_value, SqlData& io_target,
                                                                       bool in_second)
    {
        return FloatingToInterval(in_value, io_target, in_second);
    }

    // Parses the text into neutral fields, maps those to the target's units, checks them, and
    // writes the buffer last. Nothing is written when an error is returned, while a truncation
    // comes with a written value.
    AutoPtr<ConversionResult> SqlToSqlDetail::ParseIntervalText(int in_target, const char* in_text,
                                                                        quarn_int32 in_length, SqlData& io_target)
    {
        const IntervalShape shape = ShapeOf(in_target);
        io_target.SetConvertedLength(IntervalSizeOf(in_target));
        // Targets without seconds use 0, so their fraction is not padded; MapDayTime then only
        // needs to know whether it is zero.
        const quarn_int16 precision = shape.seconds ? TargetFractionalPrecision(io_target) : 0;
        IntervalFields fields;
        int fractionDigits = 0;
        if (shape.yearMonth)
        {
            quarn_uint64 year = 0;
            quarn_uint64 month = 0;
            bool oneNumber = false;
            AutoPtr<ConversionResult> failed =
                CharToYearMonthInterval(in_text, in_length, year, month, oneNumber, fields.isNegative);
            if (failed)
            {
                return failed;
            }
            if (TDW_SQL_INTERVAL_MONTH == in_target)
            {
                // A single number already counts months: '14' and '1-2' both give 14.
                fields.unit[1] = oneNumber ? year : (12 * year + month);
            }
            else if (TDW_SQL_INTERVAL_YEAR == in_target)
            {
                // Any year-month pair is refused for a YEAR target, even one with zero months such
                // as '1-0'.
                if (!oneNumber)
                {
                    return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
                }
                fields.unit[0] = year;
            }
            else
            {
                // A lone number is taken as years, with the months left at zero by the parser.
                fields.unit[0] = year;
                fields.unit[1] = month;
            }
        }
        else
        {
            DayTime text;
            AutoPtr<ConversionResult> failed = CharToDayTimeInterval(in_text, in_length, text, precision);
            if (failed)
            {
                return failed;
            }
            fields.isNegative = text.isNegative;
            // The text was well formed but holds units the target cannot express, so this is a
            // field overflow and not an invalid character.
            if (!MapDayTime(in_target, text, fields))
            {
                return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
            }
            fields.fraction = static_cast<quarn_uint32>(text.fraction);
            fractionDigits = text.fractionDigits;
        }
        // Tested on the full 64-bit total after all carrying, because mapping can enlarge the
        // leading field well past what the text showed.
        if (ExceedsLeadingPrecision(fields.unit[shape.lead], io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
        {
            return OverflowBySign(fields.isNegative);
        }
        if (!FieldsAreValid(shape, fields))
        {
            return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
        }
        AutoPtr<ConversionResult> result;
        // With a precision of 2, '1.2567' arrives as 2567 with four digits, is divided by 10^2 to
        // 25 and reported as cut. A fraction of zeros alone needs no division and gives no report.
        if (shape.seconds && (0 != fields.fraction) && (fractionDigits > precision))
        {
            // The extra digits are dropped, never rounded.
            fields.fraction /= static_cast<quarn_uint32>(quarn_pow10(static_cast<quarn_int32>(fractionDigits - precision)));
            result = CutBySign(fields.isNegative);
        }
        // Reached with a truncation as well as with a null result, so the caller finds the
        // shortened value in the buffer in both cases.
        WriteIntervalFields(shape, fields, io_target.GetBuffer());
        return result;
    }
}
}
