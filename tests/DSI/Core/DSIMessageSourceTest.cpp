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
