// DriverCall: the count of the calls inside the driver library, taken as the
// first thing and left as the last of every exported function.  The free of
// the last environment only marks the driver for stopping; the last call to
// leave stops it, so that no call's scope objects, logging or look-ups run
// on a driver that is gone.  An environment allocated meanwhile keeps the
// running driver.  Each thread counts in its own slot (CallSlots): the
// count costs a call next to nothing, and only the stop reads them all.
#pragma once

#include <atomic>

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
        CallSlots::Slot& m_slot;
    };
}
}
