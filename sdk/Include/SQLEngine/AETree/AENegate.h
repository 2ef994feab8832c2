// AENegate: unary minus; it has no type of its own, every column question is
// its operand's.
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

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENegate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_NEGATE; }
        quarn_wstring GetLogString() const override;

    private:
        AENegate(const AENegate& in_other) = default;
    };
}
}
