// AESubtract: the binary minus (see AEBinaryValueExpr).
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Models left minus right as a value node that holds no state of its own, so operands and
    // result type live in the base.
    class ICoercionHandler;

    class AESubtract : public AEBinaryValueExpr
    {
    public:
        AESubtract(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                   Support::SharedPtr<AEValueExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESubtract* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SUBTRACT; }
        quarn_wstring GetLogString() const override;
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

    private:
        // Private, so outside code copies a node through Clone; a member added here must suit
        // memberwise copying or this default has to go.
        AESubtract(const AESubtract& in_other) = default;
    };
}
}
