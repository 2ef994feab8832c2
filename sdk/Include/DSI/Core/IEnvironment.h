// IEnvironment: the environment handle's object of a data source, with its
// property map keyed by the DSI environment keys.
#pragma once

#include "DSI/Core/IMessageSource.h"
#include "Support/AttributeData.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
    class IWarningListener;
}

namespace DSI
{
    class IConnection;
    class IDriver;

    /// The environment property keys.
    enum DSIEnvPropertyKey : quarn_int32
    {
        DSI_ENV_OUTPUT_NTS = 1,
        DSI_ENV_MAX_DRIVER_CONNECTIONS = 2,
        DSI_ENV_ODBC_VERSION = 3,
        DSI_ENV_CLIENT_KIND = 4,
        DSI_ENV_APPLICATION_KEY = 5,
        DSI_ENV_PRIVATE_DRIVER_LOCATION = 6
    };

    class IEnvironment
    {
    public:
        virtual ~IEnvironment() = default;

        /// The message source shared with the driver.
        virtual Support::SharedPtr<IMessageSource> GetMessageSource() = 0;

        virtual Support::IWarningListener* GetWarningListener() = 0;

        virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;

        /// A new connection, owned by the caller.
        virtual IConnection* CreateConnection() = 0;

        virtual Support::ILogger* GetLog() = 0;

        /// The driver, not owned by the caller.
        virtual IDriver* GetParentDriver() = 0;

        /// The stored value itself; valid until the key is set again.
        virtual Support::AttributeData* GetProperty(quarn_int32 in_key) = 0;

        /// Takes in_value over.
        virtual void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value) = 0;
    };
}
}
