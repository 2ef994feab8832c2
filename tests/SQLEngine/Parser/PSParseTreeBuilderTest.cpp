// The builder's node operations for the grammar: interval types and
// literals, data-type arguments, parameters and the RETURN escape.
#include "ParserTestSupport.h"

#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSNestedParseTreeBuilder.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"

#include <gtest/gtest.h>

namespace
{
using namespace QuarnParserTest;

class PSParseTreeBuilderTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, and each needs those before it:
    // the checker takes the connection's address, the builder takes both. Reordering the fields
    // would hand out a member whose constructor has not run.
    PSParseTreeBuilderTest() : m_checker(&m_connection, true, false), m_builder(&m_connection, m_checker, quarn_wstring(u"x"))
    {
    }

    // Precisions reach the builder as literal nodes that hold digits, so converting them and
    // checking their range is the builder's work.
    PSParseNode* Number(const char* in_digits) { return m_builder.BuildLiteralNode(in_digits, PS_LITERAL_USINT); }

    /// The key of the parser error an interval type with these precisions raises.
    std::string IntervalTypeError(PSIntervalDataType in_kind, PSParseNode* in_leading, PSParseNode* in_fractional)
    {
        try
        {
            m_builder.BuildIntervalDataTypeNode(in_kind, in_leading, in_fractional);
        }
        catch (const PSParserException& e)
        {
            // The statement's fault, not the engine's.
            EXPECT_EQ(Quarn::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState());
            EXPECT_TRUE(ParametersOf(e).empty());
            return KeyOf(e);
        }
        return "";
    }

    TestConnection m_connection;
    PSLimitChecker m_checker;
    PSParseTreeBuilder m_builder;
};

TEST_F(PSParseTreeBuilderTest, IntervalTypePrecisions)
{
    // A precision can be left out as a null pointer or as a null node; both come out as 9 here.
    PSParseNode* type = m_builder.BuildIntervalDataTypeNode(PS_INTERVAL_DAY, nullptr, m_builder.BuildNullNode());
    ASSERT_TRUE(type);
    EXPECT_EQ(PS_NT_DATA_TYPE, type->GetNonTerminalType());
    ASSERT_EQ(1u, type->GetChildCount());
    const auto* interval = static_cast<PSIntervalDataTypeParseNode*>(type->GetChild(0));
    EXPECT_EQ(9u, interval->GetLeadingPrecision());
    EXPECT_EQ(9u, interval->GetFractionalPrecision());

    // 10 lies above the range and 0 below it. Twenty nines do not even fit into 64 bits, whose top
    // is 18446744073709551615, so a conversion that wrapped could land in the range by chance;
    // they must give the same range error.
    EXPECT_EQ("LeadingPrecisionRangeError", IntervalTypeError(PS_INTERVAL_DAY, Number("10"), nullptr));
    EXPECT_EQ("LeadingPrecisionRangeError", IntervalTypeError(PS_INTERVAL_DAY, Number("0"), nullptr));
    EXPECT_EQ("LeadingPrecisionRangeError", IntervalTypeError(PS_INTERVAL_DAY, Number("99999999999999999999"), nullptr));
    EXPECT_EQ("FractionalPrecisionRangeError",
              IntervalTypeError(PS_INTERVAL_DAY_TO_SECOND, nullptr, Number("10")));
    // The fractional precision may be 0, while the leading one must be at least 1.
    EXPECT_EQ("", IntervalTypeError(PS_INTERVAL_DAY_TO_SECOND, Number("1"), Number("0")));
}

TEST_F(PSParseTreeBuilderTest, IntervalLiteralTakesTheQuotedValueAndSign)
{
    PSParseNode* literal = m_builder.BuildIntervalLiteralNode(
        PS_LITERAL_INTERVAL_DAY_TO_HOUR,
        m_builder.BuildLiteralNode("-", PS_LITERAL_USINT),
        m_builder.BuildLiteralNode("' 1 2 '", PS_LITERAL_CHAR_STR),
        nullptr,
        nullptr);
    ASSERT_TRUE(literal);
    // The quotes and the blanks next to them go, the blank between the fields stays, and the sign
    // is put in front: "-" and "' 1 2 '" become "-1 2".
    EXPECT_EQ("-1 2", Narrow(literal->ToString()));
    EXPECT_EQ(PS_LITERAL_INTERVAL_DAY_TO_HOUR, literal->GetLiteralType());

    // A null node in place of the sign means that there is none, so the text is just the value.
    PSParseNode* unsigned_ = m_builder.BuildIntervalLiteralNode(
        PS_LITERAL_INTERVAL_SECOND, m_builder.BuildNullNode(), m_builder.BuildLiteralNode("'5'", PS_LITERAL_CHAR_STR),
        Number("2"), Number("3"));
    ASSERT_TRUE(unsigned_);
    EXPECT_EQ("5", Narrow(unsigned_->ToString()));
    EXPECT_EQ(2u, static_cast<PSIntervalLiteralParseNode*>(unsigned_)->GetLeadingPrecision());
    EXPECT_THROW(m_builder.BuildIntervalLiteralNode(PS_LITERAL_INTERVAL_SECOND, nullptr,
                                                    m_builder.BuildLiteralNode("'5'", PS_LITERAL_CHAR_STR), Number("0"),
                                                    nullptr),
                 PSParserException);
}

TEST_F(PSParseTreeBuilderTest, DataTypeParametersOfCastTargets)
{
    struct Case
    {
        PSIntervalDataType m_kind;
        std::vector<std::string> m_texts;
    };
    const Case cases[] = {
        {PS_INTERVAL_HOUR_TO_SECOND, {"INTERVAL HOUR TO SECOND", "3", "2"}},
        {PS_INTERVAL_HOUR_TO_MINUTE, {"INTERVAL HOUR TO MINUTE", "3"}},
        {PS_INTERVAL_SECOND, {"INTERVAL SECOND", "3", "2"}},
    };
    // An interval type is flattened into its name, the leading precision and, if the range ends in
    // SECOND, the fractional one. HOUR TO MINUTE is also built with a fractional precision of 2,
    // but its list stops after "3".
    for (const Case& c : cases)
    {
        PSParseNode* target = m_builder.BuildNonTerminalNode(PS_NT_PARAMETER_LIST);
        m_builder.AddDataTypeParameters(target, m_builder.BuildIntervalDataTypeNode(c.m_kind, Number("3"), Number("2")));
        std::vector<std::string> texts;
        for (quarn_uint32 i = 0; i < target->GetChildCount(); ++i)
        {
            texts.push_back(Narrow(target->GetChild(i)->ToString()));
            EXPECT_EQ(0u == i ? PS_LITERAL_KEYWORD : PS_LITERAL_USINT, target->GetChild(i)->GetLiteralType());
        }
        EXPECT_EQ(c.m_texts, texts);
    }

    // Any other type: the type, then the attributes that are there.
    PSParseNode* type = m_builder.BuildIdentifierNode("VARCHAR", false);
    PSParseNode* attributes = m_builder.BuildNonTerminalNode(PS_NT_DATA_TYPE_ATTRIBUTE_LIST, Number("20"));
    // The null node stands for an attribute that was not given. It is skipped, so the target gets
    // two children, VARCHAR and 20, and not three.
    attributes->AddChild(m_builder.BuildNullNode());
    PSParseNode* withAttributes = m_builder.BuildNonTerminalNode(PS_NT_PARAMETER_LIST);
    m_builder.AddDataTypeParameters(withAttributes, m_builder.BuildNonTerminalNode(PS_NT_DATA_TYPE, type, attributes));
    ASSERT_EQ(2u, withAttributes->GetChildCount());
    // The very same node, not a copy. It hangs under several parents at once, which works because
    // the builder's collection holds it and not the parents.
    EXPECT_EQ(type, withAttributes->GetChild(0));
    EXPECT_EQ("20", Narrow(withAttributes->GetChild(1)->ToString()));

    PSParseNode* bare = m_builder.BuildNonTerminalNode(PS_NT_PARAMETER_LIST);
    m_builder.AddDataTypeParameters(bare, m_builder.BuildNonTerminalNode(PS_NT_DATA_TYPE, type, m_builder.BuildNullNode()));
    ASSERT_EQ(1u, bare->GetChildCount());
    EXPECT_EQ(type, bare->GetChild(0));
}

TEST_F(PSParseTreeBuilderTest, DefaultParameterAndBuffers)
{
    auto* omitted = static_cast<PSParameterParseNode*>(m_builder.BuildDefaultParameterNode());
    EXPECT_EQ(0xFFFF, omitted->GetParameterIndex());
    EXPECT_TRUE(omitted->IsDefault());
    EXPECT_EQ("PS_DT_PARAMETER: 65535", Narrow(omitted->GetLogString()));

    char* small = m_builder.AllocateUTF8Buffer(5);
    char* large = m_builder.AllocateUTF8Buffer(10000);
    ASSERT_TRUE(small && large);
    // The length is given because a string built from the bare pointer would end at the first zero
    // byte and show nothing about the rest.
    EXPECT_EQ(std::string(5, '\0'), std::string(small, 5));
    EXPECT_EQ(std::string(10000, '\0'), std::string(large, 10000));
}

TEST_F(PSParseTreeBuilderTest, MemoryRunningOutSetsTheFlag)
{
    // Under the sanitizers too: the test binaries let their allocators return
    // null (SanitizerOptions.cpp).
    EXPECT_FALSE(m_builder.IsOutOfMemory());
    // No allocator can serve 2 to the power of 62 bytes. The call returns null and sets the flag
    // instead of throwing, so callers have to check. The cast comes before the shift because
    // shifting a 32-bit int by 62 is undefined.
    EXPECT_EQ(nullptr, m_builder.AllocateUTF8Buffer(static_cast<quarn_size_t>(1) << 62));
    EXPECT_TRUE(m_builder.IsOutOfMemory());
}

TEST_F(PSParseTreeBuilderTest, ReturnEscapeMayNotNest)
{
    // Works on top of m_builder, as a builder for text inside an escape does, so a further escape
    // at this level must fail.
    PSNestedParseTreeBuilder nested(m_builder, &m_connection, m_checker, quarn_wstring(u"SELECT 1"));
    PSParseNode* columns = m_builder.BuildNonTerminalNode(PS_NT_COLUMN_NAME_LIST);
    PSParseNode* statement = m_builder.BuildLiteralNode("'SELECT 1'", PS_LITERAL_CHAR_STR);
    try
    {
        nested.BuildReturnEscapeNode(columns, statement);
        FAIL();
    }
    catch (const PSParserException& e)
    {
        // A key of its own: "ParsingFailure" needs the reported error and
        // the marked statement, which a nesting RETURN escape has not.
        EXPECT_EQ("NestedReturnEscape", KeyOf(e));
        EXPECT_EQ(Quarn::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState());
        EXPECT_TRUE(ParametersOf(e).empty());
    }
    // Nodes of a nested builder land in its parent's collection.
    const quarn_size_t before = m_builder.GetNodeCount();
    nested.BuildNullNode();
    // The count is read from the outer builder, although the nested one made the node.
    EXPECT_EQ(before + 1, m_builder.GetNodeCount());
}

TEST_F(PSParseTreeBuilderTest, ReturnEscapeParsesItsStatementAndChecksTheMask)
{
    PSParseNode* columns = m_builder.BuildNonTerminalNode(PS_NT_COLUMN_NAME_LIST);
    // The nested statement is parsed with markers numbered from 1 again; the
    // escape then asks the connection whether it supports the statement.
    m_builder.BuildParameterNode();
    try
    {
        // The SELECT parses, but a RETURN escape cannot hold one, so the failure comes from the
        // check that follows the parse. It is an error about the tree and not about the syntax,
        // hence the wider catch type.
        m_builder.BuildReturnEscapeNode(columns, m_builder.BuildLiteralNode("'SELECT ?'", PS_LITERAL_CHAR_STR));
        FAIL();
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        EXPECT_EQ("InvalidParseTree", KeyOf(e));
    }
    // A syntax error inside passes through with the inner text marked.
    try
    {
        m_builder.BuildReturnEscapeNode(columns, m_builder.BuildLiteralNode("'SELECT FROM'", PS_LITERAL_CHAR_STR));
        FAIL();
    }
    catch (const PSParserException& e)
    {
        // The first parameter is the reported error, the second the inner statement without its
        // quotes. The text ends right after FROM, where more was expected, so the mark stands at
        // its end.
        EXPECT_EQ((std::vector<std::string>{"Syntax error", "SELECT FROM<<< ??? >>>"}), ParametersOf(e));
    }
}
}
