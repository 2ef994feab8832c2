// AEModifiedRows: a data-changing statement whose changed rows go back to the
// application: an INSERT, UPDATE, DELETE or UPSERT with the list of target
// columns to return (child 0) and the statement itself (child 1).
#pragma once

#include <vector>

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEModifiedRowsBase =
        AEBinaryExprT<AEStatement, AEValueList, AEStatement, Support::AutoPtr<AEValueList>, Support::AutoPtr<AEStatement>>;

    class AEModifiedRows : public AEModifiedRowsBase
    {
    public:
        /// Both are required; the statement is an INSERT (also of defaults),
        /// a searched DELETE, UPDATE or UPSERT, else an invalid argument.
        AEModifiedRows(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AEStatement> in_statement);

        ~AEModifiedRows() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEModifiedRows* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_MODIFIEDROWS; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(ModifiedRows)

        /// Code 0 and no text.
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        AEValueList* GetColumns() const { return GetLeftOperand(); }
        AEStatement* GetStatement() const { return GetRightOperand(); }

        /// The data-engine table the statement changes, with a reference taken.
        Support::SharedPtr<DSIExtResultSet> GetTargetTable();

        /// The column numbers of the list's columns, in list order.
        static std::vector<quarn_uint16> ColumnsToIndices(AEValueList* in_columns);

        /// Whether a statement of the kind can return its changed rows.
        static bool IsAcceptedStatementKind(AENodeType in_type);

    private:
        AEModifiedRows(const AEModifiedRows& in_other);
    };
}
}
