// ETAggregateMaterializer: the execution node of one GROUP BY with its
// aggregate list. Without grouping it is an ungrouped ETAggregation over the
// operand. With grouping, the grouping expressions and the aggregate
// arguments become the leading columns of a projection below the aggregate
// (the projection is offered to the data engine), and the groups are made by
// hashing (ETHashAggregation) when every key type has usable sort keys and no
// aggregate is DISTINCT, else by sorting.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEAggregate;
    class AERelationalExpr;
    class AEValueList;
    class ETMaterializer;
    class ETRelationalExpr;
    class ETValueList;
    class IPushDownContainer;

    class ETAggregateMaterializer
    {
    public:
        /// A null materializer throws the invalid-argument error; the
        /// container may be null.
        ETAggregateMaterializer(ETMaterializer* in_materializer, IPushDownContainer* in_pushDownContainer);

        /// The node; it is also recorded on the aggregate. A grouping or
        /// projection list past the column-number range raises an SQL error.
        Support::AutoPtr<ETRelationalExpr> Materialize(AEAggregate* in_node);

        bool GroupKeysAllowHashAggregation(AEAggregate* in_node);

    private:
        Support::AutoPtr<ETRelationalExpr> DoMaterialize(AERelationalExpr* in_node);
        Support::AutoPtr<ETValueList> DoMaterialize(AEValueList* in_list);

        Support::AutoPtr<ETRelationalExpr> CreateETAggregation(AEAggregate* in_node);

        /// The distinct move over the operand sorted on the keys.
        Support::AutoPtr<ETRelationalExpr> MaterializeAggrInput(AEAggregate* in_node);
        Support::AutoPtr<ETRelationalExpr> CreateETHashAggregation(AEAggregate* in_node);

        /// Offers the rewritten operand of a table to the data engine.
        void Passdown(AEAggregate* in_node, bool in_operandWasTable);

        ETMaterializer* m_materializer;
        IPushDownContainer* m_pushDownContainer;
    };
}
}
