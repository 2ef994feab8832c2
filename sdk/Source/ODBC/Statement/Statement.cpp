// The statement's entry points: each ODBC call run under the statement's
// lock and diagnostics, handed to the current state, and the state it
// returns installed; the implicit and explicit descriptors, the cursor name,
// cancellation and the asynchronous frame.
#include "ODBC/Statement/Statement.h"

#include <chrono>
#include <cxxabi.h>
#include <optional>
#include <string>

#include <sqlext.h>

#include "DSI/Core/ConnectionLockOffer.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IStatement.h"
#include "DSI/Core/DSIStmtProperties.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "ODBC/Statement/QueryTimeoutWatch.h"
#include "ODBC/Statement/StatementAttributesInfo.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace StatementDetail
{
    constexpr const char* ST_NS = "Quarn::ODBC";
    constexpr const char* ST_CLASS = "Statement";

    quarn_string StNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        return in_text.GetAsAnsiString(narrow);
    }

    bool StHasReservedPrefix(const quarn_wstring& in_name)
    {
        const std::u16string text = in_name.GetAsPlatformWString();
        return (0 == text.rfind(u"SQL_CUR", 0)) || (0 == text.rfind(u"SQLCUR", 0));
    }

    /// How soon before a call's deadline a lower layer's time-out still
    /// counts as the call's query timeout: its request bound was what was
    /// left of the deadline, and its timer may fire a moment early.
    constexpr std::chrono::milliseconds QUERY_TIMEOUT_TOLERANCE(250);

    /// The deadline of one call on its DSI statement, for the call's
    /// lifetime; a call inside another keeps the outer call's deadline.
    class CallDeadlineScope
    {
    public:
        // Without a query time-out, and inside a call that set the deadline
        // already, nothing is written: the call reads the deadline and goes on.
        CallDeadlineScope(DSI::IStatement& io_statement, std::chrono::milliseconds in_limit) :
            m_statement(io_statement), m_owned(false)
        {
            if ((in_limit.count() > 0) && !io_statement.GetCallDeadline())
            {
                m_statement.SetCallDeadline(DSI::IStatement::Clock::now() + in_limit);
                m_owned = true;
            }
        }
        ~CallDeadlineScope()
        {
            if (m_owned)
            {
                m_statement.SetCallDeadline(std::nullopt);
            }
        }

        CallDeadlineScope(const CallDeadlineScope&) = delete;
        CallDeadlineScope& operator=(const CallDeadlineScope&) = delete;

    private:
        DSI::IStatement& m_statement;
        bool m_owned;
    };
}

using namespace StatementDetail;

namespace Quarn
{
namespace ODBC
{
    constexpr quarn_uint32 SECTION_RUNNING = 1;
    constexpr quarn_uint32 SECTION_CANCEL_SEEN = 2;

    /// The cancel bookkeeping of one statement call.  A cancelable call marks
    /// itself running and lets go of the cancel lock, so that SQLCancel can
    /// run beside it; any other call holds the cancel lock throughout, so that
    /// SQLCancel waits for it.  Both forget a cancel that nobody consumed.
    /// While no cancel or timeout has reached the statement since the last
    /// call forgot one, a cancelable call enters and leaves by one atomic
    /// operation each: SQLCancel marks the statement under the cancel lock in
    /// the same word, so it either sees the call running or makes the call
    /// take the lock, and wait for it, on the way in or out.
    class StatementSection
    {
    public:
        StatementSection(Statement& io_statement, bool in_cancelable)
            : m_statement(io_statement), m_cancelable(in_cancelable)
        {
            if (m_cancelable)
            {
                quarn_uint32 idle = 0;
                if (m_statement.m_sectionState.compare_exchange_strong(idle, SECTION_RUNNING))
                {
                    return;
                }
            }
            else
            {
                m_holding.emplace(m_statement.m_cancelLock);
            }
            CriticalSectionLock lock(m_statement.m_cancelLock);
            if (m_statement.m_isCancelRequested)
            {
                m_statement.m_dsiStatement->ClearCancel();
                m_statement.m_isCancelRequested = false;
            }
            m_statement.m_isQueryTimeoutExpired = false;
            m_statement.m_sectionState.store(m_cancelable ? SECTION_RUNNING : 0);
        }

        ~StatementSection()
        {
            if (m_cancelable)
            {
                // A cancel that saw this call running ends before the call does.
                if (0 != (SECTION_CANCEL_SEEN & m_statement.m_sectionState.fetch_and(~SECTION_RUNNING)))
                {
                    CriticalSectionLock lock(m_statement.m_cancelLock);
                }
            }
        }

        StatementSection(const StatementSection&) = delete;
        StatementSection& operator=(const StatementSection&) = delete;

    private:
        Statement& m_statement;
        bool m_cancelable;
        std::optional<CriticalSectionLock> m_holding;
    };
}
}

Statement::Statement(Connection& in_connection)
    : m_connection(in_connection),
      m_messageSource(in_connection.GetDSIConnection()->GetMessageSource()),
      m_diagManager(m_messageSource.Get()),
      m_resultDescription(*this)
{
    m_dsiStatement.Reset(in_connection.GetDSIConnection()->CreateStatement());
    if (!m_dsiStatement)
    {
        QUARN_THROW(ODBCInternalException(u"DataStoreStatementNotCreated"));
    }
    m_attributes = MakeAutoPtr<StatementAttributes>(*this);
    m_dsiStatement->RegisterWarningListener(&m_diagManager);
    m_diagManager.SetLocale(in_connection.GetDiagManager().GetLocale());
    m_diagManager.SetODBCVersion(in_connection.GetDiagManager().GetODBCVersion());
    m_implicitArd = MakeAutoPtr<ImplicitAppDescriptor>(in_connection, m_statementLock, true);
    m_implicitApd = MakeAutoPtr<ImplicitAppDescriptor>(in_connection, m_statementLock, false);
    m_ipd = MakeAutoPtr<ImplParamDescriptor>(*this, in_connection);
    m_ird = MakeAutoPtr<ImplRowDescriptor>(*this, in_connection);
    m_ard = m_implicitArd.Get();
    m_apd = m_implicitApd.Get();
    if (Driver::HasInstance())
    {
        Driver* driver = Driver::GetInstanceUnlocked();
        driver->RegisterAppDescriptor(m_implicitArd.Get());
        driver->RegisterAppDescriptor(m_implicitApd.Get());
        driver->RegisterImplDescriptor(m_ipd.Get());
        driver->RegisterImplDescriptor(m_ird.Get());
    }
    m_state = MakeAutoPtr<StatementState1>(*this);
}

void Statement::AddHandleObjects(std::vector<ObjectWithHandle*>& io_objects)
{
    io_objects.push_back(this);
    for (ObjectWithHandle* implicit : {static_cast<ObjectWithHandle*>(m_implicitArd.Get()),
                                       static_cast<ObjectWithHandle*>(m_implicitApd.Get()),
                                       static_cast<ObjectWithHandle*>(m_ipd.Get()),
                                       static_cast<ObjectWithHandle*>(m_ird.Get())})
    {
        if (nullptr != implicit)
        {
            io_objects.push_back(implicit);
        }
    }
}

Statement::~Statement()
{
    // A task still running on a worker uses this statement; a finished one nobody collected goes.
    WaitUntilIdle();
    const SQLHANDLE unassigned = reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE));
    if (m_state && m_state->IsNeedDataState())
    {
        m_connection.OnChildStatementExitingNeedData();
    }
    if ((GetHandle() != unassigned) && Driver::HasInstance())
    {
        Driver::GetInstanceUnlocked()->UnregisterStatement(GetHandle());
    }
    // An explicit descriptor in use forgets this statement.
    for (AppDescriptor* current : {m_apd, m_ard})
    {
        if ((nullptr != current) && current->IsExplicit())
        {
            current->UnregisterListener(this);
        }
    }
    if (Driver::HasInstance())
    {
        Driver* driver = Driver::GetInstanceUnlocked();
        for (Descriptor* implicit : {static_cast<Descriptor*>(m_implicitArd.Get()),
                                     static_cast<Descriptor*>(m_implicitApd.Get()),
                                     static_cast<Descriptor*>(m_ipd.Get()), static_cast<Descriptor*>(m_ird.Get())})
        {
            if ((nullptr != implicit) && (implicit->GetHandle() != unassigned))
            {
                if ((implicit == m_implicitArd.Get()) || (implicit == m_implicitApd.Get()))
                {
                    driver->UnregisterAppDescriptor(implicit->GetHandle());
                }
                else
                {
                    driver->UnregisterImplDescriptor(implicit->GetHandle());
                }
            }
        }
    }
    // The query manager's results belong to the data engine's executor, and
    // both to the data store statement: they go first.
    m_state.Reset();
    m_queryManager.Reset();
    m_dataEngine.Reset();
    if (m_dsiStatement)
    {
        m_dsiStatement->RegisterWarningListener(nullptr);
    }
}

IRowBindings* Statement::GetRowBindings()
{
    return m_ard;
}

AppDescriptor* Statement::GetImplicitARD()
{
    return m_implicitArd.Get();
}

AppDescriptor* Statement::GetImplicitAPD()
{
    return m_implicitApd.Get();
}

bool Statement::IsImplicitARD(AppDescriptor* in_descriptor) const
{
    return in_descriptor == m_implicitArd.Get();
}

bool Statement::IsImplicitAPD(AppDescriptor* in_descriptor) const
{
    return in_descriptor == m_implicitApd.Get();
}

namespace StatementDetail
{
    void StReplaceDescriptor(AppDescriptor*& io_current, AppDescriptor* in_implicit, AppDescriptor* in_descriptor,
                             DescriptorDeleteListener* in_listener, AppDescriptor* in_other)
    {
        AppDescriptor* next = (nullptr == in_descriptor) ? in_implicit : in_descriptor;
        if (next == io_current)
        {
            return;
        }
        if (next->IsExplicit())
        {
            next->RegisterListener(in_listener);
        }
        // The statement stays a listener while the descriptor is still its other one.
        if (io_current->IsExplicit() && (io_current != in_other))
        {
            io_current->UnregisterListener(in_listener);
        }
        io_current = next;
    }
}

void Statement::SetARD(AppDescriptor* in_descriptor)
{
    CriticalSectionLock lock(m_statementLock);
    StReplaceDescriptor(m_ard, m_implicitArd.Get(), in_descriptor, this, m_apd);
}

void Statement::SetAPD(AppDescriptor* in_descriptor)
{
    CriticalSectionLock lock(m_statementLock);
    StReplaceDescriptor(m_apd, m_implicitApd.Get(), in_descriptor, this, m_ard);
}

void Statement::DropDescriptor(AppDescriptor* in_descriptor)
{
    if ((nullptr == in_descriptor) || !in_descriptor->IsExplicit())
    {
        QUARN_THROW(ODBCInternalException(u"DropImplicitAppDesc"));
    }
    CriticalSectionLock lock(m_statementLock);
    if ((in_descriptor != m_apd) && (in_descriptor != m_ard))
    {
        QUARN_THROW(ODBCInternalException(u"ExplAppDescNotFound"));
    }
    in_descriptor->UnregisterListener(this);
    if (in_descriptor == m_apd)
    {
        m_apd = m_implicitApd.Get();
    }
    if (in_descriptor == m_ard)
    {
        m_ard = m_implicitArd.Get();
    }
}

SQLRETURN Statement::SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType, SQLULEN* out_size,
                                      SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return RunFrame("SQLDescribeParam", false, true, [&]() {
        m_state->SQLDescribeParam(in_parameter, out_dataType, out_size, out_decimalDigits, out_nullable);
        return SQL_SUCCESS;
    });
}

ILogger* Statement::GetLog()
{
    return m_dsiStatement->GetLog();
}

void Statement::RaiseStartEvent(EventHandlerHelper& io_events)
{
    io_events.StartStatementFunction(m_dsiStatement.Get());
}

void Statement::OnStartAsync()
{
    m_connection.OnChildStatementStartAsync();
}

void Statement::OnFinishAsync()
{
    m_connection.OnChildStatementFinishAsync();
}

void Statement::OnHandleSet()
{
    SQLHANDLE handle = GetHandle();
    const std::string number = std::to_string(static_cast<unsigned long long>(reinterpret_cast<SQLULEN>(handle)));
    m_cursorName = quarn_wstring(u"SQL_CUR") + quarn_wstring(number.c_str());
    m_dsiStatement->SetCursorName(m_cursorName);
}

void Statement::SetCursorName(const quarn_wstring& in_name)
{
    CriticalSectionLock lock(m_statementLock);
    if (StHasReservedPrefix(in_name))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_NAME, ODBC_ERROR, u"CursorNameBeginWithReservedPrefix"));
    }
    m_dsiStatement->SetCursorName(in_name);
    m_cursorName = in_name;
}

bool Statement::HasOpenCursor()
{
    CriticalSectionLock lock(m_cancelLock);
    return m_state && m_state->HasCursor();
}

bool Statement::IsInCancelableSection()
{
    return 0 != (SECTION_RUNNING & m_sectionState.load());
}

void Statement::CheckAndThrowCanceledOperation()
{
    CriticalSectionLock lock(m_cancelLock);
    if (m_isCancelRequested && IsInCancelableSection())
    {
        QUARN_THROW(DSI::OperationCanceledException(ODBC_ERROR, u"OperationCanceled"));
    }
}

void Statement::SetQueryManager(AutoPtr<QueryManager> in_queryManager)
{
    AutoPtr<QueryManager> old;
    AutoPtr<DSI::IDataEngine> oldEngine;
    {
        CriticalSectionLock lock(m_cancelLock);
        if (!in_queryManager)
        {
            // The engine goes with the work it prepared, also when that work
            // never became a query manager (a text that failed to prepare):
            // what the engine was told for it (a direct execution) is not the
            // next text's.
            oldEngine = std::move(m_dataEngine);
        }
        if (in_queryManager.Get() != m_queryManager.Get())
        {
            old = std::move(m_queryManager);
            m_queryManager = std::move(in_queryManager);
        }
    }
    // The old work ends outside the cancel lock; its results go before the engine.
    old.Reset();
    oldEngine.Reset();
}

DSI::IDataEngine& Statement::GetDataEngine()
{
    if (!m_dataEngine)
    {
        m_dataEngine.Reset(m_dsiStatement->CreateDataEngine());
        if (!m_dataEngine)
        {
            QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"FuncNotSupported"));
        }
    }
    return *m_dataEngine;
}

void Statement::TransitionState(AutoPtr<StatementState> in_nextState)
{
    if (!in_nextState)
    {
        return;
    }
    bool hadCursor = false;
    bool hasCursor = false;
    bool wasNeedData = false;
    bool isNeedData = false;
    AutoPtr<StatementState> old;
    {
        CriticalSectionLock lock(m_cancelLock);
        hadCursor = m_state->HasCursor();
        wasNeedData = m_state->IsNeedDataState();
        hasCursor = in_nextState->HasCursor();
        isNeedData = in_nextState->IsNeedDataState();
        old = std::move(m_state);
        m_state = std::move(in_nextState);
    }
    old.Reset();
    if (hadCursor && !hasCursor)
    {
        m_connection.GetStateManager().NotifyCursorClosed(1);
    }
    else if (!hadCursor && hasCursor)
    {
        m_connection.GetStateManager().NotifyCursorOpened();
    }
    if (wasNeedData && !isNeedData)
    {
        m_connection.OnChildStatementExitingNeedData();
    }
    else if (!wasNeedData && isNeedData)
    {
        m_connection.OnChildStatementEnteringNeedData();
    }
}

template <typename TOperation>
SQLRETURN Statement::RunFrame(const char* in_name, bool in_connectionLock, bool in_cancelable,
                              TOperation&& in_operation, bool in_offerConnectionLock)
{
    std::optional<CriticalSectionLock> connectionLock;
    std::optional<DSI::ConnectionLockOffer> offer;
    if (in_connectionLock && !Driver::IsConnectionLockOff())
    {
        if (in_offerConnectionLock)
        {
            offer.emplace(m_connection.GetConnectionLock());
        }
        else
        {
            connectionLock.emplace(m_connection.GetConnectionLock());
        }
    }
    CriticalSectionLock lock(m_statementLock);
    StatementSection section(*this, in_cancelable);
    // What the call holds is the statement's; once it returns, a statement
    // waiting for memory counts it as idle (stopped), from whichever thread
    // the application calls next.  Marked once the locks are taken: a call
    // still waiting for the connection's lock, which a statement waiting for
    // memory may hold, has not begun.
    const DSI::MemoryManager::CallScope memoryCall(this);
    // A call that can be canceled does the statement's work (execute, fetch,
    // data, catalog reads): the query timeout bounds each such call, ended
    // like a cancel at its deadline.  Without a timeout nothing is armed.
    std::optional<QueryTimeoutScope> timeout;
    const std::chrono::milliseconds limit = GetQueryTimeout();
    // The call's one deadline: every request and wait of its work gets what
    // is left of it (see DSI::IStatement::GetCallDeadline).
    const CallDeadlineScope deadline(*m_dsiStatement, limit);
    if (in_cancelable && (limit.count() > 0))
    {
        timeout.emplace(limit, [this]() { OnQueryTimeout(); });
    }
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), ST_NS, ST_CLASS, in_name);
    m_diagManager.Clear();
    // Whether the call failed by returning or by a throw, its records and
    // those of its parameter sets say the same of its time-out.
    const auto tellTimeout = [this]()
    {
        if (IsQueryTimeoutExpired())
        {
            // The engine posts a statement's failure itself (per parameter
            // set); a cancel the timeout made is the timeout there too.
            m_diagManager.ReplaceErrors(DIAG_OPER_CANCELED,
                                        ErrorException(DIAG_TIMEOUT_EXPIRED, ODBC_ERROR, u"QueryTimeoutExpired"));
        }
        if (IsEndedByQueryTimeout())
        {
            // A lower layer's timer at the same deadline (the client's
            // request time-out) came first: the application reads the
            // same words whichever timer fired.
            m_diagManager.ReplaceErrors(DIAG_TIMEOUT_EXPIRED,
                                        ErrorException(DIAG_TIMEOUT_EXPIRED, ODBC_ERROR, u"QueryTimeoutExpired"));
        }
    };
    try
    {
        const SQLRETURN rc = in_operation();
        if (SQL_ERROR == rc)
        {
            tellTimeout();
        }
        return ((SQL_SUCCESS == rc) && m_diagManager.HasWarning()) ? SQL_SUCCESS_WITH_INFO : rc;
    }
    catch (const NoDataException&)
    {
        return SQL_NO_DATA;
    }
    catch (const abi::__forced_unwind&)
    {
        // A cancel that acted inside a value read (CInterfaceStatement::SQLGetData).
        throw;
    }
    catch (...)
    {
        try
        {
            const ErrorException error = ReportedError(CurrentExceptionAsODBCError());
            QUARN_LOG_ERROR(GetLog(), ST_NS, ST_CLASS, in_name, "%s", StNarrow(DescribeCurrentException()).c_str());
            m_diagManager.PostError(error);
            tellTimeout();
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", in_name);
        }
        return SQL_ERROR;
    }
}

SQLRETURN Statement::RunStateOperation(const char* in_name, bool in_connectionLock, bool in_cancelable,
                                       StateResult (StatementState::*in_operation)())
{
    return RunFrame(in_name, in_connectionLock, in_cancelable, [&]() {
        StateResult result = ((*m_state).*in_operation)();
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

std::chrono::milliseconds Statement::GetQueryTimeout()
{
    const AttributeData* value = m_dsiStatement->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT);
    if (nullptr == value)
    {
        return std::chrono::milliseconds(0);
    }
    // Seconds as the application set them; a value past any real wait is as
    // good as none.
    const quarn_uint64 seconds = value->GetUIntNativeValue();
    const quarn_uint64 limit = 365ULL * 24 * 3600;
    return (seconds > limit) ? std::chrono::milliseconds(0)
                             : std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(seconds * 1000));
}

void Statement::OnQueryTimeout()
{
    CriticalSectionLock lock(m_cancelLock);
    if (0 == (SECTION_RUNNING & m_sectionState.fetch_or(SECTION_CANCEL_SEEN)))
    {
        return;
    }
    m_isQueryTimeoutExpired = true;
    m_isCancelRequested = true;
    QUARN_LOG_WARNING(GetLog(), ST_NS, ST_CLASS, "OnQueryTimeout", "%s", "The query timeout expired; canceling");
    try
    {
        // The running call's own state stops its work; it stays installed.
        m_state->SQLCancel(true);
    }
    catch (...)
    {
        QUARN_LOG_ERROR(GetLog(), ST_NS, ST_CLASS, "OnQueryTimeout", "%s", StNarrow(DescribeCurrentException()).c_str());
    }
}

ErrorException Statement::ReportedError(const ErrorException& in_error)
{
    if (((DIAG_OPER_CANCELED == in_error.GetDiagState()) && IsQueryTimeoutExpired()) ||
        ((DIAG_TIMEOUT_EXPIRED == in_error.GetDiagState()) && IsEndedByQueryTimeout()))
    {
        // What the canceled work said after its cancel (that a write sent
        // may or may not have been applied, say) holds for the timeout too.
        ErrorException timeout(DIAG_TIMEOUT_EXPIRED, ODBC_ERROR, u"QueryTimeoutExpired");
        for (const ErrorException& following : in_error.GetFollowingRecords())
        {
            timeout.AddFollowingRecord(following);
        }
        return timeout;
    }
    return in_error;
}

bool Statement::IsEndedByQueryTimeout()
{
    // A time-out of a lower layer ends the call by its query time-out when
    // it came at the call's deadline (its own request bound is what was
    // left of it), not a node's own time-out well before.
    const std::optional<DSI::IStatement::Clock::time_point> deadline = m_dsiStatement->GetCallDeadline();
    return IsQueryTimeoutExpired() ||
           (deadline && (DSI::IStatement::Clock::now() + QUERY_TIMEOUT_TOLERANCE >= *deadline));
}

bool Statement::IsQueryTimeoutExpired()
{
    CriticalSectionLock lock(m_cancelLock);
    return m_isQueryTimeoutExpired;
}

SQLRETURN Statement::SQLCancel()
{
    CriticalSectionLock lock(m_cancelLock);
    // Read once: the call may end meanwhile, and its state is installed
    // only when no call runs.
    const bool running = 0 != (SECTION_RUNNING & m_sectionState.fetch_or(SECTION_CANCEL_SEEN));
    try
    {
        if (!running)
        {
            m_diagManager.Clear();
        }
        m_isCancelRequested = true;
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), ST_NS, ST_CLASS, "SQLCancel");
        AutoPtr<StatementState> next = m_state->SQLCancel(running);
        if (next && !running)
        {
            TransitionState(std::move(next));
        }
        return m_diagManager.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        try
        {
            const ErrorException error = CurrentExceptionAsODBCError();
            QUARN_LOG_ERROR(GetLog(), ST_NS, ST_CLASS, "SQLCancel", "%s", StNarrow(DescribeCurrentException()).c_str());
            if (!running)
            {
                // A running call keeps its own diagnostics undisturbed.
                m_diagManager.PostError(error);
            }
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", "SQLCancel");
        }
        return SQL_ERROR;
    }
}

SQLRETURN Statement::SQLCloseCursor()
{
    return RunFrame("SQLCloseCursor", true, false, [&]() {
        TransitionState(m_state->SQLCloseCursor());
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                      SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                      SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    return RunFrame("SQLColAttributeW", false, true, [&]() {
        const char* name = DescriptorHelper::GetFieldLogName(in_fieldIdentifier);
        if ((SQL_DESC_MAXIMUM_SCALE == in_fieldIdentifier) || (SQL_DESC_MINIMUM_SCALE == in_fieldIdentifier))
        {
            name = nullptr;
        }
        if (nullptr == name)
        {
            QUARN_LOG_INFO(GetLog(), ST_NS, ST_CLASS, "SQLColAttributeW", "%s", "Unknown FieldIdentifier");
        }
        else
        {
            QUARN_LOG_INFO(GetLog(), ST_NS, ST_CLASS, "SQLColAttributeW", "FieldIdentifier: %s (%u)", name,
                           static_cast<unsigned>(in_fieldIdentifier));
        }
        StateResult result = m_state->SQLColAttributeW(in_column, in_fieldIdentifier, out_characterAttribute,
                                                       in_bufferLength, out_stringLength, out_numericAttribute);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

SQLRETURN Statement::SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                     SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return RunFrame("SQLDescribeColW", false, true, [&]() {
        m_state->SQLDescribeColW(in_column, out_name, in_bufferLength, out_nameLength, out_dataType, out_columnSize,
                                 out_decimalDigits, out_nullable);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return RunFrame("SQLExectDirectW", false, true, [&]() {
        if ((in_textLength < 1) && (SQL_NTS != in_textLength))
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        StateResult result = m_state->SQLExecDirectW(in_text, in_textLength);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

SQLRETURN Statement::SQLExecute()
{
    return RunStateOperation("SQLExecute", false, true, &StatementState::SQLExecute);
}

SQLRETURN Statement::SQLFetch()
{
    return RunStateOperation("SQLFetch", false, true, &StatementState::SQLFetch);
}

SQLRETURN Statement::SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset)
{
    return RunFrame("SQLFetchScroll", false, true, [&]() {
        StateResult result = m_state->SQLFetchScroll(in_orientation, in_offset);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

// A call per value read: its frame is made in place (flatten) rather than
// called, which the compiler does not choose for a frame this size.
__attribute__((flatten)) SQLRETURN Statement::SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_targetType,
                                                         SQLPOINTER out_value, SQLLEN in_bufferLength,
                                                         SQLLEN* out_lengthOrIndicator)
{
    return RunFrame("SQLGetData", false, true, [&]() {
        return m_state->SQLGetData(in_column, in_targetType, out_value, in_bufferLength, out_lengthOrIndicator);
    });
}

SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT in_option)
{
    return RunFrame("SQLFreeStmt", true, false, [&]() {
        TransitionState(m_state->SQLFreeStmt(in_option));
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                     SQLINTEGER* out_stringLength)
{
    return RunFrame("SQLGetStmtAttrW", false, false, [&]() {
        QUARN_LOG_INFO(GetLog(), ST_NS, ST_CLASS, "SQLGetStmtAttrW", "Attribute: %s (%d)",
                       StatementAttributesInfo::GetAttributeLogName(in_attribute), static_cast<int>(in_attribute));
        m_state->SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    // A descriptor handle is looked up among the connection's statements and
    // descriptors: the statement-list lock is taken before this statement's,
    // the order in which the end of a transaction reaches the statements.
    CriticalSectionLock statementList(m_connection.GetStatementLock());
    return RunFrame("SQLSetStmtAttrW", false, false, [&]() {
        QUARN_LOG_INFO(GetLog(), ST_NS, ST_CLASS, "SQLSetStmtAttrW", "Attribute: %s (%d)",
                       StatementAttributesInfo::GetAttributeLogName(in_attribute), static_cast<int>(in_attribute));
        m_state->SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    return RunFrame("SQLGetCursorNameW", false, false, [&]() {
        m_state->SQLGetCursorNameW(out_name, in_bufferLength, out_nameLength);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength)
{
    // The name is compared with the other statements' under the
    // statement-list lock, which comes before this statement's lock (the end
    // of a transaction takes them in that order).
    CriticalSectionLock statementList(m_connection.GetStatementLock());
    return RunFrame("SQLSetCursorNameW", false, false, [&]() {
        m_state->SQLSetCursorNameW(in_name, in_nameLength);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLMoreResults()
{
    return RunStateOperation("SQLMoreResults", true, true, &StatementState::SQLMoreResults);
}

SQLRETURN Statement::SQLNumParams(SQLSMALLINT* out_count)
{
    return RunFrame("SQLNumParams", false, true, [&]() {
        m_state->SQLNumParams(out_count);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLNumResultCols(SQLSMALLINT* out_count)
{
    return RunFrame("SQLNumResultCols", false, true, [&]() {
        m_state->SQLNumResultCols(out_count);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return RunFrame("SQLPrepareW", true, true, [&]() {
        StateResult result = m_state->SQLPrepareW(in_text, in_textLength);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

SQLRETURN Statement::SQLRowCount(SQLLEN* out_rowCount)
{
    return RunFrame("SQLRowCount", false, false, [&]() {
        m_state->SQLRowCount(out_rowCount);
        return SQL_SUCCESS;
    });
}

SQLRETURN Statement::EndTransaction(SQLSMALLINT in_completionType, bool in_endFlag)
{
    // Runs for every statement at the end of a transaction: the
    // diagnostics of the statements' own last calls stay.
    CriticalSectionLock lock(m_statementLock);
    StatementSection section(*this, false);
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), ST_NS, ST_CLASS, "EndTransaction");
    StateResult result = m_state->EndTransaction(in_completionType, in_endFlag);
    TransitionState(std::move(result.m_nextState));
    return result.m_returnCode;
}

SQLRETURN Statement::ExecuteCatalogFunction(quarn_int32 in_catalogFunctionId, const std::vector<Variant>& in_arguments)
{
    return RunFrame("ExecuteCatalogFunction", false, true, [&]() {
        StateResult result = m_state->ExecuteCatalogFunction(in_catalogFunctionId, in_arguments);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

SQLRETURN Statement::SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                                      SQLUSMALLINT* out_rowStatus)
{
    return RunFrame("SQLExtendedFetch", false, true, [&]() {
        StateResult result = m_state->SQLExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

SQLRETURN Statement::SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType)
{
    return RunFrame("SQLSetPos", false, false, [&]() {
        m_state->SQLSetPos(in_row, in_operation, in_lockType);
        return static_cast<SQLRETURN>(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLParamData(SQLPOINTER* out_value)
{
    return RunFrame(
        "SQLParamData", true, true,
        [&]() {
            StateResult result = m_state->SQLParamData(out_value);
            TransitionState(std::move(result.m_nextState));
            return result.m_returnCode;
        },
        true);
}

SQLRETURN Statement::SQLPutData(SQLPOINTER in_data, SQLLEN in_length)
{
    return RunFrame("SQLPutData", false, true, [&]() {
        StateResult result = m_state->SQLPutData(in_data, in_length);
        TransitionState(std::move(result.m_nextState));
        return result.m_returnCode;
    });
}

SQLRETURN Statement::SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_data,
                                SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    return RunFrame("SQLBindCol", false, false, [&]() {
        m_state->SQLBindCol(in_column, in_cType, in_data, in_bufferLength, in_lengthOrIndicator);
        return static_cast<SQLRETURN>(SQL_SUCCESS);
    });
}

SQLRETURN Statement::SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_ioType, SQLSMALLINT in_cType,
                                      SQLSMALLINT in_sqlType, SQLULEN in_columnSize, SQLSMALLINT in_decimalDigits,
                                      SQLPOINTER in_value, SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator)
{
    return RunFrame("SQLBindParameter", false, false, [&]() {
        m_state->SQLBindParameter(in_parameter, in_ioType, in_cType, in_sqlType, in_columnSize, in_decimalDigits,
                                  in_value, in_bufferLength, in_lengthOrIndicator);
        return static_cast<SQLRETURN>(SQL_SUCCESS);
    });
}
