// Fixtures of the DSN setup tests: a form host that works the dialogs as a
// user would (one script per dialog) and records every message box, and a
// test base whose installer writes a private odbc.ini and whose driver-wide
// settings live below the test's folder.
#pragma once

#include <odbcinst.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../Support/SavedEnvironment.h"
#include "DriverSupportTestObjects.h"
#include "Resources/Dialogs/DSDialog.h"
#include "Resources/Dialogs/DSFormHost.h"

namespace QuarnDriverSupportTest
{
    /// Works each dialog with the script registered for its resource id (a
    /// dialog without a script is left as it is, so it ends as cancelled).
    class ScriptedFormHost : public DSFormHost
    {
    public:
        typedef std::function<void(DSDialog&)> Script;

        DSRect GetDesktopRect() override { return DSRect{0, 0, 1920, 1080}; }

        void ShowMessageBox(DSForm*, const quarn_wstring& in_text, const quarn_wstring& in_caption) override
        {
            m_boxes.push_back(N(in_caption) + ": " + N(in_text));
        }

        bool ChooseFile(DSForm*, const quarn_wstring&, quarn_wstring& out_path) override
        {
            if (m_file.empty())
            {
                return false;
            }
            out_path = W(m_file);
            return true;
        }

        bool ChooseTransferFile(DSForm* in_owner, bool, const quarn_wstring&, const quarn_wstring& in_filter,
                                const quarn_wstring&, quarn_wstring& io_path) override
        {
            return ChooseFile(in_owner, in_filter, io_path);
        }

        bool HasIcon(quarn_uint32) override { return true; }

        void RunModal(DSDialog& io_dialog) override
        {
            ++m_runs[io_dialog.GetResourceId()];
            const auto it = m_scripts.find(io_dialog.GetResourceId());
            if (m_scripts.end() != it)
            {
                it->second(io_dialog);
            }
        }

        std::map<quarn_uint32, Script> m_scripts;
        std::map<quarn_uint32, int> m_runs;
        std::vector<std::string> m_boxes;
        std::string m_file;
    };

    /// The control's text as UTF-8.
    inline std::string Text(DSDialog& in_dialog, quarn_int32 in_id)
    {
        return N(in_dialog.GetForm().GetControl(in_id).m_text);
    }

    /// A ConfigDSN attribute list; "|" stands for the NUL between entries.
    inline quarn_wstring AttributeList(std::string in_entries)
    {
        for (char& c : in_entries)
        {
            c = ('|' == c) ? '\0' : c;
        }
        return quarn_wstring(in_entries.data(), static_cast<quarn_int32>(in_entries.size()), Quarn::Support::ENC_UTF8);
    }

    class DSNSetupTest : public DriverSupportTest
    {
    protected:
        void SetUp() override
        {
            DriverSupportTest::SetUp();
            UseProductValues("<vendor-name>V</vendor-name>\n<driver-name>D</driver-name>\n"
                             "<version-number>1.2.3</version-number>\n");
            // One folder per process, emptied for each test; the installer's
            // variables name it only while a test runs.
            m_odbcDir = (std::filesystem::temp_directory_path() / ("quarn-dsn-setup-" + std::to_string(::getpid())))
                            .string();
            m_environment.Set("ODBCSYSINI", m_odbcDir);
            m_environment.Set("ODBCINI", m_odbcDir + "/user-odbc.ini");
            std::filesystem::remove_all(m_odbcDir);
            std::filesystem::create_directories(m_odbcDir);
            std::ofstream(m_odbcDir + "/odbcinst.ini") << "[D]\nDriver=/nowhere/libd.so\n";
            std::ofstream(m_odbcDir + "/odbc.ini");
            std::ofstream(m_odbcDir + "/user-odbc.ini");
            SQLSetConfigMode(ODBC_USER_DSN);
            m_environment.Set("XDG_CONFIG_HOME", m_dir + "/xdg");
            DSFormHost::Set(&m_host);
        }

        void TearDown() override
        {
            DSFormHost::Set(nullptr);
            SQLSetConfigMode(ODBC_BOTH_DSN);
            m_environment.Restore();
            std::filesystem::remove_all(m_odbcDir);
            DriverSupportTest::TearDown();
        }

        /// A value of the user's odbc.ini, "<none>" when absent.  Read from
        /// the file itself: the installer's own reads may answer from a cache
        /// that a removal within the same second leaves behind.
        std::string Stored(const std::string& in_dsn, const std::string& in_key)
        {
            std::ifstream in(m_odbcDir + "/user-odbc.ini");
            bool inSection = false;
            for (std::string line; std::getline(in, line);)
            {
                if (!line.empty() && ('[' == line[0]))
                {
                    inSection = ("[" + in_dsn + "]") == line;
                    continue;
                }
                const std::string::size_type equals = line.find('=');
                if (inSection && (std::string::npos != equals))
                {
                    std::string key = line.substr(0, equals);
                    std::string value = line.substr(equals + 1);
                    while (!key.empty() && (' ' == key.back()))
                    {
                        key.pop_back();
                    }
                    while (!value.empty() && (' ' == value.front()))
                    {
                        value.erase(0, 1);
                    }
                    if (key == in_key)
                    {
                        return value;
                    }
                }
            }
            return "<none>";
        }

        /// Stores a DSN in the user's odbc.ini.
        void StoreDSN(const std::string& in_dsn, std::initializer_list<std::pair<std::string, std::string>> in_pairs)
        {
            ASSERT_TRUE(SQLWriteDSNToIni(in_dsn.c_str(), "D"));
            for (const auto& pair : in_pairs)
            {
                ASSERT_TRUE(SQLWritePrivateProfileString(in_dsn.c_str(), pair.first.c_str(), pair.second.c_str(),
                                                         "odbc.ini"));
            }
        }

        /// The user's odbc.ini as text.
        std::string UserIni()
        {
            std::ifstream in(m_odbcDir + "/user-odbc.ini");
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        /// The driver-wide settings of vendor V and driver D.
        void WriteMachineWide(const std::string& in_lines)
        {
            Write("root/etc/quarn/v.ini", "[D\\Driver]\n" + in_lines);
            DSConnectionUtils::ResetDriverWideSettingsForTesting();
        }

        std::string MachineWide()
        {
            std::ifstream in(m_dir + "/root/etc/quarn/v.ini");
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        /// The last installer error posted: code and text (the installer's
        /// entry points clear its errors; a direct call does not).
        std::pair<DWORD, std::string> InstallerError()
        {
            std::pair<DWORD, std::string> last{0, ""};
            for (WORD record = 1; record <= 8; ++record)
            {
                DWORD code = 0;
                char message[1024] = {0};
                WORD length = 0;
                if (SQL_SUCCESS != SQLInstallerError(record, &code, message, sizeof(message), &length))
                {
                    break;
                }
                last = {code, message};
            }
            return last;
        }

        ScriptedFormHost m_host;
        std::string m_odbcDir;
        QuarnTestSupport::SavedEnvironment m_environment;
    };
}
