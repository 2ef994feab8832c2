// DSIExtOperationHandlerFactory: the data engine's offer to take work (filters,
// projections, aggregations, TOP) off the SQL engine during optimisation.  A
// data engine without passdown makes none.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtOperationHandlerFactory
    {
    public:
        virtual ~DSIExtOperationHandlerFactory() = default;
    };
}
}
