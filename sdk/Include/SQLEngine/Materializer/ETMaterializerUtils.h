// Helpers the materializers share: splitting a condition into the conjuncts
// offered to the operands, handing an operator's filters to its operand's
// container, and finding where a relation's columns start in a join's row.
#pragma once

#include <vector>

#include "SQLEngine/Materializer/ETOrChain.h"
#include "SQLEngine/ETree/ETConversionRules.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class IWarningListener;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AEBooleanExpr;
    class DSIExtExecutorContext;
    class AENode;
    class AEQueryScope;
    class AEStatement;
    class AESubQuery;
    class ETValueList;
    class AERelationalExpr;
    class AEValueExpr;
    class AEValueList;
    class ETMaterializer;
    class ETRelationalExpr;
    class ETValueExpr;

    /// Makes the equality comparison of the IN operand (on the left) with one
    /// converted list value (on the right), taking the value over.
    using ETComparisonMaker = std::function<Support::AutoPtr<ETBooleanExpr>(Support::AutoPtr<ETValueExpr>)>;

    /// A filter from outside a sub-query carried into it: it reads as a copy
    /// of the outer conjunct rewritten over the sub-query's select list (the
    /// copy is owned), and a table inside that applies it marks the outer one.
    class RewrittenPushDownFilter : public ETPushDownFilter
    {
    public:
        /// The outer filter is borrowed; a null one or a null copy throws the
        /// invalid-argument error.
        RewrittenPushDownFilter(ETPushDownFilter* in_outer, Support::AutoPtr<AEBooleanExpr> in_rewritten);
        ~RewrittenPushDownFilter() override;

        AEBooleanExpr* GetFilter() const override { return m_rewritten.Get(); }
        void SetPushedDown() override { m_outer->SetPushedDown(); }
        bool WasPushedDown() const override { return m_outer->WasPushedDown(); }

        AEBooleanExpr* GetCondition() const override { return m_rewritten.Get(); }
        bool IsPushedDown() const override { return m_outer->IsPushedDown(); }
        void SetPushedDown(bool in_isPushedDown) override { m_outer->SetPushedDown(in_isPushedDown); }

        ETPushDownFilter* GetOuterFilter() const { return m_outer; }

    private:
        ETPushDownFilter* m_outer;
        Support::AutoPtr<AEBooleanExpr> m_rewritten;
    };

    /// The conversion rules (TypesMatch, IsMetadataEqual, AddConversionNode)
    /// are the execution tree's, which these helpers carry as their own.
    class ETMaterializerUtils : public ETConversionRules
    {
    public:
        /// The OR of the comparisons of the IN operand with every value of the
        /// list, each value materialized and converted to in_metadata (lengths
        /// not compared); null for an empty list. The OR tree is balanced, so
        /// evaluating and destroying it recurse only as deep as the logarithm
        /// of the list's length.
        static Support::AutoPtr<ETBooleanExpr> ChainOrComparisons(ETMaterializer* in_materializer,
                                                                  AEValueList* in_valueList,
                                                                  const Support::SqlTypeMetadata* in_metadata,
                                                                  const ETComparisonMaker& in_makeComparison,
                                                                  const ETOrMaker& in_makeOr);

        /// The arguments in order, each materialized and, where a target type
        /// stands at its position, converted to it (lengths not compared).
        /// For a procedure with a return value whose first argument is a
        /// marker other than the return-value one, the first target type is
        /// the return value's, so argument i takes target i + 1.
        static Support::AutoPtr<ETValueList> MaterializeConvertedValueList(
            ETMaterializer* in_materializer, AEValueList* in_valueList,
            const std::vector<const Support::SqlTypeMetadata*>& in_targetTypes);

        /// Hands the filters and the sort of the container above a sub-query
        /// to the sub-query's own container. Through a projection, a filter
        /// over the sub-query's columns goes in rewritten over the select list
        /// (the rewritten wrappers are appended to io_owned, which must
        /// outlive the containers); other filters go in as they are. A
        /// sub-query over a union, a table or a native relation gets only the
        /// sort; DISTINCT, sorts and TOP are looked through; an aggregate is
        /// accepted only in a PIVOT clause and anything else is refused
        /// ("PushDownThroughSubquery").
        static void PushDownThroughSubquery(ETMaterializer* in_materializer, AESubQuery* in_subQueryNode,
                                            const IPushDownContainer* in_parent, ETPushDownContainer* in_subContainer,
                                            std::vector<Support::AutoPtr<ETPushDownFilter>>& io_owned);

        /// A copy of the subtree (not a statement) whose columns and proxy
        /// columns that named relations inside it now name their copies.
        static Support::AutoPtr<AENode> CloneSubtree(AENode* in_subtree);
        static Support::AutoPtr<AEBooleanExpr> CloneBooleanSubtree(AEBooleanExpr* in_subtree);

        /// Binds every proxy column under in_node (resolved in in_queryScope
        /// and not bound yet) to the relation that produces its value.
        static void UpdateProxyColRefs(AENode* in_node, AERelationalExpr* in_aeRelExpr, AEQueryScope* in_queryScope);

        /// The same for the execution node of that relation.
        static void UpdateProxyColRefs(AENode* in_node, ETRelationalExpr* in_etRelExpr, AEQueryScope* in_queryScope);

        /// Whether the connection asks for compressed temporary rows
        /// (DSI_CONN_SHOULD_COMPRESS not 0).
        static bool ShouldCompressRows(DSIExtExecutorContext* in_context);

        /// Appends one wrapper per conjunct of the AND tree of in_filter, in
        /// left-to-right order; the caller owns them. A null filter is an
        /// assertion failure.
        static void SplitFilterForPushDown(AEBooleanExpr* in_filter,
                                           std::vector<Support::AutoPtr<ETPushDownFilter>>& out_filters);

        /// Adds the parent's filters, in order, to the child; the parent's
        /// sort stays with the parent. Without a parent nothing changes.
        static void InheritFilters(const IPushDownContainer* in_parent, ETPushDownContainer* in_child);

        /// After in_relation was materialized as in_join: every column under
        /// in_root (not under in_skip) that reads through a node materialized
        /// in in_relation's subtree reads through in_join instead, at its
        /// position in in_join's row.
        static void UpdateColRefs(AENode* in_root, AENode* in_skip, AERelationalExpr* in_relation,
                                  ETRelationalExpr* in_join);

        /// The same under in_root (not under in_skip) and under the whole of
        /// in_alsoRoot, with one look at in_relation's subtree for both;
        /// either root may be null.
        static void UpdateColRefs(AENode* in_root, AENode* in_skip, AENode* in_alsoRoot,
                                  AERelationalExpr* in_relation, ETRelationalExpr* in_join);

        /// Whether the relation materialized as in_target lies under in_node
        /// through joins, cross joins and selections; when found, io_offset
        /// grows by the column count of every left operand passed on the way.
        static bool GetRelationColumnOffset(AERelationalExpr* in_node, const ETRelationalExpr* in_target,
                                            quarn_uint16& io_offset);
    };
}
}
