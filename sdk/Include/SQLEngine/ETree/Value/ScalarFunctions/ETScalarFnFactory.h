// ETScalarFnFactory: the one place that knows which execution node computes
// which built-in scalar function. It picks the class by the function id and,
// for functions over several types, the instance or the narrow or wide form
// by an SQL type, once, when the tree is materialized.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEScalarFn;
    class DSIExtExecutorContext;
    class ETValueExpr;
    class ETValueList;

    class ETScalarFnFactory
    {
    public:
        /// The node for the function over the materialized arguments, each
        /// already converted to the function's argument type (null for a
        /// function without arguments). The list goes into the node; when
        /// the factory throws it goes with the exception. A type outside
        /// the function's choice raises "InvalidSqlDataType"; CAST and
        /// CONVERT, which the materializer builds itself, the logic error;
        /// a function this build does not evaluate, "SqlEngineStageNotAvailable"
        /// naming the function.
        static Support::AutoPtr<ETValueExpr> MakeNewScalarFn(AEScalarFn* in_node,
                                                             DSIExtExecutorContext* in_context,
                                                             Support::AutoPtr<ETValueList> in_arguments);
    };
}
}
