// Connection: the object behind an ODBC connection handle.  It owns the data
// store connection and everything the ODBC layer keeps per connection:
// diagnostics, attributes, the state and transaction managers, its statements,
// its own information values, and the settings kept between browse-connect
// calls.  Every state-dependent call runs in one frame: lock, clear the
// diagnostics, ask the current state, record what it raises.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Core/IConnection.h"
#include "ODBC/Connection/ConnectionStateManager.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace ODBC
{
    class AppDescriptor;
    class ConnectionAttributes;
    class ConnectionSettings;
    class ConnectionState;
    class Environment;
    class EventHandlerHelper;
    class ExplicitAppDescriptor;
    class Statement;

    class Connection : public ObjectWithHandle, public ODBCTaskContainer
    {
    public:
        Connection(Environment& in_environment, Support::AutoPtr<DSI::IConnection> in_dsiConnection);
        ~Connection() override;

        /// A task of this handle still runs on a worker.
        bool RunsTask() override { return IsTaskUnfinished(); }

        Support::ILogger* GetLog() override;

        /// The start event of a function on this connection.
        void RaiseStartEvent(EventHandlerHelper& io_events);

        /// Removes the connection's handle from the driver's map.
        void Unregister();

        DiagManager& GetDiagManager() { return m_diagManager; }
        DSI::IConnection* GetDSIConnection() { return m_dsiConnection.Get(); }
        Environment& GetParentEnvironment() { return m_environment; }
        ConnectionAttributes& GetAttributes() { return *m_attributes; }
        ConnectionStateManager& GetStateManager() { return m_stateManager; }
        ConnectionTransactionManager& GetTransactionManager() { return m_transactionManager; }
        Support::CriticalSection& GetConnectionLock() { return m_connectionLock; }
        Support::CriticalSection& GetStatementLock() { return m_statementLock; }
        std::vector<Statement*> GetStatements();

        /// The encoding of the application's narrow text, both ways.
        Support::EncodingType GetApplicationEncoding() const { return m_applicationEncoding; }
        /// Throws when the configured application encoding names none the
        /// driver knows: no connection opens in an encoding nobody chose.
        static void RefuseUnknownApplicationEncoding();
        quarn_uint32 GetDefaultQueryTimeout() const { return m_defaultQueryTimeout; }

        bool IsTransactionInProgress() { return m_transactionManager.IsInTransaction(); }
        bool SupportsMultipleActiveTransactions();
        bool IsTransactionCapable();
        bool IsConnected() { return m_stateManager.IsConnected(); }
        bool HasOpenCursors() { return m_stateManager.HasOpenCursors(); }
        bool HasStatements();
        /// Takes a new statement over and counts it.
        void AddStatement(Support::AutoPtr<Statement> in_statement);
        /// Frees the statement with this handle; false when it is not one of this connection's.
        bool RemoveStatement(SQLHANDLE in_handle);
        /// Frees every statement, as a disconnect does.
        void FreeAllStatements();
        /// One of the statements has an asynchronous task installed, done or not.
        bool HasStatementWithTask();

        /// Before a disconnect (in_withSelf false) or the connection's free
        /// (true): retires the connection's statements, their descriptors and
        /// its own descriptors (and the connection itself), and takes no new
        /// statement or descriptor, when no call runs on any of them (the
        /// free's own call on the connection aside); false, with nothing
        /// changed, otherwise (out_long, when given, as RetireIfIdle tells it).
        bool RetireHandles(bool in_withSelf, bool* out_long = nullptr);

        /// Retires an explicit descriptor of this connection when no call runs
        /// on it nor on a statement that uses it as its APD or ARD.
        bool RetireDescriptor(AppDescriptor& in_descriptor, bool* out_long);
        /// Undoes RetireHandles when the disconnect or free did not happen.
        void ReinstateHandles(bool in_withSelf);

        /// Descriptors the application allocated on this connection.
        void AddDescriptor(Support::AutoPtr<ExplicitAppDescriptor> in_descriptor);
        /// False when the connection has no such descriptor.
        bool RemoveDescriptor(SQLHANDLE in_handle);
        /// The connection's explicitly allocated descriptor of the handle, or null.
        ExplicitAppDescriptor* FindDescriptor(SQLHANDLE in_handle);
        /// With a disconnect: every explicitly allocated descriptor goes.
        void FreeAllDescriptors();
        /// The length and uniqueness checks of a cursor name, then the statement takes it.
        void SetCursorNameForStatement(const Support::quarn_wstring& in_name, Statement& io_statement);

        /// A statement or descriptor on this connection.
        SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle);
        SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

        /// The supported functions: all at once in the ODBC 3 or ODBC 2 form, or one.
        SQLRETURN SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported);

        /// Commit (0) or rollback (1); the origin is the handle kind the call came through.
        SQLRETURN SQLEndTran(SQLSMALLINT in_origin, SQLSMALLINT in_completionType);

        SQLRETURN SQLConnectW(SQLWCHAR* in_server, SQLSMALLINT in_serverLength, SQLWCHAR* in_user,
                              SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                              SQLSMALLINT in_authenticationLength);
        SQLRETURN SQLDriverConnectW(SQLHWND in_window, SQLWCHAR* in_input, SQLSMALLINT in_inputLength,
                                    SQLWCHAR* out_output, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength,
                                    SQLUSMALLINT in_completion);
        SQLRETURN SQLBrowseConnectW(SQLWCHAR* in_input, SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                    SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength);
        SQLRETURN SQLDisconnect();
        SQLRETURN SQLCancelHandle();
        /// A cancelable operation is running.
        bool IsOperationInProgress();
        SQLRETURN SQLGetInfoW(SQLUSMALLINT in_infoType, SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                              SQLSMALLINT* out_stringLength);
        SQLRETURN SQLGetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                    SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
        /// The statement's execution and catalog functions, under the
        /// connection lock and inside a transaction when one is due.
        SQLRETURN SQLExecute(Statement& io_statement);
        SQLRETURN SQLExecDirectW(Statement& io_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength);
        SQLRETURN ExecuteCatalogFunction(Statement& io_statement, quarn_int32 in_catalogFunctionId,
                                         const std::vector<Support::Variant>& in_arguments);
        SQLRETURN SQLNativeSqlW(SQLWCHAR* in_input, SQLINTEGER in_inputLength, SQLWCHAR* out_output,
                                SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength);

        /// A data store driver property read as an integer, or the default
        /// when the driver has none.
        quarn_int64 GetDriverPropertyValue(quarn_int32 in_key, quarn_int64 in_default);
        /// An information value read as an integer, or the default when absent.
        quarn_int64 GetInfoIntegerValue(SQLUSMALLINT in_infoType, quarn_int64 in_default);

        /// The value that answers an information type (owned by its source), or none.
        std::shared_ptr<const Support::AttributeData> GetInfoValue(SQLUSMALLINT in_infoType);

        /// The last step of every connect: hand the settings to the data store and connect.
        void CompleteConnection(ConnectionSettings& in_settings);

        /// The settings kept between browse-connect calls (none at first).
        ConnectionSettings* GetSettings() { return m_browseSettings.Get(); }
        void SetSettings(Support::AutoPtr<ConnectionSettings> in_settings);

        void SetDelayedAutocommitOff(bool in_autoCommitOff);
        bool IsDelayedAutocommitOff() const { return m_delayedAutocommitOff; }
        void ApplyDelayedAutocommitSetting();

        /// SQL_ATTR_ASYNC_ENABLE set on the connection reaches every statement it has.
        void SetStatementsAsyncEnable(bool in_enable);

        void OnChildStatementStartAsync();
        void OnChildStatementFinishAsync();
        void OnChildStatementEnteringNeedData();
        void OnChildStatementExitingNeedData();

    private:
        DiagManager& GetOwnDiagnostics() override { return m_diagManager; }

        /// in_ownRecords false: a statement's call run through the connection,
        /// which leaves the connection's records (another thread's) as they are.
        /// in_offerLock: an execution or a catalog function, whose first
        /// wait on a node lets the connection lock go (DSI::ConnectionLockOffer).
        template <typename TOperation>
        SQLRETURN RunFrame(const char* in_name, bool in_cancelable, bool in_lock, TOperation in_operation,
                           bool in_ownRecords = true, bool in_offerLock = false);
        SQLRETURN AfterConnect(SQLRETURN in_result, bool in_isBrowse, bool in_isConnect);
        /// The disconnect once the statements are retired.
        SQLRETURN DisconnectRetired(ConnectionState& in_state);
        /// The objects RetireHandles retires; the caller holds the statement-list lock.
        std::vector<ObjectWithHandle*> GetHandleObjects(bool in_withSelf);
        void SetAutoCommitFromAttribute();

        Environment& m_environment;
        ConnectionTransactionManager m_transactionManager;
        ConnectionStateManager m_stateManager;
        Support::AutoPtr<DSI::IConnection> m_dsiConnection;
        Support::SharedPtr<DSI::IMessageSource> m_messageSource;
        DiagManager m_diagManager;
        Support::AutoPtr<ConnectionAttributes> m_attributes;
        Support::AutoPtr<ConnectionSettings> m_browseSettings;
        Support::CriticalSection m_connectionLock;
        Support::CriticalSection m_cancelLock;
        Support::CriticalSection m_infoLock;
        Support::CriticalSection m_statementLock;
        Support::CriticalSection m_counterLock;
        std::vector<Support::AutoPtr<Statement>> m_statements;
        std::vector<Support::AutoPtr<ExplicitAppDescriptor>> m_descriptors;
        std::map<SQLUSMALLINT, std::shared_ptr<const Support::AttributeData>> m_infoValues;
        quarn_uint32 m_defaultQueryTimeout = 0;
        bool m_busy = false;
        Support::EncodingType m_applicationEncoding;
        bool m_delayedAutocommitOff = false;
        // Set by RetireHandles, under the statement-list lock: statements and
        // descriptors allocated meanwhile are refused.
        bool m_handlesRetired = false;
        quarn_uint32 m_numChildStatementsInAsync = 0;
        quarn_uint32 m_numChildStatementsInNeedData = 0;
    };
}
}
