// AESearchedUpdate: UPDATE table SET ... [WHERE condition]: the target table
// (child 0), the SET list (child 1) and the condition (child 2, TRUE when the
// statement has none). DEFAULT values take their column's type when the node
// is made.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/AERowCountStatement.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETernaryExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    using AESearchedUpdateBase =
        AETernaryExprT<AERowCountStatement, AETable, AESetClauseList, AEBooleanExpr, Support::AutoPtr<AETable>,
                       Support::AutoPtr<AESetClauseList>, Support::AutoPtr<AEBooleanExpr>>;

    class AESearchedUpdate : public AESearchedUpdateBase
    {
    public:
        AESearchedUpdate(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                         Support::AutoPtr<AEBooleanExpr> in_condition);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESearchedUpdate* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_SEARCHEDUPDATE; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(SearchedUpdate)

        /// UPDATE WHERE (82).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        AETable* GetTable() const { return GetFirstOperand(); }
        AESetClauseList* GetSetClauses() const { return GetSecondOperand(); }
        AEBooleanExpr* GetCondition() const { return GetThirdOperand(); }

        /// Points every DEFAULT value of the list at its column's type (the
        /// column keeps it; the DEFAULT does not copy it).
        static void UpdateDefaultMetadata(AESetClauseList* io_setClauses);

    private:
        AESearchedUpdate(const AESearchedUpdate& in_other);
    };
}
}
