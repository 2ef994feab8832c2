// Insertion threads: windows of concurrent writes, each waited for before the next.
#include "Core/Client/ThreadSession_.h"

#include "Core/Client/COAsyncWrapper.h"

#include "Support/Logging/QuarnLog.h"

#include <algorithm>
#include <utility>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* INSERTION_NS = "Quarn::ZizedovirIROZ";
        // Between looks at the cancel flag and the clock while a window is
        // in flight.
        constexpr quarn_uint64 WAIT_SLICE_NS = 100000000;

        ThreadSession_::Stop StopReason(const ThreadSession_& in_session)
        {
            // The query time-out ends a call by cancelling it at the
            // deadline: past the deadline the cancel is the time-out's.
            if (in_session.m_deadline && (std::chrono::steady_clock::now() >= *in_session.m_deadline))
            {
                return ThreadSession_::Stop::TIMED_OUT;
            }
            if ((nullptr != in_session.m_canceled) && in_session.m_canceled->load(std::memory_order_acquire))
            {
                return ThreadSession_::Stop::CANCELED;
            }
            return ThreadSession_::Stop::NO;
        }
    }

    ThreadSession_::ThreadSession_(quarn_uint32 in_first, quarn_uint32 in_last, quarn_uint32 in_window,
                                   CassSession* in_session, std::vector<CassStatement*> in_statements,
                                   const COConnectionSettings* in_settings, Support::ILogger* in_log,
                                   Support::IWarningListener* in_warningListener) :
        m_first(in_first),
        m_last(in_last),
        m_window(in_window),
        m_session(in_session),
        m_statements(std::move(in_statements)),
        m_outcomes(m_statements.size()),
        m_requests(m_statements.size()),
        m_settings(in_settings),
        m_log(in_log),
        m_warningListener(in_warningListener)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, INSERTION_NS, "ThreadSession_", "ThreadSession_");
        for (quarn_uint32 i = 0; i < m_requests.size(); ++i)
        {
            m_requests[i] = AsyncWriteRequest{this, i};
        }
    }

    ThreadSession_::~ThreadSession_()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, INSERTION_NS, "ThreadSession_", "~ThreadSession_");
    }

    void ThreadSession_::Run(void* in_session)
    {
        ThreadSession_& session = *static_cast<ThreadSession_*>(in_session);
        uv_mutex_init(&session.m_mutex);
        uv_cond_init(&session.m_condition);

        const quarn_uint32 count = session.m_last - session.m_first + 1;
        // A window of 0 would never send: at least one request at a time.
        const quarn_uint32 window = std::max<quarn_uint32>(1, std::min(count, session.m_window));
        quarn_uint32 position = 0;
        while (position < count)
        {
            session.m_stopped = StopReason(session);
            if (Stop::NO != session.m_stopped)
            {
                break;
            }
            uv_mutex_lock(&session.m_mutex);
            session.m_completed = 0;
            uv_mutex_unlock(&session.m_mutex);

            quarn_uint32 sent = 0;
            for (; (sent < window) && (position < count); ++sent, ++position)
            {
                CassStatement* statement = session.m_statements[position];
                if (session.m_deadline)
                {
                    // What is left of the call when the request goes, not
                    // when the flush began: a window sent late must end by
                    // the call's deadline too.
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                            *session.m_deadline - std::chrono::steady_clock::now());
                    if (left.count() <= 0)
                    {
                        session.m_stopped = Stop::TIMED_OUT;
                        position = count;
                        break;
                    }
                    cass_statement_set_request_timeout(statement, static_cast<cass_uint64_t>(left.count()));
                }
                session.m_outcomes[position].m_isSent = true;
                AsyncWriteRequest* request = &session.m_requests[position];
                CassFuture* future = cass_session_execute(session.m_session, statement);
                if (CASS_OK != cass_future_set_callback(future, &COAsyncWrapper::OnInsert, request))
                {
                    // The callback never comes: answer for it here.
                    COAsyncWrapper::OnInsert(future, request);
                }
            }

            uv_mutex_lock(&session.m_mutex);
            const bool watched = (nullptr != session.m_canceled) || session.m_deadline.has_value();
            while (session.m_completed < sent)
            {
                if (!watched)
                {
                    uv_cond_wait(&session.m_condition, &session.m_mutex);
                }
                else if (UV_ETIMEDOUT == uv_cond_timedwait(&session.m_condition, &session.m_mutex, WAIT_SLICE_NS))
                {
                    // Nothing more is sent once the statement is cancelled
                    // or out of time; what is in flight is still waited for.
                    const Stop reason = StopReason(session);
                    if (Stop::NO != reason)
                    {
                        session.m_stopped = reason;
                        position = count;
                    }
                }
            }
            uv_cond_signal(&session.m_condition);
            uv_mutex_unlock(&session.m_mutex);
        }

        uv_cond_destroy(&session.m_condition);
        uv_mutex_destroy(&session.m_mutex);
    }
}
}
