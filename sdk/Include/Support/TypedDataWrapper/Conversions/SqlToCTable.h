// The converter factory's SQL-to-C table: which pairs of an SQL type and a C
// type convert, the builder that fills the table with their creators, and
// the creator of the character-to-character pairs, which picks the unchanged
// copy, a tools transcoder or the general transcoder by the two encodings.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>

namespace Quarn
{
namespace Support
{
    /// Whether the pair (SQL type id, C type id) converts.
    constexpr bool IsSqlToCPair(int in_sqlTypeId, int in_cTypeId)
    {
        const int s = in_sqlTypeId;
        const int c = in_cTypeId;
        if ((c < TDW_C_CHAR) || (c > TDW_C_GUID))
        {
            return false;
        }
        const bool toText = (TDW_C_CHAR == c) || (TDW_C_WCHAR == c) || (TDW_C_BINARY == c);
        const bool toNumber = (c <= TDW_C_DOUBLE) && !toText;
        const bool toInterval = (c >= TDW_C_INTERVAL_DAY) && (c <= TDW_C_INTERVAL_YEAR_TO_MONTH);
        const bool toIntegerOrNumeric = (c >= TDW_C_NUMERIC) && (c <= TDW_C_LONG);
        const bool toDayTimeInterval = toInterval && (TDW_C_INTERVAL_MONTH != c) && (TDW_C_INTERVAL_YEAR != c) &&
                                       (TDW_C_INTERVAL_YEAR_TO_MONTH != c);
        const bool toYearMonthInterval = (TDW_C_INTERVAL_MONTH == c) || (TDW_C_INTERVAL_YEAR == c) ||
                                         (TDW_C_INTERVAL_YEAR_TO_MONTH == c);
        switch (s)
        {
            // Every character source reaches C LONG, as it reaches C SLONG.
            case TDW_SQL_CHAR:
            case TDW_SQL_LONGVARCHAR:
            case TDW_SQL_VARCHAR:
            case TDW_SQL_WCHAR:
            case TDW_SQL_WVARCHAR:
            case TDW_SQL_WLONGVARCHAR:
                return true;
            case TDW_SQL_BIT:
            case TDW_SQL_NUMERIC:
            case TDW_SQL_DECIMAL:
            case TDW_SQL_STINYINT:
            case TDW_SQL_UTINYINT:
            case TDW_SQL_SSMALLINT:
            case TDW_SQL_USMALLINT:
            case TDW_SQL_SINTEGER:
            case TDW_SQL_UINTEGER:
            case TDW_SQL_SBIGINT:
            case TDW_SQL_UBIGINT:
            case TDW_SQL_REAL:
            case TDW_SQL_FLOAT:
            case TDW_SQL_DOUBLE:
                return toText || toNumber || toInterval;
            case TDW_SQL_BINARY:
            case TDW_SQL_VARBINARY:
            case TDW_SQL_LONGVARBINARY:
                return toText;
            case TDW_SQL_TYPE_DATE:
                return toText || (TDW_C_TYPE_DATE == c) || (TDW_C_TYPE_TIMESTAMP == c);
            case TDW_SQL_TYPE_TIME:
                return toText || (TDW_C_TYPE_TIME == c) || (TDW_C_TYPE_TIMESTAMP == c);
            case TDW_SQL_TYPE_TIMESTAMP:
                return toText || ((c >= TDW_C_TYPE_DATE) && (c <= TDW_C_TYPE_TIMESTAMP));
            case TDW_SQL_INTERVAL_DAY:
            case TDW_SQL_INTERVAL_HOUR:
            case TDW_SQL_INTERVAL_MINUTE:
            case TDW_SQL_INTERVAL_SECOND:
                return toText || toIntegerOrNumeric || toDayTimeInterval;
            case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                return toText || toDayTimeInterval;
            case TDW_SQL_INTERVAL_MONTH:
            case TDW_SQL_INTERVAL_YEAR:
                return toText || toIntegerOrNumeric || toYearMonthInterval;
            case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
                return toText || toYearMonthInterval;
            case TDW_SQL_GUID:
                return toText || (TDW_C_GUID == c);
            default:
                return false;
        }
    }

    /// Whether each of the 141 encodings stores US-ASCII text unchanged in
    /// one byte per character.
    extern const std::array<bool, ENC_MAX + 1> AsciiCompatibleEncodings;

    /// Fills the 6561-entry table with the creator of every pair that
    /// converts and whose routine exists; the settings are not read.
    void InitSqlToCTable(IConversionSettings* in_settings, SqlToCConverterCreator* io_table);

    /// The creator of the character sources into C CHAR and C WCHAR.
    AutoPtr<ISqlToCConverter>& CreateCharToCharSqlToCConverter(AutoPtr<ISqlToCConverter>& out_converter,
                                                               SqlTypeMetadata* in_source,
                                                               SqlCTypeMetadata* in_target,
                                                               IConversionSettings* in_settings);

    /// A tools-transcoder converter for the thirty encoding pairs that have
    /// one; null for every other pair.
    AutoPtr<ISqlToCConverter> CreateOptimizedEncodingConverter(EncodingType in_sourceEncoding,
                                                               EncodingType in_targetEncoding,
                                                               const SqlTypeMetadata& in_source,
                                                               const SqlCTypeMetadata& in_target);
}
}
