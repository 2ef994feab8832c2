// ETValueList and ETQuery.
#include "SQLEngine/ETree/ETValueList.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETQuery.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETValueList::AppendNode(Support::SharedPtr<ETValueExpr> in_value)
    {
        if (in_value.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_nodes.push_back(std::move(in_value));
    }

    void ETValueList::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitValueList(this);
    }

    const Support::SharedPtr<ETValueExpr>& ETValueList::GetShared(quarn_size_t in_index) const
    {
        if (in_index >= m_nodes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_nodes[in_index];
    }

    ETValueExpr* ETValueList::GetChild(quarn_size_t in_index) const { return GetShared(in_index).Get(); }

    quarn_wstring ETValueList::GetLogString() const { return quarn_wstring(u"ETValueList"); }

    ETQuery::ETQuery(Support::AutoPtr<ETRelationalExpr> in_root, Support::AutoPtr<ETMemoryManager> in_memoryManager) :
        m_memoryManager(std::move(in_memoryManager)), m_relationalExpr(std::move(in_root))
    {
        if (m_relationalExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETQuery::~ETQuery()
    {
        m_relationalExpr.Reset();
        m_memoryManager.Reset();
    }

    void ETQuery::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitQuery(this);
    }

    ETNode* ETQuery::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_relationalExpr.Get();
    }

    ETRelationalExpr* ETQuery::GetRelationalExpr() const
    {
        QUARN_ASSERT(!m_relationalExpr.IsNull());
        return m_relationalExpr.Get();
    }
}
}
