// COTable: the rows of a collection's virtual table become element changes
// cached per base row, and an UPDATE that sets some fields of a
// user-defined-type column reads the others back so that the whole value
// can be written.
#include "DataEngine/COTable.h"

#include "Core/DSI/COError.h"
#include "Core/Collections/PrimaryKeyToCollectionMap.h"
#include "Core/Client/ResultPaging.h"

#include "Support/Logging/QuarnLog.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace cotable_collections_detail
    {
        constexpr const char* COLLECTIONS_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* COLLECTIONS_CLASS = "COTable";
    }

    using namespace cotable_collections_detail;

    // Files the current row under its base row, whose key is the leading GetKeyColumnCount()
    // values. An append becomes a new element; otherwise the change goes to the element the read
    // stands on, so an update needs the read context still placed on that row.
    void COTable::FinishVirtualRow()
    {
        // The map is built with the first finished row, and later rows add to the same one.
        if (!m_collectionMap)
        {
            BuildCachedCollectionData();
        }
        const quarn_uint16 keyCount = GetKeyColumnCount();
        // Copies pointers, not values. With two key columns in a row of four values, the key is
        // positions 0 and 1, and position 2 is the first element column, which for a list is the
        // index tested below.
        const std::vector<Support::SqlData*> key(m_rowValues.begin(), m_rowValues.begin() + keyCount);
        if (!m_isAppend)
        {
            // A list element cannot move to another index. Refused before the
            // change reaches the cache, so a later flush cannot write it.
            if ((CASS_VALUE_TYPE_LIST == m_tableMetadata.m_collectionType) && (keyCount < m_rowValues.size()) &&
                (nullptr != m_rowValues[keyCount]))
            {
                ThrowCOError("COListIndexUpdateNotSupported");
            }
            m_collectionMap->UpdateValue(key, m_rowValues, m_readContext.m_elementIndex);
            return;
        }
        // Only a list append carries a position; other collection types pass -1.
        const quarn_int32 index = (CASS_VALUE_TYPE_LIST == m_tableMetadata.m_collectionType) ? m_listIndex : -1;
        m_collectionMap->AddToCollection(key, m_rowValues, index);
    }

    // Completes partly written user-defined-type values: it collects their unwritten fields,
    // selects them by the row's key and stores them in m_rowValues, marked in m_readBackFlags. It
    // relies on the written flags and key values being set already.
    void COTable::RetrieveAndCacheUDTData()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, COLLECTIONS_NS, COLLECTIONS_CLASS, "RetrieveAndCacheUDTData");
        std::vector<quarn_uint32> missing;
        for (const SourceColumnRecord& record : m_writeDescriptors)
        {
            if (!record.m_isUserDefinedType)
            {
                continue;
            }
            bool anyWritten = false;
            for (const quarn_int32 column : record.m_columnIndices)
            {
                anyWritten = anyWritten || (0 != m_writtenFlags.at(static_cast<size_t>(column)));
            }
            // A column with no written field is left alone. If a type spans columns 3, 4 and 5 and
            // only 4 is written, 3 and 5 are read back.
            if (!anyWritten)
            {
                continue;
            }
            for (const quarn_int32 column : record.m_columnIndices)
            {
                if (0 == m_writtenFlags.at(static_cast<size_t>(column)))
                {
                    missing.push_back(static_cast<quarn_uint32>(column));
                }
            }
        }
        if (missing.empty())
        {
            return;
        }

        // The select list follows the order of missing, so result column j belongs to missing[j];
        // the loop that fetches the values depends on this.
        Support::quarn_string query = "SELECT ";
        for (size_t j = 0; j < missing.size(); ++j)
        {
            if (j > 0)
            {
                query += ", ";
            }
            AppendColumnReference(missing[j], query);
        }
        query += " FROM " + Quoted(m_tableMetadata.GetSchemaName()) + "." + Quoted(m_tableMetadata.GetSourceTableName());
        query += " WHERE ";
        std::vector<SourceColumnRecord> keyRecords;
        std::vector<quarn_uint8> keyFlags(m_rowValues.size(), 0);
        for (const SourceColumnRecord& record : m_writeDescriptors)
        {
            // A record counts as part of the key when its first column does.
            if (record.m_columnIndices.empty() || !IsKeyColumn(static_cast<quarn_uint16>(record.m_columnIndices.front())))
            {
                continue;
            }
            if (!keyRecords.empty())
            {
                query += " AND ";
            }
            query += Quoted(record.m_columnName) + " = ? ";
            for (const quarn_int32 column : record.m_columnIndices)
            {
                keyFlags.at(static_cast<size_t>(column)) = 1;
            }
            // Kept in the order of the markers in the WHERE clause, since the parameters are bound
            // from this list.
            keyRecords.push_back(record);
        }
        query += " ALLOW FILTERING";

        // A context of its own leaves the table's open read and its pending write undisturbed.
        StatementContext readBack;
        readBack.m_session = m_client->GetSession();
        // The write's cancel and query timeout bound the read-back too.
        readBack.m_canceled = m_writeContext.m_canceled;
        readBack.m_callDeadline = m_writeContext.m_callDeadline;
        m_client->PrepareStatement(query, readBack);
        const std::vector<quarn_uint8> noneReadBack(keyFlags.size(), 0);
        const std::vector<Support::SqlData*> key(m_rowValues.begin(), m_rowValues.begin() + GetKeyColumnCount());
        m_client->BindParametersOnNewStatement(keyFlags, noneReadBack, key, keyRecords, readBack);
        m_client->ExecutePreparedStatement(readBack, false);
        // When no row matches, the row values, flags and count stay as they were.
        if (FetchNextRow(readBack, m_settings->EnablePaging))
        {
            Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
            for (size_t j = 0; j < missing.size(); ++j)
            {
                const quarn_uint32 column = missing[j];
                if (nullptr == m_rowValues[column])
                {
                    // m_readBackValues keeps the new value, and m_rowValues only borrows the
                    // pointer, so the former must not be emptied while the row is in use.
                    m_readBackValues.push_back(factory->CreateNewSqlData(ColumnType(static_cast<quarn_uint16>(column))));
                    m_rowValues[column] = m_readBackValues.back().Get();
                }
                Support::SqlData* value = m_rowValues[column];
                value->SetNull(false);
                m_client->RetrieveData(static_cast<quarn_uint16>(j), column, value, 0, -1, readBack);
                // The flag makes each column count once towards m_writtenColumnCount, even if it
                // is read back again while the flag is set.
                if (0 == m_readBackFlags[column])
                {
                    m_readBackFlags[column] = 1;
                    ++m_writtenColumnCount;
                }
            }
        }
        FreeReadState(readBack);
    }
}
}
