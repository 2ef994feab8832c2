// The ODBC functions that the driver library exports to the driver manager.
// Each forwards to the ODBC layer's entry of the same name, which checks the
// driver state, masks floating-point exceptions and runs the body.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CI = Quarn::ODBC::CInterface;

// Covers the life of the handles and what belongs to no single query: creating and releasing
// handles, ending transactions, environment attributes, diagnostics and the list of supported
// functions. An application allocates environment, connection and statement in that order and
// releases them in reverse. After a call fails, its diagnostics are read from the same handle,
// before another call on it replaces them. The wrappers share no state and return the body's code
// unchanged.
extern "C"
{
    // InputHandle is the parent of the new handle: null for an environment, the environment for a
    // connection, the connection for a statement or descriptor.
    SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandlePtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLAllocHandle(HandleType, InputHandle, OutputHandlePtr);
    }

    SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
    {
        // The guard is built without the handle, so its destructor, which runs after the body has
        // dealt with the handle, has been given no pointer to it.
        const Quarn::ODBC::DriverCall call;
        return CI::SQLFreeHandle(HandleType, Handle);
    }

    // Ends the connection but leaves its handle allocated; SQLFreeHandle releases that afterwards.
    SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLDisconnect(ConnectionHandle);
    }

    // Option selects closing the cursor, dropping the column bindings or dropping the parameter
    // bindings, so one does not imply the others.
    SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLFreeStmt(StatementHandle, Option);
    }

    // HandleType tells the body whether Handle is an environment, which covers its connections, or
    // a single connection.
    SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLEndTran(HandleType, Handle, CompletionType);
    }

    SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                    SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLGetEnvAttr(EnvironmentHandle, Attribute, ValuePtr, BufferLength, StringLengthPtr);
    }

    // Integer attributes arrive in ValuePtr itself, so it is not always an address.
    SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                    SQLINTEGER StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLSetEnvAttr(EnvironmentHandle, Attribute, ValuePtr, StringLength);
    }

    SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                       SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfoPtr, SQLSMALLINT BufferLength,
                                       SQLSMALLINT* StringLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLGetDiagFieldW(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfoPtr, BufferLength,
                                    StringLengthPtr);
    }

    // SQLState has no length argument and needs room for five characters and the terminator.
    // BufferLength covers MessageText alone, in characters.
    SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                     SQLWCHAR* SQLState, SQLINTEGER* NativeErrorPtr, SQLWCHAR* MessageText,
                                     SQLSMALLINT BufferLength, SQLSMALLINT* TextLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLGetDiagRecW(HandleType, Handle, RecNumber, SQLState, NativeErrorPtr, MessageText,
                                  BufferLength, TextLengthPtr);
    }

    SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                      SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfoPtr, SQLSMALLINT BufferLength,
                                      SQLSMALLINT* StringLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLGetDiagField(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfoPtr, BufferLength,
                                   StringLengthPtr);
    }

    SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                    SQLCHAR* SQLState, SQLINTEGER* NativeErrorPtr, SQLCHAR* MessageText,
                                    SQLSMALLINT BufferLength, SQLSMALLINT* TextLengthPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLGetDiagRec(HandleType, Handle, RecNumber, SQLState, NativeErrorPtr, MessageText, BufferLength,
                                 TextLengthPtr);
    }

    // An ordinary FunctionId writes a single value, but the two all-functions ids fill an array,
    // so SupportedPtr must then point to 100 or 250 elements.
    SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId, SQLUSMALLINT* SupportedPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CI::SQLGetFunctions(ConnectionHandle, FunctionId, SupportedPtr);
    }
}
