// The need-data states' answers: SQLParamData names the next parameter or
// completes the execution, SQLPutData feeds the current one, SQLCancel
// leaves the states, and everything else is out of sequence.
#include "ODBC/Statement/StatementStateNeedData.h"

#include "DSI/Core/IStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/QueryManager/NeedDataExecution.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

StatementStateNeedData::StatementStateNeedData(Statement& in_statement, quarn_uint32 in_source,
                                               NeedDataExecution& in_execution)
    : StatementState(in_statement, false), m_source(in_source), m_execution(in_execution)
{
}

AutoPtr<StatementState> StatementStateNeedData::MakeNewLeaveNeedDataState()
{
    switch (m_source)
    {
        case FROM_EXEC_DIRECT:
            return MakeAutoPtr<StatementState1>(m_statement);
        case FROM_EXECUTE:
            return MakePreparedState(m_statement);
        default:
            quarn_abort(__func__, __FILE__, __LINE__, "Invalid need data source %d", static_cast<int>(m_source));
    }
}

StateResult StatementStateNeedData::FailAndLeave(const char* in_function)
{
    RecordCurrentFailure(in_function);
    try
    {
        m_execution.Cancel(false);
    }
    catch (...)
    {
        RecordCurrentFailure(in_function);
    }
    StateResult result;
    result.m_nextState = MakeNewLeaveNeedDataState();
    result.m_returnCode = SQL_ERROR;
    return result;
}

bool StatementStateNeedData::NextParameter(SQLPOINTER* out_value, StateResult& out_result)
{
    SQLPOINTER token = nullptr;
    if (!m_execution.GetNextNeedDataPtr(token))
    {
        return false;
    }
    if (nullptr != out_value)
    {
        *out_value = token;
    }
    out_result.m_nextState = MakeAutoPtr<StatementState9>(m_statement, m_source, m_execution);
    out_result.m_returnCode = SQL_NEED_DATA;
    return true;
}

AutoPtr<StatementState> StatementStateNeedData::SQLCancel(bool in_callRunning)
{
    if (in_callRunning)
    {
        m_statement.GetDSIStatement()->OnCancel();
        return nullptr;
    }
    if (QueryManager* queryManager = m_statement.GetQueryManager())
    {
        queryManager->Cancel(false);
    }
    else
    {
        m_execution.Cancel(false);
    }
    return MakeNewLeaveNeedDataState();
}

void StatementStateNeedData::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER, SQLINTEGER)
{
    if (IsCursorAttribute(in_attribute) && m_statement.IsPrepared())
    {
        Refuse(u"AttrCantBeSetNow");
    }
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLBindCol(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLBindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                              SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

AutoPtr<StatementState> StatementStateNeedData::SQLCloseCursor()
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                                     SQLSMALLINT*, SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                             SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::EndTransaction(SQLSMALLINT, bool)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLExecDirectW(SQLWCHAR*, SQLINTEGER)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLExecute()
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLFetch()
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    Refuse(u"FuncSeqErr");
}

AutoPtr<StatementState> StatementStateNeedData::SQLFreeStmt(SQLUSMALLINT)
{
    Refuse(u"FuncSeqErr");
}

SQLRETURN StatementStateNeedData::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLMoreResults()
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLNumParams(SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLNumResultCols(SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::SQLPrepareW(SQLWCHAR*, SQLINTEGER)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLRowCount(SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    Refuse(u"FuncSeqErr");
}

void StatementStateNeedData::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementStateNeedData::ExecuteCatalogFunction(quarn_int32, const std::vector<Support::Variant>&)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementState8::SQLParamData(SQLPOINTER* out_value)
{
    try
    {
        StateResult result;
        const bool needMoreData = NextParameter(out_value, result);
        QUARN_ASSERT(needMoreData);
        return result;
    }
    catch (...)
    {
        return FailAndLeave("SQLParamData");
    }
}

StateResult StatementState9::SQLPutData(SQLPOINTER in_data, SQLLEN in_length)
{
    try
    {
        m_execution.PutData(in_data, in_length);
        StateResult result;
        result.m_nextState = MakeAutoPtr<StatementState10>(m_statement, m_source, m_execution);
        return result;
    }
    catch (...)
    {
        return FailAndLeave("SQLPutData");
    }
}

StateResult StatementState10::SQLPutData(SQLPOINTER in_data, SQLLEN in_length)
{
    try
    {
        m_execution.PutData(in_data, in_length);
        return StateResult();
    }
    catch (...)
    {
        return FailAndLeave("SQLPutData");
    }
}

StateResult StatementState10::SQLParamData(SQLPOINTER* out_value)
{
    if ((FROM_EXEC_DIRECT != m_source) && (FROM_EXECUTE != m_source))
    {
        quarn_abort(__func__, __FILE__, __LINE__, "Invalid need data source %d", static_cast<int>(m_source));
    }
    SQLRETURN returnCode = SQL_SUCCESS;
    try
    {
        CriticalSectionLock apdLock(m_statement.GetAPD()->GetLock());
        CriticalSectionLock ipdLock(m_statement.GetIPD()->GetLock());
        StateResult result;
        if (NextParameter(out_value, result))
        {
            return result;
        }
        m_statement.GetDiagManager().Clear();
        returnCode = m_execution.CompleteExecution();
    }
    catch (...)
    {
        return FailAndLeave("SQLParamData");
    }
    StateResult result;
    result.m_returnCode = returnCode;
    if (SQL_ERROR == returnCode)
    {
        m_execution.Cancel(false);
        result.m_nextState = MakeNewLeaveNeedDataState();
        return result;
    }
    if (QueryManager* queryManager = m_statement.GetQueryManager())
    {
        CompleteExecution(*queryManager, returnCode);
    }
    result.m_nextState = StateAfterExecution();
    return result;
}
