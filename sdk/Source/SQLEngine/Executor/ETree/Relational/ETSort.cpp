// ETSort: ORDER BY over a sorted table filled from the operand.
#include "SQLEngine/ETree/Relational/ETSort.h"

#include <cstring>
#include <set>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/SortedTemporaryTableWrapper.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Sorts the operand's rows into a temporary table and serves moves, cell reads and bookmarks
    // from it. Open and an invalidated Reset both go through FillAndSort, which drains the open
    // operand, sorts, and only then marks the result valid. The m_listener flag decides whether a
    // later Reset may rewind the existing rows or must rebuild them. After a fill, the operand is
    // not moved again until the next rebuild.
    const quarn_int32 SORT_DIR_ABSOLUTE = 4;

    // Relies on set insertion reporting whether the column was new: for sort columns 2, 0, 2 the
    // third insert fails and the answer is true. An empty list has no duplicates.
    bool HasDuplicateSortKeys(const ETSortSpecs& in_sortSpecs)
    {
        std::set<quarn_uint16> seen;
        for (const AESortSpec& spec : in_sortSpecs)
        {
            if (!seen.insert(spec.m_column).second)
            {
                return true;
            }
        }
        return false;
    }
}

    ETSort::ETSort(DSIExtDataEngineContext* in_dataEngineContext,
                   Support::AutoPtr<ETRelationalExpr> in_operand,
                   Support::AutoPtr<DSI::IColumns> in_columns,
                   const ETSortSpecs& in_sortSpecs,
                   quarn_uint16 in_restrictedColCount,
                   const std::atomic<bool>* in_cancelFlag,
                   DSIExtExecutorContext* in_executorContext) :
        m_operand(std::move(in_operand)),
        m_columns(std::move(in_columns)),
        m_restrictedColCount(in_restrictedColCount),
        m_cancelFlag(in_cancelFlag)
    {
        // The members are tested because the parameters have already been moved from. This must
        // come first, since the lines below dereference both.
        if (m_operand.IsNull() || m_columns.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(in_executorContext);
        // A restricted count of zero means that no restriction applies, so it is exempt from the
        // upper bound.
        QUARN_ASSERT(!m_restrictedColCount || (m_restrictedColCount <= m_operand->GetColumnCount()));
        QUARN_ASSERT(!HasDuplicateSortKeys(in_sortSpecs));
        // No rows exist yet, so the flag starts invalid and only FillAndSort clears it.
        m_listener.SetInvalid(true);
        // The sorted table reads the operand once; what lies below need not
        // keep rows for a second pass.
        m_operand->TryDisableCaching();
        // The table receives plain pointers to the operand and the columns; this node keeps owning
        // both, so they must stay alive while the table uses them.
        m_tempTable = Support::MakeAutoPtr<SortedTemporaryTableWrapper>(in_dataEngineContext, m_operand.Get(), m_columns.Get(),
                                                                    in_sortSpecs, in_cancelFlag);
    }

    ETSort::~ETSort() = default;

    void ETSort::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSort(this);
    }

    ETNode* ETSort::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    // Expects the operand to be open and placed before its first row. The flag is cleared last, so
    // if a refill started by an invalid Reset throws, the sort stays invalid and the next Reset
    // tries again.
    void ETSort::FillAndSort(const Context& in_context)
    {
        m_tempTable->Open(in_context);
        m_tempTable->Sort();
        m_tempTable->SetCursorType(m_cursorType);
        m_listener.SetInvalid(false);
    }

    void ETSort::Open(const Context& in_context)
    {
        QUARN_ASSERT(m_tempTable);
        // Kept because Reset has no context of its own and must refill with the same cursor type.
        m_cursorType = in_context.GetCursorType();
        // The caller's cursor type goes to the sorted table and not to the operand, as scrolling
        // happens over the sorted rows.
        m_operand->Open(Context::ForCursorType(0));
        FillAndSort(in_context);
    }

    void ETSort::Close()
    {
        m_operand->Close();
        m_tempTable->Close();
    }

    void ETSort::Reset()
    {
        if (!m_listener.IsInvalid())
        {
            // Nothing this sort reads has changed: the same rows serve again.
            if (m_tempTable->IsOpen())
            {
                m_tempTable->Rewind();
            }
            return;
        }
        // The old rows are closed before the operand is reset, and the operand is reset before the
        // refill, so the new fill reads it from its start.
        m_tempTable->Close();
        m_operand->Reset();
        FillAndSort(Context::ForCursorType(m_cursorType));
    }

    DSI::IColumn* ETSort::GetColumn(quarn_uint16 in_column) { return m_columns->GetColumn(in_column); }

    quarn_uint16 ETSort::GetColumnCount() const
    {
        // With five operand columns and a restriction of three, the answer is 3; with a
        // restriction of zero it is 5.
        return (0 != m_restrictedColCount) ? m_restrictedColCount : m_operand->GetColumnCount();
    }

    bool ETSort::GetRowCount(quarn_uint64& out_rowCount)
    {
        if (!m_tempTable->IsOpen())
        {
            // Before the fill a sort holds as many rows as its operand: TOP
            // PERCENT asks before it opens the sort.
            return m_operand->GetRowCount(out_rowCount);
        }
        out_rowCount = m_tempTable->GetRowCount();
        return true;
    }

    bool ETSort::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (!m_tempTable)
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        return m_tempTable->RetrieveData(in_column, io_request);
    }

    bool ETSort::DoMove(const ETMoveRequest& in_request)
    {
        if (nullptr != m_cancelFlag)
        {
            CheckAndThrowIfCanceled(*m_cancelFlag);
        }
        QUARN_ASSERT(m_tempTable);
        // Direction and offset go straight to the table, because the sorted rows are already
        // there.
        return m_tempTable->Move(in_request.m_direction, in_request.m_offset);
    }

    // The bookmark is the current row's number in the sorted table, so it holds only for the
    // present fill: after a rebuild the same number may name another row. The bytes are copied
    // because the caller's buffer need not be aligned for an integer.
    void ETSort::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(out_bookmark);
        const quarn_uint32 row = static_cast<quarn_uint32>(m_tempTable->GetCurrentRow());
        std::memcpy(out_bookmark, &row, sizeof(row));
    }

    void ETSort::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(in_bookmark);
        quarn_uint32 row = 0;
        std::memcpy(&row, in_bookmark, sizeof(row));
        // The stored number goes back as an absolute position, the counterpart of GetCurrentRow in
        // GetBookmark.
        m_tempTable->Move(SORT_DIR_ABSOLUTE, static_cast<quarn_signed_native>(row));
    }
}
}
