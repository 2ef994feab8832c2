// AEOr: the logical OR of two conditions.
#include "SQLEngine/AETree/Boolean/AEOr.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    // Moves both conditions into the base class, so the caller's pointers no longer own them.
    AEOr::AEOr(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right)
        : AEBinaryBooleanExpr(std::move(in_left), std::move(in_right))
    {
    }

    void AEOr::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitOr(this); }

    // Returns a new node that the caller has to take ownership of, typed as AEOr so no cast is
    // needed.
    AEOr* AEOr::Clone() const { return new AEOr(*this); }

    quarn_wstring AEOr::GetLogString() const { return quarn_wstring(u"AEOr"); }
}
}
