// AENot: the logical negation of one condition.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AENotBase = AEUnaryExprT<AEBooleanExpr, AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>;

    class AENot : public AENotBase
    {
    public:
        /// The condition is required; the node owns it.
        explicit AENot(Support::AutoPtr<AEBooleanExpr> in_operand);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENot* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_NOT; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(Not)

    private:
        AENot(const AENot& in_other);
    };
}
}
