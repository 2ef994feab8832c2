// The per-handle state of task-capable calls.
#include "ODBC/Task/ODBCTaskContainer.h"

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ThreadPool.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

ODBCTaskContainer::~ODBCTaskContainer()
{
    // The owner waits before it tears down what a task uses; this is the last guard.
    WaitUntilIdle();
}

// Takes no lock itself; WaitUntilIdle calls it with m_lock held. The start and finish hooks run
// only when the handle goes from no task to a task or back, not when one task replaces another.
ODBCTask* ODBCTaskContainer::SetTask(AutoPtr<ODBCTask> in_task)
{
    QUARN_ASSERT(!m_operationExecutingSynchronously);
    if (!m_task && in_task)
    {
        OnStartAsync();
    }
    else if (m_task && !in_task)
    {
        OnFinishAsync();
    }
    m_task = std::move(in_task);
    // A refusal belongs to the task it was issued under, so it is no longer shown once that task
    // is replaced or dropped.
    m_refusalShown.store(false);
    m_refusalBesideCall = false;
    m_taskUnfinished.store(m_task && !m_task->IsDone());
    m_hasTask.store(static_cast<bool>(m_task));
    return m_task.Get();
}

void ODBCTaskContainer::SetExecutionModeAtomic(bool in_isAsync)
{
    m_isAsyncEnabled.store(in_isAsync);
}

bool ODBCTaskContainer::IsAsyncEnabled() const
{
    return m_isAsyncEnabled.load();
}

void ODBCTaskContainer::SetOperationExecutingSynchronously(bool in_executing)
{
    m_operationExecutingSynchronously = in_executing;
    if (m_refusalBesideCall)
    {
        // The call the refusal came beside ended, or another began: its
        // records are the latest now.
        m_refusalBesideCall = false;
        m_refusalShown.store(false);
    }
    if (!in_executing)
    {
        // Wakes WaitUntilIdle, whose condition includes the synchronous call that has just ended.
        m_lock.NotifyAll();
    }
}

bool ODBCTaskContainer::IsBusy()
{
    CriticalSectionLock lock(m_lock);
    return m_operationExecutingSynchronously || (m_task && !m_task->IsDone());
}

void ODBCTaskContainer::WaitUntilIdle()
{
    CriticalSectionLock lock(m_lock);
    // The condition is tested again after every wake-up, because a notification may concern
    // something else and a wait can end without one.
    while (m_operationExecutingSynchronously || (m_task && !m_task->IsDone()))
    {
        m_lock.Wait();
    }
    if (m_task)
    {
        // A finished task that nobody collected is dropped here, and its result with it.
        SetTask(nullptr);
    }
}

bool ODBCTaskContainer::CancelQueuedTask()
{
    ODBCTask* queued = nullptr;
    {
        CriticalSectionLock lock(m_lock);
        if (m_task && !m_task->IsDone()
            && SingletonWrapperT<ThreadPool>::GetInstance()->CancelTask(m_task.Get()))
        {
            // The pointer is carried out of the locked block, and the task is ended after the lock
            // is released.
            queued = m_task.Get();
        }
    }
    if (nullptr == queued)
    {
        return false;
    }
    // Not done, so no call collects or drops it before it is ended here.
    queued->FinishCanceled();
    return true;
}

SQLRETURN ODBCTaskContainer::RefuseUnderTask(const ErrorException& in_error)
{
    if (!m_refusal)
    {
        // The refusal gets a diagnostics object of its own, made on first need and then reused,
        // because the running task posts to the handle's records.
        m_refusal = GetOwnDiagnostics().MakeSibling();
    }
    m_refusal->Clear();
    m_refusal->PostError(in_error);
    m_refusalShown.store(true);
    return SQL_ERROR;
}

SQLRETURN ODBCTaskContainer::RefuseUnderTask()
{
    return RefuseUnderTask(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
}

void ODBCTaskContainer::ShowCancelAsLatestCall()
{
    CriticalSectionLock lock(m_lock);
    if (!m_task)
    {
        m_refusalShown.store(false);
        return;
    }
    if (!m_refusal)
    {
        m_refusal = GetOwnDiagnostics().MakeSibling();
    }
    // The cleared refusal is shown although it is empty, so the cancel call appears without
    // records while the task is still there.
    m_refusal->Clear();
    m_refusalBesideCall = false;
    m_refusalShown.store(true);
}

SQLRETURN ODBCTaskContainer::RefuseBesideSynchronousCall()
{
    const SQLRETURN rc = RefuseUnderTask();
    m_refusalBesideCall = true;
    return rc;
}

DiagManager* ODBCTaskContainer::GetShownRefusal()
{
    CriticalSectionLock lock(m_lock);
    // A refusal is visible only while its cause lasts: a task is present, or the synchronous call
    // it came beside is still running.
    return (m_refusalShown.load() && (m_task || (m_refusalBesideCall && m_operationExecutingSynchronously)))
               ? m_refusal.Get()
               : nullptr;
}
