// The advanced and SSL option dialogs worked as a user would: how stored
// numbers are shown and clamped, the consistency codes, paging, the
// separator, the SSL modes a mechanism allows, and the key-file password.
#include <gtest/gtest.h>

#include "../../DriverSupport/DSNSetupTestObjects.h"
#include "Core/DSI/COTextConstants.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "Setup/COAdvancedDialog.h"
#include "Setup/COSSLDialog.h"
#include "Setup/COSetupChoices.h"

namespace QuarnDriverSetupTest
{
    using namespace QuarnDriverSupportTest;
    using namespace Quarn::ZizedovirIROZ;
    typedef COAdvancedDialog A;
    typedef COSSLDialog S;

    class COOptionDialogsTest : public DSNSetupTest
    {
    protected:
        // Shows the dialog on the shared m_configuration and returns true for OK, false for
        // Cancel. A test may call it repeatedly; each run replaces the script and starts from what
        // the last one left in the configuration.
        bool RunAdvanced(const ScriptedFormHost::Script& in_script)
        {
            m_host.m_scripts[A::RESOURCE_ID] = in_script;
            return A::Show(nullptr, m_configuration);
        }

        bool RunSSL(const ScriptedFormHost::Script& in_script)
        {
            m_host.m_scripts[S::RESOURCE_ID] = in_script;
            return S::Show(nullptr, m_configuration);
        }

        // New for each test, because gtest builds a fresh fixture every time. Tests that depend on
        // the defaults call LoadDefaults themselves before opening a dialog.
        CODSNConfiguration m_configuration{W("D"), nullptr, DS_REQUEST_ADD};
    };

    TEST_F(COOptionDialogsTest, ColumnLengthsAreShownAndStoredWithinTheirRange)
    {
        // The range is 255 to 67108864. So 100 is raised to 255, 70000000 is lowered to the
        // maximum, 300 passes unchanged, text that is no number gives 4000, and 0 shows the
        // maximum, not the minimum.
        const struct
        {
            const char* m_stored;
            const char* m_shown;
        } shown[] = {{"0", "67108864"}, {"100", "255"}, {"abc", "4000"}, {"70000000", "67108864"}, {"300", "300"}};
        for (const auto& c : shown)
        {
            m_configuration.SetStringColumnLength(W(c.m_stored));
            RunAdvanced([&](DSDialog& d) {
                EXPECT_EQ(c.m_shown, Text(d, A::ID_STRING_LENGTH)) << c.m_stored;
                d.Click(DS_ID_CANCEL);
            });
        }
        EXPECT_TRUE(RunAdvanced([](DSDialog& d) {
            // What is typed is clamped too, not only what is loaded: on OK 70000000 becomes
            // 67108864 and 12 becomes 255. The boxes accept such numbers without keeping the
            // dialog open.
            d.Type(A::ID_STRING_LENGTH, W("70000000"));
            d.Type(A::ID_BINARY_LENGTH, W("12"));
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("67108864", N(m_configuration.GetStringColumnLength()));
        EXPECT_EQ("255", N(m_configuration.GetBinaryColumnLength()));
    }

    TEST_F(COOptionDialogsTest, LocalOneIsTheNinthEntryAndStoredAsTen)
    {
        // The place in the list is not the code that is stored. Cassandra's codes 8 and 9 are the
        // two serial levels, which have no entry here, so LOCAL_ONE is at index 8 but has code 10.
        // Storing the index would turn it into another level.
        EXPECT_EQ(9u, GetTunableConsistencyLabels().size());
        EXPECT_EQ("LOCAL_ONE", N(GetTunableConsistencyLabels()[8]));
        m_configuration.SetTunableConsistency(W("10"));
        EXPECT_TRUE(RunAdvanced([](DSDialog& d) {
            EXPECT_EQ(8, d.GetSelection(A::ID_CONSISTENCY));
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("10", N(m_configuration.GetTunableConsistency()));

        // A client code without an entry selects none and is kept.
        m_configuration.SetTunableConsistency(W("9"));
        EXPECT_TRUE(RunAdvanced([](DSDialog& d) {
            EXPECT_EQ(-1, d.GetSelection(A::ID_CONSISTENCY));
            // OK with nothing selected must leave the stored code alone. Writing the selection
            // would replace the 9 with -1.
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("9", N(m_configuration.GetTunableConsistency()));

        EXPECT_TRUE(RunAdvanced([](DSDialog& d) {
            // For this entry index and code are the same, so 4 is stored as 4. Picking an entry
            // also replaces a code that had none.
            d.Select(A::ID_CONSISTENCY, 4);
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("4", N(m_configuration.GetTunableConsistency()));
    }

    TEST_F(COOptionDialogsTest, PagingSeparatorAndFlags)
    {
        m_configuration.LoadDefaults();
        // 0 is no usable page size, so the dialog shows 10000 in its place.
        m_configuration.SetRowsPerPage(W("0"));
        EXPECT_TRUE(RunAdvanced([](DSDialog& d) {
            EXPECT_EQ("10000", Text(d, A::ID_ROWS_PER_PAGE));
            EXPECT_EQ("_vt_", Text(d, A::ID_SEPARATOR));
            EXPECT_TRUE(d.IsChecked(A::ID_PAGING));
            EXPECT_TRUE(d.IsChecked(A::ID_NULL_INSERT));
            EXPECT_EQ(2, d.GetSelection(A::ID_QUERY_MODE));
            // The first click turns paging off and locks the row count. The second turns it on
            // again, so that the count can be typed and EnablePaging ends as "1".
            d.Click(A::ID_PAGING);
            EXPECT_FALSE(d.IsEnabled(A::ID_ROWS_PER_PAGE));
            d.Click(A::ID_PAGING);
            d.Type(A::ID_ROWS_PER_PAGE, W("5000000"));
            // A blank separator is not stored: OK falls back to "_vt_". The row count above is
            // lowered from 5000000 to its maximum, 1000000.
            d.Type(A::ID_SEPARATOR, W(" "));
            d.Click(A::ID_LATENCY_AWARE);
            d.Select(A::ID_QUERY_MODE, 1);
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("1000000", N(m_configuration.GetRowsPerPage()));
        EXPECT_EQ("_vt_", N(m_configuration.GetVTTableNameSeparator()));
        EXPECT_EQ("1", N(m_configuration.GetEnableLatencyAware()));
        EXPECT_EQ("1", N(m_configuration.GetQueryMode()));
        EXPECT_EQ("1", N(m_configuration.GetEnablePaging()));

        // Cancel writes nothing.
        EXPECT_FALSE(RunAdvanced([](DSDialog& d) {
            // The setting is on from the run before, so this click turns it off in the dialog. The
            // "1" below shows that Cancel dropped the change.
            d.Click(A::ID_LATENCY_AWARE);
            d.Click(DS_ID_CANCEL);
        }));
        EXPECT_EQ("1", N(m_configuration.GetEnableLatencyAware()));
    }

    TEST_F(COOptionDialogsTest, APromptForRequiredSettingsLocksTheAdvancedFields)
    {
        CODSNConfiguration prompt(nullptr, DS_REQUEST_PROMPT, false);
        // RunAdvanced would show m_configuration, so the script is registered by hand and the
        // dialog is opened on the prompt's own configuration.
        m_host.m_scripts[A::RESOURCE_ID] = [](DSDialog& d) {
            for (quarn_int32 id : {A::ID_BINARY_LENGTH, A::ID_STRING_LENGTH, A::ID_CONSISTENCY, A::ID_QUERY_MODE,
                                   A::ID_BLACKLIST, A::ID_BLACKLIST_DC, A::ID_WHITELIST, A::ID_WHITELIST_DC})
            {
                EXPECT_FALSE(d.IsEnabled(id)) << id;
            }
            // The lock is not for the whole dialog; this box stays open to the user.
            EXPECT_TRUE(d.IsEnabled(A::ID_NULL_INSERT));
            d.Click(DS_ID_CANCEL);
        };
        A::Show(nullptr, prompt);
    }

    TEST_F(COOptionDialogsTest, TheMechanismDecidesWhichSSLModesAreOffered)
    {
        m_configuration.SetAuthMech(W("2"));
        m_configuration.SetSSLMode(W("3"));
        RunSSL([](DSDialog& d) {
            EXPECT_TRUE(d.IsChecked(S::ID_BUNDLE_DEFAULT));
            EXPECT_TRUE(d.IsEnabled(S::ID_BUNDLE_DEFAULT));
            // With the bundle mechanism its own mode is the only choice left, and the certificate
            // and password boxes checked here are locked along with the other modes.
            for (quarn_int32 id : {S::ID_NO_SSL, S::ID_ONE_WAY, S::ID_TWO_WAY, S::ID_TRUSTED_CERTS, S::ID_KEY_PASSWORD})
            {
                EXPECT_FALSE(d.IsEnabled(id)) << id;
            }
            d.Click(DS_ID_CANCEL);
        });

        m_configuration.SetAuthMech(W("1"));
        m_configuration.SetSSLMode(W("0"));
        EXPECT_TRUE(RunSSL([](DSDialog& d) {
            EXPECT_FALSE(d.IsEnabled(S::ID_BUNDLE_DEFAULT));
            EXPECT_FALSE(d.IsEnabled(S::ID_TRUSTED_CERTS));
            // The fields open step by step: no SSL locks the trusted certificates, one-way opens
            // them but not the user certificate, and two-way opens the user key as well. The modes
            // exclude each other, so choosing two-way clears one-way.
            d.Click(S::ID_ONE_WAY);
            EXPECT_TRUE(d.IsEnabled(S::ID_TRUSTED_CERTS));
            EXPECT_FALSE(d.IsEnabled(S::ID_USER_CERT));
            EXPECT_TRUE(d.IsChecked(S::ID_IDENTITY_CHECK));
            d.Click(S::ID_TWO_WAY);
            EXPECT_TRUE(d.IsEnabled(S::ID_USER_KEY));
            EXPECT_FALSE(d.IsChecked(S::ID_ONE_WAY));
            d.Type(S::ID_TRUSTED_CERTS, W("/ca.pem"));
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("2", N(m_configuration.GetSSLMode()));
        EXPECT_EQ("/ca.pem", N(m_configuration.GetSSLTrustedCertsPath()));
    }

    TEST_F(COOptionDialogsTest, TheKeyFilePasswordIsKeptOnlyWhenRememberedAndThenProtected)
    {
        m_configuration.LoadDefaults();
        // Mode 2 is two-way, the mode that opens the user's key, so a key password has a use here.
        m_configuration.SetSSLMode(W("2"));
        EXPECT_TRUE(RunSSL([](DSDialog& d) {
            d.Type(S::ID_KEY_PASSWORD, W("typed"));
            d.Click(DS_ID_OK);
        }));
        // Remember was not ticked, so the typed password is dropped although the dialog ended with
        // OK.
        EXPECT_EQ("", N(m_configuration.GetSSLUserKeyPWD()));

        EXPECT_TRUE(RunSSL([](DSDialog& d) {
            d.Type(S::ID_KEY_PASSWORD, W("k3y"));
            d.Click(S::ID_REMEMBER);
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("true", N(m_configuration.GetSSLKeyFilePasswordEncrypted()));
        EXPECT_EQ("0", N(m_configuration.Get(u"AuthKeyFilePasswordEncryptionMode")));
        EXPECT_NE("k3y", N(m_configuration.GetSSLUserKeyPWD()));
        // The inequality above would hold for any damaged text as well. Recovering "k3y" shows
        // that the stored form can be turned back.
        EXPECT_EQ("k3y", N(Quarn::DriverSupport::DSEncryptionUtils::RecoverPassword(m_configuration.GetSSLUserKeyPWD())));

        // Opened again, the remembered password shows in clear in its box.
        RunSSL([](DSDialog& d) {
            EXPECT_EQ("k3y", Text(d, S::ID_KEY_PASSWORD));
            EXPECT_TRUE(d.IsChecked(S::ID_REMEMBER));
            d.Click(DS_ID_CANCEL);
        });

        // A form that does not unseal shows as empty.
        m_configuration.SetSSLUserKeyPWD(W("bm90IHNlYWxlZA=="));
        RunSSL([](DSDialog& d) {
            EXPECT_EQ("", Text(d, S::ID_KEY_PASSWORD));
            d.Click(DS_ID_CANCEL);
        });
    }

    TEST(COSetupChoicesTest, StoredNumbersFallBackToTheirDefaults)
    {
        // One text goes through all five parsers, which differ in range and default. "3" is a
        // valid consistency and SSL mode but too high for the others, which give 0, 0 and 1. "10"
        // is valid only as a consistency. Text that is no number gives the default throughout.
        const struct
        {
            const char* m_text;
            quarn_int32 m_queryMode;
            quarn_uint16 m_consistency;
            quarn_int32 m_policy;
            quarn_int32 m_sslMode;
            // The default here is 1, not 0 as for the query mode, the policy and the SSL mode, so
            // only "0" itself gives 0.
            quarn_int32 m_encryption;
        } cases[] = {
            {"0", 0, 0, 0, 0, 0}, {"1", 1, 1, 1, 1, 1},   {"2", 2, 2, 0, 2, 1},   {"3", 0, 3, 0, 3, 1},
            {"10", 0, 10, 0, 0, 1}, {"11", 0, 1, 0, 0, 1}, {"-1", 0, 1, 0, 0, 1}, {"x", 0, 1, 0, 0, 1},
            {"", 0, 1, 0, 0, 1},
        };
        for (const auto& c : cases)
        {
            const quarn_wstring text = W(c.m_text);
            EXPECT_EQ(c.m_queryMode, ParseQueryMode(text)) << c.m_text;
            EXPECT_EQ(c.m_consistency, ParseTunableConsistency(text)) << c.m_text;
            EXPECT_EQ(c.m_policy, ParseLoadBalancingPolicy(text)) << c.m_text;
            EXPECT_EQ(c.m_sslMode, ParseSSLMode(text)) << c.m_text;
            EXPECT_EQ(c.m_encryption, ParseEncryptionMode(text)) << c.m_text;
        }
    }
}
