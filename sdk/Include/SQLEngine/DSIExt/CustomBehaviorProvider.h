// CustomBehaviorProvider: where the SQL engine finds the data engine's
// replaceable behaviour for one statement: the coercion handler and the
// supported conversions. It lives as long as the statement's data-engine
// context and owns both; a data engine that replaces either overrides the
// getter (or hands its own objects to the constructor).
#pragma once

#include <memory>

#include "SQLEngine/DSIExt/DSIExtSupportedConversions.h"
#include "SQLEngine/DSIExt/ICoercionHandler.h"

namespace Quarn
{
namespace SQLEngine
{
    class CustomBehaviorProvider
    {
    public:
        /// The engine's defaults: a handler that declines every hook and the
        /// standard conversion table.
        CustomBehaviorProvider()
            : m_coercionHandler(std::make_unique<ICoercionHandler>()),
              m_supportedConversions(std::make_unique<DSIExtSupportedConversions>())
        {
        }

        CustomBehaviorProvider(std::unique_ptr<ICoercionHandler> in_coercionHandler,
                               std::unique_ptr<DSIExtSupportedConversions> in_supportedConversions)
            : m_coercionHandler(std::move(in_coercionHandler)), m_supportedConversions(std::move(in_supportedConversions))
        {
        }

        virtual ~CustomBehaviorProvider() = default;

        CustomBehaviorProvider(const CustomBehaviorProvider&) = delete;
        CustomBehaviorProvider& operator=(const CustomBehaviorProvider&) = delete;

        /// The engine's defaults, shared by every context that keeps them
        /// (neither object holds state).
        static CustomBehaviorProvider& GetDefault();

        /// Not owned by the caller; never null.
        virtual ICoercionHandler* GetCoercionHandler() { return m_coercionHandler.get(); }
        virtual DSIExtSupportedConversions* GetSupportedConversions() { return m_supportedConversions.get(); }

    private:
        std::unique_ptr<ICoercionHandler> m_coercionHandler;
        std::unique_ptr<DSIExtSupportedConversions> m_supportedConversions;
    };
}
}
