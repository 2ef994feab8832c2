// DriverCall: the count of the calls inside the driver library, taken as the
// first thing and left as the last of every exported function.  The free of
// the last environment only marks the driver for stopping; the last call to
// leave stops it, so that no call's scope objects, logging or look-ups run
// on a driver that is gone.  An environment allocated meanwhile keeps the
// running driver.  Each thread counts in its own slot (CallSlots): the
// count costs a call next to nothing, and only the stop reads them all.
//
// A call also holds off the cancellation of the application's thread
// (pthread_cancel) until it returns: the unwind of a cancel that acted at a
// wait or a write inside the driver would pass frames that take any
// exception for a failure and end it there (the client library's guard
// against panics, the bodies' catch-all answers), which ends the process,
// and it would leave the call's handles half way through.  Held off, the
// cancel acts at the thread's next cancellation point after the call.
#pragma once

#include <atomic>

#include <pthread.h>

#include "ODBC/Driver/CallSlots.h"

namespace Quarn
{
namespace ODBC
{
    namespace DriverCallDetail
    {
        extern std::atomic<bool> g_stopPending;

        /// Stops the driver when it is still marked and no call counts.
        void StopIfIdle() noexcept;
    }

    /// Holds off the cancellation of the calling thread for its scope; the
    /// state the thread had comes back when it ends.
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

    class DriverCall
    {
    public:
        DriverCall() noexcept : m_slot(CallSlots::Mine()) { CallSlots::EnterCall(m_slot); }

        ~DriverCall()
        {
            CallSlots::LeaveCall(m_slot);
            if (DriverCallDetail::g_stopPending.load())
            {
                DriverCallDetail::StopIfIdle();
            }
        }

        DriverCall(const DriverCall&) = delete;
        DriverCall& operator=(const DriverCall&) = delete;

        /// The slot the call counts in: its thread's.
        CallSlots::Slot& GetSlot() const { return m_slot; }

    private:
        // First in, last out: nothing of the call, the stop of the driver
        // included, runs with the cancellation let through.
        CancellationHold m_cancellation;
        CallSlots::Slot& m_slot;
    };
}
}
