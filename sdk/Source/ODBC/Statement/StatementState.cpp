// The answers most statement states share and the routines every state uses
// to prepare, execute and run catalog functions.
#include "ODBC/Statement/StatementState.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/Statement/StatementStateNeedData.h"

#include "Support/PlatformAbstraction/CriticalSection.h"

#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include "ODBC/Descriptor/ImplParamDescriptor.h"

#include "ODBC/Descriptor/AppDescriptor.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSIStatementTextMasker.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Task/TaskSupport.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "ODBC/QueryManager/CatalogQueryManager.h"
#include "ODBC/QueryManager/SqlQueryManager.h"
#include "ODBC/QueryManager/StatisticsResultAdapter.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStateExecuted.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "DSI/Client/DSIColumn.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace StatementStateDetail
{
    constexpr const char* SS_NS = "Quarn::ODBC";
    constexpr const char* SS_CLASS = "StatementState";

    // The text is returned by value, so a caller that takes c_str() of the result may use that
    // pointer just until the end of the same full expression, as the log calls below do.
    quarn_string SsNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        return in_text.GetAsAnsiString(narrow);
    }

    // Chooses the diagnostic state that goes with a message key. A key without a branch here falls
    // to DIAG_GENERAL_ERROR, so a new key given to Refuse needs its own branch if it is to report
    // anything more specific.
    DiagState SsStateOfKey(const std::u16string& in_key)
    {
        if (u"FuncSeqErr" == in_key)
        {
            return DIAG_FUNC_SQNCE_ERR;
        }
        // Two different messages share one state: the application reads the same state code but a
        // text that tells a missing cursor from one still open.
        if ((u"InvalidCursorState" == in_key) || (u"CursorStillOpen" == in_key))
        {
            return DIAG_INVALID_CURSOR_STATE;
        }
        if (u"PreparedStmtNotCursorSpec" == in_key)
        {
            return DIAG_PREPD_STMT_NOT_CURSOR_SPEC;
        }
        if (u"AttrCantBeSetNow" == in_key)
        {
            return DIAG_ATTR_CANT_BE_SET_NOW;
        }
        return DIAG_GENERAL_ERROR;
    }

    /// The text of a catalog argument or of SQL text as the application gave it.
    quarn_wstring SsText(SQLWCHAR* in_text, SQLINTEGER in_textLength)
    {
        if (nullptr == in_text)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
        }
        // SQL_NTS is itself negative, so it has to be excluded before the range test. An explicit
        // length of 0 is refused here, whereas an empty null-terminated string passes.
        if ((SQL_NTS != in_textLength) && (in_textLength < 1))
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        return (SQL_NTS == in_textLength)
                   ? quarn_wstring(reinterpret_cast<const char16_t*>(in_text))
                   : quarn_wstring(reinterpret_cast<const char16_t*>(in_text), static_cast<quarn_int32>(in_textLength));
    }
}

using namespace StatementStateDetail;

StatementState::StatementState(Statement& in_statement, bool in_hasCursor)
    : m_statement(in_statement), m_hasCursor(in_hasCursor)
{
}

// Always leaves by exception, which is why the methods that return a value can end with a call to
// it and have no return statement. The same key picks the diagnostic state and the message text.
void StatementState::Refuse(const char16_t* in_key)
{
    QUARN_THROW(ErrorException(SsStateOfKey(in_key), ODBC_ERROR, quarn_wstring(in_key)));
}

// SQL_ATTR_SIMULATE_CURSOR is counted here although the table in StatementAttributesInfo has no
// row for it, so this list and that table have to be maintained separately.
bool StatementState::IsCursorAttribute(SQLINTEGER in_attribute)
{
    switch (in_attribute)
    {
        case SQL_ATTR_CURSOR_SENSITIVITY:
        case SQL_ATTR_CURSOR_SCROLLABLE:
        case SQL_ATTR_CURSOR_TYPE:
        case SQL_ATTR_CONCURRENCY:
        case SQL_ATTR_SIMULATE_CURSOR:
        case SQL_ATTR_USE_BOOKMARKS:
            return true;
        default:
            return false;
    }
}

// Must be called from inside a catch block, because it works on the exception being handled at
// that moment. It logs and posts the error but does not rethrow, so the caller has to turn the
// failure into a return code itself, as the two FallingBackToAllocated methods do.
void StatementState::RecordCurrentFailure(const char* in_function)
{
    const ErrorException error = m_statement.ReportedError(CurrentExceptionAsODBCError());
    QUARN_LOG_ERROR(m_statement.GetLog(), SS_NS, SS_CLASS, in_function, "%s",
                    SsNarrow(DescribeCurrentException()).c_str());
    m_statement.GetDiagManager().PostError(error);
}

// Does nothing unless a call is running. The cancellation goes to the data source's statement
// first and then to the query manager, and no new state results; the call being cancelled decides
// its own outcome.
AutoPtr<StatementState> StatementState::SQLCancel(bool in_callRunning)
{
    if (in_callRunning)
    {
        m_statement.GetDSIStatement()->OnCancel();
        // There may be no query manager yet: DoExecDirect and DoPrepare clear it before they
        // prepare, so during a long preparation OnCancel is the sole notice given.
        if (QueryManager* queryManager = m_statement.GetQueryManager())
        {
            queryManager->Cancel(true);
        }
    }
    return nullptr;
}

// The shared answer is for a statement without an open cursor, where there is nothing to close.
AutoPtr<StatementState> StatementState::SQLCloseCursor()
{
    Refuse(u"InvalidCursorState");
}

StateResult StatementState::SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                             SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                             SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return DoColAttributeAllFields(in_column, in_fieldIdentifier, out_characterAttribute, in_bufferLength,
                                   out_stringLength, out_numericAttribute);
}

void StatementState::SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                     SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    m_statement.GetResultDescription().Describe(in_column, out_name, in_bufferLength, out_nameLength, out_dataType,
                                                out_columnSize, out_decimalDigits, out_nullable);
}

// By default the end of a transaction changes nothing here: the result names no next state, and
// both arguments are ignored.
StateResult StatementState::EndTransaction(SQLSMALLINT, bool)
{
    return StateResult();
}

// The shared answer is a sequence error. A state that allows direct execution can build on
// ExecDirectFallingBackToAllocated or DoExecDirect below.
StateResult StatementState::SQLExecDirectW(SQLWCHAR*, SQLINTEGER)
{
    Refuse(u"FuncSeqErr");
}

// Without a prepared statement there is nothing to run, hence the sequence error; DoExecute holds
// the working part for states that have one.
StateResult StatementState::SQLExecute()
{
    Refuse(u"FuncSeqErr");
}

SQLRETURN StatementState::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementState::SQLFetch()
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementState::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    Refuse(u"FuncSeqErr");
}

// None of the options leads to a new state from here, so the successful paths return null.
AutoPtr<StatementState> StatementState::SQLFreeStmt(SQLUSMALLINT in_option)
{
    switch (in_option)
    {
        case SQL_CLOSE:
            // No cursor is open; closing still ends any substitution of
            // data store values.
            m_statement.GetAttributes().RevertToSavedSettings();
            return nullptr;
        case SQL_UNBIND:
        case SQL_RESET_PARAMS:
        {
            // In ODBC, setting SQL_DESC_COUNT to 0 releases the records of an application
            // descriptor, so one header write removes all bindings. The field is passed by
            // address, which is why the zero needs a variable.
            SQLSMALLINT none = 0;
            // Column bindings live in the ARD and parameter bindings in the APD, so the option
            // decides which of the two is emptied and the other keeps its records.
            AppDescriptor* descriptor = (SQL_UNBIND == in_option) ? m_statement.GetARD() : m_statement.GetAPD();
            descriptor->SetHeaderField(SQL_DESC_COUNT, &none);
            return nullptr;
        }
        default:
            // SQL_DROP frees the handle in the entry layer and never gets here.
            QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidFreeStmtOptionIdent"));
    }
}

void StatementState::SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    // Refused before anything is written to the application's buffer. A length of 0 is let through
    // to DoExtract.
    if (in_bufferLength < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    bool truncated = false;
    QuarnWStringHelper::DoExtract(m_statement.GetCursorName(), true, out_name, static_cast<quarn_int16>(in_bufferLength),
                                  out_nameLength, &m_statement.GetDiagManager(), &truncated);
}

// The row number is the one attribute answered from the statement's state; the others are read
// from the statement attributes.
void StatementState::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                     SQLINTEGER* out_stringLength)
{
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        // No fetch has put the cursor on a row.
        Refuse(u"InvalidCursorState");
    }
    m_statement.GetAttributes().GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

// SQL_NO_DATA tells the application that no further result follows. No next state is set, so the
// call does not move the statement.
StateResult StatementState::SQLMoreResults()
{
    StateResult result;
    result.m_returnCode = SQL_NO_DATA;
    return result;
}

void StatementState::SQLNumParams(SQLSMALLINT* out_count)
{
    if (nullptr != out_count)
    {
        // A statement without a query manager has no prepared text and therefore reports 0
        // parameters instead of an error.
        QueryManager* queryManager = m_statement.GetQueryManager();
        *out_count = static_cast<SQLSMALLINT>((nullptr == queryManager) ? 0 : queryManager->GetNumParams());
    }
}

void StatementState::SQLDescribeParam(SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

// The count comes from the result description, which CompleteExecution and
// DoExecuteCatalogFunction fill. After an execution without a result the columns are set to null
// there, so an older result's columns are not counted.
void StatementState::SQLNumResultCols(SQLSMALLINT* out_count)
{
    if (nullptr != out_count)
    {
        *out_count = static_cast<SQLSMALLINT>(m_statement.GetResultDescription().GetCount());
    }
}

StateResult StatementState::SQLPrepareW(SQLWCHAR*, SQLINTEGER)
{
    Refuse(u"FuncSeqErr");
}

// A count that is unknown or too large is reported as -1 and the call still succeeds. A missing
// query manager or result is different: this answer presumes a completed execution, so their
// absence is raised as an internal error.
void StatementState::SQLRowCount(SQLLEN* out_rowCount)
{
    if (nullptr == out_rowCount)
    {
        return;
    }
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidQueryMgr"));
    }
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
    quarn_uint64 rowCount = 0;
    if (!result->TryGetRowCount(rowCount))
    {
        *out_rowCount = -1;
        return;
    }
    // The limit is the largest SQLINTEGER, although the output is an SQLLEN that may be wider.
    // 2147483647 rows are reported as they are; 3000000000 rows give a warning and -1.
    if (rowCount > static_cast<quarn_uint64>(std::numeric_limits<SQLINTEGER>::max()))
    {
        QUARN_LOG_WARNING(m_statement.GetLog(), SS_NS, SS_CLASS, "SQLRowCount",
                          "Rowcount returned from DSII (%llu) was truncated. Returning ROW_COUNT_UNKNOWN instead.",
                          static_cast<unsigned long long>(rowCount));
        const std::string count = std::to_string(static_cast<unsigned long long>(rowCount));
        // Posted and not thrown, so the method goes on to store -1. The real count travels as the
        // message's argument, the one place where the application can still read it.
        m_statement.GetDiagManager().PostWarning(ErrorException(DIAG_GENERAL_WARNING, ODBC_ERROR,
                                                                u"SQLRowcountTruncation",
                                                                {quarn_wstring(count.c_str())}));
        *out_rowCount = -1;
        return;
    }
    *out_rowCount = static_cast<SQLLEN>(rowCount);
}

void StatementState::SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength)
{
    if (nullptr == in_name)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
    }
    // A length of 0 passes this test and is caught below as an empty name, so it reports an
    // invalid cursor name and not an invalid length.
    if ((in_nameLength < 0) && (SQL_NTS != in_nameLength))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    const quarn_wstring name = (SQL_NTS == in_nameLength)
                                   ? quarn_wstring(reinterpret_cast<const char16_t*>(in_name))
                                   : quarn_wstring(reinterpret_cast<const char16_t*>(in_name),
                                                   static_cast<quarn_int32>(in_nameLength));
    if (name.GetLength() == 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_NAME, ODBC_ERROR, u"InvalidCursorName"));
    }
    // The connection assigns the name because ODBC requires cursor names to be unique within a
    // connection, which a single statement could not check.
    m_statement.GetParentConnection()->SetCursorNameForStatement(name, m_statement);
}

void StatementState::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    m_statement.GetAttributes().SetAttribute(in_attribute, in_value, in_stringLength);
}

// The shared answer is a sequence error; states that allow catalog functions can use
// CatalogFunctionFallingBackToAllocated or DoExecuteCatalogFunction.
StateResult StatementState::ExecuteCatalogFunction(quarn_int32, const std::vector<Variant>&)
{
    Refuse(u"FuncSeqErr");
}

// Builds a query manager for the text but does not install it: the caller receives ownership and
// passes it to SetQueryManager. The steps run in a fixed order: log the text if asked, translate
// it if asked, then choose the prepare mode. Any failure leaves by exception.
AutoPtr<SqlQueryManager> StatementState::InternalPrepare(const quarn_wstring& in_text,
                                                                 bool in_isDirectExecution,
                                                                 const quarn_string* in_utf8Text)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), SS_NS, SS_CLASS, "InternalPrepare");
    // A copy, so that the translation below can replace the text without touching the caller's.
    quarn_wstring text = in_text;
    Connection& connection = *m_statement.GetParentConnection();
    if (Quarn::DSI::DSI_QUERY_LOG_EACH_TEXT == connection.GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_QUERY_LOG_LEVEL, 0))
    {
        // The log never sees a secret the text carries.
        QUARN_LOG_INFO(m_statement.GetLog(), SS_NS, SS_CLASS, "InternalPrepare", "Preparing query: %s",
                       SsNarrow(DSI::DSIStatementTextMasker::Mask(text)).c_str());
    }
    // Comes after the logging, so the log shows the application's text and not the translated one.
    // The data engine below receives the translation.
    if (1 == connection.GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL, 0))
    {
        quarn_wstring native;
        connection.GetDSIConnection()->ToNativeSql(text, native);
        text = native;
        // The translated text is no longer the one the application gave.
        in_utf8Text = nullptr;
    }
    DSI::IDataEngine& dataEngine = m_statement.GetDataEngine();
    // Direct execution takes precedence. SQL_ATTR_ENABLE_AUTO_IPD is consulted just for a separate
    // prepare, where parameters may be described before the statement runs.
    QueryPrepareMode mode = QUERY_PREPARE_PLAIN;
    if (in_isDirectExecution)
    {
        mode = QUERY_PREPARE_DIRECT_EXECUTION;
    }
    else if (SQL_TRUE == m_statement.GetAttributes().GetAttributeData(SQL_ATTR_ENABLE_AUTO_IPD).GetUIntNativeValue())
    {
        mode = QUERY_PREPARE_DESCRIBING_PARAMETERS;
    }
    return MakeAutoPtr<SqlQueryManager>(mode, dataEngine, text, m_statement, in_utf8Text);
}

// Turns the outcome of a catalog function into a state: success leads to StatementState5, and any
// exception is recorded and leads to StatementState1 with SQL_ERROR. Nothing thrown by
// DoExecuteCatalogFunction reaches the caller.
StateResult StatementState::CatalogFunctionFallingBackToAllocated(quarn_int32 in_catalogFunctionId,
                                                                  const std::vector<Variant>& in_arguments)
{
    StateResult result;
    try
    {
        DoExecuteCatalogFunction(in_catalogFunctionId, in_arguments);
    }
    catch (...)
    {
        RecordCurrentFailure("ExecuteCatalogFunction");
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
    return result;
}

// Maps the outcomes of DoExecDirect to states. An exception or SQL_ERROR leads to StatementState1,
// SQL_NEED_DATA to the need-data state, and anything else to the state that fits the result.
StateResult StatementState::ExecDirectFallingBackToAllocated(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    StateResult result;
    try
    {
        result.m_returnCode = DoExecDirect(in_text, in_textLength);
    }
    catch (...)
    {
        RecordCurrentFailure("SQLExecDirectW");
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    // SQL_ERROR can also arrive as a plain return code. No exception is being handled then, so
    // RecordCurrentFailure must not be called here.
    if (SQL_ERROR == result.m_returnCode)
    {
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
    }
    else if (SQL_NEED_DATA == result.m_returnCode)
    {
        // False marks the wait for data as begun by SQLExecDirectW and not by SQLExecute.
        result.m_nextState = NeedDataState(false);
    }
    else
    {
        result.m_nextState = StateAfterExecution();
    }
    return result;
}

// Prepares and runs a text in one step. After SQL_ERROR or an exception no query manager remains;
// after SQL_NEED_DATA it stays installed, because NeedDataState takes the executor from it.
SQLRETURN StatementState::DoExecDirect(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), SS_NS, SS_CLASS, "DoExecDirect");
    // A text refused as an argument leaves the statement as it was.
    const quarn_wstring text = SsText(in_text, in_textLength);
    // From here on the earlier statement is given up: it is neither marked as prepared nor
    // reachable through its query manager, even if the new text fails.
    m_statement.SetPrepared(false);
    m_statement.SetQueryManager(nullptr);
    try
    {
        // The inner block covers preparation alone. An error thrown by InternalExecute must not
        // pass through MarkSetsOfFailedPrepare, which would overwrite the parameter statuses as if
        // no set had run.
        try
        {
            m_statement.SetQueryManager(InternalPrepare(text, true, TaskSupport::Utf8TextOffer::For(in_text)));
        }
        catch (...)
        {
            MarkSetsOfFailedPrepare();
            throw;
        }
        // The manager is installed before it runs, so that SQLCancel can find it through the
        // statement while the execution is in progress.
        const SQLRETURN returnCode = InternalExecute(*m_statement.GetQueryManager());
        if (SQL_ERROR == returnCode)
        {
            m_statement.SetQueryManager(nullptr);
        }
        return returnCode;
    }
    catch (...)
    {
        QUARN_LOG_ERROR(m_statement.GetLog(), SS_NS, SS_CLASS, "DoExecDirect", "%s",
                        SsNarrow(DescribeCurrentException()).c_str());
        // Covers both phases: a manager that was installed but whose execution threw is dropped as
        // well, before the exception goes on to the caller.
        m_statement.SetQueryManager(nullptr);
        throw;
    }
}

// Reads the array size and the operation array from the APD and writes the statuses and the
// processed count through the IPD. It is called while a prepare exception is being handled, and
// DoExecDirect rethrows that exception afterwards.
void StatementState::MarkSetsOfFailedPrepare()
{
    // The statement failed before any set ran (a time-out of the engine's
    // preparation, say): the call stopped at the first set, and the
    // application's status array and processed count say so, as an
    // execution's would, not what they held before.
    AppDescriptor& apd = *m_statement.GetAPD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    // The APD is locked before the IPD, in the same order as in InternalExecute and
    // SQLBindParameter. A method that took them the other way round could deadlock with these.
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    const SQLULEN size = apd.GetHeader().GetArraySize();
    const SQLUSMALLINT* operations = apd.GetHeader().GetArrayStatusPtr();
    SQLUSMALLINT* statuses = ipd.GetHeader().GetArrayStatusPtr();
    // Holds the 1-based number of the first set that is not ignored; 0 means none has been found
    // yet.
    SQLULEN failed = 0;
    // With four sets of which the first and last are ignored, set 2 gets SQL_PARAM_ERROR, sets 1,
    // 3 and 4 get SQL_PARAM_UNUSED, and failed ends as 2. The loop runs on after the failing set
    // so that the later entries of the status array are overwritten too.
    for (SQLULEN row = 0; row < size; ++row)
    {
        const bool isIgnored = (nullptr != operations) && (SQL_PARAM_IGNORE == operations[row]);
        const bool isFirst = !isIgnored && (0 == failed);
        if (isFirst)
        {
            failed = row + 1;
        }
        if (nullptr != statuses)
        {
            statuses[row] = isFirst ? SQL_PARAM_ERROR : SQL_PARAM_UNUSED;
        }
    }
    // The count includes ignored sets ahead of the failing one, 2 in the example above, and is 0
    // when all sets are ignored. The application may have given no pointer for it.
    if (SQLULEN* processed = ipd.GetHeader().GetRowsProcessedPtr())
    {
        *processed = failed;
    }
    // A single set needs no note saying which one failed, and with all sets ignored there is no
    // row to attach a note to.
    if ((size >= 2) && (0 != failed))
    {
        DiagManager& diagnostics = m_statement.GetDiagManager();
        const quarn_wstring total(std::to_string(size).c_str());
        const quarn_wstring number(std::to_string(failed).c_str());
        // The sets before the first one were ignored: none was written.
        quarn_wstring note = (1 == failed) ? diagnostics.LoadText(u"ParamSetFailedFirst", {total})
                                           : diagnostics.LoadText(u"ParamSetFailedAfterSomeWritten",
                                                                  {number, total, quarn_wstring(u"0"),
                                                                   quarn_wstring(std::to_string(failed - 1).c_str())});
        // The extra sentence is added when sets follow the failing one; if the last set failed, as
        // with failed and size both 3, it would be untrue.
        if (failed < size)
        {
            note += quarn_wstring(u" ") + diagnostics.LoadText(u"ParamSetsAfterNotRun", {});
        }
        diagnostics.NoteRow(static_cast<quarn_signed_native>(failed), note);
        diagnostics.LeadWithNoteOf(static_cast<quarn_signed_native>(failed));
    }
}

// The query manager must be installed, since it is dereferenced without a test. The flag records
// which call began the execution, so that the need-data state can tell the two apart.
AutoPtr<StatementState> StatementState::NeedDataState(bool in_fromExecute)
{
    return MakeAutoPtr<StatementState8>(
        m_statement, in_fromExecute ? StatementStateNeedData::FROM_EXECUTE : StatementStateNeedData::FROM_EXEC_DIRECT,
        m_statement.GetQueryManager()->GetQueryExecutor());
}

// Runs the query manager that is already installed, normally the one from DoPrepare. Unlike
// DoExecDirect it does not drop the manager when the execution fails, so the prepared statement
// can be executed again.
SQLRETURN StatementState::DoExecute()
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidQueryMgr"));
    }
    return InternalExecute(*queryManager);
}

// The shared path of direct and prepared execution. Both descriptor locks are held until the
// method returns, so bindings cannot be changed by SQLBindParameter while the executor reads them.
SQLRETURN StatementState::InternalExecute(QueryManager& io_queryManager)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), SS_NS, SS_CLASS, "InternalExecute");
    // A binding written on another statement sharing this APD is either whole or not begun.
    AppDescriptor& apd = *m_statement.GetAPD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    QueryExecutor& executor = io_queryManager.GetQueryExecutor();
    // The same manager can be executed repeatedly, so its executor is reset before each run.
    executor.ResetForExecute();
    // The bind offset is taken once, under the APD lock and before Execute, so that the run starts
    // from the offset valid at this call.
    apd.CaptureBindOffset();
    // The last point at which a cancellation stops the statement before the executor starts; it
    // leaves by exception and the locks are released on the way out.
    m_statement.CheckAndThrowCanceledOperation();
    const SQLRETURN returnCode = executor.Execute();
    CompleteExecution(io_queryManager, returnCode);
    return returnCode;
}

// Brings the diagnostics header and the column description in line with the result that the
// execution left behind. It has to run after Execute, because GetCurrentResult is asked for the
// new result.
void StatementState::CompleteExecution(QueryManager& io_queryManager, SQLRETURN in_returnCode)
{
    switch (in_returnCode)
    {
        case SQL_ERROR:
        // Neither code means a completed execution, so there is no new result to describe and the
        // header and columns are left alone.
        case SQL_NEED_DATA:
            return;
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
        // SQL_NO_DATA counts as a completed execution: ODBC uses it, for instance, for a searched
        // update or delete that affected no rows.
        case SQL_NO_DATA:
        {
            DSI::IResult* result = io_queryManager.GetCurrentResult();
            if (nullptr != result)
            {
                m_statement.GetDiagManager().OnNewResult(result);
                m_statement.GetResultDescription().SetColumns(result->GetSelectColumns());
            }
            else
            {
                // Without a result the header and the columns are cleared, so that nothing of an
                // earlier execution can be read as if it belonged to this one.
                m_statement.GetDiagManager().ResetHeader();
                m_statement.GetResultDescription().SetColumns(nullptr);
            }
            return;
        }
        default:
            // Any other return code breaks the contract with the executor and is raised as an
            // internal error.
            QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
}

// The checks that can refuse the call come first. A bad text argument or a transaction that cannot
// begin leaves the earlier query manager in place.
SQLRETURN StatementState::DoPrepare(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), SS_NS, SS_CLASS, "SQLPrepareW");
    const quarn_wstring text = SsText(in_text, in_textLength);
    if (!m_statement.GetParentConnection()->GetTransactionManager().BeginTransaction(&m_statement))
    {
        return SQL_ERROR;
    }
    // The old manager is dropped before the new one is built, so an exception from InternalPrepare
    // leaves the statement without a manager, and the line that marks it as prepared is not
    // reached.
    m_statement.SetQueryManager(nullptr);
    m_statement.SetQueryManager(InternalPrepare(text, false, TaskSupport::Utf8TextOffer::For(in_text)));
    m_statement.SetPrepared(true);
    return SQL_SUCCESS;
}

// A result set leads to StatementState5. A row count, or no result at all, leads to
// StatementState4, so an update ends there even when it changed rows.
AutoPtr<StatementState> StatementState::StateAfterExecution()
{
    QueryManager* queryManager = m_statement.GetQueryManager();
    DSI::IResult* result = (nullptr == queryManager) ? nullptr : queryManager->GetCurrentResult();
    if ((nullptr != result) && (DSI::RESULT_SET == result->GetResultType()))
    {
        return MakeAutoPtr<StatementState5>(m_statement);
    }
    return MakeAutoPtr<StatementState4>(m_statement);
}

// Returns quietly just when the connection property exists, is a 32-bit unsigned value and equals
// 1. A missing property, another type or another number counts as not allowed and raises the error
// that the cursor is still open.
void StatementState::CheckCursorAbandonment()
{
    const DSI::DSIPropertyValue value =
        m_statement.GetDSIStatement()->GetParentConnection()->GetProperty(DSI::DSI_CONN_ALLOW_CURSOR_ABANDONMENT);
    if (!value || (ATTR_UINT32 != value->GetAttributeType()) || (1 != value->GetUInt32Value()))
    {
        Refuse(u"CursorStillOpen");
    }
}

// Runs a catalog function and installs its result as if a query had produced it. Validation comes
// first, so refused arguments leave the earlier query manager in place; once it has been dropped,
// a later failure leaves the statement without one.
void StatementState::DoExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                              const std::vector<Variant>& in_arguments)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_statement.GetLog(), SS_NS, SS_CLASS, "ExecuteCatalogFunction");
    const bool metadataId =
        (SQL_TRUE == m_statement.GetAttributes().GetAttributeData(SQL_ATTR_METADATA_ID).GetUIntNativeValue());
    quarn_int32 id = in_catalogFunctionId;
    // ODBC gives SQLTables special argument patterns that list catalogs, schemas or table types.
    // They do not apply when SQL_ATTR_METADATA_ID is set, because the arguments are then
    // identifiers and not patterns. The size test protects the access to argument 3.
    if ((DSI::DSI_MDT_TABLES == id) && !metadataId && (in_arguments.size() >= 4))
    {
        const quarn_wstring percent(u"%");
        const quarn_wstring empty(u"");
        auto is = [&](size_t in_index, const quarn_wstring& in_text) {
            const quarn_wstring& value = in_arguments[in_index].GetWStringValue();
            // A null argument is not the same as an empty one: null means that no filter was given
            // and must not trigger a special listing.
            return !value.IsNull() && (value == in_text);
        };
        // The arguments are catalog, schema, table and table type. "%", "", "" lists the catalogs
        // and "", "%", "" the schemas, whatever the type is; "", "", "" lists the table types if
        // the type is "%". Anything else remains an ordinary table listing.
        if (is(0, percent) && is(1, empty) && is(2, empty))
        {
            id = DSI::DSI_MDT_CATALOGS;
        }
        else if (is(0, empty) && is(1, percent) && is(2, empty))
        {
            id = DSI::DSI_MDT_SCHEMAS;
        }
        else if (is(0, empty) && is(1, empty) && is(2, empty) && is(3, percent))
        {
            id = DSI::DSI_MDT_TABLE_TYPES;
        }
    }
    // Works with the rewritten id, so a call that became a catalog or schema listing is checked by
    // the rules of that listing and not by those for tables.
    CatalogFunctionUtilities::ValidateParametersForCatalogFunction(m_statement, id, in_arguments, metadataId);
    CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(m_statement, id, in_arguments,
                                                                              metadataId);
    const DSI::DSIMetadataTableId table = CatalogFunctionInfo::GetDSIMetadataTableIdForCatalogFunctionId(id);
    m_statement.SetQueryManager(nullptr);
    DSI::IDataEngine& dataEngine = m_statement.GetDataEngine();
    Connection& connection = *m_statement.GetParentConnection();
    auto infoText = [&](SQLUSMALLINT in_infoType) {
        const std::shared_ptr<const AttributeData> value = connection.GetInfoValue(in_infoType);
        // An info value that is absent or not a string yields an empty text, so the data engine
        // receives a string either way.
        return (value && (ATTR_WSTRING == value->GetAttributeType())) ? value->GetWStringValue() : quarn_wstring(u"");
    };
    const quarn_wstring escape = infoText(SQL_SEARCH_PATTERN_ESCAPE);
    const quarn_wstring quote = infoText(SQL_IDENTIFIER_QUOTE_CHAR);
    m_statement.CheckAndThrowCanceledOperation();
    std::vector<Variant> schemaArguments;
    // The catalog argument has to be replaced for this one table, and in_arguments is constant, so
    // a copy is changed. The other tables use the arguments directly and need no copy.
    if (DSI::DSI_MDT_SCHEMAS == table)
    {
        // The schema list is the current catalog's.
        schemaArguments = in_arguments;
        schemaArguments[0] = Variant(CatalogFunctionUtilities::GetFilterForNullCatalog(id, m_statement, false));
    }
    AutoPtr<DSI::IResult> result = dataEngine.MakeNewMetadataResult(
        table, (DSI::DSI_MDT_SCHEMAS == table) ? schemaArguments : in_arguments, escape, quote, metadataId);
    if (result.IsNull())
    {
        QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
    // The adapter takes over the original result and stands in its place. It has to be wrapped
    // before the columns are read, so that the description shows the adapter's columns.
    if ((DSI::DSI_MDT_STATISTICS == table) && StatisticsResultAdapter::IsNeededByHost())
    {
        result = AutoPtr<DSI::IResult>(new StatisticsResultAdapter(std::move(result)));
    }
    // The columns must be taken before the next line, which moves the result into the query
    // manager and leaves this pointer empty.
    m_statement.GetResultDescription().SetColumns(result->GetSelectColumns());
    m_statement.SetQueryManager(MakeAutoPtr<CatalogQueryManager>(std::move(result), m_statement));
    // The catalog result has replaced whatever was prepared before, so the statement must no
    // longer count as prepared.
    m_statement.SetPrepared(false);
}

StateResult StatementState::DoColAttributeAllFields(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                                    SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                                    SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    // These fields are descriptor fields that a column attribute query does not offer; they are
    // refused before the column number is looked at.
    switch (in_fieldIdentifier)
    {
        case SQL_DESC_DATETIME_INTERVAL_CODE:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        case SQL_DESC_ALLOC_TYPE:
        case SQL_DESC_ARRAY_STATUS_PTR:
        case SQL_DESC_ROWS_PROCESSED_PTR:
            QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidColAttrFieldIdent"));
        default:
            break;
    }
    SQLUSMALLINT field = in_fieldIdentifier;
    ResultDescription& description = m_statement.GetResultDescription();
    // The substitution applies just when a numeric output was given. Without one the requested
    // field is passed on unchanged and the column metadata is not looked up here.
    if ((nullptr != out_numericAttribute) && ((SQL_DESC_LENGTH == field) || (SQL_DESC_OCTET_LENGTH == field))
        && (SQL_DESC_COUNT != field))
    {
        // Lengths of numbers: an approximate number's length is its
        // precision, an exact number's octet length its display size.
        const SqlTypeMetadata& metadata = *description.GetColumn(in_column).GetMetadata();
        // The two cases do not overlap: the length of an exact number and the octet length of an
        // approximate one are passed on as requested.
        if ((SQL_DESC_LENGTH == field) && metadata.IsApproximateNumericType())
        {
            field = SQL_DESC_PRECISION;
        }
        else if ((SQL_DESC_OCTET_LENGTH == field) && metadata.IsExactNumericType())
        {
            field = SQL_DESC_DISPLAY_SIZE;
        }
    }
    description.GetAttribute(in_column, field, out_characterAttribute, in_bufferLength, out_stringLength,
                             out_numericAttribute);
    return StateResult();
}

// For states that can answer how many columns there are but nothing about a single column. Any
// other field is refused, and either output pointer may be null.
StateResult StatementState::DoColAttributeOnlyCount(SQLUSMALLINT in_fieldIdentifier, SQLSMALLINT* out_stringLength,
                                                    SQLLEN* out_numericAttribute)
{
    if (SQL_DESC_COUNT != in_fieldIdentifier)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = 4;
    }
    if (nullptr != out_numericAttribute)
    {
        *out_numericAttribute = m_statement.GetResultDescription().GetCount();
    }
    return StateResult();
}

StateResult StatementState::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    Refuse(u"FuncSeqErr");
}

void StatementState::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    Refuse(u"FuncSeqErr");
}

// Supplying parameter data makes sense just while an execution waits for it, so the shared answer
// here and in SQLPutData is a sequence error.
StateResult StatementState::SQLParamData(SQLPOINTER*)
{
    Refuse(u"FuncSeqErr");
}

StateResult StatementState::SQLPutData(SQLPOINTER, SQLLEN)
{
    Refuse(u"FuncSeqErr");
}

// Asks whether a converter exists for the pair without creating one. The C and SQL type codes are
// first mapped to internal types, since the converter factory is keyed by those.
bool StatementState::CanConvertCToSql(DSI::IConnection& in_connection, SQLSMALLINT in_cType, SQLSMALLINT in_sqlType)
{
    // SQL_C_DEFAULT leaves the choice of the C type to the driver, based on the SQL type, so there
    // is no pair to test. The SQL type is not examined on this path.
    if (SQL_C_DEFAULT == in_cType)
    {
        return true;
    }
    const TypeConversionInfo* info = in_connection.GetTypeConversionInfo();
    const TypeConversionInfo& conversions = (nullptr != info) ? *info : TypeConversionInfo::GetDefaultInstance();
    const TDWType cId = conversions.GetTDWTypeForCType(in_cType);
    const TDWType sqlId = conversions.GetTDWTypeForSqlType(in_sqlType);
    // A code that the conversion table does not know has no internal type, and therefore no
    // converter can be looked up for it.
    if ((TDW_SQL_NOTYPE == cId) || (TDW_SQL_NOTYPE == sqlId))
    {
        return false;
    }
    SqlConverterFactory* factory = in_connection.GetSqlConverterFactory();
    return (nullptr != factory) && (nullptr != factory->GetCToSqlCreator(cId, sqlId));
}

// A null data pointer means unbind. The checks of C type and buffer length are skipped for it, but
// the column number is tested either way.
void StatementState::SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_data,
                                SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    if (0 == in_column)
    {
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"BookmarkColumnNotSupported"));
    }
    DSI::IConnection* dsiConnection = m_statement.GetParentConnection()->GetDSIConnection();
    const TypeConversionInfo* info = dsiConnection->GetTypeConversionInfo();
    const TypeConversionInfo& conversions = (nullptr != info) ? *info : TypeConversionInfo::GetDefaultInstance();
    if ((nullptr != in_data) && !conversions.IsSupportedCType(in_cType))
    {
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"SqlCTypeNotSupported"));
    }
    if ((nullptr != in_data) && (in_bufferLength < 0))
    {
        // A negative length would let a converter write without bound.
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    AppDescriptor* ard = m_statement.GetARD();
    QUARN_ASSERT(ard);
    const quarn_int64 maxColumns = m_statement.GetParentConnection()->GetInfoIntegerValue(SQL_MAX_COLUMNS_IN_SELECT, 0);
    // A maximum of 0 means that the data source states no limit, so the test is skipped. With a
    // maximum of 100, column 100 is accepted and 101 refused.
    if ((0 != static_cast<quarn_uint16>(maxColumns)) && (in_column > static_cast<quarn_uint16>(maxColumns)))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"InvalidDescIndex"));
    }
    if (nullptr == in_data)
    {
        ard->DropRecord(static_cast<SQLSMALLINT>(in_column));
        return;
    }
    try
    {
        // SQLBindCol has one pointer for both purposes, so it is stored as the length pointer and
        // as the indicator pointer.
        ard->BindRecord(in_column, in_cType, in_bufferLength, in_data, in_lengthOrIndicator, in_lengthOrIndicator);
    }
    catch (...)
    {
        // A record that was written in part must not be used by a later fetch, so it is removed.
        // An earlier binding of the same column is lost with it.
        ard->DropRecord(static_cast<SQLSMALLINT>(in_column));
        throw;
    }
}

namespace
{
/// The largest leading precision of an SQL interval: its fields hold nine digits.
constexpr SQLULEN MAX_INTERVAL_LEADING_PRECISION = 9;

/// The leading precision that an interval's column size leaves after its
/// further fields and, with seconds, the point and the seconds precision
/// already set in the metadata: HY104 when nothing is left for it. A size
/// beyond nine leading digits gives nine.
SQLLEN LeadingPrecisionOfColumnSize(const SqlTypeMetadata& in_metadata, SQLULEN in_columnSize)
{
    // The column size of the type at leading precision 0 is the room of everything but the leading field.
    const SQLULEN others = in_metadata.GetColumnSize(quarn_uint32{0}) - in_metadata.GetLengthOrIntervalPrecision();
    // The test also protects the unsigned subtraction below, which would wrap to a huge number if
    // the column size were smaller than others.
    if (in_columnSize <= others)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_PRECISION_OR_SCALE, SUPPORT_ERROR, u"InvalidLeadingPrecision"));
    }
    // If others is 6, a column size of 8 leaves 2 leading digits, a size of 6 is refused above,
    // and a size of 20 leaves 14, which is cut to 9.
    return static_cast<SQLLEN>(std::min(in_columnSize - others, MAX_INTERVAL_LEADING_PRECISION));
}
}

// Works in two phases. All checks that need the arguments alone come first and change nothing.
// Then, under both descriptor locks, the application side is written to the APD and the SQL side
// to the IPD, and a failure there drops records that this call added.
void StatementState::SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_ioType, SQLSMALLINT in_cType,
                                      SQLSMALLINT in_sqlType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                      SQLPOINTER in_value, SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    DSI::IConnection* dsiConnection = m_statement.GetParentConnection()->GetDSIConnection();
    const TypeConversionInfo* info = dsiConnection->GetTypeConversionInfo();
    const TypeConversionInfo& conversions = (nullptr != info) ? *info : TypeConversionInfo::GetDefaultInstance();
    if (0 == in_parameter)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"InvalidDescIndex"));
    }
    if (!conversions.IsSupportedCType(in_cType))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_APP_BUFFER_TYPE, ODBC_ERROR, u"SqlCTypeNotSupported"));
    }
    if (!conversions.IsSupportedSQLType(in_sqlType))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_SQL_DATA_TYPE, ODBC_ERROR, u"SqlTypeNotSupported"));
    }
    // Runs after the separate type checks, so an unknown type gets its own diagnostic and this one
    // is left for two known types that cannot be converted into each other.
    if (!CanConvertCToSql(*dsiConnection, in_cType, in_sqlType))
    {
        QUARN_THROW(ErrorException(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, ODBC_ERROR, u"DataConvNotSupported"));
    }
    // A pure output parameter with a positive buffer length promises room for data, but a null
    // pointer gives nowhere to write it.
    if ((SQL_PARAM_OUTPUT == in_ioType) && (nullptr == in_value) &&
        ((SQL_C_CHAR == in_cType) || (SQL_C_BINARY == in_cType)) && (in_bufferLength > 0))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidArgumentValue"));
    }
    if (in_bufferLength < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }

    // The upper limit is SHRT_MAX because the size is narrowed to an SQLSMALLINT below, where
    // 32768 would turn negative. A size of 5 with 2 decimal digits passes; 5 with 7 is refused.
    if ((SQL_DECIMAL == in_sqlType) || (SQL_NUMERIC == in_sqlType))
    {
        // The column size is the precision, at least one digit, and the
        // decimal digits the scale, from none up to the precision. Refused
        // before any record changes, so an earlier binding stays whole.
        if ((in_columnSize < 1) || (in_columnSize > static_cast<SQLULEN>(SHRT_MAX)) || (in_decimalDigits < 0) ||
            (static_cast<SQLULEN>(in_decimalDigits) > in_columnSize))
        {
            QUARN_THROW(ErrorException(
                DIAG_INVALID_PRECISION_OR_SCALE, ODBC_ERROR, u"InvalidExactNumericSize",
                std::vector<quarn_wstring>{NumberConverter::ConvertUInt64ToWString(in_columnSize),
                                           NumberConverter::ConvertInt32ToWString(in_decimalDigits)}));
        }
    }

    AppDescriptor* apd = m_statement.GetAPD();
    ImplParamDescriptor* ipd = m_statement.GetIPD();
    QUARN_ASSERT(apd && ipd);
    CriticalSectionLock apdLock(apd->GetLock());
    CriticalSectionLock ipdLock(ipd->GetLock());
    // Both counts are read under the locks, so a difference found in the catch block can come from
    // this call alone.
    const SQLSMALLINT apdCount = apd->GetHeader().GetCount();
    const SQLSMALLINT ipdCount = ipd->GetHeader().GetCount();
    try
    {
        AppDescriptorRecord& appRecord = apd->GetOrCreateRecord(in_parameter);
        // Pointer fields are handed over as the value itself, while the numeric fields below are
        // passed by the address of a local variable.
        appRecord.SetField(SQL_DESC_OCTET_LENGTH_PTR, in_lengthOrIndicator);
        appRecord.SetField(SQL_DESC_INDICATOR_PTR, in_lengthOrIndicator);
        SQLSMALLINT cType = in_cType;
        appRecord.SetField(SQL_DESC_CONCISE_TYPE, &cType);
        SQLLEN bufferLength = in_bufferLength;
        appRecord.SetField(SQL_DESC_OCTET_LENGTH, &bufferLength);

        ImplParamDescriptorRecord& implRecord = ipd->GetOrCreateRecord(in_parameter);
        SQLSMALLINT sqlType = in_sqlType;
        // The type has to be set before the metadata is consulted, because the branches below
        // choose the remaining fields by that type.
        implRecord.SetField(SQL_DESC_CONCISE_TYPE, &sqlType, 0);
        SQLSMALLINT ioType = in_ioType;
        implRecord.SetField(SQL_DESC_PARAMETER_TYPE, &ioType, 0);

        const SqlTypeMetadata& metadata = implRecord.GetMetadata();
        SQLSMALLINT precision = static_cast<SQLSMALLINT>(in_columnSize);
        SQLSMALLINT digits = in_decimalDigits;
        // Column size and decimal digits mean different things for each type family. Characters
        // and binaries take the size as length, exact numbers use both as precision and scale, and
        // times use just the digits as seconds precision. A type that matches no branch ignores
        // both.
        if (metadata.IsCharacterOrBinaryType())
        {
            SQLULEN length = in_columnSize;
            // The length is passed at the full SQLULEN width; the narrowed precision variable
            // would cut long character or binary sizes.
            implRecord.SetField(SQL_DESC_LENGTH, &length, 0);
        }
        else if (metadata.IsExactNumericType())
        {
            implRecord.SetField(SQL_DESC_PRECISION, &precision, 0);
            implRecord.SetField(SQL_DESC_SCALE, &digits, 0);
        }
        else if (metadata.IsIntegerType())
        {
            SqlCDataTypeUtilities* cUtilities = dsiConnection->GetSqlCDataTypeUtilities();
            // The sign is taken from the C type just for input parameters bound to an integer C
            // type. SQL_C_ULONG bound to SQL_INTEGER, for example, makes the parameter unsigned;
            // with a character C type the field is left as it is.
            if ((SQL_PARAM_INPUT == in_ioType) && (nullptr != cUtilities) && cUtilities->IsIntegerType(in_cType))
            {
                SQLSMALLINT isUnsigned = cUtilities->IsUnsignedType(in_cType) ? SQL_TRUE : SQL_FALSE;
                implRecord.SetField(SQL_DESC_UNSIGNED, &isUnsigned, 0);
            }
        }
        else if (metadata.IsApproximateNumericType())
        {
            implRecord.SetField(SQL_DESC_PRECISION, &precision, 0);
        }
        else if (metadata.IsTimeOrTimestampType())
        {
            implRecord.SetField(SQL_DESC_PRECISION, &digits, 0);
        }
        else if (metadata.IsIntervalType())
        {
            if ((SQL_INTERVAL_SECOND == in_sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
                (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType))
            {
                // Must come before the leading precision is computed, since that computation reads
                // the seconds precision back through the metadata reference. The interval types
                // without seconds have no such field.
                implRecord.SetField(SQL_DESC_PRECISION, &digits, 0);
            }
            SQLLEN leading = LeadingPrecisionOfColumnSize(metadata, in_columnSize);
            implRecord.SetField(SQL_DESC_DATETIME_INTERVAL_PRECISION, &leading, 0);
        }
        // The binding is complete only once the data pointer is set.
        appRecord.SetField(SQL_DESC_DATA_PTR, in_value);
    }
    catch (...)
    {
        // A changed count shows that this call extended the descriptor. If the APD held 2 records
        // and binding parameter 3 fails, the count is 3 and record 3 is dropped. A record within
        // the old count is not removed.
        if (apd->GetHeader().GetCount() != apdCount)
        {
            apd->DropRecord(static_cast<SQLSMALLINT>(in_parameter));
        }
        // The IPD is judged by its own count, because the failure may have come after the APD
        // record was created but before the IPD record was.
        if (ipd->GetHeader().GetCount() != ipdCount)
        {
            ipd->DropRecord(static_cast<SQLSMALLINT>(in_parameter));
        }
        throw;
    }
}
