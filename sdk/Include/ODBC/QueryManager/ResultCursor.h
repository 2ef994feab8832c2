// ResultCursor: the forward-only walk over the rows of the current result
// set that a fetch moves.  It moves the result and reports the rows reached;
// moving values into bound buffers is not its work.
#pragma once

#include <sql.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IResult;
}

namespace ODBC
{
    class ResultCursor
    {
    public:
        explicit ResultCursor(DSI::IResult& in_result);
        ~ResultCursor();

        ResultCursor(const ResultCursor&) = delete;
        ResultCursor& operator=(const ResultCursor&) = delete;

        /// Only SQL_FETCH_NEXT moves a forward-only cursor.
        SQLRETURN FetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                              SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched);
        bool IsOnRow() const { return m_isOnRow; }
        /// From 1.
        quarn_uint64 GetCurrentRow() const { return m_currentRow; }

    private:
        DSI::IResult& m_result;
        quarn_uint64 m_currentRow = 0;
        bool m_isOnRow = false;
        bool m_isAtEnd = false;
    };
}
}
