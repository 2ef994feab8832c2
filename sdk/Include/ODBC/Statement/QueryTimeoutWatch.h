// QueryTimeoutWatch: the deadlines of statement calls that run under a query
// timeout.  One thread of the process sleeps until the earliest deadline and
// calls the expiry routine of every call still running at its deadline; a
// statement turns that into its own cancel, which every part of the work
// (the engine's polling, the memory manager's waits, the data store's reads)
// already stops on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Quarn
{
namespace ODBC
{
    class QueryTimeoutWatch
    {
    public:
        typedef std::uint64_t Ticket;
        typedef std::chrono::steady_clock Clock;

        /// The process's watch (never destroyed, its thread started on first use).
        static QueryTimeoutWatch& GetInstance();

        /// Calls in_onExpiry on the watch's thread once in_timeout has passed,
        /// unless the ticket is cancelled first; 0 for a timeout of zero
        /// (nothing is watched then).
        Ticket Arm(std::chrono::milliseconds in_timeout, std::function<void()> in_onExpiry);

        /// Forgets the ticket; when its expiry routine is running, returns once
        /// it has finished, so that nothing it uses is gone under it.  0 and
        /// tickets already done are ignored.
        void Disarm(Ticket in_ticket);

        /// Held through a fork (ForkHold); in the child, the watch starts over.
        void LockForFork();
        void UnlockAfterFork(bool in_child);

        QueryTimeoutWatch(const QueryTimeoutWatch&) = delete;
        QueryTimeoutWatch& operator=(const QueryTimeoutWatch&) = delete;

    private:
        QueryTimeoutWatch();
        struct State;
        State* m_state;
    };

    /// Arms the watch for the lifetime of a scope (a timeout of zero arms
    /// nothing).
    class QueryTimeoutScope
    {
    public:
        QueryTimeoutScope(std::chrono::milliseconds in_timeout, std::function<void()> in_onExpiry) :
            m_ticket(QueryTimeoutWatch::GetInstance().Arm(in_timeout, std::move(in_onExpiry)))
        {
        }
        ~QueryTimeoutScope() { QueryTimeoutWatch::GetInstance().Disarm(m_ticket); }

        QueryTimeoutScope(const QueryTimeoutScope&) = delete;
        QueryTimeoutScope& operator=(const QueryTimeoutScope&) = delete;

    private:
        QueryTimeoutWatch::Ticket m_ticket;
    };
}
}
