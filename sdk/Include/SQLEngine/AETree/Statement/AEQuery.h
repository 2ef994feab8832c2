// AEQuery: the statement of a query. It owns the relational tree of the
// SELECT and is the root that the optimizer and the materializer work on.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEQueryOperation.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEQueryBase = AEUnaryExprT<AEStatement, AEQueryOperation, Support::AutoPtr<AEQueryOperation>>;

    class AEQuery : public AEQueryBase
    {
    public:
        /// The operation is required; the query becomes its parent.
        explicit AEQuery(Support::AutoPtr<AEQueryOperation> in_operand);

        ~AEQuery() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// A separate tree: the copy's references point into the copy.
        AEQuery* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_QUERY; }
        quarn_wstring GetLogString() const override;

        /// Validates the operation.
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(Query)

        /// "SELECT CURSOR" (85).
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

        /// The result columns of the query, owned by the caller.
        Support::AutoPtr<DSI::DSIResultSetColumns> CreateResultSetColumns();

    private:
        AEQuery(const AEQuery& in_other);
    };
}
}
