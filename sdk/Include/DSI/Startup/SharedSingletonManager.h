// SharedSingletonManager: the counted start-up and shut-down of the
// process-wide objects: the driver-wide configuration, the data store
// interface driver (made by the driver factory that the driver registers),
// the thread pool, the process-wide text encodings and the typed-data
// singletons.  The first Initialize builds everything, the last Uninitialize
// releases everything; both run whole under one start-up lock, and a failed
// first start-up is rolled back, so the next Initialize tries again.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IDriver;

    class SharedSingletonManager
    {
    public:
        SharedSingletonManager() = delete;

        /// Makes the driver; returns the library's module handle through the argument.
        typedef IDriver* (*DriverFactory)(void*& out_moduleHandle);

        /// The driver registers its factory here before the first start-up.
        static void SetDriverFactory(DriverFactory in_factory);

        /// Whether a driver factory is registered, so that a start-up can make a driver.
        static bool HasDriverFactory();

        /// Counted start-up; the driver type is the platform's bit set (1 server, 2 driver).
        static void Initialize(quarn_uint32 in_driverType);

        /// Counted shut-down; one for every Initialize.
        static void Uninitialize();

        /// The number of start-ups not yet matched by a shut-down.
        static quarn_uint32 GetInitCount();

    private:
        static void LogVersionsAndLocation(IDriver* in_driver);
    };
}
}
