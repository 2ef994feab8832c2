// Connection: the object behind an ODBC connection handle.  It owns the data
// store connection and its diagnostics and belongs to its environment.
//
// Only the part the environment and the entry layer rely on so far is here:
// a connection that has not connected, and so refuses what needs an open
// connection with 08003.
#pragma once

#include <memory>

#include <sql.h>

#include "DSI/IConnection.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace ODBC
{
    class Environment;
    class EventHandlerHelper;

    class Connection : public ObjectWithHandle, public ODBCTaskContainer
    {
    public:
        Connection(Environment& in_environment, std::unique_ptr<DSI::IConnection> in_dsiConnection);
        ~Connection() override;

        Support::ILogger* GetLog() override;

        /// The start event of a function on this connection.
        void RaiseStartEvent(EventHandlerHelper& io_events);

        /// Removes the connection's handle from the driver's map.
        void Unregister();

        DiagManager& GetDiagManager() { return m_diagManager; }
        DSI::IConnection* GetDSIConnection() { return m_dsiConnection.get(); }
        Environment& GetParentEnvironment() { return m_environment; }

        /// The encoding of the application's narrow text, both ways.
        Support::EncodingType GetApplicationEncoding() const { return m_applicationEncoding; }

        bool IsTransactionInProgress() const { return m_isTransactionInProgress; }
        bool SupportsMultipleActiveTransactions();
        bool IsTransactionCapable();

        /// A statement or descriptor on this connection.
        SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle);
        SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

        /// The supported functions: all at once in the ODBC 3 or ODBC 2 form, or one.
        SQLRETURN SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported);

        SQLRETURN SQLDisconnect();

        /// Commit (0) or rollback (1); the origin is the handle kind the call came through.
        SQLRETURN SQLEndTran(SQLSMALLINT in_origin, SQLSMALLINT in_completionType);

    private:
        SQLRETURN RefuseWithoutConnection(const char* in_name);

        Environment& m_environment;
        Support::SharedPtr<DSI::IMessageSource> m_messageSource;
        DiagManager m_diagManager;
        std::unique_ptr<DSI::IConnection> m_dsiConnection;
        Support::EncodingType m_applicationEncoding;
        bool m_isTransactionInProgress = false;
    };
}
}
