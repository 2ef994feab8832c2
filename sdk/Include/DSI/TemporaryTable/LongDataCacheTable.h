// LongDataCacheTable: a temporary table whose rows hold the locators of a
// long-data cache, one column per long-data column of the table it serves,
// one row per row of that table, positioned by bookmark (its row number).
// Derived tables supply the source of the values.
#pragma once

#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/TemporaryTable/LongDataCache.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "Support/AutoPtr.h"

#include <map>

namespace Quarn
{
namespace DSI
{
    /// Column index of the served table to cache column index, with the
    /// cache table's own column list.
    struct LongDataColumnMapping
    {
        Support::AutoPtr<DSIResultSetColumns> m_columns;
        std::map<quarn_uint16, quarn_uint16> m_map;
    };

    class LongDataCacheTable : public TemporaryTable, public LongDataCache
    {
    public:
        /// Bytes of a bookmark: the row number as u64.
        static constexpr quarn_uint32 BOOKMARK_SIZE = 8;

        /// The long-data columns of in_columns, copied, and their mapping.
        static Support::AutoPtr<LongDataColumnMapping> Prepare(IColumns* in_columns);

        /// in_info's column list is the mapping's; one minimum block.
        LongDataCacheTable(IMemoryContext* in_memoryContext, IConnection* in_connection,
                           Support::AutoPtr<LongDataColumnMapping> in_mapping, Support::AutoPtr<TemporaryTableInfo> in_info,
                           quarn_uint64 in_hintBlockSize, Support::AutoPtr<ISwapAssistant> in_swapAssistant,
                           bool in_useCompression, MemoryManager* in_memoryManager = nullptr,
                           Support::AutoPtr<Support::IFile> in_file = Support::AutoPtr<Support::IFile>());
        ~LongDataCacheTable() override;

        /// The cache column of a served column; invalid argument for none.
        quarn_uint16 GetMappedColumn(quarn_uint16 in_column) const;

        /// Caches the source column's current value and stores its locator
        /// in the current row.
        void WriteAllData(quarn_uint16 in_column, quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch);

        /// Reads the served column's value of the current row.
        using TemporaryTable::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        virtual quarn_uint32 GetBookmarkSize() { return BOOKMARK_SIZE; }
        /// The current row number; the destination holds at least 8 bytes.
        virtual void GetBookmark(quarn_uint8* out_bookmark);
        /// "NumberCastError" for a row number of 2^32 or more.
        virtual void GotoBookmark(const quarn_uint8* in_bookmark);

    private:
        Support::AutoPtr<LongDataColumnMapping> m_mapping;
    };
}
}
