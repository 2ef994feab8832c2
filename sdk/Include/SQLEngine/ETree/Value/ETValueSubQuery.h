// ETValueSubQuery: a sub-query used as a value. It yields the one column of
// its one row, NULL when it has no row, and "InvalidValueSubQuery" when it has
// a second. Uncorrelated, the value is computed once per Open; correlated,
// the sub-query runs again, in its own memory scope, for every retrieval.
#pragma once

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class MemScopeManager;

    using ETRelationalUnaryValueExpr = ETUnaryExprT<ETValueExpr, ETRelationalExpr, Support::AutoPtr<ETRelationalExpr>>;

    class ETValueSubQuery : public ETRelationalUnaryValueExpr
    {
    public:
        /// A null operand throws the invalid-argument error; a correlated
        /// sub-query needs its scope manager (an assertion) and marks its
        /// operand's subtree for repeated opening.
        ETValueSubQuery(Support::AutoPtr<ETRelationalExpr> in_operand,
                        Support::SqlTypeMetadata* in_metadata,
                        bool in_isCorrelated,
                        MemScopeManager* in_scopeManager);
        ~ETValueSubQuery() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_VALUE_SUBQUERY; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETValueSubQuery"); }

        /// Uncorrelated: runs the sub-query and keeps its value (a second row
        /// raises the error here). Correlated: divides the scope's memory.
        void Open() override;
        void Close() override;
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override;
        bool IsConstant() const override;
        bool MarkCell() override { return false; }
        bool RetrieveData(ETDataRequest& io_request) override;

        bool IsCorrelated() const { return m_isCorrelated; }

    private:
        /// Opens the operand afresh and moves it to its first row.
        bool RunOperand();

        /// Raises "InvalidValueSubQuery" when the operand has another row.
        void CheckSingleRow();

        ETDataRequest m_value;
        Support::SqlTypeMetadata* m_metadata;
        bool m_isCorrelated;
        MemScopeManager* m_scopeManager;
        bool m_isOpen;
    };
}
}
