// The exported statement functions that move data: column and parameter
// binding, SQLExtendedFetch, SQLSetPos and the SQLParamData/SQLPutData pair,
// each handed to its statement after the handle check.
#include "ODBC/CInterface/CInterfaceStatementData.h"

#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/CInterface/TaskCall.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/StatementTasks.h"
#include "Support/Logging/QuarnLog.h"
#include "quarn_trace.h"

#include <cstdint>

#include <sqlext.h>

using namespace Quarn::ODBC;

namespace
{
/// The driver manager turns an ODBC 1 SQLSetParam into SQLBindParameter with
/// a BufferLength of SQL_SETPARAM_VALUE_MAX: the application gave no length,
/// so the buffer is taken to reach as far as any buffer may, 2,147,483,647
/// bytes (the end of a 64-bit address space is farther than that). The
/// bound value's own length (its indicator or terminating NUL) is what is
/// read. Any other negative length keeps its refusal.
SQLLEN SetParamBufferLength(Statement& in_statement, SQLLEN in_bufferLength)
{
    if (SQL_SETPARAM_VALUE_MAX != in_bufferLength)
    {
        return in_bufferLength;
    }
    try
    {
        QUARN_LOG_INFO(in_statement.GetLog(), "Quarn::ODBC", "<NAMESPACE SCOPE>", "SQLBindParameter", "%s",
                       "BufferLength was SQL_SETPARAM_VALUE_MAX, assuming it covers the entire remaining address "
                       "space (up to INT32_MAX bytes).");
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "INFO_LOG");
    }
    return static_cast<SQLLEN>(INT32_MAX);
}
}

SQLRETURN CInterfaceStatementData::SQLExtendedFetch(SQLHSTMT in_statement, SQLUSMALLINT in_orientation,
                                                    SQLLEN in_offset, SQLULEN* out_rowCount,
                                                    SQLUSMALLINT* out_rowStatus)
{
    return HandleCall::Run<Statement>("SQLExtendedFetch", SQL_API_SQLEXTENDEDFETCH, in_statement,
                                      [&](Statement& io_statement) {
                                          return io_statement.SQLExtendedFetch(in_orientation, in_offset, out_rowCount,
                                                                               out_rowStatus);
                                      });
}

SQLRETURN CInterfaceStatementData::SQLSetPos(SQLHSTMT in_statement, SQLSETPOSIROW in_row, SQLUSMALLINT in_operation,
                                             SQLUSMALLINT in_lockType)
{
    return TaskCall::Run<SQLSetPosTask>("SQLSetPos", in_statement, {in_row, in_operation, in_lockType});
}

SQLRETURN CInterfaceStatementData::SQLParamData(SQLHSTMT in_statement, SQLPOINTER* out_value)
{
    return TaskCall::Run<SQLParamDataTask>("SQLParamData", in_statement, {out_value});
}

SQLRETURN CInterfaceStatementData::SQLPutData(SQLHSTMT in_statement, SQLPOINTER in_data, SQLLEN in_length)
{
    return TaskCall::Run<SQLPutDataTask>("SQLPutData", in_statement, {in_data, in_length});
}

SQLRETURN CInterfaceStatementData::SQLBindCol(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLSMALLINT in_cType,
                                              SQLPOINTER in_data, SQLLEN in_bufferLength,
                                              SQLLEN* in_lengthOrIndicator)
{
    return HandleCall::Run<Statement>("SQLBindCol", SQL_API_SQLBINDCOL, in_statement, [&](Statement& io_statement) {
        return io_statement.SQLBindCol(in_column, in_cType, in_data, in_bufferLength, in_lengthOrIndicator);
    });
}

SQLRETURN CInterfaceStatementData::SQLBindParameter(SQLHSTMT in_statement, SQLUSMALLINT in_parameter,
                                                    SQLSMALLINT in_ioType, SQLSMALLINT in_cType,
                                                    SQLSMALLINT in_sqlType, SQLULEN in_columnSize,
                                                    SQLSMALLINT in_decimalDigits, SQLPOINTER in_value,
                                                    SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    return HandleCall::Run<Statement>("SQLBindParameter", SQL_API_SQLBINDPARAMETER, in_statement,
                                      [&](Statement& io_statement) {
                                          return io_statement.SQLBindParameter(
                                              in_parameter, in_ioType, in_cType, in_sqlType, in_columnSize,
                                              in_decimalDigits, in_value,
                                              SetParamBufferLength(io_statement, in_bufferLength),
                                              in_lengthOrIndicator);
                                      });
}
