// CustomBehaviorProvider: where the SQL engine finds the data engine's
// replaceable behaviour for one statement: the coercion handler, the
// supported conversions and the PIVOT column-name generator. It lives as long
// as the statement's data-engine context and owns them; a data engine that
// replaces one overrides its getter (or hands its own objects to the
// constructor).
#pragma once

#include <memory>

#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "SQLEngine/Context/PivotColumnNameGenerator.h"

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
        virtual PivotColumnNameGenerator* GetPivotColumnNameGenerator() { return m_pivotColumnNameGenerator.get(); }

    private:
        std::unique_ptr<ICoercionHandler> m_coercionHandler;
        std::unique_ptr<DSIExtSupportedConversions> m_supportedConversions;
        std::unique_ptr<PivotColumnNameGenerator> m_pivotColumnNameGenerator = std::make_unique<PivotColumnNameGenerator>();
    };
}
}
