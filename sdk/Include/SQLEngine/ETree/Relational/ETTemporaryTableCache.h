// ETTemporaryTableCache: the cache of a cached table (ETTable.h) in an
// executor temporary table. It reads the cached columns of its reader a block
// of rows at a time, so a table read part of the way is fetched from the data
// store only as far as it was read; its blocks swap out under the memory
// budget, and long values beyond the row's prefix go to the table's long-data
// cache (the reader of a cached table has no bookmarks). It is the process's
// cache unless another factory is set.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class IMemoryContext;
    class IStatement;
    class MemoryManager;
}
namespace SQLEngine
{
    class ETStandaloneMemoryContext;
    class ETTemporaryTable;

    class ETTemporaryTableCache : public ETTableCache
    {
    public:
        /// The table's block size hint, the blocks it keeps resident at most,
        /// and the blocks it owns at least.
        static constexpr quarn_uint64 BLOCK_SIZE_HINT = 2097152;
        static constexpr quarn_uint64 SWAP_BLOCKS = 16;
        static constexpr size_t MIN_BLOCKS = 1;

        /// The cached columns and the reader are borrowed and outlive the
        /// cache; the reader is opened at the first Fill. The statement (may
        /// be null) gives the factories of the long-data cache. The cancel
        /// flag (may be null) is polled before each row read. The rows count
        /// against in_memoryManager (null: the process's) for in_memoryContext
        /// (null: a requester of the cache's own).
        ETTemporaryTableCache(DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext,
                              DSI::IColumns* in_columns, ETRelationalExpr* in_reader, bool in_compress,
                              const std::atomic<bool>* in_isCanceled, DSI::MemoryManager* in_memoryManager = nullptr);
        ~ETTemporaryTableCache() override;

        bool Fill() override;
        quarn_uint64 GetRowCount() override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        bool RetrieveData(quarn_uint16 in_cacheColumn,
                          Support::SqlData* io_data,
                          quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void SetMappedIndex(quarn_uint16 in_cacheColumn, quarn_uint16 in_tableColumn) override;

    private:
        DSI::MemoryManager* m_memoryManager;
        /// Outlives the table that counts under it.
        Support::AutoPtr<ETStandaloneMemoryContext> m_ownContext;
        Support::AutoPtr<ETTemporaryTable> m_table;
        ETRelationalExpr* m_reader;
        const std::atomic<bool>* m_isCanceled;
    };
}
}
