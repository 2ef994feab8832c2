// AsyncConfig: which of the 32 task-capable function kinds may run
// asynchronously at all.  Every kind may, except the parameter and column
// counts, which always answer at once.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    /// The task kinds, alphabetical but for SQLFetchScroll before SQLFetch.
    enum AsyncFunctionKind : quarn_uint32
    {
        ASYNC_SQLBROWSECONNECT = 0,
        ASYNC_SQLCOLATTRIBUTE,
        ASYNC_SQLCOLUMNPRIVILEGES,
        ASYNC_SQLCOLUMNS,
        ASYNC_SQLCONNECT,
        ASYNC_SQLDESCRIBECOL,
        ASYNC_SQLDESCRIBEPARAM,
        ASYNC_SQLDISCONNECT,
        ASYNC_SQLDRIVERCONNECT,
        ASYNC_SQLENDTRAN,
        ASYNC_SQLEXECDIRECT,
        ASYNC_SQLEXECUTE,
        ASYNC_SQLFETCHSCROLL,
        ASYNC_SQLFETCH,
        ASYNC_SQLFOREIGNKEYS,
        ASYNC_SQLGETDATA,
        ASYNC_SQLGETTYPEINFO,
        ASYNC_SQLMORERESULTS,
        ASYNC_SQLNUMPARAMS,
        ASYNC_SQLNUMRESULTCOLS,
        ASYNC_SQLPARAMDATA,
        ASYNC_SQLPREPARE,
        ASYNC_SQLPRIMARYKEYS,
        ASYNC_SQLPROCEDURECOLUMNS,
        ASYNC_SQLPROCEDURES,
        ASYNC_SQLPUTDATA,
        ASYNC_SQLSETCONNECTATTR,
        ASYNC_SQLSETPOS,
        ASYNC_SQLSPECIALCOLUMNS,
        ASYNC_SQLSTATISTICS,
        ASYNC_SQLTABLEPRIVILEGES,
        ASYNC_SQLTABLES,
        ASYNC_MAX_ID = ASYNC_SQLTABLES
    };

    class AsyncConfig
    {
    public:
        AsyncConfig() = delete;

        /// An index above 31 is a program error.
        static bool IsAsyncAllowed(quarn_uint32 in_functionId);
        static void AllowAsync(quarn_uint32 in_functionId, bool in_allow);
    };
}
}
