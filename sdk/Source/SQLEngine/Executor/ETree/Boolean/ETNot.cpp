// ETNot: the negation of a condition.
#include "SQLEngine/ETree/Boolean/ETNot.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Takes over the single operand of a negation and presents the node to a visitor through
    // VisitNot, asserting that there is one.
    ETNot::ETNot(Support::AutoPtr<ETBooleanExpr> in_operand) : ETUnaryExprT(std::move(in_operand)) {}

    void ETNot::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNot(this);
    }
}
}
