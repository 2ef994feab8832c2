// The statement functions' bodies.  They run on the caller's thread: the
// statement's own lock serialises them.
#include "ODBC/CInterface/CInterfaceStatement.h"

#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/Statement/Statement.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

SQLRETURN CInterfaceStatement::SQLGetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return HandleCall::Run<Statement>("SQLGetStmtAttrW", SQL_API_SQLGETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceStatement::SQLSetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                               SQLINTEGER in_stringLength)
{
    return HandleCall::Run<Statement>("SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
    });
}

SQLRETURN CInterfaceStatement::SQLGetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* out_name,
                                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    return HandleCall::Run<Statement>("SQLGetCursorNameW", SQL_API_SQLGETCURSORNAME, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLGetCursorNameW(out_name, in_bufferLength, out_nameLength);
    });
}

SQLRETURN CInterfaceStatement::SQLSetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* in_name, SQLSMALLINT in_nameLength)
{
    return HandleCall::Run<Statement>("SQLSetCursorNameW", SQL_API_SQLSETCURSORNAME, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLSetCursorNameW(in_name, in_nameLength);
    });
}
