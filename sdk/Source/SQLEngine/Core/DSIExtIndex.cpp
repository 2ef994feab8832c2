// DSIExtIndex and DSIExtIndexColumn: the parts that are not pure forwarding.
#include "SQLEngine/Core/DSIExtIndex.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"

namespace Quarn
{
namespace SQLEngine
{
    const quarn_uint8* DSIExtIndex::GetTableBookmark() const
    {
        if (nullptr == m_tableBookmark)
        {
            QR_THROW_INVALID_OPERATION("GetTableBookmark");
        }
        return m_tableBookmark;
    }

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
