// ETTreeLog: the execution-tree dump and its text form.
#include "SQLEngine/ETree/ETTreeLog.h"

#include <vector>

#include "SQLEngine/ETree/ETTreeWalker.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Writes an execution tree as text, one line per node in pre-order, indented by depth. LogTree
    // sends the lines to the log through an ETTreeLogVisitor, which logs at debug level, and
    // AppendMessagePrefix leaves the usual prefix off that level. PrintTree builds a similar
    // layout as a single string without using the log.
    ETTreeLog::ETTreeLog(const Support::quarn_wstring& in_fileName) : DSI::DSILog(in_fileName)
    {
        SetLogLevel(Support::LOG_TRACE);
        SetLogNamespace("Quarn::SQLEngine");
    }

    ETTreeLog::~ETTreeLog() = default;

    void ETTreeLog::AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace,
                                        const char* in_className, const char* in_functionName,
                                        const char* in_format, std::string& out_line)
    {
        // Debug lines carry the tree itself and get only the format text and a line end; other
        // levels keep the prefix of the base class.
        if (Support::LOG_DEBUG != in_level)
        {
            DSI::DSILog::AppendMessagePrefix(in_level, in_namespace, in_className, in_functionName, in_format,
                                             out_line);
            return;
        }
        out_line += in_format;
        out_line += '\n';
    }

    void ETTreeLog::LogTree(ETNode* in_root)
    {
        ETTreeLogVisitor visitor(this);
        for (ETTreeWalker walker(in_root); walker.HasMore();)
        {
            // The depth has to be read before GetNext, which moves the walker on so that the level
            // then belongs to the following node.
            visitor.SetDepth(walker.GetNextLevel());
            walker.GetNext()->AcceptVisitor(&visitor);
        }
    }

    // The root counts too, so a tree of a single node gives 1.
    quarn_size_t CountNodes(ETNode* in_root)
    {
        QUARN_ASSERT(in_root);
        quarn_size_t count = 0;
        for (ETTreeWalker walker(in_root); walker.HasMore(); walker.GetNext())
        {
            ++count;
        }
        return count;
    }

    // A root with two leaf children gives three lines: the root at the margin and each child
    // behind four spaces.
    Support::quarn_wstring PrintTree(ETNode* in_root)
    {
        std::vector<Support::quarn_wstring> lines;
        // Costs one extra walk of the tree, in return for which the vector does not grow while it
        // is filled.
        lines.reserve(CountNodes(in_root));
        for (ETTreeWalker walker(in_root); walker.HasMore();)
        {
            const quarn_uint32 depth = walker.GetNextLevel();
            Support::quarn_wstring line;
            for (quarn_uint32 i = 0; i < depth; ++i)
            {
                line += Support::quarn_wstring(u"    ");
            }
            line += walker.GetNext()->GetLogString();
            lines.push_back(std::move(line));
        }
        Support::quarn_wstring text;
        for (quarn_size_t i = 0; i < lines.size(); ++i)
        {
            // The separator goes before each line but the first, so the text has no line end after
            // its last line.
            if (0 != i)
            {
                text += Support::quarn_wstring(u"\n");
            }
            text += lines[i];
        }
        return text;
    }
}
}
