// The exported statement functions: statement attributes and cursor names.
// Each forwards to its body.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "ODBC/CInterface/CInterfaceStatement.h"

namespace CS = Quarn::ODBC::CInterfaceStatement;

extern "C"
{
    SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                      SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        return CS::SQLGetStmtAttrW(StatementHandle, Attribute, Value, BufferLength, StringLength);
    }

    SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                      SQLINTEGER StringLength)
    {
        return CS::SQLSetStmtAttrW(StatementHandle, Attribute, Value, StringLength);
    }

    SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT BufferLength,
                                        SQLSMALLINT* NameLength)
    {
        return CS::SQLGetCursorNameW(StatementHandle, CursorName, BufferLength, NameLength);
    }

    SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT NameLength)
    {
        return CS::SQLSetCursorNameW(StatementHandle, CursorName, NameLength);
    }
}
