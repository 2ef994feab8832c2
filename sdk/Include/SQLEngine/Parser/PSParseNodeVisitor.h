// PSParseNodeVisitor: one operation per node class; AcceptVisitor of each
// class calls its own.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    // Forward declarations are enough here because the operations take their nodes by reference;
    // an implementation that reads a node must include that node's own header.
    class PSFlagParseNode;
    class PSIdentifierParseNode;
    class PSIntervalDataTypeParseNode;
    class PSIntervalLiteralParseNode;
    class PSLiteralParseNode;
    class PSNonTerminalParseNode;
    class PSNullParseNode;
    class PSParameterParseNode;
    class PSScalarOrAggrFnParseNode;

    // Every operation is pure virtual, so adding one for a new node class stops each concrete
    // visitor from being instantiated until it overrides it.
    class PSParseNodeVisitor
    {
    public:
        virtual ~PSParseNodeVisitor() = default;

        // Receives the parent alone: nothing in this interface descends to children, so the walk
        // order belongs to the caller or the implementation.
        virtual void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) = 0;
        virtual void VisitNullParseNode(PSNullParseNode& in_node) = 0;
        virtual void VisitFlagParseNode(PSFlagParseNode& in_node) = 0;
        virtual void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) = 0;
        virtual void VisitParameterParseNode(PSParameterParseNode& in_node) = 0;
        virtual void VisitLiteralParseNode(PSLiteralParseNode& in_node) = 0;
        virtual void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) = 0;
        virtual void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node) = 0;
        virtual void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node) = 0;
    };
}
}
