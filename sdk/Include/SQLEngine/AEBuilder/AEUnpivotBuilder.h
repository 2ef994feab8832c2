// AEUnpivotBuilder: builds UNPIVOT table references into relational
// expressions in a query scope; the UNPIVOT is registered as a table of that
// scope under its correlation name.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"

#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class AEUnpivotBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// "InvalidArgument" for a null scope.
        explicit AEUnpivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void ProcessNullsOpt(PSParseNode* in_node);
        void ProcessMeasureColumnList(PSParseNode* in_node);
        void ProcessUnpivotColumnList(PSParseNode* in_node);
        void ProcessUnpivotGroupDefinitionList(PSParseNode* in_node, AERelationalExpr* in_source);
        Support::SharedPtr<AEUnpivotGroupDefinition> BuildUnpivotGroupDefinition(PSParseNode* in_node,
                                                                                AERelationalExpr* in_source);

        std::vector<Support::quarn_wstring> m_measureNames;
        std::vector<Support::quarn_wstring> m_unpivotNames;
        Support::AutoPtr<AEUnpivotGroupDefinitionList> m_groups;
        Support::SharedPtr<AEQueryScope> m_newQueryScope;
        bool m_includeNulls = false;
    };
}
}
