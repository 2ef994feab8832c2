// The fitting of exact-numeric results and the errors of the arithmetic functors.
#include "ETOperatorUtils.h"

#include <algorithm>
#include <utility>

#include <sqlext.h>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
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
        const quarn_int32 actualPrec = io_value.GetPrecision();
        if (actualPrec > expectedPrec)
        {
            ThrowExactResultOverflow(in_medadata, actualPrec);
        }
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
