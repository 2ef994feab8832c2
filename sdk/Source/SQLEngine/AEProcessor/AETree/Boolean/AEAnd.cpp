// AEAnd: the logical AND of two conditions.
#include "SQLEngine/AETree/Boolean/AEAnd.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    // A binary condition whose two operands are handed over to the base class; visitors are routed
    // to VisitAnd, and Clone relies on the copy constructor to duplicate the node.
    AEAnd::AEAnd(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right)
        : AEBinaryBooleanExpr(std::move(in_left), std::move(in_right))
    {
    }

    void AEAnd::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitAnd(this); }

    AEAnd* AEAnd::Clone() const { return new AEAnd(*this); }

    quarn_wstring AEAnd::GetLogString() const { return quarn_wstring(u"AEAnd"); }
}
}
