// COEnvironment: the data source's environment; it makes the driver's connections.
#pragma once

#include "DSI/Core/DSIEnvironment.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COEnvironment : public DSI::DSIEnvironment
    {
    public:
        explicit COEnvironment(DSI::IDriver* in_driver);
        ~COEnvironment() override = default;

        DSI::IConnection* CreateConnection() override;
    };
}
}
