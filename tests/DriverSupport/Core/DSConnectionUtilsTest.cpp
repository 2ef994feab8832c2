// The setting readers: order of the sources, aliases, booleans, product
// defaults, and the driver-wide table built from the machine-wide settings
// file and the driver's configuration file.
#include <gtest/gtest.h>

#include "DriverSupportTestObjects.h"
#include "DSI/Core/DSIException.h"

#include <unicode/locid.h>

namespace QuarnDriverSupportTest
{
    // Every test lays out its sources first (UseProduct, UseSettings, WriteMachineWide), sets
    // m_properties to say which of them take part, and then looks keys up, mostly through Read.
    // The result shows which source won.
    class DSConnectionUtilsTest : public DriverSupportTest
    {
    protected:
        /// Product values naming vendor V and driver D (machine-wide file
        /// root/etc/quarn/v.ini, section "D\Driver"), plus the extra elements.
        void UseProduct(const std::string& in_extra)
        {
            // The two names have to match WriteMachineWide: V gives the file name v.ini and D the
            // section D\Driver. With other names the machine-wide lines would not be found.
            UseProductValues("<vendor-name>V</vendor-name>\n<driver-name>D</driver-name>\n" + in_extra);
        }

        // Lines are given without a section header but with their own line ends, as in
        // "Both=machine\n".
        void WriteMachineWide(const std::string& in_lines)
        {
            Write("root/etc/quarn/v.ini", "[D\\Driver]\n" + in_lines);
            // The reset comes after the write, so that the next lookup builds the driver-wide
            // table from the new lines and not from an earlier state.
            DSConnectionUtils::ResetDriverWideSettingsForTesting();
        }

        /// The value read for the key, or "<none>".
        std::string Read(const char* in_key, const DSIConnSettingRequestMap& in_settings,
                         const DSSettingProperties& in_properties, LineLogger* in_log = nullptr)
        {
            quarn_wstring value(u"<untouched>");
            // The false says the key is not required, so a missing key is a return value here and
            // not an exception.
            if (!DSConnectionUtils::ReadSetting(W(in_key), in_settings, value, in_log, false, in_properties))
            {
                EXPECT_EQ("<untouched>", N(value));
                return "<none>";
            }
            return N(value);
        }

        // GoogleTest makes a new fixture for each test, so changes do not leak between tests.
        // Within one test they stay in force for all later reads.
        DSSettingProperties m_properties;
    };

    // The same machine-wide lines are read under three product settings: no switch, a switch of
    // "true" and a switch of "1". Only the last lets them in.
    TEST_F(DSConnectionUtilsTest, DriverWideConfigurationTakesPartOnlyWhenSwitchedOn)
    {
        // The key is in lower case here and asked for as "Both" below, so the lookup in the
        // connection settings must ignore case.
        const DSIConnSettingRequestMap settings = Settings({{"both", "connection"}});
        UseProduct("");
        WriteMachineWide("OnlyHere=machine\nBoth=machine\n");
        EXPECT_EQ("<none>", Read("OnlyHere", settings, m_properties));

        // "true" is not "1".
        UseProduct("<UseDriverWideConfigurations>true</UseDriverWideConfigurations>\n");
        // Written again although the lines are the same, because this also resets the table after
        // the product values changed.
        WriteMachineWide("OnlyHere=machine\nBoth=machine\n");
        EXPECT_FALSE(DSConnectionUtils::UseDriverWideConfigurations(false));
        EXPECT_EQ("<none>", Read("OnlyHere", settings, m_properties));

        UseProduct("<UseDriverWideConfigurations>1</UseDriverWideConfigurations>\n");
        WriteMachineWide("OnlyHere=machine\nBoth=machine\n");
        EXPECT_EQ("machine", Read("OnlyHere", settings, m_properties));
        // With both sources in play the connection's own value wins by default.
        EXPECT_EQ("connection", Read("Both", settings, m_properties));

        // Turns the order round: the driver-wide value now hides the one from the connection.
        m_properties.m_readDriverWideFirst = true;
        EXPECT_EQ("machine", Read("Both", settings, m_properties));
    }

    // Shared stands in both files and the other two keys in one each, which shows that the files
    // are merged key by key and one does not replace the other.
    TEST_F(DSConnectionUtilsTest, TheConfigurationFileWinsOverTheMachineWideFile)
    {
        UseProduct("");
        UseSettings("Shared=file\nFileOnly=file\n");
        WriteMachineWide("Shared=machine\nMachineOnly=machine\n");
        // Lets the driver-wide table take part for these reads without the product value that the
        // test above needs.
        m_properties.m_useDriverWideConfigurations = true;
        const DSIConnSettingRequestMap none;
        EXPECT_EQ("file", Read("shared", none, m_properties));
        EXPECT_EQ("file", Read("FileOnly", none, m_properties));
        EXPECT_EQ("machine", Read("MachineOnly", none, m_properties));
        // GetDriverWideSetting goes to the table directly, without connection settings or
        // properties, and hands back the given default for a key that is missing.
        EXPECT_EQ("file", N(DSConnectionUtils::GetDriverWideSetting(W("SHARED"), W("dflt"), false)));
        EXPECT_EQ("dflt", N(DSConnectionUtils::GetDriverWideSetting(W("Missing"), W("dflt"), true)));
        EXPECT_EQ(DSConnectionUtils::GetDriverWideSettings(false).size(),
                  DSConnectionUtils::GetDriverWideSettings(true).size());
    }

    TEST_F(DSConnectionUtilsTest, TurkicLocalesLookUpInTheFoldedOrder)
    {
        UseProduct("");
        UseSettings("issue=x\n");
        m_properties.m_useDriverWideConfigurations = true;
        // A copy, taken before the change, because ICU's default locale belongs to the whole
        // process and has to be put back for later tests.
        const icu::Locale original = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
        ASSERT_TRUE(U_SUCCESS(status));
        // Both results are taken while the Turkish locale is in force and checked only after the
        // old one is back.
        const bool isTurkic = DSConnectionUtils::IsTurkicLocale();
        const std::string value = Read("ISSUE", DSIConnSettingRequestMap(), m_properties);
        icu::Locale::setDefault(original, status);
        EXPECT_TRUE(isTurkic);
        EXPECT_FALSE(DSConnectionUtils::IsTurkicLocale());
        // A dotted capital I folds to i, so the key is found whatever the locale's own casing rules say.
        EXPECT_EQ("x", value);
    }

    // Port is set in the product values throughout, but counts only once m_productValueDefaults is
    // on, and then only if the connection does not name it.
    TEST_F(DSConnectionUtilsTest, ProductValuesAreTheLastDefault)
    {
        UseProduct("<Port>9000</Port>\n<Empty></Empty>\n");
        const DSIConnSettingRequestMap settings = Settings({{"Host", "h"}});
        EXPECT_EQ("<none>", Read("Port", settings, m_properties));
        m_properties.m_productValueDefaults = true;
        EXPECT_EQ("9000", Read("Port", settings, m_properties));
        // An element without text is still a value: the key is found and reads as empty.
        EXPECT_EQ("", Read("Empty", settings, m_properties));
        // The connection's 7 beats the product's 9000, again although the key is written in
        // another case.
        EXPECT_EQ("7", Read("Port", Settings({{"PORT", "7"}}), m_properties));
    }

    TEST_F(DSConnectionUtilsTest, AliasesAreTriedInOrderAndLogged)
    {
        // Z is a decoy. It can be reached from A only through B's own alias, so a result of "z"
        // would mean that aliases are followed further than one step.
        m_properties.m_aliases[W("A")] = {W("B"), W("C")};
        m_properties.m_aliases[W("B")] = {W("Z")};
        LineLogger log;
        // A and B are absent, so the search reaches C, the second alias, and returns "c".
        EXPECT_EQ("c", Read("A", Settings({{"C", "c"}, {"Z", "z"}}), m_properties, &log));
        const std::vector<std::string> lines = log.Lines("DEBUG");
        const std::vector<std::string> expected = {
            "Reading A from connection string/DSN.",
            "A not available from connection string/DSN. Trying the aliases if any.",
            "Attempting to read alias B of A from connection string/DSN.",
            "Attempting to read alias C of A from connection string/DSN.",
            "Successfully read alias C of A from connection string/DSN."};
        // The whole list is compared, so an additional DEBUG line or a changed order fails the
        // test as well as a changed text.
        EXPECT_EQ(expected, lines);

        // Aliases of aliases are not followed; a key without an entry says so.
        EXPECT_EQ("<none>", Read("A", Settings({{"Z", "z"}}), m_properties));
        // A second logger keeps the lines of this read apart from those of the first.
        LineLogger other;
        EXPECT_EQ("<none>", Read("Q", Settings({}), m_properties, &other));
        EXPECT_EQ("No alias available for Q.", other.Lines("DEBUG").back());
    }

    // Here the alias is passed as the last argument of ReadSetting and not through
    // m_properties.m_aliases, which stays empty.
    TEST_F(DSConnectionUtilsTest, TheSingleAliasOfReadSettingAndRequiredKeys)
    {
        const DSIConnSettingRequestMap settings = Settings({{"Old", "o"}});
        const quarn_wstring alias(u"Old");
        quarn_wstring value;
        // The key is required and missing, but the alias supplies it, so there is no error.
        EXPECT_TRUE(DSConnectionUtils::ReadSetting(W("New"), settings, value, nullptr, true, m_properties, &alias));
        EXPECT_EQ("o", N(value));
        const quarn_wstring missingAlias(u"Gone");
        try
        {
            DSConnectionUtils::ReadSetting(W("New"), settings, value, nullptr, true, m_properties, &missingAlias);
            FAIL() << "no error";
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_EQ("DSIReqSettingNotFound", N(e.GetLocalizableDiagnostic().GetMessageKey()));
            // The error names the key that was asked for, "New", and not the alias "Gone".
            ASSERT_EQ(1u, e.GetParameterTexts().size());
            EXPECT_EQ("New", N(e.GetParameterTexts()[0]));
        }
        // The same lookup with a key that is not required reports the miss by its return value
        // alone.
        EXPECT_FALSE(DSConnectionUtils::ReadSetting(W("New"), settings, value, nullptr, false, m_properties,
                                                    &missingAlias));
    }

    TEST_F(DSConnectionUtilsTest, BooleansAreOneOrTrue)
    {
        // Case does not matter but blanks do: "TRUE" is true, while " 1" and "true " are false
        // because the text is not trimmed.
        const struct
        {
            const char* m_text;
            bool m_expected;
        } cases[] = {{"1", true}, {"TRUE", true}, {"true", true}, {"0", false},
                     {"yes", false}, {"", false}, {" 1", false}, {"true ", false}};
        for (const auto& c : cases)
        {
            // Starts as the opposite of the expected result, so a call that never writes the value
            // fails in each case.
            bool value = !c.m_expected;
            // The return value says that the key was found, not what it holds: "yes" and "" return
            // true as well and set the value to false.
            EXPECT_TRUE(DSConnectionUtils::ReadBooleanSetting(W("Flag"), Settings({{"flag", c.m_text}}), value, false,
                                                              nullptr, m_properties));
            EXPECT_EQ(c.m_expected, value) << '"' << c.m_text << '"';
        }
        // For a missing key the caller's value must survive, which lets callers set their default
        // beforehand.
        bool untouched = true;
        EXPECT_FALSE(DSConnectionUtils::ReadBooleanSetting(W("Flag"), Settings({}), untouched, false, nullptr,
                                                           m_properties));
        EXPECT_TRUE(untouched);
    }
}
