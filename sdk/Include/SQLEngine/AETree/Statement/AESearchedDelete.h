// AESearchedDelete: DELETE FROM table [WHERE condition]: the target table
// (child 0) and the condition (child 1, TRUE when the statement has none).
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/AERowCountStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"

namespace Quarn
{
namespace SQLEngine
{
    using AESearchedDeleteBase = AEBinaryExprT<AERowCountStatement, AETable, AEBooleanExpr, Support::AutoPtr<AETable>,
                                               Support::AutoPtr<AEBooleanExpr>>;

    class AESearchedDelete : public AESearchedDeleteBase
    {
    public:
        AESearchedDelete(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEBooleanExpr> in_condition);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESearchedDelete* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_SEARCHEDDELETE; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(SearchedDelete)

        /// DELETE WHERE (19).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        AETable* GetTable() const { return GetLeftOperand(); }
        AEBooleanExpr* GetCondition() const { return GetRightOperand(); }

    private:
        AESearchedDelete(const AESearchedDelete& in_other);
    };
}
}
