// The grouping of coerced SQL types into the value types of the typed
// comparisons, shared by the comparison factory and by the quantified and IN
// factories: a visitor is called with the value type chosen, once per node.
//
//   -10 -9 -8 -1 1 12   character            v.Char()
//   -7                  quarn_uint8          (whatever the unsigned flag says)
//   -6 5 4 -5           quarn_int8 ... quarn_int64, or the unsigned forms by the flag
//   2 3                 TDWExactNumericType
//   7                   quarn_double32
//   6 8                 quarn_double64
//   9 91 / 10 92 / 11 93  TDWDate / TDWTime / TDWTimestamp
//   -11                 TDWGuid
//   101 to 113          the interval structures
//   -2 -3 -4            refused: the invalid-operation error naming the caller
//   anything else       the SQL error "InvalidSqlDataType" with the type's name
#pragma once

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The SQL error for a type code no comparison exists for: parameters
    /// the type's name, the source file and the line.
    [[noreturn]] void ETThrowInvalidComparisonType(quarn_int16 in_sqlType, const char* in_file, int in_line);

    template <typename V>
    decltype(auto) ETDispatchComparisonType(const Support::SqlTypeMetadata* in_metadata, const char* in_operationName,
                                            V&& in_visitor)
    {
        const bool isUnsigned = in_metadata->IsUnsigned();
        const quarn_int16 sqlType = in_metadata->GetSqlType();
        switch (sqlType)
        {
            case -10: // SQL_WLONGVARCHAR
            case -9:  // SQL_WVARCHAR
            case -8:  // SQL_WCHAR
            case -1:  // SQL_LONGVARCHAR
            case 1:   // SQL_CHAR
            case 12:  // SQL_VARCHAR
                return in_visitor.Char();
            case -7: // SQL_BIT
                return in_visitor.template operator()<quarn_uint8>();
            case -6: // SQL_TINYINT
                return isUnsigned ? in_visitor.template operator()<quarn_uint8>()
                                  : in_visitor.template operator()<quarn_int8>();
            case 5: // SQL_SMALLINT
                return isUnsigned ? in_visitor.template operator()<quarn_uint16>()
                                  : in_visitor.template operator()<quarn_int16>();
            case 4: // SQL_INTEGER
                return isUnsigned ? in_visitor.template operator()<quarn_uint32>()
                                  : in_visitor.template operator()<quarn_int32>();
            case -5: // SQL_BIGINT
                return isUnsigned ? in_visitor.template operator()<quarn_uint64>()
                                  : in_visitor.template operator()<quarn_int64>();
            case 2: // SQL_NUMERIC
            case 3: // SQL_DECIMAL
                return in_visitor.template operator()<Support::TDWExactNumericType>();
            case 7: // SQL_REAL
                return in_visitor.template operator()<quarn_double32>();
            case 6: // SQL_FLOAT
            case 8: // SQL_DOUBLE
                return in_visitor.template operator()<quarn_double64>();
            case 9:
            case 91:
                return in_visitor.template operator()<Support::TDWDate>();
            case 10:
            case 92:
                return in_visitor.template operator()<Support::TDWTime>();
            case 11:
            case 93:
                return in_visitor.template operator()<Support::TDWTimestamp>();
            case -11: // SQL_GUID
                return in_visitor.template operator()<Support::TDWGuid>();
            case 101:
            case 102:
            case 103:
            case 104:
            case 105:
                return in_visitor.template operator()<Support::TDWSingleFieldInterval>();
            case 106:
                return in_visitor.template operator()<Support::TDWSecondInterval>();
            case 107:
                return in_visitor.template operator()<Support::TDWYearMonthInterval>();
            case 108:
                return in_visitor.template operator()<Support::TDWDayHourInterval>();
            case 109:
                return in_visitor.template operator()<Support::TDWDayMinuteInterval>();
            case 110:
                return in_visitor.template operator()<Support::TDWDaySecondInterval>();
            case 111:
                return in_visitor.template operator()<Support::TDWHourMinuteInterval>();
            case 112:
                return in_visitor.template operator()<Support::TDWHourSecondInterval>();
            case 113:
                return in_visitor.template operator()<Support::TDWMinuteSecondInterval>();
            case -2: // SQL_BINARY
            case -3: // SQL_VARBINARY
            case -4: // SQL_LONGVARBINARY
                QR_THROW_INVALID_OPERATION(in_operationName);
            default:
                ETThrowInvalidComparisonType(sqlType, __FILE__, __LINE__);
        }
    }
}
}
