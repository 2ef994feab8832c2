// AEPivotBuilder: builds PIVOT table references into relational
// expressions in a query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/AERelationalExpr.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AEPivotBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        explicit AEPivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(std::move(in_queryScope)) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
