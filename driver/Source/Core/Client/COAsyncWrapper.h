// COAsyncWrapper: the completion callback of the writes an insertion thread
// sends, which counts the answers in the thread's session and records its
// failures (each write's own), with the handling of write timeouts the connection asks for.
#pragma once

#include "Core/Client/ThreadSession_.h"

#include "cass.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COAsyncWrapper
    {
    public:
        COAsyncWrapper() = delete;

        // The completion callback of one write; in_data is its AsyncWriteRequest.
        static void OnInsert(CassFuture* in_future, void* in_data);

        // Whether a write that ended with the code counts as failed, posting
        // or logging what AsyncWriteTimeoutHandling asks for a write timeout.
        static bool IsRecordedFailure(CassError in_code, const ThreadSession_& in_session);
    };
}
}
