// The exported connection functions: connect, disconnect, cancel,
// information, attributes and native SQL.  Each forwards to its body.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CC = Quarn::ODBC::CInterfaceConnection;

extern "C"
{
    SQLRETURN SQL_API SQLConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* ServerName, SQLSMALLINT NameLength1,
                                  SQLWCHAR* UserName, SQLSMALLINT NameLength2, SQLWCHAR* Authentication,
                                  SQLSMALLINT NameLength3)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLConnectW(ConnectionHandle, ServerName, NameLength1, UserName, NameLength2, Authentication,
                               NameLength3);
    }

    SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC ConnectionHandle, SQLHWND WindowHandle, SQLWCHAR* InConnectionString,
                                        SQLSMALLINT StringLength1, SQLWCHAR* OutConnectionString,
                                        SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr,
                                        SQLUSMALLINT DriverCompletion)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLDriverConnectW(ConnectionHandle, WindowHandle, InConnectionString, StringLength1,
                                     OutConnectionString, BufferLength, StringLength2Ptr, DriverCompletion);
    }

    SQLRETURN SQL_API SQLBrowseConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* InConnectionString,
                                        SQLSMALLINT StringLength1, SQLWCHAR* OutConnectionString,
                                        SQLSMALLINT BufferLength, SQLSMALLINT* StringLength2Ptr)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLBrowseConnectW(ConnectionHandle, InConnectionString, StringLength1, OutConnectionString,
                                     BufferLength, StringLength2Ptr);
    }

    SQLRETURN SQL_API SQLCancelHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLCancelHandle(HandleType, InputHandle);
    }

    SQLRETURN SQL_API SQLGetInfoW(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValuePtr,
                                  SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLGetInfoW(ConnectionHandle, InfoType, InfoValuePtr, BufferLength, StringLengthPtr);
    }

    SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValuePtr,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLGetInfo(ConnectionHandle, InfoType, InfoValuePtr, BufferLength, StringLengthPtr);
    }

    SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                         SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLGetConnectAttrW(ConnectionHandle, Attribute, ValuePtr, BufferLength, StringLengthPtr);
    }

    SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                         SQLINTEGER StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLSetConnectAttrW(ConnectionHandle, Attribute, ValuePtr, StringLength);
    }

    SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC ConnectionHandle, SQLWCHAR* InStatementText, SQLINTEGER TextLength1,
                                    SQLWCHAR* OutStatementText, SQLINTEGER BufferLength, SQLINTEGER* TextLength2Ptr)
    {
        const Quarn::ODBC::DriverCall call;
        return CC::SQLNativeSqlW(ConnectionHandle, InStatementText, TextLength1, OutStatementText, BufferLength,
                                 TextLength2Ptr);
    }
}
