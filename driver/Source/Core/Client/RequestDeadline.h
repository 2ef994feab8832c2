// RequestDeadline: the query timeout of a statement as its requests see it.
// While an ODBC call runs on the statement, that is the call's one deadline,
// taken when the call began: every request, wait and retry of the call's
// work gets what is left of it, so that the call ends at its query timeout
// however many requests its work takes (a schema read, a prepare, the
// execution, each page).  A context keeps the statement's deadline across
// calls (the pages of a cursor are read in later calls), and each request
// reads it when it is sent.
#pragma once

#include "DSI/Core/IStatement.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class RequestDeadline
    {
    public:
        typedef std::chrono::steady_clock Clock;

        /// No deadline: the client library's own request timeout holds.
        RequestDeadline() = default;

        /// The deadline of the call running on in_statement (read when asked);
        /// with no call running, in_seconds from when a request asks.  None
        /// for 0 seconds.
        RequestDeadline(const DSI::IStatement* in_statement, quarn_uint32 in_seconds) :
            m_statement(in_statement), m_seconds(in_seconds)
        {
        }

        /// A deadline of in_seconds from now; none for 0.
        static RequestDeadline FromNow(quarn_uint32 in_seconds)
        {
            RequestDeadline out(nullptr, in_seconds);
            if (0 != in_seconds)
            {
                out.m_fixed = Clock::now() + std::chrono::seconds(in_seconds);
            }
            return out;
        }

        /// A connect's one deadline, in_seconds from now (none for 0): its
        /// time-outs name the login time-out.
        static RequestDeadline ForLogin(quarn_uint32 in_seconds)
        {
            RequestDeadline out = FromNow(in_seconds);
            out.m_login = true;
            return out;
        }

        bool IsSet() const { return 0 != m_seconds; }

        /// The bound a time-out at the deadline names.
        const char* BoundName() const { return m_login ? "login time-out" : "query timeout"; }

        /// The moment a request sent now must end by; none without a limit.
        std::optional<Clock::time_point> GetAt() const
        {
            if (0 == m_seconds)
            {
                return std::nullopt;
            }
            if (nullptr != m_statement)
            {
                if (const std::optional<Clock::time_point> call = m_statement->GetCallDeadline())
                {
                    return call;
                }
            }
            return m_fixed ? m_fixed : std::optional(Clock::now() + std::chrono::seconds(m_seconds));
        }

        /// Milliseconds left for a request sent now, 1 at least while there is
        /// a limit (a request sent once it passed ends at once); 0 for none.
        /// Rounded up: a request's time-out never comes before the deadline,
        /// so that a time-out at it is the deadline's (HasPassed).
        quarn_uint64 LeftMs() const
        {
            const std::optional<Clock::time_point> at = GetAt();
            if (!at)
            {
                return 0;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now()).count();
            return static_cast<quarn_uint64>(std::max<decltype(left)>(1, left));
        }

        /// Whether there is a limit and it has passed: a time-out now is the
        /// call's, not that of a request bound by a part of it.
        bool HasPassed() const
        {
            const std::optional<Clock::time_point> at = GetAt();
            return at && (Clock::now() >= *at);
        }

        /// The query timeout the deadline stands for, in seconds.
        quarn_uint32 GetSeconds() const { return m_seconds; }

    private:
        const DSI::IStatement* m_statement = nullptr;
        quarn_uint32 m_seconds = 0;
        std::optional<Clock::time_point> m_fixed;
        bool m_login = false;
    };
}
}
