// ETHashAggrFnFactory: the execution node of every aggregate that is not
// DISTINCT (DISTINCT MAX and MIN included): the function class chosen by the
// function id and the argument's SQL type, in an ETHashAggrFnWrapper.
#pragma once

#include <atomic>

#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEAggrFunction;
    class DSIExtExecutorContext;
    class ETHashAggregateFn;
    class ETValueExpr;

    class ETHashAggrFnFactory
    {
    public:
        /// The wrapper over the function and the materialized argument.
        static Support::AutoPtr<ETValueExpr> MakeNewAggrFn(AEAggrFunction* in_node,
                                                           Support::SharedPtr<ETValueExpr> in_operand,
                                                           const std::atomic<bool>* in_cancelFlag,
                                                           DSIExtExecutorContext* in_context);

        /// The function alone. An argument type the function cannot take
        /// throws the invalid-argument error (the algebraic node refuses
        /// those first); interval arguments of SUM and AVG, which this build
        /// does not add up, refuse as an engine stage not available.
        static Support::AutoPtr<ETHashAggregateFn> MakeNewHashAggrFn(AEAggrFunction* in_node,
                                                                    const std::atomic<bool>* in_cancelFlag,
                                                                    DSIExtExecutorContext* in_context);
    };
}
}
