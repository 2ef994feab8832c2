// ETQuery: a query statement of the execution tree, the relation it reads.
#include "SQLEngine/ETree/Statement/ETQuery.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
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
