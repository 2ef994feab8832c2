// AEOr: the logical OR of two conditions.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEOr : public AEBinaryBooleanExpr
    {
    public:
        AEOr(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEOr* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_OR; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(Or)

    private:
        AEOr(const AEOr& in_other) = default;
    };
}
}
