// The converter factory's C-to-SQL table: which pairs of a C type and an SQL
// type convert (789 of them), and the builder that stores the creator of
// every one of them. Any other pair has no creator and is refused by the
// factory with "DataConvAlgorithmNotSupported" naming both types. The same
// rows of text answer what a text is as a number of a given type, wherever
// the engine reads text as one.
#pragma once

#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace Support
{
    /// Whether the pair (C type id, SQL type id) converts.
    constexpr bool IsCToSqlPair(int in_cTypeId, int in_sqlTypeId)
    {
        const int c = in_cTypeId;
        const int s = in_sqlTypeId;
        if ((s < TDW_SQL_CHAR) || (s > TDW_SQL_GUID))
        {
            return false;
        }
        const bool text = (s >= TDW_SQL_CHAR) && (s <= TDW_SQL_WLONGVARCHAR);
        const bool number = (TDW_SQL_BIT == s) || ((s >= TDW_SQL_NUMERIC) && (s <= TDW_SQL_DOUBLE));
        const bool exactOrInteger = (s >= TDW_SQL_NUMERIC) && (s <= TDW_SQL_UBIGINT);
        const bool interval = (s >= TDW_SQL_INTERVAL_DAY) && (s <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        const bool yearMonth = (TDW_SQL_INTERVAL_MONTH == s) || (TDW_SQL_INTERVAL_YEAR == s) ||
                               (TDW_SQL_INTERVAL_YEAR_TO_MONTH == s);
        const bool singleField = (TDW_SQL_INTERVAL_DAY == s) || (TDW_SQL_INTERVAL_HOUR == s) ||
                                 (TDW_SQL_INTERVAL_MINUTE == s) || (TDW_SQL_INTERVAL_MONTH == s) ||
                                 (TDW_SQL_INTERVAL_SECOND == s) || (TDW_SQL_INTERVAL_YEAR == s);
        switch (c)
        {
            case TDW_C_CHAR:
            case TDW_C_WCHAR:
            case TDW_C_BINARY:
                return true;
            case TDW_C_BIT:
            case TDW_C_NUMERIC:
            case TDW_C_STINYINT:
            case TDW_C_UTINYINT:
            case TDW_C_TINYINT:
            case TDW_C_SBIGINT:
            case TDW_C_UBIGINT:
            case TDW_C_SSHORT:
            case TDW_C_USHORT:
            case TDW_C_SHORT:
            case TDW_C_SLONG:
            case TDW_C_ULONG:
            case TDW_C_LONG:
            case TDW_C_FLOAT:
            case TDW_C_DOUBLE:
                return text || number || singleField;
            case TDW_C_TYPE_DATE:
                return text || (TDW_SQL_TYPE_DATE == s) || (TDW_SQL_TYPE_TIMESTAMP == s);
            case TDW_C_TYPE_TIME:
                return text || (TDW_SQL_TYPE_TIME == s) || (TDW_SQL_TYPE_TIMESTAMP == s);
            case TDW_C_TYPE_TIMESTAMP:
                return text || ((s >= TDW_SQL_TYPE_DATE) && (s <= TDW_SQL_TYPE_TIMESTAMP));
            case TDW_C_INTERVAL_DAY:
            case TDW_C_INTERVAL_HOUR:
            case TDW_C_INTERVAL_MINUTE:
            case TDW_C_INTERVAL_SECOND:
                return text || exactOrInteger || (interval && !yearMonth);
            case TDW_C_INTERVAL_DAY_TO_HOUR:
            case TDW_C_INTERVAL_DAY_TO_MINUTE:
            case TDW_C_INTERVAL_DAY_TO_SECOND:
            case TDW_C_INTERVAL_HOUR_TO_MINUTE:
            case TDW_C_INTERVAL_HOUR_TO_SECOND:
            case TDW_C_INTERVAL_MINUTE_TO_SECOND:
                return text || (interval && !yearMonth);
            case TDW_C_INTERVAL_MONTH:
            case TDW_C_INTERVAL_YEAR:
                return text || exactOrInteger || yearMonth;
            case TDW_C_INTERVAL_YEAR_TO_MONTH:
                return text || yearMonth;
            case TDW_C_GUID:
                return text || (TDW_SQL_GUID == s);
            default:
                return false;
        }
    }

    class IConversionListener;
    class SqlTypeMetadata;

    /// Whether text reads as a number of the SQL type id: BIT, the exact
    /// numerics, the integers and the approximate numbers.
    constexpr bool IsTextNumberId(int in_sqlTypeId)
    {
        return (TDW_SQL_BIT == in_sqlTypeId) || ((in_sqlTypeId >= TDW_SQL_NUMERIC) && (in_sqlTypeId <= TDW_SQL_DOUBLE));
    }

    /// Narrow text read as a number of in_type (IsTextNumberId of its type
    /// id) by the rule that converts an application's text bound as C CHAR
    /// into that type, the table's own: blanks around the number are
    /// dropped; text that is no number posts InvalidCharValForCast, a
    /// fraction an integer cannot hold StrRightTruncErr, a value past the
    /// type NumericValOutOfRange. The value, in the representation of the
    /// type (a TDWExactNumericType for an exact one, keeping every digit of
    /// the text), goes to io_target unless a result was posted; its size is
    /// returned.
    quarn_uint32 ConvertTextToNumber(const SqlTypeMetadata& in_type, const char* in_text, quarn_int32 in_length,
                                     void* io_target, IConversionListener* in_listener);

    /// Fills the 6561-entry table with the creator of every built pair; the
    /// settings are not read (creators get the factory's own).
    void InitCToSqlTable(IConversionSettings* in_settings, CToSqlConverterCreator* io_table);
}
}
