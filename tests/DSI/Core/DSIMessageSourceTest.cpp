// Numbered-parameter substitution of the message source, and lookups
// through the message manager with and without parameters.
#include <gtest/gtest.h>

#include "DSI/Core/DSIMessageSource.h"
#include "DSITestObjects.h"
#include "MessageTestSupport.h"

namespace QuarnDsiCoreTest
{
    struct SubstitutionCase
    {
        const char16_t* m_text;
        std::vector<quarn_wstring> m_parameters;
        const char16_t* m_result;
        size_t m_warnings;
    };

    TEST(DSIMessageSourceTest, ParameterSubstitution)
    {
        const std::vector<quarn_wstring> ab{ quarn_wstring(u"A"), quarn_wstring(u"B") };
        const std::vector<quarn_wstring> a{ quarn_wstring(u"A") };
        const SubstitutionCase cases[] = {
            { u"x %1% y %2%", ab, u"x A y B", 0 },
            { u"%2%%1%", ab, u"BA", 0 },
            { u"100% sure %1%", ab, u"100% sure A", 1 },
            { u"%3%", ab, u"%3%", 3 },
            { u"%1% and %1%", ab, u"A and A", 2 },
            { u"no references", {}, u"no references", 0 },
            { u"no references", ab, u"no references", 2 },
            { u"50%", {}, u"50%", 0 },
            { u"%%", {}, u"%%", 0 },
            { u"%0%", a, u"%0%", 1 },
            { u"%-1%", {}, u"%-1%", 1 },
        };
        for (const SubstitutionCase& c : cases)
        {
            SCOPED_TRACE(N(quarn_wstring(c.m_text)));
            LineLogger log;
            EXPECT_EQ(quarn_wstring(c.m_result),
                      DSIMessageSource::GetParameterizedMessage(quarn_wstring(c.m_text), c.m_parameters, &log));
            EXPECT_EQ(c.m_warnings, log.Lines("WARNING").size());
        }
        LineLogger log;
        DSIMessageSource::GetParameterizedMessage(quarn_wstring(u"[Quarn][DSI] (40) %3%"), ab, &log);
        EXPECT_NE(std::string::npos, log.Lines("WARNING").at(0).find("index = 2 is out of range in error message "
                                                                     "[Quarn][DSI] (40)"));
        // Without a log the substitution still works.
        EXPECT_EQ(quarn_wstring(u"x A"), DSIMessageSource::GetParameterizedMessage(quarn_wstring(u"x %1%"), ab, nullptr));
    }

    // A message that would pass a client's 512-unit diagnostic buffer has
    // what it quotes cut: a long run of a node's error (the value or name
    // it quotes) before the node's words around it, the longest parameter
    // before a short one, each at a character boundary and marked.
    TEST(DSIMessageSourceTest, ALongQuotedTextIsCutAndTheWordsAroundItStay)
    {
        const quarn_wstring failed(u"[Quarn][ZizedovirIROZ] (101003) The query failed to execute (%3%): %2%");
        const auto repeat = [](const std::u16string& in_piece, size_t in_count) {
            std::u16string text;
            for (size_t i = 0; i < in_count; ++i)
            {
                text += in_piece;
            }
            return text;
        };
        struct Case
        {
            const char* m_what;
            std::u16string m_nodeText;
            std::u16string m_nodeWords;
        };
        const Case cases[] = {
            {"a value of 600 letters", u"Invalid STRING constant (" + repeat(u"v", 600) + u") for \"k\" of type int",
             u"for \"k\" of type int"},
            {"a column name of 2,000 letters", u"Undefined column name " + repeat(u"c", 2000) + u" in table ks.t",
             u" in table ks.t"},
            {"a name of 200 emoji", u"Undefined column name " + repeat(u"\U0001F600", 200) + u" in table ks.t",
             u" in table ks.t"},
            {"a value of 600 accented letters", u"Invalid STRING constant (" + repeat(u"\u00e9", 600) + u") for \"k\"",
             u") for \"k\""},
            // Cut once already: the new mark takes the old one's place.
            {"a host list cut before", u"Couldn't resolve any hostname: [\"" + repeat(u"\u00e9", 600) + u"...",
             u"\u00e9..."},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_what);
            const quarn_wstring message = DSIMessageSource::GetParameterizedMessage(
                failed, {quarn_wstring(u"ks"), quarn_wstring(c.m_nodeText.c_str()), quarn_wstring(u"SELECT 1")},
                nullptr);
            const std::string narrow = message.GetAsAnsiString(Quarn::Support::ENC_UTF8);
            EXPECT_LE(message.GetLength(), DSIMessageSource::MESSAGE_ROOM) << narrow;
            EXPECT_LE(static_cast<quarn_int32>(narrow.size()), DSIMessageSource::MESSAGE_ROOM) << narrow;
            EXPECT_EQ(0, narrow.find("[Quarn][ZizedovirIROZ] (101003) The query failed to execute (SELECT 1): "))
                << narrow;
            const std::string words = quarn_wstring(c.m_nodeWords.c_str()).GetAsAnsiString(Quarn::Support::ENC_UTF8);
            EXPECT_EQ(narrow.size() - words.size(), narrow.rfind(words)) << narrow;
            EXPECT_NE(std::string::npos, narrow.find("...")) << narrow;
            EXPECT_EQ(std::string::npos, narrow.find("....")) << narrow;
            // The value kept as much of itself as the room leaves.
            EXPECT_GT(narrow.size(), static_cast<size_t>(DSIMessageSource::MESSAGE_ROOM) - 8) << narrow;
        }

        // Two long names and a short one: the short one stays whole, the
        // long ones share the room.
        const quarn_wstring three = DSIMessageSource::GetParameterizedMessage(
            quarn_wstring(u"[Quarn][SQLEngine] (1) %1% and %2% but %3%."),
            {quarn_wstring(repeat(u"a", 600).c_str()), quarn_wstring(repeat(u"b", 900).c_str()), quarn_wstring(u"short")},
            nullptr);
        const std::string narrow = N(three);
        EXPECT_LE(three.GetLength(), DSIMessageSource::MESSAGE_ROOM);
        EXPECT_NE(std::string::npos, narrow.find(" but short.")) << narrow;
        const size_t as = narrow.find(" and ") - narrow.find("aaa");
        const size_t bs = narrow.find(" but ") - narrow.find("bbb");
        EXPECT_LE((as > bs) ? as - bs : bs - as, 1u) << narrow;
        // A message that fits is left alone.
        EXPECT_EQ(quarn_wstring(u"x A"), DSIMessageSource::GetParameterizedMessage(quarn_wstring(u"x %1%"),
                                                                                   {quarn_wstring(u"A")}, nullptr));
    }

    TEST(DSIMessageSourceTest, MissingMessagesKeepTheirReferences)
    {
        SharedPtr<DSIMessageSource> source(new DSIMessageSource(true));
        quarn_int32 nativeErrorCode = 0;
        const quarn_wstring text = source->LoadMessage("en-US", quarn_wstring(u"NoSuchKey%1%"), 9999,
                                                       { quarn_wstring(u"P") }, nativeErrorCode);
        EXPECT_EQ(-1, nativeErrorCode);
        EXPECT_NE(-1, text.Find(quarn_wstring(u"NoSuchKey%1%")));
        EXPECT_EQ(-1, source->GetNativeErrorCode(quarn_wstring(u"NoSuchKey"), 9999));
    }
}

namespace QuarnDsiCoreTest
{
    class DSIMessageSourceSettingsTest : public QuarnDsiTest::SettingsFolderTest
    {
    };

    // The first lookup loads the settings; the new message folder reloads
    // the manager in the middle of that lookup, whose reader must outlive it.
    TEST_F(DSIMessageSourceSettingsTest, SettingsLoadedDuringALookupReloadWithoutLosingItsReader)
    {
        Write("en-US/SQLEngineMessages.xml",
              "<Messages><Package ID=\"4\" DefaultComponent=\"SQLEngine\">"
              "<Error Key=\"A\" NativeErrorCode=\"7\">text of A</Error>"
              "</Package></Messages>");
        UseSettings("ERRORMESSAGESPATH=" + m_dir + "\n");
        SharedPtr<DSIMessageSource> source(new DSIMessageSource(true));
        quarn_int32 nativeErrorCode = 0;
        const quarn_wstring text = source->LoadMessage("en-US", quarn_wstring(u"A"), 4, nativeErrorCode);
        EXPECT_EQ("[Quarn][SQLEngine] (7) text of A", N(text));
        EXPECT_EQ(7, nativeErrorCode);
        // The reloaded manager answers from the same folder.
        EXPECT_EQ(7, source->GetNativeErrorCode(quarn_wstring(u"A"), 4));
    }
}
