// ETSeekConditionDataSource: the key values of index seeks, read from their
// value expressions only after a dependency changed, and, in the converting
// form, converted to the key column's type with the direction of any
// rounding or range miss kept as the status.
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"

#include <algorithm>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// What an empty, non-NULL key points at.
    const quarn_uint8 s_emptyKey[1] = {0};

    Support::SqlTypeMetadata* CheckedValueType(const Support::SqlTypeMetadata* in_type)
    {
        if (nullptr == in_type)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The request owns a fresh value of the type; a type that describes
        // a caller's buffer cannot stand for it.
        if (Support::TDW_BUFFER_OWNED != in_type->GetBufferOwnership())
        {
            QR_THROW_INVALID_OPERATION("ETSeekConditionDataSource");
        }
        return const_cast<Support::SqlTypeMetadata*>(in_type);
    }

    /// The status of a conversion that missed or rounded in the stated
    /// direction; exact (that is, no status) for a direction not stated.
    ETSeekDataStatus ByDirection(quarn_int32 in_direction, ETSeekDataStatus in_above, ETSeekDataStatus in_below)
    {
        switch (in_direction)
        {
            case Support::CONV_INFO_ABOVE:
                return in_above;
            case Support::CONV_INFO_BELOW:
                return in_below;
            default:
                return ET_SEEK_DATA_EXACT;
        }
    }

    quarn_uint32 CodeUnitWidth(const Support::SqlTypeMetadata& in_type)
    {
        return in_type.IsAnyCharacterType() ? Support::EncodingInfo::GetNumBytesInCodeUnit(in_type.GetEncoding()) : 1;
    }
}

    ETSeekConditionDataSource::ETSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_valueExpr,
                                                         const Support::SqlTypeMetadata* in_valueType,
                                                         bool in_isNullEmpty) :
        m_valueExpr(std::move(in_valueExpr)),
        m_request(CheckedValueType(in_valueType), true),
        m_isNullEmpty(in_isNullEmpty)
    {
        if (m_valueExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_request.SetMaxSize(-1);
        // The first update always reads.
        SetInvalid(true);
    }

    ETSeekConditionDataSource::~ETSeekConditionDataSource() = default;

    const DSIExtKeySegment& ETSeekConditionDataSource::GetData() const
    {
        if ((ET_SEEK_DATA_BELOW_RANGE == m_status) || (ET_SEEK_DATA_ABOVE_RANGE == m_status))
        {
            QR_THROW_INVALID_OPERATION("GetData");
        }
        return m_segment;
    }

    void ETSeekConditionDataSource::TrimTrailingNul(Support::SqlData& io_value)
    {
        if (io_value.IsNull() || !io_value.GetMetadata()->IsAnyCharacterType())
        {
            return;
        }
        const quarn_uint32 width = CodeUnitWidth(*io_value.GetMetadata());
        const quarn_uint32 length = io_value.GetLength();
        if (width > length)
        {
            return;
        }
        const quarn_uint8* last = static_cast<const quarn_uint8*>(io_value.GetBuffer()) + (length - width);
        for (quarn_uint32 i = 0; i < width; ++i)
        {
            if (0 != last[i])
            {
                return;
            }
        }
        io_value.SetLength(length - width);
    }

    void ETSeekConditionDataSource::AssignSegment(const Support::SqlData& in_value)
    {
        if (in_value.IsNull())
        {
            m_segment = m_isNullEmpty ? DSIExtKeySegment{s_emptyKey, 0} : DSIExtKeySegment();
            return;
        }
        m_segment = DSIExtKeySegment{in_value.GetBuffer(), in_value.GetLength()};
    }

    Support::SqlData& ETSeekConditionDataSource::Retrieve()
    {
        Support::SqlData* value = m_request.GetSqlData();
        QUARN_ASSERT(value);
        value->SetNull(false);
        m_request.SetOffset(0);
        m_valueExpr->RetrieveData(m_request);
        TrimTrailingNul(*value);
        return *value;
    }

    ETPlainSeekConditionDataSource::ETPlainSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_valueExpr,
                                                                   const Support::SqlTypeMetadata* in_valueType,
                                                                   bool in_option) :
        ETSeekConditionDataSource(std::move(in_valueExpr), in_valueType,
                                  in_option && (nullptr != in_valueType) && in_valueType->IsAnyCharacterType())
    {
    }

    bool ETPlainSeekConditionDataSource::UpdateData(ETSeekDataStatus& out_status)
    {
        out_status = ET_SEEK_DATA_EXACT;
        if (!IsInvalid())
        {
            return false;
        }
        AssignSegment(Retrieve());
        SetInvalid(false);
        return true;
    }

    ETConvertingSeekConditionDataSource::ETConvertingSeekConditionDataSource(
        Support::SharedPtr<ETValueExpr> in_valueExpr, const Support::SqlTypeMetadata* in_valueType,
        quarn_uint32 in_valueLength, const Support::SqlTypeMetadata* in_columnType,
        Support::IWarningListener* in_warningListener, bool in_option, DSI::IConnection* in_connection) :
        ETSeekConditionDataSource(std::move(in_valueExpr), in_valueType,
                                  in_option && (nullptr != in_columnType) && in_columnType->IsAnyCharacterType()),
        m_warningListener(in_warningListener)
    {
        if ((nullptr == in_columnType) || (nullptr == in_warningListener))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!AEIndexUtilities::IsSupportedConversionForIndexing(*in_valueType, *in_columnType))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_targetMetadata.Reset(in_columnType->Clone());
        m_targetMetadata->SetBufferOwnership(Support::TDW_BUFFER_OWNED);

        // The converted value's buffer is reserved once, for the longest
        // value the comparison value's column can give.
        quarn_uint32 bufferBytes = 0;
        if (m_targetMetadata->IsAnyCharacterType())
        {
            const quarn_uint32 length = in_valueType->GetDisplaySize(in_valueLength);
            m_targetMetadata->SetLengthOrIntervalPrecision(length);
            bufferBytes = length * std::max(CodeUnitWidth(*in_valueType), CodeUnitWidth(*m_targetMetadata));
        }
        else if (m_targetMetadata->IsBinaryType())
        {
            if (in_valueType->IsAnyCharacterType() || in_valueType->IsBinaryType())
            {
                bufferBytes = in_valueLength * CodeUnitWidth(*in_valueType);
            }
            else
            {
                bufferBytes = in_valueType->GetOctetLength();
            }
            m_targetMetadata->SetLengthOrIntervalPrecision(bufferBytes);
        }
        m_convertedValue = ETConvert::GetDataFactory(in_connection)->CreateNewSqlData(m_targetMetadata.Get());
        m_convertedValue->SetLength(bufferBytes);
        m_convertedValue->SetLength(0);
        m_converter = ETConvert::GetConverterFactory(in_connection)
                          ->CreateNewSqlToSqlConverter(m_request.GetSqlData(), m_convertedValue.Get(),
                                                       in_warningListener);
    }

    ETConvertingSeekConditionDataSource::~ETConvertingSeekConditionDataSource() = default;

    bool ETConvertingSeekConditionDataSource::UpdateData(ETSeekDataStatus& out_status)
    {
        if (!IsInvalid())
        {
            out_status = m_status;
            return false;
        }
        Support::SqlData& value = Retrieve();
        Support::AutoPtr<Support::ConversionResult> result;
        if (value.IsNull())
        {
            m_convertedValue->SetNull(true);
        }
        else
        {
            m_convertedValue->SetNull(false);
            result = m_converter->Convert(value, *m_convertedValue);
            TrimTrailingNul(*m_convertedValue);
        }

        ETSeekDataStatus status = ET_SEEK_DATA_EXACT;
        if (result)
        {
            const Support::ConversionState state = result->GetConversionState();
            if ((Support::CONV_NUMERIC_OUT_OF_RANGE == state) || (Support::CONV_INTERVAL_FIELD_OVERFLOW == state))
            {
                status = ByDirection(result->GetOverflowInfo(), ET_SEEK_DATA_ABOVE_RANGE, ET_SEEK_DATA_BELOW_RANGE);
                if (ET_SEEK_DATA_EXACT == status)
                {
                    Support::ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, result.Get(), 0, -1);
                    QR_THROW_INVALID_OPERATION("UpdateData");
                }
            }
            else if (Support::CONV_FRACTIONAL_TRUNCATION == state)
            {
                status = ByDirection(result->GetFractionalTruncationInfo(), ET_SEEK_DATA_ROUNDED_UP,
                                     ET_SEEK_DATA_ROUNDED_DOWN);
                if (ET_SEEK_DATA_EXACT == status)
                {
                    QR_THROW_INVALID_OPERATION("UpdateData");
                }
            }
            else
            {
                Support::ConversionUtilities::CheckConversionResultUnsafe(m_warningListener, result.Get(), 0, -1);
                QR_THROW_INVALID_OPERATION("UpdateData");
            }
        }

        m_status = status;
        if ((ET_SEEK_DATA_BELOW_RANGE == status) || (ET_SEEK_DATA_ABOVE_RANGE == status))
        {
            ClearSegment();
        }
        else
        {
            AssignSegment(*m_convertedValue);
        }
        SetInvalid(false);
        out_status = status;
        return true;
    }
}
}
