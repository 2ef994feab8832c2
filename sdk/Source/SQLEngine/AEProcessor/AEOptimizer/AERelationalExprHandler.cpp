// The bottom-up passdown of a relational subtree to the data engine.
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"

#include <utility>
#include <vector>

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AEOptimizer/AEPassdownJoin.h"
#include "SQLEngine/AEOptimizer/AEPassdownSetOperations.h"
#include "SQLEngine/AEOptimizer/AEPassdownSubQuery.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Passdown/DSIExtAbstractAggregationHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractTopHandler.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/Passdown/DSIExtOperatorHandlers.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Walks a relational subtree from the bottom up and offers its operators to the data
        // engine. A typical visit passes its operands down first, goes on only if they became
        // tables, asks the factory for a handler and wraps the returned result set in a new table.
        // The outcome travels through m_result: empty means the node stays, otherwise the caller
        // puts the result in the node's place. A refusal at any step is normal and ends the visit
        // quietly, while a handler of the wrong kind throws. Sub-queries in conditions and value
        // lists are offered separately and replaced in place, so they can change even when the
        // operator around them stays.
        bool IsDummyTable(const AENode* in_node) { return AE_NT_RX_DUMMYTABLE == in_node->GetNodeType(); }

        /// The handler as the interface of the operator it was made for; a
        /// data source that hands out another kind of handler is at fault.
        template <typename Handler>
        Handler* AsHandler(const Support::AutoPtr<DSIExtOperatorHandler>& in_handler, const char* in_creator)
        {
            // No handler means that the data source does not take this operator; the visits treat
            // null as a refusal.
            if (in_handler.IsNull())
            {
                return nullptr;
            }
            Handler* handler = dynamic_cast<Handler*>(in_handler.Get());
            if (nullptr == handler)
            {
                QR_THROW_INVALID_OPERATION(in_creator);
            }
            // The pointer is only borrowed: in_handler still owns the object, so the caller has to
            // keep that AutoPtr alive while it uses the handler.
            return handler;
        }

        /// A sort key as the table keeps it: the column number
        /// when ascending, minus the column number minus one when descending.
        quarn_int32 EncodeSortSpec(const AESortSpec& in_spec)
        {
            const quarn_int32 column = static_cast<quarn_int32>(in_spec.m_column);
            // Column 2 ascending gives 2, and descending gives -(2 + 1) = -3. The extra one is
            // needed for column 0, whose descending key becomes -1; a plain minus would give 0,
            // the same as ascending.
            return in_spec.m_isAscending ? column : -(column + 1);
        }

        /// A new table over the result set that stands where in_oldTable
        /// stood: its correlation name, its explicit column names (cut or
        /// padded to the new width), and every reference to the old table
        /// now reads the new one.
        Support::AutoPtr<AETable> TableInPlaceOf(Support::SharedPtr<DSIExtResultSet> in_resultSet,
                                                 AENamedRelationalExpr* in_oldTable,
                                                 const AETableSortInfo& in_sortInfo)
        {
            QUARN_ASSERT(in_oldTable);
            Support::AutoPtr<AETable> table(new AETable(std::move(in_resultSet)));
            table->SetCorrelationName(in_oldTable->GetCorrelationName());
            // Only names that were set explicitly are copied; without them the new table keeps the
            // names it has.
            if (in_oldTable->HasColumnNames())
            {
                std::vector<quarn_wstring> names;
                in_oldTable->GetColumnNames(names);
                // Three names on a result of five columns gain two empty ones, and on a result of
                // two columns the third is dropped, so the list fits the table.
                names.resize(table->GetColumnCount());
                table->OverrideColumnNames(names);
            }
            table->SetSortInfo(in_sortInfo);
            // The old table must still exist here, as references are moved from it to the new one;
            // the operator being replaced still owns it.
            AEUpdateColumns(in_oldTable, table.Get());
            return table;
        }

        /// The sub-queries below in_tree, each offered on its own; the walk
        /// does not enter them.
        void PassdownSubQueries(AENode* in_tree, DSIExtOperationHandlerFactory* in_opHandlerFactory, bool in_predicates)
        {
            // Callers pass a condition or list as they get it from the node, so a missing one
            // simply has no sub-queries.
            if (nullptr == in_tree)
            {
                return;
            }
            std::vector<AENode*> found;
            AETreeWalker walker(in_tree);
            while (walker.HasMore())
            {
                AENode* node = walker.GetNext();
                const AENodeType type = node->GetNodeType();
                // Value sub-queries are collected in both modes, those of predicates only when
                // in_predicates is set.
                if ((AE_NT_VX_SUBQUERY == type) || (in_predicates && (AE_NT_RX_SUBQUERY == type)))
                {
                    // Sub-queries nested in this one are reached when its own query is passed
                    // down. If it is correlated it is not offered, and the nested ones stay as
                    // they are.
                    walker.SkipCurSubTree();
                    found.push_back(node);
                }
            }
            // Offered after the walk: a sub-query replaced while the walk is
            // under way would pull the ground from under it.
            for (AENode* node : found)
            {
                // The nodes found do not contain one another, since the walk skips below each, so
                // replacing one leaves the other pointers valid.
                AEPassdownSubQuery passdown(in_opHandlerFactory);
                if (AE_NT_VX_SUBQUERY == node->GetNodeType())
                {
                    passdown.Passdown(static_cast<AEValueSubQuery*>(node->GetAsValueExpr()));
                }
                else
                {
                    passdown.Passdown(node->GetAsRelationalExpr()->GetAsSubQuery());
                }
            }
        }
    }

    // For search and join conditions, where EXISTS, IN and quantified comparisons can hold a
    // sub-query as well as value expressions.
    void AEPassdownConditionSubQueries(AENode* in_tree, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        PassdownSubQueries(in_tree, in_opHandlerFactory, true);
    }

    // For projection lists and rows to insert: only value sub-queries are offered, those of
    // predicates are left alone.
    void AEPassdownValueListSubQueries(AENode* in_tree, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        PassdownSubQueries(in_tree, in_opHandlerFactory, false);
    }

    AERelationalExprHandler::AERelationalExprHandler(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(m_opHandlerFactory);
    }

    AERelationalExprHandler::~AERelationalExprHandler() = default;

    // Dispatches to the visit for the node's type and moves the result out, which empties the slot
    // again. On null the caller keeps its tree but should reach the operand through the parent
    // again: a visited PIVOT may have been rewritten and deleted. On a result the caller has to
    // detach the old operand and set the new one.
    Support::AutoPtr<AERelationalExpr> AERelationalExprHandler::Passdown(AEQueryOperation* io_queryOp)
    {
        QUARN_ASSERT(io_queryOp);
        QUARN_ASSERT(m_result.IsNull());
        io_queryOp->AcceptVisitor(*this);
        return std::move(m_result);
    }

    void AERelationalExprHandler::SetResult(Support::AutoPtr<AERelationalExpr> in_result)
    {
        // A visit may deliver one result at most; a second would silently drop the first.
        QUARN_ASSERT(m_result.IsNull());
        m_result = std::move(in_result);
    }

    void AERelationalExprHandler::VisitAggregate(AEAggregate* in_node)
    {
        QUARN_ASSERT(in_node);
        // The order of the two tests matters: the passdown may replace the operand, and the dummy
        // test has to look at the operand that is there afterwards. A dummy table is refused
        // because the handler is created for the result set of a real table.
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        AETable* table = AEGetOperandAsTable(in_node);
        Support::AutoPtr<DSIExtAbstractAggregationHandler> handler =
            m_opHandlerFactory->CreateAggregationHandler(table->GetTable());
        if (handler.IsNull())
        {
            return;
        }
        Support::SharedPtr<DSIExtResultSet> resultSet = handler->Passdown(in_node);
        if (resultSet.IsNull())
        {
            return;
        }
        // This fills m_result, which the next call reads; the aggregate is still alive then, so
        // references to its columns can be moved to the new table.
        CreateAggregateTable(in_node, resultSet);
        AEReplaceProxyColumns(in_node, m_result->GetAsNamedRelationalExpr());
    }

    void AERelationalExprHandler::CreateAggregateTable(AEAggregate* in_node,
                                                       Support::SharedPtr<DSIExtResultSet> in_resultSet)
    {
        Support::AutoPtr<AETable> table(new AETable(std::move(in_resultSet)));
        // The aggregate's lists read the old table: it goes now, the
        // aggregate with the caller.
        Support::AutoPtr<AERelationalExpr> oldTable = in_node->TakeOperand();
        QUARN_ASSERT(oldTable->IsNamedRelationalExpr());
        // Names are overridden only when the old table had explicit ones and there is a GROUP BY;
        // otherwise the result set's own names stand.
        if (oldTable->GetAsNamedRelationalExpr()->HasColumnNames() && in_node->HasGroupingList())
        {
            // The data engine's result starts with one column per grouping
            // expression, in grouping order: those take the grouping names.
            AEValueList* grouping = in_node->GetGroupingList();
            const quarn_uint16 groupCount = AEToUInt16(grouping->GetChildCount());
            const quarn_uint16 count = table->GetColumnCount();
            std::vector<quarn_wstring> names(count);
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                // With two grouping expressions and a result of three columns, columns 0 and 1
                // take the grouping names and column 2 keeps its own.
                if (i < groupCount)
                {
                    grouping->GetChild(i)->GetAsValueExpr()->GetName(names[i]);
                }
                else
                {
                    // The override sets the whole list at once, so names that should not change
                    // are read from the table and written back.
                    table->GetColumn(i)->GetName(names[i]);
                }
            }
            table->OverrideColumnNames(names);
        }
        SetResult(std::move(table));
    }

    void AERelationalExprHandler::VisitCommonTableExpr(AECommonTableExpr* /* in_node */)
    {
        // A common table expression is never offered by itself; reaching one through the visitor
        // is an error.
        QR_THROW_INVALID_OPERATION("VisitCommonTableExpr");
    }

    void AERelationalExprHandler::VisitCommonTableExprScope(AECommonTableExprScope* in_node)
    {
        QUARN_ASSERT(in_node);
        // A dummy table is accepted here, unlike in most visits, because no handler is asked: the
        // scope is just replaced by its query.
        if (!AEPassdownOperand(in_node, m_opHandlerFactory))
        {
            return;
        }
        // The WITH clause goes with the scope.
        SetResult(in_node->TakeRightOperand());
    }

    void AERelationalExprHandler::VisitCrossJoin(AECrossJoin* in_node)
    {
        QUARN_ASSERT(in_node);
        // The join is offered only after both sides were passed down; if that fails, it stays,
        // with whatever was replaced below it.
        if (!AEPassdownOperands(in_node, m_opHandlerFactory))
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> result = AEPassdownJoin(m_opHandlerFactory).Passdown(in_node);
        if (!result.IsNull())
        {
            SetResult(std::move(result));
        }
    }

    void AERelationalExprHandler::VisitDistinct(AEDistinct* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        AETable* table = AEGetOperandAsTable(in_node);
        // The factory gets no table here; the handler finds its input through the node passed to
        // it.
        Support::AutoPtr<DSIExtOperatorHandler> handler = m_opHandlerFactory->CreateDistinctHandler();
        DSIExtAbstractDistinctHandler* distinct = AsHandler<DSIExtAbstractDistinctHandler>(handler, "CreateDistinctHandler");
        if (nullptr == distinct)
        {
            return;
        }
        Support::SharedPtr<DSIExtResultSet> resultSet = distinct->Passdown(in_node);
        if (!resultSet.IsNull())
        {
            // The old table's names carry over, but not its sort info, as the new result set
            // promises no order here.
            SetResult(TableInPlaceOf(resultSet, table, AETableSortInfo()));
        }
    }

    void AERelationalExprHandler::VisitExcept(AEExcept* in_node)
    {
        QUARN_ASSERT(in_node);
        // Both operands have to be tables before the next step, which asserts it.
        if (!AEPassdownOperands(in_node, m_opHandlerFactory))
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> result = AEPassdownExcept(m_opHandlerFactory).Passdown(in_node);
        if (!result.IsNull())
        {
            // The new table replaces the whole EXCEPT, both operands included, once the caller
            // swaps it in.
            SetResult(std::move(result));
        }
    }

    void AERelationalExprHandler::VisitIntersect(AEIntersect* in_node)
    {
        QUARN_ASSERT(in_node);
        // As with EXCEPT, a side that cannot become a table keeps the INTERSECT in the tree.
        if (!AEPassdownOperands(in_node, m_opHandlerFactory))
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> result = AEPassdownIntersect(m_opHandlerFactory).Passdown(in_node);
        if (!result.IsNull())
        {
            SetResult(std::move(result));
        }
    }

    void AERelationalExprHandler::VisitJoin(AEJoin* in_node)
    {
        QUARN_ASSERT(in_node);
        // Done before the operands and whatever their outcome: a join that stays still gains from
        // sub-queries that became tables.
        AEPassdownConditionSubQueries(in_node->GetJoinCond(), m_opHandlerFactory);
        if (!AEPassdownOperands(in_node, m_opHandlerFactory))
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> result = AEPassdownJoin(m_opHandlerFactory).Passdown(in_node);
        if (!result.IsNull())
        {
            SetResult(std::move(result));
        }
    }

    // Differs from the other visits in what a refusal leads to: the PIVOT is then rewritten into
    // other operators instead of being left for execution, except over a dummy table.
    void AERelationalExprHandler::VisitPivot(AEPivot* in_node)
    {
        QUARN_ASSERT(in_node);
        if (AEPassdownOperand(in_node, m_opHandlerFactory))
        {
            if (IsDummyTable(in_node->GetOperand()))
            {
                // The PIVOT stays for now; the optimizer converts those still in the tree after
                // the passdown.
                return;
            }
            AETable* table = AEGetOperandAsTable(in_node);
            Support::AutoPtr<DSIExtOperatorHandler> handler = m_opHandlerFactory->CreatePivotHandler(table->GetTable());
            DSIExtAbstractPivotHandler* pivot = AsHandler<DSIExtAbstractPivotHandler>(handler, "CreatePivotHandler");
            if (nullptr != pivot)
            {
                Support::SharedPtr<DSIExtResultSet> resultSet = pivot->Passdown(in_node);
                if (!resultSet.IsNull())
                {
                    Support::AutoPtr<AETable> result(new AETable(resultSet));
                    // The name comes from the PIVOT and not from the table below it, since the
                    // surrounding query refers to the PIVOT's columns.
                    result->SetCorrelationName(in_node->GetCorrelationName());
                    AEUpdateColumns(in_node, result.Get());
                    SetResult(std::move(result));
                    // Returning here keeps a PIVOT that went down from being converted as well.
                    return;
                }
            }
        }
        // The rewrite deletes the PIVOT: nothing here touches it afterwards.
        AETreeManipulator::ConvertPivot(in_node, m_opHandlerFactory);
    }

    void AERelationalExprHandler::VisitProject(AEProject* in_node)
    {
        QUARN_ASSERT(in_node);
        // Sub-queries of the projection list do not depend on the operand, so they are offered
        // even if the projection itself stays.
        AEPassdownValueListSubQueries(in_node->GetProjectionList(), m_opHandlerFactory);
        if (!AEPassdownOperand(in_node, m_opHandlerFactory))
        {
            return;
        }
        AERelationalExpr* operand = in_node->GetOperand();
        Support::AutoPtr<DSIExtOperatorHandler> handler;
        // The projection is the one operator also offered over a dummy table, through a factory
        // method of its own that needs no result set.
        if (AE_NT_RX_TABLE == operand->GetNodeType())
        {
            handler = m_opHandlerFactory->CreateProjectionHandler(AEGetAsTable(operand)->GetTable());
        }
        else if (IsDummyTable(operand))
        {
            handler = m_opHandlerFactory->CreateDummyTableProjectionHandler();
        }
        else
        {
            // A successful operand passdown leaves a table or a dummy table; another type breaks
            // that rule, and the run is aborted.
            Support::quarn_abort(__func__, __FILE__, __LINE__, "Unexpected type of relational node: %d",
                                 static_cast<int>(operand->GetNodeType()));
        }
        DSIExtAbstractProjectionHandler* projection =
            AsHandler<DSIExtAbstractProjectionHandler>(handler, "CreateProjectionHandler");
        if (nullptr == projection)
        {
            return;
        }
        // This handler returns a relational expression and not a result set, so the outcome need
        // not be a table. Callers that need one have to check its type.
        Support::AutoPtr<AERelationalExpr> result = projection->Passdown(in_node);
        if (!result.IsNull())
        {
            SetResult(std::move(result));
        }
    }

    void AERelationalExprHandler::VisitSelect(AESelect* in_node)
    {
        QUARN_ASSERT(in_node);
        // Comes before the filter is offered, so that the handler sees a condition whose
        // sub-queries may already be tables.
        AEPassdownConditionSubQueries(in_node->GetSelectCond(), m_opHandlerFactory);
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        AETable* table = AEGetOperandAsTable(in_node);
        Support::AutoPtr<DSIExtAbstractBooleanExprHandler> handler = m_opHandlerFactory->CreateFilterHandler(table->GetTable());
        if (handler.IsNull())
        {
            return;
        }
        // The condition is owned locally from here; it either goes back into the SELECT or is used
        // up together with it.
        Support::AutoPtr<AEBooleanExpr> condition = in_node->TakeSelectCond();
        Support::SharedPtr<DSIExtResultSet> filtered;
        AEPassdownFilter(handler.Get()).Passdown(filtered, condition);
        if (!filtered.IsNull())
        {
            // The table node is kept and only its result set is exchanged, so column references to
            // it stay valid and need no update.
            table->SetTable(filtered);
        }
        // Suppose the condition is A = 1 AND B = 2. If the data engine takes both parts, nothing
        // remains and the table replaces the SELECT. If B = 2 comes back, the SELECT stays and
        // checks just that part on the filtered rows.
        if (condition.IsNull())
        {
            SetResult(in_node->TakeOperand());
        }
        else
        {
            in_node->SetSelectCond(std::move(condition));
        }
    }

    void AERelationalExprHandler::VisitSubQuery(AESubQuery* in_node)
    {
        QUARN_ASSERT(in_node);
        // Only sub-queries that stand as a table source are handled here; those of predicates need
        // their parent changed and go through AEPassdownSubQuery.
        const bool isDerivedTable = in_node->IsInFromClause() || in_node->IsInPivotClause() || in_node->IsInUnpivotClause();
        if (!isDerivedTable || in_node->IsCorrelated())
        {
            return;
        }
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        // No handler is needed: once its query is a table, the sub-query does nothing but give
        // that table a name.
        Support::AutoPtr<AERelationalExpr> table = in_node->TakeOperand();
        AENamedRelationalExpr* named = table->GetAsNamedRelationalExpr();
        // For a derived table named D, outer references read D's columns, so the table must take
        // over that naming and then the references themselves. Both steps need in_node, which is
        // still alive here.
        named->OverrideCorrelationSpec(in_node);
        AEUpdateColumns(in_node, named);
        SetResult(std::move(table));
    }

    // A table is already what the operators above it need, so there is nothing to replace.
    void AERelationalExprHandler::VisitTable(AETable* /* in_node */) {}

    // Leaves the result empty, so the constructor stays in the tree.
    void AERelationalExprHandler::VisitTableConstructor(AETableConstructor* /* in_node */) {}

    // Also called by VisitTopNSort, with a TOP it has built itself and that is not part of the
    // tree.
    void AERelationalExprHandler::VisitTop(AETop* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        AETable* table = AEGetOperandAsTable(in_node);
        Support::AutoPtr<DSIExtAbstractTopHandler> handler = m_opHandlerFactory->CreateTopHandler(table->GetTable());
        if (handler.IsNull())
        {
            return;
        }
        Support::SharedPtr<DSIExtResultSet> resultSet = handler->Passdown(in_node);
        if (!resultSet.IsNull())
        {
            // References move from the operand table to the limited one, which also takes its
            // names.
            SetResult(TableInPlaceOf(resultSet, table, AETableSortInfo()));
        }
    }

    // Splits the operator into a sort followed by a TOP. If the sort is refused, the node stays
    // whole, since a TOP on unsorted rows would pick the wrong ones.
    void AERelationalExprHandler::VisitTopNSort(AETopNSort* in_node)
    {
        QUARN_ASSERT(in_node);
        VisitSort(in_node);
        if (m_result.IsNull())
        {
            return;
        }
        // The sort went down: a TOP over the sorted table, sharing the
        // TOP-N sort's values, is offered next.
        Support::AutoPtr<AERelationalExpr> sorted = std::move(m_result);
        // The result slot was emptied by the move above; VisitTop may now fill it without tripping
        // the assertion in SetResult.
        Support::AutoPtr<AETop> top;
        if (in_node->GetSkipValueExpr().IsNull())
        {
            top.Reset(new AETop(std::move(sorted), in_node->GetTopValueExpr(), in_node->IsPercent()));
        }
        else
        {
            // The skip value comes before the top value in this constructor.
            top.Reset(new AETop(std::move(sorted), in_node->GetSkipValueExpr(), in_node->GetTopValueExpr()));
        }
        VisitTop(top.Get());
        // A refused TOP does not undo the sort: the TOP node over the sorted table becomes the
        // result. If it was accepted, the new table is the result and the TOP is deleted on
        // return.
        if (m_result.IsNull())
        {
            m_result = std::move(top);
        }
    }

    void AERelationalExprHandler::VisitUnion(AEUnion* in_node)
    {
        QUARN_ASSERT(in_node);
        // Both inputs must be passed down, for one result set has to stand for the whole UNION.
        if (!AEPassdownOperands(in_node, m_opHandlerFactory))
        {
            return;
        }
        Support::AutoPtr<AERelationalExpr> result = AEPassdownUnion(m_opHandlerFactory).Passdown(in_node);
        if (!result.IsNull())
        {
            SetResult(std::move(result));
        }
    }

    void AERelationalExprHandler::VisitNativeRelationalExpr(AENativeRelationalExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        // A value supplied at execution time is not known to the data engine yet.
        if (in_node->HasParameters() && in_node->GetParamList()->ContainsFlaggedValue())
        {
            return;
        }
        // This node has no relational operand to pass down first, so the handler is asked at once.
        Support::AutoPtr<DSIExtOperatorHandler> handler = m_opHandlerFactory->CreateNativeRelationalExprHandler();
        DSIExtAbstractNativeRelationalExprHandler* native =
            AsHandler<DSIExtAbstractNativeRelationalExprHandler>(handler, "CreateNativeRelationalExprHandler");
        if (nullptr == native)
        {
            return;
        }
        Support::SharedPtr<DSIExtResultSet> resultSet = native->Passdown(in_node);
        if (!resultSet.IsNull())
        {
            SetResult(Support::AutoPtr<AERelationalExpr>(new AETable(resultSet)));
        }
    }

    void AERelationalExprHandler::VisitSort(AESort* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        AETable* table = AEGetOperandAsTable(in_node);
        Support::AutoPtr<DSIExtOperatorHandler> handler = m_opHandlerFactory->CreateSortHandler(table->GetTable());
        DSIExtAbstractSortHandler* sort = AsHandler<DSIExtAbstractSortHandler>(handler, "CreateSortHandler");
        if (nullptr == sort)
        {
            return;
        }
        // The handler reports through this variable as well as through its return value; both are
        // checked before the result is fetched.
        quarn_int32 order = -1;
        const quarn_uint16 honoured = sort->Passdown(in_node, order);
        const AESortSpecs& specs = in_node->GetSortSpecs();
        // It is all or nothing: with three sort keys and a return value of 2, the sort stays in
        // the tree with its three keys. An order of 1 is refused as well, even if the key count
        // matches.
        if ((honoured != specs.size()) || (1 == order))
        {
            return;
        }
        Support::SharedPtr<DSIExtResultSet> resultSet = sort->GetResult();
        if (resultSet.IsNull())
        {
            return;
        }
        AETableSortInfo info;
        // The order reported by the handler and the keys are kept with the table, since the SORT
        // node that held them goes away.
        info.m_value = order;
        for (const AESortSpec& spec : specs)
        {
            // Keys stay in order of priority: column 1 ascending, then column 0 descending, is
            // stored as 1, -1.
            info.m_specifications.push_back(EncodeSortSpec(spec));
        }
        SetResult(TableInPlaceOf(resultSet, table, info));
    }

    // Works purely in place: the rows stay where they are and no result is set, so the caller
    // keeps this node.
    void AERelationalExprHandler::VisitInsertionTable(AEInsertionTable* in_node)
    {
        QUARN_ASSERT(in_node);
        const quarn_uint32 count = in_node->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AENode* row = in_node->GetChild(i);
            // Empty slots and children that are not value lists are passed over, as there are no
            // row values to search.
            if ((nullptr != row) && (AE_NT_VALUELIST == row->GetNodeType()))
            {
                AEPassdownValueListSubQueries(row, m_opHandlerFactory);
            }
        }
    }

    // Follows the same path as a PIVOT, but a refusal leaves the UNPIVOT in the tree; there is no
    // rewrite here.
    void AERelationalExprHandler::VisitUnpivot(AEUnpivot* in_node)
    {
        QUARN_ASSERT(in_node);
        if (!AEPassdownOperand(in_node, m_opHandlerFactory) || IsDummyTable(in_node->GetOperand()))
        {
            return;
        }
        AETable* table = AEGetOperandAsTable(in_node);
        Support::AutoPtr<DSIExtOperatorHandler> handler = m_opHandlerFactory->CreateUnpivotHandler(table->GetTable());
        DSIExtAbstractUnpivotHandler* unpivot = AsHandler<DSIExtAbstractUnpivotHandler>(handler, "CreateUnpivotHandler");
        if (nullptr == unpivot)
        {
            return;
        }
        Support::SharedPtr<DSIExtResultSet> resultSet = unpivot->Passdown(in_node);
        if (!resultSet.IsNull())
        {
            Support::AutoPtr<AETable> result(new AETable(resultSet));
            // As the UNPIVOT disappears, its name and the references to its columns move to the
            // new table before that is handed out.
            result->SetCorrelationName(in_node->GetCorrelationName());
            AEUpdateColumns(in_node, result.Get());
            SetResult(std::move(result));
        }
    }
}
}
