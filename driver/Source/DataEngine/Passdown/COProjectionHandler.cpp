// The projection passdown: plain columns taken onto a copy of the table,
// which then fetches only those.
#include "DataEngine/Passdown/COProjectionHandler.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DataEngine/COTable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    COProjectionHandler::COProjectionHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table)
        : m_isProjected(false)
    {
        COTable* table = dynamic_cast<COTable*>(in_table.Get());
        QUARN_ASSERT(table);
        m_tableCopy = Support::SharedPtr<COTable>(new COTable(*table, false));
    }

    COProjectionHandler::~COProjectionHandler() = default;

    bool COProjectionHandler::PassdownColumn(SQLEngine::AEColumn* in_node, const Support::quarn_wstring* in_alias)
    {
        QUARN_ASSERT(in_node);
        if (m_columns.IsNull())
        {
            m_columns = Support::AutoPtr<DSI::DSIResultSetColumns>(new DSI::DSIResultSetColumns(true));
        }
        const quarn_uint16 index = in_node->GetColumnNum();
        const std::vector<quarn_uint16>& existing = m_tableCopy->GetProjectionMappings();
        // A table narrowed before maps its own positions to the full list.
        m_mappings.push_back(existing.empty() ? index : existing.at(index));

        Support::AutoPtr<Support::SqlTypeMetadata> type(in_node->GetMetadata()->Clone());
        Support::AutoPtr<DSI::DSIColumnMetadata> metadata(in_node->GetColumnMetadata()->Clone());
        if (nullptr != in_alias)
        {
            // The alias names the result; the column read stays its base.
            metadata->m_baseColumnName = in_node->GetBaseColumnName();
            metadata->m_baseTableName = in_node->GetBaseTableName();
            metadata->m_name = *in_alias;
            metadata->m_label = *in_alias;
        }
        m_columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(type), std::move(metadata))));
        m_isProjected = true;
        return true;
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> COProjectionHandler::TakeResult()
    {
        if (!m_isProjected)
        {
            return {};
        }
        m_isProjected = false;
        const quarn_uint16 count = static_cast<quarn_uint16>(m_mappings.size());
        m_tableCopy->SetProjectionColumns(std::move(m_columns));
        m_tableCopy->SetProjectionMappings(m_mappings);
        // The copy's needed flags came from the table, by its own column
        // numbers; the narrowed table is asked by position, and every column
        // taken is read by the projection.  A projection passed down while
        // the tree is materialized, after the engine marked what it needs,
        // would otherwise read none of them.
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            m_tableCopy->SetDataNeeded(i, true);
        }
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>(m_tableCopy.Get());
    }
}
}
