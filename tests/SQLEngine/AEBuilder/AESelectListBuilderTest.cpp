// Select lists: aliases, bare and qualified stars and the shapes refused.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AESelectListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <functional>

namespace SelectListTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    // Gathers matches in the order of the text, which for table references is the FROM order that
    // star expansion depends on.
    void Collect(PSParseNode* in_node, PSNonTerminalType in_type, std::vector<PSParseNode*>& out_found)
    {
        if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
        {
            return;
        }
        if (in_type == in_node->GetNonTerminalType())
        {
            out_found.push_back(in_node);
            // A match is not searched further, so a table reference or select list nested inside a
            // found one is left to the builder of the outer node.
            return;
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            Collect(in_node->GetChild(i), in_type, out_found);
        }
    }

    class SelectListTest : public BuilderFixture
    {
    protected:
        // The two tables share no column name, so an expected text such as "C D E A B" shows
        // without doubt which table each item came from.
        void SetUp() override
        {
            Engine().AddTable(u"T", {u"A", u"B"});
            Engine().AddTable(u"U", {u"C", u"D", u"E"});
        }

        /// The select list of the statement built over its FROM tables, as
        /// "name" per item ("=alias" for a rename), or the error key.
        std::string Items(const char16_t* in_sql)
        {
            std::string text;
            // The whole build runs inside KeyOf, so an error from the parser, the FROM tables or
            // the select list comes back as its key in the same way.
            const std::string key = KeyOf([&] {
                PSParseNode* statement = Parse(in_sql);
                SharedPtr<AEQueryScope> scope = TopScope();
                std::vector<PSParseNode*> refs;
                Collect(statement, PS_NT_TABLE_REFERENCE, refs);
                // All tables go into the same scope, one after the other, before any select item
                // is resolved.
                for (PSParseNode* ref : refs)
                {
                    AETableRefBuilder tables(scope);
                    // Kept by the fixture so that the tables outlive the lambda and the list that
                    // refers to them.
                    m_tables.push_back(tables.Build(ref));
                }
                scope->SetCurrentClause(AE_QS_SELECT_LIST);
                std::vector<PSParseNode*> lists;
                Collect(statement, PS_NT_SELECT_LIST, lists);
                AESelectListBuilder builder(scope);
                // The first list found is that of the outermost SELECT.
                AutoPtr<AEValueList> list = builder.Build(lists.at(0));
                for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
                {
                    AEValueExpr* item = list->GetChild(i)->GetAsValueExpr();
                    quarn_wstring name;
                    item->GetName(name);
                    // For "A + 1 AS Total, A" this gives "=Total A": the alias is a rename node,
                    // the plain column is not.
                    text += (0 == i ? "" : " ") + std::string(AE_NT_VX_RENAME == item->GetNodeType() ? "=" : "") +
                            Narrow(name);
                }
            });
            // On an error the text gathered so far is dropped and only the key is returned.
            return ("no error" == key) ? text : key;
        }

        std::vector<AutoPtr<AERelationalExpr>> m_tables;
    };

    TEST_F(SelectListTest, StarsExpandInTableAndColumnOrder)
    {
        EXPECT_EQ("A B C D E", Items(u"SELECT * FROM T, U"));
        EXPECT_EQ("A B C D E A", Items(u"SELECT *, T.A FROM T, U"));
        // Qualified stars follow the order of the select list, not of FROM, and the unquoted t
        // finds the table T.
        EXPECT_EQ("C D E A B", Items(u"SELECT U.*, t.* FROM T, U"));
        EXPECT_EQ("C D E", Items(u"SELECT \"U\".* FROM T, U"));
        // V is no table of the statement, so the qualifier itself is reported, not a missing
        // column.
        EXPECT_EQ("InvalidColumnPrefix", Items(u"SELECT V.* FROM T, U"));
    }

    TEST_F(SelectListTest, AliasesBecomeRenamesWithTheTextAsWritten)
    {
        EXPECT_EQ("=Total A", Items(u"SELECT A + 1 AS Total, A FROM T"));
        // The quoted alias needs no AS and keeps its inner blank.
        EXPECT_EQ("=to tal", Items(u"SELECT B \"to tal\" FROM T"));
        EXPECT_EQ("ColumnNotFound", Items(u"SELECT Z FROM T"));
    }

    /// A table that leaves its column X out and says so when X is named.
    class LeftOutTable : public QuarnAETreeTest::FakeTable
    {
    public:
        LeftOutTable() : FakeTable({u"A"}, u"c", u"s", u"L") {}

        // The refusal is an exception with the key "LeftOut"; returning normally means that the
        // table has nothing to say about the name.
        void RefuseLeftOutColumn(const quarn_wstring& in_name, bool in_caseSensitive) override
        {
            // Counted before the comparison, so questions about other names are seen too.
            ++m_asked;
            if (in_name.IsEqual(quarn_wstring(u"X"), in_caseSensitive))
            {
                throw Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, 101, quarn_wstring(u"LeftOut"));
            }
        }

        int m_asked = 0;
    };

    TEST_F(SelectListTest, AColumnATableLeftOutIsRefusedByTheTableOnlyWhenNoTableHasTheName)
    {
        // The engine's table map owns the table; the plain pointer is kept only to read m_asked
        // later.
        LeftOutTable* leftOut = new LeftOutTable();
        Engine().m_tables["L"] = SharedPtr<DSIExtResultSet>(leftOut);
        Engine().AddTable(u"V", {u"X"});
        EXPECT_EQ("LeftOut", Items(u"SELECT X FROM L"));
        EXPECT_EQ("LeftOut", Items(u"SELECT L.X FROM L"));
        // T lacks X as well, so the refusal of L is still reached with a second table in FROM.
        EXPECT_EQ("LeftOut", Items(u"SELECT B, X FROM T, L"));
        // Another table's column of the name is the one named; no table
        // asked about a name that is found.
        const int asked = leftOut->m_asked;
        // V really has X, so the name is resolved without the hook and the count below must stay
        // where it was.
        EXPECT_EQ("X A", Items(u"SELECT X, A FROM L, V"));
        EXPECT_EQ(asked, leftOut->m_asked);
        // A name the table did not leave out, or of another table's
        // qualifier, is not found as before.
        EXPECT_EQ("ColumnNotFound", Items(u"SELECT Z FROM L"));
        // The qualifier restricts the search to T; L leaves X out but is not the table meant, so
        // its refusal must not surface.
        EXPECT_EQ("MultiPartColNameNotBound", Items(u"SELECT T.X FROM L, T"));
    }

    TEST_F(SelectListTest, MalformedListsAreInvalidParseTrees)
    {
        // The parse nodes are made by hand, because these shapes are meant to reach the builder
        // without going through the parser.
        SharedPtr<AEQueryScope> scope = TopScope();
        AESelectListBuilder builder(scope);
        PSNonTerminalParseNode empty(PS_NT_SELECT_LIST);
        // A star over a scope without tables yields nothing: refused.
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&empty); }));
        PSNonTerminalParseNode stray(PS_NT_SELECT_LIST);
        PSNonTerminalParseNode where(PS_NT_WHERE_CLAUSE);
        // A WHERE clause is a well-formed node, but not one that can be an item of a select list.
        stray.AddChild(&where);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&stray); }));
        PSNonTerminalParseNode oneChild(PS_NT_SELECT_LIST);
        PSNonTerminalParseNode derived(PS_NT_DERIVED_COLUMN);
        // The derived column is there but has no children, so it lacks the value it should name.
        oneChild.AddChild(&derived);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&oneChild); }));
    }
}
