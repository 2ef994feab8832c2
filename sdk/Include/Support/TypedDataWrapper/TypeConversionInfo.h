// TypeConversionInfo: the run-time tables between ODBC type codes and type
// ids, which codes are supported, and the default C type of each SQL type
// (the meaning of SQL_C_DEFAULT).
//
// One process-wide default instance serves whenever no converter factory set
// its own; each connection may hold another.  Read-only after construction.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn::Support {

class SqlDataTypeUtilities;
class SqlCDataTypeUtilities;
class TypeMetadata;

class TypeConversionInfo
{
public:
    // Both tables filled from the fixed code-to-id tables.  A null utilities
    // pointer means the process-wide SQL-type utilities; in_converterFactory
    // is only remembered.
    explicit TypeConversionInfo(SqlDataTypeUtilities* in_sqlUtilities = nullptr,
                                const void* in_converterFactory = nullptr,
                                SqlCDataTypeUtilities* in_cUtilities = nullptr);

    // The process-wide default instance.
    static const TypeConversionInfo& GetDefaultInstance();

    // The default C type of an SQL type id; InvalidArgumentException
    // "InvalidArgumentParam" for an id without one.
    static TDWType GetCDefaultType(TDWType in_srcTDWType);

    // The id of an ODBC C or SQL type code; TDW_SQL_NOTYPE when it has none.
    TDWType GetTDWTypeForCType(quarn_int16 in_cType) const;
    TDWType GetTDWTypeForSqlType(quarn_int16 in_sqlType) const;

    static quarn_int16 GetODBCTypeForTDWType(TDWType in_tdwType);

    // Whether the id is an SQL type (above 38).
    static bool IsSqlType(TDWType in_tdwType) { return in_tdwType > 38; }

    // Custom codes (16384 and above) have no C-type utilities yet and are not
    // supported; otherwise the code must map to an id.
    bool IsSupportedCType(quarn_int16 in_cType) const;
    bool IsSupportedSQLType(quarn_int16 in_sqlType) const;

    // The type's name for messages: the constant name of its id ("SQL_GUID",
    // "SQL_C_DOUBLE"); a custom C type by its C-type utilities, a custom SQL
    // type by its SQL code, "UNKNOWN" for ids without a name.
    quarn_wstring GetNameStringForTypeMetadata(const TypeMetadata* in_metadata) const;

private:
    static quarn_int32 Index(quarn_int16 in_code) { return in_code - TDWTypeTables::C_TYPE_MIN; }
    static bool InTable(quarn_int16 in_code)
    {
        return (Index(in_code) >= 0) && (Index(in_code) < TDWTypeTables::MAP_SIZE);
    }

    quarn_int32 m_sqlToTDWMap[TDWTypeTables::MAP_SIZE];
    quarn_int32 m_cToTDWMap[TDWTypeTables::MAP_SIZE];
    // Kept for the factory that made the tables; nothing reads it yet.
    [[maybe_unused]] const void* m_converterFactory;
    SqlDataTypeUtilities* m_sqlUtilities;
    SqlCDataTypeUtilities* m_cUtilities;
};

} // namespace Quarn::Support
