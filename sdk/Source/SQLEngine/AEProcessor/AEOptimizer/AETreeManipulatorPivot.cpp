// AETreeManipulator: the PIVOT rewrite, kept beside the optimizer whose
// handlers it asks. A PIVOT becomes a named sub-query over a grouped
// aggregation whose aggregates are conditional on the IN entries:
//   f(CASE WHEN C1 = V1 AND ... AND Ck = Vk THEN x END)
// for every aggregate f(x) and every IN entry, aggregate-major, named like the
// PIVOT's own columns. COUNT(*) has no operand to put under the CASE: it
// counts the matching rows as COUNT(CASE WHEN ... THEN 1 END).
#include "SQLEngine/AEManipulator/AETreeManipulator.h"

#include <utility>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/AEQueryScopeClause.h"
#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Makes no clone: the pointer handed back refers to the very node that stands in the list.
        Support::SharedPtr<AEValueExpr> ValueAt(AENode* in_list, quarn_uint32 in_index)
        {
            return Support::SharedPtr<AEValueExpr>(in_list->GetChild(in_index)->GetAsValueExpr());
        }

        /// The i-th FOR column equal to the i-th value, each a one-item row.
        Support::AutoPtr<AEBooleanExpr> CreateEqualityComparison(AEValueList* in_values, quarn_uint16 in_index,
                                                                 AEValueList* in_forColumns,
                                                                 DSIExtDataEngineContext* in_context)
        {
            Support::AutoPtr<AEValueList> value(new AEValueList());
            value->AddNode(ValueAt(in_values, in_index));
            Support::AutoPtr<AEValueList> forColumn(new AEValueList());
            forColumn->AddNode(ValueAt(in_forColumns, in_index));
            return Support::AutoPtr<AEBooleanExpr>(
                new AEComparison(in_context, QR_COMP_EQ, std::move(forColumn), std::move(value)));
        }

        /// C1 = V1 AND C2 = V2 ..., each comparison the right operand of an
        /// AND over everything before it; null for an entry without values.
        Support::AutoPtr<AEBooleanExpr> ConstructPivotCondition(AEValueList* in_values, AEValueList* in_forColumns,
                                                                DSIExtDataEngineContext* in_context)
        {
            Support::AutoPtr<AEBooleanExpr> condition;
            // The count comes from the values, and the same index is used for the FOR columns, so
            // an entry must not hold more values than there are FOR columns.
            const quarn_uint16 count = AEToUInt16(in_values->GetChildCount());
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                Support::AutoPtr<AEBooleanExpr> comparison = CreateEqualityComparison(in_values, i, in_forColumns, in_context);
                if (condition.IsNull())
                {
                    condition = std::move(comparison);
                }
                else
                {
                    // The old condition is moved into the new AND before Reset stores it, so
                    // nothing still in use is released. Three values give ((C1 = V1 AND C2 = V2)
                    // AND C3 = V3).
                    condition.Reset(new AEAnd(std::move(condition), std::move(comparison)));
                }
            }
            return condition;
        }

        // Puts the grouping columns at the front of the aggregation's output, in the PIVOT's own
        // order. It has to run before ConstructAggregationList, which takes the number of columns
        // already present as its offset.
        void ConstructGroupingLists(AEValueList* io_grouping, AEValueList* io_aggregates, AEPivot* in_pivot)
        {
            const quarn_uint16 count = AEToUInt16(in_pivot->GetGroupingProxyColumnCount());
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                Support::SharedPtr<AEValueExpr> proxy = in_pivot->GetGroupingProxyColumn(i);
                QUARN_ASSERT(!proxy.IsNull());
                // The output list gets the expression the proxy refers to, while the grouping list
                // gets the proxy itself. ConvertPivot later points that proxy at the new
                // aggregation.
                io_aggregates->AddNode(proxy->GetAsProxyColumn()->GetRefExprShared());
                io_grouping->AddNode(proxy);
            }
        }

        // Appends one conditional aggregate per pair of aggregate and IN entry, with the entries
        // running fastest. Two aggregates over three entries append six columns: the first
        // aggregate for entries 0, 1, 2, then the second for the same entries.
        void ConstructAggregationList(AEValueList* io_aggregates, AEPivot* in_pivot, DSIExtDataEngineContext* in_context)
        {
            // Read before the loops, because the list grows with every aggregate added below.
            const quarn_uint32 groupCount = io_aggregates->GetChildCount();
            AEPivotColumnList* entries = in_pivot->GetPivotColumnList();
            AEValueList* forColumns = in_pivot->GetForColumnList();
            AEValueList* aggregates = in_pivot->GetAggregationList();
            const quarn_uint16 entryCount = AEToUInt16(entries->GetChildCount());
            const quarn_uint16 aggregateCount = AEToUInt16(aggregates->GetChildCount());
            ICoercionHandler* coercion = in_context->GetCustomBehaviorProvider()->GetCoercionHandler();
            for (quarn_uint16 i = 0; i < aggregateCount; ++i)
            {
                AEValueExpr* function = aggregates->GetChild(i)->GetAsValueExpr();
                // An alias on the aggregate is stripped to reach the function. It is not needed
                // for naming, as the names are read from the PIVOT's columns.
                if (AE_NT_VX_RENAME == function->GetNodeType())
                {
                    function = static_cast<AERename*>(function)->GetOperand();
                }
                const AENodeType kind = function->GetNodeType();
                // Other kinds of expression are refused here, while the PIVOT still has its
                // operand and its place in the tree.
                if ((AE_NT_VX_AGGR_FN != kind) && (AE_NT_VX_CUSTOM_AGGR_FN != kind) && (AE_NT_VX_COUNTSTAR != kind))
                {
                    QR_THROW_INVALID_OPERATION("ConvertPivot");
                }
                for (quarn_uint16 j = 0; j < entryCount; ++j)
                {
                    AENode* entry = entries->GetChild(j);
                    AEValueList* values = entry->GetChild(0)->GetAsValueList();
                    // A new condition is built for every aggregate and entry, since the WHEN
                    // clause takes ownership of it. The aggregate's operand, by contrast, is the
                    // same node for all entries.
                    Support::AutoPtr<AEBooleanExpr> condition = ConstructPivotCondition(values, forColumns, in_context);
                    // COUNT(*) counts the rows that match the entry.
                    Support::SharedPtr<AEValueExpr> operand =
                        (AE_NT_VX_COUNTSTAR == kind)
                            ? Support::SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_DECNUM, quarn_wstring(u"1"), false, false))
                            : Support::SharedPtr<AEValueExpr>(static_cast<AEValueExpr*>(function->GetChild(0)));
                    Support::AutoPtr<AEValueList> whenClauses(new AEValueList());
                    whenClauses->AddNode(
                        Support::SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(condition), operand)));
                    // The empty second argument means there is no ELSE, so a row that does not
                    // match the entry yields NULL, which SQL aggregates such as SUM and COUNT
                    // ignore.
                    Support::SharedPtr<AEValueExpr> caseExpr(
                        new AESearchedCase(std::move(whenClauses), Support::SharedPtr<AEValueExpr>(), coercion));

                    quarn_wstring name;
                    // Finds the PIVOT column this aggregate stands for, counting from zero. With 2
                    // grouping columns and 3 entries, aggregate 1 and entry 2 give 2 + 1 * 3 + 2 =
                    // 7. The sum is formed in 32 bits and narrowed through AEToUInt16.
                    const quarn_uint32 column = groupCount + static_cast<quarn_uint32>(i) * entryCount + j;
                    in_pivot->GetColumn(AEToUInt16(column))->GetName(name);
                    Support::SharedPtr<AEValueExpr> renamed(new AERename(caseExpr, name));

                    Support::SharedPtr<AEValueExpr> conditional;
                    if (AE_NT_VX_CUSTOM_AGGR_FN == kind)
                    {
                        // The custom function object of the original is reused; only its operand
                        // changes to the CASE.
                        conditional.Reset(new AECustomAggregateFn(
                            static_cast<AECustomAggregateFn*>(function)->GetCustomAggregateFn(), renamed));
                    }
                    else if (AE_NT_VX_COUNTSTAR == kind)
                    {
                        // A plain COUNT over the CASE, because COUNT(*) would also count the rows
                        // for which the CASE is NULL.
                        conditional.Reset(new AEAggrFunction(QR_FUNCT_COUNT, QR_SQ_ALL, renamed, nullptr));
                    }
                    else
                    {
                        // Function and set quantifier are carried over, so COUNT(DISTINCT x)
                        // becomes COUNT(DISTINCT CASE ... END) and still counts distinct values.
                        auto* aggregate = static_cast<AEAggrFunction*>(function);
                        conditional.Reset(new AEAggrFunction(aggregate->GetAggrFnID(), aggregate->GetSetQuantifier(),
                                                             renamed, nullptr));
                    }
                    conditional->SetName(name);
                    io_aggregates->AddNode(conditional);
                }
            }
        }

        /// Puts in_new where in_old stands; in_old is deleted. Every unary
        /// relational parent takes it through its own replace operation (a
        /// PIVOT rebinds its group-by columns there), a binary one in the
        /// place that held in_old.
        void ReplaceNodeWithExpression(Support::AutoPtr<AERelationalExpr> in_new, AERelationalExpr* in_old)
        {
            QUARN_ASSERT(in_old);
            AENode* parent = in_old->GetParent();
            // Replacement works through the parent, so a node without one cannot be replaced.
            if (nullptr == parent)
            {
                QR_THROW_INVALID_OPERATION("ReplaceNodeWithExpression");
            }
            if (parent->IsRelationalExpr())
            {
                AERelationalExpr* relation = parent->GetAsRelationalExpr();
                if (relation->IsUnaryRelationalExpr())
                {
                    AEUnaryRelationalExpr* unary = relation->GetAsUnaryRelationalExpr();
                    QUARN_ASSERT(unary->GetOperand() == in_old);
                    // The returned pointer owns the replaced node and deletes it on return, so
                    // in_old must not be used after the call.
                    Support::AutoPtr<AERelationalExpr> old = unary->ReplaceNode(std::move(in_new));
                    return;
                }
                // Named relations with a single operand are matched by their own base class, as
                // the unary branch above did not take them.
                if (auto* named = dynamic_cast<AEUnaryNamedRelationalExprBase*>(relation))
                {
                    QUARN_ASSERT(named->GetOperand() == in_old);
                    Support::AutoPtr<AERelationalExpr> old = named->ReplaceNode(std::move(in_new));
                    return;
                }
                if (auto* binary = dynamic_cast<AEBinaryRelationalExpr*>(relation))
                {
                    Support::AutoPtr<AERelationalExpr> old;
                    // The side has to be found before anything is taken, and the old operand is
                    // taken out before the new one goes in, so its deletion is left to the local
                    // pointer.
                    if (binary->GetLeftOperand() == in_old)
                    {
                        old = binary->TakeLeftOperand();
                        binary->SetLeftOperand(std::move(in_new));
                    }
                    else if (binary->GetRightOperand() == in_old)
                    {
                        old = binary->TakeRightOperand();
                        binary->SetRightOperand(std::move(in_new));
                    }
                    else
                    {
                        // The old node is not found among its parent's children.
                        AE_THROW_INVALID_AET();
                    }
                    return;
                }
            }
            else if (AE_NT_STMT_QUERY == parent->GetNodeType())
            {
                // A relation directly under a query statement is exchanged the same way: take the
                // old operand, then set the new one.
                auto* query = static_cast<AEQuery*>(parent->GetAsStatement());
                QUARN_ASSERT(query->GetOperand() == in_old);
                Support::AutoPtr<AEQueryOperation> old = query->TakeOperand();
                query->SetOperand(std::move(in_new));
                return;
            }
            // Any other kind of parent is refused. The new expression was passed by value, so it
            // is released with the exception.
            QR_THROW_INVALID_OPERATION("GetAsBinaryRelationalExpr");
        }
    }

    // Builds the aggregation's lists, moves the PIVOT's operand below the aggregation, wraps that
    // in a sub-query and puts it in the PIVOT's place. The PIVOT is deleted on the way, so callers
    // must not touch in_pivot afterwards.
    void AETreeManipulator::ConvertPivot(AEPivot* in_pivot, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        QUARN_ASSERT(in_pivot);
        // Scope and context are held through shared pointers, so they outlast the PIVOT they were
        // reached from.
        Support::SharedPtr<AEQueryScope> scope = in_pivot->GetQueryScope();
        QUARN_ASSERT(!scope.IsNull());
        Support::SharedPtr<DSIExtDataEngineContext> context = scope->GetDataEngine()->GetContext();

        Support::AutoPtr<AEValueList> grouping(new AEValueList());
        Support::AutoPtr<AEValueList> aggregates(new AEValueList());
        // Order matters: the grouping columns go first, and the conditional aggregates find their
        // names by counting on from them.
        ConstructGroupingLists(grouping.Get(), aggregates.Get(), in_pivot);
        ConstructAggregationList(aggregates.Get(), in_pivot, context.Get());

        // The operand is taken only after both lists are complete. From here the source belongs to
        // the aggregation, and deleting the PIVOT no longer affects it.
        Support::AutoPtr<AERelationalExpr> source = in_pivot->TakeOperand();
        Support::AutoPtr<AERelationalExpr> aggregate(
            new AEAggregate(std::move(source), std::move(grouping), AEGroupingMap(), std::move(aggregates), scope.Get()));
        // This PIVOT's own grouping proxies read the aggregation now; the
        // scope is shared with every copy of the tree, whose proxies stay
        // with their own copies.
        for (quarn_uint32 i = 0; i < in_pivot->GetGroupingProxyColumnCount(); ++i)
        {
            // The plain pointer stays valid when the aggregation is moved into the sub-query
            // below, since only its ownership changes hands.
            in_pivot->GetGroupingProxyColumn(i)->GetAsProxyColumn()->SetRelationalExpr(aggregate.Get());
        }

        // The sub-query takes over the PIVOT's correlation name, so the relation is known by the
        // same name as before.
        Support::AutoPtr<AESubQuery> subQuery(
            new AESubQuery(std::move(aggregate), in_pivot->GetCorrelationName(), false, AE_QS_PIVOT));
        // Has to come before the replacement, which deletes in_pivot.
        AEUpdateColumns(in_pivot, subQuery.Get());
        // Kept because the owning pointer is given away on the next line, while the handler below
        // still needs the node.
        AESubQuery* rewritten = subQuery.Get();
        ReplaceNodeWithExpression(std::move(subQuery), in_pivot);

        // Passing the sub-query down is optional. Without a factory, or when the handler returns
        // nothing, the rewritten sub-query stays in the tree.
        if (nullptr != in_opHandlerFactory)
        {
            Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(in_opHandlerFactory).Passdown(rewritten);
            if (!result.IsNull())
            {
                // This deletes the sub-query in turn, so rewritten is not valid after it.
                ReplaceNodeWithExpression(std::move(result), rewritten);
            }
        }
    }
}
}
