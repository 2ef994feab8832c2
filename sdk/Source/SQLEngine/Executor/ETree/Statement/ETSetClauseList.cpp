// ETSetClauseList: the SET clauses of an UPDATE, in order.
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"

#include "SQLEngine/ETree/Statement/ETSetClause.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETSetClauseList::AppendNode(Support::SharedPtr<ETSetClause> in_clause)
    {
        if (in_clause.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_nodes.push_back(std::move(in_clause));
    }

    void ETSetClauseList::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSetClauseList(this);
    }

    ETSetClause* ETSetClauseList::GetChild(quarn_size_t in_index) const
    {
        QUARN_ASSERT(in_index < m_nodes.size());
        return m_nodes[in_index].Get();
    }

    quarn_wstring ETSetClauseList::GetLogString() const { return quarn_wstring(u"ETSetClauseList"); }
}
}
