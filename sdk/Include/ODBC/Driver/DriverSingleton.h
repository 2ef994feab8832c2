// DriverSingleton: the holder of the ODBC layer's one Driver.  It creates the
// driver on first use under its lock and hands it out of the holder when the
// last environment goes; it never deletes a driver that still exists.
#pragma once

#include <atomic>

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    class Driver;

    class DriverSingleton
    {
    public:
        DriverSingleton() = delete;

        /// The driver; created and initialised when there is none.
        static Driver* GetInstance();

        /// The existing driver, or null.  In line: every handle call reads it.
        static Driver* PeekInstance() { return s_instance.load(std::memory_order_acquire); }

        /// Removes the driver from the holder; there must be one.
        static Support::AutoPtr<Driver> TakeDriver();

    private:
        /// Set and taken under the holder's lock.  Initialised as a constant,
        /// so that a read needs no guard and the pointer outlives every
        /// static object's destruction at exit.
        static std::atomic<Driver*> s_instance;
    };
}
}
