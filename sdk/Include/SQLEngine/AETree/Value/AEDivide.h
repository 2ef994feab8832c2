// AEDivide: division (see AEBinaryValueExpr).
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Represents a / b as a two-operand value node whose operand order counts: unlike AEMultiply,
    // it declares no child pairings of its own, since 6 / 3 is not 3 / 6.
    class ICoercionHandler;

    class AEDivide : public AEBinaryValueExpr
    {
    public:
        AEDivide(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                 Support::SharedPtr<AEValueExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEDivide* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_DIVIDE; }
        quarn_wstring GetLogString() const override;
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

    private:
        // Private, so code outside the class copies a node through Clone, which returns an
        // AEDivide.
        AEDivide(const AEDivide& in_other) = default;
    };
}
}
