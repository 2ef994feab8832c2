// IEnvironment: what the connection base needs of its parent environment.
// The environment objects themselves come with the rest of the object chain.
#pragma once

#include "DSI/IMessageSource.h"

namespace Quarn
{
namespace DSI
{
    class IDriver;

    class IEnvironment
    {
    public:
        virtual ~IEnvironment() = default;

        /// The message source shared with the driver.
        virtual Support::SharedPtr<IMessageSource> GetMessageSource() = 0;

        /// The driver, not owned by the caller.
        virtual IDriver* GetParentDriver() = 0;
    };
}
}
