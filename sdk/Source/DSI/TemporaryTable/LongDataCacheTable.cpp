// The long-data cache table: the locators of a served table's long values,
// one row per served row, read back through the cache by bookmark.  Its
// own layout marks no long data: a locator is an ordinary 8-byte cell.
#include "DSI/TemporaryTable/LongDataCacheTable.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IColumns.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <limits>

namespace Quarn
{
namespace DSI
{
    // Keeps a locator for each long column and row in a temporary table, while the value bytes go
    // to the file of the LongDataCache base. Prepare picks the long character and binary columns
    // of the served table, clones their metadata and numbers them from 0. WriteAllData caches a
    // value and writes its locator into the mapped column; RetrieveData reads the locator back and
    // resolves it through the cache. Both take column numbers of the served table and translate
    // them with GetMappedColumn. If columns 2 and 5 are long, 2 maps to 0 and 5 to 1.
    Support::AutoPtr<LongDataColumnMapping> LongDataCacheTable::Prepare(IColumns* in_columns)
    {
        QUARN_ASSERT(nullptr != in_columns);
        Support::AutoPtr<LongDataColumnMapping> mapping(new LongDataColumnMapping());
        mapping->m_columns.Reset(new DSIResultSetColumns(true));
        const quarn_uint16 count = in_columns->GetColumnCount();
        quarn_uint16 next = 0;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            DSIColumn* column = in_columns->GetColumn(i);
            Support::SqlTypeMetadata* metadata = column->GetMetadata();
            if (!metadata->IsCharacterOrBinaryType() || !metadata->IsLOBType())
            {
                continue;
            }
            // The mapped number must equal the position at which the clone is added, so both steps
            // happen once for each accepted column.
            mapping->m_map.emplace(i, next++);
            mapping->m_columns->AddColumn(Support::AutoPtr<DSIColumn>(new DSIResultSetColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(metadata->Clone()),
                Support::AutoPtr<DSIColumnMetadata>(column->GetColumnMetadata()->Clone()))));
        }
        return mapping;
    }

    // A null in_file is replaced by a new file at once, so this cache has its file from the start
    // instead of at the first value.
    LongDataCacheTable::LongDataCacheTable(IMemoryContext* in_memoryContext, IConnection* in_connection,
                                           Support::AutoPtr<LongDataColumnMapping> in_mapping,
                                           Support::AutoPtr<TemporaryTableInfo> in_info, quarn_uint64 in_hintBlockSize,
                                           Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                                           MemoryManager* in_memoryManager, Support::AutoPtr<Support::IFile> in_file) :
        TemporaryTable(in_memoryContext, std::move(in_info), GetMaxCachedLOBSize(), in_hintBlockSize, 1,
                       std::move(in_swapAssistant), in_useCompression, in_memoryManager),
        LongDataCache(in_connection, in_file.IsNull() ? FileFactory::Create(nullptr) : std::move(in_file)),
        m_mapping(std::move(in_mapping))
    {
        // The table's layout has to be the very column list the mapping owns, because the mapped
        // numbers index into it.
        QUARN_ASSERT((nullptr != m_mapping) && (GetInfo().m_columns == m_mapping->m_columns.Get()));
    }

    LongDataCacheTable::~LongDataCacheTable()
    {
        m_mapping.Reset();
    }

    // A column that is not long has no entry and is refused.
    quarn_uint16 LongDataCacheTable::GetMappedColumn(quarn_uint16 in_column) const
    {
        const auto found = m_mapping->m_map.find(in_column);
        if (m_mapping->m_map.end() == found)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        return found->second;
    }

    void LongDataCacheTable::WriteAllData(quarn_uint16 in_column, quarn_uint16 in_sourceColumn,
                                          Support::SqlData* io_scratch)
    {
        QUARN_ASSERT(nullptr != io_scratch);
        // Looked up before the value is cached, so an unmapped column throws without a byte being
        // written to the file.
        const quarn_uint16 mapped = GetMappedColumn(in_column);
        Support::SqlData* locator = CacheData(in_sourceColumn, io_scratch);
        // CacheData returns its shared locator, so it goes into the row before another value can
        // overwrite it.
        TemporaryTable::WriteData(mapped, locator, 0);
    }

    bool LongDataCacheTable::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                          quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT((nullptr != io_data) && (0 <= in_offset));
        Support::SqlData* locator = GetLocator();
        TemporaryTable::RetrieveData(GetMappedColumn(in_column), locator, static_cast<quarn_signed_native>(0),
                                     static_cast<quarn_unsigned_native>(-1));
        // WriteAllData stores a locator that is not NULL even for an empty value, so NULL here
        // means that none was written for this cell.
        if (locator->IsNull())
        {
            QUARN_THROW_INVALID_OPERATION("LongDataCacheTable::RetrieveData");
        }
        // Pieces are asked for in 32-bit offsets and sizes; larger sizes mean all.
        const quarn_int32 offset = QUARN_NUMERIC_CAST(quarn_int32, in_offset);
        // A size of 4096 passes unchanged; one above the signed 32-bit range becomes -1, which
        // LongDataCache takes as no limit.
        const quarn_int32 maxSize =
            (in_maxSize > static_cast<quarn_unsigned_native>(std::numeric_limits<quarn_int32>::max()))
                ? -1 : static_cast<quarn_int32>(in_maxSize);
        return LongDataCache::RetrieveData(locator, io_data, offset, maxSize);
    }

    // The bookmark is the row number in the host's byte order. The caller provides BOOKMARK_SIZE
    // bytes, which need no alignment because they are copied.
    void LongDataCacheTable::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(nullptr != out_bookmark);
        const quarn_uint64 row = GetCurrentRow();
        std::memcpy(out_bookmark, &row, BOOKMARK_SIZE);
    }

    // The move is absolute, so the row reached does not depend on where the cursor stood before.
    void LongDataCacheTable::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(nullptr != in_bookmark);
        quarn_uint64 row = 0;
        std::memcpy(&row, in_bookmark, BOOKMARK_SIZE);
        const quarn_uint32 target = QUARN_NUMERIC_CAST(quarn_uint32, row);
        // A bookmark past the last row would leave the cursor on another row.
        if (!Move(DIR_ABSOLUTE, static_cast<quarn_signed_native>(target)))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
    }
}
}
