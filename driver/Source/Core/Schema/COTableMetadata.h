// One presented table, a Cassandra table or the virtual table of one of its
// collection columns, with its columns in presentation order; and the table
// map, keyed by keyspace name, "." and presented table name.
#pragma once

#include "Core/Schema/COColumnMetadata.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <map>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // A column of the Cassandra table that the presented table leaves out
    // (of a type SQL cannot present): its name and the words of its type.
    struct COLeftOutColumn
    {
        Support::quarn_string m_name;
        Support::quarn_wstring m_typeWords;
    };

    class COTableMetadata
    {
    public:
        // Overwrites the column of the same name in place (it keeps its
        // position), or appends the record.
        void AddOrReplaceColumn(const COColumnMetadata& in_column);

        // Hidden columns included.
        quarn_uint32 GetColumnCount() const { return static_cast<quarn_uint32>(m_columns.size()); }

        // A default record for a position at or beyond the count.
        COColumnMetadata GetColumn(quarn_uint32 in_position) const;

        // Records a column left out, in place of one of the same name.
        void AddLeftOutColumn(const Support::quarn_string& in_name, const Support::quarn_wstring& in_typeWords);
        // The column left out of that name (ASCII letters in either case
        // unless case-sensitive), or nullptr.
        const COLeftOutColumn* FindLeftOutColumn(const Support::quarn_string& in_name, bool in_caseSensitive) const;

        void SetSchemaNames(const Support::quarn_string& in_name);
        void SetTableNames(const Support::quarn_string& in_name);
        void SetTableName(const Support::quarn_string& in_name) { m_tableName = in_name; }

        const Support::quarn_string& GetTableName() const { return m_tableName; }
        const Support::quarn_string& GetSchemaName() const { return m_schemaName; }
        const Support::quarn_string& GetSourceTableName() const { return m_sourceTableName; }
        const Support::quarn_string& GetSourceSchemaName() const { return m_sourceSchemaName; }

        std::vector<COColumnMetadata> m_columns;
        std::vector<COLeftOutColumn> m_leftOutColumns;
        std::map<Support::quarn_string, quarn_uint32> m_columnPositions;
        Support::quarn_string m_tableName;
        Support::quarn_string m_schemaName;
        Support::quarn_string m_sourceTableName;
        Support::quarn_string m_sourceSchemaName;
        // 0 for a base table; the collection's value type (list, map, set)
        // for a virtual table.
        quarn_int32 m_collectionType = 0;
        // A virtual table of a static collection: one value per partition,
        // keyed by the partition key and the element.
        bool m_isStaticCollection = false;
    };

    using COTableMap = std::map<Support::quarn_string, COTableMetadata>;
}
}
