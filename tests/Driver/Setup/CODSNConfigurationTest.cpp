// The driver's DSN: its 26 defaults in their order, the accessors of every
// key, and the Turkic-safe lookup of its keys.
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "../../DriverSupport/DSNSetupTestObjects.h"
#include "Setup/CODSNConfiguration.h"

namespace QuarnDriverSetupTest
{
    using namespace QuarnDriverSupportTest;
    using Quarn::ZizedovirIROZ::CODSNConfiguration;

    class CODSNConfigurationTest : public DSNSetupTest
    {
    };

    TEST_F(CODSNConfigurationTest, ANewDSNGetsTheTwentySixDefaultsInOrder)
    {
        CODSNConfiguration configuration(W("D"), nullptr, DS_REQUEST_ADD);
        // Compared by position below, so moving an entry fails the test even if its value is
        // unchanged.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"Host", "<your_cassandra_server>"},
            {"Port", "9042"},
            {"UID", ""},
            {"DefaultKeyspace", ""},
            {"UseSqlWVarchar", "0"},
            {"ForceInPredPassdown", "0"},
            {"BinaryColumnLength", "4000"},
            {"StringColumnLength", "4000"},
            {"TunableConsistency", "1"},
            {"QueryMode", "2"},
            // Passwords are protected for the current user unless the user chooses otherwise.
            {"AuthPasswordEncryptionMode", "0"},
            {"EncryptionKeyFileMode", "0"},
            {"SSLMode", "0"},
            {"LoadBalancingPolicy", "0"},
            {"EnablePaging", "1"},
            {"EnableTokenAware", "1"},
            {"EnableLatencyAware", "0"},
            // A DSN differs from a bare connection here on purpose.
            {"EnableNullInsert", "1"},
            {"UseSslIdentityCheck", "1"},
            {"BlacklistDatacenterFilteringHosts", ""},
            {"BlacklistFilteringHosts", ""},
            {"WhitelistDatacenterFilteringHosts", ""},
            {"WhitelistFilteringHosts", ""},
            {"PasswordEncrypted", "false"},
            {"SSLKeyFilePasswordEncrypted", "false"},
            {"SecureConnectionBundlePath", ""},
        };
        const DSDefaultSettings defaults = configuration.GetDefaultSettings();
        // Has to stop the test on a mismatch, since the loop runs to the size of the actual list
        // and would index past the end of the expected one if that were longer.
        ASSERT_EQ(26u, defaults.size());
        for (std::size_t i = 0; i < defaults.size(); ++i)
        {
            // A wrong key is reported with its position, a wrong value with the name of the key
            // expected there.
            EXPECT_EQ(expected[i].first, N(defaults[i].first)) << i;
            EXPECT_EQ(expected[i].second, N(defaults[i].second)) << expected[i].first;
        }

        // A driver-wide value replaces a default of a new DSN.
        WriteMachineWide("Port=9999\n");
        // Loading comes after the driver-wide value is written, so Port becomes 9999 instead of
        // 9042, while Host, which has no such value, keeps its default.
        configuration.LoadDefaults();
        EXPECT_EQ("9999", N(configuration.GetPort()));
        EXPECT_EQ("<your_cassandra_server>", N(configuration.GetHost()));
        // AuthMech is not among the defaults, so it reads as empty even after loading.
        EXPECT_EQ("", N(configuration.GetAuthMech()));
        EXPECT_EQ("D", N(configuration.Get(u"Driver")));
    }

    TEST_F(CODSNConfigurationTest, AccessorsReadAbsentKeysAsEmptyAndStoreFlagsAsText)
    {
        // No driver name is given here and no defaults are loaded, so the keys start out absent.
        // With false as the last argument the DSN reads as not editable.
        CODSNConfiguration configuration(nullptr, DS_REQUEST_PROMPT, false);
        EXPECT_EQ("", N(configuration.GetRowsPerPage()));
        EXPECT_FALSE(configuration.IsEditable());
        // Flags are kept as the words "true" and "false", the same form the defaults use.
        configuration.SetPasswordEncrypted(true);
        EXPECT_EQ("true", N(configuration.GetPasswordEncrypted()));
        configuration.SetSSLKeyFilePasswordEncrypted(false);
        EXPECT_EQ("false", N(configuration.GetSSLKeyFilePasswordEncrypted()));
        configuration.SetAuthKeyFilePasswordEncryptionMode(W("1"));
        // Reading by the literal key pins the name under which the accessor stores its value.
        EXPECT_EQ("1", N(configuration.Get(u"AuthKeyFilePasswordEncryptionMode")));
        configuration.SetKeyFilePasswordText(W("k"));
        EXPECT_EQ("k", N(configuration.GetKeyFilePasswordText()));
        // The key file password text can be read back through its accessor but does not appear as
        // a key of the DSN.
        EXPECT_FALSE(configuration.Has(u"KeyFilePasswordText"));
    }

    // Turkish casing pairs "i" with a dotted capital and "I" with a dotless small letter. A key
    // comparison that followed the locale would therefore not match "uid" with "UID".
    TEST_F(CODSNConfigurationTest, UnderATurkishLocaleALowerCaseKeyIsFound)
    {
        // The ICU default locale is shared by the whole process, so it is saved here and put back
        // at the end for the tests that follow.
        const icu::Locale saved = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
        ASSERT_TRUE(U_SUCCESS(status));
        {
            CODSNConfiguration configuration(W("D"), nullptr, DS_REQUEST_CONFIGURE);
            // Stored under the lower-case key and read back through GetUID. The value also holds a
            // letter outside ASCII, which must come back unchanged.
            configuration.Set(u"uid", W("ayşe"));
            configuration.Set(u"Description", W("d"));
            EXPECT_EQ("ayşe", N(configuration.GetUID()));
            EXPECT_EQ("d", N(configuration.GetDescription()));
        }
        // ICU functions do nothing when handed a failed status. The assertion above guarantees
        // that it still holds a success here, so the restore takes effect.
        icu::Locale::setDefault(saved, status);
    }
}
