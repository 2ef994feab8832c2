// What every query manager shares: the cursor made over the current result
// set and the fetch, row and close calls passed to it.
#include "ODBC/QueryManager/QueryManager.h"

#include <sqlext.h>

#include "DSI/Core/DSIStmtProperties.h"
#include "DSI/Core/IResult.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Cursor/ForwardOnlyCursor.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace QueryManagerDetail
{
    // Reads the rowset size the DSI statement already holds, so that the first fetch can tell
    // whether it has to write a new one. A missing property, or one of another attribute type,
    // counts as 1.
    quarn_unsigned_native QmRowsetSize(DSI::IStatement& in_statement)
    {
        const AttributeData* value = in_statement.GetProperty(DSI::DSI_STMT_ROWSET_SIZE);
        return ((nullptr != value) && (ATTR_UINT_NATIVE == value->GetAttributeType())) ? value->GetUIntNativeValue()
                                                                                       : 1;
    }
}

QueryManager::QueryManager(Statement& in_statement)
    : m_statement(in_statement),
      m_lastRowsetSize(QueryManagerDetail::QmRowsetSize(*in_statement.GetDSIStatement()))
{
}

QueryManager::~QueryManager() = default;

// Makes the cursor over the current result. Each check comes before m_cursor is assigned, so a
// throw leaves the manager without a cursor and a later call can try again.
void QueryManager::InitializeCursor()
{
    if (m_cursor)
    {
        QUARN_THROW(ODBCInternalException(u"CursorAlreadyOpen"));
    }
    DSI::IResult* result = GetCurrentResult();
    if (nullptr == result)
    {
        QUARN_THROW(ODBCInternalException(u"NoMoreDataToFetch"));
    }
    if (SQL_CURSOR_FORWARD_ONLY != m_statement.GetAttributes().GetAttributeData(SQL_ATTR_CURSOR_TYPE).GetUIntNativeValue())
    {
        QUARN_THROW(ODBCInternalException(u"InvalidCursorType"));
    }
    const bool variableBookmarks =
        SQL_UB_VARIABLE == m_statement.GetAttributes().GetAttributeData(SQL_ATTR_USE_BOOKMARKS).GetUIntNativeValue();
    m_cursor = MakeAutoPtr<ForwardOnlyCursor>(m_statement, result, &m_statement.GetDiagManager(),
                                                   variableBookmarks, false);
}

// Opens the cursor on the first fetch and tells the DSI statement the rowset size only when it
// changes. Starting from 1, a fetch of 100 rows writes the property once; further fetches of 100
// go straight to the cursor.
SQLRETURN QueryManager::FetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                    SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched)
{
    if (!m_cursor)
    {
        InitializeCursor();
    }
    if (in_rowsetSize != m_lastRowsetSize)
    {
        DSI::IStatement& statement = *m_statement.GetDSIStatement();
        AutoPtr<AttributeData> value(AttributeData::MakeNewUIntNativeAttributeData(in_rowsetSize));
        // When GetLimits gives a value, that one is set in place of the requested one. The pointer
        // not detached is freed by its AutoPtr.
        AutoPtr<AttributeData> limited(statement.GetLimits(DSI::DSI_STMT_ROWSET_SIZE, value.Get()));
        statement.SetProperty(DSI::DSI_STMT_ROWSET_SIZE, limited ? limited.Detach() : value.Detach());
        // Keeps the requested size, not the limited one: if 1000 was limited to 500, the next
        // fetch of 1000 still matches and skips this block. Being last, it stays unchanged when
        // SetProperty throws.
        m_lastRowsetSize = in_rowsetSize;
    }
    return m_cursor->FetchRowset(in_orientation, in_offset, in_rowsetSize, m_statement.GetRowBindings(), out_rowStatus,
                                 out_rowsFetched);
}

quarn_uint64 QueryManager::GetCursorRow()
{
    if (!IsCursorOnRow())
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, u"InvalidCursorPos"));
    }
    return m_cursor->GetRowNumber();
}

bool QueryManager::IsCursorOnRow()
{
    return m_cursor && m_cursor->IsOnRow();
}

// The result description points to the columns of the result being closed, so it is emptied
// together with the cursor. The next fetch then opens a new cursor.
void QueryManager::CloseCursor()
{
    m_statement.GetResultDescription().ClearColumns();
    m_cursor.Reset();
}
