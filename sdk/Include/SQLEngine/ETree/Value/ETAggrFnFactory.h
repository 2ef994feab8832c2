// ETAggrFnFactory: the DISTINCT node of an aggregate other than MIN and MAX
// (an ETDistinctAggregateFn over the materialized argument).
#pragma once

#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETAggrFnFactory
    {
    public:
        /// The DISTINCT node of an aggregate other than MIN and MAX over the
        /// materialized argument.
        static Support::AutoPtr<ETValueExpr> MakeNewAggrFn(AEAggrFunction* in_node,
                                                           Support::SharedPtr<ETValueExpr> in_operand,
                                                           const std::atomic<bool>* in_cancelFlag,
                                                           DSIExtExecutorContext* in_context);
    };
}
}
