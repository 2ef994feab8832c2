// ETSubQuery: the node a sub-query runs through (an uncorrelated one is read
// through an ETRelationalCache below it): the thin wrapper that passes the
// pull protocol on, runs a correlated operand again in its own memory scope
// on every Reset, and can stand as the NULL-supplying side of an outer join.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class DSIExtExecutorContext;
    class ETStandaloneMemoryContext;
    class ETTemporaryTable;
    class MemScopeManager;

    class ETSubQuery : public ETRelationalExpr
    {
    public:
        /// A null operand throws the invalid-argument error. A scoped
        /// sub-query needs its scope manager (an assertion) and marks its
        /// operand's subtree.
        ETSubQuery(Support::AutoPtr<ETRelationalExpr> in_operand,
                   bool in_isScoped,
                   bool in_isNullSupplying,
                   bool in_openNow,
                   MemScopeManager* in_scopeManager);
        ~ETSubQuery() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SUBQUERY; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        /// Scoped and not open-now: only keeps the cursor type (the first
        /// Reset runs the operand).
        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override;

        /// Scoped: runs the operand again in a freshly divided scope.
        void Reset() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_operand->GetColumn(in_column); }
        quarn_uint16 GetColumnCount() const override { return m_operand->GetColumnCount(); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_operand->GetDataNeeded(in_column); }
        bool GetRowCount(quarn_uint64& out_rowCount) override { return m_operand->GetRowCount(out_rowCount); }
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        quarn_uint16 GetBookmarkSize() const override { return m_operand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_operand->GotoBookmark(in_bookmark); }

        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }
        bool IsScoped() const { return m_isScoped; }
        bool IsNullSupplying() const { return m_isNullSupplying; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        /// (Re)opens the operand after dividing the scope's memory.
        void OpenOperand(const Context& in_context);

        Support::AutoPtr<ETRelationalExpr> m_operand;
        quarn_int32 m_cursorType;
        bool m_isScoped;
        bool m_isNullSupplying;
        bool m_openNow;
        bool m_hasRow;
        MemScopeManager* m_scopeManager;
    };
}
}
