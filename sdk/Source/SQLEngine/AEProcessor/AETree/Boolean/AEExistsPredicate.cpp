// AEExistsPredicate: EXISTS over a sub-query's relational expression.
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    // An EXISTS condition that hands its single relational operand to the base class and presents
    // itself to visitors through VisitExistsPredicate.
    AEExistsPredicate::AEExistsPredicate(Support::AutoPtr<AERelationalExpr> in_operand)
        : AEExistsPredicateBase(std::move(in_operand))
    {
    }

    AEExistsPredicate::AEExistsPredicate(const AEExistsPredicate& in_other) : AEExistsPredicateBase(in_other)
    {
        // The operand may be absent, and then there is nothing to clone. Otherwise the copy gets
        // its own clone, so the two predicates do not share a subtree.
        if (nullptr != in_other.GetOperand())
        {
            SetOperand(Support::AutoPtr<AERelationalExpr>(in_other.GetOperand()->Clone()));
        }
    }

    void AEExistsPredicate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitExistsPredicate(this); }
    AEExistsPredicate* AEExistsPredicate::Clone() const { return new AEExistsPredicate(*this); }
    quarn_wstring AEExistsPredicate::GetLogString() const { return quarn_wstring(u"AEExistsPredicate"); }
}
}
