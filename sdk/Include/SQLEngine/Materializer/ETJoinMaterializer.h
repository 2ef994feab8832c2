// ETJoinMaterializer: turns an algebraic join or cross join into an
// execution-tree join. It hands the conjuncts of the join condition down to
// the operands where tables may take them, materializes both operands and
// chooses the join: a nested-loop join when the inner operand reads values of
// the outer one or nothing is left to evaluate, otherwise a join algorithm
// under an ETConditionedJoin that evaluates what remains of the condition.
// Made on the stack for one node.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECrossJoin;
    class AEJoin;
    class ETMaterializer;
    class ETRelationalExpr;
    class IPushDownContainer;

    class ETJoinMaterializer
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETJoinMaterializer(ETMaterializer* in_materializer);

        Support::AutoPtr<ETRelationalExpr> MaterializeCrossJoin(AECrossJoin* in_node, IPushDownContainer* in_container);
        Support::AutoPtr<ETRelationalExpr> MaterializeJoin(AEJoin* in_node, IPushDownContainer* in_container);

    private:
        ETMaterializer* m_materializer;
    };
}
}
