// Arithmetic of the nine interval structures, written once over their field
// layouts.
//
// A magnitude is one count in units of the smallest whole field, times 10^p
// plus the fraction for the structures with seconds. Integer and exact
// factors and divisors work on that count exactly: products are checked
// (128 bits, or the wide naturals below for exact numerics), quotients carry
// a fraction that reaches a whole second, and every result is tested against
// the limits before it is narrowed into 32-bit fields. Floating-point factors
// and divisors follow the double arithmetic of the structures, with the same
// limit test before any conversion to an integer. A zero result is positive.
#include "TypedDataWrapper/TDWIntervalLayout.h"

#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <utility>

namespace Quarn
{
namespace Support
{
namespace TDWIntervalArithmeticDetail
{
    using u128 = unsigned __int128;

    // Only the leading field is tested against this. The fields below it come out of SplitWhole as
    // remainders, so they are already smaller than the unit above them.
    constexpr quarn_uint64 LIMIT = TDWIntervalLayoutDetail::LEADING_LIMIT;

    /// Every failed product, quotient or running sum: "IntervalArithOverflow"
    /// with the operator as its parameter.
    [[noreturn]] void ThrowArithOverflow(const char16_t* in_operator)
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_INTERVAL_ARITH_OVERFLOW),
                                     LocalizableStringVecBuilder(1).AddParameter(in_operator).GetParameters()));
    }

    // 10^p for the requested precision, clamped at both ends. A negative precision gives 10^0 = 1,
    // so the result is never zero and the divisions by it in FromCount and Sum are defined.
    quarn_uint64 ClampedUnit(quarn_int16 in_precision)
    {
        const quarn_int16 precision = (in_precision > TDW_INTERVAL_MAX_FRACTION_PRECISION)
                                          ? TDW_INTERVAL_MAX_FRACTION_PRECISION
                                          : ((in_precision < 0) ? 0 : in_precision);
        return Pow10(static_cast<quarn_uint32>(precision));
    }

    /// The whole-unit total in the smallest whole field.
    template <typename T>
    quarn_uint64 WholeTotal(const std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS>& in_fields)
    {
        using L = TDWIntervalLayout<T>;
        // The fold expands over the whole fields alone, so a fraction stored after them is left
        // out. Each field is widened before the multiplication, because a 32-bit field times its
        // unit can pass 32 bits.
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return ((static_cast<quarn_uint64>(in_fields[I]) * L::UNITS[I]) + ... + quarn_uint64(0));
        }(std::make_index_sequence<L::WHOLE>());
    }

    /// The magnitude as a count of 1 / in_unit of the smallest whole field.
    template <typename T>
    u128 Count(const T& in_value, quarn_uint64 in_unit)
    {
        using L = TDWIntervalLayout<T>;
        const auto fields = GetIntervalFields(in_value);
        // The stored fraction is taken as it stands, as a number of 1 / in_unit parts. The caller
        // must therefore pass the precision the value was written with: 500 means half a second at
        // unit 1000, but something else at any other unit.
        const u128 fraction = L::HAS_FRACTION ? fields[L::WHOLE] : 0;
        // Widening to 128 bits comes before the multiplication, since the total times a power of
        // ten can exceed 64 bits. A fraction of in_unit or more simply adds to the whole part of
        // the count.
        return static_cast<u128>(WholeTotal<T>(fields)) * in_unit + fraction;
    }

    /// The whole fields of a count of the smallest whole field, the leading
    /// one whole (64 bits). N is u128 or, for the common count that fits 64
    /// bits, quarn_uint64, whose divisions by the constant units are cheap.
    template <typename T, typename N = u128>
    std::array<quarn_uint64, TDWIntervalLayout<T>::WHOLE> SplitWhole(N in_total)
    {
        using L = TDWIntervalLayout<T>;
        std::array<quarn_uint64, L::WHOLE> whole{};
        const N leading = in_total / L::UNITS[0];
        // Saturates instead of narrowing, so a huge leading value still fails the limit test in
        // FromCount rather than wrapping round to a small one that would pass.
        whole[0] = (leading > QUARN_UINT64_MAX) ? QUARN_UINT64_MAX : static_cast<quarn_uint64>(leading);
        // What is left below one leading unit is handed down field by field. With units {3600, 60,
        // 1}, a total of 3725 gives 1, rest 125, then 2, rest 5, then 5.
        quarn_uint64 rest = static_cast<quarn_uint64>(in_total % L::UNITS[0]);
        // Unrolled, so that each unit is a constant divisor.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((whole[I + 1] = rest / L::UNITS[I + 1], rest %= L::UNITS[I + 1]), ...);
        }(std::make_index_sequence<L::WHOLE - 1>());
        return whole;
    }

    /// The value of a count; false when its leading field passes in_leadingLimit.
    template <typename T>
    bool FromCount(T& out_value, u128 in_count, quarn_uint64 in_unit, bool in_isNegative, quarn_uint64 in_leadingLimit)
    {
        using L = TDWIntervalLayout<T>;
        // A count is divided into whole units and fraction first, then the whole units into
        // fields. With in_unit 1000, a count of 1234567 becomes 1234 whole units and a fraction of
        // 567.
        std::array<quarn_uint64, L::WHOLE> whole;
        quarn_uint64 fraction = 0;
        if (in_count <= QUARN_UINT64_MAX)
        {
            // Every value within the limits: 64-bit division, the same result.
            const quarn_uint64 count = static_cast<quarn_uint64>(in_count);
            whole = SplitWhole<T, quarn_uint64>(count / in_unit);
            fraction = count % in_unit;
        }
        else
        {
            whole = SplitWhole<T>(in_count / in_unit);
            fraction = static_cast<quarn_uint64>(in_count % in_unit);
        }
        // This test must stay ahead of the narrowing below, which would otherwise drop high bits
        // of the leading field. On failure out_value has not been touched.
        if (whole[0] > in_leadingLimit)
        {
            return false;
        }
        std::array<quarn_uint32, L::FIELDS> fields{};
        for (std::size_t i = 0; i < L::WHOLE; ++i)
        {
            fields[i] = static_cast<quarn_uint32>(whole[i]);
        }
        if (L::HAS_FRACTION)
        {
            fields[L::FIELDS - 1] = static_cast<quarn_uint32>(fraction);
        }
        SetIntervalFields(out_value, fields);
        // The zero test reads the fields just stored, so it has to follow SetIntervalFields. It
        // also clears a sign left over when a quotient is cut to nothing, such as -1 / 2 in whole
        // units.
        out_value.IsNegative = in_isNegative && !IsIntervalZero(out_value);
        return true;
    }

    /// A product or quotient within the limits, else the overflow of the operator.
    template <typename T>
    T Result(u128 in_count, quarn_uint64 in_unit, bool in_isNegative, const char16_t* in_operator)
    {
        T result;
        if (!FromCount(result, in_count, in_unit, in_isNegative, LIMIT))
        {
            ThrowArithOverflow(in_operator);
        }
        return result;
    }

    /// Sum or difference of two magnitudes with their signs.
    struct SignedCount
    {
        // Magnitude only; the sign is kept beside it. A zero may still carry a negative sign here,
        // which FromCount removes.
        u128 m_count;
        bool m_isNegative;
    };

    // Equal signs add the magnitudes; different signs subtract the smaller from the larger, so the
    // unsigned difference cannot wrap, and the larger one gives the sign. For +5 and -8 the result
    // is 3, negative.
    inline SignedCount SignedSum(u128 in_first, bool in_firstNegative, u128 in_second, bool in_secondNegative)
    {
        if (in_firstNegative == in_secondNegative)
        {
            return { in_first + in_second, in_firstNegative };
        }
        return (in_first > in_second) ? SignedCount{ in_first - in_second, in_firstNegative }
                                       : SignedCount{ in_second - in_first, in_secondNegative };
    }

    /// Addition of the structures: the constructor's test, so the structure's
    /// own invalid-value error with the text of the rejected sum.
    template <typename T>
    T Sum(const T& in_first, const T& in_second, bool in_negateSecond, quarn_uint64 in_unit)
    {
        // Subtraction is addition with the second sign flipped. The comparison acts as an
        // exclusive or: a negative second operand that is subtracted counts as positive.
        const bool secondNegative = IsIntervalNegative(in_second) != in_negateSecond;
        const SignedCount sum = SignedSum(Count(in_first, in_unit), IsIntervalNegative(in_first),
                                          Count(in_second, in_unit), secondNegative);
        T result;
        if (!FromCount(result, sum.m_count, in_unit, sum.m_isNegative, LIMIT))
        {
            // FromCount reports only failure, so the fields are split again for the error text.
            // They stay 64 bits wide here because the rejected leading field may not fit 32.
            const auto whole = SplitWhole<T>(sum.m_count / in_unit);
            ThrowInvalidInterval<T>(sum.m_isNegative, whole.data(), static_cast<quarn_uint32>(sum.m_count % in_unit));
        }
        return result;
    }

    /// Whole fields of a magnitude given in the smallest whole field (whole
    /// structures) or in seconds (structures with seconds), cut by trunc in
    /// double arithmetic; false when the value passes the limits or is no
    /// number.
    template <typename T>
    bool WholeFromDouble(double in_magnitude, std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS>& out_fields)
    {
        using L = TDWIntervalLayout<T>;
        const double units0 = static_cast<double>(L::UNITS[0]);
        // Both tests are written negated so that NaN, for which every comparison is false, is
        // rejected too. Infinity fails the upper bound. Passing this point keeps the later
        // conversions to integers within range.
        if (!(in_magnitude >= 0.0) || !(in_magnitude < (static_cast<double>(LIMIT) + 1.0) * units0))
        {
            return false;
        }
        const double leading = std::trunc(in_magnitude / units0);
        // The division can round up to LIMIT + 1 for a magnitude just under the bound above, so
        // the cut value is tested again before it is converted.
        if (leading > static_cast<double>(LIMIT))
        {
            return false;
        }
        out_fields[0] = static_cast<quarn_uint32>(leading);
        // The rest keeps its decimals while it moves down the fields, and what remains after the
        // last one is dropped. With units {60, 1}, 125.7 gives 2, rest 5.7, then 5.
        double rest = in_magnitude - leading * units0;
        for (std::size_t i = 1; i < L::WHOLE; ++i)
        {
            // Rounding in the product above can leave the rest slightly below zero, and converting
            // a negative double to an unsigned integer would be undefined.
            rest = (rest < 0.0) ? 0.0 : rest;
            const double field = std::trunc(rest / static_cast<double>(L::UNITS[i]));
            rest -= field * static_cast<double>(L::UNITS[i]);
            // The modulus holds the stored field within 0 to LIMITS[i] even when rounding in the
            // double steps yields a value just past it.
            out_fields[i] = static_cast<quarn_uint32>(static_cast<quarn_uint64>(field) % (L::LIMITS[i] + 1ull));
        }
        return true;
    }

    /// trunc of a non-negative double as 64 bits; false when it does not fit.
    inline bool TruncToUInt64(double in_value, quarn_uint64& out_value)
    {
        // The bound is 2^64, which a double represents exactly, whereas the largest 64-bit integer
        // would round up to it. The strict comparison therefore admits exactly the values whose
        // conversion is defined, and the negated form rejects NaN.
        if (!(in_value >= 0.0) || !(in_value < 18446744073709551616.0))
        {
            return false;
        }
        out_value = static_cast<quarn_uint64>(in_value);
        return true;
    }

    /// The fields from a double magnitude and a fraction that may still hold
    /// whole seconds, carried and tested.
    template <typename T>
    T FromDouble(double in_magnitude, quarn_uint64 in_fraction, quarn_uint64 in_unit, bool in_isNegative,
                 const char16_t* in_operator)
    {
        // The double supplies only whole fields; its own decimals are discarded, so the caller
        // must already have moved them into in_fraction.
        std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS> fields{};
        if (!WholeFromDouble<T>(in_magnitude, fields))
        {
            ThrowArithOverflow(in_operator);
        }
        // Rebuilding an integer count lets Result carry surplus fraction upward and repeat the
        // limit test, since that carry can push the leading field too far. At unit 1000, 59
        // seconds with a fraction of 1500 become 60500, that is 60 seconds and 500.
        const u128 count = static_cast<u128>(WholeTotal<T>(fields)) * in_unit + in_fraction;
        return Result<T>(count, in_unit, in_isNegative, in_operator);
    }

    /// Naturals wide enough for a 128-bit count times a 448-bit magnitude
    /// times the powers of ten of any useful exponent; a value that would not
    /// fit sets m_overflow.
    struct WideNatural
    {
        // Counted in 32-bit words, so 1536 bits, held in place without allocation.
        static constexpr std::size_t CAPACITY = 48;
        // Least significant word first.
        std::array<quarn_uint32, CAPACITY> m_words{};
        // Number of words in use. The highest used word is non-zero and zero has no words at all;
        // IsZero, Compare and ToCount depend on this, so any operation that can leave leading zero
        // words must end with Trim.
        std::size_t m_count = 0;
        // Once set, the words no longer hold the true value. Multiply and Divide do not look at
        // the flag of their operands, so it has to be tested before a value is passed on to them.
        bool m_overflow = false;

        // Stops at the last non-zero part, so at most four words are written and no leading zero
        // word needs trimming.
        static WideNatural FromCount(u128 in_value)
        {
            WideNatural result;
            for (; 0 != in_value; in_value >>= 32)
            {
                result.m_words[result.m_count++] = static_cast<quarn_uint32>(in_value);
            }
            return result;
        }

        static WideNatural FromWords(const quarn_uint32* in_words, std::size_t in_count)
        {
            WideNatural result;
            for (std::size_t i = 0; (i < in_count) && (i < CAPACITY); ++i)
            {
                result.m_words[i] = in_words[i];
            }
            result.m_count = (in_count < CAPACITY) ? in_count : CAPACITY;
            // The source may end in zero words, which would break the comparison by word count.
            result.Trim();
            return result;
        }

        void Trim()
        {
            while ((0 != m_count) && (0 == m_words[m_count - 1]))
            {
                --m_count;
            }
        }

        bool IsZero() const { return 0 == m_count; }

        // Multiplies in place by a non-zero factor; there is no Trim, so a zero factor would leave
        // zero words counted as used.
        void MultiplySmall(quarn_uint32 in_factor)
        {
            quarn_uint64 carry = 0;
            for (std::size_t i = 0; i < m_count; ++i)
            {
                // Cannot overflow: the largest product of two 32-bit words plus a 32-bit carry is
                // still below 2^64.
                const quarn_uint64 product = static_cast<quarn_uint64>(m_words[i]) * in_factor + carry;
                m_words[i] = static_cast<quarn_uint32>(product);
                carry = product >> 32;
            }
            if (0 != carry)
            {
                if (m_count == CAPACITY)
                {
                    m_overflow = true;
                    return;
                }
                m_words[m_count++] = static_cast<quarn_uint32>(carry);
            }
        }

        /// Divides in place and returns the remainder.
        quarn_uint32 DivideSmall(quarn_uint32 in_divisor)
        {
            // Works from the highest word down, as in written division. The remainder is always
            // below the divisor, so each partial quotient fits one word. For 2^32 / 10 the words
            // are 1 and 0: the first gives 0, remainder 1, the second 429496729, remainder 6. The
            // divisor must not be zero.
            quarn_uint64 remainder = 0;
            for (std::size_t i = m_count; i-- > 0;)
            {
                const quarn_uint64 current = (remainder << 32) | m_words[i];
                m_words[i] = static_cast<quarn_uint32>(current / in_divisor);
                remainder = current % in_divisor;
            }
            Trim();
            return static_cast<quarn_uint32>(remainder);
        }

        WideNatural Multiply(const WideNatural& in_other) const
        {
            WideNatural result;
            if (IsZero() || in_other.IsZero())
            {
                return result;
            }
            // A product never needs more words than both operands have together, so this one test
            // covers every index used below.
            if (m_count + in_other.m_count > CAPACITY)
            {
                result.m_overflow = true;
                return result;
            }
            for (std::size_t i = 0; i < m_count; ++i)
            {
                quarn_uint64 carry = 0;
                for (std::size_t j = 0; j < in_other.m_count; ++j)
                {
                    // The largest possible value, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 -
                    // 1, so the product, the word already there and the carry fit together.
                    const quarn_uint64 sum = static_cast<quarn_uint64>(m_words[i]) * in_other.m_words[j] +
                                             result.m_words[i + j] + carry;
                    result.m_words[i + j] = static_cast<quarn_uint32>(sum);
                    carry = sum >> 32;
                }
                // Earlier rows have not reached this word yet, so the carry is assigned rather
                // than added.
                result.m_words[i + in_other.m_count] = static_cast<quarn_uint32>(carry);
            }
            result.m_count = m_count + in_other.m_count;
            // The top word is zero when the last carry was, as in 2 * 3, where two words are
            // reserved and one is used.
            result.Trim();
            return result;
        }

        int Compare(const WideNatural& in_other) const
        {
            // With trimmed operands the longer one is the larger. Only for equal lengths do the
            // words decide, from the highest down.
            if (m_count != in_other.m_count)
            {
                return (m_count < in_other.m_count) ? -1 : 1;
            }
            for (std::size_t i = m_count; i-- > 0;)
            {
                if (m_words[i] != in_other.m_words[i])
                {
                    return (m_words[i] < in_other.m_words[i]) ? -1 : 1;
                }
            }
            return 0;
        }

        // Requires this >= in_other; a borrow left after the last word would be lost. Divide
        // compares first for this reason.
        void Subtract(const WideNatural& in_other)
        {
            quarn_int64 borrow = 0;
            for (std::size_t i = 0; i < m_count; ++i)
            {
                const quarn_int64 difference = static_cast<quarn_int64>(m_words[i]) - borrow -
                                               ((i < in_other.m_count) ? static_cast<quarn_int64>(in_other.m_words[i]) : 0);
                borrow = (difference < 0) ? 1 : 0;
                // Adds 2^32 back when the word went negative. For 3 - 5 the difference is -2, the
                // stored word 4294967294, and the next word pays the borrow.
                m_words[i] = static_cast<quarn_uint32>(difference + (borrow << 32));
            }
            Trim();
        }

        /// this * 2 + in_bit.
        void ShiftInBit(bool in_bit)
        {
            // The incoming bit starts as the carry. An empty value gains its first word only when
            // that bit is 1, so shifting zeros into zero keeps it empty, as Compare expects.
            quarn_uint32 carry = in_bit ? 1 : 0;
            for (std::size_t i = 0; i < m_count; ++i)
            {
                const quarn_uint32 next = m_words[i] >> 31;
                m_words[i] = (m_words[i] << 1) | carry;
                carry = next;
            }
            if ((0 != carry) && (m_count < CAPACITY))
            {
                m_words[m_count++] = carry;
            }
        }

        // There is no range check, so the index must stay below CAPACITY * 32. Divide asks only
        // for bits within the used words.
        bool Bit(std::size_t in_index) const { return 0 != ((m_words[in_index / 32] >> (in_index % 32)) & 1u); }

        /// The value as 128 bits; false when it is wider.
        bool ToCount(u128& out_value) const
        {
            // Four words make 128 bits. The word count alone decides because leading zero words
            // have been trimmed.
            if (m_overflow || (m_count > 4))
            {
                return false;
            }
            out_value = 0;
            for (std::size_t i = m_count; i-- > 0;)
            {
                out_value = (out_value << 32) | m_words[i];
            }
            return true;
        }

        /// Quotient of a long division; out_inexact tells whether a remainder was left.
        static WideNatural Divide(const WideNatural& in_numerator, const WideNatural& in_denominator, bool& out_inexact)
        {
            WideNatural quotient;
            WideNatural remainder;
            // Quotient bits are set by position from the top, so the full length is reserved first
            // and cut by Trim at the end.
            quotient.m_count = in_numerator.m_count;
            for (std::size_t bit = in_numerator.m_count * 32; bit-- > 0;)
            {
                remainder.ShiftInBit(in_numerator.Bit(bit));
                // The remainder was below the denominator before it was doubled, so one
                // subtraction brings it below again. For 7 / 2 the remainders run 1, 3 to 1, 3 to
                // 1, setting the two low bits: quotient 3 with 1 left over. A zero denominator
                // must be excluded by the caller.
                if (remainder.Compare(in_denominator) >= 0)
                {
                    remainder.Subtract(in_denominator);
                    quotient.m_words[bit / 32] |= (1u << (bit % 32));
                }
            }
            quotient.Trim();
            out_inexact = !remainder.IsZero();
            return quotient;
        }
    };

    /// The number's magnitude and its decimal exponent.
    inline WideNatural MagnitudeOf(const TDWExactNumericType& in_number)
    {
        // Only the integer digits are copied. Callers apply m_exponent themselves, the value being
        // this magnitude times 10^m_exponent.
        const LargeInteger& magnitude = in_number.GetMagnitude();
        return WideNatural::FromWords(magnitude.GetWords(), magnitude.GetWordCount());
    }

    /// Multiplies by 10^in_exponent; false when the value would grow too wide.
    inline bool ScaleUp(WideNatural& io_value, quarn_int64 in_exponent)
    {
        // Zero stays zero under any exponent, so it is accepted before the exponent is tested.
        if (io_value.IsZero())
        {
            return true;
        }
        // Bounds the loop as well as the width. A non-zero value scaled this far cannot lead to a
        // result of 128 bits, even after division by a 448-bit magnitude.
        if (in_exponent > 400)
        {
            return false;
        }
        for (quarn_int64 i = 0; i < in_exponent; ++i)
        {
            io_value.MultiplySmall(10);
        }
        return !io_value.m_overflow;
    }

    /// trunc(in_count x |in_factor|); false when it does not fit 128 bits.
    inline bool ExactProduct(u128 in_count, const TDWExactNumericType& in_factor, u128& out_product, bool& out_inexact)
    {
        out_inexact = false;
        // The digits are multiplied as integers before the exponent is applied, so nothing is lost
        // early. For 7 x 1.5, held as 15 with exponent -1, the product is 105, then 10 with a
        // remainder of 5, so out_inexact is set.
        WideNatural product = WideNatural::FromCount(in_count).Multiply(MagnitudeOf(in_factor));
        if (product.m_overflow)
        {
            return false;
        }
        const quarn_int64 exponent = in_factor.m_exponent;
        if (exponent >= 0)
        {
            if (!ScaleUp(product, exponent))
            {
                return false;
            }
        }
        else if (-exponent > 200)
        {
            // The product stays below 10^160: nothing whole is left.
            out_inexact = !product.IsZero();
            product = WideNatural();
        }
        else
        {
            for (quarn_int64 i = 0; i < -exponent; ++i)
            {
                // DivideSmall stands on the left so that it runs on every pass; the other way
                // round, the first remainder would stop the division. Cutting one digit at a time
                // gives the same result as cutting by the whole power of ten.
                out_inexact = (0 != product.DivideSmall(10)) || out_inexact;
            }
        }
        return product.ToCount(out_product);
    }

    /// trunc(in_count / |in_divisor|); false when the divisor is zero or the
    /// quotient does not fit 128 bits.
    inline bool ExactQuotient(u128 in_count, const TDWExactNumericType& in_divisor, u128& out_quotient)
    {
        WideNatural denominator = MagnitudeOf(in_divisor);
        // Tested before any scaling, since Divide relies on a non-zero denominator.
        if (denominator.IsZero())
        {
            return false;
        }
        WideNatural numerator = WideNatural::FromCount(in_count);
        const quarn_int64 exponent = in_divisor.m_exponent;
        if (exponent < 0)
        {
            // A divisor with decimals is made whole by scaling the numerator instead. For 7 / 2.5,
            // held as 25 with exponent -1, this computes 70 / 25 = 2.
            if (!ScaleUp(numerator, -exponent))
            {
                return false;
            }
        }
        else if (exponent > 200)
        {
            // The count is below 2^128, about 3.4 x 10^38, and the divisor is at least 10^201, so
            // the quotient is cut to zero. This is a valid result, not a failure.
            out_quotient = 0;
            return true;
        }
        else if (!ScaleUp(denominator, exponent))
        {
            return false;
        }
        bool inexact = false;
        // The remainder flag is not passed on: quotients are cut and then compared with the limit,
        // unlike the single-field product in MultiplyExact.
        return WideNatural::Divide(numerator, denominator, inexact).ToCount(out_quotient);
    }

    /// |in_value|, 2^63 for the most negative value.
    inline quarn_uint64 Magnitude(quarn_int64 in_value)
    {
        // The negation is done in unsigned arithmetic, where it is defined for every input;
        // negating the most negative signed value would overflow.
        return (in_value < 0) ? (0 - static_cast<quarn_uint64>(in_value)) : static_cast<quarn_uint64>(in_value);
    }

    // How a zero is classed has no effect on results: a zero product loses its sign in FromCount,
    // and a zero divisor is rejected by ExactQuotient.
    inline bool IsNegativeNumber(const TDWExactNumericType& in_number)
    {
        return !in_number.IsPositive();
    }

    // The four computed forms, shared by both families; in_unit is 1 for the
    // structures without seconds and 10^p for the others.

    template <typename T>
    T MultiplyInteger(const T& in_value, quarn_uint64 in_factor, bool in_negate, quarn_uint64 in_unit)
    {
        u128 product = 0;
        // The check is needed because the count may already use far more than 64 bits. A product
        // that fits 128 bits but passes the limit is caught by Result instead.
        if (__builtin_mul_overflow(Count(in_value, in_unit), static_cast<u128>(in_factor), &product))
        {
            ThrowArithOverflow(u"*");
        }
        // The signs combine as an exclusive or, so two negatives give a positive value.
        return Result<T>(product, in_unit, IsIntervalNegative(in_value) != in_negate, u"*");
    }

    template <typename T>
    T DivideInteger(const T& in_value, quarn_uint64 in_divisor, bool in_negate, quarn_uint64 in_unit)
    {
        // A zero divisor is reported as an overflow of the operator, before the integer division
        // that would be undefined.
        if (0 == in_divisor)
        {
            ThrowArithOverflow(u"/");
        }
        // Dividing the magnitude cuts toward zero for both signs: -7 / 2 gives -3. With unit 1000,
        // one second is a count of 1000, and a third of it is 333.
        return Result<T>(Count(in_value, in_unit) / in_divisor, in_unit, IsIntervalNegative(in_value) != in_negate, u"/");
    }

    template <typename T>
    T MultiplyExact(const T& in_value, const TDWExactNumericType& in_factor, quarn_uint64 in_unit)
    {
        using L = TDWIntervalLayout<T>;
        u128 product = 0;
        bool inexact = false;
        if (!ExactProduct(Count(in_value, in_unit), in_factor, product, inexact))
        {
            ThrowArithOverflow(u"*");
        }
        // A single field is compared before the fraction is dropped.
        if ((1 == L::FIELDS) && (product == LIMIT) && inexact)
        {
            // The true product lies above the limit by the part that was cut, but the cut value
            // equals the limit and would pass the test in Result.
            ThrowArithOverflow(u"*");
        }
        return Result<T>(product, in_unit, IsIntervalNegative(in_value) != IsNegativeNumber(in_factor), u"*");
    }

    template <typename T>
    T DivideExact(const T& in_value, const TDWExactNumericType& in_divisor, quarn_uint64 in_unit)
    {
        u128 quotient = 0;
        if (!ExactQuotient(Count(in_value, in_unit), in_divisor, quotient))
        {
            ThrowArithOverflow(u"/");
        }
        return Result<T>(quotient, in_unit, IsIntervalNegative(in_value) != IsNegativeNumber(in_divisor), u"/");
    }
}

    namespace iad = TDWIntervalArithmeticDetail;

    // The structures without seconds.

    template <typename T>
    T TDWWholeInterval<T>::operator*(quarn_int64 in_factor) const
    {
        // The cast to T relies on T deriving from this template with itself as the argument. Unit
        // 1 means that a count has no fraction part.
        return iad::MultiplyInteger(static_cast<const T&>(*this), iad::Magnitude(in_factor), in_factor < 0, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator*(quarn_uint64 in_factor) const
    {
        return iad::MultiplyInteger(static_cast<const T&>(*this), in_factor, false, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator*(const TDWExactNumericType& in_factor) const
    {
        return iad::MultiplyExact(static_cast<const T&>(*this), in_factor, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator*(quarn_double64 in_factor) const
    {
        using L = TDWIntervalLayout<T>;
        const T& value = static_cast<const T&>(*this);
        const bool isNegative = IsIntervalNegative(value);
        if (1 == L::FIELDS)
        {
            // The product itself decides the sign and meets the limit before it is cut.
            const double product = static_cast<double>(value.*(L::MEMBERS[0])) * in_factor;
            const double magnitude = std::fabs(product);
            // The negated comparison also catches NaN and infinity, before the conversion below
            // would be undefined. A product of LIMIT + 0.5 is rejected, matching MultiplyExact.
            if (!(magnitude <= static_cast<double>(iad::LIMIT)))
            {
                iad::ThrowArithOverflow(u"*");
            }
            return iad::Result<T>(static_cast<quarn_uint64>(magnitude), 1, isNegative != (product < 0.0), u"*");
        }
        // With several fields the total in the smallest whole field is scaled, so part of a larger
        // field moves down into the smaller ones: with units {24, 1}, one leading unit times 1.5
        // is 36, or 1 and 12.
        const double magnitude = static_cast<double>(iad::WholeTotal<T>(GetIntervalFields(value))) * std::fabs(in_factor);
        return iad::FromDouble<T>(magnitude, 0, 1, isNegative != (in_factor < 0.0), u"*");
    }

    template <typename T>
    T TDWWholeInterval<T>::operator/(quarn_int64 in_divisor) const
    {
        return iad::DivideInteger(static_cast<const T&>(*this), iad::Magnitude(in_divisor), in_divisor < 0, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator/(quarn_uint64 in_divisor) const
    {
        return iad::DivideInteger(static_cast<const T&>(*this), in_divisor, false, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator/(const TDWExactNumericType& in_divisor) const
    {
        return iad::DivideExact(static_cast<const T&>(*this), in_divisor, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator/(quarn_double64 in_divisor) const
    {
        using L = TDWIntervalLayout<T>;
        const T& value = static_cast<const T&>(*this);
        const bool isNegative = IsIntervalNegative(value);
        if (1 == L::FIELDS)
        {
            const double quotient = static_cast<double>(value.*(L::MEMBERS[0])) / in_divisor;
            const double magnitude = std::fabs(quotient);
            // The bound is one higher than for multiplication, so LIMIT + 0.5 is accepted and cut
            // to LIMIT. A zero divisor yields infinity, or NaN for 0 / 0, and both fail this test.
            if (!(magnitude < static_cast<double>(iad::LIMIT) + 1.0))
            {
                iad::ThrowArithOverflow(u"/");
            }
            return iad::Result<T>(static_cast<quarn_uint64>(magnitude), 1, isNegative != (quotient < 0.0), u"/");
        }
        const double magnitude = static_cast<double>(iad::WholeTotal<T>(GetIntervalFields(value))) / std::fabs(in_divisor);
        // A zero divisor needs no test of its own here: the infinite or NaN magnitude is refused
        // by WholeFromDouble and ends as the overflow of the operator.
        return iad::FromDouble<T>(magnitude, 0, 1, isNegative != (in_divisor < 0.0), u"/");
    }

    template <typename T>
    T TDWWholeInterval<T>::operator+(const T& in_other) const
    {
        return iad::Sum(static_cast<const T&>(*this), in_other, false, 1);
    }

    template <typename T>
    T TDWWholeInterval<T>::operator-(const T& in_other) const
    {
        return iad::Sum(static_cast<const T&>(*this), in_other, true, 1);
    }

    template <typename T>
    T& TDWWholeInterval<T>::operator+=(const T& in_other)
    {
        T& value = static_cast<T&>(*this);
        // Repeats the steps of Sum rather than calling it, because a running sum has a different
        // limit and a different error.
        const iad::SignedCount sum = iad::SignedSum(iad::Count(value, 1), IsIntervalNegative(value),
                                                    iad::Count(in_other, 1), IsIntervalNegative(in_other));
        T result;
        // The leading field may grow to the full 32 bits here, beyond LIMIT, and still be narrowed
        // without loss. A running sum can therefore hold a value that operator+ would reject.
        if (!iad::FromCount(result, sum.m_count, 1, sum.m_isNegative, QUARN_UINT32_MAX))
        {
            iad::ThrowArithOverflow(u"+");
        }
        // Assigned only after the test, so the old value survives a throw, and x += x has read
        // both operands before anything is written.
        value = result;
        return value;
    }

    // The structures with seconds.

    template <typename T>
    T TDWFractionalInterval<T>::Add(const T& in_other, quarn_int16 in_precision) const
    {
        // One precision serves both operands, so their fractions must be expressed in the same
        // unit; nothing is rescaled.
        return iad::Sum(static_cast<const T&>(*this), in_other, false, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Subtract(const T& in_other, quarn_int16 in_precision) const
    {
        return iad::Sum(static_cast<const T&>(*this), in_other, true, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Multiply(quarn_int64 in_factor, quarn_int16 in_precision) const
    {
        return iad::MultiplyInteger(static_cast<const T&>(*this), iad::Magnitude(in_factor), in_factor < 0, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Multiply(quarn_uint64 in_factor, quarn_int16 in_precision) const
    {
        return iad::MultiplyInteger(static_cast<const T&>(*this), in_factor, false, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Multiply(const TDWExactNumericType& in_factor, quarn_int16 in_precision) const
    {
        return iad::MultiplyExact(static_cast<const T&>(*this), in_factor, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Multiply(quarn_double64 in_factor, quarn_int16 in_precision) const
    {
        using L = TDWIntervalLayout<T>;
        const T& value = static_cast<const T&>(*this);
        const quarn_uint64 unit = iad::ClampedUnit(in_precision);
        const auto fields = GetIntervalFields(value);
        const double factor = std::fabs(in_factor);
        // Whole seconds and fraction are multiplied separately, and the decimals of this product
        // are then moved into the fraction. For 5.500 x 1.5 at precision 3, the product is 7.5.
        double product = static_cast<double>(iad::WholeTotal<T>(fields)) * factor;
        quarn_uint64 whole = 0;
        quarn_uint64 partial = 0;
        quarn_uint64 fraction = 0;
        // The order matters, as each step uses the one before. In the example whole is 7, partial
        // is 1000 * 0.5 = 500, and fraction is 500 * 1.5 + 500 = 1250. A NaN, infinite or too
        // large value stops at the first conversion it fails.
        if (!iad::TruncToUInt64(product, whole) ||
            !iad::TruncToUInt64(static_cast<double>(unit) * (product - static_cast<double>(whole)), partial) ||
            !iad::TruncToUInt64(static_cast<double>(fields[L::WHOLE]) * factor + static_cast<double>(partial), fraction))
        {
            iad::ThrowArithOverflow(u"*");
        }
        // Moves full seconds out of the fraction: 1250 carries 1, leaving 8.5 and 250. FromDouble
        // then drops the .5, already counted in partial, and the result is 8.250.
        if (fraction >= unit)
        {
            const quarn_uint64 carry = fraction / unit;
            product += static_cast<double>(carry);
            fraction -= carry * unit;
        }
        return iad::FromDouble<T>(product, fraction, unit, IsIntervalNegative(value) != (in_factor < 0.0), u"*");
    }

    template <typename T>
    T TDWFractionalInterval<T>::Divide(quarn_int64 in_divisor, quarn_int16 in_precision) const
    {
        return iad::DivideInteger(static_cast<const T&>(*this), iad::Magnitude(in_divisor), in_divisor < 0, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Divide(quarn_uint64 in_divisor, quarn_int16 in_precision) const
    {
        return iad::DivideInteger(static_cast<const T&>(*this), in_divisor, false, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Divide(const TDWExactNumericType& in_divisor, quarn_int16 in_precision) const
    {
        return iad::DivideExact(static_cast<const T&>(*this), in_divisor, iad::ClampedUnit(in_precision));
    }

    template <typename T>
    T TDWFractionalInterval<T>::Divide(quarn_double64 in_divisor, quarn_int16 in_precision) const
    {
        using L = TDWIntervalLayout<T>;
        const T& value = static_cast<const T&>(*this);
        const quarn_uint64 unit = iad::ClampedUnit(in_precision);
        const auto fields = GetIntervalFields(value);
        const double divisor = std::fabs(in_divisor);
        const double total = static_cast<double>(iad::WholeTotal<T>(fields));
        // The seconds that do not divide evenly are turned into fraction units. For 7.500 / 2 at
        // precision 3, fmod leaves 1, so the remainder is 1000 and the fraction (500 + 1000) / 2 =
        // 750.
        const double remainder = static_cast<double>(unit) * std::fmod(total, divisor);
        quarn_uint64 fraction = 0;
        // With a zero divisor fmod returns NaN, which the conversion refuses, so that case ends
        // here as an overflow.
        if (!iad::TruncToUInt64((static_cast<double>(fields[L::WHOLE]) + remainder) / divisor, fraction))
        {
            iad::ThrowArithOverflow(u"/");
        }
        // Only the whole part of total / divisor is used, 3 of 3.5 in the example, giving 3.750.
        // The fraction may reach a full second, as in 7.500 / 0.5, where it is 1000; FromDouble
        // carries it, so 14 becomes 15.
        return iad::FromDouble<T>(total / divisor, fraction, unit, IsIntervalNegative(value) != (in_divisor < 0.0), u"/");
    }

    // The member templates are defined in this source file, so other sources can link only against
    // the instantiations listed here. A new interval structure needs its own line.
    template struct TDWWholeInterval<TDWSingleFieldInterval>;
    template struct TDWWholeInterval<TDWYearMonthInterval>;
    template struct TDWWholeInterval<TDWDayHourInterval>;
    template struct TDWWholeInterval<TDWDayMinuteInterval>;
    template struct TDWWholeInterval<TDWHourMinuteInterval>;
    template struct TDWFractionalInterval<TDWDaySecondInterval>;
    template struct TDWFractionalInterval<TDWHourSecondInterval>;
    template struct TDWFractionalInterval<TDWMinuteSecondInterval>;
    template struct TDWFractionalInterval<TDWSecondInterval>;
}
}
