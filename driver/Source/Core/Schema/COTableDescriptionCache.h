// The connection's descriptions of the tables its statements open: each base
// table with its virtual tables as generated from the schema, and the result
// columns of each, kept while the client's schema snapshot stays the same.
// A schema change (ALTER, DROP or CREATE of a table, of a type, of a
// keyspace) gives the session a new snapshot, and the next lookup drops every
// description made from the old one.
#pragma once

#include "Core/Schema/COTableMetadata.h"

#include "cass.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <map>
#include <memory>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumn;
    class DSIResultSetColumns;
}

namespace ZizedovirIROZ
{
    class CassandraClient;
    using COSchemaSnapshot = std::shared_ptr<const CassSchemaMeta>;

    class COTableDescriptionCache
    {
    public:
        COTableDescriptionCache();
        ~COTableDescriptionCache();

        COTableDescriptionCache(const COTableDescriptionCache&) = delete;
        COTableDescriptionCache& operator=(const COTableDescriptionCache&) = delete;

        // Describes the table of the key ("keyspace.table", the table base or
        // virtual) of the base table's group: the group's records go into the
        // table map (those it lacks), the table's columns into the column
        // list and its record into out_table.  False when the keyspace holds
        // no such table; the lookup is then remembered as well.  Unusable
        // without a session's snapshot: in_usable is then false and nothing
        // is filled.
        bool Describe(CassandraClient& in_client, const Support::quarn_string& in_keyspace,
                      const Support::quarn_string& in_baseTable, const Support::quarn_string& in_key,
                      COTableMap& io_tableMap, DSI::DSIResultSetColumns& io_columns, COTableMetadata& out_table,
                      bool& out_usable);

    private:
        struct Described;

        // The snapshot the descriptions were made from, held so that its
        // address names it alone while the descriptions last.
        COSchemaSnapshot m_snapshot;
        // Keyed by "keyspace.basetable": the records generated for the group.
        std::map<Support::quarn_string, COTableMap> m_groups;
        // Keyed by "keyspace.table": the result columns of each table described.
        std::map<Support::quarn_string, Support::AutoPtr<Described>> m_described;
        Support::CriticalSection m_lock;
    };
}
}
