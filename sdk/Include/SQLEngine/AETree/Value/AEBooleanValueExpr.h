// AEBooleanValueExpr: a condition standing where a value is expected, such as
// a predicate in a select list. Its value is of type BIT whatever the
// condition is.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanValueExpr : public AEValueExpr
    {
    public:
        /// The condition is required; the node owns it.
        explicit AEBooleanValueExpr(Support::AutoPtr<AEBooleanExpr> in_condition);

        ~AEBooleanValueExpr() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEBooleanValueExpr* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_BOOLEANVALUE; }
        quarn_wstring GetLogString() const override;

        /// 0: the condition.
        quarn_uint32 GetChildCount() const override { return 1; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        /// The condition and the type must be present.
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(BooleanValueExpr)

        AEBooleanExpr* GetBooleanExpr() const { return m_condition.Get(); }

        /// Replaces the condition; the previous one is destroyed.
        void SetBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_condition);

    private:
        AEBooleanValueExpr(const AEBooleanValueExpr& in_other);

        Support::AutoPtr<AEBooleanExpr> m_condition;
    };
}
}
