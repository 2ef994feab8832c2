// The grammar's helpers: ORDER BY and LIMIT placement and joined type words.
#include "ParserTestSupport.h"

#include "SQLEngine/Parser/PSGrammarHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
using namespace QuarnParserTest;

class PSGrammarHelpersTest : public ::testing::Test
{
protected:
    PSGrammarHelpersTest() :
        m_checker(&m_connection, true, false),
        m_builder(&m_connection, m_checker, quarn_wstring(u"SELECT a FROM t LIMIT 10"))
    {
    }

    /// SELECT(quantifier, TOP slot, select list).
    PSParseNode* Select(PSParseNode* in_top = nullptr)
    {
        PSParseNode* select = m_builder.BuildNonTerminalNode(PS_NT_SELECT_STATEMENT);
        select->AddChild(m_builder.BuildNullNode())
            ->AddChild(in_top ? in_top : m_builder.BuildNullNode())
            ->AddChild(m_builder.BuildNonTerminalNode(PS_NT_SELECT_LIST));
        return select;
    }

    PSParseNode* Limit(const char* in_count, const char* in_skip = nullptr)
    {
        PSParseNode* count = m_builder.BuildLiteralNode(in_count, PS_LITERAL_USINT);
        if (in_skip)
        {
            return m_builder.BuildNonTerminalNode(PS_NT_LIMIT_SKIP, count,
                                                  m_builder.BuildLiteralNode(in_skip, PS_LITERAL_USINT));
        }
        return m_builder.BuildNonTerminalNode(PS_NT_LIMIT, count);
    }

    TestConnection m_connection;
    PSLimitChecker m_checker;
    PSParseTreeBuilder m_builder;
    PSParseLocation m_location = {1, 20, 1, 25};
};

TEST_F(PSGrammarHelpersTest, LimitGoesIntoTheTopSlotAndOrderByWraps)
{
    PSParseNode* select = Select();
    PSParseNode* orderBy = m_builder.BuildNonTerminalNode(PS_NT_ORDER_BY);
    PSParseNode* result = nullptr;
    const quarn_size_t before = m_builder.GetNodeCount();
    ASSERT_FALSE(AttachOrderByAndLimit(select, orderBy, Limit("10"), &result, &m_builder, &m_location));
    EXPECT_EQ(PS_NT_SORTED_SELECT_STATEMENT, result->GetNonTerminalType());
    EXPECT_EQ(select, result->GetChild(0));
    EXPECT_EQ(orderBy, result->GetChild(1));
    PSParseNode* top = select->GetChild(1);
    EXPECT_EQ(PS_NT_SELECT_LIMIT, top->GetNonTerminalType());
    EXPECT_EQ("10", Narrow(top->GetChild(0)->ToString()));
    EXPECT_EQ(PS_DT_NULL, top->GetChild(1)->GetDataType());
    // The LIMIT node and the former TOP placeholder are gone.
    EXPECT_EQ(before + 2 + 2 + 1 - 2, m_builder.GetNodeCount());
    EXPECT_FALSE(m_builder.GetErrorData().m_isError);
}

TEST_F(PSGrammarHelpersTest, SkipLimitAndNoOrderBy)
{
    PSParseNode* select = Select();
    PSParseNode* result = nullptr;
    ASSERT_FALSE(AttachOrderByAndLimit(select, m_builder.BuildNullNode(), Limit("10", "5"), &result, &m_builder, &m_location));
    EXPECT_EQ(select, result);
    EXPECT_EQ(PS_NT_SELECT_LIMIT_SKIP, select->GetChild(1)->GetNonTerminalType());
    EXPECT_EQ("5", Narrow(select->GetChild(1)->GetChild(1)->ToString()));

    // With a WITH clause the query's second child is the one sorted.
    PSParseNode* inner = Select();
    PSParseNode* with = m_builder.BuildNonTerminalNode(PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE,
                                                       m_builder.BuildNonTerminalNode(PS_NT_WITH_CLAUSE_LIST), inner);
    PSParseNode* orderBy = m_builder.BuildNonTerminalNode(PS_NT_ORDER_BY);
    ASSERT_FALSE(AttachOrderByAndLimit(with, orderBy, Limit("3"), &result, &m_builder, &m_location));
    EXPECT_EQ(with, result);
    EXPECT_EQ(PS_NT_SORTED_SELECT_STATEMENT, with->GetChild(1)->GetNonTerminalType());
    EXPECT_EQ(inner, with->GetChild(1)->GetChild(0));
    EXPECT_EQ(PS_NT_SELECT_LIMIT, inner->GetChild(1)->GetNonTerminalType());
}

TEST_F(PSGrammarHelpersTest, MisplacedLimitIsReported)
{
    PSParseNode* result = nullptr;
    // On a set operation: reported at the start of "LIMIT 10".
    PSParseNode* unionNode = m_builder.BuildNonTerminalNode(PS_NT_UNION, Select(), Select());
    EXPECT_TRUE(AttachOrderByAndLimit(unionNode, m_builder.BuildNullNode(), Limit("10"), &result, &m_builder, &m_location));
    EXPECT_EQ("SyntaxError", Narrow(m_builder.GetErrorData().m_message));
    EXPECT_EQ(25 - 8, m_builder.GetErrorData().m_position);

    // With TOP.
    PSParseNode* withTop = Select(m_builder.BuildNonTerminalNode(PS_NT_TOP_PERCENT_OPT));
    EXPECT_TRUE(AttachLimit(withTop, Limit("1"), &m_builder, &m_location));
    EXPECT_EQ("TopAndLimit", Narrow(m_builder.GetErrorData().m_message));

    // On VALUES, with a count longer than the text before it: kept inside.
    PSParseLocation early = {1, 1, 1, 3};
    EXPECT_TRUE(AttachLimit(m_builder.BuildNonTerminalNode(PS_NT_TABLE_VALUE_LIST), Limit("123456"), &m_builder, &early));
    EXPECT_EQ("SyntaxError", Narrow(m_builder.GetErrorData().m_message));
    EXPECT_EQ(0, m_builder.GetErrorData().m_position);
}

TEST_F(PSGrammarHelpersTest, AttachLimitKeepsTheLimitNode)
{
    PSParseNode* select = Select();
    PSParseNode* limit = Limit("7");
    EXPECT_FALSE(AttachLimit(select, m_builder.BuildNullNode(), &m_builder, &m_location));
    EXPECT_FALSE(AttachLimit(select, limit, &m_builder, &m_location));
    EXPECT_EQ(PS_NT_SELECT_LIMIT, select->GetChild(1)->GetNonTerminalType());
    EXPECT_EQ(limit, m_builder.Remove(limit).Get());
}

TEST_F(PSGrammarHelpersTest, TypeWordsJoinWithOneBlank)
{
    EXPECT_STREQ("DOUBLE PRECISION", strcatWithSpace("DOUBLE", "PRECISION", &m_builder));
    EXPECT_STREQ(" ", strcatWithSpace("", "", &m_builder));
    EXPECT_TRUE(IsNullNode(m_builder.BuildNullNode()));
    EXPECT_FALSE(IsNullNode(Limit("1")));
}

// A run of words joined one at a time, each word a buffer of its own as the
// scanner gives it, grows in place: the run moves to a new buffer only as
// its room doubles, so that its cost is in proportion to its length.
TEST_F(PSGrammarHelpersTest, LongRunOfTypeWordsGrowsInPlace)
{
    const int words = 10000;
    std::string expected = "INT";
    char* run = m_builder.AllocateUTF8Buffer(4);
    std::memcpy(run, "INT", 4);
    std::set<const char*> buffers;
    for (int i = 1; i < words; ++i)
    {
        const char* text = (0 == i % 2) ? "INT" : "c";
        char* word = m_builder.AllocateUTF8Buffer(std::strlen(text) + 1);
        std::memcpy(word, text, std::strlen(text) + 1);
        run = strcatWithSpace(run, word, &m_builder);
        ASSERT_NE(nullptr, run);
        buffers.insert(run);
        expected += std::string(" ") + text;
    }
    EXPECT_EQ(expected, std::string(run));
    EXPECT_GE(32u, buffers.size());

    // A join of another text starts a run of its own and leaves the last
    // one as it was; the first run can no longer grow, so it is copied.
    const std::string last(run);
    char* other = strcatWithSpace("DOUBLE", "PRECISION", &m_builder);
    EXPECT_STREQ("DOUBLE PRECISION", other);
    char* copied = strcatWithSpace(run, "x", &m_builder);
    EXPECT_NE(run, copied);
    EXPECT_EQ(last + " x", std::string(copied));
    EXPECT_EQ(last, std::string(run));
    EXPECT_STREQ("DOUBLE PRECISION", other);
}
}
