// ODBCTaskContainer: the per-handle state of task-capable calls, a base of
// connections (and statements).  It holds at most one pending asynchronous
// task, the flag of a call running synchronously right now, and whether the
// application enabled asynchronous execution on the handle.  Whatever the
// mode, one call at a time runs on a handle: a second call waits for a
// synchronous one to finish, and a handle is never torn down under a task
// that still runs on a worker.
//
// Lock order: the container lock, then the handle's own lock (SQLGetData
// holds the container lock while the statement runs).  The asynchronous-mode
// flag is therefore an atomic that takes no lock: SQLSetStmtAttr sets it
// while it holds the statement's lock.
#pragma once

#include <atomic>

#include <sql.h>

#include "ODBC/Task/ODBCTask.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ConditionVariable.h"

namespace Quarn
{
namespace Support
{
    class ErrorException;
    class ILogger;
}

namespace ODBC
{
    class DiagManager;

    class ODBCTaskContainer
    {
    public:
        virtual ~ODBCTaskContainer();

        ODBCTaskContainer(const ODBCTaskContainer&) = delete;
        ODBCTaskContainer& operator=(const ODBCTaskContainer&) = delete;

        virtual Support::ILogger* GetLog() = 0;

        /// A task is installed on a handle that had none.
        virtual void OnStartAsync() {}

        /// The installed task is removed.
        virtual void OnFinishAsync() {}

        /// The lock of every field below; the condition wakes waiters of a synchronous call.
        Support::ConditionVariable& GetContainerLock() { return m_lock; }

        /// Installs the task (or none) and gives it; the caller holds the lock.
        ODBCTask* SetTask(Support::AutoPtr<ODBCTask> in_task);
        ODBCTask* GetTask() { return m_task.Get(); }

        /// Neither takes the container lock.
        void SetExecutionModeAtomic(bool in_isAsync);
        bool IsAsyncEnabled() const;

        /// Written under the container lock; read without it by a free that asks whether to wait.
        bool IsOperationExecutingSynchronously() const { return m_operationExecutingSynchronously.load(); }
        void SetOperationExecutingSynchronously(bool in_executing);

        /// True while a call runs on the handle (synchronously, or as a task not yet done).
        bool IsBusy();

        /// True from a task's installation until it is done or removed; takes no lock.
        bool IsTaskUnfinished() const { return m_taskUnfinished.load(); }

        /// True while a task is installed, done or not; takes no lock.
        bool HasInstalledTask() const { return m_hasTask.load(); }

        /// The installed task is done; the caller holds the lock.
        void OnTaskDone() { m_taskUnfinished.store(false); }

        /// Waits until no call runs on the handle, then drops a finished task nobody collected.
        void WaitUntilIdle();

        /// Takes a task no worker has started yet off the pool's queue and
        /// ends it as cancelled; false when there is none (or it has started).
        bool CancelQueuedTask();

        /// A call refused because a task is installed: SQL_ERROR, with
        /// in_error as the one record that the diagnostic functions read
        /// until the application's next call reaches the task (a poll, the
        /// collection, a cancel) or the task is removed.  The record is kept
        /// apart from the handle's own, which the task is still writing on a
        /// worker: a refusal neither clears the task's records nor is
        /// cleared by them.  The caller holds the container lock.
        SQLRETURN RefuseUnderTask(const Support::ErrorException& in_error);

        /// The same with HY010, a function sequence error.
        SQLRETURN RefuseUnderTask();

        /// A call refused because another thread's call runs synchronously
        /// on the handle: SQL_ERROR, with HY010 as the one record that the
        /// diagnostic functions read until that call ends (its own records
        /// are then the latest) or another begins.  Kept apart, as under a
        /// task, from the handle's own records, which the running call is
        /// writing: the refusal neither clears nor changes them.  The caller
        /// holds the container lock.
        SQLRETURN RefuseBesideSynchronousCall();

        /// The refusal's diagnostics while they are the handle's latest,
        /// else null.
        DiagManager* GetShownRefusal();

        /// The application's call reached the task: the refusal is no
        /// longer its latest call's diagnostics.
        void EndRefusal() { m_refusalShown.store(false); }

        /// A cancel reached the pending task: until a call collects the
        /// task, the diagnostic functions read the cancel's own records
        /// (none), not those the task is writing as it ends.
        void ShowCancelAsLatestCall();

    protected:
        ODBCTaskContainer() = default;

        /// The handle's own diagnostics: a refusal's are made like them.
        virtual DiagManager& GetOwnDiagnostics() = 0;

    private:
        Support::ConditionVariable m_lock;
        Support::AutoPtr<ODBCTask> m_task;
        std::atomic<bool> m_isAsyncEnabled{false};
        std::atomic<bool> m_taskUnfinished{false};
        std::atomic<bool> m_hasTask{false};
        std::atomic<bool> m_operationExecutingSynchronously{false};
        /// Made at the first refusal, kept with the handle.
        Support::AutoPtr<DiagManager> m_refusal;
        std::atomic<bool> m_refusalShown{false};
        /// The shown refusal came beside a synchronous call, not a task.
        bool m_refusalBesideCall = false;
    };
}
}
