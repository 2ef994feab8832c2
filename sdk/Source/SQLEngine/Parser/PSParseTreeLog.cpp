// PSParseTreeLog: walks the tree with an explicit stack, so any depth the
// parser accepts is dumped without recursion.
#include "SQLEngine/Parser/PSParseTreeLog.h"

#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseTreeLogVisitor.h"

#include <vector>

using namespace Quarn::SQLEngine;

PSParseTreeLog::PSParseTreeLog(const Support::quarn_wstring& in_fileName) : DSI::DSILog(in_fileName)
{
    SetLogLevel(Support::LOG_TRACE);
    SetLogNamespace("Quarn::SQLEngine");
}

PSParseTreeLog::~PSParseTreeLog() = default;

// Visits in pre-order, each parent before its children, which the visitor relies on to work out
// indentation. One visitor serves the whole walk because it carries the depth from node to node.
// in_topNode must not be null.
void PSParseTreeLog::LogParseTree(PSParseNode* in_topNode)
{
    PSParseTreeLogVisitor visitor(*this);
    std::vector<PSParseNode*> pending{in_topNode};
    while (!pending.empty())
    {
        PSParseNode* node = pending.back();
        pending.pop_back();
        node->AcceptVisitor(visitor);
        if (PS_DT_PARENT == node->GetDataType())
        {
            // Pushing the last child first makes child 0 the next one popped. Testing before
            // subtracting keeps the unsigned index from wrapping.
            for (quarn_uint32 i = node->GetChildCount(); 0 < i; --i)
            {
                pending.push_back(node->GetChild(i - 1));
            }
        }
    }
}
