// The fitting of exact-numeric results and the errors of the arithmetic functors.
#include "ETOperatorUtils.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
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
        const quarn_int16 expectedPrec = in_medadata.GetPrecision();
        const quarn_int16 expectedScale = in_medadata.GetScale();
        (io_value.*in_round)(expectedScale);
        const quarn_int16 actualPrec = static_cast<quarn_int16>(io_value.GetPrecision());
        if (actualPrec > expectedPrec)
        {
            LocalizableStringVec parameters;
            parameters.emplace_back(Support::NumberConverter::ConvertInt16ToWString(expectedPrec));
            parameters.emplace_back(Support::NumberConverter::ConvertInt16ToWString(expectedScale));
            parameters.emplace_back(Support::NumberConverter::ConvertInt16ToWString(actualPrec));
            QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR, parameters));
        }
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
