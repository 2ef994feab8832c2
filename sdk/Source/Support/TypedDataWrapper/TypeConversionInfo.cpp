// The type conversion information, its process-wide default instance and
// the default C type of each SQL type.
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <map>
#include <utility>

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TypedDataWrapper/InvalidArgumentParam.h"

namespace Quarn::Support {

namespace TypeConversionInfoDetail {

constexpr quarn_int16 FIRST_CUSTOM_CODE = 16384;

// SQL id to the C id that SQL_C_DEFAULT means for it.
const std::map<TDWType, TDWType>& DefaultCTypes()
{
    static const std::map<TDWType, TDWType> s_map = [] {
        std::map<TDWType, TDWType> map = {
            {TDW_SQL_CHAR, TDW_C_CHAR},           {TDW_SQL_VARCHAR, TDW_C_CHAR},
            {TDW_SQL_LONGVARCHAR, TDW_C_CHAR},    {TDW_SQL_NUMERIC, TDW_C_CHAR},
            {TDW_SQL_DECIMAL, TDW_C_CHAR},        {TDW_SQL_WCHAR, TDW_C_WCHAR},
            {TDW_SQL_WVARCHAR, TDW_C_WCHAR},      {TDW_SQL_WLONGVARCHAR, TDW_C_WCHAR},
            {TDW_SQL_BIT, TDW_C_BIT},             {TDW_SQL_BINARY, TDW_C_BINARY},
            {TDW_SQL_VARBINARY, TDW_C_BINARY},    {TDW_SQL_LONGVARBINARY, TDW_C_BINARY},
            {TDW_SQL_CUSTOM, TDW_C_BINARY},       {TDW_SQL_STINYINT, TDW_C_STINYINT},
            {TDW_SQL_UTINYINT, TDW_C_UTINYINT},   {TDW_SQL_SSMALLINT, TDW_C_SSHORT},
            {TDW_SQL_USMALLINT, TDW_C_USHORT},    {TDW_SQL_SINTEGER, TDW_C_SLONG},
            {TDW_SQL_UINTEGER, TDW_C_ULONG},      {TDW_SQL_SBIGINT, TDW_C_SBIGINT},
            {TDW_SQL_UBIGINT, TDW_C_UBIGINT},     {TDW_SQL_REAL, TDW_C_FLOAT},
            {TDW_SQL_FLOAT, TDW_C_DOUBLE},        {TDW_SQL_DOUBLE, TDW_C_DOUBLE},
            {TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE}, {TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME},
            {TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP}, {TDW_SQL_GUID, TDW_C_GUID}};
        // The intervals: SQL ids 65 to 77 and C ids 21 to 33 follow the same
        // (alphabetical) order of the interval names.
        for (int i = 0; i <= TDW_SQL_INTERVAL_YEAR_TO_MONTH - TDW_SQL_INTERVAL_DAY; ++i)
        {
            map.emplace(static_cast<TDWType>(TDW_SQL_INTERVAL_DAY + i), static_cast<TDWType>(TDW_C_INTERVAL_DAY + i));
        }
        return map;
    }();
    return s_map;
}

} // namespace TypeConversionInfoDetail

TypeConversionInfo::TypeConversionInfo(SqlDataTypeUtilities* in_sqlUtilities, const void* in_converterFactory,
                                       SqlCDataTypeUtilities* in_cUtilities)
    : m_converterFactory(in_converterFactory), m_sqlUtilities(in_sqlUtilities), m_cUtilities(in_cUtilities)
{
    for (quarn_int32 i = 0; i < TDWTypeTables::MAP_SIZE; ++i)
    {
        const quarn_int16 code = static_cast<quarn_int16>(i + TDWTypeTables::C_TYPE_MIN);
        m_sqlToTDWMap[i] = TDWTypeTables::GetTDWTypeForSqlType(code);
        m_cToTDWMap[i] = TDWTypeTables::GetTDWTypeForCType(code);
    }
}

const TypeConversionInfo& TypeConversionInfo::GetDefaultInstance()
{
    static const TypeConversionInfo s_instance;
    // The default C-type map is complete before the instance is handed out.
    TypeConversionInfoDetail::DefaultCTypes();
    return s_instance;
}

TDWType TypeConversionInfo::GetCDefaultType(TDWType in_srcTDWType)
{
    const std::map<TDWType, TDWType>& map = TypeConversionInfoDetail::DefaultCTypes();
    const auto it = map.find(in_srcTDWType);
    if (map.end() == it)
    {
        TypedDataDetail::ThrowInvalidArgumentParam(u"in_srcTDWType", __FILE__, __LINE__);
    }
    return it->second;
}

TDWType TypeConversionInfo::GetTDWTypeForCType(quarn_int16 in_cType) const
{
    return InTable(in_cType) ? static_cast<TDWType>(m_cToTDWMap[Index(in_cType)]) : TDW_SQL_NOTYPE;
}

TDWType TypeConversionInfo::GetTDWTypeForSqlType(quarn_int16 in_sqlType) const
{
    return InTable(in_sqlType) ? static_cast<TDWType>(m_sqlToTDWMap[Index(in_sqlType)]) : TDW_SQL_NOTYPE;
}

quarn_int16 TypeConversionInfo::GetODBCTypeForTDWType(TDWType in_tdwType)
{
    return TDWTypeTables::GetODBCTypeForTDWType(in_tdwType);
}

bool TypeConversionInfo::IsSupportedCType(quarn_int16 in_cType) const
{
    if (in_cType >= TypeConversionInfoDetail::FIRST_CUSTOM_CODE)
    {
        return false;
    }
    return InTable(in_cType) && (TDW_SQL_NOTYPE != m_cToTDWMap[Index(in_cType)]);
}

bool TypeConversionInfo::IsSupportedSQLType(quarn_int16 in_sqlType) const
{
    if ((in_sqlType >= -11) && (in_sqlType <= 113) && (TDW_SQL_NOTYPE != m_sqlToTDWMap[Index(in_sqlType)]))
    {
        return true;
    }
    SqlDataTypeUtilities* utilities = m_sqlUtilities ? m_sqlUtilities : GetProcessSqlDataTypeUtilities();
    return utilities->IsCustomType(in_sqlType);
}

quarn_wstring TypeConversionInfo::GetNameStringForTypeMetadata(const TypeMetadata* in_metadata) const
{
    const quarn_int32 id = in_metadata->GetTDWType();
    if (TDW_C_CUSTOM == id)
    {
        const SqlCTypeMetadata* cMetadata = dynamic_cast<const SqlCTypeMetadata*>(in_metadata);
        SqlCDataTypeUtilities* utilities = m_cUtilities ? m_cUtilities : GetProcessSqlCDataTypeUtilities();
        return cMetadata ? utilities->GetStringForCType(cMetadata->GetCType()) : quarn_wstring(u"UNKNOWN");
    }
    if (TDW_SQL_NOTYPE == id)
    {
        return quarn_wstring(u"SQL_NOTYPE");
    }
    if (TDW_SQL_CUSTOM == id)
    {
        const SqlTypeMetadata* sqlMetadata = dynamic_cast<const SqlTypeMetadata*>(in_metadata);
        SqlDataTypeUtilities* utilities = m_sqlUtilities ? m_sqlUtilities : GetProcessSqlDataTypeUtilities();
        return sqlMetadata ? utilities->GetStringForSqlType(sqlMetadata->GetSqlType()) : quarn_wstring(u"UNKNOWN");
    }
    if ((id >= 0) && (id < TDW_C_CUSTOM))
    {
        return quarn_wstring(TDWTypeTables::GetCTypeName(id));
    }
    if ((id > TDW_C_CUSTOM) && (id < TDW_SQL_NOTYPE))
    {
        // A SQL interval has no code of its own in the id table; its ODBC code
        // is that of the C interval of the same fields.
        const quarn_int32 coded = ((id >= TDW_SQL_INTERVAL_DAY) && (id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH))
                                      ? id - TDW_SQL_INTERVAL_DAY + TDW_C_INTERVAL_DAY
                                      : id;
        if (const char16_t* name = SqlDataTypeUtilities::GetSqlTypeName(GetODBCTypeForTDWType(static_cast<TDWType>(coded))))
        {
            return quarn_wstring(name);
        }
    }
    return quarn_wstring(u"UNKNOWN");
}

} // namespace Quarn::Support
