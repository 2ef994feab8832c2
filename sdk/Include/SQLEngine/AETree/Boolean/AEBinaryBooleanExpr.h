// AEBinaryBooleanExpr: a logical operator over two owned boolean operands,
// the base of AND and OR.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEBinaryBooleanExprBase = AEBinaryExprT<AEBooleanExpr, AEBooleanExpr, AEBooleanExpr,
                                                  Support::AutoPtr<AEBooleanExpr>, Support::AutoPtr<AEBooleanExpr>>;

    class AEBinaryBooleanExpr : public AEBinaryBooleanExprBase
    {
    public:
        bool IsBinaryBooleanExpr() const override { return true; }
        AE_OVERRIDE_DOWNCAST(BinaryBooleanExpr)

    protected:
        AEBinaryBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right)
            : AEBinaryBooleanExprBase(std::move(in_left), std::move(in_right))
        {
        }

        /// A deep copy: each operand is cloned and adopted (nested logical
        /// operators by CopyOperandsOf, without recursion).
        AEBinaryBooleanExpr(const AEBinaryBooleanExpr& in_other);
    };
}
}
