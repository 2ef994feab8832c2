// AEColumnAlias: the renamed description of an aliased column.
#include "SQLEngine/AETree/Relational/AEColumnAlias.h"

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AEColumnAlias::AEColumnAlias(AENamedRelationalExpr* in_owner, quarn_uint16 in_column, const quarn_wstring& in_name)
        : m_owner(in_owner), m_column(in_column), m_name(in_name)
    {
        QUARN_ASSERT(in_owner);
        m_metadata.Reset(Base()->GetColumnMetadata()->Clone());
        m_metadata->m_label = m_name;
        m_metadata->m_name = m_name;
        // A column named by a correlation's column list is named, even when
        // the base column (a VALUES column, an expression) was not; otherwise
        // the select list would give it a generated name again.
        m_metadata->m_unnamed = false;
    }

    DSI::IColumn* AEColumnAlias::Base() const
    {
        DSI::IColumn* base = m_owner->GetBaseColumn(m_column);
        QUARN_ASSERT(base);
        return base;
    }
}
}
