// DriverSingleton: the holder of the ODBC layer's one Driver.  It creates the
// driver on first use under its lock and hands it out of the holder when the
// last environment goes; it never deletes a driver that still exists.
#pragma once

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

        /// The existing driver, or null.
        static Driver* PeekInstance();

        /// Removes the driver from the holder; there must be one.
        static Support::AutoPtr<Driver> TakeDriver();
    };
}
}
