// AEExistsPredicate: EXISTS over the relational expression of a sub-query.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEExistsPredicateBase = AEUnaryExprT<AEBooleanExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    class AEExistsPredicate : public AEExistsPredicateBase
    {
    public:
        /// "InvalidArgument" for a null operand.
        explicit AEExistsPredicate(Support::AutoPtr<AERelationalExpr> in_operand);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEExistsPredicate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_EXISTS; }
        quarn_wstring GetLogString() const override;
        bool IsPredicate() const override { return true; }
        AE_OVERRIDE_DOWNCAST(ExistsPredicate)

    private:
        AEExistsPredicate(const AEExistsPredicate& in_other);
    };
}
}
