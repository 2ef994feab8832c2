// The setup dialog worked as a user would, and ConfigDSN's requests with and
// without a window: what a mechanism enables, what OK and Test need, what OK
// stores, and how adding, renaming, cancelling and bad requests end.
#include <gtest/gtest.h>

#include "../../DriverSupport/DSNSetupTestObjects.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "Setup/COConnectionTest.h"
#include "Setup/COMainDialog.h"
#include "Setup/COTestDialog.h"
#include "Setup/ConfigDSN.h"

namespace QuarnDriverSetupTest
{
    using namespace QuarnDriverSupportTest;
    using namespace Quarn::ZizedovirIROZ;
    typedef COMainDialog M;

    namespace MainDialogTestDetail
    {
        /// Every call succeeds.
        class ConnectingCalls : public COConnectionCalls
        {
        public:
            // Gives out this object's own address as the handle. The other calls here ignore the
            // handles they get, so the value only has to be something other than null.
            SQLRETURN AllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE* out_handle) override
            {
                *out_handle = this;
                return SQL_SUCCESS;
            }
            SQLRETURN SetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
            // Reports success without filling the completed connection string or its length, so a
            // caller finds in those buffers only what it put there itself.
            SQLRETURN DriverConnectW(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                     SQLUSMALLINT) override
            {
                return SQL_SUCCESS;
            }
            // SQL_NO_DATA means there is no diagnostic record. A caller that reads records until
            // none is left stops at once, whereas SQL_SUCCESS here would keep such a loop running.
            SQLRETURN GetDiagRecW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                                  SQLSMALLINT*) override
            {
                return SQL_NO_DATA;
            }
            SQLRETURN Disconnect(SQLHDBC) override { return SQL_SUCCESS; }
            SQLRETURN FreeHandle(SQLSMALLINT, SQLHANDLE) override { return SQL_SUCCESS; }
        };
    }

    class COMainDialogTest : public DSNSetupTest
    {
    protected:
        // The calls a test installs are a local object of its body, so the registered pointer must
        // not outlive that body. Clearing it here rather than at the end of the test also covers a
        // test that a failed ASSERT leaves early.
        void TearDown() override
        {
            COTestDialog::SetConnectionCallsForTesting(nullptr);
            DSNSetupTest::TearDown();
        }

        /// ConfigDSN with a window: the main dialog runs the script.
        int Config(quarn_uint16 in_request, const std::string& in_attributes, const ScriptedFormHost::Script& in_script)
        {
            // The script has to be registered before the call below, because the dialog opens, is
            // worked and ends inside ConfigDSNInternal.
            m_host.m_scripts[M::RESOURCE_ID] = in_script;
            return ConfigDSNInternal(true, nullptr, in_request, W("D"), AttributeList(in_attributes));
        }

        /// ConfigDSN without a window.
        int Quiet(quarn_uint16 in_request, const std::string& in_attributes)
        {
            // The parent window is null here and in Config alike, so it is the first argument that
            // decides whether a dialog is shown.
            return ConfigDSNInternal(false, nullptr, in_request, W("D"), AttributeList(in_attributes));
        }
    };

    TEST_F(COMainDialogTest, ANewDSNOpensWithoutAuthenticationAndNeedsAName)
    {
        // The expectations in a script run while the dialog is open, so each one sees the state
        // left by the step before it. What OK stored can only be checked after Config has
        // returned.
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", [](DSDialog& d) {
                      EXPECT_EQ("D DSN Setup", N(d.GetForm().GetCaption()));
                      EXPECT_EQ("v1.2.3 (64 bit)", Text(d, M::ID_VERSION));
                      EXPECT_EQ(0, d.GetSelection(M::ID_MECHANISM));
                      // The credentials are locked because mechanism 0 takes none. The two scope
                      // buttons are locked as well, so the current user, checked below, cannot be
                      // changed here.
                      for (quarn_int32 id : {M::ID_UID, M::ID_PASSWORD, M::ID_SCOPE_CURRENT_USER, M::ID_SCOPE_ALL_USERS})
                      {
                          EXPECT_FALSE(d.IsEnabled(id)) << id;
                      }
                      EXPECT_TRUE(d.IsChecked(M::ID_SCOPE_CURRENT_USER));
                      // The placeholder counts as a filled-in host: with it and the default port
                      // Test is already enabled, while OK still waits for a name.
                      EXPECT_EQ("<your_cassandra_server>", Text(d, M::ID_HOST));
                      EXPECT_FALSE(d.IsEnabled(DS_ID_OK));
                      EXPECT_TRUE(d.IsEnabled(M::ID_TEST));
                      d.Type(M::ID_DSN, W("Fresh"));
                      EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
                      // Both buttons need the port, but only OK needs the name. Emptying the port
                      // therefore turns off OK although "Fresh" is still typed.
                      d.Type(M::ID_PORT, W(""));
                      EXPECT_FALSE(d.IsEnabled(DS_ID_OK));
                      EXPECT_FALSE(d.IsEnabled(M::ID_TEST));
                      d.Type(M::ID_PORT, W("9042"));
                      d.Click(DS_ID_OK);
                  }));
        // The mechanism is stored as its index in the list, and it is written even though the user
        // never touched the list.
        EXPECT_EQ("0", Stored("Fresh", "AuthMech"));
        EXPECT_EQ("9042", Stored("Fresh", "Port"));
        EXPECT_EQ("D", Stored("Fresh", "Driver"));
    }

    TEST_F(COMainDialogTest, UserAndPasswordGateTheTestAndThePasswordIsStoredProtected)
    {
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", [](DSDialog& d) {
                      d.Type(M::ID_DSN, W("Creds"));
                      d.Select(M::ID_MECHANISM, 1);
                      EXPECT_TRUE(d.IsEnabled(M::ID_UID));
                      // Test needs both the user and the password, so it stays off through the
                      // user name alone and comes on with the password. OK asks for neither: a DSN
                      // with incomplete credentials may be stored but not tested.
                      EXPECT_FALSE(d.IsEnabled(M::ID_TEST));
                      EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
                      d.Type(M::ID_UID, W("cassandra"));
                      EXPECT_FALSE(d.IsEnabled(M::ID_TEST));
                      d.Type(M::ID_PASSWORD, W("s3cret"));
                      EXPECT_TRUE(d.IsEnabled(M::ID_TEST));
                      d.Click(DS_ID_OK);
                  }));
        EXPECT_EQ("1", Stored("Creds", "AuthMech"));
        EXPECT_EQ("true", Stored("Creds", "PasswordEncrypted"));
        EXPECT_EQ("0", Stored("Creds", "AuthPasswordEncryptionMode"));
        EXPECT_EQ("<none>", Stored("Creds", "PWD"));
        // Searches the text of the whole file, so the clear password would be caught under any
        // key, not just under PWD.
        EXPECT_EQ(std::string::npos, UserIni().find("s3cret"));
        EXPECT_EQ("s3cret", N(Quarn::DriverSupport::DSEncryptionUtils::RecoverPassword(W(Stored("Creds", "ENCRYPTED_PWD")))));

        // Opened again, the box shows the password in clear; an empty one stores an empty form.
        EXPECT_EQ(1, Config(ODBC_CONFIG_DSN, "DSN=Creds", [](DSDialog& d) {
                      EXPECT_EQ("s3cret", Text(d, M::ID_PASSWORD));
                      d.Type(M::ID_PASSWORD, W(""));
                      d.Click(DS_ID_OK);
                  }));
        // An empty password is stored as an empty text and not as the protected form of one, while
        // the flag stays "true". Code that reads the DSN has to accept that pair.
        EXPECT_EQ("", Stored("Creds", "ENCRYPTED_PWD"));
        EXPECT_EQ("true", Stored("Creds", "PasswordEncrypted"));
    }

    TEST_F(COMainDialogTest, TheBundleMechanismNeedsAPathAndForcesItsSSLMode)
    {
        // The DSN starts with SSLMode 2, which is neither the 3 nor the 0 expected later, so both
        // of those values must have been written by the dialog.
        StoreDSN("Cloud", {{"Host", "h"}, {"Port", "1"}, {"SSLMode", "2"}});
        EXPECT_EQ(1, Config(ODBC_CONFIG_DSN, "DSN=Cloud", [](DSDialog& d) {
                      d.Select(M::ID_MECHANISM, 2);
                      // With mechanism 2 the host and port are locked, and OK depends on the
                      // bundle path instead: it goes off on the selection and comes back once a
                      // path is typed.
                      EXPECT_FALSE(d.IsEnabled(M::ID_HOST));
                      EXPECT_FALSE(d.IsEnabled(M::ID_PORT));
                      EXPECT_FALSE(d.IsEnabled(DS_ID_OK));
                      EXPECT_FALSE(d.IsEnabled(M::ID_TEST));
                      d.Type(M::ID_BUNDLE, W("/b/secure.zip"));
                      EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
                      d.Click(DS_ID_OK);
                  }));
        EXPECT_EQ("3", Stored("Cloud", "SSLMode"));
        EXPECT_EQ("/b/secure.zip", Stored("Cloud", "SecureConnectionBundlePath"));

        EXPECT_EQ(1, Config(ODBC_CONFIG_DSN, "DSN=Cloud", [](DSDialog& d) {
                      EXPECT_EQ(2, d.GetSelection(M::ID_MECHANISM));
                      // Leaving the bundle mechanism must also leave its SSL mode. The stored
                      // value goes from 2 to 3 on the first OK and from 3 to 0 on this one; the 2
                      // from before the bundle does not come back.
                      d.Select(M::ID_MECHANISM, 0);
                      d.Click(DS_ID_OK);
                  }));
        EXPECT_EQ("0", Stored("Cloud", "SSLMode"));
    }

    TEST_F(COMainDialogTest, ANameTheInstallerRefusesKeepsTheDialogOpen)
    {
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", [](DSDialog& d) {
                      // The equals sign is one of the characters that ODBC bars from a data source
                      // name. The name is judged at the click on OK, not while it is typed, and a
                      // refused name leaves the dialog running until Cancel ends it.
                      d.Type(M::ID_DSN, W("a=b"));
                      d.Click(DS_ID_OK);
                      EXPECT_FALSE(d.IsEnded());
                      d.Click(DS_ID_CANCEL);
                  }));
        // This has to be an ASSERT, because the next line reads the first box and must not run on
        // an empty list.
        ASSERT_EQ(1u, m_host.m_boxes.size());
        EXPECT_NE(std::string::npos, m_host.m_boxes[0].find("Data Source Name value cannot contain"));
        EXPECT_EQ("<none>", Stored("a=b", "Driver"));
    }

    TEST_F(COMainDialogTest, ARenameStoresTheNewNameAndRemovesTheOld)
    {
        StoreDSN("Old", {{"Host", "h"}});
        EXPECT_EQ(1, Config(ODBC_CONFIG_DSN, "DSN=Old", [](DSDialog& d) {
                      d.Type(M::ID_DSN, W("New"));
                      d.Click(DS_ID_OK);
                  }));
        // The script never touches the host, so finding "h" under the new name shows that a rename
        // carries over the settings loaded from the old one.
        EXPECT_EQ("h", Stored("New", "Host"));
        EXPECT_EQ("<none>", Stored("Old", "Host"));

        // Only the letter case changed: nothing is removed.
        EXPECT_EQ(1, Config(ODBC_CONFIG_DSN, "DSN=New", [](DSDialog& d) {
                      // Names that differ only in case mean the same DSN. If the rename compared
                      // them exactly, it would store NEW and then remove New, and with that the
                      // entry it had just written.
                      d.Type(M::ID_DSN, W("NEW"));
                      d.Click(DS_ID_OK);
                  }));
        EXPECT_EQ("h", Stored("NEW", "Host"));
    }

    TEST_F(COMainDialogTest, AConnectionPromptNeitherNeedsNorChangesTheName)
    {
        CODSNConfiguration prompt(nullptr, DS_REQUEST_PROMPT, false);
        DSConnectionSettingsMap settings;
        settings[W("DSN")] = Variant(W("FromApp"));
        settings[W("Host")] = Variant(W("h"));
        prompt.Load(settings, true);
        m_host.m_scripts[M::RESOURCE_ID] = [](DSDialog& d) {
            EXPECT_EQ("D Connection Dialog", N(d.GetForm().GetCaption()));
            EXPECT_FALSE(d.IsEnabled(M::ID_DSN));
            EXPECT_FALSE(d.IsEnabled(M::ID_DESCRIPTION));
            EXPECT_FALSE(d.IsEnabled(M::ID_KEYSPACE));
            // The text is set on the control directly because the name box is disabled. The name
            // is one the installer would refuse, so the absence of a message box and the unchanged
            // "FromApp" show that OK neither checks nor reads the box for a prompt.
            d.GetForm().GetControl(M::ID_DSN).m_text = W("bad[name");
            d.Type(M::ID_HOST, W("h2"));
            EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
            d.Click(DS_ID_OK);
        };
        // Show is called directly, without ConfigDSN, because the result of a prompt is what the
        // dialog leaves in the configuration object, not a stored DSN. It returns true when the
        // dialog ended with OK.
        EXPECT_TRUE(M::Show(nullptr, prompt));
        EXPECT_EQ("FromApp", N(prompt.GetDSN()));
        EXPECT_EQ("h2", N(prompt.GetHost()));
        EXPECT_TRUE(m_host.m_boxes.empty());
    }

    TEST_F(COMainDialogTest, CancellingAnAddStoresNothing)
    {
        // A cancelled add returns 1 just like a stored one, so the return value cannot tell them
        // apart. Only the missing entry can.
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", [](DSDialog& d) {
                      d.Type(M::ID_DSN, W("Never"));
                      d.Click(DS_ID_CANCEL);
                  }));
        EXPECT_EQ("<none>", Stored("Never", "Driver"));
        // Without a screen the dialog ends as cancelled too.
        DSFormHost::Set(nullptr);
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", nullptr));
        // The whole file is still empty, which covers both adds: neither of them left so much as a
        // section behind.
        EXPECT_EQ("", UserIni());
    }

    TEST_F(COMainDialogTest, AnUnknownRequestShowsAndPostsInvalidRequestType)
    {
        // 0 lies just below ODBC_ADD_DSN, which is 1. 7 is the installer's
        // ODBC_REMOVE_DEFAULT_DSN, a request ConfigDSN does not serve either.
        for (quarn_uint16 request : {0, 7})
        {
            // Boxes pile up in the host, so they are cleared for the count of exactly one to hold
            // in each round.
            m_host.m_boxes.clear();
            EXPECT_EQ(0, Config(request, "DSN=x", nullptr)) << request;
            ASSERT_EQ(1u, m_host.m_boxes.size());
            EXPECT_EQ("DSN Configuration Error: Invalid type of request.", m_host.m_boxes[0]);
            // 5 is ODBC_ERROR_INVALID_REQUEST_TYPE. The posted text is the bare message; the "DSN
            // Configuration Error: " in front belongs to the box alone.
            EXPECT_EQ(std::make_pair(DWORD(5), std::string("Invalid type of request.")), InstallerError());
        }
    }

    TEST_F(COMainDialogTest, TheTestButtonReportsIntoTheResultsDialog)
    {
        MainDialogTestDetail::ConnectingCalls calls;
        COTestDialog::SetConnectionCallsForTesting(&calls);
        std::string report;
        // This dialog opens inside the main dialog's click on Test and ends before that click
        // returns. The captures by reference hold because the report and both dialogs live within
        // this test body.
        m_host.m_scripts[COTestDialog::RESOURCE_ID] = [&](DSDialog& d) {
            EXPECT_EQ("Test Results", N(d.GetForm().GetCaption()));
            EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
            report = Text(d, COTestDialog::ID_REPORT);
            d.Click(DS_ID_CANCEL);
        };
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", [](DSDialog& d) {
                      d.Type(M::ID_HOST, W("127.0.0.1"));
                      d.Click(M::ID_TEST);
                      d.Click(DS_ID_CANCEL);
                  }));
        EXPECT_NE(std::string::npos, report.find("Connection established\r\n"));
        EXPECT_EQ(1, m_host.m_runs[COTestDialog::RESOURCE_ID]);

        // Without the product-identification file the test does not start.
        m_host.m_runs.clear();
        // The results script is still registered, so a test that did start would run it and be
        // counted. The count of 0 together with a message box shows that the click was answered
        // with an error instead.
        Quarn::DriverSupport::DSProductHelper::SetProductFileForTesting(nullptr);
        EXPECT_EQ(1, Config(ODBC_ADD_DSN, "", [](DSDialog& d) {
                      d.Click(M::ID_TEST);
                      d.Click(DS_ID_CANCEL);
                  }));
        EXPECT_EQ(0, m_host.m_runs[COTestDialog::RESOURCE_ID]);
        ASSERT_FALSE(m_host.m_boxes.empty());
    }

    TEST_F(COMainDialogTest, WithoutAWindowTheAttributeListIsTheDSN)
    {
        // The password holds a closing brace, a character with a meaning in connection strings. In
        // an attribute list it has none, so it must come back unchanged.
        EXPECT_EQ(1, Quiet(ODBC_ADD_DSN, "DSN=Quiet|Host=10.1.1.1|PWD=clear}text|Description=d"));
        EXPECT_EQ("10.1.1.1", Stored("Quiet", "Host"));
        // The list gave no port, so a quiet add fills the settings it was not given from the
        // defaults.
        EXPECT_EQ("9042", Stored("Quiet", "Port"));
        EXPECT_EQ("d", Stored("Quiet", "Description"));
        // A given password is kept only protected.
        EXPECT_EQ("<none>", Stored("Quiet", "PWD"));
        EXPECT_EQ(std::string::npos, UserIni().find("clear}text"));
        EXPECT_EQ("clear}text",
                  N(Quarn::DriverSupport::DSEncryptionUtils::RecoverPassword(W(Stored("Quiet", "ENCRYPTED_PWD")))));

        EXPECT_EQ(1, Quiet(ODBC_CONFIG_DSN, "DSN=Quiet|Port=9043"));
        EXPECT_EQ("9043", Stored("Quiet", "Port"));
        // A quiet change merges into the stored DSN: only the port was given, and the host from
        // the add is still there.
        EXPECT_EQ("10.1.1.1", Stored("Quiet", "Host"));

        EXPECT_EQ(1, Quiet(ODBC_REMOVE_DSN, "DSN=Quiet"));
        EXPECT_EQ("<none>", Stored("Quiet", "Host"));

        // No name to add under: the keyword-value pairs are refused.
        EXPECT_EQ(0, Quiet(ODBC_ADD_DSN, "Host=h"));
        // 8 is ODBC_ERROR_INVALID_KEYWORD_VALUE.
        EXPECT_EQ(DWORD(8), InstallerError().first);
        // A name the installer refuses is an invalid value of the DSN keyword.
        EXPECT_EQ(0, Quiet(ODBC_REMOVE_DSN, "DSN=bad[name"));
        EXPECT_EQ(DWORD(8), InstallerError().first);
        EXPECT_EQ(0, Quiet(9, "DSN=x"));
        EXPECT_EQ(DWORD(5), InstallerError().first);
        // No window, no message box.
        EXPECT_TRUE(m_host.m_boxes.empty());
    }
}
