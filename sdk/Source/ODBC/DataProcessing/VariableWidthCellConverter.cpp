// The part-wise cell conversion: the C type resolved, the output strategy
// chosen from the target type and the two encodings, and the restart of a
// column read again from its start.
#include "ODBC/DataProcessing/VariableWidthCellConverter.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/OutputDataAnsiBinaryStrategy.h"
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Quarn
{
namespace ODBC
{
    namespace VariableWidthDetail
    {
        // An integer connection property of any integer width; in_default
        // when the connection does not hold it.
        quarn_int64 ReadIntegerProperty(DSI::IConnection* in_connection, quarn_int32 in_key, quarn_int64 in_default)
        {
            const DSI::DSIPropertyValue value = in_connection->GetProperty(in_key);
            if (!value)
            {
                return in_default;
            }
            switch (value->GetAttributeType())
            {
                case Support::ATTR_INT16:
                    return value->GetInt16Value();
                case Support::ATTR_UINT16:
                    return value->GetUInt16Value();
                case Support::ATTR_INT32:
                    return value->GetInt32Value();
                case Support::ATTR_UINT32:
                    return value->GetUInt32Value();
                case Support::ATTR_INT_NATIVE:
                    return value->GetIntNativeValue();
                case Support::ATTR_UINT_NATIVE:
                    return static_cast<quarn_int64>(value->GetUIntNativeValue());
                default:
                    return in_default;
            }
        }

        Support::EncodingType ReadEncoding(DSI::IConnection* in_connection, quarn_int32 in_key,
                                           Support::EncodingType in_default)
        {
            const quarn_int64 value = ReadIntegerProperty(in_connection, in_key, in_default);
            return ((value < 0) || (value > Support::ENC_MAX)) ? in_default : static_cast<Support::EncodingType>(value);
        }

        // Text in the source encoding reads the same in the target's.
        bool IsSameEncoding(Support::EncodingType in_source, Support::EncodingType in_target)
        {
            return (in_source == in_target) ||
                   ((Support::ENC_US_ASCII == in_source) && (in_target >= 0) &&
                    Support::AsciiCompatibleEncodings[static_cast<quarn_size_t>(in_target)]);
        }
    }

    using namespace VariableWidthDetail;

    VariableWidthCellConverter::VariableWidthCellConverter(DSI::IConnection* in_connection,
                                                           DiagManager* in_diagManager, DSI::IResult* in_result,
                                                           quarn_uint16 in_column, bool in_readAhead)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_adaptor(new ResultSetAdaptor(in_connection->GetSqlDataFactory(), in_result, in_column, in_diagManager)),
          m_readAhead(in_readAhead)
    {
    }

    VariableWidthCellConverter::VariableWidthCellConverter(DSI::IConnection* in_connection,
                                                           DiagManager* in_diagManager, quarn_uint16 in_parameter,
                                                           Support::SqlData* in_value)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_adaptor(new OutputParamAdaptor(in_value, in_parameter)),
          m_readAhead(false)
    {
    }

    VariableWidthCellConverter::~VariableWidthCellConverter() = default;

    quarn_int16 VariableWidthCellConverter::ResolveCType(quarn_int16 in_cType) const
    {
        if (SQL_C_DEFAULT != in_cType)
        {
            return in_cType;
        }
        return Support::TypeConversionInfo::GetODBCTypeForTDWType(
            Support::TypeConversionInfo::GetCDefaultType(m_adaptor->GetSourceMetadata()->GetTDWType()));
    }

    void VariableWidthCellConverter::SetTarget(Support::SqlCData* in_target)
    {
        QUARN_ASSERT(in_target);
        const quarn_int16 cType = ResolveCType(in_target->GetMetadata()->GetCType());
        if (!m_strategy || (m_strategy->GetCType() != cType))
        {
            SetOutputStrategy(cType);
        }
        m_strategy->SetTarget(in_target);
    }

    void VariableWidthCellConverter::SetOutputStrategy(quarn_int16 in_cType)
    {
        const Support::SqlTypeMetadata* source = m_adaptor->GetSourceMetadata();
        const bool isChar = source->IsCharacterType();
        const bool isWide = source->IsWideCharacterType();
        const Support::EncodingType sourceEncoding = source->GetEncoding();
        OutputDataAdaptor* adaptor = m_adaptor.get();
        std::unique_ptr<OutputDataStrategy> strategy;

        if (SQL_C_BINARY == in_cType)
        {
            const bool defaultEncoding =
                1 == ReadIntegerProperty(m_connection, DSI::DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION, 0);
            const Support::EncodingType narrow =
                ReadEncoding(m_connection, DSI::DSI_CONN_STRING_DATA_ENCODING, sourceEncoding);
            const Support::EncodingType wide =
                ReadEncoding(m_connection, DSI::DSI_CONN_WIDE_STRING_DATA_ENCODING, sourceEncoding);
            if (defaultEncoding && isChar && (sourceEncoding != narrow))
            {
                strategy.reset(new OutputDataWStreamStrategy(m_connection, m_diagManager, adaptor, in_cType, narrow,
                                                             m_readAhead));
            }
            else if (defaultEncoding && isWide && (sourceEncoding != wide))
            {
                strategy.reset(new OutputDataWStreamStrategy(m_connection, m_diagManager, adaptor, in_cType, wide,
                                                             m_readAhead));
            }
            else
            {
                strategy.reset(
                    new OutputDataAnsiBinaryStrategy(m_connection, m_diagManager, adaptor, in_cType, m_readAhead));
            }
        }
        else if (!isChar && !isWide)
        {
            // Binary into character targets: hexadecimal text.
            strategy.reset(
                new OutputDataAnsiBinaryStrategy(m_connection, m_diagManager, adaptor, in_cType, m_readAhead));
        }
        else
        {
            const Support::EncodingType target =
                (SQL_C_WCHAR == in_cType)
                    ? Support::quarn_wstring::GetDriverManagerEncoding()
                    : ReadEncoding(m_connection, DSI::DSI_CONN_APP_CHAR_ENCODING,
                                   Support::quarn_wstring::GetAppCharEncoding());
            if (IsSameEncoding(sourceEncoding, target))
            {
                strategy.reset(
                    CreateNewOutputDataCopyStrategy(m_connection, m_diagManager, adaptor, in_cType, m_readAhead));
            }
            else
            {
                strategy.reset(new OutputDataWStreamStrategy(m_connection, m_diagManager, adaptor, in_cType, target,
                                                             m_readAhead));
            }
        }
        m_strategy = std::move(strategy);
    }

    void VariableWidthCellConverter::Restart()
    {
        if (m_strategy)
        {
            m_strategy->Restart();
        }
        else
        {
            m_adaptor->Restart();
        }
    }
}
}
