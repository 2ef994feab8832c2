// The environment: the common frame of its five operations (diagnostics
// cleared, state lock, failures turned into records), its connection list
// and the count of active transactions.
#include "ODBC/Environment/Environment.h"

#include <algorithm>
#include <new>

#include <sqlext.h>

#include "DSI/Core/IEnvironment.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// Runs each environment operation through RunInState, which clears the diagnostics, takes the
// state lock, calls the current state object and installs the state it returns. The environment
// owns its connections, and the list and the state share one lock, which state code enters again
// through AddConnection and its siblings, so it must stay re-entrant. The transaction count has a
// lock of its own. On construction the message source must be read before the data store
// environment is moved into its member.
Environment::Environment(AutoPtr<DSI::IEnvironment> in_dsiEnvironment)
    : m_messageSource(in_dsiEnvironment->GetMessageSource()),
      m_diagManager(m_messageSource.Get()),
      m_dsiEnvironment(std::move(in_dsiEnvironment)),
      m_log(m_dsiEnvironment->GetLog())
{
    // Both objects keep a reference to this environment, and the attributes ask for its
    // diagnostics manager at once, so they are built after the other members.
    m_attributes = MakeAutoPtr<EnvironmentAttributes>(*this);
    m_state = MakeAutoPtr<EnvironmentState1Allocated>(*this);
}

Environment::~Environment()
{
    // Connections still allocated go with their environment; their handles
    // must not keep naming them.
    while (!m_connections.empty())
    {
        // Taken out of the list before Unregister, so the list never holds an emptied entry; the
        // connection is freed at the end of each round, last added first.
        AutoPtr<Connection> connection = std::move(m_connections.back());
        m_connections.pop_back();
        connection->Unregister();
    }
    // State and attributes refer back to this environment, so they go while its other members are
    // still alive.
    m_state.Reset();
    m_attributes.Reset();
    if (m_dsiEnvironment)
    {
        m_dsiEnvironment->RegisterWarningListener(nullptr);
    }
}

// Returns with the state lock held and no guard object to release it: each call needs a matching
// UnlockAfterFork, or the next operation on another thread blocks.
void Environment::LockForFork()
{
    m_stateLock.Enter();
}

void Environment::UnlockAfterFork()
{
    m_stateLock.Leave();
}

// The diagnostics have a separate lock, since RunInState clears them before it holds the state
// lock; holding the state lock alone would not keep them still.
void Environment::LockDiagnosticsForFork()
{
    m_diagManager.GetLock().Enter();
}

void Environment::UnlockDiagnosticsAfterFork()
{
    m_diagManager.GetLock().Leave();
}

// A null state means "stay in the current one". Replacing the state frees the old object, so this
// may run only after the operation called on it has returned.
void Environment::Install(AutoPtr<EnvironmentState> in_newState)
{
    if (in_newState && in_newState.Get() != m_state.Get())
    {
        m_state = std::move(in_newState);
    }
}

// The frame of all five operations. The name is more than log text: the handlers below compare it
// to choose the result, so a renamed operation changes its error handling.
template <typename TOperation>
SQLRETURN Environment::RunInState(const char* in_name, bool in_isAttributeCall, SQLINTEGER in_attribute,
                                  TOperation in_operation)
{
    QUARN_LOG_FUNCTION_ENTRANCE(m_log, "Quarn::ODBC", "Environment", in_name);
    m_diagManager.Clear();
    if (in_isAttributeCall)
    {
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Environment", in_name, "Attribute: %s (%d)",
                       EnvironmentAttributes::GetAttributeName(in_attribute), static_cast<int>(in_attribute));
    }
    try
    {
        // The fork hold comes before the state lock here and in the list methods; keep that order.
        // Both are released by unwinding before a handler below runs, so errors are posted without
        // the state lock, and a throwing operation leaves the old state installed.
        const ::Quarn::Support::ForkHold::Held held;
        CriticalSectionLock lock(m_stateLock);
        EnvironmentStateResult result = in_operation(*m_state);
        Install(std::move(result.m_newState));
        // Only a plain success is raised: SQL_SUCCESS with a warning posted becomes
        // SQL_SUCCESS_WITH_INFO, while SQL_ERROR stays SQL_ERROR.
        if (SQL_SUCCESS == result.m_returnCode && m_diagManager.HasWarning())
        {
            return SQL_SUCCESS_WITH_INFO;
        }
        return result.m_returnCode;
    }
    catch (const NoDataException&)
    {
        // For a read, a missing value is an ordinary answer and leaves no record; from any other
        // operation it is a general error.
        if (0 == std::string("SQLGetEnvAttr").compare(in_name))
        {
            return SQL_NO_DATA;
        }
        m_diagManager.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1", {quarn_wstring(u"no data")});
        return SQL_ERROR;
    }
    catch (const ErrorException& e)
    {
        QUARN_LOG_ERROR(m_log, "Quarn::ODBC", "Environment", in_name, "Exception thrown during %s", in_name);
        // A failed allocation keeps its message text but not its own diagnostic state: a null
        // output handle, thrown as DIAG_INVALID_NULL_PTR, is recorded as DIAG_GENERAL_ERROR.
        if (0 == std::string("SQLAllocHandle").compare(in_name))
        {
            m_diagManager.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1",
                                    {e.GetMessageText(m_messageSource.Get(), m_diagManager.GetLocale())});
        }
        else
        {
            m_diagManager.PostError(e);
        }
        return SQL_ERROR;
    }
    catch (const std::bad_alloc&)
    {
        m_diagManager.PostError(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, u"MemAllocErr");
        return SQL_ERROR;
    }
    catch (...)
    {
        QUARN_LOG_ERROR(m_log, "Quarn::ODBC", "Environment", in_name, "Exception thrown during %s", in_name);
        m_diagManager.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1",
                                {DescribeCurrentException()});
        return SQL_ERROR;
    }
}

SQLRETURN Environment::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                      SQLHANDLE* out_outputHandle)
{
    return RunInState("SQLAllocHandle", false, 0, [&](EnvironmentState& in_state) {
        return in_state.SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle);
    });
}

SQLRETURN Environment::SQLEndTran(SQLSMALLINT in_completionType)
{
    return RunInState("SQLEndTran", false, 0,
                      [&](EnvironmentState& in_state) { return in_state.SQLEndTran(in_completionType); });
}

// The state hands back only a next state, so it is wrapped in a result whose return code keeps its
// default.
SQLRETURN Environment::SQLFreeHandle(Connection& io_connection)
{
    const SQLRETURN rc = RunInState("SQLFreeHandle", false, 0, [&](EnvironmentState& in_state) {
        EnvironmentStateResult result;
        result.m_newState = in_state.SQLFreeHandle(io_connection);
        return result;
    });
    // Collapses the outcome to two codes: SQL_SUCCESS_WITH_INFO from RunInState becomes
    // SQL_SUCCESS.
    return SQL_ERROR == rc ? SQL_ERROR : SQL_SUCCESS;
}

SQLRETURN Environment::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                     SQLINTEGER* out_stringLength)
{
    return RunInState("SQLGetEnvAttr", true, in_attribute, [&](EnvironmentState& in_state) {
        in_state.SQLGetEnvAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
        return EnvironmentStateResult();
    });
}

SQLRETURN Environment::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return RunInState("SQLSetEnvAttr", true, in_attribute, [&](EnvironmentState& in_state) {
        return in_state.SQLSetEnvAttr(in_attribute, in_value, in_stringLength);
    });
}

// Only the connection that is starting is asked about parallel transactions. With the count at 1,
// one without that support throws and the count stays 1; with the count at 0 the question is not
// put.
void Environment::BeginTransaction(Connection& in_connection)
{
    CriticalSectionLock lock(m_transactionLock);
    if (m_activeTransactions > 0 && !in_connection.SupportsMultipleActiveTransactions())
    {
        QUARN_THROW(ODBCInternalException(u"MultipleTransNotSupported"));
    }
    if (!in_connection.IsTransactionCapable())
    {
        QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"TransNotSupported"));
    }
    // Counted after both checks, so a refused begin needs no EndTransaction.
    ++m_activeTransactions;
}

void Environment::EndTransaction()
{
    CriticalSectionLock lock(m_transactionLock);
    // An end without a begin is ignored at 0; going below would upset the check in
    // BeginTransaction.
    if (m_activeTransactions > 0)
    {
        --m_activeTransactions;
    }
}

// The list becomes the owner; raw pointers to the connection hold until RemoveConnection or the
// destructor.
void Environment::AddConnection(AutoPtr<Connection> in_connection)
{
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_stateLock);
    m_connections.push_back(std::move(in_connection));
}

void Environment::RemoveConnection(Connection* in_connection)
{
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_stateLock);
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [in_connection](const AutoPtr<Connection>& in_candidate) {
                                        return in_candidate.Get() == in_connection;
                                    });
    if (m_connections.end() != found)
    {
        // Moved out before the erase, so the connection is destroyed when this block ends, with
        // the entry already gone but the state lock still held. A pointer not in the list changes
        // nothing.
        AutoPtr<Connection> owned = std::move(*found);
        m_connections.erase(found);
    }
}

// The number can be stale on return unless the caller already holds the state lock, as an
// operation inside RunInState does.
size_t Environment::GetConnectionCount()
{
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_stateLock);
    return m_connections.size();
}

// Gives a copy, so the caller can walk it without the lock; a handle in it may have been freed by
// then.
std::vector<SQLHANDLE> Environment::GetConnectionHandles()
{
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_stateLock);
    std::vector<SQLHANDLE> handles;
    for (const auto& connection : m_connections)
    {
        handles.push_back(connection->GetHandle());
    }
    return handles;
}

SQLRETURN Environment::EndAll(SQLSMALLINT in_completionType)
{
    // Every connection is ended, also after one has failed: stopping early
    // would leave the later connections' work uncommitted while the caller
    // is told of success.
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_stateLock);
    bool anyFailed = false;
    bool anyWarning = false;
    for (const auto& connection : m_connections)
    {
        // Idle connections are skipped and cannot affect the result; with none in a transaction
        // the answer is SQL_SUCCESS.
        if (!connection->IsTransactionInProgress())
        {
            continue;
        }
        const SQLRETURN rc = connection->SQLEndTran(SQL_HANDLE_ENV, in_completionType);
        if (SQL_SUCCESS_WITH_INFO == rc)
        {
            anyWarning = true;
        }
        else if (SQL_SUCCESS != rc)
        {
            // Any code other than the two successes counts as a failure.
            anyFailed = true;
        }
    }
    // Failure outranks warning: SQL_SUCCESS_WITH_INFO from one connection and SQL_ERROR from the
    // next give SQL_ERROR, though other connections may have ended their transactions.
    if (anyFailed)
    {
        return SQL_ERROR;
    }
    return anyWarning ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}
