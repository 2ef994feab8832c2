// The parse entry and the builder: trees handed out, errors raised with the
// statement marked, parameter numbering, limits and the depth bound.
#include "ParserTestSupport.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSNestedParseTreeBuilder.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "SQLEngine/Parser/ParseStatement.h"
#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace QuarnParserTest;
using namespace Quarn::DSI;

/// The tree as one line per node in pre-order.
std::string Outline(const PSParseNode* in_root)
{
    std::string outline;
    // The walker takes a non-const pointer, so the const is cast away; the loop only reads each
    // node's log string and changes nothing in the tree.
    PSTreeWalker walker(const_cast<PSParseNode*>(in_root));
    while (walker.HasMore())
    {
        outline += Narrow(walker.GetNext()->GetLogString()) + "\n";
    }
    return outline;
}

// gtest builds a new fixture for each test, so a property set on m_connection in one test is gone
// in the next. The helpers sort outcomes by exception type: Rejection for parser failures with a
// marked statement, SqlError for errors raised as QRSqlErrorException.
class ParseStatementTest : public ::testing::Test
{
protected:
    Quarn::Support::AutoPtr<PSRootParseNode> Parse(const std::u16string& in_statement, bool in_skipLimits = false)
    {
        return ParseStatement(&m_connection, quarn_wstring(in_statement.c_str()), in_skipLimits);
    }

    /// The failure of a statement the parser rejects: message and marked text.
    std::vector<std::string> Rejection(const std::u16string& in_statement)
    {
        // Only PSParserException is caught. An exception of another type leaves the helper and
        // makes gtest fail the test, so a SQL error can't pass for a syntax error.
        try
        {
            Parse(in_statement);
        }
        catch (const PSParserException& e)
        {
            EXPECT_EQ("ParsingFailure", KeyOf(e));
            EXPECT_EQ(Quarn::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState());
            EXPECT_TRUE(e.GetErrorData().m_isError);
            return ParametersOf(e);
        }
        // ADD_FAILURE is used because the fatal macros can't be used in a function that returns a
        // value. The empty vector then stops callers at their ASSERT_EQ(2u, ...) before they index
        // into it.
        ADD_FAILURE() << "accepted";
        return {};
    }

    /// The key of the SQL error a statement raises.
    std::string SqlError(const std::u16string& in_statement, bool in_skipLimits = false)
    {
        // An empty result means that the statement was accepted. A PSParserException is not turned
        // into a key, so tests expecting "" still fail on a syntax error.
        try
        {
            Parse(in_statement, in_skipLimits);
        }
        catch (const QRSqlErrorException& e)
        {
            return KeyOf(e);
        }
        return "";
    }

    // It starts without properties, so GetProperty gives null for every key until a test sets one.
    TestConnection m_connection;
};

TEST_F(ParseStatementTest, AcceptedStatementComesWithItsNodes)
{
    Quarn::Support::AutoPtr<PSRootParseNode> root = Parse(u"SELECT a, 'x', ? FROM t WHERE b = 1");
    ASSERT_TRUE(root.Get());
    // In pre-order a parent comes before its children, and a PS_DT_NULL line holds the place of a
    // part the statement doesn't have. For column a, three nulls and the identifier sit under the
    // column reference; the null after them belongs to the derived column, just as one follows the
    // literal 'x'.
    EXPECT_EQ("PS_NT_SELECT_STATEMENT\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_NT_SELECT_LIST\n"
              "PS_NT_DERIVED_COLUMN\n"
              "PS_NT_COLUMN_REFERENCE\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_DT_IDENTIFIER: a\n"
              "PS_DT_NULL\n"
              "PS_NT_DERIVED_COLUMN\n"
              "PS_DT_LITERAL: 'x'\n"
              "PS_DT_NULL\n"
              "PS_NT_DERIVED_COLUMN\n"
              "PS_DT_PARAMETER: 1\n"
              "PS_DT_NULL\n"
              "PS_NT_TABLE_REFERENCE_LIST\n"
              "PS_NT_TABLE_REFERENCE\n"
              "PS_NT_TABLE_NAME\n"
              "PS_NT_SCHEMA_NAME\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_DT_IDENTIFIER: t\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_NT_WHERE_CLAUSE\n"
              "PS_NT_EQUALS_OP\n"
              "PS_NT_ROW_VALUE_LIST\n"
              "PS_NT_COLUMN_REFERENCE\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n"
              "PS_DT_IDENTIFIER: b\n"
              "PS_NT_ROW_VALUE_LIST\n"
              "PS_DT_LITERAL: 1\n"
              "PS_DT_NULL\n"
              "PS_DT_NULL\n",
              Outline(root->GetRootNode()));
    // This equals the number of lines in the outline above: every node in the root's collection is
    // reached by the walk, and none is left over from parsing.
    EXPECT_EQ(38u, root->GetNodeCount());
    // Trailing semicolons change nothing.
    EXPECT_EQ(Outline(root->GetRootNode()), Outline(Parse(u"SELECT a, 'x', ? FROM t WHERE b = 1;;;")->GetRootNode()));
}

TEST_F(ParseStatementTest, RejectedStatementIsMarkedAfterTheFailingToken)
{
    struct Case
    {
        std::u16string m_statement;
        // Expected texts are UTF-8 bytes, because Narrow converts the reported parameter to UTF-8
        // before the comparison.
        const char* m_marked;
    };
    // The marker follows the token at which parsing could not go on. In "SELECT FROM t" that is
    // FROM, so the space and t come after the marker. In the case with two equal CJK words the
    // first is accepted after the literal and the second one fails.
    const Case cases[] = {
        {u"SELECT FROM t", "SELECT FROM<<< ??? >>> t"},
        // Comments count, so the marker stays right after the token.
        {u"SELECT /* a comment */ FROM t", "SELECT /* a comment */ FROM<<< ??? >>> t"},
        {u"-- line\nSELECT 1 2", "-- line\nSELECT 1 2<<< ??? >>>"},
        // Characters beyond ASCII stay as they are.
        {u"SELECT '\u00e9t\u00e9' \u65e5 \u65e5", "SELECT '\xC3\xA9t\xC3\xA9' \xE6\x97\xA5 \xE6\x97\xA5<<< ??? >>>"},
        {u"", "<<< ??? >>>"},
        {u";", ";<<< ??? >>>"},
        {u"FROM", "FROM<<< ??? >>>"},
        {u"SELECT 1 SOME", "SELECT 1 SOME<<< ??? >>>"},
        {u"SELECT 1 #", "SELECT 1 #<<< ??? >>>"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> parameters = Rejection(c.m_statement);
        ASSERT_EQ(2u, parameters.size());
        // The reported key's text without its vendor, component and code:
        // the "ParsingFailure" message brings its own.
        EXPECT_EQ("Syntax error", parameters[0]);
        EXPECT_EQ(c.m_marked, parameters[1]);
    }
}

TEST_F(ParseStatementTest, MarkerStaysOnACharacterInsideTheStatement)
{
    const quarn_string statement = "a\xC3\xA9z";
    struct Case
    {
        quarn_int32 m_position;
        const char* m_marked;
    };
    // Position p is 1-based and leaves p - 1 bytes before the marker: 2 gives "a" and 5 gives all
    // four bytes. Position 3 would fall after \xC3, so it moves on to where 4 already is. Values
    // below 1 act as the start, values past the end as the end.
    const Case cases[] = {
        {-5, "<<< ??? >>>a\xC3\xA9z"},
        {0, "<<< ??? >>>a\xC3\xA9z"},
        {1, "<<< ??? >>>a\xC3\xA9z"},
        {2, "a<<< ??? >>>\xC3\xA9z"},
        // Inside the two bytes of the e with acute: after the character.
        {3, "a\xC3\xA9<<< ??? >>>z"},
        {4, "a\xC3\xA9<<< ??? >>>z"},
        {5, "a\xC3\xA9z<<< ??? >>>"},
        {500, "a\xC3\xA9z<<< ??? >>>"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_marked, Narrow(PSAbstractParseTreeBuilder::MarkStatement(statement, c.m_position))) << c.m_position;
    }
}

TEST_F(ParseStatementTest, ALongStatementIsQuotedOnlyAroundTheMarker)
{
    // 100,000 bytes: 'x' before the error, 'y' after it, and a two-byte
    // character where the cut before the marker would fall.
    quarn_string statement(50000, 'x');
    // Marker position 50001 leaves 50000 bytes before it, and a cut 150 bytes back falls on index
    // 49850. The two-byte character fills 49849 and 49850, so the cut would hit its second byte
    // and must move to 49851, leaving 149 x's.
    statement.replace(50000 - 150 - 1, 2, "\xC3\xA9");
    statement += quarn_string(50000, 'y');
    const std::string marked = Narrow(PSAbstractParseTreeBuilder::MarkStatement(statement, 50001));
    // The parts checked below add up to 3 + 149 + 11 + 150 + 3 = 316 bytes. The bound leaves some
    // room but rules out quoting the 100,000 bytes in full.
    EXPECT_LT(marked.size(), 400u);
    EXPECT_EQ("...", marked.substr(0, 3));
    EXPECT_EQ("...", marked.substr(marked.size() - 3));
    const size_t marker = marked.find("<<< ??? >>>");
    ASSERT_NE(std::string::npos, marker);
    // The cut moved forward out of the two-byte character.
    EXPECT_EQ(std::string(149, 'x'), marked.substr(3, marker - 3));
    // The marker is 11 bytes long, so the text after it starts at marker + 11.
    EXPECT_EQ(std::string(150, 'y'), marked.substr(marker + 11, 150));

    // A short statement and the ends of a long one are quoted whole.
    EXPECT_EQ("SELECT<<< ??? >>> FROM", Narrow(PSAbstractParseTreeBuilder::MarkStatement("SELECT FROM", 7)));
    const std::string start = Narrow(PSAbstractParseTreeBuilder::MarkStatement(statement, 1));
    // Twelve bytes are the marker plus one character: with nothing cut off at this end, no "..."
    // may stand there. The check at the other end works the same way, with position 200000 held to
    // the statement's length.
    EXPECT_EQ("<<< ??? >>>x", start.substr(0, 12));
    const std::string end = Narrow(PSAbstractParseTreeBuilder::MarkStatement(statement, 200000));
    EXPECT_EQ("y<<< ??? >>>", end.substr(end.size() - 12));
}

TEST_F(ParseStatementTest, MarkersAreNumberedInOrder)
{
    Quarn::Support::AutoPtr<PSRootParseNode> root = Parse(u"SELECT ?, ? + ? FROM t WHERE ? = ?");
    std::vector<int> numbers;
    PSTreeWalker walker(root->GetRootNode());
    while (walker.HasMore())
    {
        PSParseNode* node = walker.GetNext();
        // The type has to be tested before the static_cast, which checks nothing itself; most
        // nodes of the walk are not parameters.
        if (PS_DT_PARAMETER == node->GetDataType())
        {
            auto* parameter = static_cast<PSParameterParseNode*>(node);
            EXPECT_FALSE(parameter->IsDefault());
            numbers.push_back(parameter->GetParameterIndex());
        }
    }
    // The walk meets the nodes in the order of the text here, so numbers in marker order come out
    // as a rising sequence across the select list, the addition and the WHERE clause.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), numbers);
}

TEST_F(ParseStatementTest, MoreMarkersThanOdbcNumbersAreRejected)
{
    // 16-bit numbers would wrap and give two markers one number.
    std::u16string statement = u"SELECT ?";
    // One marker is already in the text and the loop adds 32766, which makes 32767, the largest
    // signed 16-bit value. That many must parse; the next marker must not.
    for (int i = 1; i < 32767; ++i)
    {
        statement += u",?";
    }
    Quarn::Support::AutoPtr<PSRootParseNode> root = Parse(statement);
    ASSERT_TRUE(root.Get());
    const std::vector<std::string> parameters = Rejection(statement + u",?");
    ASSERT_EQ(2u, parameters.size());
    // TestMessageSource has no text for this key, so the key itself arrives as the first
    // parameter, unlike the "Syntax error" text of ordinary rejections.
    EXPECT_EQ("MaxParameterMarkersExceeded", parameters[0]);
    // The marker in excess is the last token, so the marked statement has to end with the 11
    // characters of the error marker.
    EXPECT_EQ("<<< ??? >>>", parameters[1].substr(parameters[1].size() - 11));
}

TEST_F(ParseStatementTest, TreesDeeperThanTheBoundAreRejected)
{
    std::u16string chain = u"SELECT a";
    for (int i = 0; i < 5000; ++i)
    {
        chain += u"+a";
    }
    // Without any parentheses the tree still gets deeper with each addition. 5,000 of them must
    // stay within the bound.
    EXPECT_TRUE(Parse(chain).Get());
    for (int i = 0; i < 15000; ++i)
    {
        chain += u"+a";
    }
    // The chain was extended, not rebuilt, so it now holds 5,000 + 15,000 = 20,000 additions. The
    // bound lies somewhere between the two lengths tested.
    const std::vector<std::string> parameters = Rejection(chain);
    ASSERT_EQ(2u, parameters.size());
    EXPECT_EQ("MaxNestingDepthExceeded", parameters[0]);
}

TEST_F(ParseStatementTest, StacksGrowAndThenRunOut)
{
    // Parentheses leave no nodes behind, as the equal outlines below show. This loads the parser's
    // stacks and not the depth of the tree, which is why the failure here has another message than
    // in the chain test.
    const auto nested = [](int in_depth) {
        return u"SELECT " + std::u16string(in_depth, u'(') + u"1" + std::u16string(in_depth, u')');
    };
    // Beyond the first 200 entries the stacks grow; the tree is unchanged.
    EXPECT_EQ(Outline(Parse(u"SELECT 1")->GetRootNode()), Outline(Parse(nested(3000))->GetRootNode()));
    // 3,000 levels are accepted and 12,000 are not, so the stacks' limit lies between them.
    // Running out must surface as a normal parser rejection.
    const std::vector<std::string> parameters = Rejection(nested(12000));
    ASSERT_EQ(2u, parameters.size());
    EXPECT_EQ("memory exhausted", parameters[0]);
    // An action's error after the stacks have grown leaves nothing behind
    // (the sanitizer build watches the grown block).
    m_connection.SetText(DSI_CONN_KEYWORDS, quarn_wstring(u"ROWID"));
    // The parentheses are never closed: the error has to come up when the identifier is reached,
    // with 3,000 of them still open on the stacks. It also shows that "rowid" matches the keyword
    // ROWID regardless of case.
    EXPECT_EQ("ReservedKeywordUsed", SqlError(u"SELECT " + std::u16string(3000, u'(') + u"rowid"));
}

TEST_F(ParseStatementTest, LimitsApplyWhileParsing)
{
    m_connection.SetText(DSI_CONN_KEYWORDS, quarn_wstring(u"ROWID"));
    m_connection.SetUInt16(DSI_CONN_MAX_COLUMNS_IN_SELECT, 2);
    m_connection.SetUInt16(DSI_CONN_MAX_TABLE_NAME_LEN, 3);
    // The literal of accented letters below makes a statement of 20 characters but 31 UTF-8 bytes,
    // so it would fail if bytes were counted against 30.
    m_connection.SetUInt32(DSI_CONN_MAX_STATEMENT_LEN, 30);
    // This statement sits exactly on two limits, with two columns and a three-letter table name,
    // so both are inclusive. The next three each break a single rule.
    EXPECT_EQ("", SqlError(u"SELECT a, b FROM abc"));
    EXPECT_EQ("ReservedKeywordUsed", SqlError(u"SELECT RowId FROM t"));
    EXPECT_EQ("MaxColumnsInSelectExceeded", SqlError(u"SELECT a, b, c FROM t"));
    EXPECT_EQ("MaxTableNameLenExceeded", SqlError(u"SELECT a FROM abcd"));
    // The statement's length counts its characters, whatever their encoding.
    EXPECT_EQ("", SqlError(u"SELECT '\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9'"));
    // This text has 32 characters, two over the limit.
    EXPECT_EQ("MaxStatementLenExceeded", SqlError(u"SELECT a FROM t WHERE a = 123456"));
    // With limits off only the identifier length holds.
    EXPECT_EQ("", SqlError(u"SELECT RowId, b, c FROM abcdef WHERE a = 1234567890", true));
    // Set only now, because the statement before it uses RowId and abcdef, which are longer than
    // two characters. The limit must hold although limits are skipped in the call below.
    m_connection.SetUInt16(DSI_CONN_MAX_IDENTIFIER_LEN, 2);
    EXPECT_EQ("MaxIdentifierLenExceeded", SqlError(u"SELECT abc", true));
}

TEST_F(ParseStatementTest, LaterErrorReplacesEarlierAndClearsTheRoot)
{
    PSLimitChecker checker(&m_connection, true, false);
    // The builder is driven by hand here and never parses its text, so the node and the errors
    // below are the only things in it.
    PSParseTreeBuilder builder(&m_connection, checker, quarn_wstring(u"x"));
    PSParseNode* node = builder.BuildNullNode();
    builder.SetRootNode(node);
    builder.RecordError(quarn_wstring(u"syntax error"), 3);
    // The second error must replace message and position together; keeping 3 with "TopAndLimit"
    // would mark the wrong place.
    builder.RecordError(quarn_wstring(u"TopAndLimit"), 7);
    EXPECT_TRUE(builder.GetErrorData().m_isError);
    EXPECT_EQ("TopAndLimit", Narrow(builder.GetErrorData().m_message));
    EXPECT_EQ(7, builder.GetErrorData().m_position);

    // A node taken back leaves the collection; one never added is not found.
    EXPECT_EQ(1u, builder.GetNodeCount());
    // Ownership passes to taken, which keeps the node alive to the end of the test. The pointer is
    // therefore still valid when it is looked up again below, and the answer is null because the
    // builder no longer holds it.
    Quarn::Support::AutoPtr<PSParseNode> taken = builder.Remove(node);
    EXPECT_EQ(node, taken.Get());
    EXPECT_EQ(0u, builder.GetNodeCount());
    EXPECT_EQ(nullptr, builder.Remove(node));
}

TEST_F(ParseStatementTest, ScannerFaultBecomesAnEngineError)
{
    try
    {
        // The lambda states int as its type because its body only throws and has no return to
        // deduce one from.
        RunWithScannerFaultsAsEngineErrors([]() -> int { PSThrowScannerFault("flex scanner jammed"); });
        FAIL();
    }
    catch (const PSParserLogicException& e)
    {
        EXPECT_EQ("UknownParsingFailure", KeyOf(e));
        EXPECT_EQ(Quarn::Support::DIAG_GENERAL_ERROR, e.GetDiagState());
    }
}

TEST_F(ParseStatementTest, ConcurrentParsesGiveEqualTrees)
{
    const std::u16string statement = u"SELECT a + ?, 'b', 1.5e3 FROM t WHERE c = ?";
    // The temporary tree lives until the end of this full expression. Outline returns its own
    // string, so nothing refers to the tree afterwards.
    const std::string expected = Outline(Parse(statement)->GetRootNode());
    std::vector<std::thread> threads;
    // Four threads add to this counter, so it is atomic. It is compared once, after all of them
    // have been joined.
    std::atomic<int> mismatches(0);
    for (int t = 0; t < 4; ++t)
    {
        // The captures by reference stay valid because every thread is joined before the test
        // returns. The statement and the expected outline are only read.
        threads.emplace_back([&] {
            // Each thread has its own connection, since TestConnection has no locking. What the
            // 800 parses could still share lies in the parser itself.
            TestConnection connection;
            for (int i = 0; i < 200; ++i)
            {
                Quarn::Support::AutoPtr<PSRootParseNode> root =
                    ParseStatement(&connection, quarn_wstring(statement.c_str()), false);
                mismatches += (Outline(root->GetRootNode()) == expected) ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, mismatches.load());
}

/// How a text came out of one parse entry: its outline, or the key and
/// parameters of the error it raised.
template <typename Entry>
std::string OutcomeOf(Entry in_parse)
{
    // The "parser " and "sql " prefixes keep the two kinds of error apart, so two entries that
    // raise the same key through different exception types don't compare equal.
    try
    {
        return Outline(in_parse()->GetRootNode());
    }
    catch (const PSParserException& e)
    {
        // The parameters include the marked statement, so comparing outcomes also compares where
        // the error was placed.
        std::string outcome = "parser " + KeyOf(e);
        for (const std::string& parameter : ParametersOf(e))
        {
            outcome += " | " + parameter;
        }
        return outcome;
    }
    catch (const QRSqlErrorException& e)
    {
        return "sql " + KeyOf(e);
    }
}

TEST_F(ParseStatementTest, Utf8EntryGivesTheTreesAndErrorsOfTheWideEntry)
{
    // A literal past 64 KiB of mixed widths, a combining character at the end.
    std::u16string longLiteral;
    // Each round adds characters of 1, 2, 3 and 4 UTF-8 bytes, 10 in all, so 9,000 rounds give
    // 90,000 bytes against 45,000 UTF-16 units. Offsets counted in the wrong unit would soon drift
    // apart.
    for (int i = 0; i < 9000; ++i)
    {
        longLiteral += u"a\u00e9\u65e5\U0001F600";
    }
    longLiteral += u"e\u0301";
    // Accepted and rejected texts are mixed on purpose. The second one with the long literal fails
    // only behind it, so its marker depends on a position past 64 KiB.
    const std::u16string cases[] = {
        u"SELECT 'caf\u00e9', '\U0001F600\U00010348', c\u0301 FROM \"t\U0001F600\" WHERE \"x\"\"y\" = 'it''s'",
        u"SELECT {fn UCASE('\U0001F600')}, {d '2024-02-29'} FROM t WHERE a = ? AND b = ?",
        u"SELECT '" + longLiteral + u"' FROM t",
        u"SELECT '" + longLiteral + u"' FROM FROM t",
        u"SELECT \U0001F600 FROM",
        u"SELECT 'unterminated \U0001F600",
        u"",
    };
    for (const std::u16string& text : cases)
    {
        const quarn_wstring wide(text.c_str());
        const quarn_string utf8 = wide.GetAsAnsiString(Quarn::Support::ENC_UTF8);
        // The builder that converts the wide text itself is the reference.
        const std::string viaWide = OutcomeOf([&] {
            // Checker and builder end with the lambda, before OutcomeOf walks the result, so the
            // returned tree has to stand without them.
            PSLimitChecker checker(&m_connection, true, false);
            PSParseTreeBuilder builder(&m_connection, checker, wide);
            return builder.BuildParseTree();
        });
        const std::string viaUtf8 = OutcomeOf([&] { return ParseUtf8Statement(&m_connection, utf8, false); });
        // Only the first 80 bytes are printed on failure, since two of the texts exceed 90,000.
        EXPECT_EQ(viaWide, viaUtf8) << utf8.substr(0, 80);
        // Two empty outcomes would also be equal; this makes sure that there was something to
        // compare.
        EXPECT_FALSE(viaUtf8.empty());
    }
}

TEST_F(ParseStatementTest, Utf8EntryCountsTheLengthLimitInUtf16Units)
{
    struct Case
    {
        const char* m_utf8;
        quarn_size_t m_units;
    };
    // Sequences of one to three bytes count as one unit and those of four bytes as two, a
    // surrogate pair. The last case is 1 + 2 + 1 + 1 = 5. Its literal is split before b because b
    // is a hex digit and would be read as part of \x88.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},
        {"\xE6\x97\xA5", 1},
        {"\xF0\x9F\x98\x80", 2},
        {"e\xCC\x81", 2},
        {"a\xF0\x90\x8D\x88" "b\xEF\xBF\xBD", 5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_units, PSUtf16LengthOfUtf8(c.m_utf8)) << c.m_utf8;
        // The table could itself be wrong, so the count is also held against the length of the
        // string really converted to wide characters.
        EXPECT_EQ(static_cast<quarn_size_t>(quarn_wstring(c.m_utf8, QUARN_NTS, Quarn::Support::ENC_UTF8).GetLength()),
                  PSUtf16LengthOfUtf8(c.m_utf8));
    }

    // "SELECT '' FROM t" is 16 units; each character outside the basic plane
    // is two more.
    m_connection.SetUInt32(DSI_CONN_MAX_STATEMENT_LEN, 20);
    const auto limitOutcome = [&](const char* in_utf8) {
        return OutcomeOf([&] { return ParseUtf8Statement(&m_connection, in_utf8, false); });
    };
    // Two four-byte characters give 16 + 4 = 20 units, just within the limit, although the text
    // has 24 bytes. The x in the next statement makes 21. The last one has four three-byte
    // characters: 20 units again, in 28 bytes.
    EXPECT_EQ(std::string::npos, limitOutcome("SELECT '\xF0\x9F\x98\x80\xF0\x9F\x98\x80' FROM t").find("sql"));
    EXPECT_EQ("sql MaxStatementLenExceeded", limitOutcome("SELECT '\xF0\x9F\x98\x80\xF0\x9F\x98\x80x' FROM t"));
    EXPECT_EQ(std::string::npos, limitOutcome("SELECT '\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5' FROM t").find("sql"));
}
}
