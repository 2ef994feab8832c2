// The constant tables of the large-integer arithmetic: powers of ten up to
// 10^134 (the largest that fits in 14 words), powers of five up to 5^165 (the
// largest whose product with a 64-bit mantissa still fits), and the
// digit-count estimates by bit length.  All are computed by the compiler, so
// they are complete before any code of the library runs.
#include "Support/TypedDataWrapper/LargeInteger.h"

namespace Quarn::Support {

namespace LargeIntegerTablesDetail {

typedef std::array<quarn_uint32, LargeInteger::WORD_ARRAY_SIZE> Words;

template <quarn_size_t N>
constexpr std::array<LargeInteger, N> MakePowers(quarn_uint32 in_base)
{
    std::array<LargeInteger, N> powers{};
    Words words{};
    words[0] = 1;
    quarn_uint16 count = 1;
    for (quarn_size_t n = 0; n < N; ++n)
    {
        quarn_uint64 carry = 0;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            const quarn_uint64 product = static_cast<quarn_uint64>(words[i]) * in_base + carry;
            words[i] = static_cast<quarn_uint32>(product);
            carry = product >> 32;
        }
        if (0 != carry)
        {
            // Past the fourteenth word the table cannot be built: a compile error.
            words.at(count++) = static_cast<quarn_uint32>(carry);
        }
        powers[n] = LargeInteger(count, words);
    }
    return powers;
}

constexpr quarn_uint32 BitLength(const LargeInteger& in_value)
{
    if (0 == in_value.GetWordCount())
    {
        return 0;
    }
    quarn_uint32 top = in_value.GetWord(in_value.GetWordCount() - 1);
    quarn_uint32 bits = 32 * (in_value.GetWordCount() - 1u);
    for (; 0 != top; top >>= 1)
    {
        ++bits;
    }
    return bits;
}

// 2^n - 1 has 1 + (the number of powers 10^k, k >= 1, below 2^n) digits, and
// 10^k < 2^n exactly when 10^k has at most n bits.
constexpr std::array<std::array<quarn_uint8, 33>, LargeInteger::WORD_ARRAY_SIZE + 1> MakeDigitEstimates(
    const std::array<LargeInteger, POWERS_OF_TEN_COUNT>& in_tens)
{
    std::array<std::array<quarn_uint8, 33>, LargeInteger::WORD_ARRAY_SIZE + 1> estimates{};
    for (quarn_uint32 count = 1; count <= LargeInteger::WORD_ARRAY_SIZE; ++count)
    {
        for (quarn_uint32 bits = 0; bits <= 32; ++bits)
        {
            const quarn_uint32 n = 32 * (count - 1) + bits;
            quarn_uint8 digits = 1;
            for (const LargeInteger& power : in_tens)
            {
                if (BitLength(power) <= n)
                {
                    ++digits;
                }
            }
            estimates[count][bits] = digits;
        }
    }
    return estimates;
}

} // namespace LargeIntegerTablesDetail

constinit const std::array<LargeInteger, POWERS_OF_TEN_COUNT> g_largeIntegerPowersOfTen =
    LargeIntegerTablesDetail::MakePowers<POWERS_OF_TEN_COUNT>(10);

constinit const std::array<LargeInteger, POWERS_OF_FIVE_COUNT> g_largeIntegerPowersOfFive =
    LargeIntegerTablesDetail::MakePowers<POWERS_OF_FIVE_COUNT>(5);

constinit const std::array<std::array<quarn_uint8, 33>, LargeInteger::WORD_ARRAY_SIZE + 1>
    g_largeIntegerDigitEstimates = LargeIntegerTablesDetail::MakeDigitEstimates(
        LargeIntegerTablesDetail::MakePowers<POWERS_OF_TEN_COUNT>(10));

} // namespace Quarn::Support
