// ETTreeLog: the debug dump of materialized execution trees ("ETree.log"):
// a trace-level log for the engine's namespace whose debug-level lines are
// the bare node lines of a tree. PrintTree gives the same outline as text.
#pragma once

#include <string>

#include "DSI/Logging/DSILog.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETNode;

    class ETTreeLog : public DSI::DSILog
    {
    public:
        explicit ETTreeLog(const Support::quarn_wstring& in_fileName);
        ~ETTreeLog() override;

        /// Writes one line per node of the tree under in_root.
        virtual void LogTree(ETNode* in_root);

    protected:
        /// Debug-level lines are the message alone; the others keep the prefix.
        void AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                 const char* in_functionName, const char* in_format, std::string& out_line) override;
    };

    /// The number of nodes of the tree under in_root (a null root is an
    /// assertion failure).
    quarn_size_t CountNodes(ETNode* in_root);

    /// One line per node in pre-order, four spaces of indent per level and the
    /// node's log string, joined by "\n" without a final newline.
    Support::quarn_wstring PrintTree(ETNode* in_root);
}
}
