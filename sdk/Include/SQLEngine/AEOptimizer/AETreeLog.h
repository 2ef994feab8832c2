// The debug dumps of an algebraic tree: the indented outline written into the
// debug log ("AETree.log", appended to) and the GraphViz digraph written into
// a file of its own under LogPath (rewritten by each dump); both files are the
// owner's alone.
#pragma once

#include <string>

#include "DSI/Logging/DSILog.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/PlatformAbstraction/TextFile.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace SQLEngine
{
    class AENode;

    /// The tree log: the outline lines (debug level) are written bare; other
    /// lines (the headers, at trace level) carry the log's usual prefix.
    class AETreeLog : public DSI::DSILog
    {
    public:
        explicit AETreeLog(const Support::quarn_wstring& in_fileName);
        ~AETreeLog() override;

        /// One line per node of the tree under in_node (itself included),
        /// pre-order, four blanks of indent per level below in_node.
        void LogTree(AENode* in_node);

    protected:
        void AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                 const char* in_functionName, const char* in_format, std::string& out_line) override;
    };

    /// Writes each node as one outline line of the log, indented by the depth
    /// the caller sets before the node.
    class AETreeLogVisitor : public AENodeVisitor
    {
    public:
        explicit AETreeLogVisitor(Support::ILogger* in_log);

        void SetDepth(quarn_uint32 in_depth) { m_depth = in_depth; }

        void DefaultVisit(AENode* in_node) override;

    private:
        Support::ILogger* m_log;
        quarn_uint32 m_depth = 0;
    };

    /// The GraphViz file of one dump point.
    class AEGraphVizLog
    {
    public:
        /// Creates (or truncates) the file of that name in the LogPath folder;
        /// a file that cannot be opened is the file error it raises.
        explicit AEGraphVizLog(const Support::quarn_wstring& in_fileName);
        ~AEGraphVizLog();

        AEGraphVizLog(const AEGraphVizLog&) = delete;
        AEGraphVizLog& operator=(const AEGraphVizLog&) = delete;

        /// The line and CR LF.
        void WriteLine(const std::string& in_line);

        /// "digraph query {", an edge and a label line for every child of
        /// every node of the tree under in_root, then "}".
        void DumpToLog(AENode* in_root);

    private:
        Support::TextFile m_file;
    };

    /// Writes, for each child of a node, the edge from the node to the child
    /// and the child's label. A node is named by its log string and its
    /// address, so every node is one graph node however often it is reached.
    class AEGraphVizLogVisitor : public AENodeVisitor
    {
    public:
        explicit AEGraphVizLogVisitor(AEGraphVizLog* in_file);

        void DefaultVisit(AENode* in_node) override;

    private:
        AEGraphVizLog* m_file;
    };

    /// The text of a GraphViz quoted string: quotes, backslashes and line
    /// breaks escaped, so no log string can end the string or the line.
    std::string AEGraphVizEscape(const std::string& in_text);
}
}
