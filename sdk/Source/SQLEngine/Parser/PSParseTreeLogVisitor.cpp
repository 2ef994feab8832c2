// PSParseTreeLogVisitor: one indented debug line per node.
#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::SQLEngine;

// m_depth is the depth of the next node to arrive, and m_depthStack holds the depths to return to
// after a leaf. The initial 0 is what the last leaf of the tree pops.
PSParseTreeLogVisitor::PSParseTreeLogVisitor(Support::ILogger& in_log) : m_log(in_log), m_depth(0), m_depthStack{0}
{
}

void PSParseTreeLogVisitor::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitNullParseNode(PSNullParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitFlagParseNode(PSFlagParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitIdentifierParseNode(PSIdentifierParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitParameterParseNode(PSParameterParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitLiteralParseNode(PSLiteralParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node) { WriteLogString(&in_node); }
void PSParseTreeLogVisitor::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node) { WriteLogString(&in_node); }

// Learns the depth only from the order of calls, so nodes must arrive in pre-order and none may be
// skipped.
void PSParseTreeLogVisitor::WriteLogString(PSParseNode* in_node)
{
    QUARN_ASSERT(in_node);
    Support::quarn_string text;
    in_node->GetLogString().GetAsAnsiString(text);
    if (Support::LOG_DEBUG <= m_log.GetLogLevel())
    {
        // The width covers indent plus text because %*s pads on the left up to the full width:
        // depth 2 with 6 characters gives 14, so 8 spaces come first. The sum is done in 64 bits
        // and then narrowed to the int that the format needs.
        const int width = QUARN_NUMERIC_CAST(int, 4 * static_cast<quarn_int64>(m_depth) + static_cast<quarn_int64>(text.size()));
        m_log.LogDebug("Quarn::SQLEngine", "PSParseTreeLogVisitor", "WriteLogString", "%*s", width, text.c_str());
    }
    // The depth update stays outside the level test so that it follows the walk even when nothing
    // is written. A parent without children counts as a leaf.
    const quarn_uint32 children = (PS_DT_PARENT == in_node->GetDataType()) ? in_node->GetChildCount() : 0;
    if (0 < children)
    {
        ++m_depth;
        // The first child uses m_depth itself, so only its siblings need entries. A root with two
        // leaves makes the stack {0, 1}; the first leaf pops 1 for its sibling, and the second
        // pops 0.
        m_depthStack.insert(m_depthStack.end(), children - 1, m_depth);
    }
    else if (!m_depthStack.empty())
    {
        m_depth = m_depthStack.back();
        m_depthStack.pop_back();
    }
}
