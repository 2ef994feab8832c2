// A scenario run in a forked child whose standard error the test reads: a
// call that ends the process, hangs or prints shows as such in the outcome
// instead of taking the test binary with it.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QuarnTest
{
    struct ChildOutcome
    {
        /// False when the child was still running at the limit (it is killed).
        bool m_ended = false;
        /// The child's wait status.
        int m_status = 0;
        /// What the child wrote on its standard error.
        std::string m_errors;
    };

    /// Waits for in_child to end until in_limit, and kills it past that
    /// (reaped either way); true when it ended by itself.
    inline bool ReapBefore(pid_t in_child, int& out_status, std::chrono::steady_clock::time_point in_limit)
    {
        pid_t ended = ::waitpid(in_child, &out_status, WNOHANG);
        while ((0 == ended) && (std::chrono::steady_clock::now() < in_limit))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ended = ::waitpid(in_child, &out_status, WNOHANG);
        }
        if (0 == ended)
        {
            ::kill(in_child, SIGKILL);
            ::waitpid(in_child, &out_status, 0);
            return false;
        }
        return true;
    }

    /// Runs in_body in a forked child, its standard error a pipe read here,
    /// and waits for it to end.  in_body ends the child itself (exit or
    /// _exit); in_limit only ends a hang.
    template <typename Body>
    ChildOutcome RunInChildReadingErrors(Body&& in_body, std::chrono::seconds in_limit)
    {
        ChildOutcome outcome;
        int ends[2];
        if (0 != ::pipe(ends))
        {
            outcome.m_errors = "no pipe for the child's standard error";
            return outcome;
        }
        const pid_t child = ::fork();
        if (0 == child)
        {
            ::dup2(ends[1], STDERR_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            in_body();
            ::_exit(0);
        }
        ::close(ends[1]);
        const auto limit = std::chrono::steady_clock::now() + in_limit;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < limit)
        {
            pollfd reader{ends[0], POLLIN, 0};
            if (::poll(&reader, 1, 100) > 0)
            {
                const ssize_t got = ::read(ends[0], buffer, sizeof(buffer));
                if (got <= 0)
                {
                    break;
                }
                outcome.m_errors.append(buffer, static_cast<size_t>(got));
            }
        }
        ::close(ends[0]);
        outcome.m_ended = ReapBefore(child, outcome.m_status, limit);
        return outcome;
    }
}
