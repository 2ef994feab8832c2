/*
 * Walks one result forward, a single row per fetch, whatever offset and rowset size the caller
 * passes. The constructor sets the result to forward-only, and each fetch moves it one row on and
 * records whether the cursor stands on a row.
 */
#include "ODBC/QueryManager/ResultCursor.h"

#include <sqlext.h>

#include "DSI/IResult.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

ResultCursor::ResultCursor(DSI::IResult& in_result) : m_result(in_result)
{
    m_result.SetCursorType(DSI::DSI_FORWARD_ONLY);
}

ResultCursor::~ResultCursor() = default;

SQLRETURN ResultCursor::FetchScroll(SQLSMALLINT in_orientation, SQLLEN, SQLULEN, SQLUSMALLINT* out_rowStatus,
                                    SQLULEN* out_rowsFetched)
{
    // Refused before any output or cursor state changes, so the position survives a wrong
    // orientation.
    if (SQL_FETCH_NEXT != in_orientation)
    {
        QUARN_THROW(ErrorException(DIAG_FETCH_TYPE_OUT_OF_RANGE, ODBC_ERROR, u"FetchTypeOutOfRange"));
    }
    if (nullptr != out_rowsFetched)
    {
        *out_rowsFetched = 0;
    }
    // A result that ended stays ended: it is not asked to move again.
    if (!m_isAtEnd && m_result.Move(DSI::DSI_DIR_NEXT, 0))
    {
        ++m_currentRow;
        m_isOnRow = true;
        if (nullptr != out_rowsFetched)
        {
            *out_rowsFetched = 1;
        }
        if (nullptr != out_rowStatus)
        {
            *out_rowStatus = SQL_ROW_SUCCESS;
        }
        return SQL_SUCCESS;
    }
    // From here each further SQL_FETCH_NEXT returns SQL_NO_DATA with a count of 0; out_rowStatus
    // is left unwritten.
    m_isAtEnd = true;
    m_isOnRow = false;
    return SQL_NO_DATA;
}
