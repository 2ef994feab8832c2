// ETTableInRowlist: the executor's cache of a relational node's rows in a
// row-list table, filled from the node on demand one view (a block) at a
// time and read block by block.  Only the source columns that are needed are
// stored; long-data columns keep a prefix, and the rest of a long value is
// read again from the source (by bookmark) or from a long-data cache table.
//
// RowlistBlockIterator walks the cached rows of one block after another.
#pragma once

#include "DSI/TemporaryTable/TableInRowlist.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIColumnsView;
}

namespace SQLEngine
{
    class ETRelationalExpr;

    class ETTableInRowlist : public DSI::TableInRowlist
    {
    public:
        /// A source column that is not stored.
        static constexpr quarn_uint16 NOT_STORED = 0xFFFF;

        /// in_info's columns are the source's (not owned, like the source);
        /// the source columns whose data is needed are stored.
        ETTableInRowlist(Support::AutoPtr<DSI::TemporaryTableInfo> in_info, ETRelationalExpr* in_source,
                         quarn_uint32 in_chunkSize);
        ~ETTableInRowlist() override;

        /// in_column is a source column; one that is not stored is an invalid argument.
        using DSI::TableInRowlist::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        /// Caches the block first when it is the next one; its rows, or -1
        /// when there is no such block.
        quarn_int64 MoveToBlock(quarn_uint64 in_block);

        /// Fills block in_block (which must be the next one) from the source;
        /// false when the source had no row left for it.
        bool CacheBlock(quarn_uint64 in_block);

        /// Drops the cached rows and closes the source, for the next pass.
        void ResetCache();

        void OpenSource();

        quarn_uint64 GetCachedBlocks() const { return m_cachedBlocks; }
        quarn_uint64 GetCachedRows() const { return m_cachedRows; }
        const std::vector<quarn_uint16>& GetStoredColumns() const { return m_storedColumns; }

    protected:
        bool RetrieveDataFromSource(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                    quarn_unsigned_native in_maxSize) override;
        void CacheLongData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset) override;

    private:
        ETRelationalExpr* m_source;
        std::vector<quarn_uint16> m_storedColumns;
        std::vector<quarn_uint16> m_columnMap;
        Support::AutoPtr<DSI::DSIColumnsView> m_storedView;
        std::vector<ETDataRequest> m_dataRequests;
        quarn_uint64 m_cachedBlocks;
        quarn_uint64 m_cachedRows;
        /// The source's bookmark of the last cached row, kept while long
        /// data may move the source back to an earlier row.
        std::vector<quarn_uint8> m_lastRowBookmark;
        bool m_sourceMovedBack;
        /// The value the long-data cache reads the whole value into: the
        /// request's own value holds the prefix until the row is committed.
        Support::AutoPtr<Support::SqlData> m_cacheScratch;
    };

    /// The rows of a row-list cache, one block after another.
    class RowlistBlockIterator
    {
    public:
        /// The table is not owned.
        explicit RowlistBlockIterator(ETTableInRowlist* in_table);

        /// A cell of the current row (source column numbering).
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request);

        /// The next row of the block; false at its end.
        bool MoveToNextRow();

        /// Makes the block current, before its first row; false when it has no rows.
        bool MoveToBlock(quarn_uint64 in_block);

        /// Before the first row of the current block.
        void Rewind();

        /// No block and no row.
        void Reset();

    private:
        static constexpr quarn_uint64 NONE = ~static_cast<quarn_uint64>(0);

        ETTableInRowlist* m_table;
        quarn_uint64 m_block;
        quarn_uint64 m_row;
        quarn_uint64 m_blockRows;
    };
}
}
