// AEQuerySpecBuilder: one query block (SELECT ... FROM ... WHERE ...
// GROUP BY ... HAVING ...) becomes a relational expression: the tables, the
// WHERE selection, the aggregation, the HAVING selection, the projection,
// DISTINCT and the row limit, built clause by clause with the scope's current
// clause set for each.  An ORDER BY recorded in the scope by an enclosing
// builder is resolved against the select list and left in the scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <unordered_map>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEQuerySpecBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// "InvalidArgument" for a null scope.
        explicit AEQuerySpecBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildSpecification(PSNonTerminalParseNode& in_node);
        void ProcessWhere(PSParseNode* in_node);
        void ProcessGroupBy(PSParseNode* in_node, PSParseNode* in_selectList);
        void ProcessHaving(PSParseNode* in_node);
        void ProcessSelectList(PSParseNode* in_node);
        /// The positions of the select list's items (a renamed item as its
        /// operand) by their equivalence hash, each list in ascending order,
        /// for the ORDER BY keys that name an expression: a long list of
        /// keys looks each up among the items of its hash, not among all.
        struct SelectItemsByHash
        {
            std::unordered_map<quarn_uint64, std::vector<quarn_uint32>> m_positions;
            /// The items indexed, and the list's change count when they were.
            quarn_uint32 m_count = 0;
            quarn_uint64 m_changes = 0;
            bool m_isBuilt = false;
        };

        void ProcessOrderBy(PSParseNode* in_node);
        void ResolveSortSpec(AESortSpec& io_sortSpec, Support::SharedPtr<AEValueExpr> in_sortExpr,
                             SelectItemsByHash& io_items);
        /// io_items brought up to the select list as it is now.
        void IndexSelectItems(SelectItemsByHash& io_items) const;
        void ProcessSelectLimit(PSParseNode* in_node);
        void BuildAggregation();
        void NameUnnamedExpressions();

        /// Whether the block aggregates: grouping expressions or aggregates
        /// registered, or a HAVING clause (the whole block is then one group).
        bool IsAggregated() const;

        /// Whether the select list in_node, already built, may give way to a
        /// constant: the block's rows are only tested for existence, the list
        /// is made of stars alone, and nothing else (grouping, HAVING, ORDER
        /// BY) reads it.
        bool CanDropStarSelectList(PSParseNode* in_node) const;

        Support::AutoPtr<AEValueList> m_groupingList;
        AEGroupingMap m_groupingMap;
        Support::AutoPtr<AEBooleanExpr> m_havingCond;
        Support::AutoPtr<AEValueList> m_selectList;
        bool m_hasHaving = false;
        /// The select list gave way to a constant (CanDropStarSelectList).
        bool m_isStarSelectListDropped = false;
    };
}
}
