// ETRelationalCache: reads an uncorrelated operand once into an executor
// temporary table (its blocks swap out under the memory budget) and replays
// its rows after every Reset.
#pragma once

#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalCache : public ETRelationalExpr
    {
    public:
        /// A null operand or column list throws the invalid-argument error.
        /// The columns describe the operand's; the context is borrowed. The
        /// rows count against in_memoryManager (null: the process's).
        ETRelationalCache(Support::AutoPtr<ETRelationalExpr> in_operand,
                          Support::AutoPtr<DSI::DSIResultSetColumns> in_columns,
                          DSIExtExecutorContext* in_executorContext,
                          bool in_compress,
                          DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETRelationalCache() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_RELATIONAL_CACHE; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        /// Reads the operand into the table when it is not filled yet; then,
        /// in every case, rewinds.
        void Open(const Context& in_context) override;

        /// Closes the operand and forgets the rows.
        void Close() override;
        bool IsOpen() const override { return m_isFilled; }

        /// Rewinds; the rows stay.
        void Reset() override { m_rewind = true; }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override;
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_operand->GetDataNeeded(in_column); }
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return m_operand->IsOffsetSupported(); }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        quarn_uint16 GetBookmarkSize() const override { return m_operand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_operand->GotoBookmark(in_bookmark); }

        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }
        bool IsCompressed() const { return m_compress; }

        /// How many times the table was filled: a structure built from its
        /// rows is current while this number stays the same.
        quarn_uint64 GetFillCount() const { return m_fillCount; }

        /// The manager and requester the rows count against, for what is
        /// built from them.
        DSI::MemoryManager* GetMemoryManager() const { return m_memoryManager; }
        DSI::IMemoryContext* GetMemoryRequester() const { return m_memoryRequester; }

    protected:
        /// Polls the cancel flag; the first move after Open or Reset goes to
        /// the first row whatever was asked.
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        /// The table's move for the request.
        bool MoveCache(const ETMoveRequest& in_request);

        Support::AutoPtr<ETRelationalExpr> m_operand;
        /// The requester of a cache made outside a statement; outlives it.
        Support::AutoPtr<ETStandaloneMemoryContext> m_ownContext;
        Support::AutoPtr<ETTemporaryTable> m_cache;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        DSI::MemoryManager* m_memoryManager;
        DSI::IMemoryContext* m_memoryRequester;
        DSIExtExecutorContext* m_executorContext;
        quarn_uint64 m_fillCount;
        bool m_compress;
        bool m_isFilled;
        bool m_rewind;
        /// The last move reached a row: a table past its end still stands on
        /// its last row, which must not be read as the current one.
        bool m_onRow;
    };
}
}
