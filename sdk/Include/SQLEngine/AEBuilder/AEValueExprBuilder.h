// AEValueExprBuilder: turns the parse subtree of one value expression into a
// value node: literals, dynamic parameters, column references, arithmetic,
// aggregates, DEFAULT, NULL, USER, scalar sub-queries and conditions used as
// values; functions, CASE and native values go to their own builders.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AEValueExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
    {
    public:
        explicit AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
        void VisitFlagParseNode(PSFlagParseNode& in_node) override;
        void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) override;
        void VisitParameterParseNode(PSParameterParseNode& in_node) override;
        void VisitLiteralParseNode(PSLiteralParseNode& in_node) override;
        void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) override;

        void BuildAggrFunction(QRAggrFnId in_aggrFnId, PSParseNode* in_node);
        void BuildBinaryArithmetic(PSParseNode* in_node);
        void BuildUnaryMinusSign(PSParseNode* in_node);
        void BuildUnaryPlusSign(PSParseNode* in_node);
        void BuildDatetimeOrGUIDLiteral(PSParseNode* in_node, PSLiteralType in_literalType);
        void BuildLiteral(PSParseNode* in_node);
        void BuildIdentifier(PSParseNode* in_node);
        void BuildIntervalLiteral(PSParseNode* in_node);
        void BuildParameter(PSParseNode* in_node);
        void BuildDefault(PSParseNode* in_node);
        void BuildNull(PSParseNode* in_node);

    private:
        /// Arithmetic and signs, nested to any depth, without a native
        /// frame per level.
        void BuildArithmetic(PSParseNode* in_node);
        /// The operand of a sign that is neither arithmetic nor a sign.
        Support::SharedPtr<AEValueExpr> BuildSignOperand(PSParseNode* in_operand);
        void BuildScalarSubQuery(PSParseNode* in_node);
        void BuildBooleanValue(PSParseNode* in_node);
        void BuildUser(PSParseNode* in_node);
    };
}
}
