// The engine's conversion table as bit masks per source type, and the
// question whether one SQL type converts to another.
#include "SQLEngine/Core/DSIExtSupportedConversions.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/LocalizableString.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        [[noreturn]] void ThrowInvalidSqlType(quarn_int16 in_sqlType, int in_line)
        {
            Support::LocalizableStringVec parameters;
            parameters.emplace_back(Support::quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(in_sqlType)));
            parameters.emplace_back(Support::quarn_wstring(__FILE__));
            parameters.emplace_back(Support::NumberConverter::ConvertInt32ToWString(in_line));
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE, parameters));
        }

        // The targets each source converts into, as conversion-mask bits; 0: not a source.
        quarn_uint32 SourceMask(quarn_int16 in_sqlType)
        {
            switch (in_sqlType)
            {
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_WCHAR:
            case SQL_WVARCHAR:
                return 0x1FFFFFF;
            case SQL_LONGVARCHAR:
            case SQL_WLONGVARCHAR:
                return 0x1FBF3FF;
            case SQL_NUMERIC:
            case SQL_DECIMAL:
                return 0x0F863FF;
            case SQL_INTEGER:
            case SQL_SMALLINT:
            case SQL_FLOAT:
            case SQL_REAL:
            case SQL_DOUBLE:
            case SQL_TINYINT:
            case SQL_BIGINT:
                return 0x0F87FFF;
            case SQL_BIT:
                return 0x0E47FFF;
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                return 0x0E40F01;
            case SQL_DATE:
            case SQL_TYPE_DATE:
                return 0x0E28F01;
            case SQL_TIME:
            case SQL_TYPE_TIME:
                return 0x0E30F01;
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIMESTAMP:
                return 0x0E38F01;
            case SQL_INTERVAL_YEAR:
            case SQL_INTERVAL_MONTH:
            case SQL_INTERVAL_YEAR_TO_MONTH:
                return 0x0E86F1F;
            case SQL_INTERVAL_DAY:
            case SQL_INTERVAL_HOUR:
            case SQL_INTERVAL_MINUTE:
            case SQL_INTERVAL_SECOND:
            case SQL_INTERVAL_DAY_TO_HOUR:
            case SQL_INTERVAL_DAY_TO_MINUTE:
            case SQL_INTERVAL_DAY_TO_SECOND:
            case SQL_INTERVAL_HOUR_TO_MINUTE:
            case SQL_INTERVAL_HOUR_TO_SECOND:
            case SQL_INTERVAL_MINUTE_TO_SECOND:
                return 0x0F06F1F;
            case SQL_GUID:
                return 0x1E00F01;
            default:
                return 0;
            }
        }
    }

    quarn_uint32 DSIExtSupportedConversions::SqlTypeToBitMask(quarn_int16 in_sqlType)
    {
        switch (in_sqlType)
        {
        case SQL_CHAR: return SQL_CVT_CHAR;
        case SQL_NUMERIC: return SQL_CVT_NUMERIC;
        case SQL_DECIMAL: return SQL_CVT_DECIMAL;
        case SQL_INTEGER: return SQL_CVT_INTEGER;
        case SQL_SMALLINT: return SQL_CVT_SMALLINT;
        case SQL_FLOAT: return SQL_CVT_FLOAT;
        case SQL_REAL: return SQL_CVT_REAL;
        case SQL_DOUBLE: return SQL_CVT_DOUBLE;
        case SQL_VARCHAR: return SQL_CVT_VARCHAR;
        case SQL_LONGVARCHAR: return SQL_CVT_LONGVARCHAR;
        case SQL_BINARY: return SQL_CVT_BINARY;
        case SQL_VARBINARY: return SQL_CVT_VARBINARY;
        case SQL_BIT: return SQL_CVT_BIT;
        case SQL_TINYINT: return SQL_CVT_TINYINT;
        case SQL_BIGINT: return SQL_CVT_BIGINT;
        case SQL_DATE:
        case SQL_TYPE_DATE: return SQL_CVT_DATE;
        case SQL_TIME:
        case SQL_TYPE_TIME: return SQL_CVT_TIME;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP: return SQL_CVT_TIMESTAMP;
        case SQL_LONGVARBINARY: return SQL_CVT_LONGVARBINARY;
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_YEAR_TO_MONTH: return SQL_CVT_INTERVAL_YEAR_MONTH;
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
        case SQL_INTERVAL_SECOND:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_DAY_TO_MINUTE:
        case SQL_INTERVAL_DAY_TO_SECOND:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
        case SQL_INTERVAL_HOUR_TO_SECOND:
        case SQL_INTERVAL_MINUTE_TO_SECOND: return SQL_CVT_INTERVAL_DAY_TIME;
        case SQL_WCHAR: return SQL_CVT_WCHAR;
        case SQL_WLONGVARCHAR: return SQL_CVT_WLONGVARCHAR;
        case SQL_WVARCHAR: return SQL_CVT_WVARCHAR;
        case SQL_GUID: return SQL_CVT_GUID;
        default: ThrowInvalidSqlType(in_sqlType, __LINE__);
        }
    }

    bool DSIExtSupportedConversions::IsSupportedConversion(quarn_int16 in_sourceType, quarn_int16 in_targetType)
    {
        const quarn_uint32 mask = SourceMask(in_sourceType);
        if (0 == mask)
        {
            if (in_sourceType == in_targetType)
            {
                return true;
            }
            ThrowInvalidSqlType(in_sourceType, __LINE__);
        }
        return 0 != (mask & SqlTypeToBitMask(in_targetType));
    }
}
}
