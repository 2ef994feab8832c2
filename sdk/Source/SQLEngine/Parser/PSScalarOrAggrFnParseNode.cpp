// The function-call node: its visitor call, its log text and its copy.
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

#include "SQLEngine/Parser/PSParseNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
PSScalarOrAggrFnParseNode::PSScalarOrAggrFnParseNode(const quarn_wstring& in_functionName) :
    m_functionName(in_functionName)
{
}

// Double dispatch: the node's own class picks the visitor method, so the visitor gets the node
// with its exact type and needs no cast.
void PSScalarOrAggrFnParseNode::AcceptVisitor(PSParseNodeVisitor& in_visitor)
{
    in_visitor.VisitScalarOrAggrFnParseNode(*this);
}

quarn_wstring PSScalarOrAggrFnParseNode::GetLogString() const
{
    // Nodes with the same function name log the same text.
    return MakeLeafLogString(PS_DT_SCALARORAGGRFN, m_functionName);
}

Support::AutoPtr<PSParseNode> PSScalarOrAggrFnParseNode::Clone() const
{
    return CloneLeaf(*this);
}
}
}
