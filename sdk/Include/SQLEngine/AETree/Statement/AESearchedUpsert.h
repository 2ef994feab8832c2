// AESearchedUpsert: UPSERT table SET ... [WHERE condition], with the operands
// of an UPDATE: the target table, the SET list and the condition.
#pragma once

#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"

namespace Quarn
{
namespace SQLEngine
{
    class AESearchedUpsert : public AESearchedUpdateBase
    {
    public:
        AESearchedUpsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                         Support::AutoPtr<AEBooleanExpr> in_condition);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESearchedUpsert* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_SEARCHEDUPSERT; }
        quarn_wstring GetLogString() const override;
        AE_OVERRIDE_DOWNCAST(SearchedUpsert)

        /// The UPDATE WHERE code (82) with the text "UPSERT".
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        AETable* GetTable() const { return GetFirstOperand(); }
        AESetClauseList* GetSetClauses() const { return GetSecondOperand(); }
        AEBooleanExpr* GetCondition() const { return GetThirdOperand(); }

    private:
        AESearchedUpsert(const AESearchedUpsert& in_other);
    };
}
}
