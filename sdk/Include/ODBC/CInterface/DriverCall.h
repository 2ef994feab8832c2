// DriverCall: the count of the calls inside the driver library, taken as the
// first thing and left as the last of every exported function.  The free of
// the last environment only marks the driver for stopping; the last call to
// leave stops it, so that no call's scope objects, logging or look-ups run
// on a driver that is gone.  An environment allocated meanwhile keeps the
// running driver.  Each thread counts in its own slot (CallSlots): the
// count costs a call next to nothing, and only the stop reads them all.
//
// A call also holds off the cancellation of the application's thread
// (pthread_cancel) until it returns (Support::CancellationHold, which says
// why); SQLGetData, called for every value of every row, counts itself but
// leaves the hold to the blocking primitives its rare slow paths reach.
#pragma once

#include <atomic>

#include "ODBC/Driver/CallSlots.h"
#include "Support/PlatformAbstraction/CancellationHold.h"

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

    using Support::CancellationHold;

    /// The count of one call: its thread's slot entered and left.
    class DriverCallCount
    {
    public:
        DriverCallCount() noexcept : m_slot(CallSlots::Mine()) { CallSlots::EnterCall(m_slot); }

        ~DriverCallCount()
        {
            CallSlots::LeaveCall(m_slot);
            if (DriverCallDetail::g_stopPending.load())
            {
                // The stop closes and joins what the driver runs: held as
                // any wait, in the value reads too.
                const CancellationHold hold;
                DriverCallDetail::StopIfIdle();
            }
        }

        DriverCallCount(const DriverCallCount&) = delete;
        DriverCallCount& operator=(const DriverCallCount&) = delete;

        /// The slot the call counts in: its thread's.
        CallSlots::Slot& GetSlot() const { return m_slot; }

    private:
        CallSlots::Slot& m_slot;
    };

    class DriverCall
    {
    public:
        DriverCall() noexcept = default;

        DriverCall(const DriverCall&) = delete;
        DriverCall& operator=(const DriverCall&) = delete;

        /// The slot the call counts in: its thread's.
        CallSlots::Slot& GetSlot() const { return m_count.GetSlot(); }

    private:
        // First in, last out: nothing of the call, the stop of the driver
        // included, runs with the cancellation let through.
        CancellationHold m_cancellation;
        DriverCallCount m_count;
    };
}
}
