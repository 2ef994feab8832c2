// The environment states E1 and E2: connection allocation, freeing,
// transaction ends and attribute setting by state.
#include "ODBC/Environment/EnvironmentState.h"

#include <sqlext.h>

#include "DSI/Core/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// Decides by state what an environment may do: without connections (E1) it accepts attribute
// settings and refuses frees and transaction ends, with connections (E2) the reverse. The first
// allocation leads to E2 and freeing the last connection back to E1. States do not switch
// themselves: they return the next state, or none to stay, and Environment::RunInState installs it
// while holding the state lock.
void EnvironmentState::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                     SQLINTEGER* out_stringLength)
{
    m_environment.GetAttributes().GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

// Shared by both states. The arguments are checked before anything is created, so a refused call
// leaves nothing to undo.
void EnvironmentState::AllocateConnection(SQLSMALLINT in_handleType, SQLHANDLE* out_outputHandle)
{
    if (SQL_HANDLE_DBC != in_handleType)
    {
        QUARN_THROW(ODBCInternalException(u"AllocNonConnInEnv"));
    }
    if (nullptr == out_outputHandle)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
    }
    AutoPtr<Quarn::DSI::IConnection> dsiConnection(m_environment.GetDSIEnvironment()->CreateConnection());
    if (!dsiConnection)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidConn"));
    }
    AutoPtr<Connection> connection = MakeAutoPtr<Connection>(m_environment, std::move(dsiConnection));
    // Kept because ownership moves to the environment's list below; the pointer stays good as long
    // as the connection is listed.
    Connection* raw = connection.Get();
    raw->GetDSIConnection()->RegisterWarningListener(&raw->GetDiagManager());
    // Listed before it gets a handle, so a registered handle never names a connection without an
    // owner.
    m_environment.AddConnection(std::move(connection));
    try
    {
        *out_outputHandle = Driver::GetInstanceUnlocked()->RegisterConnection(raw);
    }
    catch (...)
    {
        // Frees the connection, so a failed registration leaves none in the list that the
        // application has no handle for.
        m_environment.RemoveConnection(raw);
        throw;
    }
}

EnvironmentStateResult EnvironmentState1Allocated::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                  SQLHANDLE* out_outputHandle)
{
    AllocateConnection(in_handleType, out_outputHandle);
    EnvironmentStateResult result;
    // Reached only if the allocation succeeded; when it throws, the environment stays in E1.
    result.m_newState = MakeAutoPtr<EnvironmentState2Connection>(m_environment);
    return result;
}

EnvironmentStateResult EnvironmentState2Connection::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                   SQLHANDLE* out_outputHandle)
{
    AllocateConnection(in_handleType, out_outputHandle);
    // An empty result carries no new state: a further connection keeps the environment in E2.
    return EnvironmentStateResult();
}

// There is no connection whose work could be ended. The refusal is a return code, not an
// exception, and the state is kept.
EnvironmentStateResult EnvironmentState1Allocated::SQLEndTran(SQLSMALLINT)
{
    EnvironmentStateResult result;
    result.m_returnCode = SQL_ERROR;
    return result;
}

EnvironmentStateResult EnvironmentState2Connection::SQLEndTran(SQLSMALLINT in_completionType)
{
    // Checked before any connection is touched, so an invalid type ends no transaction.
    if (SQL_COMMIT != in_completionType && SQL_ROLLBACK != in_completionType)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_TRANSACTION_OPCODE, ODBC_ERROR, u"InvalidTransType"));
    }
    EnvironmentStateResult result;
    result.m_returnCode = m_environment.EndAll(in_completionType);
    return result;
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLFreeHandle(Connection&)
{
    QUARN_THROW(ODBCInternalException(u"InvalidFreeHandleOperationInEnvAllocState"));
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLFreeHandle(Connection& io_connection)
{
    if (&io_connection.GetParentEnvironment() != &m_environment)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidConn"));
    }
    // No call runs on the connection (the caller retired it when none did).
    // Nothing may fail once it is gone: the caller reinstates it after a failure.
    AutoPtr<EnvironmentState> next;
    // Counted before the removal, so 1 means this is the last connection and E1 follows; with 2,
    // next stays null and E2 remains. The new state is created first because that allocation can
    // throw.
    if (1 == m_environment.GetConnectionCount())
    {
        next = MakeAutoPtr<EnvironmentState1Allocated>(m_environment);
    }
    // The handle is withdrawn while the object still exists. RemoveConnection then destroys it,
    // and io_connection must not be used after that.
    io_connection.Unregister();
    m_environment.RemoveConnection(&io_connection);
    return next;
}

EnvironmentStateResult EnvironmentState1Allocated::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                                                 SQLINTEGER in_stringLength)
{
    m_environment.GetAttributes().SetAttribute(in_attribute, in_value, in_stringLength);
    return EnvironmentStateResult();
}

// ODBC allows environment attributes to be set only while no connection is allocated, so every
// attribute is refused here, whatever its value.
EnvironmentStateResult EnvironmentState2Connection::SQLSetEnvAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    QUARN_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
}
