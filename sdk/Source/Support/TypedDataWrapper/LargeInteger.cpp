// The large integer's construction, comparison, digit count and validation.
// Its arithmetic, scaling and text forms come with the exact numeric values.
#include "Support/TypedDataWrapper/LargeInteger.h"

#include <bit>

#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

namespace Quarn::Support {

// Zero is stored as a word count of 0, not as one zero word; Compare depends on that form.
LargeInteger::LargeInteger(const quarn_uint32& in_value)
{
    m_words[0] = in_value;
    m_wordCount = (0 == in_value) ? 0 : 1;
}

// The count is that of the highest non-zero word: 2^32 gives words {0, 1} and count 2, while 7
// gives {7, 0} and count 1.
LargeInteger::LargeInteger(const quarn_uint64& in_value)
{
    m_words[0] = static_cast<quarn_uint32>(in_value);
    m_words[1] = static_cast<quarn_uint32>(in_value >> 32);
    m_wordCount = (0 != m_words[1]) ? 2 : ((0 != m_words[0]) ? 1 : 0);
}

// Keeps the magnitude only; the caller has to hold the sign. Negating in unsigned arithmetic keeps
// the smallest value defined: -2147483648 becomes 0x80000000, where negating the signed value
// would overflow.
LargeInteger::LargeInteger(const quarn_int32& in_value)
    : LargeInteger(static_cast<quarn_uint32>((in_value < 0) ? (0u - static_cast<quarn_uint32>(in_value))
                                                            : static_cast<quarn_uint32>(in_value)))
{
}

LargeInteger::LargeInteger(const quarn_int64& in_value)
    : LargeInteger(static_cast<quarn_uint64>((in_value < 0) ? (0ull - static_cast<quarn_uint64>(in_value))
                                                            : static_cast<quarn_uint64>(in_value)))
{
}

// Words come least significant first. Zero words at the top are dropped, so {5, 0, 0} is stored
// with count 1 and an all-zero array becomes zero.
LargeInteger::LargeInteger(const quarn_uint32* in_words, quarn_uint16 in_wordCount)
{
    QUARN_ASSERT(in_wordCount <= WORD_ARRAY_SIZE);
    while ((in_wordCount > 0) && (0 == in_words[in_wordCount - 1]))
    {
        --in_wordCount;
    }
    for (quarn_uint16 i = 0; i < in_wordCount; ++i)
    {
        m_words[i] = in_words[i];
    }
    m_wordCount = in_wordCount;
}

quarn_int32 LargeInteger::Compare(const LargeInteger& in_left, const LargeInteger& in_right)
{
    // The counts may decide before the words are read only because neither operand carries a zero
    // top word.
    if (in_left.m_wordCount != in_right.m_wordCount)
    {
        return (in_left.m_wordCount > in_right.m_wordCount) ? 1 : -1;
    }
    for (quarn_int32 i = in_left.m_wordCount - 1; i >= 0; --i)
    {
        if (in_left.m_words[i] != in_right.m_words[i])
        {
            return (in_left.m_words[i] > in_right.m_words[i]) ? 1 : -1;
        }
    }
    return 0;
}

bool LargeInteger::operator>(quarn_int32 in_value) const
{
    // A negative right side lies below every magnitude, zero included.
    if ((m_wordCount > 1) || (in_value < 0))
    {
        return true;
    }
    return m_words[0] > static_cast<quarn_uint32>(in_value);
}

bool LargeInteger::IsZero() const
{
    for (quarn_uint16 i = 0; i < m_wordCount; ++i)
    {
        if (0 != m_words[i])
        {
            return false;
        }
    }
    return true;
}

quarn_uint16 LargeInteger::GetDigitCount() const
{
    if (IsZero())
    {
        return 1;
    }
    // Bits used in the top word. Together with the word count they pick an estimate that is the
    // digit count of the largest value of that bit length.
    const quarn_uint32 topBits = 32 - std::countl_zero(m_words[m_wordCount - 1]);
    const quarn_uint16 estimate = g_largeIntegerDigitEstimates[m_wordCount][topBits];
    // The value lies between 2^(n-1) and 2^n - 1: it has the estimate or one
    // digit less.
    if ((estimate >= 2) && (*this < g_largeIntegerPowersOfTen[estimate - 2]))
    {
        return estimate - 1;
    }
    return estimate;
}

void LargeInteger::Validate() const
{
    if (m_wordCount > WORD_ARRAY_SIZE)
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_INVALID_NUMERIC)));
    }
}

} // namespace Quarn::Support
