// AEMerge: MERGE INTO target USING source ON condition with a matched (SET
// list) and a not-matched (insert) action; an absent action is an empty list.
// The node checks itself when it is made: the number of inserted values, an
// action at all, duplicate insert columns, and each inserted value against
// its column (DEFAULT and numeric literals take the column's type).
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AERowCountStatement.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSupportedConversions;

    using AEMergeBase = AEQuinaryExprT<AERowCountStatement, AETable, AERelationalExpr, AEBooleanExpr, AESetClauseList,
                                       AEValueList, Support::AutoPtr<AETable>, Support::AutoPtr<AERelationalExpr>,
                                       Support::AutoPtr<AEBooleanExpr>, Support::AutoPtr<AESetClauseList>,
                                       Support::AutoPtr<AEValueList>>;

    class AEMerge : public AEMergeBase
    {
    public:
        /// Every list is required (empty for an absent action or column list).
        AEMerge(Support::AutoPtr<AETable> in_target, Support::AutoPtr<AERelationalExpr> in_source,
                Support::AutoPtr<AEBooleanExpr> in_condition, Support::AutoPtr<AESetClauseList> in_setClauses,
                Support::AutoPtr<AEValueList> in_insertColumns, Support::AutoPtr<AEValueList> in_insertValues,
                DSIExtSupportedConversions* in_conversions);

        ~AEMerge() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEMerge* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_MERGE; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(Merge)

        /// Code 0 and no text.
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        /// 0 target, 1 source, 2 condition, 3 SET list, then the insert
        /// columns (only when the statement names them) and the values.
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        /// The checks run once; a made node is already valid.
        void Validate() override;

        AETable* GetTarget() const { return GetFirstOperand(); }
        AERelationalExpr* GetSource() const { return GetSecondOperand(); }
        AEBooleanExpr* GetCondition() const { return GetThirdOperand(); }
        AESetClauseList* GetSetClauses() const { return GetFourthOperand(); }
        AEValueList* GetInsertValues() const { return GetFifthOperand(); }
        AEValueList* GetInsertColumns() const { return m_insertColumns.Get(); }

    private:
        AEMerge(const AEMerge& in_other);

        void UpdateMetadataAndValidate();
        void ValidateNumberColumns();

        Support::AutoPtr<AEValueList> m_insertColumns;
        DSIExtSupportedConversions* m_conversions;
        quarn_uint8 m_flags[2] = {0, 0};
        bool m_isValidated = false;
    };
}
}
