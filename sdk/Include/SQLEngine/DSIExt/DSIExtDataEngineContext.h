// DSIExtDataEngineContext: the per-statement state that the SQL engine
// consults while it builds, optimises and executes a statement. Only the
// operations the algebraic tree reads so far are declared here; the data
// engine's own context supplies them.
#pragma once

#include "SQLEngine/DSIExt/CustomBehaviorProvider.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext
    {
    public:
        virtual ~DSIExtDataEngineContext() = default;

        /// The connection property of a DSI connection key, fetched once from
        /// the connection and then cached; null when the connection has none.
        virtual const Support::AttributeData* GetConnectionProperty(quarn_int32 in_key) = 0;

        /// The data engine's replaceable behaviour (coercion handler,
        /// supported conversions); not owned, alive as long as the context.
        /// A context of a data engine that replaces nothing keeps the defaults.
        virtual CustomBehaviorProvider* GetCustomBehaviorProvider() { return &CustomBehaviorProvider::GetDefault(); }
        /// A property of the data engine itself; null when it has none.
        virtual const Support::AttributeData* GetProperty(quarn_int32 in_key)
        {
            (void)in_key;
            return nullptr;
        }
    };
}
}
