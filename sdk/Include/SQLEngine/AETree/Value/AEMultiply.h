// AEMultiply: multiplication (see AEBinaryValueExpr).
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Represents a * b as a two-operand value node that, beyond what AEDivide declares, overrides
    // the child pairings, so that 2 * x can be matched with x * 2.
    class ICoercionHandler;

    class AEMultiply : public AEBinaryValueExpr
    {
    public:
        AEMultiply(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
                   Support::SharedPtr<AEValueExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEMultiply* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_MULTIPLY; }
        quarn_wstring GetLogString() const override;

        /// a * b matches b * a.
        quarn_uint32 GetChildPairings(const AENode* in_another) const override;
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

    private:
        // The default suffices while this class adds no fields: the base's copy constructor
        // decides how operands and other state are copied.
        AEMultiply(const AEMultiply& in_other) = default;
    };
}
}
