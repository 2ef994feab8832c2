// S1's answers: preparing, executing directly and catalog functions lead on;
// everything that needs a prepared or executed statement is refused.
#include "ODBC/Statement/StatementStateAllocated.h"

#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

StatementStateAllocated::StatementStateAllocated(Statement& in_statement) : StatementState(in_statement, false)
{
    m_statement.SetPrepared(false);
    m_statement.SetQueryManager(nullptr);
    m_statement.GetResultDescription().ClearColumns();
}

StateResult StatementStateAllocated::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                                      SQLSMALLINT*, SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateAllocated::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                              SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateAllocated::EndTransaction(SQLSMALLINT, bool)
{
    return StateResult();
}

StateResult StatementStateAllocated::SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), "Quarn::ODBC", "StatementStateAllocated", "SQLExecDirectW");
    StateResult result;
    result.m_returnCode = DoExecDirect(in_text, in_textLength);
    if (SQL_NEED_DATA == result.m_returnCode)
    {
        result.m_nextState = NeedDataState(false);
    }
    else if (SQL_ERROR != result.m_returnCode)
    {
        result.m_nextState = StateAfterExecution();
    }
    return result;
}

StateResult StatementStateAllocated::SQLExecute()
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateAllocated::SQLMoreResults()
{
    StateResult result;
    result.m_returnCode = SQL_NO_DATA;
    return result;
}

void StatementStateAllocated::SQLNumParams(SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateAllocated::SQLNumResultCols(SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateAllocated::SQLRowCount(SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateAllocated::ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                                            const std::vector<Variant>& in_arguments)
{
    DoExecuteCatalogFunction(in_catalogFunctionId, in_arguments);
    StateResult result;
    result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
    return result;
}

StateResult StatementState1::SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), "Quarn::ODBC", "StatementState1", "SQLPrepareW");
    StateResult result;
    result.m_returnCode = DoPrepare(in_text, in_textLength);
    if (SQL_ERROR != result.m_returnCode)
    {
        result.m_nextState = MakePreparedState(m_statement);
        result.m_returnCode = SQL_SUCCESS;
    }
    return result;
}
