// The exported binding, block fetch, positioning and data-at-execution functions.
// Each forwards to its body.
#include <sql.h>
#include <sqlext.h>

#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CD = Quarn::ODBC::CInterfaceStatementData;

// Gives the driver manager C-linkage entry points for the calls that attach application buffers to
// a statement and move data through them. Columns and parameters are bound first, and a block
// fetch or an execution then uses the bound buffers. No state is kept here: each function opens a
// DriverCall, passes its arguments on unchanged and returns the body's result code.
extern "C"
{
    SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT StatementHandle, SQLUSMALLINT FetchOrientation, SQLLEN FetchOffset,
                                       SQLULEN* RowCountPtr, SQLUSMALLINT* RowStatusArray)
    {
        // Named so that it lives until the body has returned; an unnamed temporary would be
        // destroyed at the end of this line, before the body runs.
        const Quarn::ODBC::DriverCall call;
        return CD::SQLExtendedFetch(StatementHandle, FetchOrientation, FetchOffset, RowCountPtr, RowStatusArray);
    }

    // RowNumber counts from 1 within the rowset, and 0 means the whole rowset.
    SQLRETURN SQL_API SQLSetPos(SQLHSTMT StatementHandle, SQLSETPOSIROW RowNumber, SQLUSMALLINT Operation,
                                SQLUSMALLINT LockType)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLSetPos(StatementHandle, RowNumber, Operation, LockType);
    }

    SQLRETURN SQL_API SQLParamData(SQLHSTMT StatementHandle, SQLPOINTER* Value)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLParamData(StatementHandle, Value);
    }

    // Called between two SQLParamData calls, repeatedly when a long value is sent in pieces.
    SQLRETURN SQL_API SQLPutData(SQLHSTMT StatementHandle, SQLPOINTER Data, SQLLEN StrLen_or_Ind)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLPutData(StatementHandle, Data, StrLen_or_Ind);
    }

    SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                                 SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLBindCol(StatementHandle, ColumnNumber, TargetType, TargetValue, BufferLength, StrLen_or_Ind);
    }

    // The value and indicator addresses are read at execution, so the application keeps both alive
    // until then.
    SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                       SQLSMALLINT InputOutputType, SQLSMALLINT ValueType, SQLSMALLINT ParameterType,
                                       SQLULEN ColumnSize, SQLSMALLINT DecimalDigits, SQLPOINTER ParameterValuePtr,
                                       SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLBindParameter(StatementHandle, ParameterNumber, InputOutputType, ValueType, ParameterType,
                                    ColumnSize, DecimalDigits, ParameterValuePtr, BufferLength, StrLen_or_IndPtr);
    }
}
