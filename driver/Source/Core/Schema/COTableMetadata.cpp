// The table record's column list and names.
#include "Core/Schema/COTableMetadata.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    void COTableMetadata::AddOrReplaceColumn(const COColumnMetadata& in_column)
    {
        auto found = m_columnPositions.find(in_column.m_name);
        if (found != m_columnPositions.end())
        {
            m_columns[found->second] = in_column;
            return;
        }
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
