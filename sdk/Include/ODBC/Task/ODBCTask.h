// ODBCTask: one asynchronous run of a task-capable ODBC function on a pool
// worker.  The handle's task container owns it from its installation until
// a later call of the same function collects its result; the worker only
// runs it.  ODBCTaskT binds a task class (its body and the arguments it
// keeps for a run on another thread) to the handle kind it runs on.
#pragma once

#include <memory>
#include <new>

#include <sql.h>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ThreadPool.h"

namespace Quarn
{
namespace Support
{
    class ErrorException;
}

namespace ODBC
{
    class ODBCTaskContainer;
    class DiagManager;
    class EventHandlerHelper;

    class ODBCTask : public Support::ThreadPoolTask
    {
    public:
        ~ODBCTask() override = default;

        /// The SQL_API identifier of the task's function.
        virtual SQLUSMALLINT GetFunctionId() const = 0;

        bool IsDone();
        SQLRETURN GetResult();

        /// The diagnostics of the task's handle.
        DiagManager& GetDiagnostics() { return m_diagnostics; }

        /// Runs the body on a pool worker and marks the task done; nothing escapes.
        void Run() final;

        /// Ends a task taken off the pool's queue before a worker ran it:
        /// its one record is the cancel.  The caller holds no container lock.
        void FinishCanceled() noexcept;

    protected:
        ODBCTask(ODBCTaskContainer& in_container, DiagManager& in_diagnostics, const char* in_taskName)
            : m_container(in_container), m_diagnostics(in_diagnostics), m_taskName(in_taskName)
        {
        }

        /// Tells the data source that the function starts on the handle's object.
        virtual void RaiseStartEvent(EventHandlerHelper& io_events) = 0;

        /// Runs the body with the stored arguments.
        virtual SQLRETURN RunBody() = 0;

    private:
        void PostRunError(const Support::ErrorException& in_exception) noexcept;

        /// The last touch of the task by the worker: a collecting call may delete it right after.
        void SetResult(SQLRETURN in_result);

        ODBCTaskContainer& m_container;
        DiagManager& m_diagnostics;
        const char* m_taskName;
        Support::CriticalSection m_taskLock;
        SQLRETURN m_result = SQL_STILL_EXECUTING;
        bool m_isDone = false;
    };

    /// The task of task class TTask on a handle object of type THandle.
    template <typename THandle, typename TTask>
    class ODBCTaskT : public ODBCTask
    {
    public:
        ODBCTaskT(THandle& in_handle, typename TTask::Arguments& in_arguments)
            : ODBCTask(in_handle, in_handle.GetDiagManager(), TTask::TASK_NAME),
              m_handle(in_handle),
              m_stored(in_arguments)
        {
        }

        SQLUSMALLINT GetFunctionId() const override { return TTask::FUNCTION_ID; }

        typename TTask::StoredArguments& GetStored() { return m_stored; }

    protected:
        void RaiseStartEvent(EventHandlerHelper& io_events) override { m_handle.RaiseStartEvent(io_events); }
        SQLRETURN RunBody() override { return TTask::RunAsynchronously(m_handle, m_stored); }

    private:
        THandle& m_handle;
        typename TTask::StoredArguments m_stored;
    };
}
}
