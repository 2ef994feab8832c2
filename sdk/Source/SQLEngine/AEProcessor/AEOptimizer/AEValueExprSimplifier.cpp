// AEValueExprSimplifier: COUNT(literal) to COUNT(*). COUNT(DISTINCT literal)
// and COUNT(NULL) (a NULL node, not a literal) keep their own answers.
#include "SQLEngine/AEOptimizer/AEValueExprSimplifier.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/QuarnAssert.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // Gathers the aggregate relations of the tree in one walk, then goes through their aggregate
    // lists and turns a non-distinct COUNT over a literal into the count-star function. A literal
    // operand is not null on any row, so both forms count rows: over 5 rows COUNT(1) and COUNT(*)
    // both give 5. Collecting first keeps the walker from standing in a tree whose nodes are being
    // replaced.
    void AEValueExprSimplifier::Optimize(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        std::vector<AEAggregate*> aggregates;
        AETreeWalker walker(io_node);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_AGGREGATE == node->GetNodeType())
            {
                aggregates.push_back(node->GetAsRelationalExpr()->GetAsAggregate());
            }
        }

        for (AEAggregate* aggregate : aggregates)
        {
            AEValueList* list = aggregate->GetAggregateList();
            for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
            {
                AENode* entry = list->GetChild(i);
                // Looks at the list entry itself, so a COUNT nested inside another expression of
                // the list stays as it is.
                if ((nullptr == entry) || (AE_NT_VX_AGGR_FN != entry->GetNodeType()))
                {
                    continue;
                }
                AEAggrFunction* function = entry->GetAsValueExpr()->GetAsAggrFunction();
                if ((QR_FUNCT_COUNT == function->GetAggrFnID()) && (QR_SQ_DISTINCT != function->GetSetQuantifier()) &&
                    (nullptr != function->GetOperand()) && (AE_NT_VX_LITERAL == function->GetOperand()->GetNodeType()))
                {
                    // The replace may free the old node, so entry and function must not be read
                    // after it.
                    list->ReplaceNode(i, Support::SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
                }
            }
        }
    }
}
}
