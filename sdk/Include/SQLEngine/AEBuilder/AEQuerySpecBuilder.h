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
        void ProcessOrderBy(PSParseNode* in_node);
        void ResolveSortSpec(AESortSpec& io_sortSpec, Support::SharedPtr<AEValueExpr> in_sortExpr);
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
