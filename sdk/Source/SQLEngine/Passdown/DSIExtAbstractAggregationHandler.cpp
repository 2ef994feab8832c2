// DSIExtAbstractAggregationHandler: each item of the aggregation's output
// list offered in order, then the table that replaces the aggregation.
#include "SQLEngine/Passdown/DSIExtAbstractAggregationHandler.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // All or nothing: the first refused item ends the walk with a null pointer, and CreateResult
    // runs only when every item was accepted. With three items and a refusal at the second, the
    // third is never offered. An empty list goes straight to CreateResult.
    Support::SharedPtr<DSIExtResultSet> DSIExtAbstractAggregationHandler::Passdown(AEAggregate* in_node)
    {
        QUARN_ASSERT(nullptr != in_node);
        AEValueList* items = in_node->GetAggregateList();
        QUARN_ASSERT(nullptr != items);
        for (quarn_uint32 i = 0; i < items->GetChildCount(); ++i)
        {
            AEValueExpr* item = static_cast<AEValueExpr*>(items->GetChild(i));
            bool accepted = false;
            switch (item->GetNodeType())
            {
                case AE_NT_VX_COUNTSTAR:
                {
                    AERelationalExpr* operand = in_node->GetOperand();
                    // COUNT(*) names no column, so only the operand beneath can say which rows are
                    // counted. An operand that is no table, or none at all, is a logic error
                    // thrown to the caller and not a refusal.
                    if ((nullptr == operand) || (AE_NT_RX_TABLE != operand->GetNodeType()))
                    {
                        QR_THROW_LOGIC_ERROR();
                    }
                    accepted = SetAggregateFn(DSIEXT_AGGR_COUNT_STAR, item->GetMetadata());
                    break;
                }
                case AE_NT_VX_AGGR_FN:
                {
                    AEAggrFunction* function = static_cast<AEAggrFunction*>(item);
                    accepted = SetAggregateFn(function->GetAggrFnID(), function->GetOperand(),
                                              QR_SQ_DISTINCT == function->GetSetQuantifier(), function->GetMetadata());
                    break;
                }
                case AE_NT_VX_CUSTOM_AGGR_FN:
                {
                    AECustomAggregateFn* function = static_cast<AECustomAggregateFn*>(item);
                    accepted = SetCustomAggregateFn(function->GetAggrFnName(), function->GetOperand(),
                                                    QR_SQ_DISTINCT == function->GetSetQuantifier(),
                                                    function->GetMetadata());
                    break;
                }
                default:
                    // Whatever is not an aggregate must be a grouping expression, which makes
                    // sense only with a grouping list. In SELECT a, COUNT(*) with GROUP BY a, the
                    // item a arrives here and goes to SetGroupingExpr; without a grouping list it
                    // throws.
                    if (!in_node->HasGroupingList())
                    {
                        QR_THROW_LOGIC_ERROR();
                    }
                    accepted = SetGroupingExpr(item);
                    break;
            }
            if (!accepted)
            {
                return {};
            }
        }
        return CreateResult();
    }
}
}
