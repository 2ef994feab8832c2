// AELiteral: typing of literals from their text and re-typing for a target.
#include "SQLEngine/AETree/Value/AELiteral.h"

#include <algorithm>
#include <limits>
#include <string>

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The most digits of an exact literal, its scale counted: the engine's
    /// exact numbers' own bound.
    constexpr quarn_int32 LITERAL_MAX_EXACT_PRECISION = Support::TDWExactNumericType::MAX_NUMERIC_DIGITS;

    /// 22003 (4040): the literal's digits are more than the engine holds
    /// exactly, the bound named.
    [[noreturn]] void RefuseTooManyDigits(const quarn_wstring& in_text)
    {
        QR_THROW(QRSqlErrorException(QR_ERR_MAX_PRECISION_EXCEEDED,
                                     Support::LocalizableStringVecBuilder(2)
                                         .AddParameter(in_text)
                                         .AddParameter(std::to_string(LITERAL_MAX_EXACT_PRECISION))
                                         .GetParameters()));
    }

    // A decimal literal is as wide as its digits: a wider type would give
    // the arithmetic over it integer digits it never has, and the precision
    // cap of exact results would take them from the scale.
    constexpr quarn_int16 LITERAL_MIN_DECIMAL_PRECISION = 1;

    /// The exact decimal value of a numeric text; a magnitude the decimal
    /// type cannot hold is the SQL error of an exceeded precision.
    Support::TDWExactNumericType ParseLiteralNumber(const quarn_wstring& in_text)
    {
        try
        {
            return Support::TDWExactNumericType(in_text, true);
        }
        catch (const Support::SupportException& e)
        {
            if (e.GetMessageKeyOrText() != quarn_wstring(u"TDWNumericOutOfRangeError"))
            {
                throw;
            }
            RefuseTooManyDigits(in_text);
        }
    }

    /// The scale of a parsed value in 16 bits, 0 when negative.
    quarn_int16 LiteralScale(const Support::TDWExactNumericType& in_value)
    {
        const quarn_int16 scale = QUARN_NUMERIC_CAST(quarn_int16, in_value.GetScale());
        return std::max<quarn_int16>(scale, 0);
    }

    /// The digits after the last full stop of the text without trailing blanks.
    quarn_int16 FractionalDigits(const quarn_wstring& in_text)
    {
        quarn_wstring trimmed(in_text);
        trimmed.TrimRight();
        const quarn_int32 dot = trimmed.FindLast(quarn_wstring(u"."));
        if (dot < 0)
        {
            return 0;
        }
        return QUARN_NUMERIC_CAST(quarn_int16, trimmed.GetLength() - dot - 1);
    }

    Support::SqlDataTypeUtilities* LiteralTypes()
    {
        return Support::GetProcessSqlDataTypeUtilities();
    }
}

    AELiteral::AELiteral(PSLiteralType in_literalType, const quarn_wstring& in_value, bool in_isWideChar, bool in_isUnsigned)
        : m_literalType(in_literalType), m_value(in_value), m_isUnsigned(in_isUnsigned)
    {
        if (0 == m_value.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_value = AEUtils::StripQuotes(m_value, quarn_wstring(u"'"));

        quarn_int16 precision = 0;
        quarn_int16 scale = 0;
        m_sqlType = GetSqlTypeForLiteral(m_literalType, m_value, precision, scale, in_isWideChar, m_isUnsigned);
        if (SQL_BINARY == m_sqlType)
        {
            if (0 != (m_value.GetLength() % 2))
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_ODD_NUM_HEXDIGITS, Support::LocalizableStringVecBuilder(1).AddParameter(m_value).GetParameters()));
            }
            m_value = m_value.Substr(2);
        }
        UpdateSqlType(m_sqlType, scale, precision);
        m_colMetadata->m_collatingCoercibility = 0;
        if (LiteralTypes()->IsCharacterOrBinaryType(m_sqlType) || LiteralTypes()->IsWideCharacterType(m_sqlType))
        {
            m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
        }
    }

    AELiteral::AELiteral(const AELiteral& in_other)
        : AETerminalExprT<AEValueExpr>(in_other),
          m_literalType(in_other.m_literalType),
          m_value(in_other.m_value),
          m_sqlType(in_other.m_sqlType),
          m_isUnsigned(in_other.m_isUnsigned)
    {
    }

    AELiteral::~AELiteral() = default;

    void AELiteral::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitLiteral(this); }

    AELiteral* AELiteral::Clone() const { return new AELiteral(*this); }

    quarn_int16 AELiteral::GetSqlTypeForLiteral(
        PSLiteralType in_literalType,
        const quarn_wstring& in_value,
        quarn_int16& out_precision,
        quarn_int16& out_scale,
        bool in_isWideChar,
        bool in_isUnsigned)
    {
        out_precision = 0;
        out_scale = 0;
        switch (in_literalType)
        {
            case PS_LITERAL_APPROX_NUM:
            case PS_LITERAL_DECNUM:
            {
                const Support::TDWExactNumericType value = ParseLiteralNumber(in_value);
                const quarn_int32 precision = value.GetPrecision();
                out_scale = LiteralScale(value);
                // A literal is exact as far as the engine's decimals reach:
                // wider than the 38 digits a result is described with, a
                // DOUBLE would round it when it is written or compared.
                // Past them only an exponent takes it, and makes it a
                // DOUBLE; digits written out past them (a 1 and 134 zeros,
                // which the value keeps as fewer) are refused.
                if (precision > LITERAL_MAX_EXACT_PRECISION)
                {
                    if (PS_LITERAL_APPROX_NUM != in_literalType)
                    {
                        RefuseTooManyDigits(in_value);
                    }
                    return SQL_DOUBLE;
                }
                out_precision = static_cast<quarn_int16>(precision);
                return SQL_DECIMAL;
            }
            case PS_LITERAL_HEX:
                return SQL_BINARY;
            case PS_LITERAL_CHAR_STR:
                return in_isWideChar ? SQL_WCHAR : SQL_CHAR;
            case PS_LITERAL_KEYWORD:
                return SQL_CHAR;
            case PS_LITERAL_DATE:
                (void)Support::TDWDate(in_value, true);
                return SQL_TYPE_DATE;
            case PS_LITERAL_GUID:
                (void)Support::TDWGuid(in_value, true);
                return SQL_GUID;
            case PS_LITERAL_TIME:
            {
                const Support::TDWTime time(in_value, true);
                out_precision = (0 != time.Fraction) ? FractionalDigits(in_value) : 0;
                return SQL_TYPE_TIME;
            }
            case PS_LITERAL_TIMESTAMP:
            {
                const Support::TDWTimestamp timestamp(in_value, true);
                out_precision = (0 != timestamp.Fraction) ? FractionalDigits(in_value) : 0;
                return SQL_TYPE_TIMESTAMP;
            }
            case PS_LITERAL_USINT:
            {
                const quarn_uint64 value = Support::NumberConverter::ConvertWStringToUInt64(in_value);
                if (value > static_cast<quarn_uint64>(std::numeric_limits<quarn_int64>::max()))
                {
                    // No signed 64-bit type holds it: an exact decimal of its 20 digits.
                    out_precision = 20;
                    return SQL_DECIMAL;
                }
                const quarn_uint64 smallLimit = in_isUnsigned ? 255 : 127;
                const quarn_uint64 integerLimit = in_isUnsigned ? 65535 : 32767;
                if (value <= smallLimit)
                {
                    return SQL_SMALLINT;
                }
                return (value <= integerLimit) ? SQL_INTEGER : SQL_BIGINT;
            }
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AELiteral::UpdateSqlType(quarn_int16 in_sqlType, quarn_int16 in_scale, quarn_int16 in_precision)
    {
        Support::SqlDataTypeUtilities* types = LiteralTypes();
        Support::AutoPtr<Support::SqlTypeMetadata> metadata(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, m_isUnsigned, Support::TDW_BUFFER_OWNED));

        if (types->IsAnyCharacterType(in_sqlType))
        {
            const Support::EncodingType encoding = metadata->GetEncoding();
            quarn_uint32 length = 0;
            if ((Support::ENC_UTF16_LE == encoding) || (Support::ENC_UTF16_BE == encoding))
            {
                length = static_cast<quarn_uint32>(m_value.GetLength());
            }
            else
            {
                const quarn_uint32 bytes = static_cast<quarn_uint32>(m_value.GetAsAnsiString(encoding).size());
                const bool isUtf32 = (Support::ENC_UTF32_LE == encoding) || (Support::ENC_UTF32_BE == encoding);
                length = isUtf32 ? bytes / 4 : bytes;
            }
            metadata->SetLengthOrIntervalPrecision(length);
            m_literalType = PS_LITERAL_CHAR_STR;
        }
        else if (types->IsExactNumericType(in_sqlType))
        {
            // A scale above the precision would be an impossible type; it
            // widens the precision instead.
            const quarn_int16 precision = std::max({in_precision, in_scale, LITERAL_MIN_DECIMAL_PRECISION});
            metadata->SetPrecision(precision);
            metadata->SetScale(in_scale);
            m_literalType = PS_LITERAL_DECNUM;
        }
        else if (types->IsApproximateNumericType(in_sqlType))
        {
            m_literalType = PS_LITERAL_APPROX_NUM;
        }
        else if ((SQL_TYPE_TIMESTAMP == in_sqlType) || (SQL_TIMESTAMP == in_sqlType))
        {
            metadata->SetPrecision(in_precision);
            metadata->SetLengthOrIntervalPrecision((0 == in_precision) ? 19 : 20 + static_cast<quarn_uint32>(in_precision));
            m_literalType = PS_LITERAL_TIMESTAMP;
        }
        else if ((SQL_TYPE_DATE == in_sqlType) || (SQL_DATE == in_sqlType))
        {
            m_literalType = PS_LITERAL_DATE;
        }
        else if ((SQL_TYPE_TIME == in_sqlType) || (SQL_TIME == in_sqlType))
        {
            metadata->SetPrecision(in_precision);
            metadata->SetLengthOrIntervalPrecision((0 == in_precision) ? 8 : 9 + static_cast<quarn_uint32>(in_precision));
            m_literalType = PS_LITERAL_TIME;
        }
        else if (types->IsIntegerType(in_sqlType))
        {
            m_literalType = PS_LITERAL_USINT;
        }
        else if (types->IsBinaryType(in_sqlType))
        {
            metadata->SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(m_value.GetLength() / 2));
            m_literalType = PS_LITERAL_HEX;
        }
        m_sqlType = in_sqlType;
        m_typeMetadata = std::move(metadata);
    }

    void AELiteral::UpdateSqlType(quarn_int16 in_sqlType)
    {
        if (in_sqlType == m_sqlType)
        {
            return;
        }
        if (LiteralTypes()->IsExactNumericType(in_sqlType))
        {
            quarn_wstring trimmed(m_value);
            trimmed.TrimRight();
            const Support::TDWExactNumericType value = ParseLiteralNumber(trimmed);
            const quarn_int16 scale = LiteralScale(value);
            const quarn_int32 precision = value.GetPrecision();
            if (precision > LITERAL_MAX_EXACT_PRECISION)
            {
                RefuseTooManyDigits(m_value);
            }
            UpdateSqlType(in_sqlType, scale, static_cast<quarn_int16>(precision));
            return;
        }
        if ((SQL_TYPE_TIMESTAMP == in_sqlType) || (SQL_TIMESTAMP == in_sqlType))
        {
            UpdateSqlType(in_sqlType, 0, FractionalDigits(m_value));
            return;
        }
        UpdateSqlType(in_sqlType, 0, 0);
    }

    bool AELiteral::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_LITERAL != in_another->GetNodeType())
        {
            return false;
        }
        return IsEqualComprehensive(in_another->GetAsValueExpr()->GetAsLiteral());
    }

    bool AELiteral::IsEqualComprehensive(const AELiteral* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (m_literalType != in_another->m_literalType)
        {
            return false;
        }
        switch (m_literalType)
        {
            // Numeric literals in exponent notation are typed as decimals, so
            // the exponent letter's case must not matter there either.
            case PS_LITERAL_APPROX_NUM:
            case PS_LITERAL_DECNUM:
            case PS_LITERAL_HEX:
            case PS_LITERAL_GUID:
                return m_value.IsEqual(in_another->m_value, false);
            case PS_LITERAL_CHAR_STR:
            case PS_LITERAL_DATE:
            case PS_LITERAL_TIME:
            case PS_LITERAL_TIMESTAMP:
            case PS_LITERAL_USINT:
                return m_value == in_another->m_value;
            default:
                return false;
        }
    }

    quarn_wstring AELiteral::GetLogString() const
    {
        const char16_t* kind = nullptr;
        switch (m_literalType)
        {
            case PS_LITERAL_APPROX_NUM: kind = u"Approximate Numeric Literal"; break;
            case PS_LITERAL_HEX: kind = u"Binary Literal"; break;
            case PS_LITERAL_CHAR_STR: kind = u"Character String Literal"; break;
            case PS_LITERAL_KEYWORD: kind = u"SQL Data Type Keyword Literal"; break;
            case PS_LITERAL_DATE: kind = u"Date Literal"; break;
            case PS_LITERAL_DECNUM: kind = u"Decimal Numeric Literal"; break;
            case PS_LITERAL_GUID: kind = u"Guid Literal"; break;
            case PS_LITERAL_TIME: kind = u"Time Literal"; break;
            case PS_LITERAL_TIMESTAMP: kind = u"Date Time Literal"; break;
            case PS_LITERAL_USINT: kind = m_isUnsigned ? u"Unsigned Integer Literal" : u"Signed Integer Literal"; break;
            default: QR_THROW_INVALID_ARGUMENT();
        }
        return quarn_wstring(u"AELiteral: ") + m_value + quarn_wstring(u"; ") + quarn_wstring(kind);
    }
}
}
