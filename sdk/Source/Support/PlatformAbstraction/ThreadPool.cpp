// ThreadPool: the queue, the workers made on demand, and the counted start
// and stop that drain the queue before the workers end.
//
// A post wakes an idle worker when one is free and adds a worker otherwise.
// A worker a post has woken is counted busy at once, before it runs and
// takes its task: a burst of posts then adds workers instead of queueing
// every task behind the one idle worker.
#include "Support/PlatformAbstraction/ThreadPool.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"

#include <algorithm>
#include <exception>

namespace Quarn
{
namespace Support
{
namespace thread_pool_detail
{
    // Calls the pool's hook on the worker when it starts and when it leaves
    // its loop normally.
    class PooledThreadHook
    {
    public:
        explicit PooledThreadHook(ThreadPool::ThreadHook in_hook) : m_hook(in_hook)
        {
            if (m_hook)
            {
                m_hook(0, 0);
            }
        }

        void Exit()
        {
            if (m_hook)
            {
                m_hook(1, 0);
            }
        }

    private:
        ThreadPool::ThreadHook m_hook;
    };
}

    ThreadPool::ThreadPool()
        : m_idleThreads(0),
          m_wokenThreads(0),
          m_startCount(0),
          m_maxThreads(QUARN_UINT32_MAX),
          m_isStopping(false),
          m_threadHook(nullptr)
    {
    }

    ThreadPool::~ThreadPool() = default;

    void ThreadPool::SetThreadHook(ThreadHook in_hook)
    {
        CriticalSectionLock lock(m_condition);
        m_threadHook = in_hook;
    }

    ThreadPool::ThreadHook ThreadPool::GetThreadHook()
    {
        CriticalSectionLock lock(m_condition);
        return m_threadHook;
    }

    void ThreadPool::SetMaxThreadCount(quarn_uint32 in_maxThreads)
    {
        CriticalSectionLock lock(m_condition);
        m_maxThreads = (0 == in_maxThreads) ? QUARN_UINT32_MAX : in_maxThreads;
    }

    quarn_size_t ThreadPool::GetThreadCount()
    {
        CriticalSectionLock lock(m_condition);
        return m_threads.size();
    }

    quarn_uint32 ThreadPool::GetIdleThreadCount()
    {
        CriticalSectionLock lock(m_condition);
        return m_idleThreads - m_wokenThreads;
    }

    void ThreadPool::Start()
    {
        CriticalSectionLock lock(m_condition);
        QUARN_ASSERT(QUARN_UINT32_MAX != m_startCount);
        while (m_isStopping)
        {
            m_condition.Wait();
        }
        ++m_startCount;
    }

    bool ThreadPool::IsInactive()
    {
        CriticalSectionLock lock(m_condition);
        return (0 == m_startCount) && !m_isStopping;
    }

    void ThreadPool::PostTask(ThreadPoolTask* in_task)
    {
        DoPostTask(in_task);
    }

    bool ThreadPool::IsTaskPending(ThreadPoolTask* /*in_task*/)
    {
        return false;
    }

    void ThreadPool::StartWorker(Thread& io_worker)
    {
        io_worker.Start();
    }

    void ThreadPool::DoPostTask(ThreadPoolTask* in_task)
    {
        CriticalSectionLock lock(m_condition);
        if (m_isStopping || (0 == m_startCount))
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"CannotPostTaskToInactiveThreadPool"));
        }
        m_tasks.push_front(in_task);
        if (m_idleThreads > m_wokenThreads)
        {
            ++m_wokenThreads;
            m_condition.NotifyOne();
            return;
        }
        if (m_threads.size() >= m_maxThreads)
        {
            // A busy worker takes the task when it comes back for work.
            return;
        }
        m_threads.emplace_back(new PooledThread(this));
        try
        {
            StartWorker(*m_threads.back());
        }
        catch (...)
        {
            // The caller frees a task whose post failed: it must not stay
            // queued for a later worker to run.
            m_threads.pop_back();
            m_tasks.pop_front();
            throw;
        }
    }

    bool ThreadPool::CancelTask(ThreadPoolTask* in_task)
    {
        CriticalSectionLock lock(m_condition);
        const std::deque<ThreadPoolTask*>::iterator found = std::find(m_tasks.begin(), m_tasks.end(), in_task);
        if ((m_tasks.end() == found) || (nullptr == in_task))
        {
            return false;
        }
        *found = nullptr;
        return true;
    }

    ThreadPoolTask* ThreadPool::GetNextTask()
    {
        CriticalSectionLock lock(m_condition);
        QUARN_ASSERT(QUARN_UINT32_MAX != m_idleThreads);
        ++m_idleThreads;
        ThreadPoolTask* task = nullptr;
        for (;;)
        {
            while (m_tasks.empty())
            {
                if (m_isStopping)
                {
                    QUARN_ASSERT(m_idleThreads);
                    --m_idleThreads;
                    return nullptr;
                }
                m_condition.Wait();
                if (m_wokenThreads > 0)
                {
                    --m_wokenThreads;
                }
            }
            task = m_tasks.back();
            m_tasks.pop_back();
            if (task)
            {
                break;
            }
        }
        QUARN_ASSERT(m_idleThreads);
        --m_idleThreads;
        // A worker that finds work without being woken may take the task a
        // post woke another for; that one finds the queue empty and waits on.
        m_wokenThreads = std::min(m_wokenThreads, m_idleThreads);
        return task;
    }

    void ThreadPool::PooledThread::DoExecute()
    {
        try
        {
            thread_pool_detail::PooledThreadHook hook(m_pool->GetThreadHook());
            while (ThreadPoolTask* task = m_pool->GetNextTask())
            {
                task->Run();
            }
            hook.Exit();
        }
        catch (...)
        {
            quarn_string message;
            GetCurrentExceptionMessage().GetAsAnsiString(message);
            quarn_abort(__func__, __FILE__, __LINE__, "Unexpected exception occurred: %s", message.c_str());
        }
    }

    void ThreadPool::LockForFork()
    {
        m_condition.Enter();
    }

    void ThreadPool::UnlockAfterFork(bool in_child)
    {
        if (in_child)
        {
            // Let go without being destroyed: a worker's end would join a
            // thread the child does not have.
            for (AutoPtr<PooledThread>& worker : m_threads)
            {
                (void)worker.Detach();
            }
            m_threads.clear();
            m_tasks.clear();
            m_idleThreads = 0;
            m_wokenThreads = 0;
        }
        m_condition.Leave();
    }

    namespace thread_pool_detail
    {
        // The driver's pool is made and deleted only while the driver starts
        // and stops, under the environment allocation lock, which a fork
        // holds before this: it is the same pool on both sides of the fork.
        void LockPoolForFork()
        {
            if (SingletonWrapperT<ThreadPool>::HasInstance())
            {
                SingletonWrapperT<ThreadPool>::GetInstance()->LockForFork();
            }
        }

        template <bool Child>
        void UnlockPoolAfterFork()
        {
            if (SingletonWrapperT<ThreadPool>::HasInstance())
            {
                SingletonWrapperT<ThreadPool>::GetInstance()->UnlockAfterFork(Child);
            }
        }

        __attribute__((constructor)) void AddPoolForkHandlers()
        {
            ForkHold::Add(ForkHold::RANK_LEAVES, &LockPoolForFork, &UnlockPoolAfterFork<false>,
                          &UnlockPoolAfterFork<true>);
        }
    }

    void ThreadPool::Stop()
    {
        std::vector<AutoPtr<PooledThread>> threads;
        {
            CriticalSectionLock lock(m_condition);
            QUARN_ASSERT(m_startCount);
            if (0 != --m_startCount)
            {
                return;
            }
            threads.swap(m_threads);
            m_isStopping = true;
            m_condition.NotifyAll();
        }
        while (!threads.empty())
        {
            threads.back()->Join();
            threads.pop_back();
        }
        CriticalSectionLock lock(m_condition);
        m_isStopping = false;
        m_wokenThreads = 0;
        m_condition.NotifyAll();
    }
}
}
