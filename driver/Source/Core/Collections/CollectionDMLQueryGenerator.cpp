// The element statements of collection columns.
#include "Core/Collections/CollectionDMLQueryGenerator.h"

#include "Core/Client/CassandraClient.h"
#include "Core/DSI/COError.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        using Support::quarn_string;

        quarn_string GeneratorQuoted(const quarn_string& in_name, bool in_caseSensitive)
        {
            // QuoteIdentifier changes its argument in place, so it gets a copy and the name held
            // by the record stays as stored.
            quarn_string name = in_name;
            QuoteIdentifier(name, in_caseSensitive);
            return name;
        }

        // The kind of a record's first result column.
        const COColumnMetadata* FirstColumnOf(const SourceColumnRecord& in_record,
                                              const std::vector<COColumnMetadata>& in_columns)
        {
            // A record without columns, or one whose first index lies outside the column list,
            // gives null. Both callers test for it: the restriction loop skips such a record, the
            // INSERT loop still names its column.
            if (in_record.m_columnIndices.empty())
            {
                return nullptr;
            }
            const quarn_int32 index = in_record.m_columnIndices.front();
            return ((index >= 0) && (static_cast<size_t>(index) < in_columns.size())) ? &in_columns[index] : nullptr;
        }
    }

    quarn_string QuoteStoredName(const quarn_string& in_name)
    {
        // Example: the stored name a"b becomes "a""b", quotes included.
        return "\"" + DoubleEmbeddedQuotes(in_name) + "\"";
    }

    quarn_string CollectionDMLQueryGenerator(const CollectionDMLQueryArguments& in_arguments)
    {
        // m_sourceColumns and m_columns default to null, so the caller has to set both before the
        // call.
        const std::vector<SourceColumnRecord>& records = *in_arguments.m_sourceColumns;
        const bool sensitive = in_arguments.m_caseSensitive;
        const quarn_string s = GeneratorQuoted(in_arguments.m_schemaName.GetAsAnsiString(Support::ENC_UTF8), sensitive);
        const quarn_string t = GeneratorQuoted(in_arguments.m_tableName.GetAsAnsiString(Support::ENC_UTF8), sensitive);
        const quarn_string c = records.empty() ? quarn_string() : GeneratorQuoted(records.back().m_columnName, sensitive);
        const quarn_string k = records.empty() ? quarn_string() : GeneratorQuoted(records.front().m_columnName, sensitive);

        quarn_string text;
        switch (in_arguments.m_operation)
        {
        // The collection's marker stands before the key markers in this text and in the PREPEND
        // one. PrimaryKeyToCollectionMap binds by position, collection at 0 and keys from 1, so
        // the order must not change.
        case APPEND:
            text = "UPDATE " + s + "." + t + " SET " + c + " = " + c + " + ? WHERE " + k + " = ?";
            break;
        case PREPEND:
            text = "UPDATE " + s + "." + t + " SET " + c + " = ? + " + c + " WHERE " + k + " = ?";
            break;
        case SET_ELEMENT:
            // Two markers come before the keys here: 0 is the index or map key inside the
            // brackets, 1 the new value.
            text = "UPDATE " + s + "." + t + " SET " + c + "[?] = ? WHERE " + k + " = ?";
            break;
        case DELETE_ELEMENT:
            text = "DELETE " + c + "[?] FROM " + s + "." + t + " WHERE " + k + " = ?";
            break;
        case REMOVE_VALUES:
            text = "UPDATE " + s + "." + t + " SET " + c + " = " + c + " - ? WHERE " + k + " = ?";
            break;
        case DELETE_COLLECTION:
            text = "DELETE " + c + " FROM " + s + "." + t + " WHERE " + k + " = ?";
            break;
        // REWRITE ends here too, because its text comes from BuildInsertQuery.
        default:
            ThrowCOError("CollectionDMLQueryGenerator", {Support::quarn_wstring("Query type is not supported.")});
        }

        // The first plain record is the partition key already written after WHERE, so it is passed
        // over once. Example: plain records a and b and the value record c give WHERE a = ? AND b
        // = ?, with c left out because its role is not plain.
        bool first = true;
        for (const SourceColumnRecord& record : records)
        {
            const COColumnMetadata* column = FirstColumnOf(record, *in_arguments.m_columns);
            if ((nullptr == column) || (CO_ROLE_PLAIN != column->m_role))
            {
                continue;
            }
            if (first)
            {
                first = false;
                continue;
            }
            text += " AND " + GeneratorQuoted(record.m_columnName, sensitive) + " = ?";
        }
        return text;
    }

    quarn_string BuildInsertQuery(const COTableMetadata& in_table, const std::vector<COColumnMetadata>& in_columns,
                                  const std::vector<SourceColumnRecord>& in_sourceColumns)
    {
        quarn_string text = "INSERT INTO " + QuoteStoredName(in_table.GetSourceSchemaName()) + "." +
                            QuoteStoredName(in_table.GetSourceTableName()) + "(";
        quarn_string markers;
        for (const SourceColumnRecord& record : in_sourceColumns)
        {
            // Names and markers grow together, so an empty marker list means that the first name
            // is still to come and needs no comma. Records a, b and c give ("a", "b", "c")
            // VALUES(?, ?, ?).
            if (!markers.empty())
            {
                text += ", ";
                markers += ", ";
            }
            text += QuoteStoredName(record.m_columnName);
            markers += "?";
            const COColumnMetadata* column = FirstColumnOf(record, in_columns);
            // The first element record names the collection column, which may be listed once only
            // in an INSERT. Later records are therefore ignored, and the key records have to come
            // before it.
            if ((nullptr != column) &&
                ((CO_ROLE_ELEMENT_VALUE == column->m_role) || (CO_ROLE_ELEMENT_INDEX == column->m_role)))
            {
                break;
            }
        }
        return text + ") VALUES(" + markers + ")";
    }
}
}
