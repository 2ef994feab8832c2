// SqlTypeMetadata: sizes, alignment and the checked setters of an SQL type
// description. Interval sizes are derived from the leading and fractional
// precisions on every call, so changing either needs no bookkeeping.
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace Support
{
    namespace SqlTypeMetadataDetail
    {
        // The largest leading or fractional precision of intervals, times and timestamps.
        const quarn_int32 MAX_DATETIME_PRECISION = 9;

        // The characters a date's or timestamp's text takes beyond the four
        // year digits its column size counts: every 16-bit year shows, so a
        // year reads with up to a sign and five digits (-32768).
        const quarn_uint32 YEAR_TEXT_BEYOND_COLUMN_SIZE = 2;

        [[noreturn]] void ThrowPrecisionExceeded(quarn_int64 in_precision)
        {
            QUARN_THROW(BadPrecisionException(
                SupportError(QU_ERR_PREC_EXCEEDED),
                LocalizableStringVecBuilder(2)
                    .AddParameter(FormatString("%lld", static_cast<long long>(in_precision)))
                    .AddParameter("9")
                    .GetParameters()));
        }

        [[noreturn]] void ThrowPrecisionLessThanZero()
        {
            QUARN_THROW(BadPrecisionException(SupportError(QU_ERR_PREC_LESS_THAN_ZERO)));
        }

        quarn_uint32 NonNegative(quarn_int32 in_value)
        {
            return (in_value < 0) ? 0 : static_cast<quarn_uint32>(in_value);
        }
    }

    namespace stmd = SqlTypeMetadataDetail;

    SqlTypeMetadata::SqlTypeMetadata(SqlTypeMetadataFactory* in_factory) :
        m_factory(in_factory),
        m_columnSize(0),
        m_displaySize(0),
        m_customTypeCode(0),
        m_sqlType(0),
        m_customTypeSubcode(0),
        m_verboseType(0),
        m_customDescValue(1),
        m_intervalCode(0),
        m_lengthOrIntervalPrecision(0),
        m_scale(0),
        m_precision(0),
        m_bufferOwnership(TDW_BUFFER_OWNED),
        m_isFixedPrecScale(false),
        m_isUnsigned(false),
        m_isUnicodeType(false),
        m_hasPrecision(false),
        m_keepsValueScale(false),
        m_keepsValueDigits(false)
    {
        QUARN_ASSERT(in_factory);
    }

    SqlTypeMetadata& SqlTypeMetadata::operator=(const SqlTypeMetadata& in_other)
    {
        if (this != &in_other)
        {
            SqlTypeMetadataFactory* const ownFactory = m_factory;
            SqlTypeMetadata copy(in_other);
            copy.m_factory = ownFactory;
            TypeMetadata::operator=(copy);
            m_factory = ownFactory;
            m_columnSize = copy.m_columnSize;
            m_displaySize = copy.m_displaySize;
            m_customTypeCode = copy.m_customTypeCode;
            m_sqlType = copy.m_sqlType;
            m_customTypeSubcode = copy.m_customTypeSubcode;
            m_verboseType = copy.m_verboseType;
            m_customDescValue = copy.m_customDescValue;
            m_intervalCode = copy.m_intervalCode;
            m_lengthOrIntervalPrecision = copy.m_lengthOrIntervalPrecision;
            m_scale = copy.m_scale;
            m_precision = copy.m_precision;
            m_createParams.Swap(copy.m_createParams);
            m_literalPrefix.Swap(copy.m_literalPrefix);
            m_literalSuffix.Swap(copy.m_literalSuffix);
            m_localTypeName.Swap(copy.m_localTypeName);
            m_typeName.Swap(copy.m_typeName);
            m_bufferOwnership = copy.m_bufferOwnership;
            m_isFixedPrecScale = copy.m_isFixedPrecScale;
            m_isUnsigned = copy.m_isUnsigned;
            m_isUnicodeType = copy.m_isUnicodeType;
            m_hasPrecision = copy.m_hasPrecision;
            m_keepsValueScale = copy.m_keepsValueScale;
            m_keepsValueDigits = copy.m_keepsValueDigits;
        }
        return *this;
    }

    SqlTypeMetadata::~SqlTypeMetadata() = default;

    void SqlTypeMetadata::CheckValidity() const
    {
        if (!IsExactNumericType())
        {
            return;
        }
        if (m_precision < 0)
        {
            QUARN_THROW(BadPrecisionException(SupportError(QU_ERR_PREC_LESS_THAN_ZERO)));
        }
        if (m_scale < 0)
        {
            QUARN_THROW(BadScaleException(SupportError(QU_ERR_SCALE_LESS_THAN_ZERO)));
        }
    }

    quarn_int64 SqlTypeMetadata::GetColumnSize(quarn_int64 in_length) const
    {
        if (IsCharacterOrBinaryType())
        {
            return in_length;
        }
        return GetColumnSize(static_cast<quarn_uint32>(in_length));
    }

    quarn_uint32 SqlTypeMetadata::GetColumnSize(quarn_uint32 in_length) const
    {
        if (IsCharacterOrBinaryType())
        {
            return in_length;
        }
        const quarn_uint32 p = stmd::NonNegative(m_precision);
        if (IsExactNumericType())
        {
            return p;
        }
        if (TDW_SQL_TYPE_TIMESTAMP == m_tdwType)
        {
            return (0 == p) ? 19 : 20 + p;
        }
        if (TDW_SQL_TYPE_TIME == m_tdwType)
        {
            return (0 == p) ? 8 : 9 + p;
        }
        if (!IsIntervalType())
        {
            return m_columnSize;
        }
        const IntervalShape shape = GetIntervalShape();
        const quarn_uint32 seconds = (shape.m_hasSeconds && (0 != p)) ? 1 + p : 0;
        return m_lengthOrIntervalPrecision + shape.m_fieldsWidth + seconds;
    }

    quarn_uint32 SqlTypeMetadata::GetDisplaySize(quarn_uint32 in_length) const
    {
        if (IsAnyCharacterType())
        {
            return in_length;
        }
        if (IsBinaryType())
        {
            return 2 * in_length;
        }
        const quarn_uint32 p = stmd::NonNegative(m_precision);
        if (IsExactNumericType())
        {
            const quarn_int32 digits = ((0 == m_customTypeSubcode) && (3 == m_sqlType)) ? 134 : m_precision;
            IConversionSettings* const settings = GetConversionSettings();
            const bool keepLeadingZero = (nullptr != settings) && settings->KeepNumStringLeadingZero();
            const quarn_uint32 size = stmd::NonNegative(digits);
            return ((digits == m_scale) && keepLeadingZero) ? size + 3 : size + 2;
        }
        if (TDW_SQL_TYPE_TIMESTAMP == m_tdwType)
        {
            return GetColumnSize(in_length) + stmd::YEAR_TEXT_BEYOND_COLUMN_SIZE;
        }
        if (TDW_SQL_TYPE_TIME == m_tdwType)
        {
            return GetColumnSize(in_length);
        }
        if (!IsIntervalType())
        {
            return m_displaySize;
        }
        // The display form has a sign before the leading field and always
        // shows the point of the seconds.
        const IntervalShape shape = GetIntervalShape();
        const quarn_uint32 seconds = shape.m_hasSeconds ? 1 + p : 0;
        return m_lengthOrIntervalPrecision + shape.m_fieldsWidth + 1 + seconds;
    }

    SqlTypeMetadata::IntervalShape SqlTypeMetadata::GetIntervalShape() const
    {
        switch (m_sqlType)
        {
            case 101:
            case 102:
            case 103:
            case 104:
            case 105: return { 0, false };
            case 106: return { 0, true };
            case 107:
            case 108:
            case 111: return { 3, false };
            case 109: return { 6, false };
            case 110: return { 9, true };
            case 112: return { 6, true };
            case 113: return { 3, true };
            default: AbortNotInterval();
        }
    }

    void SqlTypeMetadata::AbortNotInterval() const
    {
        quarn_abort(__func__, __FILE__, __LINE__, "%d is not an interval SQL type", static_cast<int>(m_sqlType));
    }

    quarn_uint32 SqlTypeMetadata::GetAlignment() const
    {
        switch (m_sqlType)
        {
            case -11:
            case 2:
            case 3:
            case 4:
            case 7:
            case 11:
            case 93: return 4;
            case 5:
            case 9:
            case 91:
            case 10:
            case 92: return 2;
            case -7:
            case -6:
            case -2:
            case -3:
            case -4: return 1;
            case 1:
            case 12:
            case -1:
            case -8:
            case -9:
            case -10:
                QUARN_ASSERT(ENC_INVALID != m_encoding);
                switch (m_encoding)
                {
                    case ENC_UTF16_LE:
                    case ENC_UTF16_BE: return 2;
                    case ENC_UTF32_LE:
                    case ENC_UTF32_BE: return 4;
                    default: return 1;
                }
            default: return ((m_sqlType >= 101) && (m_sqlType <= 113)) ? 4 : 8;
        }
    }

    quarn_int16 SqlTypeMetadata::SetScale(quarn_int16 in_scale)
    {
        m_scale = in_scale;
        return m_scale;
    }

    quarn_int16 SqlTypeMetadata::SetPrecision(quarn_int16 in_precision)
    {
        if (IsIntervalType())
        {
            if (in_precision > stmd::MAX_DATETIME_PRECISION)
            {
                stmd::ThrowPrecisionExceeded(in_precision);
            }
            if (in_precision < 0)
            {
                stmd::ThrowPrecisionLessThanZero();
            }
        }
        else if (IsExactNumericType())
        {
            if (in_precision < 0)
            {
                stmd::ThrowPrecisionLessThanZero();
            }
            m_octetLength = ((3 == m_sqlType) && (0 == m_customTypeSubcode))
                                ? 136
                                : static_cast<quarn_uint32>(in_precision) + 2;
        }
        else if ((TDW_SQL_TYPE_TIMESTAMP == m_tdwType) || (TDW_SQL_TYPE_TIME == m_tdwType))
        {
            if (in_precision < 0)
            {
                stmd::ThrowPrecisionLessThanZero();
            }
            if (in_precision > stmd::MAX_DATETIME_PRECISION)
            {
                stmd::ThrowPrecisionExceeded(in_precision);
            }
        }
        m_precision = in_precision;
        return m_precision;
    }

    SqlTypeMetadata* SqlTypeMetadata::Clone() const
    {
        return new SqlTypeMetadata(*this);
    }

    void SqlTypeMetadata::SetLengthOrIntervalPrecision(quarn_uint32 in_length)
    {
        if (IsIntervalType() && (in_length > static_cast<quarn_uint32>(stmd::MAX_DATETIME_PRECISION)))
        {
            stmd::ThrowPrecisionExceeded(in_length);
        }
        m_lengthOrIntervalPrecision = in_length;
    }

    void SqlTypeMetadata::SetUnsigned(bool in_isUnsigned)
    {
        m_factory->SetUnsigned(this, in_isUnsigned);
    }

    void SqlTypeMetadata::UpdateHasPrecision()
    {
        m_hasPrecision = IsApproximateNumericType() || IsExactNumericType() || IsTimeOrTimestampType() ||
                         IsIntervalType();
    }

    IConversionSettings* SqlTypeMetadata::GetConversionSettings() const
    {
        return m_factory->GetConversionSettings();
    }
}
}
