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
// The end of a call is its thread's cancellation point, where the thread's
// own state lets a cancel through (CallEnd): a thread whose loop is all
// driver calls still ends on its cancel.
#pragma once

#include <atomic>
#include <cstdint>

#include <pthread.h>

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

        /// The code of the driver managers loaded in the process, known by
        /// the entry points they define whatever their files are called
        /// (unixODBC's libodbc and cursor library, iODBC, a renamed copy of
        /// one, one linked into an application or a wrapper library), found
        /// again at every environment allocation: a driver manager
        /// allocates its environment before it makes any other call.
        struct CodeRange
        {
            std::atomic<std::uintptr_t> m_begin{0};
            std::atomic<std::uintptr_t> m_end{0};
        };
        constexpr int MAX_MANAGER_RANGES = 8;
        extern CodeRange g_managerCode[MAX_MANAGER_RANGES];
        extern std::atomic<int> g_managerRanges;

        void FindDriverManagers() noexcept;

        inline bool IsDriverManagerCode(const void* in_address) noexcept
        {
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(in_address);
            const int ranges = g_managerRanges.load(std::memory_order_acquire);
            for (int i = 0; i < ranges; ++i)
            {
                if ((at >= g_managerCode[i].m_begin.load(std::memory_order_relaxed))
                    && (at < g_managerCode[i].m_end.load(std::memory_order_relaxed)))
                {
                    return true;
                }
            }
            return false;
        }
    }

    /// The end of a call as its thread's cancellation point, after all the
    /// call held is given back and the hold's state restored: a cancel that
    /// came while the thread was inside acts here, where the thread's state
    /// lets it (pthread_testcancel does nothing otherwise), and the thread
    /// unwinds from a call that has finished with every handle whole.  Not
    /// for a call made by a driver manager: its frames above the driver's
    /// hold unixODBC's lock of the call (at Threading 1 to 3) and its record
    /// of the handle's state, which an unwind there would leave locked and
    /// stale; the cancel then acts at the thread's next cancellation point
    /// of its own.
    class CallEnd
    {
    public:
        explicit CallEnd(const void* in_returnAddress) noexcept : m_caller(in_returnAddress) {}

        // The cancel's unwind leaves from here.
        ~CallEnd() noexcept(false)
        {
            if (!DriverCallDetail::IsDriverManagerCode(m_caller))
            {
                ::pthread_testcancel();
            }
        }

        CallEnd(const CallEnd&) = delete;
        CallEnd& operator=(const CallEnd&) = delete;

    private:
        const void* m_caller;
    };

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
        /// In line in every export, so that the return address is the export's.
        __attribute__((always_inline)) DriverCall() noexcept : m_end(__builtin_return_address(0)) {}

        DriverCall(const DriverCall&) = delete;
        DriverCall& operator=(const DriverCall&) = delete;

        /// The slot the call counts in: its thread's.
        CallSlots::Slot& GetSlot() const { return m_count.GetSlot(); }

    private:
        // Last out: the cancellation point comes after the hold's end.
        CallEnd m_end;
        // First in, last out but for the end: nothing of the call, the stop
        // of the driver included, runs with the cancellation let through.
        CancellationHold m_cancellation;
        DriverCallCount m_count;
    };
}
}
