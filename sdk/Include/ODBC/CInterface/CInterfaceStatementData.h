// CInterfaceStatementData: the bodies of the statement functions that move
// data in blocks or in pieces: binding columns and parameters, the ODBC 2
// block fetch, positioning, and the data-at-execution pair SQLParamData and
// SQLPutData.  Each passes the
// driver-state gate, masks floating-point exceptions and calls the statement
// behind the handle.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    namespace CInterfaceStatementData
    {
        SQLRETURN SQLExtendedFetch(SQLHSTMT in_statement, SQLUSMALLINT in_orientation, SQLLEN in_offset,
                                   SQLULEN* out_rowCount, SQLUSMALLINT* out_rowStatus);
        SQLRETURN SQLSetPos(SQLHSTMT in_statement, SQLSETPOSIROW in_row, SQLUSMALLINT in_operation,
                            SQLUSMALLINT in_lockType);
        SQLRETURN SQLParamData(SQLHSTMT in_statement, SQLPOINTER* out_value);
        SQLRETURN SQLPutData(SQLHSTMT in_statement, SQLPOINTER in_data, SQLLEN in_length);
        SQLRETURN SQLBindCol(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_data,
                             SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator);
        SQLRETURN SQLBindParameter(SQLHSTMT in_statement, SQLUSMALLINT in_parameter, SQLSMALLINT in_ioType,
                                   SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize,
                                   SQLSMALLINT in_decimalDigits, SQLPOINTER in_value, SQLLEN in_bufferLength,
                                   SQLLEN* in_lengthOrIndicator);
    }
}
}
