// CancellationHold: holds off the cancellation of the calling thread
// (pthread_cancel) for its scope; the state the thread had comes back when it
// ends.  A cancel that acted at a wait or a write inside the driver would
// unwind frames that take any exception for a failure and end it there (the
// client library's guard against panics, the bodies' catch-all answers),
// which ends the process, and it would leave the call's handles half way
// through.  Held off, the cancel acts at the thread's next cancellation point
// after the hold.  Every exported call holds one for the whole call, but for
// the value reads (SQLGetData), whose own work reaches no cancellation point:
// there the driver's blocking primitives (its waits, files, log and message
// reads) hold one each (CancellationHold.h is theirs to include).
#pragma once

#include <pthread.h>

namespace Quarn
{
namespace Support
{
    class CancellationHold
    {
    public:
        CancellationHold() noexcept { ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_previous); }

        ~CancellationHold()
        {
            if (PTHREAD_CANCEL_DISABLE != m_previous)
            {
                ::pthread_setcancelstate(m_previous, nullptr);
            }
        }

        CancellationHold(const CancellationHold&) = delete;
        CancellationHold& operator=(const CancellationHold&) = delete;

    private:
        int m_previous = PTHREAD_CANCEL_DISABLE;
    };
}
}
