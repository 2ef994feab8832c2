// The process's watch over query timeouts: a map of deadlines and the one
// thread that waits for the earliest of them.
#include "ODBC/Statement/QueryTimeoutWatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/ForkHold.h"

namespace Quarn
{
namespace ODBC
{
    struct QueryTimeoutWatch::State
    {
        struct Entry
        {
            Clock::time_point m_deadline;
            std::function<void()> m_onExpiry;
        };

        std::mutex m_lock;
        std::condition_variable m_changed;
        std::map<Ticket, Entry> m_entries;
        Ticket m_nextTicket = 0;
        /// The ticket whose expiry routine runs now (0: none).
        Ticket m_firing = 0;
        bool m_isThreadStarted = false;

        void Run()
        {
            std::unique_lock<std::mutex> lock(m_lock);
            for (;;)
            {
                auto earliest = m_entries.end();
                for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                {
                    if ((m_entries.end() == earliest) || (it->second.m_deadline < earliest->second.m_deadline))
                    {
                        earliest = it;
                    }
                }
                if (m_entries.end() == earliest)
                {
                    m_changed.wait(lock);
                    continue;
                }
                // A copy: the wait reads its deadline again when it wakes, and
                // a Disarm meanwhile may have erased the entry.
                const Clock::time_point deadline = earliest->second.m_deadline;
                if (Clock::now() < deadline)
                {
                    m_changed.wait_until(lock, deadline);
                    continue;
                }
                // The routine runs outside the lock (it takes the statement's
                // locks); a Disarm of its ticket waits for it meanwhile.
                const Ticket ticket = earliest->first;
                std::function<void()> onExpiry = std::move(earliest->second.m_onExpiry);
                m_entries.erase(earliest);
                m_firing = ticket;
                lock.unlock();
                try
                {
                    onExpiry();
                }
                catch (...)
                {
                    // An expiry that fails leaves the call to finish on its own.
                }
                lock.lock();
                m_firing = 0;
                m_changed.notify_all();
            }
        }
    };

    namespace QueryTimeoutWatchDetail
    {
        /// The watch's lock is held through a fork.  The child has no watch
        /// thread, and no thread of the parent's calls whose deadlines the
        /// map holds: the map is emptied, the next Arm starts a thread, and
        /// the condition is made afresh, as the parent's waiters on it (the
        /// watch thread itself, always) never leave it in the child.
        void LockWatchForFork()
        {
            QueryTimeoutWatch::GetInstance().LockForFork();
        }

        void UnlockWatchInParent()
        {
            QueryTimeoutWatch::GetInstance().UnlockAfterFork(false);
        }

        void UnlockWatchInChild()
        {
            QueryTimeoutWatch::GetInstance().UnlockAfterFork(true);
        }

        __attribute__((constructor)) void AddWatchForkHandlers()
        {
            Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, &LockWatchForFork, &UnlockWatchInParent,
                                   &UnlockWatchInChild);
        }
    }

    QueryTimeoutWatch::QueryTimeoutWatch() : m_state(new State()) {}

    void QueryTimeoutWatch::LockForFork()
    {
        m_state->m_lock.lock();
    }

    void QueryTimeoutWatch::UnlockAfterFork(bool in_child)
    {
        if (in_child)
        {
            // The entries' routines are the parent's threads' cancels: none
            // of those calls runs on here.  Their closures are let go with
            // the map.  The old condition is left as it is, never destroyed:
            // its destruction would wait for waiters that are not here.
            m_state->m_entries.clear();
            m_state->m_firing = 0;
            m_state->m_isThreadStarted = false;
            new (&m_state->m_changed) std::condition_variable();
        }
        m_state->m_lock.unlock();
    }

    QueryTimeoutWatch& QueryTimeoutWatch::GetInstance()
    {
        // Never destroyed: its thread may still wait while the process ends.
        static QueryTimeoutWatch* watch = new QueryTimeoutWatch();
        return *watch;
    }

    QueryTimeoutWatch::Ticket QueryTimeoutWatch::Arm(std::chrono::milliseconds in_timeout,
                                                     std::function<void()> in_onExpiry)
    {
        if (in_timeout.count() <= 0)
        {
            return 0;
        }
        std::lock_guard<std::mutex> lock(m_state->m_lock);
        if (!m_state->m_isThreadStarted)
        {
            State* state = m_state;
            std::thread([state]() { state->Run(); }).detach();
            m_state->m_isThreadStarted = true;
        }
        const Ticket ticket = ++m_state->m_nextTicket;
        m_state->m_entries.emplace(ticket, State::Entry{Clock::now() + in_timeout, std::move(in_onExpiry)});
        m_state->m_changed.notify_all();
        return ticket;
    }

    void QueryTimeoutWatch::Disarm(Ticket in_ticket)
    {
        if (0 == in_ticket)
        {
            return;
        }
        std::unique_lock<std::mutex> lock(m_state->m_lock);
        if (0 != m_state->m_entries.erase(in_ticket))
        {
            m_state->m_changed.notify_all();
            return;
        }
        // A wait is a cancellation point, and a value read, whose scope ends
        // here, holds none off itself (CancellationHold.h).
        const Support::CancellationHold cancellation;
        m_state->m_changed.wait(lock, [&]() { return m_state->m_firing != in_ticket; });
    }
}
}
