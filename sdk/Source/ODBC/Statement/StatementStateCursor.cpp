// The cursor states' answers: fetching, SQLGetData, closing the cursor
// (back to S2 or S1), re-executing and re-preparing over an open cursor,
// and cancellation.
#include "ODBC/Statement/StatementStateCursor.h"

#include <sqlext.h>

#include <optional>

#include "DSI/Core/IResult.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Cursor/Cursor.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateExecuted.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace StatementStateCursorDetail
{
    QueryManager& ScQueryManager(Statement& in_statement)
    {
        QueryManager* queryManager = in_statement.GetQueryManager();
        if (nullptr == queryManager)
        {
            QUARN_THROW(ODBCInternalException(u"InvalidQueryMgr"));
        }
        return *queryManager;
    }
}

using namespace StatementStateCursorDetail;

StatementStateCursor::StatementStateCursor(Statement& in_statement, bool in_isPositioned)
    : StatementState(in_statement, true), m_isPositioned(in_isPositioned)
{
}

StateResult StatementStateCursor::FailToAllocated(const char* in_function)
{
    m_statement.SetQueryManager(nullptr);
    RecordCurrentFailure(in_function);
    StateResult result;
    result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
    result.m_returnCode = SQL_ERROR;
    return result;
}

AutoPtr<StatementState> StatementStateCursor::DoCloseCursor()
{
    QueryManager& queryManager = ScQueryManager(m_statement);
    queryManager.CloseCursor();
    queryManager.NotifyResultsClosed();
    const bool prepared = m_statement.IsPrepared();
    if (!prepared)
    {
        m_statement.SetQueryManager(nullptr);
    }
    m_statement.GetAttributes().RevertToSavedSettings();
    if (prepared)
    {
        // The prepared statement still describes its columns.
        m_statement.GetResultDescription().SetColumns(queryManager.GetPrepareMetadata());
        return MakeAutoPtr<StatementState3>(m_statement);
    }
    return MakeAutoPtr<StatementState1>(m_statement);
}

SQLRETURN StatementStateCursor::DoFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset)
{
    m_isPositioned = false;
    QueryManager& queryManager = ScQueryManager(m_statement);
    AppDescriptor* ard = m_statement.GetARD();
    ImplRowDescriptor* ird = m_statement.GetIRD();
    // An explicitly allocated ARD may be in use by other statements of the connection.
    std::optional<CriticalSectionLock> lock;
    if ((nullptr != ard) && ard->IsExplicit())
    {
        lock.emplace(ard->GetLock());
    }
    const SQLULEN rowsetSize = (nullptr != ard) ? ard->GetHeader().GetArraySize() : 1;
    SQLUSMALLINT* rowStatus = (nullptr != ird) ? ird->GetHeader().GetArrayStatusPtr() : nullptr;
    SQLULEN* rowsFetched = (nullptr != ird) ? ird->GetHeader().GetRowsProcessedPtr() : nullptr;
    const SQLRETURN returnCode = queryManager.FetchScroll(in_orientation, in_offset, rowsetSize, rowStatus, rowsFetched);
    m_isPositioned = SQL_SUCCEEDED(returnCode);
    return returnCode;
}

SQLRETURN StatementStateCursor::SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType, SQLPOINTER out_value,
                                           SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator)
{
    Cursor* cursor = m_isPositioned ? ScQueryManager(m_statement).GetCursor() : nullptr;
    if (nullptr == cursor)
    {
        Refuse(u"InvalidCursorState");
    }
    return cursor->GetData(m_statement.GetRowBindings(), in_column, in_targetType, out_value, in_bufferLength,
                           out_lengthOrIndicator);
}

AutoPtr<StatementState> StatementStateCursor::SQLCancel(bool in_callRunning)
{
    if (in_callRunning)
    {
        m_statement.GetDSIStatement()->OnCancel();
        ScQueryManager(m_statement).Cancel(true);
        return nullptr;
    }
    if (SQL_OV_ODBC2 == m_statement.GetDiagManager().GetODBCVersion())
    {
        m_statement.GetDiagManager().OnCancelTreatedAsCloseCursor();
        return DoCloseCursor();
    }
    return nullptr;
}

AutoPtr<StatementState> StatementStateCursor::SQLCloseCursor()
{
    return DoCloseCursor();
}

StateResult StatementStateCursor::SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                                   SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                                   SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return DoColAttributeAllFields(in_column, in_fieldIdentifier, out_characterAttribute, in_bufferLength,
                                   out_stringLength, out_numericAttribute);
}

StateResult StatementStateCursor::EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag)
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
        ScQueryManager(m_statement).CloseCursor();
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
    }
    else if (SQL_CB_CLOSE == behaviour)
    {
        ScQueryManager(m_statement).CloseCursor();
        if (in_endFlag)
        {
            result.m_nextState = MakeAutoPtr<StatementState4>(m_statement);
        }
        else if (m_statement.IsPrepared())
        {
            result.m_nextState = MakeAutoPtr<StatementState3>(m_statement);
        }
        else
        {
            result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        }
    }
    return result;
}

StateResult StatementStateCursor::SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    CheckCursorAbandonment();
    StateResult result;
    try
    {
        result.m_returnCode = DoExecDirect(in_text, in_textLength);
        if (SQL_NEED_DATA == result.m_returnCode)
        {
            result.m_nextState = NeedDataState(false);
            return result;
        }
        result.m_nextState = (SQL_ERROR == result.m_returnCode) ? MakeAutoPtr<StatementState1>(m_statement)
                                                                : StateAfterExecution();
    }
    catch (...)
    {
        return FailToAllocated("SQLExecDirectW");
    }
    return result;
}

StateResult StatementStateCursor::SQLExecute()
{
    if (!m_statement.IsPrepared())
    {
        Refuse(u"FuncSeqErr");
    }
    CheckCursorAbandonment();
    StateResult result;
    try
    {
        result.m_returnCode = DoExecute();
        switch (result.m_returnCode)
        {
            case SQL_ERROR:
                m_statement.SetQueryManager(nullptr);
                result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
                break;
            case SQL_SUCCESS:
            case SQL_SUCCESS_WITH_INFO:
                result.m_nextState = StateAfterExecution();
                break;
            case SQL_NO_DATA:
                result.m_nextState = MakeAutoPtr<StatementState4>(m_statement);
                break;
            case SQL_NEED_DATA:
                result.m_nextState = NeedDataState(true);
                break;
            default:
                QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
        }
    }
    catch (...)
    {
        return FailToAllocated("SQLExecute");
    }
    return result;
}

AutoPtr<StatementState> StatementStateCursor::SQLFreeStmt(SQLUSMALLINT in_option)
{
    return (SQL_CLOSE == in_option) ? DoCloseCursor() : StatementState::SQLFreeStmt(in_option);
}

void StatementStateCursor::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                           SQLINTEGER* out_stringLength)
{
    if ((SQL_ATTR_ROW_NUMBER != in_attribute) || !m_isPositioned)
    {
        StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
        return;
    }
    quarn_uint64 row = ScQueryManager(m_statement).GetCursorRow();
    if (row > 0xFFFFFFFFull)
    {
        QUARN_LOG_WARNING(m_statement.GetLog(), "Quarn::ODBC", "StatementStateCursor", "SQLGetStmtAttrW",
                          "Current row number (%llu) couldn't fit into SQLULEN. Returning 0 instead.",
                          static_cast<unsigned long long>(row));
        row = 0;
    }
    if (nullptr != out_value)
    {
        *static_cast<SQLULEN*>(out_value) = static_cast<SQLULEN>(row);
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<SQLINTEGER>(sizeof(SQLULEN));
    }
}

StateResult StatementStateCursor::SQLMoreResults()
{
    StateResult result;
    if (!m_statement.GetParentConnection()->GetTransactionManager().BeginTransaction(&m_statement))
    {
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    QueryManager& queryManager = ScQueryManager(m_statement);
    if (!queryManager.MoveToNextResult())
    {
        m_statement.GetDiagManager().ResetHeader();
        result.m_returnCode = SQL_NO_DATA;
        if (m_statement.IsPrepared())
        {
            result.m_nextState = MakeAutoPtr<StatementState3>(m_statement);
        }
        else
        {
            result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        }
        return result;
    }
    DSI::IResult* current = queryManager.GetCurrentResult();
    if (nullptr == current)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidStmtResultType"));
    }
    m_statement.GetResultDescription().SetColumns(current->GetSelectColumns());
    m_statement.GetDiagManager().OnNewResult(current);
    switch (current->GetResultType())
    {
        case DSI::ROW_COUNT:
            result.m_nextState = MakeAutoPtr<StatementState4>(m_statement);
            break;
        case DSI::RESULT_SET:
            result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
            break;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidStmtResultType"));
    }
    return result;
}

StateResult StatementStateCursor::SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    CheckCursorAbandonment();
    StateResult result;
    try
    {
        result.m_returnCode = DoPrepare(in_text, in_textLength);
    }
    catch (...)
    {
        return FailToAllocated("SQLPrepareW");
    }
    return result;
}

void StatementStateCursor::SQLSetCursorNameW(SQLWCHAR*, SQLSMALLINT)
{
    Refuse(u"CursorStillOpen");
}

void StatementStateCursor::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if (IsCursorAttribute(in_attribute))
    {
        Refuse(u"CursorStillOpen");
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
}

StateResult StatementStateCursor::ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                                         const std::vector<Variant>& in_arguments)
{
    CheckCursorAbandonment();
    StateResult result;
    try
    {
        DoExecuteCatalogFunction(in_catalogFunctionId, in_arguments);
        result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
    }
    catch (...)
    {
        return FailToAllocated("ExecuteCatalogFunction");
    }
    return result;
}

StatementState5::StatementState5(Statement& in_statement) : StatementStateCursor(in_statement, false)
{
    QueryManager& queryManager = ScQueryManager(m_statement);
    if (nullptr == queryManager.GetCurrentResult())
    {
        QUARN_THROW(ODBCInternalException(u"NoAvailableResultSet"));
    }
    queryManager.InitializeCursor();
}

StateResult StatementState5::SQLFetch()
{
    StateResult result;
    result.m_returnCode = DoFetchScroll(SQL_FETCH_NEXT, 0);
    result.m_nextState = MakeAutoPtr<StatementState6>(m_statement);
    return result;
}

StateResult StatementState5::SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset)
{
    StateResult result;
    result.m_returnCode = DoFetchScroll(in_orientation, in_offset);
    result.m_nextState = MakeAutoPtr<StatementState6>(m_statement);
    return result;
}

StateResult StatementState6::SQLFetch()
{
    StateResult result;
    result.m_returnCode = DoFetchScroll(SQL_FETCH_NEXT, 0);
    return result;
}

StateResult StatementState6::SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset)
{
    StateResult result;
    result.m_returnCode = DoFetchScroll(in_orientation, in_offset);
    return result;
}

SQLRETURN StatementStateCursor::DoExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                                SQLUSMALLINT* out_rowStatus)
{
    m_isPositioned = false;
    QueryManager& queryManager = ScQueryManager(m_statement);
    const SQLULEN rowsetSize = m_statement.GetAttributes().GetAttributeData(SQL_ROWSET_SIZE).GetUIntNativeValue();
    AppDescriptor* ard = m_statement.GetARD();
    // The ARD is held for the whole rowset.
    std::optional<CriticalSectionLock> lock;
    if (nullptr != ard)
    {
        lock.emplace(ard->GetLock());
    }
    SQLULEN fetched = 0;
    const SQLRETURN returnCode =
        queryManager.FetchScroll(static_cast<SQLSMALLINT>(in_orientation), in_offset, rowsetSize, out_rowStatus,
                                 &fetched);
    if (nullptr != out_rowCount)
    {
        *out_rowCount = fetched;
    }
    m_isPositioned = SQL_SUCCEEDED(returnCode);
    return returnCode;
}

void StatementStateCursor::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    const SQLULEN cursorType = m_statement.GetAttributes().GetAttributeData(SQL_ATTR_CURSOR_TYPE).GetUIntNativeValue();
    if (SQL_CURSOR_FORWARD_ONLY != cursorType)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidCursorType"));
    }
    QueryManager* queryManager = m_statement.GetQueryManager();
    const bool onRow = (nullptr != queryManager) && (nullptr != queryManager->GetCursor()) &&
                       queryManager->IsCursorOnRow();
    QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_POS, ODBC_ERROR,
                               onRow ? u"InvalidForwardSetPosOper" : u"InvalidCursorPos"));
}

StateResult StatementState5::SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                              SQLUSMALLINT* out_rowStatus)
{
    StateResult result;
    result.m_returnCode = DoExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus);
    result.m_nextState = MakeAutoPtr<StatementState7>(m_statement);
    return result;
}

void StatementState5::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    Refuse(u"InvalidCursorState");
}

StateResult StatementState7::SQLFetch()
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementState7::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementState7::SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                              SQLUSMALLINT* out_rowStatus)
{
    StateResult result;
    result.m_returnCode = DoExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus);
    return result;
}
