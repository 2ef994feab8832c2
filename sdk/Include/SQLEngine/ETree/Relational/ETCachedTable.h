// ETCachedTable: the variant of ETTable for tables without bookmarks of their
// own, which keeps the needed columns of the rows it has read in a cache
// (ETTableCache) so that re-reads and bookmarks are served without asking
// the data store again.
#pragma once

#include <functional>

#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The rows an ETCachedTable has read, in the order read.
    class ETTableCache
    {
    public:
        virtual ~ETTableCache() = default;

        /// Reads further rows of the source until the current block is full
        /// or the source ends; false when the source ended.  The cursor
        /// stays where it was.
        virtual bool Fill() = 0;

        /// The rows held so far.
        virtual quarn_uint64 GetRowCount() = 0;

        /// 0 to the first row, DSI_DIR_NEXT with offset 1 to the next, 4 to a
        /// 0-based absolute row; false past the rows held.
        virtual bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) = 0;

        virtual bool RetrieveData(quarn_uint16 in_cacheColumn,
                                  Support::SqlData* io_data,
                                  quarn_signed_native in_offset,
                                  quarn_unsigned_native in_maxSize) = 0;

        /// Column in_cacheColumn of the cache holds column in_tableColumn of the source.
        virtual void SetMappedIndex(quarn_uint16 in_cacheColumn, quarn_uint16 in_tableColumn) = 0;
    };

    class ETCachedTable : public ETTable
    {
    public:
        /// What makes the cache: (executor context, the cached columns, the
        /// reader that feeds it, compress).  Block-size hint 2 MiB, swap
        /// block limit 16.
        typedef std::function<Support::AutoPtr<ETTableCache>(
            DSIExtExecutorContext*, DSI::DSIColumnsView*, ETRelationalExpr*, bool)>
            CacheFactory;

        /// Sets the process's cache factory; returns the previous one.  The
        /// process starts with the temporary-table cache (ETTemporaryTableCache.h).
        /// With an empty factory, building a cache throws the
        /// invalid-operation error "CreateTable".
        static CacheFactory SetCacheFactory(CacheFactory in_factory);

        /// The node numbers the rows itself (caching mode) when the table
        /// has no bookmarks, and then builds its cache at once.
        ETCachedTable(DSIExtExecutorContext* in_executorContext,
                      Support::SharedPtr<DSIExtSimpleResultSet> in_table,
                      bool in_compress,
                      bool in_outerJoin);
        ~ETCachedTable() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CACHED_TABLE; }

        /// "Cached " and the ETTable log string.
        quarn_wstring GetLogString() const override;

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;

        /// May leave caching mode when the table now has bookmarks.
        void TryDisableCaching() override;

        bool IsOffsetSupported() const override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;

        /// 4 in caching mode: the row number.
        quarn_uint16 GetBookmarkSize() const override;
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        bool IsCaching() const { return m_isCaching; }
        bool IsCountOnly() const { return m_isCountOnly; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        void InitializeCache();

        /// Drops the cache and everything learnt from the data store, and
        /// rewinds the table, so the next Open reads it from its first row.
        void FreeCache();

        DSIExtExecutorContext* m_executorContext;
        Support::AutoPtr<ETTableCache> m_cache;
        Support::AutoPtr<ETTable> m_reader;
        Support::AutoPtr<DSI::DSIColumnsView> m_cachedColumns;
        std::map<quarn_uint16, quarn_uint16> m_columnMap;
        quarn_int32 m_currentRow;
        quarn_int32 m_rowsSeen;
        bool m_isCountOnly;
        bool m_isCaching;
        bool m_isExhausted;
        bool m_compress;
        mutable bool m_bookmarkTaken;
        mutable bool m_bookmarkSizeTaken;
    };
}
}
