// AESelectListBuilder: the select list of a SELECT becomes a
// value list, one expression per output column: aliased items under a rename
// node, stars expanded into the columns of the scope's own tables.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/AETableSymbols.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AESelectListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
    {
    public:
        explicit AESelectListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        void BuildSelListItem(PSParseNode* in_node);
        Support::SharedPtr<AEValueExpr> BuildDerivedColumn(PSParseNode* in_node);
        void BuildStarColumns(PSParseNode* in_node);
        void AddColumns(AEColumnIterator in_columns);
    };
}
}
