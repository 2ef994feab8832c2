// AESetClause: one assignment of a SET list (UPDATE, UPSERT, the matched
// action of MERGE): the target column (child 0) and its new value (child 1).
// A numeric literal value takes its column's numeric type when the clause is
// made. Clauses are shared through a plain (not thread-safe) count.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    using AESetClauseBase =
        AEBinaryExprT<AENode, AEColumn, AEValueExpr, Support::SharedPtr<AEColumn>, Support::SharedPtr<AEValueExpr>>;

    class AESetClause : public AESetClauseBase, public Support::UnsafeSharedObject
    {
    public:
        /// "InvalidArgument" for a null operand; the range error of the
        /// literal when a numeric literal does not fit the column's type.
        AESetClause(Support::SharedPtr<AEColumn> in_column, Support::SharedPtr<AEValueExpr> in_value);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESetClause* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_SETCLAUSE; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(SetClause)

        AEColumn* GetColumn() const { return GetLeftOperand(); }
        AEValueExpr* GetValue() const { return GetRightOperand(); }

        /// Gives a numeric literal the column's type: the column's own for an
        /// exact numeric column, else the comparison result type of the two.
        /// Also used for the values MERGE inserts.
        static void RetypeLiteralForColumn(AEValueExpr* in_value, Support::SqlTypeMetadata* in_columnType);

    private:
        AESetClause(const AESetClause& in_other);
    };
}
}
