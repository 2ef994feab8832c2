// AEPassdownOpOptimizer: the pass that hands work to the data engine. A
// query's or an INSERT's relational tree goes to the relational passdown;
// the WHERE condition of a searched DELETE, UPDATE or UPSERT is offered to
// the filter handler of its target table. Whatever the data engine takes
// leaves the tree; the rest is the engine's.
#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"
#include "SQLEngine/AETree/AENodeType.h"

namespace Quarn
{
namespace SQLEngine
{
    class AERowCountStatement;
    class DSIExtOperationHandlerFactory;

    class AEPassdownOpOptimizer : public AEOptimizer
    {
    public:
        explicit AEPassdownOpOptimizer(DSIExtOperationHandlerFactory* in_opHandlerFactory);

        void Optimize(AENode* io_node) override;

    private:
        /// Offers the WHERE condition of a searched DELETE, UPDATE or UPSERT
        /// (in_statementType) to a filter handler over its target table. The
        /// table then reads (and writes) through the filtered result, and the
        /// condition keeps the clauses the handler left, TRUE when it took
        /// them all. Without a WHERE clause (in_conditionType TRUE) nothing
        /// is asked.
        void DoPassdown(AERowCountStatement* in_node, AENodeType in_conditionType, AENodeType in_statementType);

        DSIExtOperationHandlerFactory* m_opHandlerFactory;
    };
}
}
