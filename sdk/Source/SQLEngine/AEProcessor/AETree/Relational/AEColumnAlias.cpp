// AEColumnAlias: the renamed description of an aliased column.
#include "SQLEngine/AETree/AEColumnAlias.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AEColumnAlias::AEColumnAlias(DSI::IColumn* in_baseColumn, const quarn_wstring& in_name)
        : m_baseColumn(in_baseColumn), m_name(in_name)
    {
        QUARN_ASSERT(in_baseColumn);
        m_metadata.Reset(m_baseColumn->GetColumnMetadata()->Clone());
        m_metadata->m_label = m_name;
        m_metadata->m_name = m_name;
        // A column named by a correlation's column list is named, even when
        // the base column (a VALUES column, an expression) was not; otherwise
        // the select list would give it a generated name again.
        m_metadata->m_unnamed = false;
    }
}
}
