// AECommonTableExprScope: puts a WITH clause above the query in which its
// common table expressions are visible, under the identifier the data engine
// context handed out for this scope.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AECommonTableExprScopeBase = AEBinaryExprT<AERelationalExpr, AEWithClause, AERelationalExpr,
                                                     Support::AutoPtr<AEWithClause>, Support::AutoPtr<AERelationalExpr>>;

    class AECommonTableExprScope : public AECommonTableExprScopeBase
    {
    public:
        AECommonTableExprScope(Support::AutoPtr<AEWithClause> in_withClause,
                               Support::AutoPtr<AERelationalExpr> in_relationalExpr,
                               quarn_uint32 in_scopeIdentifier);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECommonTableExprScope* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_COMMONTABLEEXPRSCOPE; }
        quarn_wstring GetLogString() const override;

        quarn_uint16 GetColumnCount() override { return GetRightOperand()->GetColumnCount(); }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return GetRightOperand()->GetColumn(in_column); }
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override
        {
            GetRightOperand()->SetDataNeeded(in_column, in_isNeeded);
        }

        AEWithClause* GetWithClause() const { return GetLeftOperand(); }
        quarn_uint32 GetScopeIdentifier() const { return m_scopeIdentifier; }

    private:
        AECommonTableExprScope(const AECommonTableExprScope& in_other);

        quarn_uint32 m_scopeIdentifier;
    };
}
}
