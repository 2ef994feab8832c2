// What each connection state allows, performs or refuses.  The connect
// sequences of C2 and C3 are in ConnectSequence.cpp.
#include "ODBC/Connection/ConnectionState.h"

#include "ODBC/Descriptor/AppDescriptor.h"

#include <cstring>
#include <string>

#include "DSI/Core/ConnectionLockOffer.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/DSIStatementTextMasker.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/CInterface/ODBCFunctionsHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ConnectionStateDetail
{
    // One row of the refusal table: the message key that a state passes to Refuse and the
    // diagnostic state reported for it.
    struct StRefusal
    {
        const char* m_key;
        DiagState m_state;
    };

    // A key passed to Refuse needs a row here. Without one the refusal still throws, but as an
    // ODBCInternalException instead of a diagnostic state the application can act on.
    constexpr StRefusal Sts_refusals[] = {
        {"FuncSeqErr", DIAG_FUNC_SQNCE_ERR},
        {"NoEstConn", DIAG_CONN_NOT_OPEN},
        {"ConnAlreadyEst", DIAG_CONN_NAME_IN_USE},
        {"AttrCantBeSetNow", DIAG_ATTR_CANT_BE_SET_NOW},
        {"InvalidTransState", DIAG_INVALID_TRANSACTION_STATE},
        {"InvalidTransType", DIAG_INVALID_TRANSACTION_OPCODE},
        {"TransNotSupported", DIAG_OPTL_FEAT_NOT_IMPLD},
        {"InvalidCursorStateSetCatalog", DIAG_INVALID_CURSOR_STATE},
    };

    // Returns by value, so the c_str() that the log calls take from it points into a temporary
    // that lives only until the end of that statement. Do not keep the pointer.
    quarn_string StNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        return in_text.GetAsAnsiString(narrow);
    }

    // The value of this integer attribute travels in the pointer argument itself, so it is
    // compared as a number and never dereferenced. SQL_AUTOCOMMIT_OFF is 0, so a null in_value
    // means off here, not a missing value.
    bool StIsAutoCommitOff(SQLINTEGER in_attribute, SQLPOINTER in_value)
    {
        return (SQL_ATTR_AUTOCOMMIT == in_attribute) &&
               (SQL_AUTOCOMMIT_OFF == reinterpret_cast<quarn_unsigned_native>(in_value));
    }
}

using namespace ConnectionStateDetail;

// Each state has one instance, shared by all connections. That is why the handlers receive the
// Connection as an argument, and why a state class must not keep data of a single connection in
// its members.
ConnectionState& ConnectionState::GetInstance(StateId in_state)
{
    static ConnectionState2 s_c2;
    static ConnectionState3 s_c3;
    static ConnectionState4 s_c4;
    static ConnectionState5 s_c5;
    static ConnectionState6 s_c6;
    switch (in_state)
    {
        case STATE_C2:
            return s_c2;
        case STATE_C3:
            return s_c3;
        case STATE_C4:
            return s_c4;
        case STATE_C5:
            return s_c5;
        case STATE_C6:
            return s_c6;
    }
    // Reached only for a value outside the five cases. No return follows, so the function relies
    // on this macro not coming back.
    QUARN_INVALID_ENUM(in_state);
}

// Leaves by an exception on every path. Handlers with a SQLRETURN result end in a call to it
// without a return statement, so it must never be changed to return. For example,
// Refuse("NoEstConn") matches the second row and throws DIAG_CONN_NOT_OPEN with "NoEstConn" as the
// message key.
void ConnectionState::Refuse(const char* in_key)
{
    for (const StRefusal& refusal : Sts_refusals)
    {
        // Compares the characters, not the pointers: equal literals in different places need not
        // share an address.
        if (0 == std::strcmp(refusal.m_key, in_key))
        {
            QUARN_THROW(ErrorException(refusal.m_state, ODBC_ERROR, quarn_wstring(in_key)));
        }
    }
    QUARN_THROW(ODBCInternalException(quarn_wstring(in_key)));
}

// The common end of a disconnect, used by the base handler and by C5. Descriptors are freed while
// the DSI connection is still up. If the DSI disconnect throws, they are already gone but the
// stored connection string is still in place.
SQLRETURN ConnectionState::Disconnect(Connection& io_connection)
{
    DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
    io_connection.FreeAllDescriptors();
    dsiConnection->Disconnect();
    // Overwrites the connection string with an empty one, so the details used to connect do not
    // stay readable as a property after the disconnect.
    dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                               AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
    return SQL_SUCCESS;
}

// ---- base behaviour ----

SQLRETURN ConnectionState::SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                          SQLHANDLE* out_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
    {
        // The handle is registered from the raw pointer while the AutoPtr still owns the
        // statement; ownership passes to the connection afterwards. The caller's out_handle is
        // written last, so a refused statement leaves it untouched.
        auto statement = MakeAutoPtr<Statement>(io_connection);
        const SQLHANDLE handle = Driver::GetInstanceUnlocked()->RegisterStatement(statement.Get());
        // A statement the connection refuses is destroyed in the call, which unregisters it.
        io_connection.AddStatement(std::move(statement));
        *out_handle = handle;
        return SQL_SUCCESS;
    }
    if (SQL_HANDLE_DESC == in_handleType)
    {
        // Same order as for a statement: register, hand over, then publish the handle. The
        // difference is in the failure path, where the registration has to be undone here.
        auto descriptor = MakeAutoPtr<ExplicitAppDescriptor>(io_connection);
        Driver* driver = Driver::GetInstanceUnlocked();
        const SQLHANDLE handle = driver->RegisterAppDescriptor(descriptor.Get());
        try
        {
            io_connection.AddDescriptor(std::move(descriptor));
        }
        catch (...)
        {
            // Without this the driver would keep a registered handle for a descriptor that the
            // connection did not take. The exception then goes on to the caller unchanged.
            driver->UnregisterAppDescriptor(handle);
            throw;
        }
        *out_handle = handle;
        return SQL_SUCCESS;
    }
    // Environment and connection handles are not allocated from a connection, so another type
    // arriving here is an error of the driver's own dispatch, not of the application.
    QUARN_THROW(ODBCInternalException(u"AllocNonStmtDescInConn"));
}

// The default for a connection that is already established: the call ends in DIAG_CONN_NAME_IN_USE
// and no output argument is written. SQLConnectW and SQLDriverConnectW below answer the same way.
SQLRETURN ConnectionState::SQLBrowseConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                             SQLSMALLINT*)
{
    Refuse("ConnAlreadyEst");
}

// Cancelling when nothing is running is a success without effect, so the DSI connection is only
// touched while an operation is in progress.
SQLRETURN ConnectionState::SQLCancelHandle(Connection& io_connection)
{
    if (io_connection.IsOperationInProgress())
    {
        io_connection.GetDSIConnection()->CancelOperation();
    }
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                       SQLSMALLINT)
{
    Refuse("ConnAlreadyEst");
}

// Frees no statements itself. C5 overrides this to free them first, while C2 and C6 refuse the
// call.
SQLRETURN ConnectionState::SQLDisconnect(Connection& io_connection)
{
    return Disconnect(io_connection);
}

SQLRETURN ConnectionState::SQLDriverConnectW(Connection&, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                             SQLSMALLINT*, SQLUSMALLINT)
{
    Refuse("ConnAlreadyEst");
}

// The base has no transaction to end and looks at neither argument. C5 and C6 override it with the
// actual commit and rollback.
SQLRETURN ConnectionState::SQLEndTran(Connection&, SQLSMALLINT, SQLSMALLINT)
{
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_DESC == in_handleType)
    {
        if (!io_connection.RemoveDescriptor(in_handle))
        {
            // An implicitly allocated descriptor cannot be freed (HY017).
            QUARN_THROW(ErrorException(DIAG_INVALID_USE_OF_AUTO_DSCPTR, ODBC_ERROR, u"InvalidAppDesc"));
        }
        return SQL_SUCCESS;
    }
    // C2, C3 and C4 intercept statement handles before they delegate here, so this branch serves
    // the states that can own statements. A handle the connection does not know is treated as an
    // internal error.
    if (SQL_HANDLE_STMT == in_handleType)
    {
        if (!io_connection.RemoveStatement(in_handle))
        {
            QUARN_THROW(ODBCInternalException(u"InvalidStmt"));
        }
        return SQL_SUCCESS;
    }
    QUARN_THROW(ODBCInternalException(u"FreeNonStmtDescInConn"));
}

// The id decides how much is written to out_supported: the two ALL_FUNCTIONS ids fill an array,
// any other id writes one SQLUSMALLINT. No size is passed in, so the caller's buffer has to match
// the id. For a single function the answer also depends on whether the environment was set to ODBC
// 2.
SQLRETURN ConnectionState::SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                                           SQLUSMALLINT* out_supported)
{
    if (nullptr == out_supported)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
    }
    switch (in_functionId)
    {
        case SQL_API_ODBC3_ALL_FUNCTIONS:
            ODBCFunctionsHelper::GetFunctionsODBC3(out_supported);
            break;
        case SQL_API_ALL_FUNCTIONS:
            ODBCFunctionsHelper::GetFunctionsODBC2(out_supported);
            break;
        default:
            *out_supported =
                ODBCFunctionsHelper::IsSupported(
                    in_functionId, SQL_OV_ODBC2 == io_connection.GetParentEnvironment().GetDiagManager().GetODBCVersion())
                    ? SQL_TRUE
                    : SQL_FALSE;
            break;
    }
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLGetInfoW(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    // These two types are answered with a 32-bit zero without consulting GetInfoValue, so they
    // never end as an unknown property. Either output pointer may be null, and the length reported
    // is 4.
    if ((10024 == in_infoType) || (10025 == in_infoType))
    {
        if (nullptr != out_value)
        {
            const SQLUINTEGER zero = 0;
            std::memcpy(out_value, &zero, sizeof(zero));
        }
        if (nullptr != out_stringLength)
        {
            *out_stringLength = sizeof(SQLUINTEGER);
        }
        return SQL_SUCCESS;
    }
    const std::shared_ptr<const AttributeData> value = io_connection.GetInfoValue(in_infoType);
    if (!value)
    {
        // A failure to write the log entry is swallowed so that it cannot replace the diagnostic
        // posted below.
        try
        {
            QUARN_LOG_WARNING(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState", "SQLGetInfoW",
                              "Unknown property %u", static_cast<unsigned>(in_infoType));
        }
        catch (...)
        {
        }
        // Posted and answered with SQL_ERROR instead of thrown. The number itself becomes the
        // message parameter, so type 65000 appears as "65000".
        io_connection.GetDiagManager().PostError(DIAG_INVALID_INFO_TYPE, ODBC_ERROR, u"GetInfoPropNotFound",
                                                 {quarn_wstring(std::to_string(in_infoType).c_str())});
        return SQL_ERROR;
    }
    SQLINTEGER length = 0;
    // Written as a 32-bit number whatever type the property is stored with. A value that is not
    // ATTR_UINT32 gives 0, which is SQL_UNSPECIFIED.
    if (SQL_CURSOR_SENSITIVITY == in_infoType)
    {
        const SQLUINTEGER number =
            (ATTR_UINT32 == value->GetAttributeType()) ? value->GetUInt32Value() : 0;
        if (nullptr != out_value)
        {
            // Copied bytewise because out_value is an untyped pointer from the application, with
            // no promise of alignment.
            std::memcpy(out_value, &number, sizeof(number));
        }
        length = sizeof(number);
    }
    else
    {
        io_connection.GetAttributes().ExtractAttrData(*value, out_value, in_bufferLength, &length);
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<SQLSMALLINT>(length);
    }
    return SQL_SUCCESS;
}

namespace ConnectionStateDetail
{
    /// The statement's own execution inside a transaction when one is due.
    template <typename TOperation>
    SQLRETURN CsExecuteInTransaction(Connection& io_connection, Statement& io_statement, bool in_isExecution,
                                     TOperation in_operation)
    {
        // The refusal of a transaction is the statement's record of this call.
        io_statement.GetDiagManager().Clear();
        // When this fails the operation is not run at all. The plain SQL_ERROR is enough because
        // the reason is already recorded on the statement.
        if (!io_connection.GetTransactionManager().BeginTransaction(&io_statement))
        {
            return SQL_ERROR;
        }
        // If the operation throws, the block below is skipped and a pending transaction end stays
        // pending.
        const SQLRETURN rc = in_operation();
        ConnectionTransactionManager& transactions = io_connection.GetTransactionManager();
        // Only an execution delivers a pending end, never a catalog function. Every code but
        // SQL_ERROR qualifies, so SQL_SUCCESS_WITH_INFO with no transaction in progress and an end
        // pending goes on to the delivery, while SQL_ERROR in the same situation leaves it
        // pending.
        if (in_isExecution && (SQL_ERROR != rc) && !io_connection.IsTransactionInProgress() &&
            transactions.IsTransactionEndPending())
        {
            // The end goes out under the connection lock, which the
            // execution may have let go for its wait; the statement's lock
            // is released by now, so it is taken in its order.  Only an end
            // to deliver takes it: the execution's answer does not wait for
            // another call of the connection that holds it meanwhile.
            Quarn::DSI::ConnectionLockOffer::ReclaimOnThisThread();
            transactions.ApplyPendingTransactionEnd();
        }
        return rc;
    }
}

// The lambda captures by reference, which works because the helper runs it before returning; it
// must not be stored for later.
SQLRETURN ConnectionState::SQLExecute(Connection& io_connection, Statement& io_statement)
{
    return ConnectionStateDetail::CsExecuteInTransaction(io_connection, io_statement, true,
                                                         [&]() { return io_statement.SQLExecute(); });
}

SQLRETURN ConnectionState::SQLExecDirectW(Connection& io_connection, Statement& io_statement, SQLWCHAR* in_text,
                                          SQLINTEGER in_textLength)
{
    return ConnectionStateDetail::CsExecuteInTransaction(
        io_connection, io_statement, true, [&]() { return io_statement.SQLExecDirectW(in_text, in_textLength); });
}

// Begins a transaction like an execution does, but passes false so that a pending transaction end
// is left for a later execution.
SQLRETURN ConnectionState::ExecuteCatalogFunction(Connection& io_connection, Statement& io_statement,
                                                  quarn_int32 in_catalogFunctionId,
                                                  const std::vector<Support::Variant>& in_arguments)
{
    return ConnectionStateDetail::CsExecuteInTransaction(io_connection, io_statement, false, [&]() {
        return io_statement.ExecuteCatalogFunction(in_catalogFunctionId, in_arguments);
    });
}

void ConnectionState::SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                                    SQLWCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength)
{
    if (nullptr == in_input)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
    }
    quarn_wstring input;
    Platform::GetPlatform()->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_input, in_inputLength, false,
                                                                                  input, false);
    // A statement that sets a password must not reach the log in the clear.
    QUARN_LOG_DEBUG(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState", "SQLNativeSqlW", "Query Before: %s",
                    StNarrow(DSI::DSIStatementTextMasker::Mask(input)).c_str());
    quarn_wstring native;
    // The DSI connection gets the unmasked text, since masking applies to the log copies only. The
    // translated text may still hold the password, so it is masked again before it is logged.
    io_connection.GetDSIConnection()->ToNativeSql(input, native);
    QUARN_LOG_DEBUG(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState", "SQLNativeSqlW", "Query After: %s",
                    StNarrow(DSI::DSIStatementTextMasker::Mask(native)).c_str());
    // The pointer cast of the length relies on SQLINTEGER and quarn_int32 having the same size.
    QuarnWStringHelper::DoExtract(native, true, out_output, static_cast<quarn_int32>(in_bufferLength),
                                  reinterpret_cast<quarn_int32*>(out_outputLength), &io_connection.GetDiagManager(),
                                  nullptr);
}

void ConnectionState::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    io_connection.GetAttributes().GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

// All refusals come before the attribute is stored, so a refused call leaves the old value in
// place. C2, C4, C5 and C6 screen their own attributes first and then delegate here, which makes
// this the place for rules common to them.
void ConnectionState::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                        SQLINTEGER in_stringLength)
{
    // Entered only when autocommit is to be switched off on a connection without transaction
    // support. Every path through this block leaves the function, so the request never reaches the
    // attribute store.
    if (StIsAutoCommitOff(in_attribute, in_value) && !io_connection.IsTransactionCapable())
    {
        if (io_connection.IsConnected())
        {
            const std::shared_ptr<const AttributeData> readOnly = io_connection.GetInfoValue(SQL_DATA_SOURCE_READ_ONLY);
            QUARN_ASSERT(readOnly);
            // A read-only data source accepts the request silently: the caller sees success, but
            // the attribute and the transaction manager keep their previous setting.
            if ((ATTR_WSTRING == readOnly->GetAttributeType()) && (quarn_wstring(u"Y") == readOnly->GetWStringValue()))
            {
                return;
            }
            Refuse("TransNotSupported");
        }
        // Before the connection is open, the request is remembered as delayed unless the driver
        // option is 1; an option that is not set reads as 0 and so is remembered too. The caller
        // gets the refusal in both cases.
        if (1 != io_connection.GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_TRANSACTION_ATTRIBUTE_OPTION, 0))
        {
            io_connection.SetDelayedAutocommitOff(true);
        }
        Refuse("TransNotSupported");
    }
    // A change of catalog is refused while cursors are open, with DIAG_INVALID_CURSOR_STATE.
    if ((SQL_ATTR_CURRENT_CATALOG == in_attribute) && io_connection.HasOpenCursors())
    {
        Refuse("InvalidCursorStateSetCatalog");
    }
    // Needs an application that declared ODBC 3.8 or later. An older one gets the answer for an
    // unknown attribute identifier.
    if ((117 == in_attribute) && !io_connection.GetDiagManager().IsODBCVersionAtLeast(380))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidAttrIdent",
                                   {quarn_wstring(u"SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE")}));
    }
    io_connection.GetAttributes().SetAttribute(in_attribute, in_value, in_stringLength);
    if (SQL_ATTR_AUTOCOMMIT == in_attribute)
    {
        // Read back from the store instead of taken from in_value, so the transaction manager
        // follows what was actually stored.
        const std::shared_ptr<const AttributeData> value = io_connection.GetAttributes().GetAttribute(in_attribute);
        QUARN_ASSERT(value);
        // A stored 1 turns autocommit on and a stored 0 turns it off. A value of another type
        // counts as on.
        io_connection.GetTransactionManager().SetAutoCommit(
            (ATTR_UINT32 == value->GetAttributeType()) ? (1 == value->GetUInt32Value()) : true);
    }
}

// ---- C2 ----

SQLRETURN ConnectionState2::SQLAllocHandle(Connection&, SQLSMALLINT in_handleType, SQLHANDLE*)
{
    if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
    {
        Refuse("NoEstConn");
    }
    QUARN_THROW(ODBCInternalException(u"AllocNonStmtDescInConn"));
}

SQLRETURN ConnectionState2::SQLDisconnect(Connection&)
{
    Refuse("NoEstConn");
}

SQLRETURN ConnectionState2::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
    {
        // SQLAllocHandle refuses statements in this state, so there can be none to free; a request
        // for one is an internal error. Descriptor handles still go to the base.
        QUARN_THROW(ODBCInternalException(u"FreeStmtWithoutAllocStmt"));
    }
    return ConnectionState::SQLFreeHandle(io_connection, in_handleType, in_handle);
}

void ConnectionState2::SQLNativeSqlW(Connection&, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)
{
    Refuse("NoEstConn");
}

// Attributes can be read before connecting if they have a value. A missing value is split in two:
// an unset SQL_ATTR_LOGIN_TIMEOUT stays a "no data" answer, while an unset
// SQL_ATTR_CURRENT_CATALOG becomes DIAG_CONN_NOT_OPEN.
void ConnectionState2::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    try
    {
        ConnectionState::SQLGetConnectAttr(io_connection, in_attribute, out_value, in_bufferLength, out_stringLength);
    }
    catch (const NoDataException&)
    {
        switch (in_attribute)
        {
            case SQL_ATTR_ACCESS_MODE:
            case SQL_ATTR_AUTOCOMMIT:
            case SQL_ATTR_LOGIN_TIMEOUT:
            case SQL_ATTR_TRACE:
            case SQL_ATTR_TRACEFILE:
            case SQL_ATTR_ODBC_CURSORS:
                // Rethrows the original NoDataException, so the caller can still tell "no value"
                // from a refusal.
                throw;
            default:
                Refuse("NoEstConn");
        }
    }
}

void ConnectionState2::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    // The translation attributes need an open connection, so they are refused before the base can
    // store them. Other attributes may be set ahead of connecting.
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
    {
        Refuse("NoEstConn");
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}

// ---- C3 ----

SQLRETURN ConnectionState3::SQLAllocHandle(Connection&, SQLSMALLINT in_handleType, SQLHANDLE*)
{
    if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
    {
        Refuse("NoEstConn");
    }
    QUARN_THROW(ODBCInternalException(u"AllocNonStmtDescInConn"));
}

SQLRETURN ConnectionState3::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
    {
        QUARN_THROW(ODBCInternalException(u"FreeStmtWithoutAllocStmt"));
    }
    return ConnectionState::SQLFreeHandle(io_connection, in_handleType, in_handle);
}

void ConnectionState3::SQLNativeSqlW(Connection&, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)
{
    Refuse("NoEstConn");
}

// Unlike C2, this state lets no attribute be read or set: the connect sequence is under way and
// has to finish first, so both calls are sequence errors.
void ConnectionState3::SQLGetConnectAttr(Connection&, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    Refuse("FuncSeqErr");
}

void ConnectionState3::SQLSetConnectAttr(Connection&, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    Refuse("FuncSeqErr");
}

// ---- C4 ----

SQLRETURN ConnectionState4::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
    {
        // The connection is open but has no statements in this state. A statement handle arriving
        // here means that the state and the statement list disagree.
        QUARN_THROW(ODBCInternalException(u"FreeStmtWithoutAllocStmt"));
    }
    return ConnectionState::SQLFreeHandle(io_connection, in_handleType, in_handle);
}

void ConnectionState4::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    // The packet size cannot change once the connection is open, so C4, C5 and C6 each refuse it
    // before delegating.
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
    {
        Refuse("AttrCantBeSetNow");
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}

// ---- C5 ----

SQLRETURN ConnectionState5::SQLDisconnect(Connection& io_connection)
{
    // Statements are freed with their connection's disconnect.
    io_connection.FreeAllStatements();
    // Must follow the freeing of the statements, because it frees the descriptors and closes the
    // DSI connection beneath them.
    return Disconnect(io_connection);
}

// The origin type is ignored, since C5 does the same for an environment and a connection request.
// A completion that is neither commit nor rollback ends in DIAG_INVALID_TRANSACTION_OPCODE with
// nothing ended.
SQLRETURN ConnectionState5::SQLEndTran(Connection& io_connection, SQLSMALLINT, SQLSMALLINT in_completion)
{
    if (SQL_COMMIT == in_completion)
    {
        io_connection.GetTransactionManager().CommitAllTransactions(false);
    }
    else if (SQL_ROLLBACK == in_completion)
    {
        io_connection.GetTransactionManager().RollbackAllTransactions(false);
    }
    else
    {
        Refuse("InvalidTransType");
    }
    return SQL_SUCCESS;
}

void ConnectionState5::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
    {
        Refuse("AttrCantBeSetNow");
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}

// ---- C6 ----

SQLRETURN ConnectionState6::SQLDisconnect(Connection&)
{
    // The open transaction has to be committed or rolled back first. Nothing is freed, so the
    // connection stays usable for that.
    Refuse("InvalidTransState");
}

// Ends the transaction first and then, for a request made on the environment only, may begin a new
// one at once. A request on the connection itself returns right after the commit or rollback.
SQLRETURN ConnectionState6::SQLEndTran(Connection& io_connection, SQLSMALLINT in_originType, SQLSMALLINT in_completion)
{
    QUARN_ASSERT((SQL_HANDLE_ENV == in_originType) || (SQL_HANDLE_DBC == in_originType));
    ConnectionTransactionManager& transactions = io_connection.GetTransactionManager();
    if (SQL_COMMIT == in_completion)
    {
        transactions.CommitAllTransactions(false);
    }
    else if (SQL_ROLLBACK == in_completion)
    {
        transactions.RollbackAllTransactions(false);
    }
    else
    {
        Refuse("InvalidTransType");
    }
    if (SQL_HANDLE_DBC == in_originType)
    {
        return SQL_SUCCESS;
    }
    const SQLUSMALLINT behaviourType = (SQL_COMMIT == in_completion) ? SQL_CURSOR_COMMIT_BEHAVIOR
                                                                      : SQL_CURSOR_ROLLBACK_BEHAVIOR;
    // Cursors that survive the end of a transaction get a new one to continue in. For example, a
    // commit on the environment with one statement and SQL_CURSOR_COMMIT_BEHAVIOR at
    // SQL_CB_PRESERVE begins one here. An unknown behaviour reads as 0, which is SQL_CB_DELETE,
    // and begins none.
    if (io_connection.HasStatements() && (SQL_CB_PRESERVE == io_connection.GetInfoIntegerValue(behaviourType, 0)))
    {
        // No statement asks for this transaction, hence the null. If it fails, SQL_ERROR is
        // returned although the previous transaction has already ended.
        if (!transactions.BeginTransaction(nullptr))
        {
            return SQL_ERROR;
        }
    }
    return SQL_SUCCESS;
}

void ConnectionState6::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    // The isolation level is refused here in addition to the packet size, because it cannot change
    // under a running transaction.
    if ((SQL_ATTR_TXN_ISOLATION == in_attribute) || (SQL_ATTR_PACKET_SIZE == in_attribute))
    {
        Refuse("AttrCantBeSetNow");
    }
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) &&
        (SQL_AUTOCOMMIT_ON == reinterpret_cast<quarn_unsigned_native>(in_value)))
    {
        // Switching autocommit on commits the work in progress. This comes before the attribute is
        // stored, so if the commit throws, the connection stays in manual commit mode.
        io_connection.GetTransactionManager().CommitAllTransactions(false);
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}
