// S4's answers: the next result, executing again, fetching refused, and
// closing back to a prepared or allocated statement.
#include "ODBC/Statement/StatementStateExecuted.h"

#include "DSI/Core/IResult.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

StatementStateExecuted::StatementStateExecuted(Statement& in_statement) : StatementState(in_statement, false) {}

StateResult StatementStateExecuted::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT in_fieldIdentifier, SQLPOINTER,
                                                     SQLSMALLINT, SQLSMALLINT* out_stringLength,
                                                     SQLLEN* out_numericAttribute)
{
    if (SQL_DESC_COUNT != in_fieldIdentifier)
    {
        Refuse(u"PreparedStmtNotCursorSpec");
    }
    return DoColAttributeOnlyCount(in_fieldIdentifier, out_stringLength, out_numericAttribute);
}

void StatementStateExecuted::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                             SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(u"InvalidCursorState");
}

SQLRETURN StatementStateExecuted::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(u"InvalidCursorState");
}

StateResult StatementStateExecuted::EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag)
{
    if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"InvalidTransType"));
    }
    const quarn_int64 behaviour = m_statement.GetParentConnection()->GetInfoIntegerValue(
        (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR, SQL_CB_CLOSE);
    StateResult result;
    if (SQL_CB_DELETE == behaviour)
    {
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
    }
    else if ((SQL_CB_CLOSE == behaviour) && !in_endFlag)
    {
        if (m_statement.IsPrepared())
        {
            result.m_nextState = MakeAutoPtr<StatementState2>(m_statement);
        }
        else
        {
            result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        }
    }
    return result;
}

AutoPtr<StatementState> StatementStateExecuted::SQLFreeStmt(SQLUSMALLINT in_option)
{
    if (SQL_CLOSE != in_option)
    {
        return StatementState::SQLFreeStmt(in_option);
    }
    if (QueryManager* queryManager = m_statement.GetQueryManager())
    {
        queryManager->NotifyResultsClosed();
    }
    if (m_statement.IsPrepared())
    {
        return MakeAutoPtr<StatementState2>(m_statement);
    }
    m_statement.SetQueryManager(nullptr);
    return MakeAutoPtr<StatementState1>(m_statement);
}

void StatementStateExecuted::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                             SQLINTEGER* out_stringLength)
{
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
}

StateResult StatementStateExecuted::SQLMoreResults()
{
    StateResult result;
    if (!m_statement.GetParentConnection()->GetTransactionManager().BeginTransaction(&m_statement))
    {
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidQueryMgr"));
    }
    if (!queryManager->MoveToNextResult())
    {
        m_statement.GetDiagManager().ResetHeader();
        result.m_returnCode = SQL_NO_DATA;
        if (m_statement.IsPrepared())
        {
            result.m_nextState = MakeAutoPtr<StatementState2>(m_statement);
        }
        else
        {
            result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        }
        return result;
    }
    DSI::IResult* current = queryManager->GetCurrentResult();
    if (nullptr == current)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidStmtResultType"));
    }
    m_statement.GetResultDescription().SetColumns(current->GetSelectColumns());
    m_statement.GetDiagManager().OnNewResult(current);
    switch (current->GetResultType())
    {
        case DSI::ROW_COUNT:
            break;
        case DSI::RESULT_SET:
            result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
            break;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidStmtResultType"));
    }
    return result;
}

void StatementStateExecuted::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    Refuse(u"InvalidCursorState");
}

void StatementStateExecuted::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if (IsCursorAttribute(in_attribute))
    {
        Refuse(u"InvalidCursorState");
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
}

StateResult StatementStateExecuted::ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                                           const std::vector<Variant>& in_arguments)
{
    return CatalogFunctionFallingBackToAllocated(in_catalogFunctionId, in_arguments);
}

StateResult StatementState4::SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return ExecDirectFallingBackToAllocated(in_text, in_textLength);
}

StateResult StatementState4::SQLExecute()
{
    if (!m_statement.IsPrepared())
    {
        Refuse(u"FuncSeqErr");
    }
    StateResult result;
    result.m_returnCode = DoExecute();
    if (SQL_NEED_DATA == result.m_returnCode)
    {
        result.m_nextState = NeedDataState(true);
        return result;
    }
    if ((SQL_SUCCESS == result.m_returnCode) || (SQL_SUCCESS_WITH_INFO == result.m_returnCode))
    {
        // Executed again: the new current result may be a result set.
        DSI::IResult* current = m_statement.GetQueryManager()->GetCurrentResult();
        if ((nullptr != current) && (DSI::RESULT_SET == current->GetResultType()))
        {
            result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
        }
    }
    return result;
}

StateResult StatementState4::SQLFetch()
{
    Refuse(u"InvalidCursorState");
}

StateResult StatementState4::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    Refuse(u"InvalidCursorState");
}

StateResult StatementState4::SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    StateResult result;
    try
    {
        result.m_returnCode = DoPrepare(in_text, in_textLength);
    }
    catch (...)
    {
        RecordCurrentFailure("SQLPrepareW");
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    if (SQL_ERROR != result.m_returnCode)
    {
        result.m_nextState = MakePreparedState(m_statement);
        result.m_returnCode = SQL_SUCCESS;
    }
    return result;
}

void StatementStateExecuted::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    Refuse(u"InvalidCursorState");
}

StateResult StatementState4::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    Refuse(u"InvalidCursorState");
}
