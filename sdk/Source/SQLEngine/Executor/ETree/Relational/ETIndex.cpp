// ETIndex: the index read. The first move seeks; Reset asks the generator
// again and seeks, rewinds or stands exhausted according to what it says.
#include "SQLEngine/ETree/Relational/ETIndex.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // Builds the map from table column to index column; a column the index does not hold keeps
    // QR_INVALID_COLUMN_NUMBER. For a table of 4 columns and an index holding column 2 first and
    // column 0 second, the map is 1, invalid, 0, invalid. The generator may be null, and the index
    // is then read without a seek condition.
    ETIndex::ETIndex(Support::SharedPtr<DSIExtSimpleResultSet> in_table, Support::AutoPtr<DSIExtIndex> in_index,
                     Support::AutoPtr<ETSeekConditionGenerator> in_generator, bool in_outerJoin) :
        m_isOuterJoin(in_outerJoin),
        m_table(std::move(in_table)),
        m_index(std::move(in_index)),
        m_generator(std::move(in_generator))
    {
        QUARN_ASSERT(!m_table.IsNull());
        QUARN_ASSERT(m_index);
        m_columnMap.assign(m_table->GetSelectColumns()->GetColumnCount(), QR_INVALID_COLUMN_NUMBER);
        DSIExtIndexMetadata* metadata = m_index->GetMetadata();
        QUARN_ASSERT(metadata);
        for (const auto& [tableColumn, indexColumn] : metadata->GetColumnMap())
        {
            // The data store describes its own index: a map that names columns
            // the table lacks is its fault, not a reason to read past the map.
            if ((tableColumn >= m_columnMap.size()) || (QR_INVALID_COLUMN_NUMBER == indexColumn))
            {
                QR_THROW_LOGIC_ERROR();
            }
            m_columnMap[tableColumn] = indexColumn;
        }
    }

    ETIndex::~ETIndex() = default;

    void ETIndex::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitIndex(this);
    }

    // The generator is the only child, so without one even index 0 is refused.
    ETNode* ETIndex::GetChild(quarn_size_t in_index) const
    {
        if (!m_generator || (0 != in_index))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_generator.Get();
    }

    // Accepts cursor type 0 only. Nothing is sought here: the seek waits for the first move, when
    // the generator is asked for its condition.
    void ETIndex::Open(const Context& in_context)
    {
        if (0 != in_context.GetCursorType())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_index->Open();
        if (m_generator)
        {
            m_generator->Open();
        }
        m_isOpen = true;
    }

    void ETIndex::Close()
    {
        m_index->Close();
        if (m_generator)
        {
            m_generator->Close();
        }
        m_table->CloseCursor();
        m_isOpen = false;
        // A later Open seeks afresh.
        m_isSought = false;
        // m_isExhausted need not be cleared: with a generator, every outcome of the first Seek
        // after this sets it anew, and without one it is never set.
        m_hasCurrentRow = false;
    }

    DSI::IColumn* ETIndex::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return GetColumns()->GetColumn(in_column);
    }

    DSI::IColumns* ETIndex::GetColumns()
    {
        QUARN_ASSERT(!m_table.IsNull());
        DSI::IColumns* columns = m_table->GetSelectColumns();
        QUARN_ASSERT(columns);
        return columns;
    }

    quarn_uint16 ETIndex::GetColumnCount() const
    {
        QUARN_ASSERT(!m_table.IsNull());
        return m_table->GetSelectColumns()->GetColumnCount();
    }

    bool ETIndex::GetDataNeeded(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_table.IsNull());
        return m_table->GetDataNeeded(in_column);
    }

    // Columns are numbered as in the table and translated for the index. The translation comes
    // first, so a column the index lacks throws even when the answer would be NULL.
    bool ETIndex::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        Support::SqlData* data = io_request.GetSqlData();
        QUARN_ASSERT(data);
        const quarn_uint16 mapped = GetMappedColumnIndex(in_column);
        // In an outer join the columns may be read while the index stands on no row, after a
        // failed move or a reset; they are then NULL and the index is not asked.
        if (m_isOuterJoin && !m_hasCurrentRow)
        {
            data->SetNull(true);
            return false;
        }
        return m_index->RetrieveData(mapped, data, static_cast<quarn_signed_native>(io_request.GetOffset()),
                                     static_cast<quarn_signed_native>(io_request.GetMaxSize()));
    }

    void ETIndex::GetBookmark(quarn_uint8*)
    {
        QR_THROW_INVALID_OPERATION("GetBookmark");
    }

    void ETIndex::GotoBookmark(const quarn_uint8*)
    {
        QR_THROW_INVALID_OPERATION("GotoBookmark");
    }

    void ETIndex::AppendRow()
    {
        QR_THROW_INVALID_OPERATION("AppendRow");
    }

    void ETIndex::DeleteRow()
    {
        QUARN_ASSERT(m_index);
        m_index->DeleteRow();
    }

    void ETIndex::OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        m_index->OnFinishDMLBatch(out_result);
    }

    void ETIndex::OnFinishRowUpdate()
    {
        m_index->OnFinishRowUpdate();
    }

    void ETIndex::OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                                  const std::vector<quarn_uint16>& in_requestedColumns)
    {
        m_index->OnStartDMLBatch(in_kind, in_rowCount, in_requestedColumns);
    }

    void ETIndex::OnStartRowUpdate()
    {
        m_index->OnStartRowUpdate();
    }

    // Takes a table column number like RetrieveData, and throws for a column the index does not
    // hold.
    bool ETIndex::WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                            bool in_isDefault)
    {
        return m_index->WriteData(GetMappedColumnIndex(in_column), in_value, in_offset, in_isDefault);
    }

    quarn_uint16 ETIndex::GetMappedColumnIndex(quarn_uint16 in_column) const
    {
        QUARN_ASSERT(m_index);
        if ((in_column >= m_columnMap.size()) || (QR_INVALID_COLUMN_NUMBER == m_columnMap[in_column]))
        {
            // The materializer reads a table through an index only when the
            // index holds every column read.
            QR_THROW_LOGIC_ERROR();
        }
        return m_columnMap[in_column];
    }

    DSIExtIndex* ETIndex::GetIndex() const
    {
        QUARN_ASSERT(m_index);
        return m_index.Get();
    }

    // Applies the generator's current condition to the index and returns true when the rows to be
    // read may differ from those of the last seek. Statuses changed, no match, no match give true,
    // true, false, since the second no match leaves an empty result empty.
    bool ETIndex::Seek()
    {
        QUARN_ASSERT(m_index);
        if (!m_generator)
        {
            // Without a generator there is no condition that could change, hence false.
            m_index->Seek(nullptr);
            return false;
        }
        const ETSeekConditionStatus status = m_generator->GenerateSeekCondition();
        switch (status)
        {
            case ET_SEEK_CONDITION_CHANGED:
                m_isExhausted = false;
                m_index->Seek(m_generator->GetGeneratedSeekCondition());
                return true;
            case ET_SEEK_CONDITION_UNCHANGED:
                // Unchanged is relative to the generator's last answer, not to this index. If the
                // index has not been positioned since it was opened, it needs a real seek all the
                // same.
                if (!m_isSought)
                {
                    m_isExhausted = false;
                    m_index->Seek(m_generator->GetGeneratedSeekCondition());
                    return true;
                }
                // If the last condition matched nothing, the same condition still matches nothing,
                // and there is no seek to restart.
                if (!m_isExhausted)
                {
                    m_index->RestartSeek();
                }
                return false;
            case ET_SEEK_CONDITION_NO_MATCH:
            {
                // The index is left untouched; MoveToNextRow checks m_isExhausted and does not
                // read it. Only the step from rows to no rows counts as a change.
                const bool wasExhausted = m_isExhausted;
                m_isExhausted = true;
                return !wasExhausted;
            }
            default:
                QR_THROW_INVALID_OPERATION("Seek");
        }
    }

    // Rewinds for another pass and returns whether the rows may have changed. The generator is
    // reset before Seek so that it works out its condition afresh.
    bool ETIndex::SeekAndReset()
    {
        QUARN_ASSERT(m_index);
        m_hasCurrentRow = false;
        if (!m_isSought)
        {
            // Nothing was sought yet: the first move seeks.
            if (m_generator)
            {
                m_generator->Reset();
            }
            return false;
        }
        if (m_generator)
        {
            m_generator->Reset();
            return Seek();
        }
        m_index->RestartSeek();
        return false;
    }

    // Does the postponed first seek, then steps to the next row. m_hasCurrentRow records the
    // outcome for RetrieveData.
    bool ETIndex::MoveToNextRow()
    {
        QUARN_ASSERT(m_index);
        if (!m_isSought)
        {
            Seek();
            // Set only after Seek has returned: Seek must still see false to do a real seek on an
            // unchanged condition, and if it throws, the next move tries again.
            m_isSought = true;
        }
        m_hasCurrentRow = m_isExhausted ? false : m_index->MoveNext();
        // The bookmark sources move the index here directly, not through Move.
        NotifyCacheInvalidationListeners();
        return m_hasCurrentRow;
    }

    // The index is read forwards only; any other direction is refused before anything is sought.
    bool ETIndex::DoMove(const ETMoveRequest& in_request)
    {
        if (DSI::DSI_DIR_NEXT != in_request.m_direction)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return MoveToNextRow();
    }
}
}
