// LargeInteger: the unsigned magnitude of the exact numeric values.
//
// At most 448 bits in fourteen 32-bit words, least significant word first,
// with the count of words in use; normalised (the top word in use is not
// zero, zero has count 0) and zero above the count.  Plain data, copied by
// value, no heap memory.  The constant tables of powers of ten and five that
// the decimal work reads are built at compile time.
#pragma once

#include <array>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn::Support {

class LargeInteger
{
public:
    static constexpr quarn_uint16 WORD_ARRAY_SIZE = 14;

    constexpr LargeInteger() = default;

    LargeInteger(const quarn_uint8& in_value) : LargeInteger(static_cast<quarn_uint32>(in_value)) {}
    LargeInteger(const quarn_uint16& in_value) : LargeInteger(static_cast<quarn_uint32>(in_value)) {}
    LargeInteger(const quarn_uint32& in_value);
    LargeInteger(const quarn_uint64& in_value);
    // The magnitude of the value (the most negative one gives 2^31, 2^63).
    LargeInteger(const quarn_int32& in_value);
    LargeInteger(const quarn_int64& in_value);

    // The first in_wordCount words (at most WORD_ARRAY_SIZE); high zero words
    // are dropped.
    LargeInteger(const quarn_uint32* in_words, quarn_uint16 in_wordCount);

    // A constant table entry: the first in_wordCount (1 to 14) of the words,
    // the others zero.
    constexpr LargeInteger(quarn_uint16 in_wordCount, const std::array<quarn_uint32, WORD_ARRAY_SIZE>& in_words)
        : m_wordCount(in_wordCount)
    {
        for (quarn_uint16 i = 0; i < in_wordCount; ++i)
        {
            m_words[i] = in_words[i];
        }
    }

    // -1, 0 or 1: more words in use is larger, then the top words decide.
    static quarn_int32 Compare(const LargeInteger& in_left, const LargeInteger& in_right);
    bool operator==(const LargeInteger& in_other) const { return 0 == Compare(*this, in_other); }
    bool operator<(const LargeInteger& in_other) const { return Compare(*this, in_other) < 0; }
    bool operator>(const LargeInteger& in_other) const { return Compare(*this, in_other) > 0; }
    bool operator>(quarn_int32 in_value) const;

    bool IsZero() const;

    // Decimal digits; 1 for zero.
    quarn_uint16 GetDigitCount() const;

    // SupportException "InvalidNumeric" for a word count of 15 or more (raw
    // bytes received from elsewhere).
    void Validate() const;

    constexpr quarn_uint16 GetWordCount() const { return m_wordCount; }
    constexpr quarn_uint32 GetWord(quarn_uint16 in_index) const { return m_words[in_index]; }
    constexpr const quarn_uint32* GetWords() const { return m_words.data(); }

private:
    std::array<quarn_uint32, WORD_ARRAY_SIZE> m_words{};
    quarn_uint16 m_wordCount = 0;
};

// 10^1 to 10^134 (entry n - 1 holds 10^n) and 5^1 to 5^165 (entry n - 1
// holds 5^n).  There is no entry for the exponent 0.
inline constexpr quarn_size_t POWERS_OF_TEN_COUNT = 134;
inline constexpr quarn_size_t POWERS_OF_FIVE_COUNT = 165;
extern const std::array<LargeInteger, POWERS_OF_TEN_COUNT> g_largeIntegerPowersOfTen;
extern const std::array<LargeInteger, POWERS_OF_FIVE_COUNT> g_largeIntegerPowersOfFive;

// The decimal digits of 2^(32 (count - 1) + bits) - 1, indexed by word count
// (1 to 14) and bit length of the top word (0 to 32): a first guess of a
// digit count that one comparison with a power of ten corrects.
extern const std::array<std::array<quarn_uint8, 33>, LargeInteger::WORD_ARRAY_SIZE + 1> g_largeIntegerDigitEstimates;

} // namespace Quarn::Support
