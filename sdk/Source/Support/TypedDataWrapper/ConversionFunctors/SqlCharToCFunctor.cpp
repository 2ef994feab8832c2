// The parsers of numeric text that the character sources use, shared with the
// conversions of application text into SQL values: integers of every width,
// bits, floating point and exact numbers.
//
// Text is trimmed of spaces only; the special words are settled before any
// parse, an invalid number before any range check, an overflow before a
// dropped fraction.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"

#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace SqlCharToCDetail
    {
        enum SpecialWord
        {
            NO_WORD,
            POSITIVE_INFINITY,
            NEGATIVE_INFINITY,
            NOT_A_NUMBER
        };

        /// The text without the spaces at either end; false when nothing is left.
        bool Trim(const char*& io_text, quarn_int32& io_length)
        {
            const char* text = io_text;
            quarn_int32 length = (io_length < 0) ? 0 : io_length;
            while ((0 < length) && (' ' == *text))
            {
                ++text;
                --length;
            }
            while ((0 < length) && (' ' == text[length - 1]))
            {
                --length;
            }
            io_text = text;
            io_length = length;
            return 0 < length;
        }

        bool IsPrefixIgnoringCase(const char* in_text, quarn_int32 in_length, const char* in_word)
        {
            for (quarn_int32 i = 0; i < in_length; ++i)
            {
                char c = in_text[i];
                if ((c >= 'a') && (c <= 'z'))
                {
                    c = static_cast<char>(c - 'a' + 'A');
                }
                if (c != in_word[i])
                {
                    return false;
                }
            }
            return true;
        }

        SpecialWord GetSpecialWord(const char* in_text, quarn_int32 in_length)
        {
            if ((in_length >= 3) && (in_length <= 8) && IsPrefixIgnoringCase(in_text, in_length, "INFINITY"))
            {
                return POSITIVE_INFINITY;
            }
            if ((in_length >= 4) && (in_length <= 9) && IsPrefixIgnoringCase(in_text, in_length, "-INFINITY"))
            {
                return NEGATIVE_INFINITY;
            }
            if ((3 == in_length) && IsPrefixIgnoringCase(in_text, in_length, "NAN"))
            {
                return NOT_A_NUMBER;
            }
            return NO_WORD;
        }

        /// The result of a special word where an exact number is read: an
        /// infinity is no more a number of digits than NaN is, so each is
        /// text that writes no number (an overflow would say a number too
        /// large was written).
        const ConversionResult& GetSpecialWordResult(SpecialWord)
        {
            return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST();
        }

        void WriteBit(void* io_target, quarn_uint8 in_bit)
        {
            if (nullptr != io_target)
            {
                *static_cast<quarn_uint8*>(io_target) = in_bit;
            }
        }

        template <typename T>
        void WriteFloating(void* io_target, const quarn_int32* in_targetLength, T in_value)
        {
            if (nullptr != io_target)
            {
                QUARN_ASSERT(*in_targetLength >= static_cast<quarn_int32>(sizeof(T)));
                std::memcpy(io_target, &in_value, sizeof(T));
            }
        }
    }

    using namespace SqlCharToCDetail;

    namespace SqlCharToCDetail
    {
        /// Trims the text of an exact number; false after posting for an
        /// empty text or a special word.
        bool TrimNumberText(const char*& io_text, quarn_int32& io_length, IConversionListener* in_listener)
        {
            if (!Trim(io_text, io_length))
            {
                in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
                return false;
            }
            const SpecialWord word = GetSpecialWord(io_text, io_length);
            if (NO_WORD != word)
            {
                in_listener->Post(GetSpecialWordResult(word));
                return false;
            }
            return true;
        }
    }

    template <typename T>
    bool SqlToCDetail::ParseInteger(const char* in_text, quarn_int32 in_length, bool in_fractionIsError, T* out_value,
                                    IConversionListener* in_listener)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        if (!TrimNumberText(text, length, in_listener))
        {
            return false;
        }
        const TDWExactNumericType value(text, length, false);
        if (!value.IsValid())
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return false;
        }
        bool overflow = false;
        *out_value = SqlToCDetail::ReadExactNumeric<T>(value, overflow);
        const bool isPositive = value.IsPositive();
        if (overflow)
        {
            in_listener->Post(
                ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(isPositive ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
        }
        else if ((value.GetScale() > 0) && value.HasFractionalPart())
        {
            in_listener->Post(in_fractionIsError
                                  ? ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR()
                                  : ConversionResult::MAKE_FRACTIONAL_TRUNCATION(isPositive ? CONV_INFO_BELOW
                                                                                            : CONV_INFO_ABOVE));
        }
        return true;
    }

#define QUARN_CHAR_TO_INTEGER(Name, T)                                                                            \
    template bool SqlToCDetail::ParseInteger<T>(const char*, quarn_int32, bool, T*, IConversionListener*);       \
    bool ConversionUtilities::Name(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,          \
                                   T* out_value, IConversionListener* in_listener)                               \
    {                                                                                                             \
        return SqlToCDetail::ParseInteger<T>(in_text, in_length, in_fractionIsError, out_value, in_listener);    \
    }
    QUARN_CHAR_TO_INTEGER(ConvertCharToInt8, quarn_int8)
    QUARN_CHAR_TO_INTEGER(ConvertCharToUInt8, quarn_uint8)
    QUARN_CHAR_TO_INTEGER(ConvertCharToInt16, quarn_int16)
    QUARN_CHAR_TO_INTEGER(ConvertCharToUInt16, quarn_uint16)
    QUARN_CHAR_TO_INTEGER(ConvertCharToInt32, quarn_int32)
    QUARN_CHAR_TO_INTEGER(ConvertCharToUInt32, quarn_uint32)
    QUARN_CHAR_TO_INTEGER(ConvertCharToInt64, quarn_int64)
    QUARN_CHAR_TO_INTEGER(ConvertCharToUInt64, quarn_uint64)
#undef QUARN_CHAR_TO_INTEGER

    void ConversionUtilities::ConvertCharToBit(const char* in_text, quarn_int32 in_length, void* io_target,
                                               IConversionListener* in_listener)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        if (!Trim(text, length))
        {
            // An empty text is out of range for a bit, not an invalid value.
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        if ((1 == length) && (('0' == *text) || ('1' == *text)))
        {
            WriteBit(io_target, static_cast<quarn_uint8>(*text - '0'));
            return;
        }
        if (NO_WORD != GetSpecialWord(text, length))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        const TDWExactNumericType value(text, length, false);
        if (!value.IsValid())
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        if (value == 0)
        {
            WriteBit(io_target, 0);
        }
        else if (value == 1)
        {
            WriteBit(io_target, 1);
        }
        else if (value < 0)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
        }
        else if (value >= 2)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
        }
        else if (value < 1)
        {
            WriteBit(io_target, 0);
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_ABOVE));
        }
        else
        {
            WriteBit(io_target, 1);
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        }
    }

    void ConversionUtilities::ConvertCharToDouble(const char* in_text, quarn_int32 in_length, void* io_target,
                                                  const quarn_int32* in_targetLength,
                                                  IConversionListener* in_listener, bool in_isDouble)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        // Blanks around the number are no part of it, any other character
        // is, as for every other reading of text as a number: the reading
        // below would skip a tab or a line end before the number.
        if (!Trim(text, length) || (0 != std::isspace(static_cast<unsigned char>(*text))))
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        const SpecialWord word = GetSpecialWord(text, length);
        if (NO_WORD != word)
        {
            const quarn_double64 special = (NOT_A_NUMBER == word) ? std::numeric_limits<quarn_double64>::quiet_NaN()
                                           : (POSITIVE_INFINITY == word)
                                               ? std::numeric_limits<quarn_double64>::infinity()
                                               : -std::numeric_limits<quarn_double64>::infinity();
            if (in_isDouble)
            {
                WriteFloating(io_target, in_targetLength, special);
            }
            else
            {
                WriteFloating(io_target, in_targetLength, static_cast<quarn_double32>(special));
            }
            return;
        }
        // Read in the target's own type, rounded once: subnormals and the
        // sign of a zero are kept, and only a number past the type's largest
        // finite value (it reads as an infinity) is out of range.
        bool failed = false;
        const quarn_size_t size = static_cast<quarn_size_t>(length);
        const quarn_double64 value =
            in_isDouble ? NumberConverter::ConvertStringToFloatingPoint<quarn_double64>(text, size, false, &failed)
                        : NumberConverter::ConvertStringToFloatingPoint<quarn_double32>(text, size, false, &failed);
        if (failed)
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        if (std::isinf(value) || std::isnan(value))
        {
            in_listener->Post(
                ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(('-' == *text) ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
            return;
        }
        if (in_isDouble)
        {
            WriteFloating(io_target, in_targetLength, value);
        }
        else
        {
            WriteFloating(io_target, in_targetLength, static_cast<quarn_double32>(value));
        }
    }

    void ConversionUtilities::ConvertWCharToDouble(const void* in_text, quarn_int32 in_length, void* io_target,
                                                   const quarn_int32* in_targetLength,
                                                   const EncodingType* in_encoding, IConversionListener* in_listener,
                                                   bool in_isDouble)
    {
        AsciiBuffer text;
        if (!ConvertToAsciiBuffer(in_text, in_length, *in_encoding, text))
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        ConvertCharToDouble(text.GetText(), text.GetLength(), io_target, in_targetLength, in_listener, in_isDouble);
    }

    bool ConversionUtilities::ConvertCharToExactNumeric(const char* in_text, quarn_int32 in_length,
                                                        TDWExactNumericType& out_value,
                                                        IConversionListener* in_listener, const char** out_first,
                                                        const char** out_last)
    {
        const char* text = in_text;
        quarn_int32 length = in_length;
        if (!TrimNumberText(text, length, in_listener))
        {
            return false;
        }
        try
        {
            out_value.Set(text, static_cast<quarn_size_t>(length), true);
        }
        catch (const ErrorException&)
        {
            // Only a number of too many digits leaves the value marked invalid.
            in_listener->Post(out_value.IsValid() ? ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST()
                                                  : ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(
                                                        CONV_INFO_NOT_APPLICABLE));
            return false;
        }
        if (nullptr != out_first)
        {
            *out_first = text;
        }
        if (nullptr != out_last)
        {
            *out_last = text + length - 1;
        }
        return true;
    }

    void SqlToCDetail::ConvertTextToNumeric(const char* in_text, quarn_int32 in_length, void* io_target,
                                            quarn_uint16 in_precision, quarn_int16 in_scale,
                                            IConversionListener* in_listener)
    {
        TDWExactNumericType value;
        if (!ConversionUtilities::ConvertCharToExactNumeric(in_text, in_length, value, in_listener, nullptr, nullptr))
        {
            return;
        }
        ConversionUtilities::ConvertExactNumericToSqlNumericStruct(
            value, static_cast<tagSQL_NUMERIC_STRUCT*>(io_target), in_precision, in_scale, in_listener);
    }
}
}
