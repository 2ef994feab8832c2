// CInterfaceConnection: the bodies of the connection functions as the
// library exports them: connect, disconnect, information, attributes and
// native SQL.  Each passes the driver-state gate, masks floating-point
// exceptions and calls the connection behind the handle.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    namespace CInterfaceConnection
    {
        SQLRETURN SQLConnectW(SQLHDBC in_connection, SQLWCHAR* in_server, SQLSMALLINT in_serverLength,
                              SQLWCHAR* in_user, SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                              SQLSMALLINT in_authenticationLength);
        SQLRETURN SQLDriverConnectW(SQLHDBC in_connection, SQLHWND in_window, SQLWCHAR* in_input,
                                    SQLSMALLINT in_inputLength, SQLWCHAR* out_output, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_outputLength, SQLUSMALLINT in_completion);
        SQLRETURN SQLBrowseConnectW(SQLHDBC in_connection, SQLWCHAR* in_input, SQLSMALLINT in_inputLength,
                                    SQLWCHAR* out_output, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength);
        SQLRETURN SQLCancelHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
        SQLRETURN SQLGetInfoW(SQLHDBC in_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
        /// The narrow form: the kind of the type is checked first, and text
        /// answers reach the application in its own encoding.
        SQLRETURN SQLGetInfo(SQLHDBC in_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                             SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
        SQLRETURN SQLGetConnectAttrW(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetConnectAttrW(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                     SQLINTEGER in_stringLength);
        SQLRETURN SQLNativeSqlW(SQLHDBC in_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                                SQLWCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength);
    }
}
}
