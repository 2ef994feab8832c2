// ETExistsPredicate: one forward-only step through the subquery per row.
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    ETExistsPredicate::ETExistsPredicate(Support::AutoPtr<ETRelationalExpr> in_subQuery) :
        ETRelationalUnaryBooleanExpr(std::move(in_subQuery))
    {
    }

    void ETExistsPredicate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitExistsPredicate(this);
    }

    quarn_wstring ETExistsPredicate::GetLogString() const { return quarn_wstring(u"ETExistsPredicate"); }

    void ETExistsPredicate::Open()
    {
        m_operand->Open(ETRelationalExpr::Context::WithRowLimit(DSI::DSI_FORWARD_ONLY, 1));
    }

    ETBoolean ETExistsPredicate::Evaluate()
    {
        m_operand->Reset();
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        // Move tells the caches on the subquery that its row changed, found or not.
        return m_operand->Move(next) ? ET_TRUE : ET_FALSE;
    }
}
}
