// AEBooleanExprBuilder: turns a search condition into a boolean node; it
// builds AND, OR and NOT itself and hands each predicate to its builder.
// AEWhereSearchCondBuilder unwraps a WHERE clause into its condition.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExprBuilder : public AEBuilderBaseT<AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
    {
    public:
        explicit AEBooleanExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        /// An AND or an OR node, with the chains under it.
        void BuildBinary(PSParseNode* in_node);
        void BuildNot(PSParseNode* in_node);

    private:
        /// A condition that is not an AND or an OR.
        Support::AutoPtr<AEBooleanExpr> BuildOperand(PSParseNode* in_node);
    };

    class AEWhereSearchCondBuilder : public AEBuilderBaseT<AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
    {
    public:
        explicit AEWhereSearchCondBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
