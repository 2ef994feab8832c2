// AEUnion: UNION and UNION ALL of two inputs, their result columns coerced
// from both (see AESetOperationExpr).
#pragma once

#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AEUnion : public AESetOperationExpr
    {
    public:
        AEUnion(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEUnion* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_UNION; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Union)

    private:
        AEUnion(const AEUnion& in_other);
    };
}
}
