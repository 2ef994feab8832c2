// AEJoinedTableBuilder: builds joined table references into relational
// expressions in a query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AEJoinedTableBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        explicit AEJoinedTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(std::move(in_queryScope)) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildCrossJoin(PSNonTerminalParseNode& in_node);
        /// The operands of every outer join carry the outer-join flag; the ON
        /// condition resolves against this join's two operands only.
        void BuildJoin(PSNonTerminalType in_kind, PSNonTerminalParseNode& in_node);
        void BuildVSOuterJoin(PSNonTerminalParseNode& in_node);
    };
}
}
