// DoTask: the dispatcher of the task-capable ODBC functions.  Call by call
// it runs the function at once on the caller's thread, or posts it as a task
// to the thread pool and answers SQL_STILL_EXECUTING until a repeated call
// of the same function collects the result.  One call at a time runs on a
// handle in every mode: a second call waits for a synchronous one.
//
// A task class T supplies: THandle (the handle object's type), Find (the
// handle's lookup, which begins the call on the object), ASYNC_ID (its AsyncConfig kind), FUNCTION_ID (its
// SQL_API identifier), TASK_NAME, Arguments (the export's arguments),
// StoredArguments (what a run on another thread keeps), DoSynchronously,
// RunAsynchronously, and Complete (hands a collected task's outputs to the
// completing call).
#pragma once

#include <new>
#include <optional>

#include <sql.h>

#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/ODBCTask.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ThreadPool.h"
#include "Support/SingletonWrapperT.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace ODBC
{
    namespace DoTaskDetail
    {
        /// Records what escaped a dispatch on the handle's diagnostics.
        void RecordFailure(DiagManager& io_diagnostics) noexcept;

        /// Clears the flag and wakes the waiters however the body ends.
        class SynchronousRun
        {
        public:
            /// Made under the container lock.
            explicit SynchronousRun(ODBCTaskContainer& io_container) : m_container(io_container)
            {
                m_container.SetOperationExecutingSynchronously(true);
            }
            ~SynchronousRun()
            {
                Support::CriticalSectionLock lock(m_container.GetContainerLock());
                m_container.SetOperationExecutingSynchronously(false);
            }

        private:
            ODBCTaskContainer& m_container;
        };
    }

    template <typename T>
    SQLRETURN DoTask(const char* in_functionName, SQLHANDLE in_handle, typename T::Arguments& io_arguments)
    {
        ProfileLogger profile(in_functionName);
        // Held to the end: the object counts the call, so that no free takes it meanwhile.
        const HandleUse<typename T::THandle> handle = T::Find(Driver::GetInstanceUnlocked(), in_handle);
        if (!handle)
        {
            return SQL_INVALID_HANDLE;
        }
        ODBCTaskContainer& container = *handle;
        try
        {
            std::optional<DoTaskDetail::SynchronousRun> running;
            {
                Support::CriticalSectionLock lock(container.GetContainerLock());
                while (true)
                {
                    if (ODBCTask* pending = container.GetTask())
                    {
                        if (pending->GetFunctionId() != T::FUNCTION_ID)
                        {
                            return container.RefuseUnderTask();
                        }
                        if (!pending->IsDone())
                        {
                            container.EndRefusal();
                            return SQL_STILL_EXECUTING;
                        }
                        SQLRETURN result = pending->GetResult();
                        if (SQL_SUCCEEDED(result) || SQL_NEED_DATA == result)
                        {
                            result = T::Complete(*pending, io_arguments, result);
                        }
                        container.SetTask(nullptr);
                        return result;
                    }
                    if (!container.IsOperationExecutingSynchronously())
                    {
                        break;
                    }
                    QUARN_TRACE(2, "%s", "Waiting for synchronous operation to finish...");
                    container.GetContainerLock().Wait();
                }
                if ((ASYNC_SQLSETCONNECTATTR != T::ASYNC_ID) && !Driver::IsAsyncExecutionDisabled()
                    && AsyncConfig::IsAsyncAllowed(T::ASYNC_ID)
                    && container.IsAsyncEnabled())
                {
                    handle->GetDiagManager().Clear();
                    ODBCTask* task = container.SetTask(
                        Support::MakeAutoPtr<ODBCTaskT<typename T::THandle, T>>(*handle, io_arguments));
                    try
                    {
                        Support::SingletonWrapperT<Support::ThreadPool>::GetInstance()->PostTask(task);
                    }
                    catch (...)
                    {
                        // A task the pool refused would stay pending for ever.
                        container.SetTask(nullptr);
                        throw;
                    }
                    return SQL_STILL_EXECUTING;
                }
                running.emplace(container);
            }
            return T::DoSynchronously(*handle, io_arguments);
        }
        catch (...)
        {
            DoTaskDetail::RecordFailure(handle->GetDiagManager());
            return SQL_ERROR;
        }
    }
}
}
