// QueryManager: the statement's one handle on its current work (a prepared
// or executed statement, or a catalog function's result).  It answers the
// parameter count and the prepared result columns, hands out the results of
// an execution one after another, and owns the cursor while a result set is
// fetched.
#pragma once

#include <sql.h>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class IResult;
}

namespace ODBC
{
    class QueryExecutor;
    class Cursor;
    class Statement;

    class QueryManager
    {
    public:
        virtual ~QueryManager();

        QueryManager(const QueryManager&) = delete;
        QueryManager& operator=(const QueryManager&) = delete;

        /// "NoQueryExecutor" where the work has none.
        virtual QueryExecutor& GetQueryExecutor() = 0;
        /// The data store's executors keep no state for closed results, so
        /// nothing needs telling.
        virtual void NotifyResultsClosed() {}
        /// None past the last result.
        virtual DSI::IResult* GetCurrentResult() = 0;
        /// Closes the cursor first; false past the last result.
        virtual bool MoveToNextResult() { return false; }
        virtual quarn_uint16 GetNumParams() { return 0; }
        /// The columns of the prepared result set, or none.
        virtual DSI::IColumns* GetPrepareMetadata() = 0;
        /// in_executing: the statement runs on another thread right now.
        virtual void Cancel(bool in_executing) = 0;

        /// Opens the cursor over the current result.
        void InitializeCursor();
        /// The fetch behind SQLFetch and SQLFetchScroll.
        SQLRETURN FetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                              SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched);
        /// 24000 "InvalidCursorPos" when the cursor is not on a row.
        quarn_uint64 GetCursorRow();
        bool IsCursorOnRow();
        bool HasCursor() const { return static_cast<bool>(m_cursor); }
        /// Null while no cursor is open.
        Cursor* GetCursor() const { return m_cursor.Get(); }
        /// Clears the statement's result columns and ends the cursor.
        void CloseCursor();

    protected:
        explicit QueryManager(Statement& in_statement);

        Statement& m_statement;

    private:
        Support::AutoPtr<Cursor> m_cursor;
        quarn_unsigned_native m_lastRowsetSize;
    };
}
}
