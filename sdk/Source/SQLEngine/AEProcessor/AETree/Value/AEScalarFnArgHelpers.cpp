// The shared helpers of the scalar-function metadata factory, and the one
// instance of the checked narrowing of an unsigned 32-bit value into a signed
// 16-bit one that the converters of the conversion layer call.
#include "AEScalarFnArgHelpers.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <string>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSGrammarHelpers.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlTable.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace Support
{
    template quarn_int16 NumericCast<quarn_int16, quarn_uint32>(quarn_uint32, const char*, const char*, quarn_int32);
}

namespace SQLEngine
{
namespace ScalarFnArgs
{
namespace
{
    /// The characters a marker's text has room for in a function argument.
    constexpr quarn_uint32 PARAMETER_TEXT_LENGTH = 255;
}

    quarn_uint32 CountOf(AEValueList* in_arguments)
    {
        return (nullptr == in_arguments) ? 0 : in_arguments->GetChildCount();
    }

    AEValueExpr* ArgumentOf(AEValueList* in_arguments, quarn_uint32 in_index)
    {
        QUARN_ASSERT(in_index < CountOf(in_arguments));
        return in_arguments->GetChild(in_index)->GetAsValueExpr();
    }

    namespace
    {
        [[noreturn]] void ThrowArgCount(const quarn_wstring& in_fnName)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SCALAR_FN_ARG_COUNT, QRV_LOCALIZABLE_STRING_VEC1(in_fnName)));
        }
    }

    void CheckNumArgs(AEValueList* in_arguments, quarn_uint32 in_count, const quarn_wstring& in_fnName)
    {
        if (CountOf(in_arguments) != in_count)
        {
            ThrowArgCount(in_fnName);
        }
    }

    void CheckMinNumArgs(AEValueList* in_arguments, quarn_uint32 in_count, const quarn_wstring& in_fnName)
    {
        if (CountOf(in_arguments) < in_count)
        {
            ThrowArgCount(in_fnName);
        }
    }

    void CheckMaxNumArgs(AEValueList* in_arguments, quarn_uint32 in_count, const quarn_wstring& in_fnName)
    {
        if (CountOf(in_arguments) > in_count)
        {
            ThrowArgCount(in_fnName);
        }
    }

    AEValueExpr* LookThroughMinus(AEValueExpr* in_operand)
    {
        QUARN_ASSERT(in_operand && "in_operand");
        if (AE_NT_VX_NEGATE == in_operand->GetNodeType())
        {
            return in_operand->GetChild(0)->GetAsValueExpr();
        }
        return in_operand;
    }

    Support::SqlTypeMetadata* GetOperandMetadata(AEValueExpr* in_operand)
    {
        return LookThroughMinus(in_operand)->GetMetadata();
    }

    DSI::DSIColumnMetadata* GetOperandColumnMetadata(AEValueExpr* in_operand)
    {
        return LookThroughMinus(in_operand)->GetColumnMetadata();
    }

    void GetTypeAndLength(AEValueExpr* in_operand, quarn_int16& out_sqlType, quarn_uint32& out_length)
    {
        QUARN_ASSERT(in_operand && "in_operand");
        if (IsUntypedParameter(in_operand))
        {
            out_sqlType = SQL_CHAR;
            out_length = PARAMETER_TEXT_LENGTH;
            return;
        }
        Support::SqlTypeMetadata* metadata = GetOperandMetadata(in_operand);
        QUARN_ASSERT(metadata && "metadata");
        out_sqlType = metadata->GetSqlType();
        out_length = metadata->GetLengthOrIntervalPrecision();
        // A bound marker is of its bound type, as the literal of that type
        // is (wide text stays wide, a number or a binary value is no text);
        // its text keeps the room an unbound one has, since a client may
        // bind a column size shorter than the value it sends.
        if (IsParameter(in_operand) && metadata->IsAnyCharacterType())
        {
            out_length = std::max(out_length, PARAMETER_TEXT_LENGTH);
        }
    }

    quarn_uint32 ResultTextLengthOf(AEValueExpr* in_operand, quarn_uint32 in_length)
    {
        if (!IsUntypedParameter(in_operand))
        {
            return in_length;
        }
        // The marker itself is described with the connection's text length
        // (its place widens the argument's type): a result sized from less
        // is described shorter than the values a client that binds that
        // description sends, and one that binds its result buffers at
        // prepare reads the rest as NULs.
        return std::max(in_length, in_operand->GetAsParameter()->GetTextParameterLength());
    }

    quarn_uint32 TextLengthOf(AEValueExpr* in_operand)
    {
        quarn_int16 type = 0;
        quarn_uint32 length = 0;
        GetTypeAndLength(in_operand, type, length);
        if (IsUntypedParameter(in_operand))
        {
            return length;
        }
        Support::SqlTypeMetadata* metadata = GetOperandMetadata(in_operand);
        return metadata->IsAnyCharacterType() ? length : metadata->GetDisplaySize(length);
    }

    bool IsParameter(AEValueExpr* in_operand)
    {
        QUARN_ASSERT(in_operand && "in_operand");
        return AE_NT_VX_PARAMETER == in_operand->GetNodeType();
    }

    bool IsUntypedParameter(AEValueExpr* in_operand)
    {
        return IsParameter(in_operand) && !in_operand->GetAsParameter()->IsTypedByBinding();
    }

    bool IsLiteral(AEValueExpr* in_operand)
    {
        QUARN_ASSERT(in_operand && "in_operand");
        return AE_NT_VX_LITERAL == in_operand->GetNodeType();
    }

    bool HasDirectLiteralChild(AEValueExpr* in_operand)
    {
        return IsLiteral(LookThroughMinus(in_operand));
    }

    const quarn_wstring& LiteralTextOf(AEValueExpr* in_operand)
    {
        AEValueExpr* literal = LookThroughMinus(in_operand);
        QUARN_ASSERT(IsLiteral(literal));
        return literal->GetAsLiteral()->GetLiteralValue();
    }

    double GetDoubleLiteralValue(AEValueExpr* in_operand)
    {
        const quarn_wstring& text = LiteralTextOf(in_operand);
        double value = 0.0;
        if (PS_LITERAL_CHAR_STR == LookThroughMinus(in_operand)->GetAsLiteral()->GetLiteralType())
        {
            // Text is read as the function reads its value.
            Support::AutoPtr<Support::SqlTypeMetadata> type(NewMetadata(SQL_DOUBLE));
            ReadKnownTextAsNumber(text, *type, &value);
        }
        else
        {
            try
            {
                value = Support::NumberConverter::ConvertWStringToDouble(text, true);
            }
            catch (const Support::ProductException&)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_SCALAR_FN_LITERAL_ERROR, QRV_LOCALIZABLE_STRING_VEC1(text)));
            }
        }
        return (AE_NT_VX_NEGATE == in_operand->GetNodeType()) ? -value : value;
    }

    quarn_int32 GetIntegerLiteralValue(AEValueExpr* in_operand)
    {
        // The sign is read with the digits: -2147483648 is in range though
        // its digits alone are not.
        const bool negated = (AE_NT_VX_NEGATE == in_operand->GetNodeType());
        const quarn_wstring& digits = LiteralTextOf(in_operand);
        const quarn_wstring written = negated ? (quarn_wstring(u"-") + digits) : digits;
        try
        {
            if (PS_LITERAL_CHAR_STR == LookThroughMinus(in_operand)->GetAsLiteral()->GetLiteralType())
            {
                // Text is read as a marker bound with it is: the blanks
                // around the number are no part of it.
                const char16_t* first = written.GetConstBuffer();
                const char16_t* last = first + written.GetLength();
                while ((first != last) && (u' ' == *first))
                {
                    ++first;
                }
                while ((first != last) && (u' ' == last[-1]))
                {
                    --last;
                }
                return Support::NumberConverter::ConvertWStringToInt32(
                    quarn_wstring(first, static_cast<quarn_int32>(last - first)), true);
            }
            return Support::NumberConverter::ConvertWStringToInt32(written, true);
        }
        catch (const Support::ProductException&)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_SCALAR_FN_INTEGER_LITERAL_ERROR, QRV_LOCALIZABLE_STRING_VEC1(written)));
        }
    }

    Support::TDWTimestamp GetTimestampLiteralValue(AEValueExpr* in_operand)
    {
        const quarn_wstring& text = LiteralTextOf(in_operand);
        const bool negated = (AE_NT_VX_NEGATE == in_operand->GetNodeType());
        const quarn_wstring written = negated ? (quarn_wstring(u"-") + text) : text;
        try
        {
            if (!negated)
            {
                return Support::TDWTimestamp(text, true);
            }
            Support::TDWTimestamp value(text, false);
            if (!value.IsValid())
            {
                QUARN_THROW(Support::SupportException(Support::SupportError(Support::QU_ERR_INVALID_TIMESTAMP_FORMAT),
                                                      QRV_LOCALIZABLE_STRING_VEC1(written)));
            }
            return value;
        }
        catch (const Support::ProductException&)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_SCALAR_FN_LITERAL_ERROR, QRV_LOCALIZABLE_STRING_VEC1(written)));
        }
    }

    Support::SqlTypeMetadata* NewMetadata(quarn_int16 in_sqlType)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, false, Support::TDW_BUFFER_OWNED);
    }

    void ReadKnownTextAsNumber(const quarn_wstring& in_text, const Support::SqlTypeMetadata& in_type, void* io_value)
    {
        const Support::quarn_string narrow = in_text.GetAsAnsiString(Support::ENC_UTF8);
        Support::ConversionResultHolder holder;
        Support::ConvertTextToNumber(in_type, narrow.data(), static_cast<quarn_int32>(narrow.size()), io_value, &holder);
        const Support::ConversionResult* result = holder.GetResult();
        if (nullptr == result)
        {
            return;
        }
        const Support::ConversionState state = result->GetConversionState();
        if ((Support::CONV_FRACTIONAL_TRUNCATION == state) || (Support::CONV_STRING_RIGHT_TRUNCATION == state))
        {
            // A warning: the function's own reading of the value says it.
            return;
        }
        // Every other result is an error, which the check throws: a literal's
        // text fails as a marker's of the same characters does.
        result->Check(nullptr, 0, -1, true);
    }

    namespace
    {
        /// Fails as the reading of the text as an exact number refuses it
        /// (text that is no number); a number past the digits an exact
        /// number holds is left to the literal's typing of its characters.
        void CheckTextWritesNumber(const quarn_wstring& in_text)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> exact(NewMetadata(SQL_DECIMAL));
            Support::TDWExactNumericType value;
            const Support::quarn_string narrow = in_text.GetAsAnsiString(Support::ENC_UTF8);
            Support::ConversionResultHolder holder;
            Support::ConvertTextToNumber(*exact, narrow.data(), static_cast<quarn_int32>(narrow.size()), &value,
                                         &holder);
            const Support::ConversionResult* result = holder.GetResult();
            if ((nullptr != result) && (Support::CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState()))
            {
                return;
            }
            ReadKnownTextAsNumber(in_text, *exact, &value);
        }

        /// The kind of literal the scanner makes of a number's characters
        /// (no sign, no blanks): an exponent makes an approximate literal,
        /// a full stop a decimal one, digits alone the integer literal where
        /// its rule takes them.
        PSLiteralType LiteralKindOf(const char16_t* in_first, const char16_t* in_last)
        {
            if (std::any_of(in_first, in_last, [](char16_t in_c) { return (u'e' == in_c) || (u'E' == in_c); }))
            {
                return PS_LITERAL_APPROX_NUM;
            }
            if (std::find(in_first, in_last, u'.') != in_last)
            {
                return PS_LITERAL_DECNUM;
            }
            std::string digits;
            digits.reserve(static_cast<std::size_t>(in_last - in_first));
            for (const char16_t* c = in_first; c != in_last; ++c)
            {
                if ((*c < u'0') || (u'9' < *c))
                {
                    return PS_LITERAL_DECNUM;
                }
                digits.push_back(static_cast<char>(*c));
            }
            return IsIntegerLiteralDigits(digits.data(), digits.size()) ? PS_LITERAL_USINT : PS_LITERAL_DECNUM;
        }
    }

    Support::SqlTypeMetadata* NewExactMetadataOfText(const quarn_wstring& in_text)
    {
        // One rule, the numeric literal's: the text, without the blanks the
        // reading drops around it, is typed by the literal's own typing of
        // the same characters: an integer, a decimal of its digits, a DOUBLE
        // past the engine's digits only where an exponent takes it there,
        // and 22003 (4040) for more digits written out.
        CheckTextWritesNumber(in_text);
        quarn_wstring digits(in_text);
        digits.Trim();
        const char16_t* first = digits.GetConstBuffer();
        const char16_t* last = first + digits.GetLength();
        // A minus is the literal's unary minus, over an unsigned literal;
        // a plus leaves the literal unsigned, as +7 is.
        const bool isNegated = (first != last) && (u'-' == *first);
        if ((first != last) && ((u'-' == *first) || (u'+' == *first)))
        {
            ++first;
        }
        const PSLiteralType kind = LiteralKindOf(first, last);
        quarn_int16 precision = 0;
        quarn_int16 scale = 0;
        const quarn_int16 type = AELiteral::GetSqlTypeForLiteral(
            kind, quarn_wstring(first, static_cast<quarn_int32>(last - first)), precision, scale, false, !isNegated);
        if (SQL_DOUBLE == type)
        {
            // Read as the DOUBLE it is, the text fails past a double's range
            // with 22003.
            Support::AutoPtr<Support::SqlTypeMetadata> approximate(NewMetadata(SQL_DOUBLE));
            double number = 0.0;
            ReadKnownTextAsNumber(in_text, *approximate, &number);
            return approximate.Detach();
        }
        if (PS_LITERAL_USINT == kind)
        {
            QUARN_ASSERT(SQL_DECIMAL != type);
            return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                type, !isNegated, Support::TDW_BUFFER_OWNED);
        }
        QUARN_ASSERT(SQL_DECIMAL == type);
        // As a literal of the digits is: a scale above the digits (0.05)
        // widens the precision.
        Support::AutoPtr<Support::SqlTypeMetadata> exact(NewMetadata(SQL_DECIMAL));
        exact->SetPrecision(std::max<quarn_int16>({precision, scale, 1}));
        exact->SetScale(scale);
        return exact.Detach();
    }

    bool GetKnownText(AEValueExpr* in_operand, quarn_wstring& out_text)
    {
        QUARN_ASSERT(in_operand);
        if (IsLiteral(in_operand))
        {
            const AELiteral* literal = in_operand->GetAsLiteral();
            if (PS_LITERAL_CHAR_STR != literal->GetLiteralType())
            {
                return false;
            }
            out_text = literal->GetLiteralValue();
            return true;
        }
        if (!IsParameter(in_operand))
        {
            return false;
        }
        AEParameter* parameter = in_operand->GetAsParameter();
        const Support::SqlTypeMetadata* type = in_operand->GetMetadata();
        if (!parameter->IsTypedByBinding() || parameter->IsVariable() || (nullptr == type) ||
            !type->IsAnyCharacterType())
        {
            return false;
        }
        quarn_int32 length = 0;
        const Support::SqlData* value = parameter->GetInputData(length);
        if ((nullptr == value) || value->IsNull())
        {
            return false;
        }
        out_text = quarn_wstring(value->GetBuffer(), static_cast<quarn_int32>(value->GetLength()), type->GetEncoding());
        parameter->MarkTypedByValue();
        return true;
    }

    Support::SqlTypeMetadata* MakeNumericResultMetadata(const Support::SqlTypeMetadata* in_metadata)
    {
        if ((nullptr != in_metadata) && AEUtils::IsTypeNumeric(in_metadata))
        {
            return in_metadata->Clone();
        }
        return NewMetadata(SQL_DOUBLE);
    }

    void LimitExactResultMetadata(Support::SqlTypeMetadata& io_metadata)
    {
        constexpr quarn_int16 MAX_RESULT_DIGITS = 38;
        if (!io_metadata.IsExactNumericType() || (io_metadata.GetPrecision() <= MAX_RESULT_DIGITS))
        {
            return;
        }
        const quarn_int16 integerDigits =
            std::min<quarn_int16>(MAX_RESULT_DIGITS, std::max<quarn_int16>(0, io_metadata.GetPrecision() - io_metadata.GetScale()));
        io_metadata.SetPrecision(MAX_RESULT_DIGITS);
        io_metadata.SetScale(static_cast<quarn_int16>(MAX_RESULT_DIGITS - integerDigits));
    }

    quarn_uint32 CodeUnitWidth(quarn_int32 in_encoding)
    {
        switch (in_encoding)
        {
            case Support::ENC_UTF16_LE:
            case Support::ENC_UTF16_BE:
                return 2;
            case Support::ENC_UTF32_LE:
            case Support::ENC_UTF32_BE:
                return 4;
            default:
                return 1;
        }
    }

    namespace
    {
        bool IsNarrowCharacterCode(quarn_int16 in_sqlType)
        {
            return (SQL_CHAR == in_sqlType) || (SQL_VARCHAR == in_sqlType) || (SQL_LONGVARCHAR == in_sqlType);
        }

        bool IsWideCharacterCode(quarn_int16 in_sqlType)
        {
            return (SQL_WCHAR == in_sqlType) || (SQL_WVARCHAR == in_sqlType) || (SQL_WLONGVARCHAR == in_sqlType);
        }

        /// The product, saturated at the largest 32-bit length.
        quarn_uint32 OctetsOf(quarn_uint32 in_length, quarn_uint32 in_width)
        {
            const quarn_uint64 octets = static_cast<quarn_uint64>(in_length) * in_width;
            return (octets > std::numeric_limits<quarn_uint32>::max()) ? std::numeric_limits<quarn_uint32>::max()
                                                                      : static_cast<quarn_uint32>(octets);
        }
    }

    Support::SqlTypeMetadata* MakeCharacterResultMetadata(quarn_int16 in_sqlType, quarn_uint32 in_length)
    {
        constexpr quarn_uint32 LONG_ABOVE = 4097;
        Support::AutoPtr<Support::SqlTypeMetadata> result;
        if (IsNarrowCharacterCode(in_sqlType))
        {
            result.Reset(NewMetadata((in_length <= LONG_ABOVE) ? SQL_VARCHAR : SQL_LONGVARCHAR));
            result->SetOctetLength(in_length);
            result->SetLengthOrIntervalPrecision(in_length);
            return result.Detach();
        }
        result.Reset(NewMetadata((in_length <= LONG_ABOVE) ? SQL_WVARCHAR : SQL_WLONGVARCHAR));
        if (IsWideCharacterCode(in_sqlType))
        {
            result->SetEncoding(Support::ENC_UTF16_LE);
            result->SetOctetLength(OctetsOf(in_length, 2));
            result->SetLengthOrIntervalPrecision(in_length);
        }
        else
        {
            result->SetLengthOrIntervalPrecision(256);
            result->SetOctetLength(256 * CodeUnitWidth(result->GetEncoding()));
        }
        return result.Detach();
    }

    Support::SqlTypeMetadata* MakeTimestampMetadata() { return NewMetadata(SQL_TYPE_TIMESTAMP); }

    bool EqualsIgnoringAsciiCase(const quarn_wstring& in_left, const char16_t* in_right)
    {
        const char16_t* left = in_left.GetConstBuffer();
        const quarn_size_t length = (nullptr == left) ? 0 : static_cast<quarn_size_t>(in_left.GetLength());
        quarn_size_t i = 0;
        for (; (i < length) && (u'\0' != in_right[i]); ++i)
        {
            char16_t a = left[i];
            char16_t b = in_right[i];
            if ((a >= u'a') && (a <= u'z'))
            {
                a = static_cast<char16_t>(a - u'a' + u'A');
            }
            if ((b >= u'a') && (b <= u'z'))
            {
                b = static_cast<char16_t>(b - u'a' + u'A');
            }
            if (a != b)
            {
                return false;
            }
        }
        return (i == length) && (u'\0' == in_right[i]);
    }

    bool IsTimestampIntervalKeyword(const quarn_wstring& in_text)
    {
        static const char16_t* const s_keywords[] = {u"SQL_TSI_FRAC_SECOND", u"SQL_TSI_SECOND", u"SQL_TSI_MINUTE",
                                                     u"SQL_TSI_HOUR",        u"SQL_TSI_DAY",    u"SQL_TSI_WEEK",
                                                     u"SQL_TSI_MONTH",       u"SQL_TSI_QUARTER", u"SQL_TSI_YEAR"};
        for (const char16_t* keyword : s_keywords)
        {
            if (EqualsIgnoringAsciiCase(in_text, keyword))
            {
                return true;
            }
        }
        return false;
    }

    quarn_uint32 ColumnSizeOf(AEValueExpr* in_operand)
    {
        const quarn_unsigned_native size = in_operand->GetColumnSize();
        return (size > std::numeric_limits<quarn_uint32>::max()) ? std::numeric_limits<quarn_uint32>::max()
                                                                : static_cast<quarn_uint32>(size);
    }
}
}
}
