// The connection functions' bodies.  Connecting and setting an attribute go
// to the dispatcher (connecting may run on the thread pool); the others run
// on the caller's thread, serialised by the connection's own lock.
#include "ODBC/CInterface/CInterfaceConnection.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/CInterface/TaskCall.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/InfoTypes.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/ConnectionTasks.h"
#include "Support/Logging/QuarnLog.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

SQLRETURN CInterfaceConnection::SQLConnectW(SQLHDBC in_connection, SQLWCHAR* in_server, SQLSMALLINT in_serverLength,
                                            SQLWCHAR* in_user, SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                                            SQLSMALLINT in_authenticationLength)
{
    return TaskCall::Run<SQLConnectTask<1>>("SQLConnectW", in_connection,
                                            {in_server, in_serverLength, in_user, in_userLength, in_authentication,
                                             in_authenticationLength});
}

SQLRETURN CInterfaceConnection::SQLDriverConnectW(SQLHDBC in_connection, SQLHWND in_window, SQLWCHAR* in_input,
                                                  SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength,
                                                  SQLUSMALLINT in_completion)
{
    return TaskCall::Run<SQLDriverConnectTask<1>>("SQLDriverConnectW", in_connection,
                                                  {in_window, in_input, in_inputLength, out_output, in_bufferLength,
                                                   out_outputLength, in_completion});
}

SQLRETURN CInterfaceConnection::SQLBrowseConnectW(SQLHDBC in_connection, SQLWCHAR* in_input,
                                                  SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength)
{
    return TaskCall::Run<SQLBrowseConnectTask<1>>(
        "SQLBrowseConnectW", in_connection,
        {nullptr, in_input, in_inputLength, out_output, in_bufferLength, out_outputLength, SQL_DRIVER_NOPROMPT});
}

SQLRETURN CInterfaceConnection::SQLCancelHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
    {
        // A statement's cancel, whatever runs on it (on this thread, another or a worker).
        return HandleCall::Run<Statement>("SQLCancelHandle", SQL_API_SQLCANCEL, in_handle,
                                          [&](Statement& io_statement) {
            return CInterfaceStatement::CancelStatement(io_statement);
        });
    }
    if (SQL_HANDLE_DBC != in_handleType)
    {
        return SQL_INVALID_HANDLE;
    }
    return HandleCall::Run<Connection>("SQLCancelHandle", 1550, in_handle,
               [&](Connection& io_connection) { return io_connection.SQLCancelHandle(); });
}

SQLRETURN CInterfaceConnection::SQLGetInfoW(SQLHDBC in_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return HandleCall::Run<Connection>("SQLGetInfoW", SQL_API_SQLGETINFO, in_connection,
                                       [&](Connection& io_connection) {
        return io_connection.SQLGetInfoW(in_infoType, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceConnection::SQLGetInfo(SQLHDBC in_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return HandleCall::Run<Connection>("SQLGetInfo", SQL_API_SQLGETINFO, in_connection,
                                       [&](Connection& io_connection) -> SQLRETURN {
        AttributeType type = ATTR_UINT32;
        try
        {
            type = InfoTypes::GetInfoSqlType(in_infoType);
        }
        catch (const ErrorException& in_error)
        {
            io_connection.GetDiagManager().Clear();
            io_connection.GetDiagManager().PostError(in_error);
            return SQL_ERROR;
        }
        if (ATTR_WSTRING != type)
        {
            return io_connection.SQLGetInfoW(in_infoType, out_value, in_bufferLength, out_stringLength);
        }
        // The answer in the connection's one application encoding, its length in bytes however little fits.
        bool truncated = false;
        quarn_int64 length = 0;
        const SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                SQLSMALLINT wideLength = -1;
                const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
                const quarn_int64 room = std::min<quarn_int64>(in_room, (32767 / unit) * unit);
                const SQLRETURN result =
                    io_connection.SQLGetInfoW(in_infoType, out_buffer, static_cast<SQLSMALLINT>(room), &wideLength);
                *out_length = wideLength;
                return result;
            },
            true, 32767 / CInterfaceUtilities::GetCodeUnitSize() - 1, static_cast<SQLCHAR*>(out_value),
            in_bufferLength, &length, io_connection.GetApplicationEncoding(), truncated);
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
        if (nullptr != out_stringLength)
        {
            *out_stringLength = static_cast<SQLSMALLINT>(std::min<quarn_int64>(length, 32767));
        }
        if (truncated)
        {
            io_connection.GetDiagManager().PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR,
                                                       u"StrRightTruncWarn");
            return SQL_SUCCESS_WITH_INFO;
        }
        return rc;
    });
}

SQLRETURN CInterfaceConnection::SQLGetConnectAttrW(SQLHDBC in_connection, SQLINTEGER in_attribute,
                                                   SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                   SQLINTEGER* out_stringLength)
{
    return HandleCall::Run<Connection>("SQLGetConnectAttrW", SQL_API_SQLGETCONNECTATTR, in_connection,
                                       [&](Connection& io_connection) {
        return io_connection.SQLGetConnectAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceConnection::SQLSetConnectAttrW(SQLHDBC in_connection, SQLINTEGER in_attribute,
                                                   SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return TaskCall::Run<SQLSetConnectAttrTask<1>>("SQLSetConnectAttrW", in_connection,
                                                   {in_attribute, in_value, in_stringLength});
}

SQLRETURN CInterfaceConnection::SQLNativeSqlW(SQLHDBC in_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                                              SQLWCHAR* out_output, SQLINTEGER in_bufferLength,
                                              SQLINTEGER* out_outputLength)
{
    return HandleCall::Run<Connection>("SQLNativeSqlW", SQL_API_SQLNATIVESQL, in_connection,
                                       [&](Connection& io_connection) {
        return io_connection.SQLNativeSqlW(in_input, in_inputLength, out_output, in_bufferLength, out_outputLength);
    });
}
