// The clause-by-clause filter passdown.
#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"

#include <utility>
#include <vector>

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Offers a filter condition to a handler, first whole and then clause by clause, and cuts
        // out of the condition what the handler took. CollectClauses lists the clauses as plain
        // pointers into the tree, which io_filter goes on owning. The handler gathers the accepted
        // clauses, and its result is fetched once after the last offer. Only when that result
        // exists does RemoveClause change the tree, so without a result the caller still holds the
        // full condition.
        bool IsAnd(const AENode* in_node) { return AE_NT_BX_AND == in_node->GetNodeType(); }

        /// The clauses of the condition: the operands of its AND nodes that
        /// are not AND nodes themselves, left to right.
        void CollectClauses(AEBooleanExpr* in_condition, std::vector<AEBooleanExpr*>& io_clauses)
        {
            std::vector<AEBooleanExpr*> pending{in_condition};
            while (!pending.empty())
            {
                AEBooleanExpr* node = pending.back();
                pending.pop_back();
                if (IsAnd(node))
                {
                    AEAnd* conjunction = node->GetAsAnd();
                    // The right operand is pushed first so that the left one is popped first. For
                    // (a AND b) AND c the stack yields a, b, c.
                    pending.push_back(conjunction->GetRightOperand());
                    pending.push_back(conjunction->GetLeftOperand());
                }
                else
                {
                    io_clauses.push_back(node);
                }
            }
        }

        /// Deletes one clause; the other operand of its AND takes the AND's
        /// place, and the AND goes too.
        void RemoveClause(Support::AutoPtr<AEBooleanExpr>& io_condition, AEBooleanExpr* in_clause)
        {
            // The clause must have an AND as its parent, so it cannot be the whole condition. With
            // (a AND b) AND c, removing a leaves b AND c; removing b then leaves c as the root.
            AEAnd* conjunction = in_clause->GetParent()->GetAsBooleanExpr()->GetAsAnd();
            const bool isLeft = (conjunction->GetLeftOperand() == in_clause);
            Support::AutoPtr<AEBooleanExpr> clause =
                isLeft ? conjunction->TakeLeftOperand() : conjunction->TakeRightOperand();
            Support::AutoPtr<AEBooleanExpr> other = isLeft ? conjunction->TakeRightOperand() : conjunction->TakeLeftOperand();
            if (conjunction == io_condition.Get())
            {
                // The survivor becomes the root, so its link to the old AND is cleared before the
                // assignment destroys that AND.
                other->SetParent(nullptr);
                io_condition = std::move(other);
                return;
            }
            AEAnd* holder = conjunction->GetParent()->GetAsBooleanExpr()->GetAsAnd();
            // Receives the AND, now without operands, and deletes it at the end of the method.
            Support::AutoPtr<AEBooleanExpr> emptied;
            if (holder->GetLeftOperand() == conjunction)
            {
                emptied = holder->TakeLeftOperand();
                holder->SetLeftOperand(std::move(other));
            }
            else
            {
                emptied = holder->TakeRightOperand();
                holder->SetRightOperand(std::move(other));
            }
        }
    }

    // The join passdown passes a pointer from an AutoPtr that it keeps, so the handler stays with
    // the caller and must outlive this object.
    AEPassdownFilter::AEPassdownFilter(DSIExtAbstractBooleanExprHandler* in_filterHandler)
        : m_filterHandler(in_filterHandler)
    {
        QUARN_ASSERT(in_filterHandler);
    }

    // A null result means io_filter is unchanged. With a result, io_filter holds what the engine
    // must still evaluate, or is empty if everything went down.
    Support::SharedPtr<DSIExtResultSet> AEPassdownFilter::Passdown(Support::SharedPtr<DSIExtResultSet>& io_filterResult,
                                                                   Support::AutoPtr<AEBooleanExpr>& io_filter)
    {
        QUARN_ASSERT(!io_filter.IsNull());
        io_filterResult.Reset();

        std::vector<AEBooleanExpr*> clauses;
        CollectClauses(io_filter.Get(), clauses);
        QUARN_ASSERT(!clauses.empty());

        // The whole condition first, even when it has several clauses.
        if (m_filterHandler->Passdown(io_filter.Get()))
        {
            io_filterResult = m_filterHandler->TakeResult();
            // Taken without a table to apply it: nothing went down, and the
            // condition stays with the engine whole.
            if (!io_filterResult.IsNull())
            {
                io_filter.Reset();
            }
            return io_filterResult;
        }
        // The single clause is the condition just refused, so offering it again is pointless. A
        // result may still come back, and the filter then stays in full.
        if (1 == clauses.size())
        {
            io_filterResult = m_filterHandler->TakeResult();
            return io_filterResult;
        }

        std::vector<AEBooleanExpr*> taken;
        for (AEBooleanExpr* clause : clauses)
        {
            if (m_filterHandler->Passdown(clause))
            {
                taken.push_back(clause);
            }
            // The handler can stop the offers early; clauses not reached are not in taken and so
            // stay in the condition.
            if (!m_filterHandler->CanHandleMoreClauses())
            {
                break;
            }
        }
        io_filterResult = m_filterHandler->TakeResult();
        if (io_filterResult.IsNull())
        {
            return io_filterResult;
        }
        // Handled apart because RemoveClause needs a surviving operand. Past this point at least
        // one clause remains, so each taken clause still has an AND above it when its turn comes.
        if (taken.size() == clauses.size())
        {
            io_filter.Reset();
            return io_filterResult;
        }
        for (AEBooleanExpr* clause : taken)
        {
            RemoveClause(io_filter, clause);
        }
        return io_filterResult;
    }
}
}
