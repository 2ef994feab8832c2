// PSParseTreeLog: the parse-tree debug dump ("ParseTree.log"): a debug-dump
// log at trace level for the engine's namespace that writes a tree as an
// indented outline, one line per node in pre-order.
#pragma once

#include "DSI/Logging/DSILog.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;

    class PSParseTreeLog : public DSI::DSILog
    {
    public:
        explicit PSParseTreeLog(const Support::quarn_wstring& in_fileName);
        ~PSParseTreeLog() override;

        /// Writes the tree under in_topNode, four blanks of indent per level.
        virtual void LogParseTree(PSParseNode* in_topNode);
    };
}
}
