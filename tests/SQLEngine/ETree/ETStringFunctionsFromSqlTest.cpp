// Every character function from SQL text over a narrow column, a wide column
// and a literal of the same text (beyond ASCII): each form gives the same
// characters, whatever encoding its result is delivered in. SPACE's result
// is wide text, so it is checked alone, beside a narrow and a wide value.
#include "ETSqlRunSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace QuarnSqlRunTest
{
namespace
{
    /// G r ö ß e, a blank, U+65E5: seven characters, two of them two bytes
    /// in UTF-8 and one three bytes.
    const std::string TEXT = "Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5";

    class ETStringFunctionsFromSqlTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            const std::u16string wide = quarn_wstring(TEXT.data(), static_cast<quarn_int32>(TEXT.size()), Support::ENC_UTF8)
                                            .GetAsPlatformWString();
            AddTable(u"ST", {{u"N", SQL_VARCHAR}, {u"W", SQL_WVARCHAR}},
                     {{std::string(TEXT), std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)}});
        }

        /// Every column of the single row as text: character values decoded
        /// from their own encoding to UTF-8, integers in decimal.
        std::vector<std::string> Row(const std::u16string& in_sql)
        {
            AutoPtr<ETStatement> tree = Materialize(Build(in_sql.c_str()));
            ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
            root->Open(ETRelationalExpr::Context());
            std::vector<std::string> values;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            EXPECT_TRUE(root->Move(next));
            for (quarn_uint16 c = 0; c < root->GetColumnCount(); ++c)
            {
                Support::SqlTypeMetadata* type = root->GetColumn(c)->GetMetadata();
                ETDataRequest request(type, false);
                request.SetMaxSize(-1);
                Support::SqlData* data = request.GetSqlData();
                data->SetNull(false);
                root->RetrieveData(c, request);
                if (data->IsNull())
                {
                    values.push_back("NULL");
                }
                else if (type->IsCharacterType() || type->IsWideCharacterType())
                {
                    values.push_back(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()),
                                                   type->GetEncoding())
                                         .GetAsAnsiString(Support::ENC_UTF8));
                }
                else
                {
                    EXPECT_EQ(SQL_INTEGER, type->GetSqlType());
                    values.push_back(std::to_string(*static_cast<const quarn_int32*>(data->GetBuffer())));
                }
            }
            EXPECT_FALSE(root->Move(next));
            root->Close();
            return values;
        }

        static std::u16string Utf16(const std::string& in_utf8)
        {
            return quarn_wstring(in_utf8.data(), static_cast<quarn_int32>(in_utf8.size()), Support::ENC_UTF8)
                .GetAsPlatformWString();
        }
    };

    TEST_F(ETStringFunctionsFromSqlTest, EveryFunctionGivesTheSameCharactersOverNarrowWideAndLiteralText)
    {
        struct Case
        {
            std::string m_expression; // $ stands for the text argument
            std::string m_expected;
        };
        const Case cases[] = {
            {"ASCII($)", "71"},
            {"CONCAT($, 'x')", TEXT + "x"},
            {"CONCAT('\xC3\xA9', $)", "\xC3\xA9" + TEXT},
            {"CONCAT($, $)", TEXT + TEXT},
            {"LCASE($)", "gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5"},
            {"LOWER($)", "gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5"},
            {"UCASE($)", "GR\xC3\x96SSE \xE6\x97\xA5"},
            {"UPPER($)", "GR\xC3\x96SSE \xE6\x97\xA5"},
            {"LENGTH($)", "7"},
            {"LENGTH(CONCAT($, '  '))", "7"},
            {"LTRIM(CONCAT('  ', $))", TEXT},
            {"RTRIM(CONCAT($, '  '))", TEXT},
            {"REPEAT($, 2)", TEXT + TEXT},
            {"REPEAT($, 0)", ""},
            {"CONCAT(SPACE(2), $)", "  " + TEXT},
            {"CONCAT($, SPACE(1))", TEXT + " "},
            {"LEFT($, 3)", "Gr\xC3\xB6"},
            {"RIGHT($, 2)", " \xE6\x97\xA5"},
            {"SUBSTRING($, 4)", "\xC3\x9F" "e \xE6\x97\xA5"},
            {"SUBSTRING($, 2, 3)", "r\xC3\xB6\xC3\x9F"},
            {"LOCATE('\xC3\x9F', $)", "4"},
            {"LOCATE('\xE6\x97\xA5', $, 2)", "7"},
            {"LOCATE('x', $)", "0"},
            // An empty text, in the form of the argument, is found at the
            // start, and nowhere past the end (seven characters).
            {"LOCATE('', $)", "1"},
            {"LOCATE(LEFT($, 0), 'abc')", "1"},
            {"LOCATE(LEFT($, 0), 'abc', 2)", "2"},
            {"LOCATE(LEFT($, 0), $, 0)", "1"},
            {"LOCATE(LEFT($, 0), $, 8)", "8"},
            {"LOCATE(LEFT($, 0), $, 9)", "0"},
            {"LOCATE(LEFT($, 0), LEFT($, 0))", "1"},
            {"INSERT($, 2, 3, 'xy')", "Gxye \xE6\x97\xA5"},
            {"REPLACE($, '\xC3\x9F', 'ss')", "Gr\xC3\xB6sse \xE6\x97\xA5"},
            {"SOUNDEX(LEFT($, 2))", "G600"},
        };
        const std::pair<const char*, std::string> arguments[] = {
            {"narrow column", "N"}, {"wide column", "W"}, {"literal", "'" + TEXT + "'"}};
        for (const Case& c : cases)
        {
            for (const auto& argument : arguments)
            {
                std::string expression = c.m_expression;
                for (size_t at = expression.find('$'); std::string::npos != at; at = expression.find('$', at))
                {
                    expression.replace(at, 1, argument.second);
                    at += argument.second.size();
                }
                const std::string sql = "SELECT " + expression + " FROM ST";
                EXPECT_EQ(std::vector<std::string>{c.m_expected}, Row(Utf16(sql))) << sql << " over the " << argument.first;
            }
        }
    }

    TEST_F(ETStringFunctionsFromSqlTest, SpaceIsWideTextBesideNarrowAndWideColumns)
    {
        // The statement that once ended the process: SPACE made its spaces
        // through a conversion that takes only narrow encodings.
        EXPECT_EQ((std::vector<std::string>{TEXT + TEXT, "   ", "  " + TEXT}),
                  Row(Utf16("SELECT REPEAT(N, 2), SPACE(3), CONCAT(SPACE(2), N) FROM ST")));
        EXPECT_EQ((std::vector<std::string>{TEXT + TEXT, "   ", "  " + TEXT}),
                  Row(Utf16("SELECT REPEAT(W, 2), SPACE(3), CONCAT(SPACE(2), W) FROM ST")));
        // Counts are clamped to 0 ... 255 spaces.
        EXPECT_EQ((std::vector<std::string>{"", std::string(255, ' '), "0"}),
                  Row(Utf16("SELECT SPACE(-1), SPACE(300), LENGTH(SPACE(5)) FROM ST")));
    }

    TEST_F(ETStringFunctionsFromSqlTest, NumbersDatesAndBinariesTakeTheCharactersTheyNeedAsText)
    {
        // REPLACE over a number became wide text read by the narrow form up
        // to its first zero byte: one character of each argument.
        EXPECT_EQ((std::vector<std::string>{"a42c", "12x45", "9007199254740993", "2024-02-29"}),
                  Row(Utf16("SELECT REPLACE('abc', 'b', 42), REPLACE(12345, '3', 'x'), "
                            "REPLACE('abc', 'abc', 9007199254740993), REPLACE({d '2024-02-29'}, 'x', 'y') FROM ST")));
        // CONCAT counts a binary value with its hexadecimal text, two
        // characters a byte, as it answers it.
        AutoPtr<ETStatement> tree = Materialize(Build(u"SELECT CONCAT('abc', 0xCAFE) FROM ST"));
        ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
        EXPECT_EQ(7u, root->GetColumn(0)->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ((std::vector<std::string>{"abcCAFE"}), Row(u"SELECT CONCAT('abc', 0xCAFE) FROM ST"));
    }
}
}
