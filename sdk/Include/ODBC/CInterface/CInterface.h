// CInterface: the ODBC functions as the library exports them.  Each passes
// the driver-state gate, masks floating-point exceptions for the call and
// runs its body; the exported C symbols in the driver library only forward
// here.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class DiagManager;
    class ODBCTaskContainer;

    namespace CInterface
    {
        /// 0 not yet initialized, 1 initialized, 2 destroyed.
        enum DriverState : quarn_int32
        {
            DRIVER_NOT_INITIALIZED = 0,
            DRIVER_INITIALIZED = 1,
            DRIVER_DESTROYED = 2
        };

        DriverState GetDriverState();

        /// True when the driver was stopped after its last environment was
        /// freed: every handle the application may still name is invalid.
        bool IsStoppedAfterUse();

        /// The driver-state gate of an exported function, from one reading of
        /// the state: false while the driver runs; else true with what the
        /// call answers (SQL_INVALID_HANDLE, silently, once the driver was
        /// stopped after use: every handle is stale; SQL_ERROR and a line on
        /// standard error before the first start and after process teardown).
        /// in_line, when given, joins the file and line to the function's name on that line.
        bool IsRefused(const char* in_function, SQLRETURN& out_answer, int in_line = 0);

        /// At process exit, before the library's static objects are
        /// destroyed: false while the driver runs (an environment is live,
        /// or a call is still inside it), and the objects must then stay
        /// for the handles the application may still free; else true, with
        /// the driver marked destroyed so that no environment starts it again.
        bool ClaimExitTeardown() noexcept;

        SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle);
        SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
        SQLRETURN SQLDisconnect(SQLHDBC in_connection);

        /// SQL_DROP frees the statement exactly as SQLFreeHandle does; other options go to the statement.
        SQLRETURN SQLFreeStmt(SQLHSTMT in_statement, SQLUSMALLINT in_option);
        SQLRETURN SQLEndTran(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_completionType);
        SQLRETURN SQLGetEnvAttr(SQLHENV in_environment, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetEnvAttr(SQLHENV in_environment, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                SQLINTEGER in_stringLength);
        SQLRETURN SQLGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                   SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
        SQLRETURN SQLGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                 SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength);

        SQLRETURN SQLGetDiagField(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                  SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_stringLength);
        SQLRETURN SQLGetDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                SQLCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLCHAR* out_messageText,
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength);

        SQLRETURN SQLGetFunctions(SQLHDBC in_connection, SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported);

        /// Frees a handle of any kind; the environment allocation lock is the caller's.
        SQLRETURN DoSQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

        /// A call refused because another call still runs on the handle (or
        /// uses it): SQL_ERROR, with HY010 as the handle's one record.
        SQLRETURN RefuseBesideCall(DiagManager& io_diagnostics);

        /// The same for a handle that runs calls (a connection, a
        /// statement): beside its task or its synchronous call, the refusal
        /// has records of its own and the running call's stay as they are
        /// (ODBCTaskContainer::RefuseUnderTask, RefuseBesideSynchronousCall);
        /// beside a shorter call, as above.
        SQLRETURN RefuseBesideCall(ODBCTaskContainer& io_container, DiagManager& io_diagnostics);

        /// Records the exception in flight on the handle's diagnostics (called in a handler).
        void LogODBCApiException(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_functionName) noexcept;
    }
}
}
