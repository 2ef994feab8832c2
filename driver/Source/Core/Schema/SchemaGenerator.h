// The relational picture of the cluster: one table record per Cassandra
// table, with its columns in primary-key order and every column's SQL type,
// and in the SQL query modes one more record per list, set or map column,
// the virtual table of that collection.  Columns of user-defined type become
// one column per field unless the connection asks for them as text.
#pragma once

#include "Core/DSI/COConnectionSettings.h"
#include "Core/Schema/COTableMetadata.h"

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
}

namespace ZizedovirIROZ
{
    class CassandraClient;

    class SchemaGenerator
    {
    public:
        SchemaGenerator() = delete;

        // Adds the tables of the keyspaces and tables that pass the filters (a
        // null filter lets every name pass; a given filter only the first name
        // it matches, in the letter case the connection's EnableCaseSensitive
        // says).  With in_anyCase a filter matches every name that differs
        // from it in letter case alone, as the catalog functions' identifier
        // arguments want; the caller's own filter then picks among them.
        // Existing entries stay.
        static void GenerateTables(CassandraClient& in_client, COTableMap& io_tableMap,
                                   const Support::quarn_wstring& in_keyspaceFilter,
                                   const Support::quarn_wstring& in_tableFilter, bool in_anyCase = false);

        // One column description per column of the record that is not hidden.
        static bool SetColumnMetadata(CassandraClient& in_client, const COTableMetadata& in_table,
                                      DSI::DSIResultSetColumns& io_columns);

        // Whether a column record may hold NULL: not a key column, nor the
        // index, key or value of a collection element (Cassandra stores no
        // NULL elements); a field of a user-defined type may always be NULL,
        // also as the key or value of an element.
        static bool IsNullable(const COColumnMetadata& in_column);

        // The SQL type of a value type under the connection's settings; a code
        // without one leaves io_sqlType as it is.
        static void GetSqlType(quarn_int32 in_valueType, const COConnectionSettings& in_settings,
                               quarn_int32& io_sqlType);
    };
}
}
