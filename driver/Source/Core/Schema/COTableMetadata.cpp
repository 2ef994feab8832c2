// The table record's column list and names.
#include "Core/Schema/COTableMetadata.h"

#include <algorithm>
#include <cctype>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Keeps a table's columns in a vector, in presentation order, beside a map from column name to
    // position in that vector. The positions stay right because columns are overwritten in place
    // or appended here, not removed or moved. Left-out columns live in a list of their own,
    // searched from the front.
    void COTableMetadata::AddOrReplaceColumn(const COColumnMetadata& in_column)
    {
        auto found = m_columnPositions.find(in_column.m_name);
        if (found != m_columnPositions.end())
        {
            m_columns[found->second] = in_column;
            return;
        }
        // The size before the append is the new column's position: the third column gets 2.
        m_columnPositions.emplace(in_column.m_name, static_cast<quarn_uint32>(m_columns.size()));
        m_columns.push_back(in_column);
    }

    COColumnMetadata COTableMetadata::GetColumn(quarn_uint32 in_position) const
    {
        if (in_position >= m_columns.size())
        {
            return COColumnMetadata();
        }
        return m_columns[in_position];
    }

    void COTableMetadata::AddLeftOutColumn(const Support::quarn_string& in_name,
                                           const Support::quarn_wstring& in_typeWords)
    {
        for (COLeftOutColumn& column : m_leftOutColumns)
        {
            if (column.m_name == in_name)
            {
                column.m_typeWords = in_typeWords;
                return;
            }
        }
        m_leftOutColumns.push_back(COLeftOutColumn{in_name, in_typeWords});
    }

    const COLeftOutColumn* COTableMetadata::FindLeftOutColumn(const Support::quarn_string& in_name,
                                                              bool in_caseSensitive) const
    {
        // The parameter is unsigned because std::tolower is undefined for negative values, which
        // UTF-8 bytes above 127 would be as plain char.
        const auto fold = [](unsigned char in_c) { return static_cast<char>(std::tolower(in_c)); };
        for (const COLeftOutColumn& column : m_leftOutColumns)
        {
            if (in_caseSensitive ? (column.m_name == in_name)
                                 : std::ranges::equal(column.m_name, in_name, {}, fold, fold))
            {
                return &column;
            }
        }
        return nullptr;
    }

    // Sets the presented and the source name alike; for tables, SetTableName afterwards changes
    // the presented one alone.
    void COTableMetadata::SetSchemaNames(const Support::quarn_string& in_name)
    {
        m_schemaName = in_name;
        m_sourceSchemaName = in_name;
    }

    void COTableMetadata::SetTableNames(const Support::quarn_string& in_name)
    {
        m_tableName = in_name;
        m_sourceTableName = in_name;
    }
}
}
