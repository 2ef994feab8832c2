// The exported fetch functions: moving the cursor and reading the columns of
// the current row.  Each forwards to its body.
#include <sql.h>
#include <sqlext.h>

#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CS = Quarn::ODBC::CInterfaceStatement;

extern "C"
{
    SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLFetch(StatementHandle);
    }

    SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation, SQLLEN FetchOffset)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLFetchScroll(StatementHandle, FetchOrientation, FetchOffset);
    }

    SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                                 SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind)
    {
        // Counted, not held: a value read reaches a cancellation point only
        // through the primitives that hold it themselves.  Its end is one.
        const Quarn::ODBC::CallEnd end(__builtin_return_address(0));
        const Quarn::ODBC::DriverCallCount call;
        return CS::SQLGetData(call.GetSlot(), StatementHandle, ColumnNumber, TargetType, TargetValue, BufferLength,
                              StrLen_or_Ind);
    }
}
