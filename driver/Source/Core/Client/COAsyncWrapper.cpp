// The completions of an insertion thread's writes: counted, and failures
// recorded or turned into warnings as the write-timeout handling says.
#include "Core/Client/COAsyncWrapper.h"

#include "Core/DSI/COError.h"

#include "Support/Logging/QuarnLog.h"

#include <mutex>
#include <utility>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* ASYNC_WRAPPER_NS = "Quarn::ZizedovirIROZ";
        constexpr quarn_uint32 TIMEOUT_IGNORE = 0;
        constexpr quarn_uint32 TIMEOUT_WARN = 1;
        constexpr quarn_uint32 TIMEOUT_FAIL = 2;
    }

    // Success and every error but a write timeout are decided without the settings; only the
    // timeout consults AsyncWriteTimeoutHandling. It takes no session mutex itself, so OnInsert
    // can call it before locking.
    bool COAsyncWrapper::IsRecordedFailure(CassError in_code, const ThreadSession_& in_session)
    {
        if (CASS_OK == in_code)
        {
            return false;
        }
        if (CASS_ERROR_SERVER_WRITE_TIMEOUT != in_code)
        {
            return true;
        }
        const quarn_uint32 handling = in_session.m_settings->AsyncWriteTimeoutHandling;
        if (TIMEOUT_IGNORE == handling)
        {
            QUARN_LOG_DEBUG(in_session.m_log, ASYNC_WRAPPER_NS, "COAsyncWrapper", "OnInsert", "Ignoring write timeout error.");
            return false;
        }
        if (TIMEOUT_WARN == handling)
        {
            if (nullptr != in_session.m_warningListener)
            {
                Support::PostedDiagnostic warning;
                warning.m_diagState = Support::DIAG_GENERAL_WARNING;
                warning.m_componentId = CO_MESSAGE_COMPONENT;
                warning.m_messageKey = Support::quarn_wstring("COAsyncWriteTimeoutWarning");
                warning.m_rowNumber = -1;
                warning.m_columnNumber = -1;
                // The lock is optional. Where it is set, it is held for the whole Post, so threads
                // that share the mutex post one at a time.
                if (nullptr != in_session.m_warningLock)
                {
                    std::lock_guard<std::mutex> lock(*in_session.m_warningLock);
                    in_session.m_warningListener->Post(warning);
                }
                else
                {
                    in_session.m_warningListener->Post(warning);
                }
            }
            else
            {
                QUARN_LOG_DEBUG(in_session.m_log, ASYNC_WRAPPER_NS, "COAsyncWrapper", "OnInsert",
                                "Not able to raise a warning about a write timeout error. The warning listener has not "
                                "been set.");
            }
            // A warned timeout does not count as failed, whether the warning was posted or, for
            // want of a listener, only logged.
            return false;
        }
        // Handling 2 makes the timeout a recorded failure; a value outside 0 to 2 gives false,
        // with nothing logged or posted here.
        return TIMEOUT_FAIL == handling;
    }

    void COAsyncWrapper::OnInsert(CassFuture* in_future, void* in_data)
    {
        // The request and the session it points to must outlive the callback, which reads both
        // without taking ownership.
        const AsyncWriteRequest& request = *static_cast<const AsyncWriteRequest*>(in_data);
        ThreadSession_& session = *request.m_session;
        const CassError code = cass_future_error_code(in_future);
        Support::quarn_string message;
        bool failed = false;
        if (CASS_OK != code)
        {
            const char* text = nullptr;
            size_t length = 0;
            cass_future_error_message(in_future, &text, &length);
            // Copied now because the library's text belongs to the future, which is freed below. A
            // null text becomes an empty message.
            message.assign((nullptr == text) ? "" : text, (nullptr == text) ? 0 : length);
            QUARN_LOG_DEBUG(session.m_log, ASYNC_WRAPPER_NS, "COAsyncWrapper", "OnInsert",
                            "Cassandra returned error for write operation. \nError code: %d. \nError message: %s.",
                            static_cast<int>(code), message.c_str());
            // The warning goes out before the session's lock is taken: a
            // listener never runs under it.
            failed = IsRecordedFailure(code, session);
        }
        // Released only after the code and message have been taken; nothing below may touch the
        // future.
        cass_future_free(in_future);

        // Outcome and count change under one lock, so a thread that reads the new count under it
        // also finds the failure recorded.
        uv_mutex_lock(&session.m_mutex);
        // A write that succeeded, or whose timeout was not counted, leaves its slot as it was.
        if (failed)
        {
            AsyncWriteOutcome& outcome = session.m_outcomes[request.m_index];
            outcome.m_errorCode = static_cast<quarn_int32>(code);
            outcome.m_errorMessage = std::move(message);
        }
        // Counts failed writes too: a waiter compares answers with writes sent, and a skipped one
        // would leave it waiting.
        ++session.m_completed;
        uv_cond_signal(&session.m_condition);
        uv_mutex_unlock(&session.m_mutex);
    }
}
}
