// The scanner: tokens, values, columns, the keyword table and its checks.
#include "ParserTestSupport.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSKeywordTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace QuarnParserTest;

// Reduces scanned tokens to their codes in scan order, dropping values and columns, so that a
// whole split can be compared with one expected list. No tokens give an empty list.
std::vector<int> Codes(const std::vector<ScannedToken>& in_tokens)
{
    std::vector<int> codes;
    for (const ScannedToken& token : in_tokens)
    {
        codes.push_back(token.m_code);
    }
    return codes;
}

// GoogleTest builds a new fixture for each test, so limits that one test sets on the connection do
// not carry over to the next.
class PSLexerTest : public ::testing::Test
{
protected:
    // Leaves ScanAll's last argument at its default; the test for disabled escapes calls ScanAll
    // itself to pass false.
    std::vector<ScannedToken> Scan(const std::string& in_statement) { return ScanAll(m_connection, in_statement); }

    /// The single token of a text, with its value.
    ScannedToken One(const std::string& in_text)
    {
        const std::vector<ScannedToken> tokens = Scan(in_text);
        EXPECT_EQ(1u, tokens.size()) << in_text;
        return tokens.empty() ? ScannedToken{0, std::nullopt, 0, 0} : tokens[0];
    }

    TestConnection m_connection;
};

TEST_F(PSLexerTest, SingleTokensAndTheirValues)
{
    struct Case
    {
        const char* m_text;
        int m_code;
        const char* m_value; // null: no value
    };
    // The rows come in pairs around a boundary. 9223372036854775807, the largest signed 64-bit
    // value, is still TOK_USINT_LIT and the next number is TOK_DECNUM_LIT; the long run of zeros
    // ending in 1 is TOK_DECNUM_LIT too, so a small value alone does not make an integer token.
    // Character literals keep their outer quotes while a doubled inner quote becomes one, whereas
    // quoted names lose their delimiters: "a""b" yields a"b.
    const Case cases[] = {
        {"select", TOK_SELECT, nullptr},
        {"SeLeCt", TOK_SELECT, nullptr},
        {"Count", TOK_COUNT, "Count"},
        {"year", TOK_YEAR, "year"},
        {"stddev_pop", TOK_STDDEV_POP, nullptr},
        {"sElEcTx", TOK_IDENTIFIER, "sElEcTx"},
        {"_a1", TOK_IDENTIFIER, "_a1"},
        {"\xC3\xA9t\xC3\xA9", TOK_IDENTIFIER, "\xC3\xA9t\xC3\xA9"},
        {"9223372036854775807", TOK_USINT_LIT, "9223372036854775807"},
        {"9223372036854775808", TOK_DECNUM_LIT, "9223372036854775808"},
        {"00000000000000000001", TOK_DECNUM_LIT, "00000000000000000001"},
        {"0x1F", TOK_HEX_LIT, "0x1F"},
        {"0X", TOK_HEX_LIT, "0X"},
        {"1e5", TOK_APPROX_NUM_LIT, "1e5"},
        {"1.5E-3", TOK_APPROX_NUM_LIT, "1.5E-3"},
        {".5e+2", TOK_APPROX_NUM_LIT, ".5e+2"},
        {"1.", TOK_DECNUM_LIT, "1."},
        {".25", TOK_DECNUM_LIT, ".25"},
        {"'it''s'", TOK_CHAR_STR_LIT, "'it's'"},
        {"''", TOK_CHAR_STR_LIT, "''"},
        {"'a\nb'", TOK_CHAR_STR_LIT, "'a\nb'"},
        {"\"a\"\"b\"", TOK_QIDENTIFIER, "a\"b"},
        {"\"\"\"\"", TOK_QIDENTIFIER, "\""},
        {"[a]]b]", TOK_QIDENTIFIER, "a]b"},
        {"[a[[b]", TOK_QIDENTIFIER, "a[b"},
        {"`a``b`", TOK_QIDENTIFIER, "a`b"},
        {"sql_tsi_day", TOK_TSIDATATYPE, "sql_tsi_day"},
        {"SQL_TSI_FRAC_SECOND", TOK_TSIDATATYPE, "SQL_TSI_FRAC_SECOND"},
        {"SQL_TSI_X1", TOK_IDENTIFIER, "SQL_TSI_X1"},
        {"not  \n like", TOK_NOTLIKE, nullptr},
        {"<=", TOK_LE, nullptr},
        {"<>", TOK_NE, nullptr},
        {"!=", TOK_NE, nullptr},
        {"=", TOK_EQ, nullptr},
        {"||", TOK_CONCAT, nullptr},
        {"--(*", TOK_SVBEGIN, nullptr},
        {"*)--", TOK_SVEND, nullptr},
        {";", TOK_SEMICOLON, nullptr},
        {"\\", '\\', nullptr},
        {"[", '[', nullptr},
        {"\"", '"', nullptr},
        {"{", '{', nullptr},
        {":", ':', nullptr},
        {"\x8D(", TOK_IDENTIFIER, nullptr},
    };
    for (const Case& c : cases)
    {
        // A row checks its first token and ignores later ones. The assertion on emptiness has to
        // stop the test before tokens[0] is read.
        const std::vector<ScannedToken> tokens = Scan(c.m_text);
        ASSERT_FALSE(tokens.empty()) << c.m_text;
        EXPECT_EQ(c.m_code, tokens[0].m_code) << c.m_text;
        if (c.m_value)
        {
            EXPECT_EQ(std::optional<std::string>(c.m_value), tokens[0].m_value) << c.m_text;
        }
        else if (TOK_IDENTIFIER != c.m_code)
        {
            // Identifier rows with a null m_value skip the value check altogether, as the \x8D row
            // does; for other codes null means that the token must carry no value.
            EXPECT_FALSE(tokens[0].m_value.has_value()) << c.m_text;
        }
    }
}

TEST_F(PSLexerTest, LongestMatchSplits)
{
    // Unlike the single-token cases, m_codes is the complete list, so an extra or missing token
    // fails the row.
    struct Case
    {
        const char* m_text;
        std::vector<int> m_codes;
    };
    // When the longer form does not complete, the scanner keeps the part that matched and goes on
    // from there: "1e" has no exponent digits and gives the number 1 and the name e, and "[a[b]"
    // gives a bare '[', the name a and the quoted name b. NOT LIKE needs no word end, so "not
    // likewise" leaves "wise" as a name. The literal "\x8D" "a" is written in two pieces because a
    // hex escape would otherwise take the a as another digit.
    const Case cases[] = {
        {"not likewise", {TOK_NOTLIKE, TOK_IDENTIFIER}},
        {"00x1", {TOK_USINT_LIT, TOK_IDENTIFIER}},
        {"1e", {TOK_USINT_LIT, TOK_IDENTIFIER}},
        {"'abc", {TOK_INVALID_CHAR, TOK_IDENTIFIER}},
        {"[a[b]", {'[', TOK_IDENTIFIER, TOK_QIDENTIFIER}},
        {"a -- c\nb", {TOK_IDENTIFIER, TOK_IDENTIFIER}},
        {"a ## c\nb", {TOK_IDENTIFIER, TOK_IDENTIFIER}},
        {"a/*x*/b", {TOK_IDENTIFIER, TOK_IDENTIFIER}},
        {"a /* never closed", {TOK_IDENTIFIER}},
        {"--(x\nb", {TOK_IDENTIFIER}},
        {"a\fb\vc", {TOK_IDENTIFIER, TOK_INVALID_CHAR, TOK_IDENTIFIER, TOK_INVALID_CHAR, TOK_IDENTIFIER}},
        {"! # $ % & @ ^ ~ | `", {TOK_INVALID_CHAR, TOK_INVALID_CHAR, TOK_INVALID_CHAR, TOK_INVALID_CHAR, TOK_INVALID_CHAR,
                                 TOK_INVALID_CHAR, TOK_INVALID_CHAR, TOK_INVALID_CHAR, TOK_INVALID_CHAR, TOK_INVALID_CHAR}},
        {"\x8D" "a", {TOK_IDENTIFIER}},
        {"a \x8D b", {TOK_IDENTIFIER, TOK_IDENTIFIER}},
        {"a\x8D", {TOK_IDENTIFIER}},
        {"*,?()+-/.", {'*', ',', '?', '(', ')', '+', '-', '/', '.'}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_codes, Codes(Scan(c.m_text))) << c.m_text;
    }
    // A NUL byte is an invalid character outside comments and skipped inside them.
    EXPECT_EQ((std::vector<int>{TOK_IDENTIFIER, TOK_INVALID_CHAR, TOK_IDENTIFIER}),
              Codes(Scan(std::string("a\0b", 3))));
    // The explicit length of 7 is needed because a std::string built from the bare literal would
    // end at the NUL.
    EXPECT_EQ((std::vector<int>{TOK_IDENTIFIER, TOK_IDENTIFIER}), Codes(Scan(std::string("a/*\0*/b", 7))));
    // A NUL also keeps a quoted literal from matching: the opening quote, the NUL and the closing
    // quote each come out as an invalid character, with the name a between the first two.
    EXPECT_EQ((std::vector<int>{TOK_INVALID_CHAR, TOK_IDENTIFIER, TOK_INVALID_CHAR, TOK_INVALID_CHAR}),
              Codes(Scan(std::string("'a\0'", 4))));
}

TEST_F(PSLexerTest, ColumnsCountBytesIncludingComments)
{
    // Columns start at 2, so a token's byte offset is its column minus 2, and the last column is
    // that of its last byte: SELECT covers offsets 0 to 5 and columns 2 to 7.
    const std::vector<ScannedToken> select = Scan("SELECT");
    ASSERT_EQ(1u, select.size());
    EXPECT_EQ(2, select[0].m_firstColumn);
    EXPECT_EQ(7, select[0].m_lastColumn);

    // The comment's bytes count, so that columns stay offsets into the text.
    const std::vector<ScannedToken> tokens = Scan("a/*xy*/b -- z\n\xC3\xA9");
    // In this text b stands at offset 7, hence column 9. The two bytes of the final letter are
    // offsets 14 and 15, so its last column is 17 although it is one character.
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ(2, tokens[0].m_lastColumn);
    EXPECT_EQ(9, tokens[1].m_firstColumn);
    EXPECT_EQ(9, tokens[1].m_lastColumn);
    EXPECT_EQ(17, tokens[2].m_lastColumn);
}

TEST_F(PSLexerTest, EndOfInputRepeats)
{
    PSLimitChecker checker(&m_connection, true, false);
    PSParseTreeBuilder builder(&m_connection, checker, quarn_wstring(u""));
    // The scanner reads the text set here, not the statement given to the builder's constructor,
    // which is empty in this test.
    builder.GetLexer().SetStringToParse("a");
    PSParseLocation location = {1, 1, 1, 1};
    PSSemanticValue value;
    void* scanner = builder.GetLexer().GetScanner();
    EXPECT_EQ(TOK_IDENTIFIER, PSScanToken(&value, &location, scanner, &builder));
    EXPECT_EQ(0, PSScanToken(&value, &location, scanner, &builder));
    EXPECT_EQ(0, PSScanToken(&value, &location, scanner, &builder));
}

TEST_F(PSLexerTest, ValuesStayValidForTheWholeParse)
{
    // The parser reads a token's value after it has read the next token.
    PSLimitChecker checker(&m_connection, true, false);
    PSParseTreeBuilder builder(&m_connection, checker, quarn_wstring(u""));
    builder.GetLexer().SetStringToParse("'abc' \"q\" name 'x''y' 12");
    PSParseLocation location = {1, 1, 1, 1};
    std::vector<const char*> values;
    PSSemanticValue value;
    // Both the end of input, 0, and a negative code would end this loop.
    while (PSScanToken(&value, &location, builder.GetLexer().GetScanner(), &builder) > 0)
    {
        // The pointers are stored without copying the text and compared after the loop. A scanner
        // that reused one buffer would make earlier entries show later text.
        values.push_back(value.m_text);
    }
    ASSERT_EQ(5u, values.size());
    EXPECT_STREQ("'abc'", values[0]);
    EXPECT_STREQ("q", values[1]);
    EXPECT_STREQ("name", values[2]);
    EXPECT_STREQ("'x'y'", values[3]);
    EXPECT_STREQ("12", values[4]);
}

TEST_F(PSLexerTest, DisabledEscapesCutTheStatement)
{
    // With escapes disabled, the opening "{" or "--(*" ends the list with -2 and nothing after it
    // is returned. The closing forms alone are still ordinary tokens, as the last check shows.
    EXPECT_EQ((std::vector<int>{TOK_SELECT, -2}), Codes(ScanAll(m_connection, "SELECT {fn x}", false)));
    EXPECT_EQ((std::vector<int>{TOK_SELECT, -2}), Codes(ScanAll(m_connection, "SELECT --(* x *)--", false)));
    EXPECT_EQ((std::vector<int>{'}', TOK_SVEND}), Codes(ScanAll(m_connection, "} *)--", false)));
}

TEST_F(PSLexerTest, UnknownIntervalTypeWordIsAnSqlError)
{
    // The prefix followed by letters that form no known interval type is an error, as is the bare
    // prefix; it does not fall back to a name, as SQL_TSI_X1 does in the single-token cases. The
    // reported parameter keeps the letter case of the statement.
    for (const char* text : {"SQL_TSI_FOO", "SQL_TSI_", "sql_tsi_dayz"})
    {
        try
        {
            Scan(text);
            ADD_FAILURE() << text;
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ("InvalidSqlDataTypeSpecified", KeyOf(e));
            EXPECT_EQ(std::vector<std::string>{text}, ParametersOf(e));
        }
    }
}

TEST_F(PSLexerTest, AnEmptyQuotedNameIsTheStatementsMistake)
{
    for (const char* text : {"\"\"", "[]", "``", "SELECT a AS \"\" FROM t"})
    {
        try
        {
            Scan(text);
            ADD_FAILURE() << text;
        }
        catch (const QRSqlEngineException& e)
        {
            EXPECT_EQ("EmptyQuotedIdentifier", KeyOf(e)) << text;
            // The diagnostic state matters beyond this test: Outcome in GrammarTestSupport.h
            // labels a general error "engine" and other states "sql", so this state keeps the
            // mistake out of the internal failures.
            EXPECT_EQ(Quarn::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState()) << text;
            // Takes the two characters from the first opening delimiter on, so the long statement
            // expects just the pair of double quotes as its parameter.
            const std::string quoted = std::string(text).substr(std::string(text).find_first_of("\"[`"), 2);
            EXPECT_EQ(std::vector<std::string>{quoted}, ParametersOf(e)) << text;
        }
    }
}

TEST_F(PSLexerTest, IdentifierAndLiteralLimitsCountCharacters)
{
    m_connection.SetUInt16(DSI::DSI_CONN_MAX_IDENTIFIER_LEN, 3);
    m_connection.SetUInt32(DSI::DSI_CONN_MAX_CHAR_LITERAL_LEN, 3);
    // Three characters each (and a keyword), though more bytes, quotes and escapes.
    EXPECT_EQ(4u, Scan("\xC3\xA9\xC3\xA9\xC3\xA9 \"a\"\"b\" 'a''b' sum").size());
    // Each text is over the limit of 3. The last literal has four characters between its quotes,
    // a, b, é and d, in five bytes; its parameter includes the quotes although they are not
    // counted. COLUMNS is measured because the scanner hands its text on, as a name may need it.
    const struct
    {
        const char* m_text;
        const char* m_key;
        const char* m_parameter;
    } cases[] = {
        {"abcd", "MaxIdentifierLenExceeded", "abcd"},
        {"\"abcd\"", "MaxIdentifierLenExceeded", "abcd"},
        {"COLUMNS", "MaxIdentifierLenExceeded", "COLUMNS"},
        {"'ab\xC3\xA9" "d'", "MaxCharLiteralLenExceeded", "'ab\xC3\xA9" "d'"},
    };
    for (const auto& c : cases)
    {
        // The call must throw; reaching ADD_FAILURE means that the limit was not applied.
        try
        {
            Scan(c.m_text);
            ADD_FAILURE() << c.m_text;
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ(c.m_key, KeyOf(e));
            EXPECT_EQ((std::vector<std::string>{c.m_parameter, "3"}), ParametersOf(e));
        }
    }
    // Keywords without text are not names and are never measured.
    EXPECT_EQ(1u, Scan("SELECT").size());
}

TEST(PSKeywordTableTest, FastLookupPicksTheSameEntry)
{
    std::size_t count = 0;
    const PSKeyword* keywords = PSGetKeywords(count);
    // PSKeywordAsNameTest asserts the same size, so a change to the table has to update both
    // tests.
    ASSERT_EQ(140u, count);
    // The expected total of 45 is the 37 relaxed words listed in PSKeywordAsNameTest plus the two
    // groups of four named below.
    std::size_t carrying = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string word = keywords[i].m_word;
        carrying += keywords[i].m_carriesText ? 1 : 0;
        std::string lower = word;
        for (char& c : lower)
        {
            // The cast to unsigned char is required because std::tolower is undefined for negative
            // values other than EOF.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // The linear search serves as the reference. The last two texts are one character too long
        // and one too short, where a fast lookup is most likely to differ; they are compared with
        // the reference and not with null, since a shortened word may itself be a keyword.
        for (const std::string& text : {word, lower, lower + "x", word.substr(0, word.size() - 1)})
        {
            EXPECT_EQ(PSFindKeywordLinear(text.data(), text.size()), PSFindKeyword(text.data(), text.size())) << text;
        }
        EXPECT_EQ(&keywords[i], PSFindKeyword(lower.data(), lower.size()));
        if (i > 0)
        {
            // Strictly ascending order also rules out duplicate words.
            EXPECT_LT(std::string(keywords[i - 1].m_word), word);
        }
    }
    // The words that may be names: the relaxed words, PIVOT, UNPIVOT, LIMIT,
    // RECURSIVE and the four unrestricted words.
    EXPECT_EQ(45u, carrying);
    // Only ASCII letters fold: the Turkish dotless i or a Kelvin sign is no keyword.
    EXPECT_EQ(nullptr, PSFindKeyword("jo\xC4\xB1n", 5));
    // The length counts bytes: the dotless i takes two, so this four-letter word has 5.
    EXPECT_EQ(nullptr, PSFindKeywordLinear("jo\xC4\xB1n", 5));
    EXPECT_EQ(nullptr, PSFindKeyword("current_timestampx", 18));
}
}
