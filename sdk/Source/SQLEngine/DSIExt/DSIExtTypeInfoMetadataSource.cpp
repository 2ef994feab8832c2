// The type-information walk: the fixed list of SQL types, the standard
// values of each row, and the data source's chance to change, skip or
// repeat a row before it is read.
#include "SQLEngine/DSIExt/DSIExtTypeInfoMetadataSource.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    namespace
    {
        void PutTypeInfoInt16(Support::SqlData* io_data, quarn_int16 in_value)
        {
            io_data->SetNull(false);
            *static_cast<quarn_int16*>(io_data->GetBuffer()) = in_value;
        }

        void PutTypeInfoInt32(Support::SqlData* io_data, quarn_int32 in_value)
        {
            io_data->SetNull(false);
            *static_cast<quarn_int32*>(io_data->GetBuffer()) = in_value;
        }

        void PutTypeInfoBit(Support::SqlData* io_data, bool in_value)
        {
            io_data->SetNull(false);
            *static_cast<quarn_uint8*>(io_data->GetBuffer()) = in_value ? 1 : 0;
        }

        bool IsNumericForTypeInfo(const Support::SqlTypeMetadata& in_type)
        {
            return in_type.IsApproximateNumericType() || in_type.IsExactNumericType() || in_type.IsIntegerType();
        }

        Support::AutoPtr<Support::SqlTypeMetadata> StandardTypeMetadata(quarn_int16 in_sqlType)
        {
            return Support::AutoPtr<Support::SqlTypeMetadata>(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_sqlType));
        }
    }

    DSIExtTypeInfoMetadataSource::DSIExtTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                               bool in_isODBC3) :
        DSI::DSIMetadataSource(in_restrictions),
        m_standardTypes{SQL_CHAR,
                        SQL_BIGINT,
                        SQL_BINARY,
                        SQL_BIT,
                        SQL_DECIMAL,
                        SQL_DOUBLE,
                        SQL_FLOAT,
                        SQL_GUID,
                        SQL_INTEGER,
                        SQL_INTERVAL_DAY,
                        SQL_INTERVAL_DAY_TO_HOUR,
                        SQL_INTERVAL_DAY_TO_MINUTE,
                        SQL_INTERVAL_DAY_TO_SECOND,
                        SQL_INTERVAL_HOUR,
                        SQL_INTERVAL_HOUR_TO_MINUTE,
                        SQL_INTERVAL_HOUR_TO_SECOND,
                        SQL_INTERVAL_MINUTE,
                        SQL_INTERVAL_MINUTE_TO_SECOND,
                        SQL_INTERVAL_MONTH,
                        SQL_INTERVAL_SECOND,
                        SQL_INTERVAL_YEAR,
                        SQL_INTERVAL_YEAR_TO_MONTH,
                        SQL_LONGVARCHAR,
                        SQL_LONGVARBINARY,
                        SQL_NUMERIC,
                        SQL_REAL,
                        SQL_SMALLINT,
                        SQL_TINYINT,
                        static_cast<quarn_int16>(in_isODBC3 ? SQL_TYPE_DATE : SQL_DATE),
                        static_cast<quarn_int16>(in_isODBC3 ? SQL_TYPE_TIME : SQL_TIME),
                        static_cast<quarn_int16>(in_isODBC3 ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP),
                        SQL_VARBINARY,
                        SQL_VARCHAR,
                        SQL_WCHAR,
                        SQL_WLONGVARCHAR,
                        SQL_WVARCHAR},
        m_standardPosition(0),
        m_userPosition(0),
        m_isStarted(false),
        m_isRepeat(false)
    {
    }

    void DSIExtTypeInfoMetadataSource::CloseCursor()
    {
        m_standardPosition = m_standardTypes.size();
        m_userPosition = m_userDataTypes.size();
    }

    void DSIExtTypeInfoMetadataSource::InitializeUserDataType(quarn_int16, DSIExtTypeInfoRow&)
    {
        QR_THROW_INVALID_OPERATION("InitializeUserDataType");
    }

    bool DSIExtTypeInfoMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        if (DSI::DSI_DIR_NEXT != in_direction)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"ResultSetTraverseDirNotSupported"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
        }
        if (!m_isStarted)
        {
            m_isStarted = true;
            m_standardPosition = 0;
            m_userPosition = 0;
        }
        while (m_standardPosition < m_standardTypes.size())
        {
            if (!m_isRepeat)
            {
                InitializeSqlType(m_standardTypes[m_standardPosition], m_row);
            }
            switch (PrepareType(m_row))
            {
            case TYPE_INFO_EMIT:
                ++m_standardPosition;
                m_isRepeat = false;
                return true;
            case TYPE_INFO_EMIT_AGAIN:
                m_isRepeat = true;
                return true;
            default:
                ++m_standardPosition;
                m_isRepeat = false;
                break;
            }
        }
        if (m_userPosition < m_userDataTypes.size())
        {
            InitializeUserDataType(m_userDataTypes[m_userPosition], m_row);
            ++m_userPosition;
            return true;
        }
        return false;
    }

    void DSIExtTypeInfoMetadataSource::InitializeSqlType(quarn_int16 in_sqlType, DSIExtTypeInfoRow& out_row)
    {
        const Support::AutoPtr<Support::SqlTypeMetadata> type = StandardTypeMetadata(in_sqlType);
        out_row = DSIExtTypeInfoRow();
        out_row.m_dataType = in_sqlType;
        out_row.m_userDataType = static_cast<quarn_uint16>(type->GetCustomTypeSubcode());
        out_row.m_typeName = type->GetTypeName();
        out_row.m_localTypeName = type->GetLocalTypeName();
        out_row.m_columnSize = type->HasPrecision()
                                   ? type->GetPrecision()
                                   : static_cast<quarn_int32>(type->GetColumnSize(type->GetLengthOrIntervalPrecision()));
        out_row.m_numPrecRadix = type->GetNumPrecRadix();
        out_row.m_unsigned = type->IsUnsigned();
        out_row.m_fixedPrecScale = type->IsFixedPrecScale();
        if (type->IsIntervalType())
        {
            out_row.m_intervalPrecision = 2; // the standard leading precision
        }

        const quarn_wstring quote(u"'");
        const auto text = [&](quarn_int32 in_size, const char16_t* in_params, quarn_int32 in_searchable) {
            out_row.m_columnSize = in_size;
            out_row.m_literalPrefix = quote;
            out_row.m_literalSuffix = quote;
            out_row.m_createParams = quarn_wstring(in_params);
            out_row.m_caseSensitive = true;
            out_row.m_searchable = in_searchable;
        };
        const auto binary = [&](quarn_int32 in_size, const char16_t* in_params) {
            out_row.m_columnSize = in_size;
            out_row.m_literalPrefix = quarn_wstring(u"0x");
            out_row.m_createParams = quarn_wstring(in_params);
            out_row.m_searchable = 0;
        };
        switch (in_sqlType)
        {
        case SQL_CHAR:
        case SQL_WCHAR:
            text(255, u"LENGTH", 3);
            break;
        case SQL_VARCHAR:
        case SQL_WVARCHAR:
            text(510, u"max length", 3);
            break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            text(65500, u"LENGTH", 3);
            break;
        case SQL_BINARY:
            binary(512, u"LENGTH");
            break;
        case SQL_VARBINARY:
            binary(32767, u"max length");
            break;
        case SQL_LONGVARBINARY:
            binary(2147483647, u"LENGTH");
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            out_row.m_createParams = quarn_wstring(u"precision,scale");
            out_row.m_searchable = 2;
            out_row.m_minimumScale = 0;
            out_row.m_maximumScale = type->GetPrecision();
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            out_row.m_columnSize = 29;
            out_row.m_literalPrefix = quote;
            out_row.m_literalSuffix = quote;
            break;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            out_row.m_literalPrefix = quote;
            out_row.m_literalSuffix = quote;
            break;
        case SQL_GUID:
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
        case SQL_INTERVAL_SECOND:
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_DAY_TO_MINUTE:
        case SQL_INTERVAL_DAY_TO_SECOND:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
        case SQL_INTERVAL_HOUR_TO_SECOND:
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            out_row.m_searchable = 2;
            break;
        default:
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    bool DSIExtTypeInfoMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                   quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        const DSIExtTypeInfoRow& row = m_row;
        const Support::AutoPtr<Support::SqlTypeMetadata> type = StandardTypeMetadata(row.m_dataType);
        const bool numeric = IsNumericForTypeInfo(*type);
        const auto text = [&](const quarn_wstring& in_text) {
            return DSI::DSITypeUtilities::OutputWVarCharStringData(&in_text, io_data, in_offset, in_maxSize);
        };
        switch (in_columnTag)
        {
        case DSI::DSI_DATA_TYPE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, row.m_dataType);
            return false;
        case DSI::DSI_TYPE_NAME_COLUMN_TAG:
            return text(row.m_typeName);
        case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
            PutTypeInfoInt32(io_data, row.m_columnSize);
            return false;
        case DSI::DSI_LITERAL_PREFIX_COLUMN_TAG:
            return text(row.m_literalPrefix);
        case DSI::DSI_LITERAL_SUFFIX_COLUMN_TAG:
            return text(row.m_literalSuffix);
        case DSI::DSI_CREATE_PARAMS_COLUMN_TAG:
            return text(row.m_createParams);
        case DSI::DSI_NULLABLE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, static_cast<quarn_int16>(row.m_nullable));
            return false;
        case DSI::DSI_CASE_SENSITIVE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, (type->IsAnyCharacterType() && row.m_caseSensitive) ? 1 : 0);
            return false;
        case DSI::DSI_SEARCHABLE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, static_cast<quarn_int16>(row.m_searchable));
            return false;
        case DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG:
            if (numeric)
            {
                PutTypeInfoInt16(io_data, row.m_unsigned ? 1 : 0);
            }
            else
            {
                io_data->SetNull(true);
            }
            return false;
        case DSI::DSI_FIXED_PREC_SCALE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, row.m_fixedPrecScale ? 1 : 0);
            return false;
        case DSI::DSI_AUTO_UNIQUE_VALUE_COLUMN_TAG:
            if (numeric && (-1 != row.m_autoUniqueValue))
            {
                PutTypeInfoInt16(io_data, row.m_autoUniqueValue);
            }
            else
            {
                io_data->SetNull(true);
            }
            return false;
        case DSI::DSI_LOCAL_TYPE_NAME_COLUMN_TAG:
            return text(row.m_localTypeName);
        case DSI::DSI_MINIMUM_SCALE_COLUMN_TAG:
        case DSI::DSI_MAXIMUM_SCALE_COLUMN_TAG:
        {
            const quarn_int16 sqlType = row.m_dataType;
            const bool hasScale = type->IsExactNumericType() || type->IsIntegerType() || (SQL_BIT == sqlType) ||
                                  (SQL_TIME == sqlType) || (SQL_TIMESTAMP == sqlType) || (SQL_TYPE_TIME == sqlType) ||
                                  (SQL_TYPE_TIMESTAMP == sqlType);
            if (hasScale)
            {
                PutTypeInfoInt16(io_data, (DSI::DSI_MINIMUM_SCALE_COLUMN_TAG == in_columnTag) ? row.m_minimumScale
                                                                                             : row.m_maximumScale);
            }
            else
            {
                io_data->SetNull(true);
            }
            return false;
        }
        case DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, type->GetVerboseType());
            return false;
        case DSI::DSI_SQL_DATETIME_SUB_COLUMN_TAG:
            if (0 != type->GetIntervalCode())
            {
                PutTypeInfoInt16(io_data, type->GetIntervalCode());
            }
            else
            {
                io_data->SetNull(true);
            }
            return false;
        case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
            if (0 != row.m_numPrecRadix)
            {
                PutTypeInfoInt32(io_data, row.m_numPrecRadix);
            }
            else
            {
                io_data->SetNull(true);
            }
            return false;
        case DSI::DSI_INTERVAL_PRECISION_COLUMN_TAG:
            if (type->IsIntervalType())
            {
                PutTypeInfoInt16(io_data, row.m_intervalPrecision);
            }
            else
            {
                io_data->SetNull(true);
            }
            return false;
        case DSI::DSI_USER_DATA_TYPE_COLUMN_TAG:
            PutTypeInfoInt16(io_data, static_cast<quarn_int16>(row.m_userDataType));
            return false;
        case DSI::DSI_BEST_MATCH_COLUMN_TAG:
            PutTypeInfoBit(io_data, row.m_bestMatch);
            return false;
        case DSI::DSI_IS_LONG_COLUMN_TAG:
        case DSI::DSI_IS_FIXEDLENGTH_COLUMN_TAG:
        case DSI::DSI_TABLE_GUID_COLUMN_TAG:
        case DSI::DSI_TYPELIB_COLUMN_TAG:
        case DSI::DSI_VERSION_COLUMN_TAG:
            io_data->SetNull(true);
            return false;
        default:
            QUARN_THROW(DSI::BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                                {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)}));
        }
    }
}
}
