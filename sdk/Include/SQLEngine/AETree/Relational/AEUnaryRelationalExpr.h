// AEUnaryRelationalExpr: the base of the relational operators that read the
// rows of one input (projection, selection, aggregation, sort, top and the
// rest): the owned input with its attach, detach and replace rules, and the
// data request that passes straight through to the input.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEUnaryRelationalExprBase = AEUnaryExprT<AERelationalExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    class AEUnaryRelationalExpr : public AEUnaryRelationalExprBase
    {
    public:
        bool IsUnaryRelationalExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(UnaryRelationalExpr)

        /// Passes the request on with the same column number: the number is
        /// the input's, whatever this node does with its own columns.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

    protected:
        explicit AEUnaryRelationalExpr(Support::AutoPtr<AERelationalExpr> in_operand);

        /// Copies the relational part and adopts a clone of the input.
        AEUnaryRelationalExpr(const AEUnaryRelationalExpr& in_other);

        /// The input; raises the invalid-tree error while it is taken out.
        AERelationalExpr* GetPresentOperand() const;
    };
}
}
