// ETResultSet: the rows of one materialized query, read through its
// execution tree.
#include "SQLEngine/Results/ETResultSet.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSIStagedBlockFiller.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    // Reads a query's rows by driving its execution tree: opening reserves the tree's memory and
    // opens its relational root, Move steps that root, and RetrieveData copies a column of the
    // current row out of it. ReadFirstRow can do the opening and the first step early; it saves
    // the outcome, and the cursor's own SetCursorType and first Move then consume it instead of
    // touching the tree again. Move and BulkFetch throw unless the tree is open. CloseCursor,
    // which the destructor also runs on an open tree, drops the saved state and gives the memory
    // back.
    ETResultSet::ETResultSet(AEQuery* in_aeQuery, bool in_ownsQuery, Support::SharedPtr<ETQuery> in_etQuery) :
        m_ownedQuery(in_ownsQuery ? in_aeQuery : nullptr),
        m_aeQuery(in_aeQuery),
        m_etQuery(std::move(in_etQuery)),
        m_etRelExpr(nullptr)
    {
        QUARN_ASSERT(in_aeQuery);
        QUARN_ASSERT(!m_etQuery.IsNull());
        // A borrowed pointer into m_etQuery, good only while that tree is held; the destructor
        // clears it before letting the tree go.
        m_etRelExpr = m_etQuery->GetRelationalExpr();
        m_columns = AEMetadataUtils::CreateRelationalColumnMetadata(m_aeQuery->GetOperand());
    }

    ETResultSet::~ETResultSet()
    {
        // A tree opened at its execution that no cursor took (the statement
        // closed or executed again before a fetch) gives its tables back
        // for the next execution, which reads them from their start.
        if (m_isOpen)
        {
            // An exception leaving a destructor would end the program, so a failed close is
            // swallowed here.
            try
            {
                CloseCursor();
            }
            catch (...)
            {
            }
        }
        // The tree goes before the algebraic query it was made from.
        m_columns.Reset();
        m_etRelExpr = nullptr;
        m_etQuery.Reset();
    }

    // The cursor type is ignored, since Move goes forward only. After ReadFirstRow the tree is
    // already open, so the first call just clears the flag; opening again would lose the row
    // already read.
    void ETResultSet::SetCursorType(quarn_int32)
    {
        if (std::exchange(m_isOpenedAtExecution, false))
        {
            return;
        }
        // The tree's memory is reserved before it opens and given back when
        // opening fails.
        ETMemoryManager* memory = m_etQuery->GetMemoryManager();
        // A tree may have no memory manager. Allocate stands outside the try block, so if it
        // throws, nothing is closed or deallocated here.
        if (nullptr != memory)
        {
            memory->Allocate();
        }
        try
        {
            m_etRelExpr->Open(ETRelationalExpr::Context());
        }
        catch (...)
        {
            // What opened before the failure is closed: the data source's
            // tables belong to the prepared statement and are read again,
            // from their start, by its next execution.
            try
            {
                m_etRelExpr->Close();
            }
            catch (...)
            {
            }
            if (nullptr != memory)
            {
                memory->Deallocate();
            }
            // Rethrows the failure from Open: an error from the Close above was caught in its own
            // handler and does not replace it.
            throw;
        }
        // Set only once Open has succeeded, so after a failed open the destructor does not close
        // the tree a second time.
        m_isOpen = true;
    }

    // Opens the tree and makes the first move ahead of the reader. With three rows, the tree moves
    // to row 1 here and true is saved; the reader's first Move returns that true without moving,
    // and its second goes to row 2. For an empty result the saved value is false.
    void ETResultSet::ReadFirstRow()
    {
        SetCursorType(DSI::DSI_FORWARD_ONLY);
        try
        {
            m_firstMove = Move(DSI::DSI_DIR_NEXT, 0);
        }
        catch (...)
        {
            try
            {
                CloseCursor();
            }
            catch (...)
            {
            }
            throw;
        }
        // Raised last, because SetCursorType above would take a raised flag to mean the tree is
        // already open and skip the opening.
        m_isOpenedAtExecution = true;
    }

    bool ETResultSet::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        if (!m_isOpen)
        {
            QR_THROW_INVALID_OPERATION("Move");
        }
        // The optional tells "no move made yet" from "moved and found no row", which is a saved
        // false. The value is handed out once; later calls reach the tree.
        if (m_firstMove.has_value() && (DSI::DSI_DIR_NEXT == in_direction))
        {
            const bool onRow = *m_firstMove;
            m_firstMove.reset();
            return onRow;
        }
        if (DSI::DSI_DIR_NEXT != in_direction)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"ResultSetTraverseDirNotSupported"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
        }
        ETMoveRequest request;
        request.m_direction = in_direction;
        request.m_offset = in_offset;
        ETConvert::FetchScope fetch;
        return m_etRelExpr->Move(request);
    }

    quarn_unsigned_native ETResultSet::BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings)
    {
        if (!m_isOpen)
        {
            QR_THROW_INVALID_OPERATION("BulkFetch");
        }
        // The filler is made at the first bulk fetch and kept for later ones. It steps rows
        // through Move, so a row read ahead by ReadFirstRow is the first one it gets.
        if (!m_blockFiller)
        {
            m_blockFiller = Support::MakeAutoPtr<DSI::DSIStagedBlockFiller>(this);
        }
        return m_blockFiller->Fill(in_rowsetSize, in_bindings, [this]() { return Move(DSI::DSI_DIR_NEXT, 0); });
    }

    bool ETResultSet::IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns)
    {
        const quarn_size_t count = m_columns->GetColumnCount();
        // Column numbers start at zero: with three columns, 0 to 2 pass and 3 makes the answer
        // false. An empty list or a tree that is not open is refused too.
        return m_isOpen && !in_columns.empty() &&
               std::all_of(in_columns.begin(), in_columns.end(), [count](quarn_uint16 in_c) { return in_c < count; });
    }

    quarn_int64 ETResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                          quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_etRelExpr);
        QUARN_ASSERT(io_data);
        // The request takes a signed offset, so a larger value is refused rather than turned
        // negative by the cast.
        if (in_offset > static_cast<quarn_uint64>(std::numeric_limits<quarn_int64>::max()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A size too large for a signed 64-bit value goes to the request as -1; a smaller one
        // passes unchanged.
        const quarn_int64 maxSize = (in_maxSize > static_cast<quarn_unsigned_native>(std::numeric_limits<quarn_int64>::max()))
                                        ? -1
                                        : static_cast<quarn_int64>(in_maxSize);
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset), maxSize);
        ETConvert::FetchScope fetch;
        if (m_etRelExpr->RetrieveData(in_column, request))
        {
            return DSI::DSI_RETRIEVE_NO_TOTAL;
        }
        // A null value reports 0, the same as an empty one, so the caller tells them apart by
        // asking io_data. When the tree answered true, the special no-total value was returned
        // above instead of a length.
        return io_data->IsNull() ? 0 : static_cast<quarn_int64>(io_data->GetLength());
    }

    // Differs from the other overload in its signed offset, where a negative one is refused, and
    // in handing back the tree's own answer instead of a length.
    bool ETResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                   quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_etRelExpr);
        if (in_offset < 0)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int64 maxSize = (in_maxSize > static_cast<quarn_unsigned_native>(std::numeric_limits<quarn_int64>::max()))
                                        ? -1
                                        : static_cast<quarn_int64>(in_maxSize);
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset), maxSize);
        ETConvert::FetchScope fetch;
        return m_etRelExpr->RetrieveData(in_column, request);
    }

    void ETResultSet::MarkCell(const void* in_cellMark)
    {
        QUARN_ASSERT(in_cellMark);
        // The mark must point to a 16-bit column number; nothing here can check what the untyped
        // pointer really refers to.
        MarkColumn(*static_cast<const quarn_uint16*>(in_cellMark));
    }

    bool ETResultSet::MarkColumn(quarn_uint16 in_column) { return m_etRelExpr->MarkCell(in_column); }

    bool ETResultSet::TryGetRowCount(quarn_uint64& out_rowCount) { return m_etRelExpr->GetRowCount(out_rowCount); }

    bool ETResultSet::HasRowCount()
    {
        quarn_uint64 count = 0;
        return m_etRelExpr->GetRowCount(count);
    }

    void ETResultSet::CloseCursor()
    {
        // The state is cleared before the tree closes, so even if Close throws, this object counts
        // as closed and the destructor does not try again.
        const bool wasOpen = m_isOpen;
        m_isOpen = false;
        m_isOpenedAtExecution = false;
        m_firstMove.reset();
        // Memory is given back only if an open had reserved it, so a second CloseCursor closes the
        // tree again but deallocates nothing.
        ETMemoryManager* memory = wasOpen ? m_etQuery->GetMemoryManager() : nullptr;
        try
        {
            m_etRelExpr->Close();
        }
        catch (...)
        {
            if (nullptr != memory)
            {
                memory->Deallocate();
            }
            throw;
        }
        if (nullptr != memory)
        {
            memory->Deallocate();
        }
    }

    DSI::IColumns* ETResultSet::GetSelectColumns() { return m_columns.Get(); }
}
}
