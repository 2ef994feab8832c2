// AENot: negation of a condition.
#include "SQLEngine/AETree/Boolean/AENot.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Takes over the operand; the caller's pointer gives it up.
    AENot::AENot(Support::AutoPtr<AEBooleanExpr> in_operand) : AENotBase(std::move(in_operand)) {}

    // Clones the operand and makes this node its parent, so the copy can be changed apart from the
    // source. The source must have an operand, since it is dereferenced for the clone.
    AENot::AENot(const AENot& in_other) : AENotBase(in_other)
    {
        QUARN_ASSERT(!in_other.m_operand.IsNull());
        m_operand.Reset(in_other.m_operand->Clone());
        m_operand->SetParent(this);
    }

    void AENot::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitNot(this); }

    AENot* AENot::Clone() const { return new AENot(*this); }

    quarn_wstring AENot::GetLogString() const { return quarn_wstring(u"AENot"); }
}
}
