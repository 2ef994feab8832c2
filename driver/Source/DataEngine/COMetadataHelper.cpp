// The metadata helper's walk: the cached tables in order under the one
// catalog, Cassandra's own as system tables, and no procedures.
#include "DataEngine/COMetadataHelper.h"

#include "DataEngine/CODataEngine.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Walks the data engine's table cache with a single iterator, giving out one table for each
    // call until the cache ends. The catalog name is fixed, and the table type depends on whether
    // the table's keyspace exactly equals one of a short list of names. The walk goes forward
    // only, so a second pass needs a new helper.
    bool IsSystemKeyspace(const Support::quarn_string& in_keyspace)
    {
        // Cassandra's own keyspaces: its local and schema tables, the
        // tables of its roles, repairs and traces, and its virtual tables.
        static const char* const names[] = {"system",        "system_schema", "system_auth",           "system_distributed",
                                            "system_traces", "system_views",  "system_virtual_schema"};
        for (const char* name : names)
        {
            if (in_keyspace == name)
            {
                return true;
            }
        }
        return false;
    }

    // The position is taken from the cache at construction, so the cache should be filled before
    // the helper is made: over an empty one the walk starts at its end.
    COMetadataHelper::COMetadataHelper(CODataEngine* in_dataEngine) :
        m_dataEngine(in_dataEngine),
        m_position(in_dataEngine->GetTableCache().begin())
    {
    }

    bool COMetadataHelper::GetNextProcedure(SQLEngine::DSIExtMetadataIdentifier&)
    {
        return false;
    }

    bool COMetadataHelper::GetNextTable(SQLEngine::DSIExtMetadataIdentifier& out_identifier)
    {
        // At the end the position no longer moves and out_identifier is left untouched, so further
        // calls return false as well.
        if (m_dataEngine->GetTableCache().end() == m_position)
        {
            return false;
        }
        const COTableMetadata& table = m_position->second;
        out_identifier.m_catalog = Support::quarn_wstring(u"Cassandra");
        out_identifier.m_schema = Support::quarn_wstring(table.GetSchemaName().data(),
                                                         static_cast<quarn_int32>(table.GetSchemaName().size()),
                                                         Support::ENC_UTF8);
        out_identifier.m_name = Support::quarn_wstring(table.GetTableName().data(),
                                                       static_cast<quarn_int32>(table.GetTableName().size()),
                                                       Support::ENC_UTF8);
        out_identifier.m_tableType = IsSystemKeyspace(table.GetSchemaName()) ? Support::quarn_wstring(u"SYSTEM TABLE")
                                                                              : Support::quarn_wstring(u"TABLE");
        ++m_position;
        return true;
    }
}
}
