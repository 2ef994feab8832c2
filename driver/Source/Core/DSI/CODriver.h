// CODriver: the data source's driver object.  It owns the driver log,
// carries the client library's own log lines into it, registers the
// driver's message file and names the driver to the ODBC layer; every other
// behaviour is the interface's default.
#pragma once

#include <memory>

#include "DSI/Core/DSIDriver.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/LogLevel.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The version the driver reports when the product file names none.
    inline constexpr const char16_t* CO_DEFAULT_DRIVER_VERSION = u"2.7.7.1009";
    // The product's display name, also the default of the product value "driver-name".
    inline constexpr const char16_t* CO_DRIVER_DISPLAY_NAME = u"Quarn Cassandra ODBC Driver";

    class CODriver : public DSI::DSIDriver
    {
    public:
        CODriver();
        ~CODriver() override;

        DSI::IEnvironment* CreateEnvironment() override;
        Support::ILogger* GetDriverLog() override;

        // The client library's level for a driver log level: the numbering is
        // shared, anything else (off) turns the library's logging off.
        static int ToClientLogLevel(Support::LogLevel in_level);

    private:
        Support::AutoPtr<Support::ILogger> m_driverLog;
    };

    // The driver factory of the shared-singleton start-up: sets the product
    // values' defaults and makes the driver.
    DSI::IDriver* CreateDriverInstance(void*& out_moduleHandle);

    // The product values' file name and defaults of this driver.
    void SetDriverProductInfo();

    // Registers the factory; the library does this when it is loaded.
    void RegisterDriverFactory();
}
}
