// AEAdd: the binary plus (see AEBinaryValueExpr).
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AEAdd : public AEBinaryValueExpr
    {
    public:
        AEAdd(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,
              Support::SharedPtr<AEValueExpr> in_right);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEAdd* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_ADD; }
        quarn_wstring GetLogString() const override;

        /// a + b matches b + a, unless the result is a character string
        /// (then + is concatenation, which does not commute).
        quarn_uint32 GetChildPairings(const AENode* in_another) const override;
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

    private:
        AEAdd(const AEAdd& in_other) = default;
    };
}
}
