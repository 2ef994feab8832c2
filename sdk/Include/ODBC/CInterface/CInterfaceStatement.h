// CInterfaceStatement: the bodies of the statement functions as the library
// exports them: statement attributes and cursor names.  Each passes the
// driver-state gate, masks floating-point exceptions and calls the statement
// behind the handle.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    namespace CInterfaceStatement
    {
        SQLRETURN SQLGetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                  SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                  SQLINTEGER in_stringLength);
        SQLRETURN SQLGetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_nameLength);
        SQLRETURN SQLSetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* in_name, SQLSMALLINT in_nameLength);
    }
}
}
