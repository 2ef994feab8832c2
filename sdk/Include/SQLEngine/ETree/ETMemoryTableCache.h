// ETMemoryTableCache: the cache of a cached table (ETTable.h) held in memory
// until swap storage exists. It reads the cached columns of its reader a
// block of rows at a time into a row store (ETRowCacheStore.h), so that a
// table read part of the way is fetched from the data store only as far as
// it was read. Its rows count against the memory budget (HY001 when it
// refuses). It is the process's cache unless another factory is set.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "SQLEngine/ETree/ETRowCacheStore.h"
#include "SQLEngine/ETree/ETTable.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class ETMemoryTableCache : public ETTableCache
    {
    public:
        /// Rows read from the reader by one Fill.
        static constexpr quarn_uint64 FILL_BLOCK_ROWS = 1024;

        /// The cached columns and the reader are borrowed and outlive the
        /// cache; the reader is opened at the first Fill. The cancel flag
        /// (may be null) is polled before each row read. The rows count
        /// against in_memoryManager (null: the process's) for
        /// in_memoryContext (null: not counted).
        ETMemoryTableCache(DSI::IColumns* in_columns, ETRelationalExpr* in_reader, const std::atomic<bool>* in_isCanceled,
                           DSI::IMemoryContext* in_memoryContext = nullptr,
                           DSI::MemoryManager* in_memoryManager = nullptr);

        bool Fill() override;
        quarn_uint64 GetRowCount() override { return m_store.GetRowCount(); }
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        bool RetrieveData(quarn_uint16 in_cacheColumn,
                          Support::SqlData* io_data,
                          quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void SetMappedIndex(quarn_uint16 in_cacheColumn, quarn_uint16 in_tableColumn) override;

    private:
        ETRowCacheStore m_store;
        ETRelationalExpr* m_reader;
        const std::atomic<bool>* m_isCanceled;
        /// The reader's column of each cache column.
        std::vector<quarn_uint16> m_tableColumns;
    };
}
}
