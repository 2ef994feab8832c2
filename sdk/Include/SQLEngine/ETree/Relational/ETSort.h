// ETSort: ORDER BY. At Open it reads its whole operand once into a sorted
// table, sorts it, and serves moves, values, the row count and bookmarks
// from that table. A row limit in the context of Open keeps only that many
// first rows in sort order (TOP N over the sort). Its cache-invalidation
// listener is set by the relations a correlated operand depends on: a Reset
// after one of them moved fills and sorts again; any other Reset only
// rewinds the sorted rows.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class DSIExtExecutorContext;
    class SortedTemporaryTableWrapper;

    class ETSort : public ETRelationalExpr
    {
    public:
        /// A null operand or column list throws the invalid-argument error; a
        /// missing executor context, a restricted count above the operand's
        /// column count and a column sorted on twice are assertion failures.
        ETSort(DSIExtDataEngineContext* in_dataEngineContext,
               Support::AutoPtr<ETRelationalExpr> in_operand,
               Support::AutoPtr<DSI::IColumns> in_columns,
               const ETSortSpecs& in_sortSpecs,
               quarn_uint16 in_restrictedColCount,
               const std::atomic<bool>* in_cancelFlag,
               DSIExtExecutorContext* in_executorContext);
        ~ETSort() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SORT; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSort"); }

        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override { return m_operand->IsOpen(); }
        void Reset() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override { return m_columns.Get(); }
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_operand->GetDataNeeded(in_column); }
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return true; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        /// 4 bytes: the sorted row's number.
        quarn_uint16 GetBookmarkSize() const override { return 4; }
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }

        /// Told by the relations a correlated operand depends on.
        ETCacheInvalidationListener* GetCacheInvalidationListener() { return &m_listener; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        void FillAndSort(const Context& in_context);

        Support::AutoPtr<ETRelationalExpr> m_operand;
        ETCacheInvalidationListener m_listener;
        Support::AutoPtr<DSI::IColumns> m_columns;
        Support::AutoPtr<SortedTemporaryTableWrapper> m_tempTable;
        quarn_uint16 m_restrictedColCount;
        const std::atomic<bool>* m_cancelFlag;
        quarn_int32 m_cursorType = 0;
    };
}
}
