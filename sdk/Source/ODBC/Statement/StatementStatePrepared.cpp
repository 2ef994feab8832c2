// S2 and S3's answers: executing the prepared statement (S4, S5 or the
// need-data states), re-preparing, direct execution and catalog functions,
// and the prepared state chosen by whether the statement has columns.
#include "ODBC/Statement/StatementStatePrepared.h"
#include <algorithm>

#include "DSI/Core/IDriver.h"
#include "DSI/Core/IResult.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStateExecuted.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace StatementStatePreparedDetail
{
    /// The SQL_CURSOR_COMMIT_BEHAVIOR or SQL_CURSOR_ROLLBACK_BEHAVIOR of the
    /// connection; an unknown completion type is refused.
    quarn_int64 SpCursorBehaviour(Statement& in_statement, SQLSMALLINT in_completionType)
    {
        if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, Quarn::ODBC::ODBC_ERROR, u"InvalidTransType"));
        }
        // Each completion type has its own setting, so on one connection a commit may keep the
        // prepared statement while a rollback deletes it.
        return in_statement.GetParentConnection()->GetInfoIntegerValue(
            (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR,
            SQL_CB_CLOSE);
    }
}

// The prepare metadata decides: with a query manager that holds some, the statement gets
// StatementState3, otherwise StatementState2. Call it after DoPrepare, as SQLPrepareW does, so
// that the metadata read belongs to the new statement.
AutoPtr<StatementState> Quarn::ODBC::MakePreparedState(Statement& in_statement)
{
    QueryManager* queryManager = in_statement.GetQueryManager();
    // The null test comes first because GetPrepareMetadata is called through the pointer.
    if ((nullptr != queryManager) && (nullptr != queryManager->GetPrepareMetadata()))
    {
        return MakeAutoPtr<StatementState3>(in_statement);
    }
    return MakeAutoPtr<StatementState2>(in_statement);
}

StatementStatePrepared::StatementStatePrepared(Statement& in_statement) : StatementState(in_statement, false)
{
    // Building a prepared state is itself what marks the statement as prepared, so whoever creates
    // StatementState2 or StatementState3 need not set the flag.
    m_statement.SetPrepared(true);
}

// Only SQL_CB_DELETE costs the statement its preparation and sends it to StatementState1. Under
// any other behaviour the result names no next state. The second argument plays no part here.
StateResult StatementStatePrepared::EndTransaction(SQLSMALLINT in_completionType, bool)
{
    StateResult result;
    if (SQL_CB_DELETE == StatementStatePreparedDetail::SpCursorBehaviour(m_statement, in_completionType))
    {
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
    }
    return result;
}

StateResult StatementStatePrepared::SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return ExecDirectFallingBackToAllocated(in_text, in_textLength);
}

// Nothing has been executed in a prepared state, so there is no further result to move to. That is
// answered with SQL_NO_DATA and no next state, whereas SQLRowCount refuses the call as a sequence
// error.
StateResult StatementStatePrepared::SQLMoreResults()
{
    StateResult result;
    result.m_returnCode = SQL_NO_DATA;
    return result;
}

// DoPrepare can fail in two ways with different outcomes. A returned SQL_ERROR passes through
// without a next state. A thrown exception is either an argument error, which is thrown on, or a
// failure that is recorded here and drops the statement to StatementState1.
StateResult StatementStatePrepared::SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    StateResult result;
    try
    {
        result.m_returnCode = DoPrepare(in_text, in_textLength);
    }
    catch (const ErrorException& e)
    {
        // Argument errors leave the old prepared statement in place.
        const SQLState state = e.HasCustomSQLState() ? e.GetSQLState() : SQLState(e.GetDiagState());
        // The SQLSTATE is compared as text, so an exception that carries its own custom HY009 or
        // HY090 counts as an argument error just like one built from a diagnostic state.
        const std::string text(state.GetState());
        if (("HY009" == text) || ("HY090" == text))
        {
            throw;
        }
        // The exception ends in this handler, so its record has to be posted here. The helper is
        // given only the function name and must run while the exception is still the current one.
        RecordCurrentFailure("SQLPrepareW");
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    catch (...)
    {
        // An exception of any other type has no SQLSTATE to look at, so it is handled like a
        // failed prepare and never like an argument error.
        RecordCurrentFailure("SQLPrepareW");
        result.m_nextState = MakeAutoPtr<StatementState1>(m_statement);
        result.m_returnCode = SQL_ERROR;
        return result;
    }
    if (SQL_ERROR != result.m_returnCode)
    {
        // The new text may differ from the old one in having columns, so the state is chosen
        // afresh: re-preparing a SELECT as an UPDATE can lead from StatementState3 to
        // StatementState2.
        result.m_nextState = MakePreparedState(m_statement);
        result.m_returnCode = SQL_SUCCESS;
    }
    return result;
}

void StatementStatePrepared::SQLRowCount(SQLLEN*)
{
    Refuse(u"FuncSeqErr");
}

// Cursor attributes are refused while a statement is prepared; the rest goes on to the base class.
void StatementStatePrepared::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if (IsCursorAttribute(in_attribute))
    {
        Refuse(u"AttrCantBeSetNow");
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
}

StateResult StatementStatePrepared::ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                                           const std::vector<Variant>& in_arguments)
{
    return CatalogFunctionFallingBackToAllocated(in_catalogFunctionId, in_arguments);
}

// Turns the return code of DoExecute into the next state. StatementState3 passes true because its
// statement has columns, StatementState2 passes false.
StateResult StatementStatePrepared::ExecutePrepared(bool in_alwaysCursor)
{
    StateResult result;
    result.m_returnCode = DoExecute();
    switch (result.m_returnCode)
    {
        // A failed execution names no next state, so the prepared statement can be executed again.
        case SQL_ERROR:
            break;
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
        {
            // Only the lowest bit of the option counts: with 3 the next state comes from
            // StateAfterExecution, with 2 the choice is left to in_alwaysCursor.
            const bool byResultType = (0 != (m_statement.GetParentConnection()->GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_EXECUTE_OPTION, 0) & 1));
            if (byResultType)
            {
                result.m_nextState = StateAfterExecution();
            }
            else if (in_alwaysCursor)
            {
                result.m_nextState = MakeAutoPtr<StatementState5>(m_statement);
            }
            else
            {
                result.m_nextState = MakeAutoPtr<StatementState4>(m_statement);
            }
            break;
        }
        case SQL_NO_DATA:
            // SQL_NO_DATA leads to StatementState4 even when in_alwaysCursor is true, and the
            // driver option is not consulted.
            result.m_nextState = MakeAutoPtr<StatementState4>(m_statement);
            break;
        case SQL_NEED_DATA:
            result.m_nextState = NeedDataState(true);
            break;
        default:
            // Any other code, SQL_STILL_EXECUTING for example, has no place in this table and is
            // raised as an internal error.
            QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
    return result;
}

StateResult StatementState2::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT in_fieldIdentifier, SQLPOINTER,
                                              SQLSMALLINT, SQLSMALLINT* out_stringLength,
                                              SQLLEN* out_numericAttribute)
{
    // Without columns the one field that still has an answer is the column count; a question about
    // a particular column is refused.
    if (SQL_DESC_COUNT != in_fieldIdentifier)
    {
        Refuse(u"PreparedStmtNotCursorSpec");
    }
    return DoColAttributeOnlyCount(in_fieldIdentifier, out_stringLength, out_numericAttribute);
}

void StatementState2::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                                      SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(u"PreparedStmtNotCursorSpec");
}

StateResult StatementState2::SQLExecute()
{
    return ExecutePrepared(false);
}

StateResult StatementState3::SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                              SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                              SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return DoColAttributeAllFields(in_column, in_fieldIdentifier, out_characterAttribute, in_bufferLength,
                                   out_stringLength, out_numericAttribute);
}

StateResult StatementState3::SQLExecute()
{
    return ExecutePrepared(true);
}

void StatementStatePrepared::SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType,
                                              SQLULEN* out_size, SQLSMALLINT* out_decimalDigits,
                                              SQLSMALLINT* out_nullable)
{
    // The descriptor's lock is held to the end, so the count, the record pointer and the fields
    // read below belong to one state of the descriptor.
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    CriticalSectionLock lock(ipd.GetLock());
    QueryManager* queryManager = m_statement.GetQueryManager();
    const quarn_uint16 demanded = (nullptr == queryManager) ? 0 : queryManager->GetNumParams();
    const quarn_uint16 described = static_cast<quarn_uint16>(ipd.GetHeader().GetCount());
    // Parameter numbers start at 1 and run to the larger of two counts: the markers in the
    // statement and the records in the descriptor. With 2 markers and a header count of 3, numbers
    // 1 to 3 pass, while 0 and 4 are refused.
    if ((0 == in_parameter) || (in_parameter > std::max(demanded, described)))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"InvalidDescIndex"));
    }
    // A number within range can still lack a record, for instance parameter 3 of a statement with
    // 3 markers when only the first was described.
    ImplParamDescriptorRecord* record = ipd.FindRecord(in_parameter);
    if (nullptr == record)
    {
        // A parameter the application has not described: its type is not known.
        if (nullptr != out_dataType)
        {
            *out_dataType = SQL_UNKNOWN_TYPE;
        }
        if (nullptr != out_size)
        {
            *out_size = 0;
        }
        if (nullptr != out_decimalDigits)
        {
            *out_decimalDigits = 0;
        }
        if (nullptr != out_nullable)
        {
            *out_nullable = SQL_NULLABLE_UNKNOWN;
        }
        return;
    }
    // The type is read even when the caller did not ask for it, because the decimal digits below
    // depend on it.
    SQLSMALLINT type = 0;
    ipd.GetNonStringField(static_cast<SQLSMALLINT>(in_parameter), SQL_DESC_CONCISE_TYPE, &type);
    if (nullptr != out_nullable)
    {
        ipd.GetNonStringField(static_cast<SQLSMALLINT>(in_parameter), SQL_DESC_NULLABLE, out_nullable);
    }
    if (nullptr != out_dataType)
    {
        *out_dataType = type;
    }
    const Support::SqlTypeMetadata& metadata = record->GetMetadata();
    if (nullptr != out_size)
    {
        SQLULEN length = 0;
        ipd.GetNonStringField(static_cast<SQLSMALLINT>(in_parameter), SQL_DESC_LENGTH, &length);
        *out_size = length;
    }
    if (nullptr != out_decimalDigits)
    {
        SQLSMALLINT digits = 0;
        // Interval types with a seconds part keep their fractional digits in the precision field,
        // as times and timestamps do.
        const bool seconds = (SQL_INTERVAL_SECOND == type) || (SQL_INTERVAL_DAY_TO_SECOND == type) ||
                             (SQL_INTERVAL_HOUR_TO_SECOND == type) || (SQL_INTERVAL_MINUTE_TO_SECOND == type);
        if (metadata.IsTimeOrTimestampType() || seconds)
        {
            ipd.GetNonStringField(static_cast<SQLSMALLINT>(in_parameter), SQL_DESC_PRECISION, &digits);
        }
        else if (metadata.IsExactNumericType())
        {
            // For exact numerics the digits are the scale. A DECIMAL(10,2) gives 2, a timestamp of
            // precision 6 gives 6 by the branch above, and a character type takes neither branch
            // and gives 0.
            ipd.GetNonStringField(static_cast<SQLSMALLINT>(in_parameter), SQL_DESC_SCALE, &digits);
        }
        *out_decimalDigits = digits;
    }
}
