// The connection functions' bodies.  They run on the caller's thread: the
// connection's own lock serialises them.
#include "ODBC/CInterface/CInterfaceConnection.h"

#include <cstdio>
#include <vector>

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/InfoTypes.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Logging/QuarnLog.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace CInterfaceConnectionDetail
{
    /// The gate's refusal: one line on standard error, no diagnostic.
    bool CcIsRefused(const char* in_function)
    {
        const CInterface::DriverState state = CInterface::GetDriverState();
        if (CInterface::DRIVER_INITIALIZED == state)
        {
            return false;
        }
        std::fprintf(stderr, "%s:%s: %s\n", __FILE__, in_function,
                     (CInterface::DRIVER_DESTROYED == state) ? "Driver already destroyed!"
                                                             : "Driver not yet initialized!");
        std::fflush(stderr);
        return true;
    }

    /// The common skeleton: gate, masking, entry trace, start event, lookup.
    template <typename TOperation>
    SQLRETURN CcRun(const char* in_name, SQLUSMALLINT in_functionId, SQLHDBC in_handle, TOperation in_operation)
    {
        if (CcIsRefused(in_name))
        {
            return SQL_ERROR;
        }
        FPExceptionDisabler masking;
        ProfileLogger profile(in_name);
        EventHandlerHelper events(in_functionId);
        try
        {
            Connection* connection = Driver::GetInstanceUnlocked()->GetConnection(in_handle);
            if (nullptr == connection)
            {
                QUARN_LOG_ERROR(Driver::GetInstanceUnlocked()->GetDriverLog(), "", "CInterface", in_name, "%s",
                                "Invalid connection handle.");
                return SQL_INVALID_HANDLE;
            }
            events.StartConnectionFunction(connection->GetDSIConnection());
            return in_operation(*connection);
        }
        catch (...)
        {
            CInterface::LogODBCApiException(SQL_HANDLE_DBC, in_handle, in_name);
            return SQL_ERROR;
        }
    }
}

using namespace CInterfaceConnectionDetail;

SQLRETURN CInterfaceConnection::SQLConnectW(SQLHDBC in_connection, SQLWCHAR* in_server, SQLSMALLINT in_serverLength,
                                            SQLWCHAR* in_user, SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                                            SQLSMALLINT in_authenticationLength)
{
    return CcRun("SQLConnectW", SQL_API_SQLCONNECT, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLConnectW(in_server, in_serverLength, in_user, in_userLength, in_authentication,
                                         in_authenticationLength);
    });
}

SQLRETURN CInterfaceConnection::SQLDriverConnectW(SQLHDBC in_connection, SQLHWND in_window, SQLWCHAR* in_input,
                                                  SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength,
                                                  SQLUSMALLINT in_completion)
{
    return CcRun("SQLDriverConnectW", SQL_API_SQLDRIVERCONNECT, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLDriverConnectW(in_window, in_input, in_inputLength, out_output, in_bufferLength,
                                               out_outputLength, in_completion);
    });
}

SQLRETURN CInterfaceConnection::SQLBrowseConnectW(SQLHDBC in_connection, SQLWCHAR* in_input,
                                                  SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength)
{
    return CcRun("SQLBrowseConnectW", SQL_API_SQLBROWSECONNECT, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLBrowseConnectW(in_input, in_inputLength, out_output, in_bufferLength,
                                               out_outputLength);
    });
}

SQLRETURN CInterfaceConnection::SQLCancelHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_DBC != in_handleType)
    {
        // Statements are cancelled by the statement layer; none exists here yet.
        return SQL_INVALID_HANDLE;
    }
    return CcRun("SQLCancelHandle", 1550, in_handle,
               [&](Connection& io_connection) { return io_connection.SQLCancelHandle(); });
}

SQLRETURN CInterfaceConnection::SQLGetInfoW(SQLHDBC in_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return CcRun("SQLGetInfoW", SQL_API_SQLGETINFO, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLGetInfoW(in_infoType, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceConnection::SQLGetInfo(SQLHDBC in_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    return CcRun("SQLGetInfo", SQL_API_SQLGETINFO, in_connection, [&](Connection& io_connection) -> SQLRETURN {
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
        // Fetch the whole wide answer, then convert it into the caller's buffer.
        SQLSMALLINT wideLength = 0;
        std::vector<SQLWCHAR> wide(256);
        SQLRETURN rc = io_connection.SQLGetInfoW(in_infoType, wide.data(),
                                                 static_cast<SQLSMALLINT>(wide.size() * sizeof(SQLWCHAR)), &wideLength);
        if (SQL_SUCCEEDED(rc) && (static_cast<size_t>(wideLength) >= wide.size() * sizeof(SQLWCHAR)))
        {
            wide.assign(static_cast<size_t>(wideLength) / sizeof(SQLWCHAR) + 1, 0);
            rc = io_connection.SQLGetInfoW(in_infoType, wide.data(),
                                           static_cast<SQLSMALLINT>(wide.size() * sizeof(SQLWCHAR)), &wideLength);
        }
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
        bool truncated = false;
        CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(wide.data(), wideLength, static_cast<SQLCHAR*>(out_value),
                                                      in_bufferLength, out_stringLength, true, truncated);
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
    return CcRun("SQLGetConnectAttrW", SQL_API_SQLGETCONNECTATTR, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLGetConnectAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceConnection::SQLSetConnectAttrW(SQLHDBC in_connection, SQLINTEGER in_attribute,
                                                   SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return CcRun("SQLSetConnectAttrW", SQL_API_SQLSETCONNECTATTR, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLSetConnectAttr(in_attribute, in_value, in_stringLength);
    });
}

SQLRETURN CInterfaceConnection::SQLNativeSqlW(SQLHDBC in_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                                              SQLWCHAR* out_output, SQLINTEGER in_bufferLength,
                                              SQLINTEGER* out_outputLength)
{
    return CcRun("SQLNativeSqlW", SQL_API_SQLNATIVESQL, in_connection, [&](Connection& io_connection) {
        return io_connection.SQLNativeSqlW(in_input, in_inputLength, out_output, in_bufferLength, out_outputLength);
    });
}
