// AEExcept: EXCEPT of two inputs, which only a data engine that takes it
// over runs (see AESetOperationExpr).
#pragma once

#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AEExcept : public AESetOperationExpr
    {
    public:
        AEExcept(ICoercionHandler* in_coercionHandler, Support::AutoPtr<AERelationalExpr> in_left,
                 Support::AutoPtr<AERelationalExpr> in_right, bool in_isAll);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEExcept* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_EXCEPT; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Except)

    private:
        AEExcept(const AEExcept& in_other);
    };
}
}
