// The join passdown.
#include "SQLEngine/AEOptimizer/AEPassdownJoin.h"

#include <utility>
#include <vector>

#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/Passdown/DSIExtOperatorHandlers.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Turns a join of two tables into one table backed by the result set of a join handler.
        // The factory creates the handler from both operands' result sets, and the handler is then
        // offered the join condition. If it yields a result, a new table is built and the columns
        // that read either input are rebound to it. What is left of an inner join's condition then
        // goes to a filter handler for the new table, and any remainder becomes a selection above
        // it. An empty return at any stage leaves the join in the tree for the engine.
        DSIExtAbstractJoinHandler* AsJoinHandler(const Support::AutoPtr<DSIExtOperatorHandler>& in_handler)
        {
            if (in_handler.IsNull())
            {
                return nullptr;
            }
            DSIExtAbstractJoinHandler* handler = dynamic_cast<DSIExtAbstractJoinHandler*>(in_handler.Get());
            if (nullptr == handler)
            {
                QR_THROW_INVALID_OPERATION("CreateJoinHandler");
            }
            return handler;
        }

        // Both operands must already be tables, since the result set accessors throw otherwise.
        Support::AutoPtr<DSIExtOperatorHandler> CreateJoinHandler(DSIExtOperationHandlerFactory* in_factory,
                                                                  AERelationalExpr* in_join,
                                                                  quarn_int32 in_joinType)
        {
            AEBinaryRelationalExpr* join = static_cast<AEBinaryRelationalExpr*>(in_join);
            return in_factory->CreateJoinHandler(AEGetLeftOperandResultSet(join), AEGetRightOperandResultSet(join),
                                                 in_joinType);
        }

        /// The explicit column names of a relation, or, when in_fill, the
        /// names of its columns.
        std::vector<quarn_wstring> NamesOf(AENamedRelationalExpr* in_relation, bool in_fill)
        {
            std::vector<quarn_wstring> names;
            if (in_relation->HasColumnNames())
            {
                in_relation->GetColumnNames(names);
            }
            else if (in_fill)
            {
                const quarn_uint16 count = in_relation->GetColumnCount();
                names.resize(count);
                for (quarn_uint16 i = 0; i < count; ++i)
                {
                    in_relation->GetColumn(i)->GetName(names[i]);
                }
            }
            return names;
        }

        // Builds a table node that is not yet attached to the tree; the join keeps its two inputs,
        // which are still needed for rebinding.
        Support::AutoPtr<AETable> MakeJoinedTable(AEBinaryRelationalExpr* in_join,
                                                  Support::SharedPtr<DSIExtResultSet> in_resultSet)
        {
            Support::AutoPtr<AETable> table(new AETable(std::move(in_resultSet)));
            AETable* left = AEGetLeftOperandAsTable(in_join);
            AETable* right = AEGetRightOperandAsTable(in_join);
            // Names are overridden for the whole table at once, so if one side has explicit names
            // the other must be filled in to keep the positions aligned. With 2 columns on the
            // left and 3 on the right the list has 5 names, and the right side starts at index 2.
            // If neither side has explicit names, nothing is overridden.
            if (left->HasColumnNames() || right->HasColumnNames())
            {
                std::vector<quarn_wstring> names = NamesOf(left, true);
                const std::vector<quarn_wstring> rightNames = NamesOf(right, true);
                names.insert(names.end(), rightNames.begin(), rightNames.end());
                table->OverrideColumnNames(names);
            }
            return table;
        }

        /// Every reference to the old input now reads its column of the
        /// joined table.
        void ResolveColumns(AETable* in_oldTable, AETable* in_newTable)
        {
            QUARN_ASSERT(in_oldTable);
            QUARN_ASSERT(in_newTable);
            Support::SharedPtr<DSIExtResultSet> oldTable = in_oldTable->GetTable();
            Support::SharedPtr<DSIExtResultSet> newTable = in_newTable->GetTable();
            QUARN_ASSERT(!oldTable.IsNull());
            QUARN_ASSERT(!newTable.IsNull());
            // Every reference is registered with the table it reads; moving
            // one takes it off the list, so the list is copied first.
            const std::vector<AEColumn*> registered = in_oldTable->GetRegisteredColumns();
            for (AEColumn* column : registered)
            {
                // Entries that are null or have since moved to another relation are not this
                // table's to change.
                if ((nullptr == column) || (column->GetNamedRelationalExpr() != in_oldTable))
                {
                    continue;
                }
                // Looked up with the old result set and the old number, so it must come before the
                // column is changed. A column's position in the join can differ from its position
                // in the input, which is why the number is set along with the relation.
                const quarn_uint16 index = newTable->ResolveColumn(oldTable.Get(), column->GetColumnNum());
                if (AE_UNRESOLVED_COLUMN == index)
                {
                    QR_THROW_LOGIC_ERROR();
                }
                column->SetNamedRelationalExpr(in_newTable);
                column->SetColumnNum(index);
            }
        }

        Support::SharedPtr<DSIExtResultSet> PassdownInnerJoin(AEJoin* in_node, DSIExtAbstractBooleanExprHandler* in_handler)
        {
            QUARN_ASSERT(in_node);
            QUARN_ASSERT(AE_INNER_JOIN == in_node->GetJoinType());
            QUARN_ASSERT(in_handler);
            Support::SharedPtr<DSIExtResultSet> joinResult;
            // A join without a condition is not offered, and the null result leaves it to the
            // engine.
            if (nullptr == in_node->GetJoinCond())
            {
                return joinResult;
            }
            // The filter passdown needs to own the condition, since it may delete clauses or
            // replace the root. The condition is therefore taken out of the join and what remains
            // is put back.
            Support::AutoPtr<AEBooleanExpr> joinCond = in_node->TakeJoinCond();
            AEPassdownFilter(in_handler).Passdown(joinResult, joinCond);
            // Without a result no clause may have been lost, because the engine will then run this
            // join itself.
            QUARN_ASSERT(joinResult.IsNull() ? !joinCond.IsNull() : true);
            // Whatever is put back here is what AEPassdownJoin later finds as the unhandled part;
            // an empty slot tells it that the handler took everything.
            if (!joinCond.IsNull())
            {
                in_node->SetJoinCond(std::move(joinCond));
            }
            return joinResult;
        }

        /// An outer join's condition goes down whole or not at all.
        Support::SharedPtr<DSIExtResultSet> PassdownOuterJoin(AEJoin* in_node, DSIExtAbstractBooleanExprHandler* in_handler)
        {
            QUARN_ASSERT(in_node);
            QUARN_ASSERT(AE_INNER_JOIN != in_node->GetJoinType());
            QUARN_ASSERT(in_handler);
            Support::SharedPtr<DSIExtResultSet> joinResult;
            // The handler is called directly, not through AEPassdownFilter, so the condition is
            // never split. A clause left over could not become a filter above the join: in a left
            // outer join, a left row that fails the condition is still returned with nulls, while
            // a filter would drop it.
            if ((nullptr == in_node->GetJoinCond()) || !in_handler->Passdown(in_node->GetJoinCond()))
            {
                return joinResult;
            }
            joinResult = in_handler->TakeResult();
            if (!joinResult.IsNull())
            {
                // The condition is now part of the result, so it is removed and destroyed. The
                // caller then sees no condition and returns the bare table. Without a result it
                // stays on the join.
                Support::AutoPtr<AEBooleanExpr> taken = in_node->TakeJoinCond();
            }
            return joinResult;
        }

        /// What the join handler left of the condition, offered to the new
        /// table's filter handler; the rest stays in a selection above it.
        Support::AutoPtr<AERelationalExpr> PassdownJoinCond(AEJoin* in_node, Support::AutoPtr<AETable> in_table,
                                                            DSIExtOperationHandlerFactory* in_opHandlerFactory)
        {
            QUARN_ASSERT(in_node);
            QUARN_ASSERT(nullptr != in_node->GetJoinCond());
            QUARN_ASSERT(!in_table.IsNull());
            QUARN_ASSERT(!in_table->GetTable().IsNull());
            QUARN_ASSERT(in_opHandlerFactory);
            Support::AutoPtr<DSIExtAbstractBooleanExprHandler> filterHandler =
                in_opHandlerFactory->CreateFilterHandler(in_table->GetTable());
            // Taken off the join because it will either be consumed by the filter or move into the
            // selection, which outlives the join.
            Support::AutoPtr<AEBooleanExpr> joinCond = in_node->TakeJoinCond();
            // Without a filter handler the whole remaining condition goes into the selection.
            if (!filterHandler.IsNull())
            {
                Support::SharedPtr<DSIExtResultSet> filtered;
                AEPassdownFilter(filterHandler.Get()).Passdown(filtered, joinCond);
                if (!filtered.IsNull())
                {
                    // The result set is swapped inside the same table node, so the columns already
                    // bound to that node stay bound. Their numbers are not resolved again, so the
                    // filtered set must keep the column order.
                    in_table->SetTable(filtered);
                }
            }
            // An empty condition means the filter handler took all of it, and no selection is
            // needed.
            if (joinCond.IsNull())
            {
                return Support::AutoPtr<AERelationalExpr>(std::move(in_table));
            }
            return Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(in_table), std::move(joinCond)));
        }
    }

    AEPassdownJoin::AEPassdownJoin(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(in_opHandlerFactory);
    }

    // Treats the cross join as an inner join whose condition is TRUE. Where it returns empty, the
    // node and its columns have not been changed.
    Support::AutoPtr<AERelationalExpr> AEPassdownJoin::Passdown(AECrossJoin* in_node)
    {
        QUARN_ASSERT(in_node && (in_node->GetNodeType() == AE_NT_RX_CROSSJOIN));
        QUARN_ASSERT(AE_NT_RX_TABLE == in_node->GetLeftOperand()->GetNodeType());
        QUARN_ASSERT(AE_NT_RX_TABLE == in_node->GetRightOperand()->GetNodeType());
        Support::AutoPtr<DSIExtOperatorHandler> handler = CreateJoinHandler(m_opHandlerFactory, in_node, AE_INNER_JOIN);
        // This points into the object owned by handler, which therefore has to stay alive until
        // the result has been taken.
        DSIExtAbstractJoinHandler* joinHandler = AsJoinHandler(handler);
        if (nullptr == joinHandler)
        {
            return {};
        }
        Support::AutoPtr<AEBooleanExpr> condition(new AEBooleanTrue());
        Support::SharedPtr<DSIExtResultSet> joinResult;
        // Anything left in the condition afterwards can be dropped, because a filter on TRUE
        // removes no rows.
        AEPassdownFilter(joinHandler).Passdown(joinResult, condition);
        if (joinResult.IsNull())
        {
            return {};
        }
        Support::AutoPtr<AETable> table = MakeJoinedTable(in_node, joinResult);
        // Each input is resolved separately, since a column number has meaning only together with
        // the table it reads.
        ResolveColumns(AEGetLeftOperandAsTable(in_node), table.Get());
        ResolveColumns(AEGetRightOperandAsTable(in_node), table.Get());
        return Support::AutoPtr<AERelationalExpr>(std::move(table));
    }

    // Empty means the join stays, with its condition still in place. Otherwise the returned table
    // or selection is meant to replace the join, as AEPassdownOperand does with a handler's
    // answer.
    Support::AutoPtr<AERelationalExpr> AEPassdownJoin::Passdown(AEJoin* in_node)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_node->GetLeftOperand());
        QUARN_ASSERT(in_node->GetRightOperand());
        QUARN_ASSERT(AE_NT_RX_TABLE == in_node->GetLeftOperand()->GetNodeType());
        QUARN_ASSERT(AE_NT_RX_TABLE == in_node->GetRightOperand()->GetNodeType());
        Support::AutoPtr<DSIExtOperatorHandler> handler =
            CreateJoinHandler(m_opHandlerFactory, in_node, static_cast<quarn_int32>(in_node->GetJoinType()));
        DSIExtAbstractJoinHandler* joinHandler = AsJoinHandler(handler);
        if (nullptr == joinHandler)
        {
            return {};
        }
        // An inner join may be split by clause because filtering its rows afterwards gives the
        // same result; other join types take the all-or-nothing path.
        Support::SharedPtr<DSIExtResultSet> joinResult = (AE_INNER_JOIN == in_node->GetJoinType())
                                                             ? PassdownInnerJoin(in_node, joinHandler)
                                                             : PassdownOuterJoin(in_node, joinHandler);
        if (joinResult.IsNull())
        {
            return {};
        }
        Support::AutoPtr<AETable> table = MakeJoinedTable(in_node, joinResult);
        // Rebinding has to come before PassdownJoinCond. Columns in the leftover condition still
        // read the old inputs, and they must read the joined table before that condition is
        // offered to its filter handler or placed in a selection above it.
        ResolveColumns(AEGetLeftOperandAsTable(in_node), table.Get());
        ResolveColumns(AEGetRightOperandAsTable(in_node), table.Get());
        if (nullptr == in_node->GetJoinCond())
        {
            return Support::AutoPtr<AERelationalExpr>(std::move(table));
        }
        return PassdownJoinCond(in_node, std::move(table), m_opHandlerFactory);
    }
}
}
