// AEPivotBuilder: builds PIVOT table references into relational
// expressions in a query scope; the PIVOT is registered as a table of that
// scope under its correlation name.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEPivotBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// "InvalidArgument" for a null scope.
        explicit AEPivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void ProcessAggregationList(PSParseNode* in_node);
        Support::SharedPtr<AEValueExpr> BuildAggregation(PSParseNode* in_node);
        static void ValidateAggregateFunction(const AEValueExpr& in_expr);
        void ProcessColumnReferenceList(PSParseNode* in_node);
        void ProcessPivotColumnList(PSParseNode* in_node, std::vector<PSParseNode*>& io_entries);
        Support::SharedPtr<AEPivotColumn> BuildPivotColumn(PSParseNode* in_node);

        Support::AutoPtr<AEValueList> m_aggregations;
        Support::AutoPtr<AEValueList> m_forColumns;
        Support::AutoPtr<AEPivotColumnList> m_pivotColumns;
        Support::SharedPtr<AEQueryScope> m_newQueryScope;
    };
}
}
