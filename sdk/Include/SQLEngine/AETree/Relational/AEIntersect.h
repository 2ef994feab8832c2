// AEIntersect: INTERSECT of two inputs, which only a data engine that takes
// it over runs (see AESetOperationExpr).
#pragma once

#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AEIntersect : public AESetOperationExpr
    {
    public:
        AEIntersect(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                    Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEIntersect* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_INTERSECT; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Intersect)

    private:
        AEIntersect(const AEIntersect& in_other);
    };
}
}
