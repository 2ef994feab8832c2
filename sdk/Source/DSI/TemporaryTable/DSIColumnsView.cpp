// A column list seen through an index mapping.
#include "DSI/TemporaryTable/DSIColumnsView.h"

#include "DSI/Client/DSIColumn.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    // Presents chosen columns of another list in an order of its own. The constructor checks the
    // mapped indexes against the source once, so a later lookup is just one step through the
    // mapping. With the mapping {4, 1}, column 0 of the view is column 4 of the source, and the
    // view has 2 columns.
    DSIColumnsView::DSIColumnsView(const std::vector<quarn_uint16>& in_mapping, IColumns* in_columns) :
        m_mapping(in_mapping), m_columns(in_columns)
    {
        // The limit keeps the 16-bit count and the 16-bit loop index in LogColumns from wrapping.
        if (m_mapping.size() >= QUARN_UINT16_MAX)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        // An empty view looks nothing up, so it may come with a null column list.
        if (m_mapping.empty())
        {
            return;
        }
        QUARN_ASSERT(m_columns);
        const quarn_uint16 count = m_columns->GetColumnCount();
        for (const quarn_uint16 index : m_mapping)
        {
            if (index >= count)
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
        }
    }

    DSIColumn* DSIColumnsView::GetColumn(quarn_uint16 in_columnNum)
    {
        QUARN_ASSERT(in_columnNum < m_mapping.size());
        return m_columns->GetColumn(m_mapping[in_columnNum]);
    }

    quarn_uint16 DSIColumnsView::GetColumnCount() { return static_cast<quarn_uint16>(m_mapping.size()); }

    void DSIColumnsView::LogColumns(Support::ILogger* in_log)
    {
        QUARN_ASSERT(in_log);
        for (quarn_uint16 i = 0; i < m_mapping.size(); ++i)
        {
            GetColumn(i)->LogColumn(in_log);
        }
    }
}
}
