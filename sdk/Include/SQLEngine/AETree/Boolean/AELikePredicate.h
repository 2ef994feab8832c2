// AELikePredicate: value LIKE pattern [ESCAPE character]. The node makes sure
// both operands are character data (or convert to it) and fixes, once, the
// type the match is made in and the merged column description; the data
// engine's coercion handler may decide first. The escape character counts as
// a third child but takes no part in the type checks.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AELikePredicateBase = AEBinaryExprT<AEBooleanExpr, AEValueExpr, AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                              Support::SharedPtr<AEValueExpr>>;

    class AELikePredicate : public AELikePredicateBase
    {
    public:
        /// in_escape may be null; any failure of the type checks leaves no node.
        AELikePredicate(DSIExtDataEngineContext* in_context, Support::SharedPtr<AEValueExpr> in_value,
                        Support::SharedPtr<AEValueExpr> in_pattern, Support::SharedPtr<AEValueExpr> in_escape);

        ~AELikePredicate() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AELikePredicate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_LIKE; }
        quarn_wstring GetLogString() const override;

        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        bool IsPredicate() const override { return true; }
        AE_OVERRIDE_DOWNCAST(LikePredicate)

        bool HasEscapeCharacter() const { return !m_escapeCharacter.IsNull(); }

        /// The escape character, or null.
        AEValueExpr* GetEscapeCharacter() const { return m_escapeCharacter.Get(); }

        /// Only while there is none; the metadata is not derived again.
        void SetEscapeCharacter(Support::SharedPtr<AEValueExpr> in_escape);

        /// Hands the escape character out; its parent link stays.
        Support::SharedPtr<AEValueExpr> TakeEscapeCharacter();

    private:
        AELikePredicate(const AELikePredicate& in_other);

        void InitializeMetadata(DSIExtDataEngineContext* in_context);

        Support::SharedPtr<AEValueExpr> m_escapeCharacter;
    };
}
}
