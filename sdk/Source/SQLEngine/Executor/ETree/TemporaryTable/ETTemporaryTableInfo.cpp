// ETTemporaryTableInfo: the long-data flags, the hidden key column and the
// long-data cache table of an executor temporary table.
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/ETree/TemporaryTable/ETLongDataCacheTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
    /// Where the long values of the described table come from.
    struct ETTemporaryTableInfo::Source
    {
        // Null when the constructor got no statement; Build passes it on as it is to the type and
        // data factories and to the cache table.
        DSI::IConnection* m_connection;
        DSI::IMemoryContext* m_memoryContext;
        DSI::MemoryManager* m_memoryManager;
        bool m_compress;
        DSI::IResult* m_result;
        // Set by the relational constructor alone, and it may be null even there; Build then flags
        // the long columns but makes no key.
        ETRelationalExpr* m_relational;
        // Counts only for a relational source: a result source takes the cache branch of Build
        // whatever this says.
        bool m_forceCache;
    };

    ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext,
                                               bool in_compress, DSI::IColumns* in_columns, DSI::IResult* in_source,
                                               DSI::MemoryManager* in_memoryManager) :
        DSI::TemporaryTableInfo(in_columns),
        m_isRelationalSource(false)
    {
        // The braces fill Source in the order of its fields, which is not the order of the
        // parameters: the result comes before the relational source, and the one not in use is
        // null.
        Build({(nullptr == in_statement) ? nullptr : in_statement->GetParentConnection(), in_memoryContext,
               in_memoryManager, in_compress, in_source, nullptr, true});
    }

    ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext,
                                               bool in_compress, DSI::IColumns* in_columns, ETRelationalExpr* in_source,
                                               bool in_forceCache, DSI::MemoryManager* in_memoryManager) :
        DSI::TemporaryTableInfo(in_columns),
        m_isRelationalSource(true)
    {
        Build({(nullptr == in_statement) ? nullptr : in_statement->GetParentConnection(), in_memoryContext,
               in_memoryManager, in_compress, nullptr, in_source, in_forceCache});
    }

    ETTemporaryTableInfo::ETTemporaryTableInfo(DSI::IMemoryContext* in_memoryContext, bool in_compress,
                                               DSI::IColumns* in_columns, DSI::IResult* in_source,
                                               DSI::MemoryManager* in_memoryManager) :
        DSI::TemporaryTableInfo(in_columns),
        m_isRelationalSource(false)
    {
        Build({nullptr, in_memoryContext, in_memoryManager, in_compress, in_source, nullptr, true});
    }

    ETTemporaryTableInfo::~ETTemporaryTableInfo()
    {
        // The key buffer is typed by the key column's metadata.
        m_longDataCacheTable.Reset();
        m_keyBuffer.Reset();
        m_keyColumn.Reset();
    }

    // Runs once from a constructor body, after the base class has taken the columns. For the
    // columns integer, long, long it sets the flags 0, 1, 1, makes one key at the first long
    // column and ends with key column 3.
    void ETTemporaryTableInfo::Build(const Source& in_source)
    {
        QUARN_ASSERT(m_columns);
        const quarn_uint16 nCols = m_columns->GetColumnCount();
        QUARN_ASSERT(nCols > 0);
        m_longDataFlags.assign(nCols, 0);
        for (quarn_uint16 i = 0; i < nCols; ++i)
        {
            if (!m_columns->GetColumn(i)->GetMetadata()->IsLOBType())
            {
                continue;
            }
            // Set ahead of the test below, so that long columns after the first are flagged too
            // although they skip the key setup.
            m_longDataFlags[i] = 1;
            if (!m_keyBuffer.IsNull() || (m_isRelationalSource && (nullptr == in_source.m_relational)))
            {
                // The first long-data column sets up the key the others share.
                continue;
            }
            // A result source has no bookmark to offer here, so its length starts at 0 and is
            // taken from the cache table further down.
            quarn_uint32 keyLength = m_isRelationalSource ? in_source.m_relational->GetBookmarkSize() : 0;
            // Without a cache the relational source's own bookmark serves as the key. With a
            // bookmark of 8 bytes and no forced cache the key is 8 bytes long and no cache table
            // is made; a bookmark of 0 bytes cannot name a row, so it leads to the cache even when
            // none is forced.
            if (!m_isRelationalSource || in_source.m_forceCache || (0 == keyLength))
            {
                Support::AutoPtr<DSI::LongDataColumnMapping> mapping = DSI::LongDataCacheTable::Prepare(m_columns);
                // Has to be built while mapping still owns its columns: the constructor calls
                // below move mapping away.
                Support::AutoPtr<DSI::TemporaryTableInfo> cacheInfo(new DSI::TemporaryTableInfo(mapping->m_columns.Get()));
                Support::AutoPtr<DSI::ISwapAssistant> assistant(new ETMSSwapAssistant(
                    ETMSSwapAssistant::GetBlockLimit(CACHE_BLOCK_COUNT, in_source.m_memoryManager),
                    in_source.m_memoryManager));
                ETLongDataCacheTable* cache =
                    (nullptr != in_source.m_relational)
                        ? new ETLongDataCacheTable(in_source.m_connection, in_source.m_memoryContext, std::move(mapping),
                                                   std::move(cacheInfo), in_source.m_relational, CACHE_HINT_BLOCK_SIZE,
                                                   std::move(assistant), in_source.m_compress, in_source.m_memoryManager)
                        : new ETLongDataCacheTable(in_source.m_connection, in_source.m_memoryContext, std::move(mapping),
                                                   std::move(cacheInfo), in_source.m_result, CACHE_HINT_BLOCK_SIZE,
                                                   std::move(assistant), in_source.m_compress, in_source.m_memoryManager);
                m_longDataCacheTable.Reset(cache);
                // From here on the key names a row of the cache, so the cache's bookmark size
                // replaces the one read from the source.
                keyLength = cache->GetBookmarkSize();
            }
            // The length is kept in 16 bits: 65535 is the largest that survives the cast below,
            // while 65536 would turn into 0.
            QUARN_ASSERT((0 < keyLength) && (keyLength <= 0xFFFF));
            m_longDataKeyLength = static_cast<quarn_uint16>(keyLength);

            Support::AutoPtr<Support::SqlTypeMetadata> keyType(
                DSI::LongDataCache::GetTypeFactory(in_source.m_connection)->CreateNewSqlTypeMetadata(SQL_BINARY, false, Support::TDW_BUFFER_OWNED));
            keyType->SetLengthOrIntervalPrecision(keyLength);
            Support::AutoPtr<DSI::DSIColumnMetadata> keyMetadata(new DSI::DSIColumnMetadata());
            keyMetadata->m_columnLength = keyLength;
            // The raw pointer stays in use after m_keyColumn takes ownership, because the key
            // buffer is created from this column's metadata.
            DSI::DSIResultSetColumn* keyColumn = new DSI::DSIResultSetColumn(std::move(keyType), std::move(keyMetadata));
            m_keyColumn.Reset(keyColumn);
            // A buffer that is set also marks the key as done: the test at the top of the loop
            // then passes over the setup for the remaining long columns.
            m_keyBuffer.Reset(DSI::LongDataCache::GetDataFactory(in_source.m_connection)->CreateNewSqlData(keyColumn->GetMetadata()).Detach());
            m_keyBuffer->SetNull(false);
            m_keyBuffer->SetLength(keyLength);
        }
        // Without a long column, or with a null relational source, there is no key and
        // m_longDataKeyColumn is not assigned here.
        if (!m_keyBuffer.IsNull())
        {
            // The key column follows the visible columns.
            m_longDataKeyColumn = nCols;
        }
    }
}
}
