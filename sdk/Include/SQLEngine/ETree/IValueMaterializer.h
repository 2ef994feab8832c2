// IValueMaterializer: what an execution node that builds part of itself while
// it is materialized asks of the materializer that builds it: the execution
// node of an algebraic value, and the executor context, connection and data
// engine operators the node's conversions and comparisons are made with. The
// table constructor (its rows) and the simple CASE (its comparisons) take
// one; the materializer (ETMaterializer) is the one there is.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace SQLEngine
{
    class AEValueExpr;
    class DSIExtExecutorContext;
    class ETCustomOperatorProvider;
    class ETValueExpr;

    class IValueMaterializer
    {
    public:
        /// The execution node of the value, which the caller takes over.
        virtual Support::AutoPtr<ETValueExpr> MaterializeValueExpr(AEValueExpr* in_node) = 0;

        virtual DSIExtExecutorContext* GetExecutorContext() const = 0;

        /// The connection of the statement being materialized, for the
        /// conversion nodes; null for a context without a statement.
        virtual DSI::IConnection* GetParentConnection() const = 0;

        /// The data engine's own operators, asked before the built-in ones.
        virtual ETCustomOperatorProvider* GetCustomOperatorProvider() const = 0;

    protected:
        ~IValueMaterializer() = default;
    };
}
}
