// AEAnd: the logical AND of two conditions.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEAnd : public AEBinaryBooleanExpr
    {
    public:
        AEAnd(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEAnd* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_AND; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(And)

    private:
        AEAnd(const AEAnd& in_other) = default;
    };
}
}
