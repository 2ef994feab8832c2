// AEPassdownOpOptimizer: the pass that hands work to the data engine. A
// query's or an INSERT's relational tree goes to the relational passdown;
// the WHERE condition of a searched DELETE, UPDATE or UPSERT is offered to
// the filter handler of its target table. Whatever the data engine takes
// leaves the tree; the rest is the engine's. The searched DML statements
// pass through as they are until their nodes exist.
#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtOperationHandlerFactory;

    class AEPassdownOpOptimizer : public AEOptimizer
    {
    public:
        explicit AEPassdownOpOptimizer(DSIExtOperationHandlerFactory* in_opHandlerFactory);

        void Optimize(AENode* io_node) override;

    private:
        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };
}
}
