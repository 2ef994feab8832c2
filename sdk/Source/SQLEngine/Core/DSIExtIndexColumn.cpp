// DSIExtIndexColumn: a column of an index and its sort order.
#include "SQLEngine/Core/DSIExtIndexColumn.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Ties a table column to its sort order in an index and passes logging straight on to that
    // column, so the column pointer must not be null.
    DSIExtIndexColumn::DSIExtIndexColumn(DSI::IColumn* in_tableColumn, DSIExtSortOrder in_sortOrder)
        : m_tableColumn(in_tableColumn), m_sortOrder(in_sortOrder)
    {
        QUARN_ASSERT(nullptr != in_tableColumn);
    }

    void DSIExtIndexColumn::LogColumn(Support::ILogger* in_log)
    {
        QUARN_ASSERT(nullptr != in_log);
        m_tableColumn->LogColumn(in_log);
    }
}
}
