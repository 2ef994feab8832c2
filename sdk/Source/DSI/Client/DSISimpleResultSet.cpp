// The forward-only result-set base and the row-count results.
#include "DSI/Client/DSISimpleResultSet.h"

#include "DSI/Core/IColumns.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace SimpleResultDetail
{
    [[noreturn]] void RaiseRowCountOnly(const char* in_function)
    {
        RaiseDSIError(in_function, __FILE__, __LINE__, u"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult");
    }
}

void DSISimpleResultSet::Advance()
{
    if (m_started)
    {
        ++m_currentRow;
    }
    else
    {
        m_started = true;
        m_currentRow = 0;
    }
}

bool DSISimpleResultSet::Move(quarn_int32 in_direction, quarn_signed_native)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        QUARN_RAISE_DSI_ERROR(u"ResultSetTraverseDirNotSupported",
                              {Support::NumberConverter::ConvertInt32ToWString(in_direction)});
    }
    Advance();
    return MoveToNextRow();
}

quarn_unsigned_native DSISimpleResultSet::BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings)
{
    Advance();
    const quarn_unsigned_native fetched = DoBulkFetch(in_rowsetSize, in_bindings);
    if (0 < fetched)
    {
        // The current row is the last one fetched.
        m_currentRow += static_cast<quarn_uint32>(fetched - 1);
    }
    return fetched;
}

quarn_unsigned_native DSISimpleResultSet::DoBulkFetch(quarn_unsigned_native, IBulkBindings*)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}

void DSISimpleResultSet::CloseCursor()
{
    m_started = false;
    m_currentRow = 0;
    DoCloseCursor();
}

bool DSISimpleResultSet::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
{
    if (in_column >= m_dataNeededColumns.size())
    {
        IColumns* columns = GetSelectColumns();
        m_dataNeededColumns.resize((nullptr != columns) ? columns->GetColumnCount() : 0, 0);
    }
    QUARN_ASSERT(m_dataNeededColumns.size() > in_column);
    m_dataNeededColumns[in_column] = in_needed ? 1 : 0;
    return in_needed;
}

bool DSISimpleResultSet::GetDataNeeded(quarn_uint16 in_column)
{
    return (in_column < m_dataNeededColumns.size()) && (0 != m_dataNeededColumns[in_column]);
}

void DSISimpleResultSet::MarkCell(const void*)
{
    QUARN_RAISE_DSI_ERROR(u"CellmarkingNotSupported");
}

void DSISimpleResultSet::SetCursorType(quarn_int32 in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        QUARN_RAISE_DSI_ERROR(u"CursorTypeNotSupported", {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)});
    }
}

quarn_unsigned_native DSIRowCountResult::BulkFetch(quarn_unsigned_native, IBulkBindings*)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}

void DSIRowCountResult::CloseCursor() { SimpleResultDetail::RaiseRowCountOnly(__func__); }

bool DSIRowCountResult::SetDataNeeded(quarn_uint16, bool) { SimpleResultDetail::RaiseRowCountOnly(__func__); }

bool DSIRowCountResult::GetDataNeeded(quarn_uint16) { SimpleResultDetail::RaiseRowCountOnly(__func__); }

bool DSIRowCountResult::RetrieveData(quarn_uint16, Support::SqlData*, quarn_signed_native, quarn_unsigned_native)
{
    SimpleResultDetail::RaiseRowCountOnly(__func__);
}

void DSIRowCountResult::MarkCell(const void*)
{
    QUARN_RAISE_DSI_ERROR(u"CellmarkingNotSupported");
}

void DSIRowCountResult::SetCursorType(quarn_int32) { SimpleResultDetail::RaiseRowCountOnly(__func__); }

void DSIRowCountResult::SetFetchRowsetSize(quarn_unsigned_native) { SimpleResultDetail::RaiseRowCountOnly(__func__); }

bool DSIRowCountResult::Move(quarn_int32, quarn_signed_native) { SimpleResultDetail::RaiseRowCountOnly(__func__); }

DSISimpleRowCountResult::DSISimpleRowCountResult(quarn_unsigned_native in_rowCount) :
    m_rowCount(in_rowCount),
    m_isKnown(UNKNOWN_ROW_COUNT != in_rowCount)
{
}

bool DSISimpleRowCountResult::TryGetRowCount(quarn_uint64& out_rowCount)
{
    if (!m_isKnown)
    {
        return false;
    }
    out_rowCount = m_rowCount;
    return true;
}

bool DSISimpleRowCountResult::SetRowCount(quarn_uint64 in_rowCount, bool in_isKnown)
{
    m_rowCount = in_rowCount;
    m_isKnown = in_isKnown;
    return m_isKnown;
}

bool DSISimpleRowCountResult::SetRowCount(quarn_unsigned_native in_rowCount)
{
    return SetRowCount(in_rowCount, UNKNOWN_ROW_COUNT != in_rowCount);
}
}
}
