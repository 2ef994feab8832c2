// COTable: writing rows. Each row's values are collected by WriteData; one
// INSERT (or DELETE) is prepared for the statement's column set and every
// row is bound into a new statement, sent in a batch or through the
// insertion threads CachedRowsLimit rows at a time.
#include "DataEngine/COTable.h"

#include "Core/Client/ClientErrors.h"
#include "Core/DSI/COError.h"
#include "Core/Collections/PrimaryKeyToCollectionMap.h"
#include "DataEngine/CODataEngine.h"
#include "DataEngine/COFallbackRefusal.h"
#include "DataEngine/CQLRequestErrors.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <sql.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace cotable_write_detail
    {
        constexpr const char* WRITE_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* WRITE_CLASS = "COTable";

        void SetFlag(std::vector<quarn_uint8>& io_flags, size_t in_column, quarn_uint16& io_count)
        {
            if ((in_column < io_flags.size()) && (0 == io_flags[in_column]))
            {
                io_flags[in_column] = 1;
                ++io_count;
            }
        }
    }

    using namespace cotable_write_detail;

    void COTable::OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native /* in_rowCount */)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "OnStartDMLBatch");
        m_writeKind = in_kind;
        m_finishedWriteRows = 0;
        m_writeFirstRow = m_rowsOfWrite + 1;
        m_sentThroughRow = m_rowsOfWrite;
        // What an earlier write's sends answered is no row of this one.
        m_lastRowOutcomes.clear();
        // The descriptions of the batch before may be gone: so go their copies.
        m_copiedValues.clear();
        m_copiedCount = 0;
        m_copyTypeStore.clear();
        m_copyTypes.assign(m_rowValues.size(), nullptr);
        m_copyTypeSources.assign(m_rowValues.size(), nullptr);
        // Every request of the write: the prepare, each batch, each window
        // of asynchronous writes, and those of a collection's element cache,
        // which lives from one write to the next.
        TakeStatementBounds(m_writeContext);
        if (m_collectionMap)
        {
            m_collectionMap->SetStatementBounds(m_writeContext.m_canceled, m_writeContext.m_callDeadline);
        }
        m_writeContext.m_isCounterWrite = !m_counterChanges.empty();
        if (m_settings->EnableAsynchronousWrites)
        {
            m_client->StartAsync(m_writeContext);
        }
        else
        {
            m_client->StartBatch(m_writeContext);
        }
    }

    void COTable::AppendRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "AppendRow");
        if (m_isReadOnly || m_rowValues.empty())
        {
            QR_THROW_INVALID_OPERATION("AppendRow");
        }
        ++m_currentRow;
        m_isAppend = true;
        m_isUpdate = false;
        std::fill(m_rowValues.begin(), m_rowValues.end(), nullptr);
        if (CASS_VALUE_TYPE_LIST == m_tableMetadata.m_collectionType)
        {
            m_listIndex = -1;
        }
    }

    void COTable::ClearHeldValues()
    {
        m_readBackValues.clear();
        m_copiedCount = 0;
    }

    void COTable::OnStartRowUpdate()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "OnStartRowUpdate");
        if (m_isReadOnly || m_rowValues.empty())
        {
            QR_THROW_INVALID_OPERATION("OnStartRowUpdate");
        }
        m_isUpdate = true;
        m_isAppend = false;
        std::fill(m_rowValues.begin(), m_rowValues.end(), nullptr);
        ClearHeldValues();
        if (!m_isCounterUpdateByKey)
        {
            RetrievePrimaryKeyToIdentifyCurrentCassandraRow();
        }
    }

    void COTable::RetrievePrimaryKeyToIdentifyCurrentCassandraRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "RetrievePrimaryKeyToIdentifyCurrentCassandraRow");
        Support::SqlDataFactory* factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
        for (quarn_uint16 i = 0; i < GetKeyColumnCount(); ++i)
        {
            Support::AutoPtr<Support::SqlData>& buffer = m_keyBuffers.at(i);
            if (buffer.IsNull())
            {
                buffer = factory->CreateNewSqlData(ColumnType(i));
            }
            buffer->SetNull(false);
            RetrieveData(i, buffer.Get(), static_cast<quarn_signed_native>(0),
                         static_cast<quarn_unsigned_native>(-1));
            m_rowValues[i] = buffer.Get();
            SetFlag(m_writtenFlags, i, m_writtenColumnCount);
        }
    }

    bool COTable::WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                            bool in_isDefault)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "WriteData");
        if (m_isReadOnly || (in_column >= m_rowValues.size()))
        {
            QR_THROW_INVALID_OPERATION("WriteData");
        }
        const bool isKey = IsKeyColumn(in_column);
        const bool isListIndex = IsVirtualTable() && (CO_ROLE_ELEMENT_INDEX == m_columnRecords[in_column].m_role);
        // A field of an element of user-defined type may be NULL (or left
        // out) as a field of a column of that type may: the element is its
        // value as a whole.
        const bool elementMustHaveValue = IsVirtualTable() && !isListIndex && !m_columnRecords[in_column].m_isUdtField;
        const bool isCounterChange = (in_column < m_counterChanges.size()) && (0 != m_counterChanges[in_column]);
        if (isCounterChange && (nullptr != in_value) && in_value->IsNull())
        {
            // The amount is one for every row of the parameter set, so the
            // first row fails and nothing of the set is sent; Cassandra
            // would refuse it only once it had been sent.
            throw Support::ErrorException(Support::DIAG_INTEGRITY_CONSTRAINT_VIOLATION, CO_MESSAGE_COMPONENT,
                                          Support::quarn_wstring(u"COCounterNullChangeError"),
                                          {Support::quarn_wstring(m_columnRecords[in_column].m_name.data(),
                                                                 static_cast<quarn_int32>(m_columnRecords[in_column].m_name.size()),
                                                                 Support::ENC_UTF8)});
        }
        if (in_isDefault || (nullptr == in_value))
        {
            if (isKey || elementMustHaveValue)
            {
                ThrowCOError(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "COKeyColumnDefaultValueError");
            }
            return false;
        }
        // A field of a frozen user type in a key may be NULL, as Cassandra
        // takes it; the key value itself is the whole type.
        const bool nullRefused = (isKey && !m_columnRecords[in_column].m_isUdtField) || elementMustHaveValue;
        if (in_value->IsNull() && nullRefused)
        {
            if (0 == m_finishedWriteRows)
            {
                ThrowCOError(Support::DIAG_INTEGRITY_CONSTRAINT_VIOLATION, "COInsertNullPrimaryKeyError");
            }
            // The rows before it (an array's earlier parameter sets among
            // them) go to the node as the execution ends; the message says
            // how many, so the application knows what to send again.
            throw Support::ErrorException(
                Support::DIAG_INTEGRITY_CONSTRAINT_VIOLATION, CO_MESSAGE_COMPONENT,
                Support::quarn_wstring(u"COInsertNullPrimaryKeyAfterRowsError"),
                {Support::NumberConverter::ConvertUInt64ToWString(m_finishedWriteRows),
                 Support::NumberConverter::ConvertUInt64ToWString(m_finishedWriteRows + 1)});
        }
        if (0 != in_offset)
        {
            AppendPiece(in_column, *in_value, in_offset);
            return false;
        }
        if (m_isUpdate && isKey && !m_isCounterUpdateByKey)
        {
            // The row's own key (an UPSERT's SET names the keys) changes
            // nothing; any other value would move the row.
            if (!IsSameValue(*in_value, *m_keyBuffers.at(in_column)))
            {
                ThrowCOError(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "COUpdatePrimaryKeyError");
            }
            return false;
        }
        if (isListIndex && !in_value->IsNull())
        {
            const quarn_int32 index = *static_cast<const quarn_int32*>(in_value->GetBuffer());
            m_listIndex = (index < 0) ? -1 : index;
        }
        // A long value may come in pieces into the caller's one value, so the
        // cell keeps a copy that the later pieces are joined to.
        const bool mayContinue = in_value->GetMetadata()->IsLOBType();
        if (!mayContinue && (m_settings->EnableNullInsert || IsVirtualTable()))
        {
            m_rowValues[in_column] = in_value;
        }
        else
        {
            // The caller reuses its value for the next row; a cached row
            // needs its own copy until its statement is sent.
            m_rowValues[in_column] = CopyValue(in_column, *in_value);
        }
        if (!m_firstRowFinished)
        {
            SetFlag(m_writtenFlags, in_column, m_writtenColumnCount);
        }
        return false;
    }

    void COTable::AppendPiece(quarn_uint16 in_column, const Support::SqlData& in_piece, quarn_signed_native in_offset)
    {
        // Offset 0 started the cell with a copy of its own; every later piece
        // continues it exactly where the bytes so far end.
        Support::SqlData* cell = m_rowValues[in_column];
        // The cell's copy was taken in this row, so it lies near the end.
        const auto taken = m_copiedValues.rend() - static_cast<std::ptrdiff_t>(m_copiedCount);
        const bool isOwnCopy = std::any_of(taken, m_copiedValues.rend(),
                                           [cell](const Support::AutoPtr<Support::SqlData>& in_copy)
                                           { return in_copy.Get() == cell; });
        if ((nullptr == cell) || !isOwnCopy || cell->IsNull() || in_piece.IsNull() || (in_offset < 0) ||
            (static_cast<quarn_signed_native>(cell->GetLength()) != in_offset) ||
            (in_piece.GetLength() > std::numeric_limits<quarn_uint32>::max() - cell->GetLength()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint32 length = cell->GetLength();
        cell->SetLength(length + in_piece.GetLength());
        if ((cell->GetLength() != length + in_piece.GetLength()) || (nullptr == cell->GetBuffer()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (0 != in_piece.GetLength())
        {
            std::memcpy(static_cast<quarn_uint8*>(cell->GetBuffer()) + length, in_piece.GetBuffer(), in_piece.GetLength());
        }
    }

    Support::SqlData* COTable::CopyValue(quarn_uint16 in_column, const Support::SqlData& in_value)
    {
        if (m_copyTypes.size() != m_rowValues.size())
        {
            m_copyTypes.assign(m_rowValues.size(), nullptr);
            m_copyTypeSources.assign(m_rowValues.size(), nullptr);
        }
        if (m_copyTypeSources[in_column] != in_value.GetMetadata())
        {
            m_copyTypeStore.emplace_back(in_value.GetMetadata()->Clone());
            m_copyTypes[in_column] = m_copyTypeStore.back().Get();
            m_copyTypeSources[in_column] = in_value.GetMetadata();
        }
        Support::SqlTypeMetadata* type = m_copyTypes[in_column];
        const size_t slot = m_copiedCount++;
        if ((slot < m_copiedValues.size()) && (m_copiedValues[slot]->GetMetadata() == type))
        {
            AssignSqlData(*m_copiedValues[slot], in_value);
        }
        else if (slot < m_copiedValues.size())
        {
            m_copiedValues[slot] = CopySqlData(in_value, type);
        }
        else
        {
            m_copiedValues.push_back(CopySqlData(in_value, type));
        }
        return m_copiedValues[slot].Get();
    }

    bool COTable::IsSameValue(const Support::SqlData& in_left, const Support::SqlData& in_right)
    {
        if (in_left.IsNull() || in_right.IsNull())
        {
            return in_left.IsNull() == in_right.IsNull();
        }
        return (in_left.GetLength() == in_right.GetLength()) &&
               ((0 == in_left.GetLength()) ||
                (0 == std::memcmp(in_left.GetBuffer(), in_right.GetBuffer(), in_left.GetLength())));
    }

    void COTable::BindCurrentRow(const std::vector<quarn_uint8>& in_writtenFlags,
                                 const std::vector<quarn_uint8>& in_readBackFlags,
                                 const std::vector<Support::SqlData*>& in_rowValues, quarn_uint64 in_row,
                                 bool in_nullsUnset)
    {
        m_client->BindParametersOnNewStatement(in_writtenFlags, in_readBackFlags, in_rowValues, m_writeDescriptors,
                                               m_writeContext, in_nullsUnset);
        QueueCurrentStatement(in_row);
    }

    void COTable::QueueCurrentStatement(quarn_uint64 in_row)
    {
        if (m_settings->EnableAsynchronousWrites)
        {
            const size_t before = m_writeContext.m_asyncStatements.size();
            m_client->AddCurrentStatementToAsync(m_writeContext);
            if (m_writeContext.m_asyncStatements.size() != before)
            {
                m_queuedRowNumbers.push_back(in_row);
            }
        }
        else
        {
            m_client->AddCurrentStatementToBatch(m_writeContext);
        }
    }

    void COTable::CountAndFlush()
    {
        if (m_settings->EnableAsynchronousWrites)
        {
            ++m_asyncWriteCount;
        }
        else
        {
            ++m_batchedWriteCount;
        }
        Flush(false, false);
    }

    void COTable::OnFinishRowUpdate()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "OnFinishRowUpdate");
        if (m_isReadOnly || m_rowValues.empty())
        {
            QR_THROW_INVALID_OPERATION("OnFinishRowUpdate");
        }
        m_firstRowFinished = true;
        ++m_finishedWriteRows;
        ++m_rowsOfWrite;
        if (IsVirtualTable())
        {
            FinishVirtualRow();
            CountAndFlush();
            return;
        }
        if (!m_counterChanges.empty())
        {
            FinishCounterRow();
            CountAndFlush();
            return;
        }
        RetrieveAndCacheUDTData();
        const bool searched = (SQLEngine::DSIEXT_DML_UPDATE == m_writeKind) || (SQLEngine::DSIEXT_DML_UPSERT == m_writeKind);
        if (searched || m_settings->EnableNullInsert)
        {
            if (!m_writeContext.m_prepared)
            {
                m_client->PrepareUpsertOperation(m_schemaName, m_sourceTableName, m_writtenFlags, m_writeDescriptors,
                                                 m_writeContext, m_isAppend);
            }
            BindCurrentRow(m_writtenFlags, m_readBackFlags, m_rowValues, m_rowsOfWrite);
        }
        else
        {
            m_cachedRows.push_back(m_rowValues);
            m_cachedRowNumbers.push_back(m_rowsOfWrite);
            PrepareAndBindCachedRows(false);
        }
        CountAndFlush();
    }

    bool COTable::IsCounterColumn(quarn_uint16 in_column) const
    {
        return (in_column < m_columnRecords.size()) && !m_columnRecords[in_column].m_isUdtField &&
               (CASS_VALUE_TYPE_COUNTER == m_columnRecords[in_column].m_valueType);
    }

    void COTable::SetCounterChanges(std::vector<char> in_changes, quarn_uint32 in_keyCount)
    {
        m_counterChanges = std::move(in_changes);
        m_counterChanges.resize(m_columnRecords.size(), 0);
        m_isCounterUpdateByKey = (0 != in_keyCount);
        m_counterKeyCount = in_keyCount;
        m_counterRecords.clear();
        m_counterOperators.clear();
    }

    void COTable::FinishCounterRow()
    {
        if (m_counterRecords.empty())
        {
            // The counters in the order of the table, then the key: the
            // order of the markers of Cassandra's counter update.
            for (const bool key : {false, true})
            {
                for (const SourceColumnRecord& record : m_writeDescriptors)
                {
                    const size_t column = record.m_columnIndices.empty() ? m_counterChanges.size()
                                                                         : static_cast<size_t>(record.m_columnIndices.front());
                    const char change = (column < m_counterChanges.size()) ? m_counterChanges[column] : 0;
                    if ((key && (column < GetKeyColumnCount())) || (!key && (0 != change)))
                    {
                        m_counterRecords.push_back(record);
                        m_counterOperators.push_back(key ? 0 : change);
                    }
                }
            }
        }
        if (!m_writeContext.m_prepared)
        {
            m_client->PrepareCounterUpdate(m_schemaName, m_sourceTableName, m_counterRecords, m_counterOperators,
                                           m_writeContext);
        }
        m_client->BindParametersOnNewStatement(m_writtenFlags, m_readBackFlags, m_rowValues, m_counterRecords,
                                               m_writeContext);
        QueueCurrentStatement(m_rowsOfWrite);
    }

    void COTable::PrepareAndBindCachedRows(bool in_force)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "PrepareAndBindCachedRows");
        if (!in_force && (m_cachedRows.size() < m_settings->CachedRowsLimit))
        {
            return;
        }
        try
        {
            // One INSERT of every written column for all the rows, whatever
            // their NULLs: a column a row holds no value for goes as unset,
            // so Cassandra keeps what the row stored there (and a new row
            // has none), as a row written alone does. A statement per NULL
            // pattern would fill the node's cache of prepared statements.
            if (!m_cachedRows.empty())
            {
                m_client->PrepareUpsertOperation(m_schemaName, m_sourceTableName, m_writtenFlags, m_writeDescriptors,
                                                 m_writeContext, m_isAppend);
            }
            for (size_t row = 0; row < m_cachedRows.size(); ++row)
            {
                BindCurrentRow(m_writtenFlags, m_readBackFlags, m_cachedRows[row], m_cachedRowNumbers[row], true);
            }
        }
        catch (...)
        {
            // The cached rows failed with their prepare (a lost node, a
            // timeout, a cancel): they are dropped, as the rows of a failed
            // send are, never kept for the next execution, whose values
            // they point into.
            m_cachedRows.clear();
            m_cachedRowNumbers.clear();
            m_writeContext.ClearBatch();
            m_writeContext.ClearAsyncQueue();
            m_queuedRowNumbers.clear();
            ClearHeldValues();
            m_batchedWriteCount = 0;
            m_asyncWriteCount = 0;
            NoteDroppedRows();
            m_isLastDropOutcomeUnknown = false;
            throw;
        }
        m_cachedRows.clear();
        m_cachedRowNumbers.clear();
    }

    void COTable::DeleteRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "DeleteRow");
        if (m_isReadOnly || m_rowValues.empty())
        {
            QR_THROW_INVALID_OPERATION("DeleteRow");
        }
        --m_currentRow;
        ++m_rowsOfWrite;
        RetrievePrimaryKeyToIdentifyCurrentCassandraRow();
        if (IsVirtualTable())
        {
            if (!m_collectionMap)
            {
                BuildCachedCollectionData();
            }
            const std::vector<Support::SqlData*> key(m_rowValues.begin(), m_rowValues.begin() + GetKeyColumnCount());
            m_collectionMap->DeleteElement(key, m_readContext.m_elementIndex);
        }
        else
        {
            if (!m_writeContext.m_prepared)
            {
                m_client->PrepareDeleteOperation(m_schemaName, m_sourceTableName, m_writtenFlags, m_writeDescriptors,
                                                 m_writeContext);
            }
            BindCurrentRow(m_writtenFlags, m_readBackFlags, m_rowValues, m_rowsOfWrite);
        }
        CountAndFlush();
    }

    void COTable::FlushBatchedOps(bool in_force)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "FlushBatchedOps");
        Flush(in_force, false);
    }

    void COTable::FlushAsyncOps(bool in_force)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "FlushAsyncOps");
        Flush(in_force, false);
    }

    bool COTable::HasUnsentChanges() const
    {
        return (0 != m_asyncWriteCount) || (0 != m_batchedWriteCount) || !m_cachedRows.empty();
    }

    void COTable::Flush(bool in_force, bool in_atBaseRowBoundary)
    {
        const bool async = m_settings->EnableAsynchronousWrites;
        quarn_uint64& count = async ? m_asyncWriteCount : m_batchedWriteCount;
        if (!in_force && (count < m_settings->CachedRowsLimit))
        {
            return;
        }
        if (IsVirtualTable())
        {
            if (m_collectionMap)
            {
                // Changes go only between base rows, so the element positions
                // the read reports always refer to the collection as read.
                if (!in_force && !in_atBaseRowBoundary)
                {
                    return;
                }
                try
                {
                    m_collectionMap->SendDataToCassandra();
                }
                catch (...)
                {
                    // The collection's changes go in several requests, some
                    // of which may have been applied before one failed.
                    m_collectionMap->Clear();
                    count = 0;
                    NoteDroppedRows();
                    m_isLastDropOutcomeUnknown = true;
                    throw;
                }
                m_collectionMap->Clear();
            }
            count = 0;
            m_sentThroughRow = m_rowsOfWrite;
            return;
        }
        try
        {
            if (async)
            {
                SendAsyncQueue();
            }
            else if (m_writeContext.m_batch)
            {
                m_client->ExecuteCurrentBatch(m_writeContext);
                m_writeContext.ClearBatch();
            }
        }
        catch (Support::ErrorException& e)
        {
            DropFailedSend(count, &e);
            throw;
        }
        catch (...)
        {
            DropFailedSend(count, nullptr);
            throw;
        }
        ClearHeldValues();
        count = 0;
        m_sentThroughRow = m_rowsOfWrite;
    }

    void COTable::NoteDroppedRows()
    {
        ++m_droppedChangeCount;
        m_lastDropFirstRow = m_sentThroughRow + 1;
        m_sentThroughRow = m_rowsOfWrite;
    }

    void COTable::SendAsyncQueue()
    {
        if (m_writeContext.m_asyncStatements.empty())
        {
            return;
        }
        std::vector<AsyncWriteOutcome> outcomes;
        try
        {
            m_client->ExecuteCurrentAsyncBatch(m_writeContext, &outcomes);
        }
        catch (Support::ErrorException& e)
        {
            // Cut off (a cancel, the deadline, a thread that could not
            // start): the call ends, and each row still says what became
            // of it. Any other failure leaves the whole send of unknown
            // outcome (DropFailedSend).
            KeepRowOutcomes(outcomes, &e);
            throw;
        }
        const bool anyFailed = std::any_of(outcomes.begin(), outcomes.end(),
                                           [](const AsyncWriteOutcome& in_outcome) { return 0 != in_outcome.m_errorCode; });
        if (anyFailed)
        {
            KeepRowOutcomes(outcomes, nullptr);
        }
        m_writeContext.ClearAsyncQueue();
        m_queuedRowNumbers.clear();
    }

    void COTable::KeepRowOutcomes(const std::vector<AsyncWriteOutcome>& in_outcomes,
                                  const Support::ErrorException* in_cutOff)
    {
        m_lastRowOutcomes.clear();
        ++m_rowOutcomeReportCount;
        const size_t count = std::min(in_outcomes.size(), m_queuedRowNumbers.size());
        m_lastRowOutcomes.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            const AsyncWriteOutcome& outcome = in_outcomes[i];
            SQLEngine::DSIExtRowOutcome row;
            row.m_row = m_queuedRowNumbers[i];
            if (0 != outcome.m_errorCode)
            {
                Support::ErrorException error = WithRequestState(ClientError(
                        "COExecutionFailed", static_cast<CassError>(outcome.m_errorCode),
                        Support::quarn_wstring(outcome.m_errorMessage.data(),
                                               static_cast<quarn_int32>(outcome.m_errorMessage.size()), Support::ENC_UTF8)));
                const bool mayHaveLanded = MayHaveBeenApplied(error);
                if (mayHaveLanded && m_writeContext.m_isCounterWrite)
                {
                    AddCounterOutcomeUnknown(error, Support::quarn_wstring(m_tableName));
                }
                row.m_fate = mayHaveLanded ? SQLEngine::DSIExtRowOutcome::OUTCOME_UNKNOWN
                                           : SQLEngine::DSIExtRowOutcome::NOT_WRITTEN;
                row.m_error = std::move(error);
            }
            else if (!outcome.m_isSent)
            {
                // Never sent: the cut that ended the flush is its failure.
                row.m_fate = SQLEngine::DSIExtRowOutcome::NOT_WRITTEN;
                if (nullptr != in_cutOff)
                {
                    row.m_error = *in_cutOff;
                }
            }
            m_lastRowOutcomes.push_back(std::move(row));
        }
    }

    void COTable::DropFailedSend(quarn_uint64& io_count, Support::ErrorException* io_error)
    {
        // The rows of the failed send are dropped, not sent again with
        // the next batch: their parameter sets failed with it.
        m_writeContext.ClearAsyncQueue();
        m_queuedRowNumbers.clear();
        m_writeContext.ClearBatch();
        ClearHeldValues();
        io_count = 0;
        NoteDroppedRows();
        // Not knowing what failed, the rows are taken for possibly written.
        m_isLastDropOutcomeUnknown = (nullptr == io_error) || MayHaveBeenApplied(*io_error);
        if ((nullptr == io_error) || !m_writeContext.m_isCounterWrite)
        {
            return;
        }
        // A time-out, a cancel or a broken connection leaves it open whether
        // the node applied the counter updates; sent again they might add
        // twice, so they are not, and the application is told.
        AddCounterOutcomeUnknown(*io_error, Support::quarn_wstring(m_tableName));
    }

    void COTable::OnFinishDMLBatch()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITE_NS, WRITE_CLASS, "OnFinishDMLBatch");
        if (!m_settings->EnableNullInsert && !m_cachedRows.empty())
        {
            PrepareAndBindCachedRows(true);
        }
        Flush(true, false);
    }
}
}
