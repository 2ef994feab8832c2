// ETTemporaryTable: the executor's temporary table of intermediate rows (row
// caches, join inputs, the rows of a sort), a data store temporary table in
// swap-managed row blocks. It knows the relational node it is filled from,
// maps its columns to the node's, appends a block of rows straight from the
// node, and keeps long values beyond the row's prefix as its description
// says: by the node's bookmark, read again on demand, or in its long-data
// cache table.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalExpr;

    class ETTemporaryTable : public DSI::TemporaryTable
    {
    public:
        /// The source (may be null) is not owned and outlives the table; a
        /// null memory manager is the process's.
        ETTemporaryTable(DSI::IMemoryContext* in_memoryContext, Support::AutoPtr<ETTemporaryTableInfo> in_info,
                         ETRelationalExpr* in_source, quarn_uint64 in_hintBlockSize, size_t in_minBlocks,
                         Support::AutoPtr<DSI::ISwapAssistant> in_swapAssistant, bool in_useCompression,
                         DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETTemporaryTable() override;

        /// Table column in_columnIndex is filled from source column
        /// in_sourceIndex; a column mapped twice is a broken invariant.
        void SetMappedIndex(quarn_uint16 in_columnIndex, quarn_uint16 in_sourceIndex);

        /// Appends rows from the source until the block being appended to is
        /// full; only mapped columns are written. The cursor is left where it
        /// was. False once the source has no further row. The cancel flag
        /// (may be null) is polled before each row: "OperationCanceled", the
        /// rows appended so far stay.
        bool RetrieveBlockFromSource(const std::atomic<bool>* in_isCanceled = nullptr);

        /// Drops every row (CloseCursor of the data store table).
        void CloseCursor() override;

        ETRelationalExpr* GetSource() const { return m_source; }

    protected:
        /// Positions the source on the current row's bookmark and reads the
        /// long value from it.
        bool RetrieveSourceData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                quarn_unsigned_native in_maxSize) override;

        /// Records where the current row's long value can be found again: the
        /// key of the row, and the whole value in the cache table if any.
        void OnLongDataWritten(quarn_uint16 in_column, quarn_uint16 in_sourceColumn, Support::SqlData* in_data,
                               quarn_int32 in_offset) override;

    private:
        quarn_uint16 SourceColumnOf(quarn_uint16 in_column) const;

        ETRelationalExpr* m_source;
        std::map<quarn_uint16, quarn_uint16> m_columnIndexMap;
        std::vector<ETDataRequest> m_dataRequests;
        ETTemporaryTableInfo* m_etInfo;
        /// The row whose key was written last; NO_ROW for none.
        quarn_uint64 m_keyWrittenRow;
        /// The cache's copy of a value is read into it, so that the caller's
        /// value keeps the piece it holds.
        Support::AutoPtr<Support::SqlData> m_cacheScratch;
    };
}
}
