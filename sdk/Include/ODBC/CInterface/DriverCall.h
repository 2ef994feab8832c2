// DriverCall: the count of the calls inside the driver library, taken as the
// first thing and left as the last of every exported function.  The free of
// the last environment only marks the driver for stopping; the last call to
// leave stops it, so that no call's scope objects, logging or look-ups run
// on a driver that is gone.  An environment allocated meanwhile keeps the
// running driver.
#pragma once

#include <atomic>

namespace Quarn
{
namespace ODBC
{
    namespace DriverCallDetail
    {
        extern std::atomic<long> g_calls;
        extern std::atomic<bool> g_stopPending;

        /// Stops the driver when it is still marked and no call counts.
        void StopIfIdle() noexcept;
    }

    class DriverCall
    {
    public:
        DriverCall() noexcept { DriverCallDetail::g_calls.fetch_add(1); }

        ~DriverCall()
        {
            if ((1 == DriverCallDetail::g_calls.fetch_sub(1)) && DriverCallDetail::g_stopPending.load())
            {
                DriverCallDetail::StopIfIdle();
            }
        }

        DriverCall(const DriverCall&) = delete;
        DriverCall& operator=(const DriverCall&) = delete;
    };
}
}
