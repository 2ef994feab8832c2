// One asynchronous run on a pool worker: the start and end events, the
// body, and the failure of the body as the handle's one error record.
#include "ODBC/Task/ODBCTask.h"

#include "DSI/MemoryManager/MemoryManager.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

bool ODBCTask::IsDone()
{
    CriticalSectionLock lock(m_taskLock);
    return m_isDone;
}

SQLRETURN ODBCTask::GetResult()
{
    CriticalSectionLock lock(m_taskLock);
    return m_result;
}

// The container's lock is taken before the task's, the same order as in IsBusy, which calls IsDone
// under the container's lock. The reverse order could deadlock. Result and done flag change under
// one task lock, so a caller that sees the task done also reads its final result.
void ODBCTask::SetResult(SQLRETURN in_result)
{
    ConditionVariable& container = m_container.GetContainerLock();
    CriticalSectionLock containerLock(container);
    {
        CriticalSectionLock lock(m_taskLock);
        m_result = in_result;
        m_isDone = true;
    }
    m_container.OnTaskDone();
    // Whoever waits to tear the handle down may go on once the lock is released.
    container.NotifyAll();
}

void ODBCTask::PostRunError(const ErrorException& in_exception) noexcept
{
    try
    {
        ILogger* log = Driver::HasInstance() ? Driver::GetInstanceUnlocked()->GetDriverLog() : nullptr;
        QUARN_LOG_ERROR(log, "", m_taskName, "Run", "%s", "The task failed.");
        m_diagnostics.Clear();
        m_diagnostics.PostError(in_exception);
    }
    catch (...)
    {
        QUARN_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
    }
}

// Whatever the body does, control reaches SetResult; otherwise WaitUntilIdle would wait forever.
// The result starts as SQL_ERROR, so a throw from the start event or the body leaves that value.
void ODBCTask::Run()
{
    EventHandlerHelper events(GetFunctionId());
    SQLRETURN result = SQL_ERROR;
    try
    {
        RaiseStartEvent(events);
        result = RunBody();
    }
    catch (...)
    {
        // Translating the exception can itself throw, and that must not get past SetResult.
        try
        {
            PostRunError(CurrentExceptionAsODBCError());
        }
        catch (...)
        {
            QUARN_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
    SetResult(result);
}

// Ends a task that CancelQueuedTask took back from the pool: the body never runs, and the
// cancellation becomes its error record.
void ODBCTask::FinishCanceled() noexcept
{
    try
    {
        PostRunError(DSI::OperationCanceledException(ODBC_ERROR, u"OperationCanceled"));
    }
    catch (...)
    {
        QUARN_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
    }
    SetResult(SQL_ERROR);
}
