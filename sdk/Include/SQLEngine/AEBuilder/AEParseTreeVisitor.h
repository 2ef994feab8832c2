// AEParseTreeVisitor: the base of every builder of the algebraic tree.  Each
// visit operation falls to DefaultVisit, which refuses the node as a broken
// parse tree; a builder overrides only the visits of the node kinds it takes.
#pragma once

#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;

    class AEParseTreeVisitor : public PSParseNodeVisitor
    {
    public:
        ~AEParseTreeVisitor() override = default;

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
        void VisitNullParseNode(PSNullParseNode& in_node) override;
        void VisitFlagParseNode(PSFlagParseNode& in_node) override;
        void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) override;
        void VisitParameterParseNode(PSParameterParseNode& in_node) override;
        void VisitLiteralParseNode(PSLiteralParseNode& in_node) override;
        void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) override;
        void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node) override;
        void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node) override;

        /// Raises "InvalidParseTree".
        virtual void DefaultVisit(PSParseNode& in_node);
    };
}
}
