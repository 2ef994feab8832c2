// The fixed tables between type ids and ODBC type codes. The code-to-id
// tables are built once, on first use, from a short list of pairs; every
// code not listed maps to TDW_SQL_NOTYPE.
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>

namespace Quarn
{
namespace Support
{
namespace TDWTypeTables
{
    namespace TDWTypeDetail
    {
        struct CodeToId
        {
            quarn_int16 m_code;
            TDWType m_cType;
            TDWType m_sqlType;
        };

        const TDWType NONE = TDW_SQL_NOTYPE;

        // Plain TINYINT is unsigned in both directions; plain SMALLINT,
        // INTEGER, SQL_C_SHORT and SQL_C_LONG are signed.
        const CodeToId s_codeToId[] = {
            { 1, TDW_C_CHAR, TDW_SQL_CHAR },
            { 12, NONE, TDW_SQL_VARCHAR },
            { -1, NONE, TDW_SQL_LONGVARCHAR },
            { -8, TDW_C_WCHAR, TDW_SQL_WCHAR },
            { -9, NONE, TDW_SQL_WVARCHAR },
            { -10, NONE, TDW_SQL_WLONGVARCHAR },
            { -7, TDW_C_BIT, TDW_SQL_BIT },
            { -2, TDW_C_BINARY, TDW_SQL_BINARY },
            { -3, NONE, TDW_SQL_VARBINARY },
            { -4, NONE, TDW_SQL_LONGVARBINARY },
            { 2, TDW_C_NUMERIC, TDW_SQL_NUMERIC },
            { 3, NONE, TDW_SQL_DECIMAL },
            { -6, TDW_C_UTINYINT, TDW_SQL_UTINYINT },
            { -26, TDW_C_STINYINT, NONE },
            { -28, TDW_C_UTINYINT, NONE },
            { 5, TDW_C_SSHORT, TDW_SQL_SSMALLINT },
            { -15, TDW_C_SSHORT, NONE },
            { -17, TDW_C_USHORT, NONE },
            { 4, TDW_C_SLONG, TDW_SQL_SINTEGER },
            { -16, TDW_C_SLONG, NONE },
            { -18, TDW_C_ULONG, NONE },
            { -5, NONE, TDW_SQL_SBIGINT },
            { -25, TDW_C_SBIGINT, NONE },
            { -27, TDW_C_UBIGINT, NONE },
            { 7, TDW_C_FLOAT, TDW_SQL_REAL },
            { 6, NONE, TDW_SQL_FLOAT },
            { 8, TDW_C_DOUBLE, TDW_SQL_DOUBLE },
            { 9, TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE },
            { 91, TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE },
            { 10, TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME },
            { 92, TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME },
            { 11, TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP },
            { 93, TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP },
            { 101, TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR },
            { 102, TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH },
            { 103, TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY },
            { 104, TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR },
            { 105, TDW_C_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE },
            { 106, TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND },
            { 107, TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH },
            { 108, TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR },
            { 109, TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE },
            { 110, TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND },
            { 111, TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE },
            { 112, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND },
            { 113, TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND },
            { -11, TDW_C_GUID, TDW_SQL_GUID },
            { 99, TDW_C_DEFAULT, NONE },
        };

        struct CodeMaps
        {
            std::array<TDWType, MAP_SIZE> m_c;
            std::array<TDWType, MAP_SIZE> m_sql;

            CodeMaps()
            {
                m_c.fill(NONE);
                m_sql.fill(NONE);
                for (const CodeToId& entry : s_codeToId)
                {
                    m_c[entry.m_code - C_TYPE_MIN] = entry.m_cType;
                    m_sql[entry.m_code - C_TYPE_MIN] = entry.m_sqlType;
                }
            }
        };

        const CodeMaps& GetCodeMaps()
        {
            static const CodeMaps s_maps;
            return s_maps;
        }

        // Code of each id 0 to 79; 0 where the id has no code of its own.
        const quarn_int16 s_idToCode[TDW_SQL_NOTYPE + 1] = {
            1, -7, -8, -2, 2, -26, -28, -6, -25, -27,                     // 0-9
            -15, -17, 5, -16, -18, 4, 7, 8, 91, 92,                       // 10-19
            93, 103, 108, 109, 110, 104, 111, 112, 105, 113,              // 20-29
            102, 106, 101, 107, -11, 99, 0, 0, 0,                         // 30-38
            1, 12, -1, -8, -9, -10, -7, -2, -3, -4,                       // 39-48
            2, 3, -6, -6, 5, 5, 4, 4, -5, -5,                             // 49-58
            7, 6, 8, 91, 92, 93,                                          // 59-64
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                        // 65-77
            -11, 0                                                        // 78-79
        };

        const char16_t* const s_cTypeNames[TDW_C_CUSTOM] = {
            u"SQL_C_CHAR", u"SQL_C_BIT", u"SQL_C_WCHAR", u"SQL_C_BINARY", u"SQL_C_NUMERIC",
            u"SQL_C_STINYINT", u"SQL_C_UTINYINT", u"SQL_C_TINYINT", u"SQL_C_SBIGINT",
            u"SQL_C_UBIGINT", u"SQL_C_SSHORT", u"SQL_C_USHORT", u"SQL_C_SHORT", u"SQL_C_SLONG",
            u"SQL_C_ULONG", u"SQL_C_LONG", u"SQL_C_FLOAT", u"SQL_C_DOUBLE", u"SQL_C_TYPE_DATE",
            u"SQL_C_TYPE_TIME", u"SQL_C_TYPE_TIMESTAMP", u"SQL_C_INTERVAL_DAY",
            u"SQL_C_INTERVAL_DAY_TO_HOUR", u"SQL_C_INTERVAL_DAY_TO_MINUTE",
            u"SQL_C_INTERVAL_DAY_TO_SECOND", u"SQL_C_INTERVAL_HOUR",
            u"SQL_C_INTERVAL_HOUR_TO_MINUTE", u"SQL_C_INTERVAL_HOUR_TO_SECOND",
            u"SQL_C_INTERVAL_MINUTE", u"SQL_C_INTERVAL_MINUTE_TO_SECOND", u"SQL_C_INTERVAL_MONTH",
            u"SQL_C_INTERVAL_SECOND", u"SQL_C_INTERVAL_YEAR", u"SQL_C_INTERVAL_YEAR_TO_MONTH",
            u"SQL_C_GUID", u"SQL_C_DEFAULT", u"SQL_C_XML"
        };

        TDWType Lookup(const std::array<TDWType, MAP_SIZE>& in_map, quarn_int16 in_code)
        {
            const quarn_int32 index = in_code - C_TYPE_MIN;
            if ((index < 0) || (index >= MAP_SIZE))
            {
                return NONE;
            }
            return in_map[index];
        }
    }

    quarn_int16 GetODBCTypeForTDWType(quarn_int32 in_tdwType)
    {
        if ((in_tdwType < 0) || (in_tdwType > TDW_SQL_NOTYPE))
        {
            return 0;
        }
        return TDWTypeDetail::s_idToCode[in_tdwType];
    }

    TDWType GetTDWTypeForCType(quarn_int16 in_cType)
    {
        return TDWTypeDetail::Lookup(TDWTypeDetail::GetCodeMaps().m_c, in_cType);
    }

    TDWType GetTDWTypeForSqlType(quarn_int16 in_sqlType)
    {
        return TDWTypeDetail::Lookup(TDWTypeDetail::GetCodeMaps().m_sql, in_sqlType);
    }

    const char16_t* GetCTypeName(quarn_int32 in_tdwType)
    {
        if ((in_tdwType < 0) || (in_tdwType >= TDW_C_CUSTOM))
        {
            return nullptr;
        }
        return TDWTypeDetail::s_cTypeNames[in_tdwType];
    }
}
}
}
