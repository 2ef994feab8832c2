// The fitting of exact-numeric results and the errors of the arithmetic functors.
#include "ETOperatorUtils.h"

#include <algorithm>
#include <utility>

#include <sqlext.h>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETOperatorUtils::CoerceExactNumericResult(Support::TDWExactNumericType& io_value,
                                                   const Support::SqlTypeMetadata& in_medadata,
                                                   ExactRounding in_round)
    {
        QUARN_ASSERT(in_medadata.IsExactNumericType());
        // Refused before it is scaled: a value of many more integer digits
        // than the type holds could not even be brought to its scale.
        RefuseExcessIntegerDigits(io_value, in_medadata);
        (io_value.*in_round)(in_medadata.GetScale());
        const quarn_int32 actualPrec = io_value.GetPrecision();
        if (actualPrec > in_medadata.GetPrecision())
        {
            ThrowExactResultOverflow(in_medadata, actualPrec);
        }
    }

    void ETOperatorUtils::RefuseExcessIntegerDigits(const Support::TDWExactNumericType& in_value,
                                                    const Support::SqlTypeMetadata& in_metadata)
    {
        const quarn_int16 scale = in_metadata.GetScale();
        const quarn_int32 integerDigits = IntegerDigits(in_value);
        if (integerDigits > in_metadata.GetPrecision() - scale)
        {
            ThrowExactResultOverflow(in_metadata, integerDigits + std::max<quarn_int32>(0, scale));
        }
    }

    void ETOperatorUtils::HoldExactNumericResult(Support::TDWExactNumericType& io_value,
                                                 const Support::SqlTypeMetadata& in_metadata, ExactRounding in_round)
    {
        if (io_value.GetScale() > in_metadata.GetScale())
        {
            CoerceExactNumericResult(io_value, in_metadata, in_round);
            return;
        }
        RefuseExcessIntegerDigits(io_value, in_metadata);
    }

    quarn_int32 ETOperatorUtils::IntegerDigits(const Support::TDWExactNumericType& in_value)
    {
        if (in_value.IsZero())
        {
            return 0;
        }
        const quarn_int64 digits =
            static_cast<quarn_int64>(in_value.GetMagnitude().GetDigitCount()) + in_value.GetExponent();
        return static_cast<quarn_int32>(std::clamp<quarn_int64>(digits, 0, 1000000));
    }

    bool ETOperatorUtils::IsExactArithmeticError(const Support::ErrorException& in_error)
    {
        return in_error.GetLocalizableDiagnostic().GetMessageKey() == quarn_wstring(u"TDWNumericArithmeticError");
    }

    namespace
    {
        using Support::TDWExactNumericType;

        TDWExactNumericType Magnitude(const TDWExactNumericType& in_value)
        {
            TDWExactNumericType magnitude = in_value;
            if (!magnitude.IsPositive())
            {
                magnitude.Negate();
            }
            return magnitude;
        }

        /// The first in_digits significant digits of a non-negative value,
        /// and one unit of the last digit kept (zero when nothing was cut).
        void Shorten(TDWExactNumericType& io_value, quarn_int32 in_digits, TDWExactNumericType& out_unit)
        {
            out_unit = TDWExactNumericType();
            const quarn_int32 cut = static_cast<quarn_int32>(io_value.GetMagnitude().GetDigitCount()) - in_digits;
            if (cut <= 0)
            {
                return;
            }
            const quarn_int16 scale = static_cast<quarn_int16>(io_value.GetScale() - cut);
            io_value.Truncate(scale);
            out_unit = TDWExactNumericType(static_cast<quarn_uint32>(1), scale, 1);
        }

        /// Digits the two operands of a product keep between them: their
        /// product and the products of the operands plus a unit stay within
        /// the 135 digits a product may use.
        constexpr quarn_int32 PRODUCT_DIGITS = 132;

        /// The product of two values whose exact product has more digits than
        /// the engine holds, rounded to in_scale: worked out from the leading
        /// digits of each operand, which bound the exact product from below
        /// (the digits cut) and from above (a unit of the last digit kept
        /// added). Where both bounds round alike, so does the product.
        bool RoundedLongProduct(const TDWExactNumericType& in_left, const TDWExactNumericType& in_right,
                                quarn_int16 in_scale, TDWExactNumericType& out_value)
        {
            TDWExactNumericType left = Magnitude(in_left);
            TDWExactNumericType right = Magnitude(in_right);
            const quarn_int32 leftDigits = left.GetMagnitude().GetDigitCount();
            const quarn_int32 rightDigits = right.GetMagnitude().GetDigitCount();
            // The shorter operand keeps every digit it can, the longer the rest.
            quarn_int32 leftKeeps = PRODUCT_DIGITS / 2;
            quarn_int32 rightKeeps = PRODUCT_DIGITS / 2;
            if (leftDigits < leftKeeps)
            {
                leftKeeps = leftDigits;
                rightKeeps = PRODUCT_DIGITS - leftDigits;
            }
            else if (rightDigits < rightKeeps)
            {
                rightKeeps = rightDigits;
                leftKeeps = PRODUCT_DIGITS - rightDigits;
            }
            TDWExactNumericType leftUnit;
            TDWExactNumericType rightUnit;
            Shorten(left, leftKeeps, leftUnit);
            Shorten(right, rightKeeps, rightUnit);
            TDWExactNumericType low = left * right;
            TDWExactNumericType high = (left + leftUnit) * (right + rightUnit);
            low.Round(in_scale);
            high.Round(in_scale);
            if (low != high)
            {
                return false;
            }
            out_value = low;
            if (in_left.IsPositive() != in_right.IsPositive())
            {
                out_value.Negate();
            }
            return true;
        }
    }

    Support::TDWExactNumericType ETOperatorUtils::ExactResult(ExactOp in_op, const TDWExactNumericType& in_left,
                                                              const TDWExactNumericType& in_right,
                                                              const Support::SqlTypeMetadata& in_metadata)
    {
        const quarn_int32 scale = std::max<quarn_int32>(0, in_metadata.GetScale());
        const quarn_int32 leftDigits = IntegerDigits(in_left);
        const quarn_int32 rightDigits = IntegerDigits(in_right);
        TDWExactNumericType value;
        try
        {
            switch (in_op)
            {
            case ExactOp::ADD:
                value = in_left + in_right;
                break;
            case ExactOp::SUBTRACT:
                value = in_left - in_right;
                break;
            case ExactOp::MULTIPLY:
            {
                const quarn_int32 digits = static_cast<quarn_int32>(in_left.GetMagnitude().GetDigitCount()) +
                                           static_cast<quarn_int32>(in_right.GetMagnitude().GetDigitCount());
                if (digits > TDWExactNumericType::MAX_NUMERIC_DIGITS)
                {
                    // At least this many digits before the point, whatever
                    // the digits after it.
                    const quarn_int32 least = (leftDigits > 0 && rightDigits > 0) ? leftDigits + rightDigits - 1 : 0;
                    if (least > in_metadata.GetPrecision() - scale)
                    {
                        ThrowExactResultOverflow(in_metadata, least + scale);
                    }
                    if (RoundedLongProduct(in_left, in_right, static_cast<quarn_int16>(scale), value))
                    {
                        CoerceExactNumericResult(value, in_metadata, &TDWExactNumericType::Round);
                        return value;
                    }
                }
                value = in_left * in_right;
                break;
            }
            case ExactOp::DIVIDE:
                value = in_left / in_right;
                break;
            }
        }
        catch (const Support::ErrorException& e)
        {
            if (!IsExactArithmeticError(e))
            {
                throw;
            }
            // Past the 134 digits the engine holds, past the 38 of the type.
            const quarn_int32 integerDigits = (ExactOp::MULTIPLY == in_op) ? leftDigits + rightDigits
                                                                           : std::max(leftDigits, rightDigits);
            ThrowExactResultOverflow(in_metadata, std::max(integerDigits + scale, in_metadata.GetPrecision() + 1));
        }
        CoerceExactNumericResult(value, in_metadata, &TDWExactNumericType::Round);
        return value;
    }

    void ETOperatorUtils::ThrowExactResultOverflow(const Support::SqlTypeMetadata& in_metadata, quarn_int32 in_digits)
    {
        const quarn_int16 precision = in_metadata.GetPrecision();
        const quarn_int16 scale = in_metadata.GetScale();
        // The limit met is the result type's, not the engine's: the message
        // names the type, its digits and the room before its point.
        const quarn_wstring type =
            quarn_wstring((SQL_NUMERIC == in_metadata.GetSqlType()) ? u"NUMERIC(" : u"DECIMAL(") +
            Support::NumberConverter::ConvertInt16ToWString(precision) + quarn_wstring(u",") +
            Support::NumberConverter::ConvertInt16ToWString(scale) + quarn_wstring(u")");
        LocalizableStringVec parameters;
        parameters.emplace_back(type);
        parameters.emplace_back(Support::NumberConverter::ConvertInt32ToWString(in_digits));
        parameters.emplace_back(Support::NumberConverter::ConvertInt16ToWString(precision));
        parameters.emplace_back(Support::NumberConverter::ConvertInt32ToWString(std::max(0, precision - scale)));
        QR_THROW(QRSqlEngineException(Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, QR_EK_EXACT_RESULT_OVERFLOW,
                                      std::move(parameters)));
    }

    void ETOperatorUtils::CheckLeadingPrecision(quarn_uint32 in_leadingField, const Support::SqlTypeMetadata& in_metadata)
    {
        if (ExceedsLeadingPrecision(in_leadingField, in_metadata))
        {
            LocalizableStringVec parameters;
            parameters.emplace_back(Support::NumberConverter::ConvertUInt32ToWString(in_leadingField));
            QR_THROW(QRSqlErrorException(QR_ERR_LEADING_PRECISION_EXCEEDED, parameters));
        }
    }

    bool ETOperatorUtils::ExceedsLeadingPrecision(quarn_uint32 in_leadingField, const Support::SqlTypeMetadata& in_metadata)
    {
        return Support::NumberConverter::GetNumberOfDigits(in_leadingField) > in_metadata.GetLengthOrIntervalPrecision();
    }

    void ETOperatorUtils::ThrowDivisionByZero() { QR_THROW(QRSqlErrorException(QR_ERR_DIVISION_BY_ZERO)); }

    void ETOperatorUtils::ThrowNegateMinimum()
    {
        QR_THROW(QRSqlErrorException(QR_ERR_NEGATE_MIN_SIGNED_INTEGER_ERROR));
    }

    void ETOperatorUtils::ThrowIntegerOverflow() { QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR)); }
}
}
