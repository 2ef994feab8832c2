// How Cassandra's types appear to ODBC: the tables between Cassandra type
// codes, type names, the driver's custom type subcodes and SQL types, and
// the describers of result and table columns.
#pragma once

#include "Core/DSI/COConnectionSettings.h"

#include "DSI/Client/DSIColumn.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COTypeMapper
    {
    public:
        COTypeMapper() = delete;

        // "ascii" ... "tuple" ("udt" for 48); "COUnsupportedType" otherwise.
        static const Support::quarn_string& GetTypeName(quarn_int32 in_cassType);

        // Whether the type-name table knows the code.
        static bool HasTypeName(quarn_int32 in_cassType);

        // The subcode of the types that share an SQL type; 0 for the others.
        static quarn_int16 GetSubcodeForCassType(quarn_int32 in_cassType);

        // The subcode of a shared type's name ("ascii" ... "tuple"); "COUnsupportedType" otherwise.
        static quarn_int16 GetSubcodeForTypeName(const Support::quarn_string& in_typeName);

        // The Cassandra type of a type name ("ascii" ... "tuple"); "COUnsupportedType" otherwise.
        static quarn_int32 GetCassTypeForName(const Support::quarn_string& in_typeName);

        // The Cassandra type behind a subcode; "COUnsupportedType" for a subcode outside 0 to 12.
        static quarn_int32 GetCassTypeForSubcode(quarn_int16 in_subcode);

        // The column of a CQL result: its SQL type from the connection's ODBC
        // version; nullable.
        static void CreateResultColumn(Support::AutoPtr<DSI::DSIResultSetColumn>& out_column,
                                       const Support::quarn_wstring& in_catalogName,
                                       const Support::quarn_wstring& in_schemaName,
                                       const Support::quarn_wstring& in_tableName,
                                       const Support::quarn_wstring& in_columnName,
                                       const COConnectionSettings& in_settings, quarn_int32 in_cassType);

        // The column of a presented table with the SQL type and nullability
        // the schema generation chose.
        static void CreateTableColumn(Support::AutoPtr<DSI::DSIResultSetColumn>& out_column,
                                      const Support::quarn_wstring& in_catalogName,
                                      const Support::quarn_wstring& in_schemaName,
                                      const Support::quarn_wstring& in_tableName,
                                      const Support::quarn_wstring& in_columnName,
                                      const COConnectionSettings& in_settings, quarn_int32 in_cassType,
                                      quarn_int16 in_sqlType, quarn_int32 in_nullable);
    };
}
}
