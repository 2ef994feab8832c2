// The statement functions' bodies.  The task-capable ones go to the
// dispatcher, which runs them at once or posts them to the thread pool; the
// others run on the caller's thread.  Executions and catalog functions go
// through the connection, which takes its lock first.
#include "ODBC/CInterface/CInterfaceStatement.h"

#include <array>
#include <cxxabi.h>
#include <vector>

#include "DSI/Client/DSIMetadataTypes.h"
#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/CInterface/TaskCall.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/CatalogTasks.h"
#include "ODBC/Task/StatementTasks.h"
#include "quarn_trace.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"
#include "Support/Variant.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

// Decides whether setting an attribute must be turned away because a task still belongs to the
// statement. A true result means the refusal has already been made on the statement through
// RefuseUnderTask, so the caller only has to return SQL_ERROR; false means nothing was touched and
// the attribute may be set.
bool CInterfaceStatement::IsRefusedUnderTask(Statement& in_statement, SQLINTEGER in_attribute)
{
    // The lock is taken in every mode: a statement must not change under a task a worker runs.
    CriticalSectionLock lock(in_statement.GetContainerLock());
    // Both conditions are needed for a refusal: a statement that has a task but no asynchronous
    // mode gets false here, just like one with no task at all.
    if ((nullptr == in_statement.GetTask()) || !in_statement.IsAsyncEnabled())
    {
        return false;
    }
    // The switch only picks which refusal is given, since from here on the answer is true either
    // way. On a prepared statement with a task, SQL_ATTR_CURSOR_TYPE gets the AttrCantBeSetNow
    // error; the same attribute on an unprepared statement, or SQL_ATTR_QUERY_TIMEOUT on either,
    // gets the general refusal at the end.
    switch (in_attribute)
    {
        case SQL_ATTR_CURSOR_SENSITIVITY:
        case SQL_ATTR_CURSOR_SCROLLABLE:
        case SQL_ATTR_CURSOR_TYPE:
        case SQL_ATTR_CONCURRENCY:
        case SQL_ATTR_SIMULATE_CURSOR:
        case SQL_ATTR_USE_BOOKMARKS:
            // These six attributes shape the cursor that a prepared statement will open, so being
            // prepared is reason enough for an error of their own. If it isn't prepared, the break
            // leads to the general refusal, not to an acceptance.
            if (in_statement.IsPrepared())
            {
                in_statement.RefuseUnderTask(ErrorException(DIAG_ATTR_CANT_BE_SET_NOW, ODBC_ERROR, u"AttrCantBeSetNow"));
                return true;
            }
            break;
        default:
            break;
    }
    in_statement.RefuseUnderTask();
    return true;
}

// Reading an attribute does no task check, unlike setting one. The lambda may capture the
// parameters by reference because it runs on the caller's thread, before this function returns.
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
    // The lambda spells out its return type because SQL_ERROR is a plain int literal; without it,
    // the two returns would have to deduce to the same type by themselves. A handle that can't be
    // used is dealt with by HandleCall, so the lambda always has a real Statement to work on.
    return HandleCall::Run<Statement>("SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) -> SQLRETURN {
        // The refusal has to be settled before the statement's own setter is called, since that
        // call would already change the attribute.
        if (IsRefusedUnderTask(io_statement, in_attribute))
        {
            return SQL_ERROR;
        }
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

SQLRETURN CInterfaceStatement::SQLPrepareW(SQLHSTMT in_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    // The braced list fills the task's Arguments in field order, so it must follow the order in
    // which that struct declares them. The length goes in as the application gave it, SQL_NTS
    // included.
    return TaskCall::Run<SQLPrepareTask<1>>("SQLPrepareW", in_statement, {in_text, in_textLength});
}

SQLRETURN CInterfaceStatement::SQLExecDirectW(SQLHSTMT in_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return TaskCall::Run<SQLExecDirectTask<1>>("SQLExecDirectW", in_statement, {in_text, in_textLength});
}

SQLRETURN CInterfaceStatement::SQLExecute(SQLHSTMT in_statement)
{
    // The empty braces still build an Arguments object: the call takes nothing but its handle, yet
    // it goes through the same dispatcher path as the calls that have parameters.
    return TaskCall::Run<SQLExecuteTask>("SQLExecute", in_statement, {});
}

SQLRETURN CInterfaceStatement::SQLNumResultCols(SQLHSTMT in_statement, SQLSMALLINT* out_count)
{
    // If the task is posted instead of run at once, the count can be written after this function
    // has returned. As ODBC asks of asynchronous calls, the application must keep the pointer
    // valid until the call is reported finished.
    return TaskCall::Run<SQLNumResultColsTask>("SQLNumResultCols", in_statement, {out_count});
}

SQLRETURN CInterfaceStatement::SQLNumParams(SQLHSTMT in_statement, SQLSMALLINT* out_count)
{
    return TaskCall::Run<SQLNumParamsTask>("SQLNumParams", in_statement, {out_count});
}

SQLRETURN CInterfaceStatement::SQLDescribeColW(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLWCHAR* out_name,
                                               SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                               SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                               SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    // Four of these outputs are SQLSMALLINT pointers (name length, data type, decimal digits,
    // nullable), so swapping two of them would still compile and would put a value into the wrong
    // variable. Keep the list in step with the fields of the task's Arguments.
    return TaskCall::Run<SQLDescribeColTask<1>>("SQLDescribeColW", in_statement,
                                                {in_column, out_name, in_bufferLength, out_nameLength, out_dataType,
                                                 out_columnSize, out_decimalDigits, out_nullable});
}

SQLRETURN CInterfaceStatement::SQLColAttributeW(SQLHSTMT in_statement, SQLUSMALLINT in_column,
                                                SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                                SQLLEN* out_numericAttribute)
{
    // Both outputs are always handed on, the character buffer with its length and the numeric
    // pointer; nothing is chosen here by the field identifier.
    return TaskCall::Run<SQLColAttributeTask<1>>("SQLColAttributeW", in_statement,
                                                 {in_column, in_fieldIdentifier, out_characterAttribute,
                                                  in_bufferLength, out_stringLength, out_numericAttribute});
}

// Asks the statement for its row count on the caller's thread, but first gives the output a
// defined value when the handle names no statement. In that case the lambda has no Statement to
// run on and could not write it.
SQLRETURN CInterfaceStatement::SQLRowCount(SQLHSTMT in_statement, SQLLEN* out_rowCount)
{
    SQLRETURN refused = SQL_ERROR;
    // This comes first because the lookup below goes to the driver instance directly instead of
    // through HandleCall. When the call is refused, the output is left as it was.
    if (HandleCall::IsRefused("SQLRowCount", refused))
    {
        return refused;
    }
    // An unknown handle leaves -1 in the output, which is ODBC's value for a row count that isn't
    // available. The call still goes on to HandleCall::Run, which settles the return code. For a
    // known handle nothing is written here, and a null output pointer skips the lookup altogether.
    if ((nullptr != out_rowCount) &&
        (nullptr == Driver::GetInstanceUnlocked()->GetStatement(in_statement)))
    {
        *out_rowCount = -1;
    }
    return HandleCall::Run<Statement>("SQLRowCount", SQL_API_SQLROWCOUNT, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLRowCount(out_rowCount); });
}

SQLRETURN CInterfaceStatement::SQLFetch(SQLHSTMT in_statement)
{
    return TaskCall::Run<SQLFetchTask>("SQLFetch", in_statement, {});
}

SQLRETURN CInterfaceStatement::SQLFetchScroll(SQLHSTMT in_statement, SQLSMALLINT in_orientation, SQLLEN in_offset)
{
    // The offset is passed on for every orientation, even those such as SQL_FETCH_NEXT for which
    // ODBC ignores it.
    return TaskCall::Run<SQLFetchScrollTask>("SQLFetchScroll", in_statement, {in_orientation, in_offset});
}

SQLRETURN CInterfaceStatement::SQLGetData(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLSMALLINT in_targetType,
                                          SQLPOINTER out_value, SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator)
{
    // Supplies the calling thread's own slot. A caller that already has its slot can use the other
    // overload and skip this lookup.
    return SQLGetData(CallSlots::Mine(), in_statement, in_column, in_targetType, out_value, in_bufferLength,
                      out_lengthOrIndicator);
}

// Reads column data in one of two ways: as a task when the driver allows SQLGetData to be
// asynchronous, otherwise directly on this thread. The direct way does by hand what the shared
// call helpers do for other functions: refusal check, handle lookup, lock, busy checks and the
// exception barrier. A change to those steps elsewhere may therefore need its counterpart here.
SQLRETURN CInterfaceStatement::SQLGetData(CallSlots::Slot& io_slot, SQLHSTMT in_statement, SQLUSMALLINT in_column,
                                          SQLSMALLINT in_targetType, SQLPOINTER out_value, SQLLEN in_bufferLength,
                                          SQLLEN* out_lengthOrIndicator)
{
    if (SQLRETURN refused = SQL_ERROR; HandleCall::IsRefused("SQLGetData", refused))
    {
        return refused;
    }
    // This is a driver-wide setting, not one of the statement's. When it is on, the slot stays
    // unused and the dispatcher takes care of the handle.
    if (Driver::IsSqlGetDataAsyncAllowed())
    {
        return TaskCall::Run<SQLGetDataTask>("SQLGetData", in_statement,
                                             {in_column, in_targetType, out_value, in_bufferLength,
                                              out_lengthOrIndicator});
    }
    // The hottest path: no trace and no events, one lock, and the call held
    // through the thread's slot rather than counted on the statement.
    FPExceptionDisabler masking;
    // Declared outside the try block so that it outlives the lock taken inside: the container lock
    // is released first, while the statement is still held. Reversing that order could let the
    // statement go away while its lock is still being released.
    const HandleUse<Statement> statement = Driver::GetInstanceUnlocked()->UseStatementBrief(in_statement, io_slot);
    // An empty use means that the handle names no usable statement. There is then no object to put
    // a diagnostic record on, so the return code alone tells the application.
    if (!statement)
    {
        return SQL_INVALID_HANDLE;
    }
    try
    {
        // Held in every mode, so that no other call runs on the statement meanwhile.
        CriticalSectionLock lock(statement->GetContainerLock());
        // Any task refuses the read here, whether or not asynchronous mode is on, which is
        // stricter than the test in IsRefusedUnderTask. It must be checked under the lock, or a
        // task could be set between the check and the read.
        if (nullptr != statement->GetTask())
        {
            return statement->RefuseUnderTask();
        }
        if (statement->IsOperationExecutingSynchronously()) [[unlikely]]
        {
            // Another thread's execution, fetch or catalog call is still
            // running on the statement (a driver manager that passes calls
            // straight through lets it reach here): refused, not waited for,
            // since that call may wait on a node for as long as it likes.
            // The refusal's record is its own: the running call's stay.
            return statement->RefuseBesideSynchronousCall();
        }
        // The result is computed before the lock goes out of scope, so the whole read, including
        // the writes to the application's buffers, happens with the container lock held.
        return statement->SQLGetData(in_column, in_targetType, out_value, in_bufferLength, out_lengthOrIndicator);
    }
    catch (const abi::__forced_unwind&)
    {
        // The read holds no cancellation off (its primitives do): should a
        // cancel act inside it all the same, its thread unwinds out of the
        // driver, freeing what the call holds, rather than end the process.
        throw;
    }
    catch (...)
    {
        // No C++ exception may cross the C interface, so whatever else the read throws is logged
        // and becomes SQL_ERROR. This handler has to stay behind the one for forced unwinding: it
        // would match that exception too, and swallowing a thread cancellation ends the process.
        CInterface::LogODBCApiException(SQL_HANDLE_STMT, in_statement, "SQLGetData");
        return SQL_ERROR;
    }
}

SQLRETURN CInterfaceStatement::SQLMoreResults(SQLHSTMT in_statement)
{
    return TaskCall::Run<SQLMoreResultsTask>("SQLMoreResults", in_statement, {});
}

SQLRETURN CInterfaceStatement::SQLCloseCursor(SQLHSTMT in_statement)
{
    return HandleCall::Run<Statement>("SQLCloseCursor", SQL_API_SQLCLOSECURSOR, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLCloseCursor(); });
}

SQLRETURN CInterfaceStatement::SQLCancel(SQLHSTMT in_statement)
{
    // No container lock: a cancel reaches a call that runs on another thread or on a worker.
    return HandleCall::Run<Statement>("SQLCancel", SQL_API_SQLCANCEL, in_statement,
                                      [&](Statement& io_statement) { return CancelStatement(io_statement); });
}

// Cancels whatever the statement has under way, trying the cheap case first. The order matters:
// the diagnostics are switched to the cancel before anything is ended, then a task that hasn't
// started is taken out of the queue, and only if there was none does the statement's own cancel
// run.
SQLRETURN CInterfaceStatement::CancelStatement(Statement& io_statement)
{
    // The cancel is the latest call now, not an earlier refusal: its own
    // records (none) are read until a call collects the task.
    io_statement.ShowCancelAsLatestCall();
    // A task still queued would start later and forget the cancel: it ends here instead.
    if (io_statement.CancelQueuedTask())
    {
        // Ending the queued task is the whole cancel, as nothing has started running that would
        // need to be interrupted. Statement::SQLCancel is therefore not called.
        return SQL_SUCCESS;
    }
    // Reached when no queued task was ended, for instance because a worker has already begun it or
    // because the call runs synchronously on another thread.
    return io_statement.SQLCancel();
}

namespace CInterfaceStatementDetail
{
    // The common last step of the catalog functions that take names: adds the application's
    // encoding to the filled arguments and dispatches the task. T can't be deduced from
    // T::Arguments, so callers name it, and the parameter is a true rvalue reference: a named
    // Arguments object has to be passed with std::move.
    template <typename T>
    SQLRETURN CisCatalog(const char* in_name, SQLHSTMT in_statement, typename T::Arguments&& io_arguments)
    {
        // Must come before Run, which hands the arguments to the task. Whatever the caller left in
        // m_encoding is overwritten, so callers don't set it.
        io_arguments.m_encoding = NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_STMT, in_statement);
        return TaskCall::Run<T>(in_name, in_statement, io_arguments);
    }

    // Pairs each name with its length by position. COUNT has to be given explicitly, because a
    // braced list can't deduce it. Too many entries fail to compile, but too few do not: the
    // missing ones become null or zero, so count both lists when changing a call.
    template <typename T, typename TChar, int COUNT>
    typename T::Arguments CisTexts(const std::array<TChar*, COUNT>& in_texts,
                                   const std::array<SQLSMALLINT, COUNT>& in_lengths)
    {
        typename T::Arguments arguments;
        for (int i = 0; i < COUNT; ++i)
        {
            // Nothing is checked or measured here. A null catalog of length 0 followed by a schema
            // with SQL_NTS gives m_text[0] null, m_length[0] 0 and m_length[1] -3, which the task
            // has to interpret.
            arguments.m_text[i] = in_texts[i];
            arguments.m_length[i] = in_lengths[i];
        }
        return arguments;
    }
}

using namespace CInterfaceStatementDetail;

SQLRETURN CInterfaceStatement::SQLTablesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                          SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                          SQLSMALLINT in_tableLength, SQLWCHAR* in_tableType,
                                          SQLSMALLINT in_tableTypeLength)
{
    // Slots 0 to 2 hold catalog, schema and table, as in the other table functions below; slot 3
    // holds the table type list.
    return CisCatalog<SQLTablesTask<1>>(
        "SQLTablesW", in_statement,
        CisTexts<SQLTablesTask<1>, SQLWCHAR, 4>({in_catalog, in_schema, in_table, in_tableType},
                                                 {in_catalogLength, in_schemaLength, in_tableLength,
                                                  in_tableTypeLength}));
}

SQLRETURN CInterfaceStatement::SQLColumnsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                           SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                           SQLSMALLINT in_tableLength, SQLWCHAR* in_column,
                                           SQLSMALLINT in_columnLength)
{
    // Differs from SQLTablesW in slot 3, which carries the column name here. The length list must
    // keep the same order as the texts.
    return CisCatalog<SQLColumnsTask<1>>(
        "SQLColumnsW", in_statement,
        CisTexts<SQLColumnsTask<1>, SQLWCHAR, 4>({in_catalog, in_schema, in_table, in_column},
                                                  {in_catalogLength, in_schemaLength, in_tableLength,
                                                   in_columnLength}));
}

SQLRETURN CInterfaceStatement::SQLPrimaryKeysW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                               SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                               SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                               SQLSMALLINT in_tableLength)
{
    return CisCatalog<SQLPrimaryKeysTask<1>>(
        "SQLPrimaryKeysW", in_statement,
        CisTexts<SQLPrimaryKeysTask<1>, SQLWCHAR, 3>({in_catalog, in_schema, in_table},
                                                      {in_catalogLength, in_schemaLength, in_tableLength}));
}

SQLRETURN CInterfaceStatement::SQLGetTypeInfoW(SQLHSTMT in_statement, SQLSMALLINT in_dataType)
{
    // No names are passed, so this goes straight to TaskCall without CisCatalog and leaves the
    // encoding unset.
    SQLGetTypeInfoTask::Arguments arguments;
    arguments.m_dataType = in_dataType;
    return TaskCall::Run<SQLGetTypeInfoTask>("SQLGetTypeInfoW", in_statement, arguments);
}

SQLRETURN CInterfaceStatement::SQLStatisticsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                              SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                              SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                              SQLSMALLINT in_tableLength, SQLUSMALLINT in_unique,
                                              SQLUSMALLINT in_reserved)
{
    // Filled by hand because these Arguments carry two values besides the texts, and CisTexts sets
    // only texts and lengths. Slot i of m_text always belongs with slot i of m_length.
    SQLStatisticsTask<1>::Arguments arguments;
    arguments.m_text[0] = in_catalog;
    arguments.m_length[0] = in_catalogLength;
    arguments.m_text[1] = in_schema;
    arguments.m_length[1] = in_schemaLength;
    arguments.m_text[2] = in_table;
    arguments.m_length[2] = in_tableLength;
    // Neither value is checked at this level; both reach the task exactly as the application gave
    // them.
    arguments.m_unique = in_unique;
    arguments.m_reserved = in_reserved;
    return CisCatalog<SQLStatisticsTask<1>>("SQLStatisticsW", in_statement, std::move(arguments));
}

SQLRETURN CInterfaceStatement::SQLSpecialColumnsW(SQLHSTMT in_statement, SQLUSMALLINT in_identifierType,
                                                  SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                                  SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                                  SQLSMALLINT in_tableLength, SQLUSMALLINT in_scope,
                                                  SQLUSMALLINT in_nullable)
{
    SQLSpecialColumnsTask<1>::Arguments arguments;
    arguments.m_text[0] = in_catalog;
    arguments.m_length[0] = in_catalogLength;
    arguments.m_text[1] = in_schema;
    arguments.m_length[1] = in_schemaLength;
    arguments.m_text[2] = in_table;
    arguments.m_length[2] = in_tableLength;
    // The identifier type comes first in the ODBC signature but has a field of its own, so the
    // names still start at slot 0 as in the other catalog functions.
    arguments.m_identifierType = in_identifierType;
    arguments.m_scope = in_scope;
    arguments.m_nullable = in_nullable;
    return CisCatalog<SQLSpecialColumnsTask<1>>("SQLSpecialColumnsW", in_statement, std::move(arguments));
}

SQLRETURN CInterfaceStatement::SQLForeignKeysW(SQLHSTMT in_statement, SQLWCHAR* in_pkCatalog,
                                               SQLSMALLINT in_pkCatalogLength, SQLWCHAR* in_pkSchema,
                                               SQLSMALLINT in_pkSchemaLength, SQLWCHAR* in_pkTable,
                                               SQLSMALLINT in_pkTableLength, SQLWCHAR* in_fkCatalog,
                                               SQLSMALLINT in_fkCatalogLength, SQLWCHAR* in_fkSchema,
                                               SQLSMALLINT in_fkSchemaLength, SQLWCHAR* in_fkTable,
                                               SQLSMALLINT in_fkTableLength)
{
    // The primary key table takes slots 0 to 2 and the foreign key table slots 3 to 5, so
    // in_fkTable ends up in m_text[5] with its length in m_length[5]. All six texts have the same
    // type, so swapping the two halves would compile and silently turn the question round.
    return CisCatalog<SQLForeignKeysTask<1>>(
        "SQLForeignKeysW", in_statement,
        CisTexts<SQLForeignKeysTask<1>, SQLWCHAR, 6>(
            {in_pkCatalog, in_pkSchema, in_pkTable, in_fkCatalog, in_fkSchema, in_fkTable},
            {in_pkCatalogLength, in_pkSchemaLength, in_pkTableLength, in_fkCatalogLength, in_fkSchemaLength,
             in_fkTableLength}));
}

SQLRETURN CInterfaceStatement::SQLTablePrivilegesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                                   SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                                   SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                                   SQLSMALLINT in_tableLength)
{
    return CisCatalog<SQLTablePrivilegesTask<1>>(
        "SQLTablePrivilegesW", in_statement,
        CisTexts<SQLTablePrivilegesTask<1>, SQLWCHAR, 3>({in_catalog, in_schema, in_table},
                                                          {in_catalogLength, in_schemaLength, in_tableLength}));
}

SQLRETURN CInterfaceStatement::SQLColumnPrivilegesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                                    SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                                    SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                                    SQLSMALLINT in_tableLength, SQLWCHAR* in_column,
                                                    SQLSMALLINT in_columnLength)
{
    return CisCatalog<SQLColumnPrivilegesTask<1>>(
        "SQLColumnPrivilegesW", in_statement,
        CisTexts<SQLColumnPrivilegesTask<1>, SQLWCHAR, 4>({in_catalog, in_schema, in_table, in_column},
                                                           {in_catalogLength, in_schemaLength, in_tableLength,
                                                            in_columnLength}));
}

SQLRETURN CInterfaceStatement::SQLProceduresW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                              SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                              SQLSMALLINT in_schemaLength, SQLWCHAR* in_procedure,
                                              SQLSMALLINT in_procedureLength)
{
    // Slot 2, the table in the functions above, holds the procedure name here.
    return CisCatalog<SQLProceduresTask<1>>(
        "SQLProceduresW", in_statement,
        CisTexts<SQLProceduresTask<1>, SQLWCHAR, 3>({in_catalog, in_schema, in_procedure},
                                                     {in_catalogLength, in_schemaLength, in_procedureLength}));
}

SQLRETURN CInterfaceStatement::SQLProcedureColumnsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                                    SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                                    SQLSMALLINT in_schemaLength, SQLWCHAR* in_procedure,
                                                    SQLSMALLINT in_procedureLength, SQLWCHAR* in_column,
                                                    SQLSMALLINT in_columnLength)
{
    // Slot 2 is the procedure and slot 3 the column, matching the order of the lengths.
    return CisCatalog<SQLProcedureColumnsTask<1>>(
        "SQLProcedureColumnsW", in_statement,
        CisTexts<SQLProcedureColumnsTask<1>, SQLWCHAR, 4>({in_catalog, in_schema, in_procedure, in_column},
                                                           {in_catalogLength, in_schemaLength, in_procedureLength,
                                                            in_columnLength}));
}
