// The word-array steps that the large integer's arithmetic and its text and
// floating-point conversions share: in-place multiplication and division by
// one word (with constant divisors for the powers of ten, which the compiler
// turns into multiplications by the reciprocal), and the failures of the
// arithmetic.  Words are digits of base 2^32, least significant first.
#pragma once

#include "Support/TypedDataWrapper/LargeInteger.h"

namespace Quarn::Support::LargeIntegerWords {

typedef quarn_uint32 Word;
constexpr quarn_uint16 CAPACITY = LargeInteger::WORD_ARRAY_SIZE;
constexpr Word TEN_TO_NINE = 1000000000u;

constexpr Word SMALL_POWERS_OF_TEN[10] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u,
                                         1000000000u};

// SupportException "TDWNumericArithmeticError" naming the step.
[[noreturn]] void ThrowArithmetic(const char16_t* in_step);

// InvalidArgumentException "InvalidArgumentParam" naming the operation.
[[noreturn]] void ThrowInvalidArgument(const char16_t* in_operation, const char* in_file, int in_line);

inline void Normalise(const Word* in_words, quarn_uint16& io_count)
{
    while ((io_count > 0) && (0 == in_words[io_count - 1]))
    {
        --io_count;
    }
}

// io_words x in_factor + in_addend in place; false when a fifteenth word
// would be needed (the words are then unusable).
inline bool MultiplyAddWordInPlace(Word* io_words, quarn_uint16& io_count, Word in_factor, Word in_addend)
{
    quarn_uint64 carry = in_addend;
    for (quarn_uint16 i = 0; i < io_count; ++i)
    {
        const quarn_uint64 product = static_cast<quarn_uint64>(io_words[i]) * in_factor + carry;
        io_words[i] = static_cast<Word>(product);
        carry = product >> 32;
    }
    if (0 != carry)
    {
        if (io_count == CAPACITY)
        {
            return false;
        }
        io_words[io_count++] = static_cast<Word>(carry);
    }
    return true;
}

// Divides in place by the constant and returns the remainder; the count
// follows a top word that became zero.
template <Word DIVISOR>
inline Word DivideWordInPlace(Word* io_words, quarn_uint16& io_count)
{
    quarn_uint64 remainder = 0;
    for (quarn_int32 i = io_count - 1; i >= 0; --i)
    {
        const quarn_uint64 current = (remainder << 32) | io_words[i];
        io_words[i] = static_cast<Word>(current / DIVISOR);
        remainder = current % DIVISOR;
    }
    Normalise(io_words, io_count);
    return static_cast<Word>(remainder);
}

// Division by 10^in_exponent, in_exponent 1 to 9, with a constant divisor
// for each.
inline Word DividePow10InPlace(Word* io_words, quarn_uint16& io_count, quarn_int32 in_exponent)
{
    switch (in_exponent)
    {
        case 1: return DivideWordInPlace<10u>(io_words, io_count);
        case 2: return DivideWordInPlace<100u>(io_words, io_count);
        case 3: return DivideWordInPlace<1000u>(io_words, io_count);
        case 4: return DivideWordInPlace<10000u>(io_words, io_count);
        case 5: return DivideWordInPlace<100000u>(io_words, io_count);
        case 6: return DivideWordInPlace<1000000u>(io_words, io_count);
        case 7: return DivideWordInPlace<10000000u>(io_words, io_count);
        case 8: return DivideWordInPlace<100000000u>(io_words, io_count);
        default: return DivideWordInPlace<TEN_TO_NINE>(io_words, io_count);
    }
}

} // namespace Quarn::Support::LargeIntegerWords
