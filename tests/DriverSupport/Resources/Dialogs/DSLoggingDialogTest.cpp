// The logging dialog worked as a user would: which fields the level enables,
// when OK may be pressed, what a refused size leaves behind, the read-only
// form of a connection prompt, and the export and import of a DSN's settings.
#include <gtest/gtest.h>

#include "../../DSNSetupTestObjects.h"
#include "Resources/Dialogs/DSLoggingDialog.h"

namespace QuarnDriverSupportTest
{
    namespace LoggingDialogTestDetail
    {
        // Plays a user at the logging dialog. A test stores a script under the dialog's resource
        // id, Show runs it against the open form, and the configuration, message boxes and files
        // are checked afterwards. The dialog fills its fields from the configuration and writes
        // them back on OK, whereas import and export act at the click itself. In these tests Show
        // returns true after an accepted OK and false when the dialog is cancelled, refused or
        // left unfinished. LoggedConfiguration supplies a single default setting, Host.
        class LoggedConfiguration : public DSDSNConfiguration
        {
        public:
            LoggedConfiguration() : DSDSNConfiguration(quarn_wstring(u"D"), nullptr, DS_REQUEST_ADD, true, nullptr, nullptr, 0)
            {
            }

            DSDefaultSettings GetDefaultSettings() override { return {{quarn_wstring(u"Host"), quarn_wstring(u"h")}}; }
        };

        typedef DSLoggingDialog L;
    }

    using LoggingDialogTestDetail::L;
    using LoggingDialogTestDetail::LoggedConfiguration;

    class DSLoggingDialogTest : public DSNSetupTest
    {
    protected:
        /// Runs the dialog with the script; its result.
        bool Run(const ScriptedFormHost::Script& in_script, bool in_allowImportExport = true)
        {
            // The script runs inside Show, so its checks see the dialog while it is open; those on
            // the configuration belong after the call.
            m_host.m_scripts[L::RESOURCE_ID] = in_script;
            return L::Show(nullptr, m_configuration, in_allowImportExport);
        }

        LoggedConfiguration m_configuration;
    };

    TEST_F(DSLoggingDialogTest, LogOffDisablesTheFieldsAndAllowsOk)
    {
        m_configuration.LoadDefaults();
        EXPECT_FALSE(Run([](DSDialog& d) {
            EXPECT_EQ("Logging Options", N(d.GetForm().GetCaption()));
            // Entry 0 of the list is level 0, logging off.
            EXPECT_EQ(0, d.GetSelection(L::ID_LOG_LEVEL));
            for (quarn_int32 id : {L::ID_LOG_PATH, L::ID_BROWSE, L::ID_MAX_FILES, L::ID_MAX_SIZE})
            {
                EXPECT_FALSE(d.IsEnabled(id)) << id;
            }
            // An emptied count would block OK while logging is on. At level 0 the field is not
            // needed, so OK stays enabled.
            d.Type(L::ID_MAX_FILES, W(""));
            EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
            d.Click(DS_ID_CANCEL);
        }));
        // Cancel leaves the configuration without the mark that its logging values were saved.
        EXPECT_FALSE(m_configuration.AreLoggingPropertiesSaved());
    }

    TEST_F(DSLoggingDialogTest, OkNeedsPathCountAndSizeOnceLogging)
    {
        m_configuration.LoadDefaults();
        EXPECT_TRUE(Run([](DSDialog& d) {
            // The position in the list is the level itself: entry 4 is stored as "4".
            d.Select(L::ID_LOG_LEVEL, 4);
            d.Type(L::ID_LOG_PATH, W("/tmp/logs"));
            d.Type(L::ID_MAX_FILES, W("5"));
            // Blanks count as an empty field, so OK stays disabled although path and count are
            // filled in.
            d.Type(L::ID_MAX_SIZE, W("  "));
            EXPECT_FALSE(d.IsEnabled(DS_ID_OK));
            d.Type(L::ID_MAX_SIZE, W("7"));
            EXPECT_TRUE(d.IsEnabled(DS_ID_OK));
            d.Click(DS_ID_OK);
        }));
        EXPECT_EQ("4", N(m_configuration.GetLogLevel()));
        EXPECT_EQ("/tmp/logs", N(m_configuration.GetLogPath()));
        EXPECT_EQ("7", N(m_configuration.GetLogFileSize()));
        EXPECT_EQ("5", N(m_configuration.GetLogFileCount()));
        EXPECT_TRUE(m_configuration.AreLoggingPropertiesSaved());
    }

    TEST_F(DSLoggingDialogTest, ARefusedSizeKeepsTheDialogOpenAndTheValuesSetBeforeIt)
    {
        m_configuration.LoadDefaults();
        EXPECT_FALSE(Run([](DSDialog& d) {
            d.Select(L::ID_LOG_LEVEL, 6);
            d.Type(L::ID_LOG_PATH, W("/p"));
            // One above the upper limit of 4096. OK is still enabled, because the range is checked
            // only when it is pressed.
            d.Type(L::ID_MAX_SIZE, W("4097"));
            d.Click(DS_ID_OK);
            EXPECT_FALSE(d.IsEnded());
        }));
        ASSERT_EQ(1u, m_host.m_boxes.size());
        EXPECT_EQ("DSN Configuration Error: Invalid value for the maximum size of each log file in MB, valid values "
                  "are [0, 4096].",
                  m_host.m_boxes[0]);
        // OK stores the fields one after another and does not roll back. Level and path were
        // written before the size was refused, while the size keeps its default of 20 and the
        // values are not marked as saved.
        EXPECT_EQ("6", N(m_configuration.GetLogLevel()));
        EXPECT_EQ("/p", N(m_configuration.GetLogPath()));
        EXPECT_EQ("20", N(m_configuration.GetLogFileSize()));
        EXPECT_FALSE(m_configuration.AreLoggingPropertiesSaved());
    }

    TEST_F(DSLoggingDialogTest, APromptShowsTheValuesReadOnlyAndWithoutTransferButtons)
    {
        // The empty map gives the dialog nothing but defaults to show, which is where the 20 and
        // 50 checked below come from.
        DSConnectionSettingsMap settings;
        m_configuration.Load(settings, true);
        EXPECT_TRUE(Run(
            [](DSDialog& d) {
                for (quarn_int32 id : {L::ID_LOG_LEVEL, L::ID_LOG_PATH, L::ID_MAX_FILES, L::ID_MAX_SIZE})
                {
                    EXPECT_FALSE(d.IsEnabled(id)) << id;
                }
                EXPECT_FALSE(d.GetForm().GetControl(L::ID_IMPORT).m_isVisible);
                EXPECT_FALSE(d.GetForm().GetControl(L::ID_EXPORT).m_isVisible);
                // A click on the hidden button must not disturb the dialog, which still ends with
                // OK and a true result.
                d.Click(L::ID_EXPORT);
                d.Click(DS_ID_OK);
            },
            false));
        EXPECT_EQ("20", N(m_configuration.GetLogFileSize()));
        EXPECT_EQ("50", N(m_configuration.GetLogFileCount()));
    }

    TEST_F(DSLoggingDialogTest, TheExportNeverHoldsASecretAndTheImportRestoresTheRest)
    {
        m_configuration.LoadDefaults();
        m_configuration.SetDSN(W("Exported"));
        m_configuration.Set(u"Host", W("db1"));
        // Three kinds of secret are set: a plain password, an encrypted one and a key password.
        // The exact comparison of the exported text below fails if one of them gets through.
        m_configuration.Set(u"PWD", W("plain"));
        m_configuration.Set(u"ENCRYPTED_PWD", W("c2VhbGVk"));
        m_configuration.Set(u"SSLUserKeyPWD", W("a2V5"));
        m_host.m_file = m_dir + "/backup.qxf";
        Run([](DSDialog& d) {
            d.Click(L::ID_EXPORT);
            // The file was written at the click on Export, so cancelling afterwards does not take
            // it back.
            d.Click(DS_ID_CANCEL);
        });
        // Binary mode keeps the carriage return visible to the comparison.
        std::ifstream in(m_host.m_file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The DSN name and the logging values are left out of the export as well.
        EXPECT_EQ("Host=db1\r\n", text.str());

        LoggedConfiguration restored;
        m_host.m_scripts[L::RESOURCE_ID] = [](DSDialog& d) { d.Click(L::ID_IMPORT); };
        // The script ends without OK or Cancel, so the result is false, yet the imported values
        // are already in the configuration.
        EXPECT_FALSE(L::Show(nullptr, restored, true));
        EXPECT_EQ("db1", N(restored.Get(u"Host")));
        EXPECT_EQ("", N(restored.GetDSN()));
    }

    TEST_F(DSLoggingDialogTest, TheImportKeepsTheFirstOfEqualKeysAndSkipsLinesWithoutEquals)
    {
        m_host.m_file = m_dir + "/in.qxf";
        // Keys are compared without regard to case, so host=b loses to the earlier Host=a. A line
        // is split at its first equals sign: =v has an empty key, and Extra keeps x=y as its
        // value. The line junk has no equals sign and is skipped.
        std::ofstream(m_host.m_file, std::ios::binary) << "Host=a\r\nhost=b\r\njunk\r\n=v\r\nExtra=x=y\r\n";
        m_host.m_scripts[L::RESOURCE_ID] = [](DSDialog& d) { d.Click(L::ID_IMPORT); };
        EXPECT_FALSE(L::Show(nullptr, m_configuration, true));
        EXPECT_EQ("a", N(m_configuration.Get(u"Host")));
        EXPECT_EQ("v", N(m_configuration.Get(u"")));
        EXPECT_EQ("x=y", N(m_configuration.Get(u"Extra")));
        EXPECT_FALSE(m_configuration.Has(u"junk"));
    }

    TEST_F(DSLoggingDialogTest, WithoutAScreenTheDialogEndsAsCancelled)
    {
        // With no form host there is nothing to show the dialog on, so Show returns false at once
        // and the level keeps its default of 0.
        DSFormHost::Set(nullptr);
        m_configuration.LoadDefaults();
        EXPECT_FALSE(L::Show(nullptr, m_configuration, true));
        EXPECT_EQ("0", N(m_configuration.GetLogLevel()));
    }
}
