// AESemantics: the SQL rules enforced on the algebraic tree while it is built:
// where aggregates may stand and which query block they belong to, what an
// ORDER BY key may be, where dynamic parameters are refused, subquery width,
// predicate operand types and the fit of set-operation branches. Each rule
// raises its SQL error; none changes the tree.
#pragma once

#include <unordered_map>

#include "SQLEngine/AETree/AENodeDeclarations.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEQueryScope;
    class DSIExtSupportedConversions;
    class PSParseNode;

    /// The predicate kind of ValidatePredicateOperands for comparison, IN and
    /// quantified comparison (LIKE passes PS_NT_LIKE); no parse-node type.
    constexpr quarn_int32 AE_PREDICATE_COMPARISON = 177;

    class AESemantics
    {
    public:
        AESemantics() = delete;

        /// Refuses a dynamic parameter standing as an entry of an
        /// aggregation's list: nothing around it could give it a type.
        static void CanDynParamInferType(AENode* in_node);

        /// The query scope an aggregate over in_expr belongs to (null when it
        /// references no column); raises when it may not stand where
        /// in_curQs is building.
        static AEQueryScope* CheckAggrFnColRefs(AENode* in_expr, AEQueryScope* in_curQs);

        /// Resolves positions and aliases, then checks the key can be sorted.
        static void CheckSortKey(AEValueList* in_selectList, Support::SharedPtr<AEValueExpr> in_key);

        /// 1 aggregated, -1 a bare column of in_groupingScope, 0 neutral;
        /// raises when an expression mixes the two.
        static quarn_int32 DetermineExprType(AENode* in_node, AEQueryScope* in_groupingScope, AEColumn*& out_column);

        static bool ContainsAggrFnOrSubQuery(AENode* in_node);

        /// The one query scope of every column reference under in_expr
        /// (subqueries not entered), or null when none; a second scope
        /// raises when in_throwIfSeveral, else gives null.
        static AEQueryScope* FindUniqueQueryScope(AENode* in_expr, bool in_throwIfSeveral);

        /// FindUniqueQueryScope(node, false) of every node under in_root
        /// (itself included) that in_wanted picks, found in one walk with a
        /// stack of its own: a rewrite that offers each link of a long chain
        /// whole looks the answers up instead of walking the chain again.
        static std::unordered_map<const AENode*, AEQueryScope*> FindUniqueQueryScopes(
            AENode* in_root, bool (*in_wanted)(const AENode*));

        static void RejectDynParamsInList(PSParseNode* in_list, const Support::quarn_wstring& in_clause);

        static void RejectLongVarBinInValExpr(AEValueExpr* in_expr);

        static void RejectSQWithMultiExprs(AENode* in_sqNode);

        /// Binary operands are refused unless in_binaryComparable and both
        /// are binary (a plain comparison or a simple CASE: their bytes are
        /// compared as unsigned bytes, a shorter value that is the start of
        /// a longer one first).
        static void ValidatePredicateOperands(quarn_int16 in_leftType, quarn_int16 in_rightType, quarn_int32 in_kind,
                                              bool in_binaryComparable = false);

        static void ValidateSetOpSelLists(
            DSIExtSupportedConversions* in_conversions,
            AERelationalExpr* in_left,
            AERelationalExpr* in_right,
            const Support::quarn_wstring& in_nonJoinType);

        /// Every sort key must name a column of the sort's input.
        static void ValidateSortNode(AESort* in_sort);
    };

    bool IsSubQuery(AENode* in_node);
}
}
