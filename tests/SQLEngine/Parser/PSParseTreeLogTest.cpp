// The parse-tree debug dump: one line per node in pre-order, indented four
// blanks per level, in an owner-only "ParseTree.log".
#include "../../DSI/MessageTestSupport.h"
#include "GrammarTestSupport.h"

#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace PSParseTreeLogTestDetail
{
using namespace QuarnParserTest;

// The fixture ties three settings together: the log path is the folder in m_dir, Dump writes
// ParseTree.log there, and Lines reads that same file back. A change of the name or folder in one
// place has to be made in the others too.
class PSParseTreeLogTest : public QuarnDsiTest::SettingsFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the next line already builds the log path from m_dir.
        SettingsFolderTest::SetUp();
        // The expectations below are met with LogLevel=0, so the dump has to be written at that
        // setting as well.
        UseSettings("LogPath=" + m_dir + "/\nLogLevel=0\n");
    }

    /// Dumps a tree the way the data engine does, banner first.
    void Dump(PSParseNode* in_top)
    {
        // The log object lives for this one call, so it is gone before Lines opens the file, and a
        // second Dump opens the file again.
        PSParseTreeLog log(quarn_wstring(u"ParseTree.log"));
        log.LogTrace("Quarn::SQLEngine", "DSIExtSqlDataEngine", "OnSqlParsed",
                     "ParseTree ==========================================================");
        log.LogParseTree(in_top);
    }

    /// The dump's lines from the operation's name on ("OnSqlParsed: ...", "WriteLogString: ...").
    std::vector<std::string> Lines()
    {
        // If the file can't be opened the loop doesn't run and the result is empty, so the
        // caller's comparison fails instead of the read.
        std::ifstream in(m_dir + "/ParseTree.log");
        std::vector<std::string> lines;
        const std::string prefix = "Quarn::SQLEngine::";
        for (std::string line; std::getline(in, line);)
        {
            // Whatever stands before the prefix is dropped, so the tests don't depend on it. The
            // search for the next "::" starts behind the prefix, which itself holds two of them;
            // "Quarn::SQLEngine::DSIExtSqlDataEngine::OnSqlParsed: x" gives "OnSqlParsed: x".
            const std::string::size_type className = line.find(prefix) + prefix.size();
            lines.push_back(line.substr(line.find("::", className) + 2));
        }
        return lines;
    }

    TestConnection m_connection;
};
}

using namespace PSParseTreeLogTestDetail;

TEST_F(PSParseTreeLogTest, AParsedTreeIsWrittenInPreOrderWithItsDepth)
{
    // Optional parts that the statement leaves out are still nodes, so the SELECT has seven
    // children at the first indent: two nulls, the select list, the table list and three nulls.
    Support::AutoPtr<PSRootParseNode> root = ParseStatement(&m_connection, PSDecodeUtf8("SELECT a, 'x' FROM t"), false);
    Dump(root->GetRootNode());
    const std::vector<std::string> expected = {
        "OnSqlParsed: ParseTree ==========================================================",
        "WriteLogString: PS_NT_SELECT_STATEMENT",
        "WriteLogString:     PS_DT_NULL",
        "WriteLogString:     PS_DT_NULL",
        "WriteLogString:     PS_NT_SELECT_LIST",
        "WriteLogString:         PS_NT_DERIVED_COLUMN",
        "WriteLogString:             PS_NT_COLUMN_REFERENCE",
        "WriteLogString:                 PS_DT_NULL",
        "WriteLogString:                 PS_DT_NULL",
        "WriteLogString:                 PS_DT_NULL",
        "WriteLogString:                 PS_DT_IDENTIFIER: a",
        "WriteLogString:             PS_DT_NULL",
        "WriteLogString:         PS_NT_DERIVED_COLUMN",
        "WriteLogString:             PS_DT_LITERAL: 'x'",
        "WriteLogString:             PS_DT_NULL",
        "WriteLogString:     PS_NT_TABLE_REFERENCE_LIST",
        "WriteLogString:         PS_NT_TABLE_REFERENCE",
        "WriteLogString:             PS_NT_TABLE_NAME",
        "WriteLogString:                 PS_NT_SCHEMA_NAME",
        "WriteLogString:                     PS_DT_NULL",
        "WriteLogString:                     PS_DT_NULL",
        "WriteLogString:                 PS_DT_IDENTIFIER: t",
        "WriteLogString:             PS_DT_NULL",
        "WriteLogString:             PS_DT_NULL",
        "WriteLogString:     PS_DT_NULL",
        "WriteLogString:     PS_DT_NULL",
        "WriteLogString:     PS_DT_NULL",
    };
    EXPECT_EQ(expected, Lines());
}

TEST_F(PSParseTreeLogTest, LeavesAndEmptyNonTerminalsTakeTheDepthPushedForThem)
{
    // The nodes are locals passed by address, and the children are destroyed before the root, so a
    // parent must neither delete its children nor touch them in its destructor.
    PSNonTerminalParseNode root(PS_NT_SELECT_LIST);
    PSNonTerminalParseNode empty(PS_NT_VALUE_LIST);
    PSNonTerminalParseNode inner(PS_NT_DERIVED_COLUMN);
    PSIdentifierParseNode a(quarn_wstring(u"a"), false);
    PSIdentifierParseNode b(quarn_wstring(u"b"), true);
    PSNullParseNode null;
    inner.AddChild(&null);
    root.AddChild(&a);
    root.AddChild(&empty);
    root.AddChild(&inner);
    // This leaf follows a grandchild at eight blanks and must return to four, which shows that the
    // depth is taken back after a subtree. It is marked as quoted, yet the dump shows no quotes.
    root.AddChild(&b);
    Dump(&root);
    const std::vector<std::string> expected = {
        "OnSqlParsed: ParseTree ==========================================================",
        "WriteLogString: PS_NT_SELECT_LIST",
        "WriteLogString:     PS_DT_IDENTIFIER: a",
        "WriteLogString:     PS_NT_VALUE_LIST",
        "WriteLogString:     PS_NT_DERIVED_COLUMN",
        "WriteLogString:         PS_DT_NULL",
        "WriteLogString:     PS_DT_IDENTIFIER: b",
    };
    EXPECT_EQ(expected, Lines());

    // A second dump appends; a lone leaf is one line at no indent.
    Dump(&a);
    const std::vector<std::string> lines = Lines();
    // The first dump gives a banner and six nodes, the second a banner and one leaf: 7 + 2 = 9.
    // Asserting the count first keeps lines[8] in range.
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("WriteLogString: PS_DT_IDENTIFIER: a", lines[8]);
}

TEST_F(PSParseTreeLogTest, TheDumpFileIsTheOwnersAlone)
{
    PSIdentifierParseNode a(quarn_wstring(u"secret literal"), false);
    // With an empty mask the file gets exactly the mode its creator asks for; a strict mask from
    // the environment could hide a mode that is too wide.
    const mode_t previous = umask(0);
    Dump(&a);
    // The mask belongs to the whole process, so it is put back before the assertions, where a
    // failed ASSERT would leave the test early.
    umask(previous);
    struct stat info = {};
    ASSERT_EQ(0, stat((m_dir + "/ParseTree.log").c_str(), &info));
    // Masking with 0777 drops the file type bits from st_mode and leaves the permissions, which
    // must be 0600.
    EXPECT_EQ(static_cast<mode_t>(S_IRUSR | S_IWUSR), info.st_mode & 0777);
}
