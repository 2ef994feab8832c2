// TemporaryTable: the data store interface's table of intermediate rows, in
// row blocks of a swap manager, so a table may be far larger than memory.
// Long-data cells keep their first bytes (the cached prefix) in the row; the
// rest is kept by a long-data store: a long-data cache table, or whatever a
// derived table supplies through its hooks.
#pragma once

#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class IColumn;
    class IColumns;
    class IMemoryContext;
    class LongDataCacheTable;

    /// What a temporary table is made of; owned by the table.
    class TemporaryTableInfo
    {
    public:
        /// The columns are not owned; no long data is kept.
        explicit TemporaryTableInfo(IColumns* in_columns);
        virtual ~TemporaryTableInfo();

        TemporaryTableInfo(const TemporaryTableInfo&) = delete;
        TemporaryTableInfo& operator=(const TemporaryTableInfo&) = delete;

        /// Bytes of the hidden long-data key column; 0 while there is none.
        quarn_uint16 m_longDataKeyLength;
        /// Index of the hidden key column in the row layout.
        quarn_uint16 m_longDataKeyColumn;
        /// The key cell is read into it; null: nothing of long data is kept
        /// beyond the cached prefix.
        Support::AutoPtr<Support::SqlData> m_keyBuffer;
        /// The hidden key column, last in the row layout.
        Support::AutoPtr<IColumn> m_keyColumn;
        IColumns* m_columns;
        /// Non-zero marks a long-data column; empty: none.
        std::vector<quarn_uint8> m_longDataFlags;
        Support::AutoPtr<LongDataCacheTable> m_longDataCacheTable;
    };

    class TemporaryTable : public ITemporaryTable
    {
    public:
        /// The leading bytes of a long-data cell kept in the row.
        static constexpr quarn_uint32 s_maxCachedLOBSize = 256;
        static quarn_uint32 GetMaxCachedLOBSize() { return s_maxCachedLOBSize; }

        /// Cursor directions of Move.
        static constexpr quarn_int32 DIR_FIRST = 0;
        static constexpr quarn_int32 DIR_LAST = 1;
        static constexpr quarn_int32 DIR_NEXT = 2;
        static constexpr quarn_int32 DIR_PRIOR = 3;
        static constexpr quarn_int32 DIR_ABSOLUTE = 4;
        static constexpr quarn_int32 DIR_RELATIVE = 6;

        /// The memory context is not owned; a null memory manager is the process's.
        TemporaryTable(IMemoryContext* in_memoryContext, Support::AutoPtr<TemporaryTableInfo> in_info,
                       quarn_uint32 in_maxCachedLOBSize, quarn_uint64 in_hintBlockSize, size_t in_minBlocks,
                       Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                       MemoryManager* in_memoryManager = nullptr);
        ~TemporaryTable() override;

        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override;
        void CloseCursor() override;
        using IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        IColumns* GetSelectColumns() override;
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        void AppendRow() override;
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset) override;

        /// The block that took the last appended row is full.
        virtual bool IsAppendBlockFull();

        quarn_uint64 GetRowCount() const { return m_swapManager->GetRowCount(); }
        quarn_uint64 GetCurrentRow() const { return m_currentRow; }
        /// A move has been made since the table was built or closed.
        bool IsCursorStarted() const { return m_cursorStarted; }
        SwapManager& GetSwapManager() { return *m_swapManager; }
        TemporaryTableInfo& GetInfo() { return *m_info; }

    protected:
        /// The swap manager itself, for a sort that hands it over and takes
        /// back the one holding the sorted rows; call ResetCursor first.
        Support::AutoPtr<SwapManager>& GetSwapManagerHolder() { return m_swapManager; }

        /// Leaves the cursor on no block and not started, without telling
        /// the swap manager (which a sort is about to take over).
        void ResetCursor();

        /// The block of the current row; null when there is none.
        RowBlock* GetCurrentBlock() const { return m_currentBlock; }

        /// Makes the row current without finishing the block the cursor
        /// leaves: the caller keeps reading it and finishes it itself.
        void StepToRowKeepingBlock(quarn_uint64 in_row);

        /// Long data beyond the prefix when there is no long-data cache
        /// table, after the row's key was read into the key buffer; the
        /// value stays as it is here, and false.
        virtual bool RetrieveSourceData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                        quarn_unsigned_native in_maxSize);

        /// After a non-null long-data value or piece was written.
        virtual void OnLongDataWritten(quarn_uint16 in_column, quarn_uint16 in_sourceColumn, Support::SqlData* in_data,
                                       quarn_int32 in_offset);

    private:
        bool IsLongDataColumn(quarn_uint16 in_column) const
        {
            return (in_column < m_info->m_longDataFlags.size()) && (0 != m_info->m_longDataFlags[in_column]);
        }

        void CheckCurrentBlock() const;
        void CheckColumn(quarn_uint16 in_column) const;
        bool RetrieveLongData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                              quarn_unsigned_native in_maxSize);
        void PositionOn(quarn_uint64 in_row);
        /// Leaves the cursor without a current block; false.
        bool NoCurrentRow();
        bool MoveNext(quarn_uint64 in_count);
        bool MovePrior(quarn_uint64 in_count);
        [[noreturn]] void ThrowDirectionNotSupported() const;

        Support::AutoPtr<TemporaryTableInfo> m_info;
        Support::AutoPtr<SwapManager> m_swapManager;
        RowBlock* m_currentBlock;
        quarn_uint64 m_currentRow;
        quarn_uint32 m_maxCachedLOBSize;
        bool m_blockFilled;
        bool m_cursorStarted;
        /// The current row is the one being appended, which takes cells.
        bool m_canWrite;
    };
}
}
