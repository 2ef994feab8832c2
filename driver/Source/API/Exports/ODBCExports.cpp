// The ODBC functions that the driver library exports to the driver manager.
// Each forwards to the ODBC layer's entry of the same name, which checks the
// driver state, masks floating-point exceptions and runs the body.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "ODBC/CInterface/CInterface.h"

namespace CI = Quarn::ODBC::CInterface;

extern "C"
{
    SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandlePtr)
    {
        return CI::SQLAllocHandle(HandleType, InputHandle, OutputHandlePtr);
    }

    SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle)
    {
        return CI::SQLFreeHandle(HandleType, Handle);
    }

    SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
    {
        return CI::SQLDisconnect(ConnectionHandle);
    }

    SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
    {
        return CI::SQLFreeStmt(StatementHandle, Option);
    }

    SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType)
    {
        return CI::SQLEndTran(HandleType, Handle, CompletionType);
    }

    SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                    SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
    {
        return CI::SQLGetEnvAttr(EnvironmentHandle, Attribute, ValuePtr, BufferLength, StringLengthPtr);
    }

    SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER ValuePtr,
                                    SQLINTEGER StringLength)
    {
        return CI::SQLSetEnvAttr(EnvironmentHandle, Attribute, ValuePtr, StringLength);
    }

    SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                       SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfoPtr, SQLSMALLINT BufferLength,
                                       SQLSMALLINT* StringLengthPtr)
    {
        return CI::SQLGetDiagFieldW(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfoPtr, BufferLength,
                                    StringLengthPtr);
    }

    SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                     SQLWCHAR* SQLState, SQLINTEGER* NativeErrorPtr, SQLWCHAR* MessageText,
                                     SQLSMALLINT BufferLength, SQLSMALLINT* TextLengthPtr)
    {
        return CI::SQLGetDiagRecW(HandleType, Handle, RecNumber, SQLState, NativeErrorPtr, MessageText,
                                  BufferLength, TextLengthPtr);
    }

    SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                      SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfoPtr, SQLSMALLINT BufferLength,
                                      SQLSMALLINT* StringLengthPtr)
    {
        return CI::SQLGetDiagField(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfoPtr, BufferLength,
                                   StringLengthPtr);
    }

    SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                    SQLCHAR* SQLState, SQLINTEGER* NativeErrorPtr, SQLCHAR* MessageText,
                                    SQLSMALLINT BufferLength, SQLSMALLINT* TextLengthPtr)
    {
        return CI::SQLGetDiagRec(HandleType, Handle, RecNumber, SQLState, NativeErrorPtr, MessageText, BufferLength,
                                 TextLengthPtr);
    }

    SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId, SQLUSMALLINT* SupportedPtr)
    {
        return CI::SQLGetFunctions(ConnectionHandle, FunctionId, SupportedPtr);
    }
}
