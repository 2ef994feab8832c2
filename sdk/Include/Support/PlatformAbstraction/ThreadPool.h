// ThreadPool: the workers that run asynchronous ODBC calls.
//
// Workers are made on demand: a post adds one only when no worker is free to
// take it. Tasks start in posting order; the poster owns each task and keeps
// it alive until it has run or was cancelled. Starts and stops are counted;
// the last stop runs every task still queued, then joins the workers.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ConditionVariable.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/Thread.h"

#include <deque>
#include <vector>

namespace Quarn
{
namespace Support
{
    class ThreadPoolTask
    {
    public:
        virtual ~ThreadPoolTask() = default;
        /// The work; it must catch its own failures (an escaping exception
        /// ends the process).
        virtual void Run() = 0;
    };

    class ThreadPool
    {
    public:
        /// Called on each worker with (0, 0) before its first task and (1, 0)
        /// after its last.
        typedef void (*ThreadHook)(quarn_uint32 in_event, quarn_uint32 in_reserved);

        ThreadPool();
        /// Neither stops nor joins: the last Stop has done that.
        virtual ~ThreadPool();
        ThreadPool(const ThreadPool&) = delete;
        ThreadPool& operator=(const ThreadPool&) = delete;

        /// Removes a task no worker has taken yet (the newest entry of it).
        virtual bool CancelTask(ThreadPoolTask* in_task);
        /// Unused; answers false.
        virtual bool IsTaskPending(ThreadPoolTask* in_task);
        /// ErrorException "CannotPostTaskToInactiveThreadPool" before Start or
        /// while the last Stop runs; ProductException "ThreadCreationFailed"
        /// when a needed worker cannot be made (the task is then not queued).
        virtual void PostTask(ThreadPoolTask* in_task);

        void SetThreadHook(ThreadHook in_hook);
        ThreadHook GetThreadHook();

        /// The most workers; 0 means no limit.
        void SetMaxThreadCount(quarn_uint32 in_maxThreads);

        void Start();
        void Stop();
        /// Start count 0 and no stop in progress.
        bool IsInactive();

        /// Counts read under the pool lock (for checks and diagnostics).
        quarn_size_t GetThreadCount();
        quarn_uint32 GetIdleThreadCount();

        /// The pool's lock is held through a fork (ForkHold).  The child has
        /// none of the workers and none of the calls whose tasks are
        /// queued: it starts with no worker and an empty queue.
        void LockForFork();
        void UnlockAfterFork(bool in_child);

    protected:
        class PooledThread : public Thread
        {
        public:
            explicit PooledThread(ThreadPool* in_pool) : m_pool(in_pool) {}
            ~PooledThread() override = default;

        protected:
            void DoExecute() override;

        private:
            ThreadPool* m_pool;
        };

        /// Starts a new worker; the seam where the system may refuse a thread.
        virtual void StartWorker(Thread& io_worker);

    private:
        void DoPostTask(ThreadPoolTask* in_task);
        ThreadPoolTask* GetNextTask();

        // Newest at the front, workers take from the back; null is a cancelled entry.
        std::deque<ThreadPoolTask*> m_tasks;
        std::vector<AutoPtr<PooledThread>> m_threads;
        // Workers waiting for work, and how many of them a post has already
        // woken: those are busy even before they take their task.
        quarn_uint32 m_idleThreads;
        quarn_uint32 m_wokenThreads;
        ConditionVariable m_condition;
        quarn_uint32 m_startCount;
        quarn_uint32 m_maxThreads;
        bool m_isStopping;
        ThreadHook m_threadHook;
    };
}
}
