// The tree dumps: the outline of "AETree.log" and the GraphViz files, their
// line formats, node identities, escaping and owner-only files.
#include "../../DSI/MessageTestSupport.h"
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEOptimizer/AETreeLog.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace QuarnAEOptimizerTest;

namespace
{
    class TreeDumpTest : public QuarnDsiTest::SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            SettingsFolderTest::SetUp();
            UseSettings("LogPath=" + m_dir + "/\nLogLevel=0\n");
        }

        std::string Read(const std::string& in_name)
        {
            std::ifstream in(m_dir + "/" + in_name, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        /// The lines of a GraphViz file, each of which must end in CR LF.
        std::vector<std::string> GraphLines(const std::string& in_name)
        {
            const std::string text = Read(in_name);
            std::vector<std::string> lines;
            size_t start = 0;
            for (size_t end = text.find("\r\n"); std::string::npos != end; end = text.find("\r\n", start))
            {
                lines.push_back(text.substr(start, end - start));
                start = end + 2;
            }
            EXPECT_EQ(text.size(), start) << "a line without CR LF";
            return lines;
        }

        bool OwnerOnly(const std::string& in_name)
        {
            struct stat info{};
            return (0 == ::stat((m_dir + "/" + in_name).c_str(), &info)) && (0 == (info.st_mode & 077));
        }

        static std::string Id(const AENode* in_node)
        {
            return AEGraphVizEscape(Narrow(in_node->GetLogString())) +
                   std::to_string(reinterpret_cast<std::uintptr_t>(in_node));
        }

        QuarnAETreeTest::TypeFactoryGuard m_types;
    };

    TEST_F(TreeDumpTest, ASingleNodeIsTwoGraphLinesAndOneOutlineLine)
    {
        AETable table(MakeTable({u"a"}));
        AEGraphVizLog(quarn_wstring(u"single.dot")).DumpToLog(&table);
        EXPECT_EQ(std::vector<std::string>({"digraph query {", "}"}), GraphLines("single.dot"));
        EXPECT_TRUE(OwnerOnly("single.dot"));

        AETreeLog(quarn_wstring(u"AETree.log")).LogTree(&table);
        EXPECT_EQ(Narrow(table.GetLogString()) + "\n", Read("AETree.log"));
        EXPECT_TRUE(OwnerOnly("AETree.log"));
    }

    TEST_F(TreeDumpTest, EveryChildGetsAnEdgeAndALabelAndASharedNodeOneIdentity)
    {
        // SELECT over t WHERE c1: two children of the selection; a value
        // shared by two lists is one graph node.
        AutoPtr<AERelationalExpr> table = Table({u"a"});
        AETable* t = table->GetAsTable();
        AESelect select(std::move(table), Condition(1));
        AENode* condition = select.GetSelectCond();
        AEGraphVizLog(quarn_wstring(u"g.dot")).DumpToLog(&select);
        const std::string root = "\"" + Id(&select) + "\" -> ";
        EXPECT_EQ(std::vector<std::string>({"digraph query {", root + "\"" + Id(t) + "\"",
                                            "\"" + Id(t) + "\"[label = \"" + Narrow(t->GetLogString()) + "\"]",
                                            root + "\"" + Id(condition) + "\"",
                                            "\"" + Id(condition) + "\"[label = \"TestCondition\"]", "}"}),
                  GraphLines("g.dot"));

        // A column reached twice; its log string holds quotes.
        SharedPtr<AEValueExpr> shared(new AEColumn(t, 0));
        AEValueList list;
        list.AddNode(shared);
        list.AddNode(shared);
        AEGraphVizLog(quarn_wstring(u"g.dot")).DumpToLog(&list);
        const std::vector<std::string> lines = GraphLines("g.dot");
        ASSERT_EQ(6u, lines.size());
        const std::string edge = "\"" + Id(&list) + "\" -> \"" + Id(shared.Get()) + "\"";
        EXPECT_EQ(edge, lines[1]);
        EXPECT_EQ(edge, lines[3]);
    }

    TEST_F(TreeDumpTest, LabelsAndNamesAreEscaped)
    {
        AutoPtr<AERelationalExpr> table = Table({u"a"}, u"we\"ird\\na\nme");
        AESelect select(std::move(table), Condition(1));
        AEGraphVizLog(quarn_wstring(u"e.dot")).DumpToLog(&select);
        const std::vector<std::string> lines = GraphLines("e.dot");
        ASSERT_EQ(6u, lines.size());
        EXPECT_NE(std::string::npos, lines[2].find("[label = \"AETable: c.s.we\\\"ird\\\\na\\nme\"]")) << lines[2];
        EXPECT_EQ(std::string::npos, lines[1].find('\n'));
        EXPECT_EQ("we\\\"ird", AEGraphVizEscape("we\"ird"));
    }

    TEST_F(TreeDumpTest, TheOutlineIsIndentedAndTheHeaderPrefixed)
    {
        AESelect select(Table({u"a"}), Condition(1));
        {
            AETreeLog log(quarn_wstring(u"AETree.log"));
            log.LogTrace("Quarn::SQLEngine", "AEQuarnOptimizer", "Optimize", "%s", "Post-Passdown ===");
            log.LogTree(&select);
        }
        std::istringstream text(Read("AETree.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
        {
            lines.push_back(line);
        }
        ASSERT_EQ(4u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find("AEQuarnOptimizer::Optimize: Post-Passdown ==="));
        EXPECT_EQ("AESelect", lines[1]);
        EXPECT_EQ("    " + Narrow(select.GetOperand()->GetLogString()), lines[2]);
        EXPECT_EQ("    TestCondition", lines[3]);
    }
}
