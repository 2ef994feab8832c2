// ETTable: a data-store table behind the pull protocol.
#include "SQLEngine/ETree/Relational/ETTable.h"

#include <atomic>
#include <cstring>

#include "DSI/Client/DSIColumn.h"
#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Relational/ETTemporaryTableCache.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // Adapts a data-store result set to the executor's calls for moving, reading, bookmarking and
    // writing, nearly all of which are handed to the shared m_deiTable. The node's own part is the
    // outer-join row: m_hasCurrentRow keeps the outcome of the last DoMove or GotoBookmark, and
    // with m_isOuterJoin it decides whether a cell comes from the store or reads as NULL. The
    // calls that report on pending or dropped changes give an empty answer when no table is held,
    // where the others assert.
    ETTable::ETTable(Support::SharedPtr<DSIExtSimpleResultSet> in_table, bool in_outerJoin) :
        m_deiTable(std::move(in_table)), m_isOuterJoin(in_outerJoin), m_hasCurrentRow(false), m_isOpen(false)
    {
        if (m_deiTable.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETTable::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitTable(this);
    }

    // A table is a leaf of the tree, so every index is refused, zero included.
    ETNode* ETTable::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    // Joins the three names with dots: catalog c, schema s and table t give "ETTable: c.s.t". The
    // dots are added even for empty parts, so without a catalog the text is "ETTable: .s.t". The
    // table name itself must not be empty.
    quarn_wstring ETTable::GetLogString() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        quarn_wstring catalog;
        quarn_wstring schema;
        quarn_wstring table;
        m_deiTable->GetCatalogName(catalog);
        m_deiTable->GetSchemaName(schema);
        m_deiTable->GetTableName(table);
        quarn_wstring tmpStr;
        tmpStr += catalog;
        tmpStr += quarn_wstring(u".");
        tmpStr += schema;
        tmpStr += quarn_wstring(u".");
        QUARN_ASSERT(table.GetLength() > 0);
        tmpStr += table;
        quarn_wstring result(u"ETTable: ");
        result += tmpStr;
        return result;
    }

    // Only the cursor type is passed on; no row is fetched until DoMove. A row limit in the
    // context is not used here.
    void ETTable::Open(const Context& in_context)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->SetCursorType(in_context.GetCursorType());
        m_isOpen = true;
    }

    // Closes the store's cursor but keeps the result set, so the node can be opened again.
    void ETTable::Close()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->CloseCursor();
        m_isOpen = false;
    }

    void ETTable::Reset()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->Reset();
        // After a reset the cursor is on no row, so an outer-join table reads as NULLs until the
        // next successful move.
        m_hasCurrentRow = false;
    }

    bool ETTable::DoMove(const ETMoveRequest& in_request)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        // The outcome is stored as well as returned, because RetrieveNullRow and MarkCell need it
        // later. Moving past the last row therefore turns an outer-join table into its NULL row.
        m_hasCurrentRow = m_deiTable->Move(in_request.m_direction, in_request.m_offset);
        return m_hasCurrentRow;
    }

    // Returns true when it has answered the request itself with NULL, and false when the store
    // must supply the cell. The store is used if the table is not in an outer join or if a row is
    // current.
    bool ETTable::RetrieveNullRow(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (!m_isOuterJoin || m_hasCurrentRow)
        {
            return false;
        }
        // Checked here because the store, which would otherwise see the column number, is not
        // called for a NULL row.
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        io_request.GetSqlData()->SetNull(true);
        return true;
    }

    bool ETTable::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        // False is returned for a NULL cell: the helper's true means the cell is done, not that
        // the read has more to give.
        if (RetrieveNullRow(in_column, io_request))
        {
            return false;
        }
        // Offset and size limit come from the request, so a caller can ask for one part of a long
        // value.
        return m_deiTable->RetrieveData(in_column, io_request.GetSqlData(),
                                        static_cast<quarn_signed_native>(io_request.GetOffset()),
                                        static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    bool ETTable::MarkCell(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        // The same test as in RetrieveNullRow: a NULL row has no cell in the store to mark. The
        // result is false on both paths, so it does not tell a caller whether the store was
        // called.
        if (m_isOuterJoin && !m_hasCurrentRow)
        {
            return false;
        }
        m_deiTable->MarkCell(&in_column);
        return false;
    }

    DSI::IColumns* ETTable::GetColumns()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetSelectColumns();
    }

    // The numbering is that of the select columns, the same set that GetColumnCount counts; a
    // valid index runs from zero to that count less one.
    DSI::IColumn* ETTable::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetSelectColumns()->GetColumn(in_column);
    }

    quarn_uint16 ETTable::GetColumnCount() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetSelectColumns()->GetColumnCount();
    }

    bool ETTable::GetDataNeeded(quarn_uint16 in_column)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetDataNeeded(in_column);
    }

    // False means that the store cannot tell the count. ETTop's percentage form depends on this
    // answer and raises an error if it is still false once the operand is open.
    bool ETTable::GetRowCount(quarn_uint64& out_rowCount)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->TryGetRowCount(out_rowCount);
    }

    bool ETTable::IsOffsetSupported() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->IsOffsetSupported();
    }

    // Callers size the buffer for GetBookmark by this value, as the bookmark's layout belongs to
    // the store.
    quarn_uint16 ETTable::GetBookmarkSize() const
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        return m_deiTable->GetBookmarkSize();
    }

    void ETTable::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->GetBookmark(out_bookmark);
    }

    void ETTable::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        // A bookmark jump changes the current row just as a move does, so the flag has to follow
        // it; a failed jump leaves an outer-join table on its NULL row.
        m_hasCurrentRow = m_deiTable->GotoBookmark(in_bookmark);
    }

    void ETTable::AppendRow()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->AppendRow();
    }

    void ETTable::DeleteRow()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->DeleteRow();
    }

    // The result is passed by reference to the owning pointer, so the store can put a result
    // object into it or leave it as it was.
    void ETTable::OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnFinishDMLBatch(out_result);
    }

    void ETTable::OnFinishRowUpdate()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnFinishRowUpdate();
    }

    void ETTable::OnStartDMLBatch(quarn_int32 in_kind,
                                  quarn_signed_native in_rowCount,
                                  const std::vector<quarn_uint16>& in_requestedColumns)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnStartDMLBatch(in_kind, in_rowCount, in_requestedColumns);
    }

    void ETTable::OnStartRowUpdate()
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        m_deiTable->OnStartRowUpdate();
    }

    // With no table held there is nothing to send, so the answer is false and not an assertion;
    // the reporting calls below follow the same rule.
    bool ETTable::HasUnsentChanges() const
    {
        return !m_deiTable.IsNull() && m_deiTable->HasUnsentChanges();
    }

    quarn_uint64 ETTable::GetDroppedChangeCount() const
    {
        return m_deiTable.IsNull() ? 0 : m_deiTable->GetDroppedChangeCount();
    }

    bool ETTable::IsLastDropOutcomeUnknown() const
    {
        return !m_deiTable.IsNull() && m_deiTable->IsLastDropOutcomeUnknown();
    }

    quarn_uint64 ETTable::GetFinishedRowCount() const
    {
        return m_deiTable.IsNull() ? 0 : m_deiTable->GetFinishedRowCount();
    }

    quarn_uint64 ETTable::GetWriteFirstRow() const
    {
        return m_deiTable.IsNull() ? 0 : m_deiTable->GetWriteFirstRow();
    }

    quarn_uint64 ETTable::GetLastDropFirstRow() const
    {
        return m_deiTable.IsNull() ? 0 : m_deiTable->GetLastDropFirstRow();
    }

    quarn_uint64 ETTable::GetRowOutcomeReportCount() const
    {
        return m_deiTable.IsNull() ? 0 : m_deiTable->GetRowOutcomeReportCount();
    }

    // Returns a reference, so the empty answer has to outlive the call; that is why it is a static
    // and not a local vector. Otherwise the reference comes from the table, and a caller that
    // needs the outcomes for longer should copy them.
    const std::vector<DSIExtRowOutcome>& ETTable::GetLastRowOutcomes() const
    {
        static const std::vector<DSIExtRowOutcome> none;
        return m_deiTable.IsNull() ? none : m_deiTable->GetLastRowOutcomes();
    }

    bool ETTable::WriteData(quarn_uint16 in_column,
                            Support::SqlData* in_sqlData,
                            quarn_signed_native in_offset,
                            bool in_isDefault)
    {
        QUARN_ASSERT(!m_deiTable.IsNull());
        // Exactly one source is given for a cell: either the default flag with no data, or data
        // without the flag. A NULL value is therefore written as a data object and not as a null
        // pointer.
        QUARN_ASSERT(in_isDefault ? (NULL == in_sqlData) : (NULL != in_sqlData));
        return m_deiTable->WriteData(in_column, in_sqlData, in_offset, in_isDefault);
    }
}
}
