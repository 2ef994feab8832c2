// Environment: the object behind an ODBC environment handle.  It owns the
// data store environment, its diagnostics and attributes, the connections
// allocated on it and the count of transactions active on them, and hands
// every call to its current state (E1 or E2) under the state lock.
// Environment operations always run on the caller's thread.
#pragma once

#include <vector>

#include <sql.h>

#include "DSI/Core/IEnvironment.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/Environment/EnvironmentAttributes.h"
#include "ODBC/Environment/EnvironmentState.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace ODBC
{
    class Connection;

    class Environment : public ObjectWithHandle
    {
    public:
        explicit Environment(Support::AutoPtr<DSI::IEnvironment> in_dsiEnvironment);
        ~Environment() override;

        SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle);
        SQLRETURN SQLEndTran(SQLSMALLINT in_completionType);
        /// Frees the connection, which the caller has retired.
        SQLRETURN SQLFreeHandle(Connection& io_connection);
        SQLRETURN SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

        /// Counting of the transactions active on the connections.
        void BeginTransaction(Connection& in_connection);
        void EndTransaction();

        void AddConnection(Support::AutoPtr<Connection> in_connection);

        /// Erases and destroys the connection; no effect when it is not in the list.
        void RemoveConnection(Connection* in_connection);

        size_t GetConnectionCount();

        /// The handles of the connections allocated on the environment now.
        std::vector<SQLHANDLE> GetConnectionHandles();

        /// Commits (0) or rolls back (1) every connection with a transaction in progress.
        SQLRETURN EndAll(SQLSMALLINT in_completionType);

        EnvironmentAttributes& GetAttributes() { return *m_attributes; }
        DiagManager& GetDiagManager() { return m_diagManager; }
        DSI::IEnvironment* GetDSIEnvironment() { return m_dsiEnvironment.Get(); }
        Support::ILogger* GetLog() { return m_log; }

        /// Held through a fork with the environment's diagnostics, so that a
        /// child goes on with an environment its parent made.
        void LockForFork();
        void UnlockAfterFork();
        void LockDiagnosticsForFork();
        void UnlockDiagnosticsAfterFork();

    private:
        template <typename TOperation>
        SQLRETURN RunInState(const char* in_name, bool in_isAttributeCall, SQLINTEGER in_attribute,
                             TOperation in_operation);

        void Install(Support::AutoPtr<EnvironmentState> in_newState);

        Support::SharedPtr<DSI::IMessageSource> m_messageSource;
        DiagManager m_diagManager;
        Support::AutoPtr<DSI::IEnvironment> m_dsiEnvironment;
        Support::ILogger* m_log;
        Support::CriticalSection m_transactionLock;
        quarn_int32 m_activeTransactions = 0;
        Support::AutoPtr<EnvironmentAttributes> m_attributes;
        Support::CriticalSection m_stateLock;
        Support::AutoPtr<EnvironmentState> m_state;
        std::vector<Support::AutoPtr<Connection>> m_connections;
    };
}
}
