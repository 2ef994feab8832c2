// The algebraic tree's debug dumps.
#include "SQLEngine/AEOptimizer/AETreeLog.h"

#include <cstdint>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        const char* const TREE_LOG_NAMESPACE = "Quarn::SQLEngine";

        std::string Utf8Of(const quarn_wstring& in_text) { return in_text.GetAsAnsiString(Support::ENC_UTF8); }

        /// A node as the graph names it: its log string and its address.
        std::string GraphNodeName(const AENode* in_node)
        {
            return AEGraphVizEscape(Utf8Of(in_node->GetLogString())) +
                   std::to_string(reinterpret_cast<std::uintptr_t>(in_node));
        }
    }

    AETreeLog::AETreeLog(const Support::quarn_wstring& in_fileName) : DSI::DSILog(in_fileName)
    {
        SetLogLevel(Support::LOG_TRACE);
        SetLogNamespace(TREE_LOG_NAMESPACE);
    }

    AETreeLog::~AETreeLog() = default;

    // Debug lines carry the tree, so they get no header and their indentation starts at the left
    // margin. The format is appended as it stands, with nothing substituted here; other levels
    // keep the base class prefix.
    void AETreeLog::AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                        const char* in_functionName, const char* in_format, std::string& out_line)
    {
        if (Support::LOG_DEBUG != in_level)
        {
            DSI::DSILog::AppendMessagePrefix(in_level, in_namespace, in_className, in_functionName, in_format, out_line);
            return;
        }
        out_line += in_format;
        out_line += '\n';
    }

    void AETreeLog::LogTree(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        AETreeLogVisitor visitor(this);
        AETreeWalker walker(in_node);
        while (walker.HasMore())
        {
            // Depth must be set before the visit, since DefaultVisit turns it into indentation.
            visitor.SetDepth(walker.GetNextLevel());
            walker.GetNext()->AcceptVisitor(visitor);
        }
    }

    // The log is borrowed and must outlive the visitor.
    AETreeLogVisitor::AETreeLogVisitor(Support::ILogger* in_log) : m_log(in_log) { QUARN_ASSERT(in_log); }

    void AETreeLogVisitor::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        // Four spaces per level, so a node at depth 2 starts after eight.
        std::string line(static_cast<size_t>(m_depth) * 4, ' ');
        std::string text;
        in_node->GetLogString().GetAsAnsiStringInAppEncoding(text);
        line += text;
        // The text is passed as an argument and not as the format, so a percent sign in a node's
        // log string is printed literally.
        m_log->LogDebug(TREE_LOG_NAMESPACE, "AETreeLogVisitor", "DefaultVisit", "%s", line.c_str());
    }

    AEGraphVizLog::AEGraphVizLog(const Support::quarn_wstring& in_fileName)
        : m_file(
              [&in_fileName]() {
                  // The path is built inside the initialiser because the file needs its full name
                  // on construction. The file name is appended directly, with no separator added
                  // here.
                  const std::string folder = Support::QuarnSettingReader::GetLogPath();
                  return quarn_wstring(folder.data(), static_cast<quarn_int32>(folder.size()), Support::ENC_UTF8) +
                         in_fileName;
              }(),
              Support::OPENMODE_WRITE_NEW,
              nullptr,
              true,
              true)
    {
    }

    AEGraphVizLog::~AEGraphVizLog() { m_file.Close(); }

    void AEGraphVizLog::WriteLine(const std::string& in_line) { m_file.WriteLine(in_line); }

    // Writes one complete digraph, with every edge and label between the two braces. A root
    // without children leaves the body empty.
    void AEGraphVizLog::DumpToLog(AENode* in_root)
    {
        QUARN_ASSERT(in_root);
        WriteLine("digraph query {");
        AEGraphVizLogVisitor visitor(this);
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            walker.GetNext()->AcceptVisitor(visitor);
        }
        WriteLine("}");
    }

    AEGraphVizLogVisitor::AEGraphVizLogVisitor(AEGraphVizLog* in_file) : m_file(in_file) { QUARN_ASSERT(in_file); }

    // Each node writes the edges to its children and the children's labels. The root is nobody's
    // child here, so it gets no label line and appears under its graph name.
    void AEGraphVizLogVisitor::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        std::string prefix;
        const quarn_uint32 count = in_node->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            const AENode* child = in_node->GetChild(i);
            if (nullptr == child)
            {
                continue;
            }
            // Built at the first child that exists, so a leaf does no naming work.
            if (prefix.empty())
            {
                prefix = "\"" + GraphNodeName(in_node) + "\" -> ";
            }
            // The address in the name keeps two nodes with equal log strings apart; the label
            // leaves it out.
            const std::string childName = GraphNodeName(child);
            m_file->WriteLine(prefix + "\"" + childName + "\"");
            m_file->WriteLine("\"" + childName + "\"[label = \"" + AEGraphVizEscape(Utf8Of(child->GetLogString())) + "\"]");
        }
    }

    // Makes text fit for a quoted GraphViz string: a"b becomes a\"b, and a line break becomes a
    // backslash and an n. Going byte by byte is fine for UTF-8, whose multi-byte characters
    // contain no ASCII bytes.
    std::string AEGraphVizEscape(const std::string& in_text)
    {
        std::string escaped;
        escaped.reserve(in_text.size());
        for (const char c : in_text)
        {
            switch (c)
            {
                case '"':
                    escaped += "\\\"";
                    break;
                case '\\':
                    escaped += "\\\\";
                    break;
                case '\n':
                    escaped += "\\n";
                    break;
                case '\r':
                    escaped += "\\r";
                    break;
                default:
                    escaped += c;
                    break;
            }
        }
        return escaped;
    }
}
}
