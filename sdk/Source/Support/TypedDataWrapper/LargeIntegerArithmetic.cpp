// The large integer's arithmetic: addition, subtraction, schoolbook
// multiplication, short and Knuth division, remainder, scaling by powers of
// ten with truncation or rounding, and the conversions to the fixed-width
// integers and to bytes.  The work is done by free functions over word
// arrays; the operators build a zeroed result and call them, so an operator
// that throws leaves its operands as they were.
#include "Support/TypedDataWrapper/LargeInteger.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/InvalidArgumentParam.h"
#include "TypedDataWrapper/LargeIntegerWords.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace LargeIntegerWords {

// The step name becomes the error's single parameter; it tells which operation ran out of words.
void ThrowArithmetic(const char16_t* in_step)
{
    QUARN_THROW(SupportException(SupportError(QU_ERR_TDW_NUMERIC_ARITHMETIC),
                                 std::vector<quarn_wstring>{quarn_wstring(in_step)}));
}

void ThrowInvalidArgument(const char16_t* in_operation, const char* in_file, int in_line)
{
    TypedDataDetail::ThrowInvalidArgumentParam(in_operation, in_file, in_line);
}

} // namespace LargeIntegerWords

namespace LargeIntegerArithmeticDetail {

using namespace LargeIntegerWords;

// out = a + b; out may be a.  Words above a count are zero, so the shorter
// operand reads as zeros.
void Add(Word* out_words, quarn_uint16& out_count, const Word* in_a, quarn_uint16 in_aCount, const Word* in_b,
         quarn_uint16 in_bCount)
{
    const quarn_uint16 count = std::max(in_aCount, in_bCount);
    quarn_uint64 carry = 0;
    // Runs to the larger count and reads both arrays that far, so a caller must pass arrays whose
    // words above their own count are zero.
    for (quarn_uint16 i = 0; i < count; ++i)
    {
        const quarn_uint64 sum = static_cast<quarn_uint64>(in_a[i]) + in_b[i] + carry;
        out_words[i] = static_cast<Word>(sum);
        // At most 1: two words of 2^32 - 1 plus a carry of 1 make 2^33 - 1.
        carry = sum >> 32;
    }
    out_count = count;
    if (0 != carry)
    {
        // The low words are already written when this throws, so a caller that must keep its value
        // passes a separate output, as AddWord does.
        if (CAPACITY == count)
        {
            ThrowArithmetic(u"Add");
        }
        out_words[out_count++] = 1;
    }
}

// out = a - b, which must not be negative; out may be a.
void Subtract(Word* out_words, quarn_uint16& out_count, const Word* in_a, quarn_uint16 in_aCount, const Word* in_b,
              quarn_uint16 in_bCount)
{
    // With normalised operands a smaller count already means a smaller value. An equal or larger
    // count can still hide one; the borrow left after the loop catches that.
    if (in_aCount < in_bCount)
    {
        ThrowInvalidArgument(u"Subtract", __FILE__, __LINE__);
    }
    quarn_int64 borrow = 0;
    for (quarn_uint16 i = 0; i < in_aCount; ++i)
    {
        const quarn_int64 difference = static_cast<quarn_int64>(in_a[i]) - in_b[i] - borrow;
        // The cast wraps a negative difference modulo 2^32, which is the borrowed digit. For 2^32
        // - 1, word 0 gives 0 - 1, stored as 0xFFFFFFFF with borrow 1, and word 1 gives 1 - 0 - 1
        // = 0.
        out_words[i] = static_cast<Word>(difference);
        borrow = (difference < 0) ? 1 : 0;
    }
    if (0 != borrow)
    {
        ThrowInvalidArgument(u"Subtract", __FILE__, __LINE__);
    }
    out_count = in_aCount;
    // Cancelling can clear the top words, as in 2^32 - 1, where two words shrink to one.
    Normalise(out_words, out_count);
}

// out = a x b; out may be an operand.  False, with out untouched, when the
// product needs a fifteenth word.
bool TryMultiply(Word* out_words, quarn_uint16& out_count, const Word* in_a, quarn_uint16 in_aCount,
                 const Word* in_b, quarn_uint16 in_bCount)
{
    if ((0 == in_aCount) || (0 == in_bCount))
    {
        // All words are cleared, not just the count, because other steps read words above the
        // count as zeros.
        std::memset(out_words, 0, CAPACITY * sizeof(Word));
        out_count = 0;
        return true;
    }
    // The full product has at most 28 words; any of them at 14 or above is
    // an overflow.
    Word product[2 * CAPACITY] = {};
    for (quarn_uint16 i = 0; i < in_aCount; ++i)
    {
        const quarn_uint64 a = in_a[i];
        // A zero word adds nothing to its row, and the carry word it would have set is still zero
        // from the initialiser.
        if (0 == a)
        {
            continue;
        }
        quarn_uint64 carry = 0;
        for (quarn_uint16 j = 0; j < in_bCount; ++j)
        {
            // Cannot overflow 64 bits: (2^32 - 1)^2 plus two further words of 2^32 - 1 is exactly
            // 2^64 - 1.
            const quarn_uint64 t = a * in_b[j] + product[i + j] + carry;
            product[i + j] = static_cast<Word>(t);
            carry = t >> 32;
        }
        // Plain assignment is enough: earlier rows reached no higher than word i + in_bCount - 1.
        product[i + in_bCount] = static_cast<Word>(carry);
    }
    quarn_uint16 count = static_cast<quarn_uint16>(in_aCount + in_bCount);
    Normalise(product, count);
    // The overflow is judged after trimming, since the sum of the counts may be one too high: two
    // 1-word factors 2 and 3 start at count 2 and end at 1.
    if (count > CAPACITY)
    {
        return false;
    }
    // Copying only now lets out_words be an operand, and copying the full capacity clears what it
    // held above the new count.
    std::memcpy(out_words, product, CAPACITY * sizeof(Word));
    out_count = count;
    return true;
}

void Multiply(Word* out_words, quarn_uint16& out_count, const Word* in_a, quarn_uint16 in_aCount, const Word* in_b,
              quarn_uint16 in_bCount)
{
    if (!TryMultiply(out_words, out_count, in_a, in_aCount, in_b, in_bCount))
    {
        ThrowArithmetic(u"Multiply");
    }
}

// Short division by one non-zero word; returns the remainder.
Word DivideByWord(Word* out_quotient, quarn_uint16& out_count, const Word* in_a, quarn_uint16 in_aCount, Word in_d)
{
    quarn_uint64 remainder = 0;
    // Works from the top word down and reads each word before writing the same index, so the
    // quotient may overwrite the dividend.
    for (quarn_int32 i = in_aCount - 1; i >= 0; --i)
    {
        // The remainder is below in_d, so current / in_d fits one word. Dividing 2^32 by 10 gives
        // 0 remainder 1 for the top word, then 2^32 / 10 = 429496729 remainder 6.
        const quarn_uint64 current = (remainder << 32) | in_a[i];
        out_quotient[i] = static_cast<Word>(current / in_d);
        remainder = current % in_d;
    }
    out_count = in_aCount;
    Normalise(out_quotient, out_count);
    return static_cast<Word>(remainder);
}

// Knuth's Algorithm D with 32-bit digits: u of m words by v of n words,
// the quotient (m - n + 1 words, zeroed by the caller) and, when asked, the
// remainder (n words).
void KnuthsDivision(Word* out_quotient, Word* out_remainder, const Word* in_u, quarn_int32 in_m, const Word* in_v,
                    quarn_int32 in_n)
{
    // A length outside the fixed buffers ends the process, while a bad pairing of lengths or a
    // zero top divisor word is thrown as an invalid argument below.
    if ((in_m < 0) || (in_m > CAPACITY))
    {
        quarn_abort(__func__, __FILE__, __LINE__, "Invalid dividend length: %i", in_m);
    }
    if ((in_n < 0) || (in_n > CAPACITY))
    {
        quarn_abort(__func__, __FILE__, __LINE__, "Invalid divisor length: %i", in_n);
    }
    if ((in_m < in_n) || (0 == in_n) || (0 == in_v[in_n - 1]))
    {
        QUARN_TRACE(1, "in_dividendLen=%d in_divisorLen=%d in_divisor[%d - 1]=%u", in_m, in_n, in_n,
                    (in_n > 0) ? in_v[in_n - 1] : 0u);
        QUARN_THROW_INVALID_ARGUMENT();
    }
    // The general steps read the second divisor word, vn[in_n - 2], so a one-word divisor has to
    // leave here.
    if (1 == in_n)
    {
        quarn_uint16 count = 0;
        const Word remainder =
            DivideByWord(out_quotient, count, in_u, static_cast<quarn_uint16>(in_m), in_v[0]);
        if (out_remainder)
        {
            out_remainder[0] = remainder;
        }
        return;
    }
    // Shifts both operands left until the divisor's top bit is set, which leaves the quotient
    // unchanged and keeps the digit estimates close. The remainder comes out scaled by 2^s and is
    // shifted back at the end.
    const quarn_int32 s = std::countl_zero(in_v[in_n - 1]);
    Word vn[CAPACITY];
    Word un[CAPACITY + 1];
    for (quarn_int32 i = in_n - 1; i > 0; --i)
    {
        // The widening to 64 bits matters when s is 0: the shift by 32 - s = 32 is then defined
        // and yields 0, where it would be undefined on a 32-bit word.
        vn[i] = static_cast<Word>((static_cast<quarn_uint64>(in_v[i]) << s) |
                                  (static_cast<quarn_uint64>(in_v[i - 1]) >> (32 - s)));
    }
    vn[0] = static_cast<Word>(static_cast<quarn_uint64>(in_v[0]) << s);
    // The dividend gains one word for the bits shifted out of its top; it is 0 when s is 0.
    un[in_m] = static_cast<Word>(static_cast<quarn_uint64>(in_u[in_m - 1]) >> (32 - s));
    for (quarn_int32 i = in_m - 1; i > 0; --i)
    {
        un[i] = static_cast<Word>((static_cast<quarn_uint64>(in_u[i]) << s) |
                                  (static_cast<quarn_uint64>(in_u[i - 1]) >> (32 - s)));
    }
    un[0] = static_cast<Word>(static_cast<quarn_uint64>(in_u[0]) << s);

    constexpr quarn_uint64 BASE = 1ull << 32;
    // The top divisor word is normalised (top bit set): its reciprocal,
    // taken once, turns each step's two-word division into products.
    const Word top = vn[in_n - 1];
    // This is floor((2^64 - 1) / top) - 2^32. With top at least 2^31 it fits one word: top
    // 0x80000000 gives 0xFFFFFFFF and top 0xFFFFFFFF gives 1.
    const Word reciprocal = static_cast<Word>(~0ull / top - BASE);
    // One quotient digit for each pass, highest first. The words un[j] to un[j + in_n] hold the
    // remainder so far with the next dividend word brought in.
    for (quarn_int32 j = in_m - in_n; j >= 0; --j)
    {
        const Word high = un[j + in_n];
        const Word low = un[j + in_n - 1];
        quarn_uint64 qhat = 0;
        quarn_uint64 rhat = 0;
        if (high >= top)
        {
            // The remainder so far equals the top word: the estimate is
            // the largest digit.
            qhat = BASE - 1;
            rhat = static_cast<quarn_uint64>(low) + top;
        }
        else
        {
            // The high half of this sum approximates (high, low) / top and the low half serves to
            // check it. As high is below top here, the sum stays within 64 bits.
            const quarn_uint64 estimate =
                static_cast<quarn_uint64>(reciprocal) * high + ((static_cast<quarn_uint64>(high) << 32) | low);
            Word quotient = static_cast<Word>(estimate >> 32) + 1;
            // Taken modulo 2^32 on purpose; the two tests that follow turn the trial pair into the
            // exact quotient and remainder, the second of them rarely needed.
            Word remainder = low - quotient * top;
            if (remainder > static_cast<Word>(estimate))
            {
                --quotient;
                remainder += top;
            }
            if (remainder >= top)
            {
                ++quotient;
                remainder -= top;
            }
            qhat = quotient;
            rhat = remainder;
        }
        // Checks the estimate against the second divisor word, which leaves it at most one too
        // large. Once rhat reaches 2^32 the test can no longer succeed, and shifting rhat would
        // lose its top bit.
        while ((rhat < BASE) && (qhat * vn[in_n - 2] > ((rhat << 32) | un[j + in_n - 2])))
        {
            --qhat;
            rhat += top;
        }
        // Subtracts qhat times the divisor in place. The borrow joins the high half of each
        // product with the sign of the last difference; t >> 32 is 0 or negative, so subtracting
        // it raises the borrow.
        quarn_int64 borrow = 0;
        quarn_int64 t = 0;
        for (quarn_int32 i = 0; i < in_n; ++i)
        {
            const quarn_uint64 p = qhat * vn[i];
            t = static_cast<quarn_int64>(un[i + j]) - borrow - static_cast<quarn_int64>(p & 0xFFFFFFFFull);
            un[i + j] = static_cast<Word>(t);
            borrow = static_cast<quarn_int64>(p >> 32) - (t >> 32);
        }
        t = static_cast<quarn_int64>(un[j + in_n]) - borrow;
        un[j + in_n] = static_cast<Word>(t);
        out_quotient[j] = static_cast<Word>(qhat);
        // A negative top means more was taken away than was there.
        if (t < 0)
        {
            // qhat was one too large: add the divisor back.
            --out_quotient[j];
            quarn_uint64 carry = 0;
            for (quarn_int32 i = 0; i < in_n; ++i)
            {
                const quarn_uint64 sum = static_cast<quarn_uint64>(un[i + j]) + vn[i] + carry;
                un[i + j] = static_cast<Word>(sum);
                carry = sum >> 32;
            }
            // The carry out of this addition cancels the earlier borrow, so the wrap in the top
            // word is intended.
            un[j + in_n] = static_cast<Word>(un[j + in_n] + carry);
        }
    }
    // Undoes the scaling by 2^s; each word takes its upper bits from the next one, and the top
    // word has none to take.
    if (out_remainder)
    {
        for (quarn_int32 i = 0; i < in_n - 1; ++i)
        {
            out_remainder[i] = static_cast<Word>((static_cast<quarn_uint64>(un[i]) >> s) |
                                                 (static_cast<quarn_uint64>(un[i + 1]) << (32 - s)));
        }
        out_remainder[in_n - 1] = un[in_n - 1] >> s;
    }
}

// The quotient or the remainder of a / b into zeroed words.
void DivideOrModulus(Word* out_words, quarn_uint16& out_count, const LargeInteger& in_a, const LargeInteger& in_b,
                     bool in_wantRemainder)
{
    // Has to come first: a zero divisor would otherwise pass the comparison below and reach a
    // division by zero.
    if (in_b.IsZero())
    {
        ThrowInvalidArgument(in_wantRemainder ? u"Modulus" : u"Divide", __FILE__, __LINE__);
    }
    const quarn_int32 order = LargeInteger::Compare(in_a, in_b);
    // Settling the smaller and equal cases here also guarantees that the dividend has at least as
    // many words as the divisor, which KnuthsDivision demands.
    if (order < 0)
    {
        // The quotient is 0, the remainder the dividend.
        out_count = 0;
        if (in_wantRemainder)
        {
            out_count = in_a.GetWordCount();
            std::memcpy(out_words, in_a.GetWords(), out_count * sizeof(Word));
        }
        return;
    }
    if (0 == order)
    {
        out_words[0] = in_wantRemainder ? 0 : 1;
        // A remainder of zero needs count 0 as well as a zero word to be the normal form of zero.
        out_count = in_wantRemainder ? 0 : 1;
        return;
    }
    if (1 == in_b.GetWordCount())
    {
        // DivideByWord writes a quotient in any case, so a remainder request needs this scratch
        // array to keep it out of out_words.
        Word quotient[CAPACITY] = {};
        quarn_uint16 count = 0;
        const Word remainder = DivideByWord(quotient, count, in_a.GetWords(), in_a.GetWordCount(), in_b.GetWord(0));
        if (in_wantRemainder)
        {
            out_words[0] = remainder;
            out_count = (0 == remainder) ? 0 : 1;
        }
        else
        {
            std::memcpy(out_words, quotient, count * sizeof(Word));
            out_count = count;
        }
        return;
    }
    Word quotient[CAPACITY] = {};
    Word remainder[CAPACITY] = {};
    KnuthsDivision(quotient, in_wantRemainder ? remainder : nullptr, in_a.GetWords(), in_a.GetWordCount(),
                   in_b.GetWords(), in_b.GetWordCount());
    const Word* result = in_wantRemainder ? remainder : quotient;
    // Both counts are upper bounds: the remainder has no more words than the divisor and the
    // quotient no more than the dividend. The arrays start zeroed, so trimming finds the real
    // count.
    quarn_uint16 count = in_wantRemainder ? in_b.GetWordCount() : in_a.GetWordCount();
    Normalise(result, count);
    std::memcpy(out_words, result, count * sizeof(Word));
    out_count = count;
}

// Applies the caller's sign to the magnitude. An overflow sets the flag and returns 0, unlike
// GetUnsigned, which returns the low bits.
template <typename T>
T GetSigned(const LargeInteger& in_value, bool in_isNegative, bool& out_overflow)
{
    typedef std::make_unsigned_t<T> Unsigned;
    out_overflow = false;
    if (in_value.GetWordCount() > 2)
    {
        out_overflow = true;
        return 0;
    }
    const quarn_uint64 magnitude =
        static_cast<quarn_uint64>(in_value.GetWord(0)) | (static_cast<quarn_uint64>(in_value.GetWord(1)) << 32);
    // The negative side reaches one further: for eight bits the limit is 127, or 128 with the
    // sign, so a magnitude of 128 is valid only as -128.
    const quarn_uint64 limit = static_cast<quarn_uint64>(std::numeric_limits<T>::max()) + (in_isNegative ? 1 : 0);
    if (magnitude > limit)
    {
        out_overflow = true;
        return 0;
    }
    const Unsigned bits = static_cast<Unsigned>(magnitude);
    // Negates in the unsigned type, as the magnitude of the smallest value has no positive
    // counterpart: 128 becomes 256 - 128 = 128 in eight bits, which reads as -128.
    return static_cast<T>(in_isNegative ? static_cast<Unsigned>(Unsigned(0) - bits) : bits);
}

// On overflow the flag is set and the low bits are still returned: 300 as an 8-bit value gives 44.
template <typename T>
T GetUnsigned(const LargeInteger& in_value, bool& out_overflow)
{
    const quarn_uint64 magnitude =
        static_cast<quarn_uint64>(in_value.GetWord(0)) | (static_cast<quarn_uint64>(in_value.GetWord(1)) << 32);
    // The word count is tested too because magnitude covers the two low words only; 2^64 would
    // look like 0.
    out_overflow = (in_value.GetWordCount() > 2) || (magnitude > std::numeric_limits<T>::max());
    return static_cast<T>(magnitude);
}

} // namespace LargeIntegerArithmeticDetail

namespace LIA = LargeIntegerArithmeticDetail;

LargeInteger LargeInteger::operator+(const LargeInteger& in_other) const
{
    LargeInteger result;
    LIA::Add(result.m_words.data(), result.m_wordCount, m_words.data(), m_wordCount, in_other.m_words.data(),
        in_other.m_wordCount);
    return result;
}

// Throws an invalid argument when in_other is the larger, since a magnitude cannot be negative.
LargeInteger LargeInteger::operator-(const LargeInteger& in_other) const
{
    LargeInteger result;
    LIA::Subtract(result.m_words.data(), result.m_wordCount, m_words.data(), m_wordCount, in_other.m_words.data(),
             in_other.m_wordCount);
    return result;
}

LargeInteger LargeInteger::operator*(const LargeInteger& in_other) const
{
    LargeInteger result;
    LIA::Multiply(result.m_words.data(), result.m_wordCount, m_words.data(), m_wordCount, in_other.m_words.data(),
             in_other.m_wordCount);
    return result;
}

LargeInteger LargeInteger::operator*(quarn_uint32 in_factor) const
{
    LargeInteger result;
    // Returns the zeroed result with count 0 rather than scaling the words to zero under a
    // non-zero count.
    if (0 == in_factor)
    {
        return result;
    }
    result = *this;
    if (!LIA::MultiplyAddWordInPlace(result.m_words.data(), result.m_wordCount, in_factor, 0))
    {
        LIA::ThrowArithmetic(u"Multiply");
    }
    return result;
}

LargeInteger LargeInteger::operator*(quarn_uint64 in_factor) const
{
    return *this * LargeInteger(in_factor);
}

// The product is built in a temporary, so an overflow throws before this value changes, and
// multiplying a value by itself works.
LargeInteger& LargeInteger::operator*=(const LargeInteger& in_other)
{
    *this = *this * in_other;
    return *this;
}

LargeInteger LargeInteger::operator/(const LargeInteger& in_divisor) const
{
    LargeInteger result;
    LIA::DivideOrModulus(result.m_words.data(), result.m_wordCount, *this, in_divisor, false);
    return result;
}

LargeInteger LargeInteger::operator%(const LargeInteger& in_divisor) const
{
    LargeInteger result;
    LIA::DivideOrModulus(result.m_words.data(), result.m_wordCount, *this, in_divisor, true);
    return result;
}

void LargeInteger::AddWord(quarn_uint32 in_value)
{
    // Padded to full capacity because Add reads this array up to the longer operand's count.
    const LIA::Word addend[LIA::CAPACITY] = {in_value};
    LIA::Word sum[LIA::CAPACITY] = {};
    quarn_uint16 count = 0;
    LIA::Add(sum, count, m_words.data(), m_wordCount, addend, (0 == in_value) ? 0 : 1);
    std::memcpy(m_words.data(), sum, sizeof(sum));
    m_wordCount = count;
}

// Multiplies by 10^in_exponent, or divides and truncates when it is negative. Returns true when
// the product does not fit. The remainder is written for negative exponents only; for others the
// caller's object stays as it was.
bool LargeInteger::ScaleByPow10(quarn_int32 in_exponent, LargeInteger* out_remainder)
{
    // Cleared before the early return, so that dividing zero also reports a remainder of zero.
    if (in_exponent < 0 && out_remainder)
    {
        *out_remainder = LargeInteger();
    }
    if ((0 == m_wordCount) || (0 == in_exponent))
    {
        return false;
    }
    if (in_exponent > 0)
    {
        // One pass for a single word, else one product with the table's
        // power; 10^135 and above cannot fit beside a non-zero value.
        if (in_exponent <= 9)
        {
            return !LIA::MultiplyAddWordInPlace(m_words.data(), m_wordCount, LIA::SMALL_POWERS_OF_TEN[in_exponent], 0);
        }
        // Also guards the table lookup below, where entry n - 1 holds 10^n.
        if (in_exponent > static_cast<quarn_int32>(POWERS_OF_TEN_COUNT))
        {
            return true;
        }
        const LargeInteger& power = g_largeIntegerPowersOfTen[in_exponent - 1];
        // The value is both operand and output, which TryMultiply allows; if the product does not
        // fit, the value is unchanged.
        return !LIA::TryMultiply(m_words.data(), m_wordCount, m_words.data(), m_wordCount, power.m_words.data(),
                            power.m_wordCount);
    }
    // Dividing never overflows; the remainder is the exact value of the
    // digits dropped.
    if (in_exponent >= -9)
    {
        const LIA::Word remainder = LIA::DividePow10InPlace(m_words.data(), m_wordCount, -in_exponent);
        if (out_remainder)
        {
            *out_remainder = LargeInteger(remainder);
        }
        return false;
    }
    if (!out_remainder && (in_exponent >= -36))
    {
        // A few passes by constant divisors beat one Knuth division, whose
        // every step divides by a variable word.
        for (quarn_int32 exponent = -in_exponent; exponent > 0; exponent -= 9)
        {
            LIA::DividePow10InPlace(m_words.data(), m_wordCount, std::min(exponent, 9));
        }
        return false;
    }
    // The range test stands first so that the table is not read past its end and the smallest
    // int32 is not negated. A value below the power leaves quotient 0 and is itself the remainder.
    if ((in_exponent < -static_cast<quarn_int32>(POWERS_OF_TEN_COUNT)) ||
        (*this < g_largeIntegerPowersOfTen[-in_exponent - 1]))
    {
        if (out_remainder)
        {
            *out_remainder = *this;
        }
        *this = LargeInteger();
        return false;
    }
    const LargeInteger& power = g_largeIntegerPowersOfTen[-in_exponent - 1];
    LIA::Word quotient[LIA::CAPACITY] = {};
    LIA::Word remainder[LIA::CAPACITY] = {};
    // The comparison above ensures the dividend is no shorter than the divisor. The power is at
    // least 10^10 here, so it has two words or more.
    LIA::KnuthsDivision(quotient, out_remainder ? remainder : nullptr, m_words.data(), m_wordCount, power.m_words.data(),
                   power.m_wordCount);
    std::memcpy(m_words.data(), quotient, sizeof(quotient));
    // m_wordCount still holds the dividend's count, an upper bound for the quotient, and is
    // trimmed from there.
    LIA::Normalise(m_words.data(), m_wordCount);
    if (out_remainder)
    {
        *out_remainder = LargeInteger(remainder, power.m_wordCount);
    }
    return false;
}

// Rounds half up on the magnitude, so a negative number held by the caller rounds away from zero.
// Zero and positive exponents only scale, and only they can report overflow.
bool LargeInteger::RoundByPow10(quarn_int32 in_exponent)
{
    if (in_exponent >= 0)
    {
        return ScaleByPow10(in_exponent);
    }
    // Drops all but the last of the unwanted digits; that one alone decides the rounding. For 1250
    // and -2 this leaves 125, then 12 with digit 5, which rounds to 13; 1249 leaves 124 and ends
    // as 12.
    ScaleByPow10(in_exponent + 1);
    if (LIA::DivideWordInPlace<10u>(m_words.data(), m_wordCount) >= 5)
    {
        AddWord(1);
    }
    return false;
}

quarn_int8 LargeInteger::GetInt8(bool in_isNegative, bool& out_overflow) const
{
    return LIA::GetSigned<quarn_int8>(*this, in_isNegative, out_overflow);
}

quarn_int16 LargeInteger::GetInt16(bool in_isNegative, bool& out_overflow) const
{
    return LIA::GetSigned<quarn_int16>(*this, in_isNegative, out_overflow);
}

quarn_int32 LargeInteger::GetInt32(bool in_isNegative, bool& out_overflow) const
{
    return LIA::GetSigned<quarn_int32>(*this, in_isNegative, out_overflow);
}

quarn_int64 LargeInteger::GetInt64(bool in_isNegative, bool& out_overflow) const
{
    return LIA::GetSigned<quarn_int64>(*this, in_isNegative, out_overflow);
}

quarn_uint8 LargeInteger::GetUInt8(bool& out_overflow) const
{
    return LIA::GetUnsigned<quarn_uint8>(*this, out_overflow);
}

quarn_uint16 LargeInteger::GetUInt16(bool& out_overflow) const
{
    return LIA::GetUnsigned<quarn_uint16>(*this, out_overflow);
}

quarn_uint32 LargeInteger::GetUInt32(bool& out_overflow) const
{
    return LIA::GetUnsigned<quarn_uint32>(*this, out_overflow);
}

quarn_uint64 LargeInteger::GetUInt64(bool& out_overflow) const
{
    return LIA::GetUnsigned<quarn_uint64>(*this, out_overflow);
}

// Writes the words as little-endian bytes and returns true when the buffer was too small. Whole
// words are written, so 1 takes four bytes and zero takes none.
bool LargeInteger::GetBytes(quarn_uint8* out_buffer, quarn_int64& io_size) const
{
    const quarn_int64 needed = 4 * static_cast<quarn_int64>(m_wordCount);
    const bool truncated = io_size < needed;
    // A negative size counts as an empty buffer.
    const quarn_int64 length = truncated ? std::max<quarn_int64>(io_size, 0) : needed;
    for (quarn_int64 i = 0; i < length; ++i)
    {
        out_buffer[i] = static_cast<quarn_uint8>(m_words[i / 4] >> (8 * (i % 4)));
    }
    // On truncation io_size keeps the caller's size; otherwise it becomes the number of bytes
    // written.
    if (!truncated)
    {
        io_size = needed;
    }
    return truncated;
}

void LargeInteger::ToSqlNumericMagnitude(quarn_uint8* out_value, quarn_uint8& out_precision,
                                         bool& out_overflow) const
{
    // Beyond 16 bytes nothing but the flag is set; value and precision stay untouched.
    out_overflow = m_wordCount > 4;
    if (out_overflow)
    {
        return;
    }
    // The upper bytes must read as zero when the value uses fewer than four words.
    std::memset(out_value, 0, 16);
    for (quarn_uint16 i = 0; i < 4 * m_wordCount; ++i)
    {
        out_value[i] = static_cast<quarn_uint8>(m_words[i / 4] >> (8 * (i % 4)));
    }
    const quarn_uint16 digits = GetDigitCount();
    out_precision = static_cast<quarn_uint8>(digits);
    // Four words reach 2^128 - 1, a number of 39 digits, so fitting the bytes does not yet mean
    // fitting 38 digits. In this case the bytes and the precision have been written.
    out_overflow = digits > 38;
}

} // namespace Quarn::Support
