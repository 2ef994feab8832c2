// The connection as far as the environment and the entry layer need it: its
// data store connection, diagnostics in the environment's ODBC version, and
// the refusals of a connection that is not open.
#include "ODBC/Connection/Connection.h"

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/ODBCFunctionsHelper.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Logging/QuarnLog.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

Connection::Connection(Environment& in_environment, std::unique_ptr<DSI::IConnection> in_dsiConnection)
    : m_environment(in_environment),
      m_messageSource(in_dsiConnection->GetMessageSource()),
      m_diagManager(m_messageSource.Get()),
      m_dsiConnection(std::move(in_dsiConnection)),
      m_applicationEncoding(quarn_wstring::GetAppCharEncoding())
{
    m_diagManager.SetODBCVersion(in_environment.GetDiagManager().GetODBCVersion());
}

Connection::~Connection()
{
    // A task still running on a worker uses this connection.
    WaitUntilIdle();
    m_dsiConnection->RegisterWarningListener(nullptr);
}

ILogger* Connection::GetLog()
{
    return m_dsiConnection->GetLog();
}

void Connection::RaiseStartEvent(EventHandlerHelper& io_events)
{
    io_events.StartConnectionFunction(m_dsiConnection.get());
}

void Connection::Unregister()
{
    if (GetHandle() != reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE)) && Driver::HasInstance())
    {
        Driver::GetInstanceUnlocked()->UnregisterConnection(GetHandle());
    }
}

bool Connection::SupportsMultipleActiveTransactions()
{
    return false;
}

bool Connection::IsTransactionCapable()
{
    return false;
}

SQLRETURN Connection::RefuseWithoutConnection(const char* in_name)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_dsiConnection->GetLog(), "Quarn::ODBC", "Connection", in_name);
    m_diagManager.Clear();
    m_diagManager.PostError(DIAG_CONN_NOT_OPEN, ODBC_ERROR, u"NoEstConn");
    return SQL_ERROR;
}

SQLRETURN Connection::SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE*)
{
    return RefuseWithoutConnection("SQLAllocHandle");
}

SQLRETURN Connection::SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    // No statement or descriptor can exist on a connection that never opened.
    return SQL_INVALID_HANDLE;
}

SQLRETURN Connection::SQLDisconnect()
{
    return RefuseWithoutConnection("SQLDisconnect");
}

SQLRETURN Connection::SQLEndTran(SQLSMALLINT, SQLSMALLINT)
{
    return RefuseWithoutConnection("SQLEndTran");
}

SQLRETURN Connection::SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_dsiConnection->GetLog(), "Quarn::ODBC", "Connection", "SQLGetFunctions");
    m_diagManager.Clear();
    if (nullptr == out_supported)
    {
        m_diagManager.PostError(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr");
        return SQL_ERROR;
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
            *out_supported = ODBCFunctionsHelper::IsSupported(in_functionId, SQL_OV_ODBC2 == m_diagManager.GetODBCVersion())
                                 ? SQL_TRUE
                                 : SQL_FALSE;
            break;
    }
    return SQL_SUCCESS;
}
