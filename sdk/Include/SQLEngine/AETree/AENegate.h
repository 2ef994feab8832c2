// AENegate: unary minus; it has no type of its own, every column question is
// its operand's. Like the binary arithmetic nodes, it is copied and destroyed
// without recursing into nested signs and arithmetic, so that - - - ... x and
// 1 - (-(1 - (-( ... )))) cost no native stack per level.
#pragma once

#include "SQLEngine/AETree/AEUnaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENegate : public AEUnaryValueExpr
    {
    public:
        /// "InvalidArgument" for a null operand.
        explicit AENegate(Support::SharedPtr<AEValueExpr> in_operand);
        ~AENegate() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENegate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_NEGATE; }
        quarn_wstring GetLogString() const override;

    private:
        AENegate(const AENegate& in_other);
    };
}
}
