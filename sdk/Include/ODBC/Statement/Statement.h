// Statement: the object behind an ODBC statement handle.  It owns the data
// store statement, its attributes, its diagnostics, its cursor name, its
// current state, its query manager and its data engine.  Every statement
// call runs inside the same frame (statement lock, cancel bookkeeping,
// cleared diagnostics, entry trace, the current state's operation, the next
// state installed, failures turned into diagnostic records).
#pragma once

#include <atomic>
#include <chrono>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Statement/ResultDescription.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    class IDataEngine;
    class IMessageSource;
    class IStatement;
}

namespace ODBC
{
    class AppDescriptor;
    class Connection;
    class ImplicitAppDescriptor;
    class ImplParamDescriptor;
    class ImplRowDescriptor;
    class EventHandlerHelper;
    class IRowBindings;
    class QueryManager;
    class StatementAttributes;
    class StatementState;
    struct StateResult;

    class Statement : public ObjectWithHandle, public DescriptorDeleteListener, public ODBCTaskContainer
    {
    public:
        /// Creates the data store statement through the connection's data store connection.
        explicit Statement(Connection& in_connection);
        ~Statement() override;

        /// A task of this handle still runs on a worker.
        bool RunsTask() override { return IsTaskUnfinished(); }
        bool RunsLongCall() override { return IsTaskUnfinished() || IsOperationExecutingSynchronously(); }

        /// Adds the statement and its implicit descriptors, which are freed with it.
        void AddHandleObjects(std::vector<ObjectWithHandle*>& io_objects);

        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Connection* GetParentConnection() { return &m_connection; }
        DSI::IStatement* GetDSIStatement() { return m_dsiStatement.Get(); }
        DiagManager& GetDiagManager() { return m_diagManager; }
        StatementAttributes& GetAttributes() { return *m_attributes; }
        Support::ILogger* GetLog() override;
        Support::CriticalSection& GetLock() { return m_statementLock; }
        StatementState& GetCurrentState() { return *m_state; }
        /// The columns of the current result (or of the prepared statement).
        ResultDescription& GetResultDescription() { return m_resultDescription; }

        SQLRETURN SQLCancel();
        SQLRETURN SQLCloseCursor();
        SQLRETURN SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                   SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
        SQLRETURN SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                  SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
        /// Reached through the connection, which holds its lock.
        SQLRETURN SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        /// Reached through the connection, which holds its lock.
        SQLRETURN SQLExecute();
        SQLRETURN SQLFetch();
        SQLRETURN SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset);
        SQLRETURN SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType, SQLPOINTER out_value,
                             SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator);
        /// The column bindings fetches fill: the current ARD.
        IRowBindings* GetRowBindings();
        /// SQL_CLOSE, SQL_UNBIND or SQL_RESET_PARAMS; SQL_DROP frees the handle instead.
        SQLRETURN SQLFreeStmt(SQLUSMALLINT in_option);
        SQLRETURN SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                  SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
        SQLRETURN SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength);
        SQLRETURN SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength);
        SQLRETURN SQLMoreResults();
        SQLRETURN SQLNumParams(SQLSMALLINT* out_count);
        SQLRETURN SQLNumResultCols(SQLSMALLINT* out_count);
        SQLRETURN SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength);
        SQLRETURN SQLRowCount(SQLLEN* out_rowCount);
        /// How the connection's transaction ended (0 commit, 1 rollback); the
        /// end flag says whether the transaction ended for good.
        SQLRETURN EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag);
        /// Reached through the connection, which holds its lock.
        SQLRETURN ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId,
                                         const std::vector<Support::Variant>& in_arguments);
        SQLRETURN SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                   SQLUSMALLINT* out_rowStatus);
        SQLRETURN SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType);
        /// Takes the connection's lock: the final call runs the execution.
        SQLRETURN SQLParamData(SQLPOINTER* out_value);
        SQLRETURN SQLPutData(SQLPOINTER in_data, SQLLEN in_length);
        SQLRETURN SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_data, SQLLEN in_bufferLength,
                             SQLLEN* in_lengthOrIndicator);
        SQLRETURN SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_ioType, SQLSMALLINT in_cType,
                                   SQLSMALLINT in_sqlType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                   SQLPOINTER in_value, SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator);

        const Support::quarn_wstring& GetCursorName() const { return m_cursorName; }
        /// Refuses the reserved prefixes "SQL_CUR" and "SQLCUR" (34000).
        void SetCursorName(const Support::quarn_wstring& in_name);

        /// Whether the current state holds an open cursor.
        bool HasOpenCursor();
        bool IsInCancelableSection();
        /// Raises "OperationCanceled" (HY008) when a cancel arrived during the running call.
        void CheckAndThrowCanceledOperation();
        /// The error to post for in_error: a cancel that the query timeout
        /// made is the timeout (HYT00), wherever the call's failure is posted.
        Support::ErrorException ReportedError(const Support::ErrorException& in_error);

        bool IsPrepared() const { return m_isPrepared; }
        void SetPrepared(bool in_isPrepared) { m_isPrepared = in_isPrepared; }

        QueryManager* GetQueryManager() { return m_queryManager.Get(); }
        /// Installs a query manager (or none, which also discards the data engine).
        void SetQueryManager(Support::AutoPtr<QueryManager> in_queryManager);
        /// Made on first use, then kept.
        DSI::IDataEngine& GetDataEngine();

        /// The current application descriptors and the implementation descriptors.
        AppDescriptor* GetARD() { return m_ard; }
        AppDescriptor* GetAPD() { return m_apd; }
        ImplParamDescriptor* GetIPD() { return m_ipd.Get(); }
        ImplRowDescriptor* GetIRD() { return m_ird.Get(); }
        /// Makes the descriptor current (null: the implicit one again); an explicit one gets this statement as listener.
        void SetARD(AppDescriptor* in_descriptor);
        void SetAPD(AppDescriptor* in_descriptor);
        AppDescriptor* GetImplicitARD();
        AppDescriptor* GetImplicitAPD();
        bool IsImplicitARD(AppDescriptor* in_descriptor) const;
        bool IsImplicitAPD(AppDescriptor* in_descriptor) const;
        /// An explicit descriptor in use is going away: the implicit one takes its place.
        void DropDescriptor(AppDescriptor* in_descriptor) override;
        SQLRETURN SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType, SQLULEN* out_size,
                                   SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);

        /// Installs the state a state operation returned, and tells the
        /// connection when a cursor opened or closed.
        void TransitionState(Support::AutoPtr<StatementState> in_nextState);

        /// The start event of a function on this statement.
        void RaiseStartEvent(EventHandlerHelper& io_events);
        /// A task is installed or removed: the connection counts its statements with one.
        void OnStartAsync() override;
        void OnFinishAsync() override;

    protected:
        /// The default cursor name, "SQL_CUR" and the handle in decimal.
        void OnHandleSet() override;

    private:
        DiagManager& GetOwnDiagnostics() override { return m_diagManager; }

        friend class StatementSection;

        /// in_offerConnectionLock: an execution, whose wait for its first
        /// answer lets the connection lock go (DSI::ConnectionLockOffer).
        template <typename TOperation>
        SQLRETURN RunFrame(const char* in_name, bool in_connectionLock, bool in_cancelable, TOperation&& in_operation,
                           bool in_offerConnectionLock = false);
        SQLRETURN RunStateOperation(const char* in_name, bool in_connectionLock, bool in_cancelable,
                                    StateResult (StatementState::*in_operation)());

        /// SQL_ATTR_QUERY_TIMEOUT (0: none).
        std::chrono::milliseconds GetQueryTimeout();
        /// Called by the timeout watch at the deadline of a running call: the
        /// call is canceled, and its cancel reported as HYT00.
        void OnQueryTimeout();
        bool IsQueryTimeoutExpired();
        /// The call failed by its query timeout: the watch fired, or a lower
        /// layer's time-out came at the call's deadline.
        bool IsEndedByQueryTimeout();

        Connection& m_connection;
        Support::SharedPtr<DSI::IMessageSource> m_messageSource;
        DiagManager m_diagManager;
        Support::AutoPtr<DSI::IStatement> m_dsiStatement;
        Support::AutoPtr<StatementAttributes> m_attributes;
        Support::CriticalSection m_statementLock;
        Support::CriticalSection m_cancelLock;
        bool m_isCancelRequested = false;
        /// SECTION_RUNNING while a cancelable call runs; SECTION_CANCEL_SEEN
        /// once a cancel or a timeout reached the statement, until a call
        /// entering under the cancel lock has forgotten it.  With neither bit
        /// set, no cancel flag is pending and a cancelable call enters and
        /// leaves without the cancel lock.
        std::atomic<quarn_uint32> m_sectionState{0};
        /// The running call's query timeout expired (under the cancel lock).
        bool m_isQueryTimeoutExpired = false;
        bool m_isPrepared = false;
        Support::quarn_wstring m_cursorName;
        ResultDescription m_resultDescription;
        Support::AutoPtr<DSI::IDataEngine> m_dataEngine;
        Support::AutoPtr<QueryManager> m_queryManager;
        Support::AutoPtr<StatementState> m_state;
        Support::AutoPtr<ImplicitAppDescriptor> m_implicitArd;
        Support::AutoPtr<ImplicitAppDescriptor> m_implicitApd;
        Support::AutoPtr<ImplParamDescriptor> m_ipd;
        Support::AutoPtr<ImplRowDescriptor> m_ird;
        AppDescriptor* m_ard = nullptr;
        AppDescriptor* m_apd = nullptr;
    };
}
}
