// CustomBehaviorProvider: where the SQL engine finds the data engine's
// replaceable behaviour for one statement: the coercion handler, the
// supported conversions and the PIVOT column-name generator. It lives as long
// as the statement's data-engine context and owns them; a data engine that
// replaces one overrides its getter (or hands its own objects to the
// constructor).
#pragma once

#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "SQLEngine/Context/PivotColumnNameGenerator.h"
#include "Support/AutoPtr.h"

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
            : m_coercionHandler(Support::MakeAutoPtr<ICoercionHandler>()),
              m_supportedConversions(Support::MakeAutoPtr<DSIExtSupportedConversions>())
        {
        }

        CustomBehaviorProvider(Support::AutoPtr<ICoercionHandler> in_coercionHandler,
                               Support::AutoPtr<DSIExtSupportedConversions> in_supportedConversions)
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
        virtual ICoercionHandler* GetCoercionHandler() { return m_coercionHandler.Get(); }
        virtual DSIExtSupportedConversions* GetSupportedConversions() { return m_supportedConversions.Get(); }
        virtual PivotColumnNameGenerator* GetPivotColumnNameGenerator() { return m_pivotColumnNameGenerator.Get(); }

    private:
        Support::AutoPtr<ICoercionHandler> m_coercionHandler;
        Support::AutoPtr<DSIExtSupportedConversions> m_supportedConversions;
        Support::AutoPtr<PivotColumnNameGenerator> m_pivotColumnNameGenerator = Support::MakeAutoPtr<PivotColumnNameGenerator>();
    };
}
}
