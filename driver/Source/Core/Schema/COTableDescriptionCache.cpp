// The connection's table descriptions, kept per schema snapshot.
#include "Core/Schema/COTableDescriptionCache.h"

#include "Core/Client/CassandraClient.h"
#include "Core/Schema/SchemaGenerator.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "Product/DSProductHelper.h"
#include "Support/AutoPtr.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Answers each table lookup from two maps that are filled on demand: the records generated for
    // a base table's group, and the column prototypes of each table described. Describe compares
    // the client's snapshot with the one held, empties both maps when they differ, finds or
    // generates the group, then finds or builds the table's columns and hands out clones. All work
    // on the maps happens under m_lock. The caller's table map and column list are added to, not
    // cleared.
    struct COTableDescriptionCache::Described
    {
        Described() : m_columns(true) {}

        // The columns as SchemaGenerator::SetColumnMetadata describes them;
        // every open gets copies.
        DSI::DSIResultSetColumns m_columns;
    };

    namespace
    {
        Support::quarn_wstring Utf8Wide(const Support::quarn_string& in_text)
        {
            return Support::quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Support::ENC_UTF8);
        }
    }

    COTableDescriptionCache::COTableDescriptionCache() = default;

    COTableDescriptionCache::~COTableDescriptionCache() = default;

    bool COTableDescriptionCache::Describe(CassandraClient& in_client, const Support::quarn_string& in_keyspace,
                                           const Support::quarn_string& in_baseTable,
                                           const Support::quarn_string& in_key, COTableMap& io_tableMap,
                                           DSI::DSIResultSetColumns& io_columns, COTableMetadata& out_table,
                                           bool& out_usable)
    {
        COSchemaSnapshot snapshot = in_client.CurrentSchemaSnapshot();
        out_usable = (nullptr != snapshot);
        if (!out_usable)
        {
            return false;
        }

        Support::CriticalSectionLock lock(m_lock);
        // Both maps go together: the prototypes were built from the records in the groups, so
        // neither may outlive the snapshot they came from.
        if (snapshot != m_snapshot)
        {
            m_groups.clear();
            m_described.clear();
            m_snapshot = std::move(snapshot);
        }

        const Support::quarn_string groupKey = in_keyspace + "." + in_baseTable;
        auto group = m_groups.find(groupKey);
        if (group == m_groups.end())
        {
            COTableMap generated;
            SchemaGenerator::GenerateTables(in_client, generated, Utf8Wide(in_keyspace), Utf8Wide(in_baseTable));
            // A group that came out empty is stored too, so asking again for a missing table
            // generates nothing until the snapshot changes.
            group = m_groups.emplace(groupKey, std::move(generated)).first;
        }
        for (const auto& entry : group->second)
        {
            // emplace leaves a record the caller already holds under that key untouched.
            io_tableMap.emplace(entry.first, entry.second);
        }

        const auto table = group->second.find(in_key);
        if (table == group->second.end())
        {
            return false;
        }

        auto described = m_described.find(in_key);
        if (described == m_described.end())
        {
            auto made = Support::MakeAutoPtr<Described>();
            SchemaGenerator::SetColumnMetadata(in_client, table->second, made->m_columns);
            // Stored after SetColumnMetadata has returned: when it throws for too many columns, no
            // half-filled entry stays behind, and the next lookup tries again.
            described = m_described.emplace(in_key, std::move(made)).first;
        }

        // Whether a column can be written is the product's setting at the
        // time of the open, as when each open described its columns anew.
        const quarn_int32 updatable =
            DriverSupport::DSProductHelper::IsReadOnlyAccessMode() ? SQL_ATTR_READONLY : SQL_ATTR_WRITE;
        DSI::DSIResultSetColumns& prototypes = described->second->m_columns;
        for (quarn_uint16 i = 0, n = prototypes.GetColumnCount(); i < n; ++i)
        {
            DSI::DSIColumn* prototype = prototypes.GetColumn(i);
            // The setting goes on the clone, so the prototype stays as generated and a later open
            // can get another value.
            Support::AutoPtr<DSI::DSIColumnMetadata> column(prototype->GetColumnMetadata()->Clone());
            column->m_updatable = updatable;
            io_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(prototype->GetMetadata()->Clone()), std::move(column))));
        }
        out_table = table->second;
        return true;
    }
}
}
