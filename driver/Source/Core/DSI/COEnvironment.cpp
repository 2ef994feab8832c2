// The driver environment: it makes a connection for every connection handle.
#include "Core/DSI/COEnvironment.h"

#include "Core/DSI/COConnection.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* ENVIRONMENT_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* ENVIRONMENT_CLASS = "COEnvironment";
    }

    // The base is built from in_driver before the body runs, so GetLog() can already be called
    // there.
    COEnvironment::COEnvironment(DSI::IDriver* in_driver) : DSI::DSIEnvironment(in_driver)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), ENVIRONMENT_NS, ENVIRONMENT_CLASS, "COEnvironment");
    }

    DSI::IConnection* COEnvironment::CreateConnection()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), ENVIRONMENT_NS, ENVIRONMENT_CLASS, "CreateConnection");
        // The connection gets this environment as its parent. No pointer to it is kept here, so
        // releasing it falls to whoever receives it.
        return new COConnection(this);
    }
}
}
