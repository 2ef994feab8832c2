// AETreeManipulator: rewrites of the algebraic tree that put one node in the
// place of another without the caller knowing where the old one hangs.
#pragma once

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEPivot;
    class DSIExtOperationHandlerFactory;
    class AERelationalExpr;
    class AEBooleanExpr;
    class AENode;
    class AESelect;
    class AESubQuery;
    class IPassdownInfo;

    class AETreeManipulator
    {
    public:
        AETreeManipulator() = delete;

        /// Rewrites the PIVOT into a sub-query over a grouped aggregation of
        /// conditional aggregates, in its place; the PIVOT is deleted. With a
        /// factory the sub-query is offered to the data engine at once.
        static void ConvertPivot(AEPivot* in_pivot, DSIExtOperationHandlerFactory* in_opHandlerFactory);

        /// Puts in_toReplaceWith where in_toReplace stands (under the same
        /// parent, at the same place) and hands in_toReplace out; its parent
        /// link still names the old parent. A place that cannot be replaced
        /// raises "ReplaceValueExpr", leaves the tree unchanged and releases
        /// the replacement. Types are not compared: the caller puts in a value
        /// of the same type.
        static Support::SharedPtr<AEValueExpr> ReplaceValueExpr(AEValueExpr* in_toReplace,
                                                                Support::AutoPtr<AEValueExpr> in_toReplaceWith);

        // Filter placement, relational rewrites and boolean replacement.

        /// Moves in_filter from where it stands to in_position: into a join's
        /// condition, into an existing selection, or into a new selection
        /// between in_position (a cross join, a sub-query or a table) and its
        /// parent, and marks it processed. A position of another kind leaves
        /// the filter where it is, unmarked. in_pdInfo is asked only when the
        /// position is a table.
        static void PushDownFilter(IPassdownInfo* in_pdInfo, AEBooleanExpr* in_filter, AERelationalExpr* in_position);

        /// Detaches in_filter from its parent in_extractPos (an AND of which it
        /// is an operand, or a selection or join of which it is the whole
        /// condition) and hands it over; an OR or NOT parent gives null.
        static Support::AutoPtr<AEBooleanExpr> CleanUpAtFilterRemoval(AENode* in_extractPos, AEBooleanExpr* in_filter);

        /// SELECT(c) over CROSS JOIN(l, r) becomes the inner JOIN(l, r, c) in
        /// the selection's place.
        static void ConvertCrossJoinToJoin(AESelect* in_select);

        /// An inner JOIN(l, r, TRUE) becomes CROSS JOIN(l, r) in its place; a
        /// join whose condition is not TRUE raises "ConvertJoinToCrossJoin".
        static void ConvertJoinToCrossJoin(AERelationalExpr* in_join);

        /// Replaces the selection by its operand; its condition goes with it.
        static void RemoveSelectNode(AESelect* in_selectRef);

        /// Puts in_newNode where the sub-query stands in its EXISTS, IN or
        /// quantified comparison and hands the sub-query over.
        static Support::AutoPtr<AESubQuery> ReplaceSubQueryNode(AESubQuery* in_subQuery,
                                                                Support::AutoPtr<AERelationalExpr> in_newNode);

        /// Puts in_replacement where in_replace stands and destroys in_replace.
        static void FindAndReplaceFilter(AEBooleanExpr* in_replace, Support::AutoPtr<AEBooleanExpr> in_replacement);

        /// Puts a new NOT between in_toNegate and its parent.
        static void AddNotAbove(AEBooleanExpr* in_toNegate);
    };
}
}
