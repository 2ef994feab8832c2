// PSParseTreeLogVisitor: writes each node it visits as one debug line of its
// log string, indented by its depth. Visited in pre-order, it keeps the depth
// of the next node: a parent with n children pushes its children's depth
// n - 1 times, and a leaf pops the depth of the next sibling.
#pragma once

#include "SQLEngine/Parser/PSParseNodeVisitor.h"
#include "Support/Logging/ILogger.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;

    class PSParseTreeLogVisitor : public PSParseNodeVisitor
    {
    public:
        explicit PSParseTreeLogVisitor(Support::ILogger& in_log);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
        void VisitNullParseNode(PSNullParseNode& in_node) override;
        void VisitFlagParseNode(PSFlagParseNode& in_node) override;
        void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) override;
        void VisitParameterParseNode(PSParameterParseNode& in_node) override;
        void VisitLiteralParseNode(PSLiteralParseNode& in_node) override;
        void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) override;
        void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node) override;
        void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node) override;

        virtual void WriteLogString(PSParseNode* in_node);

    private:
        Support::ILogger& m_log;
        quarn_int16 m_depth;
        std::vector<quarn_int16> m_depthStack;
    };
}
}
