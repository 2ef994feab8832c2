// ConfigDSN as a user reaches it: unixODBC's SQLConfigDataSource loads the
// built library named by Setup= in a private odbcinst.ini and calls it with
// no window, to add, configure and remove a DSN of attributes; bad requests
// come back as installer errors.
#include <gtest/gtest.h>

#include <odbcinst.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../Support/SavedEnvironment.h"

namespace QuarnDriverIntegrationTest
{
    class ConfigDSNThroughInstallerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_dir = std::string(QUARN_TEST_ODBC_FOLDER) + "/config-dsn-" + std::to_string(::getpid());
            m_environment.Set("ODBCSYSINI", m_dir);
            m_environment.Set("ODBCINI", m_dir + "/user-odbc.ini");
            m_environment.Set("XDG_CONFIG_HOME", m_dir + "/xdg");
            std::filesystem::remove_all(m_dir);
            std::filesystem::create_directories(m_dir);
            std::ofstream(m_dir + "/odbcinst.ini") << "[Quarn Setup Test]\nDriver=" << QUARN_DRIVER_LIBRARY
                                                   << "\nSetup=" << QUARN_DRIVER_LIBRARY << "\nDontDLClose=1\n";
            std::ofstream(m_dir + "/odbc.ini");
            std::ofstream(m_dir + "/user-odbc.ini");
        }

        /// The folders go and the installer's variables are as they were, so
        /// that the tests after these find the process's own files.
        void TearDown() override
        {
            m_environment.Restore();
            std::filesystem::remove_all(m_dir);
        }

        /// "|" stands for the NUL between attributes.
        static bool Config(WORD in_request, const std::string& in_attributes)
        {
            std::string list = in_attributes + "||";
            for (char& c : list)
            {
                c = ('|' == c) ? '\0' : c;
            }
            return SQLConfigDataSource(nullptr, in_request, "Quarn Setup Test", list.data());
        }

        std::string UserIni()
        {
            std::ifstream in(m_dir + "/user-odbc.ini");
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        /// The machine-wide settings file as this process finds it: whether
        /// its folder and it exist, its time of change and its text.
        static std::string MachineWideSettings()
        {
            const std::filesystem::path folder("/etc/quarn");
            const std::filesystem::path file = folder / "quarn.ini";
            std::error_code error;
            std::string state = std::filesystem::exists(folder, error) ? "folder" : "no folder";
            if (!std::filesystem::exists(file, error))
            {
                return state + ", no file";
            }
            const auto changed = std::filesystem::last_write_time(file, error).time_since_epoch().count();
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            return state + ", changed " + std::to_string(changed) + ":\n" + text.str();
        }

        static std::pair<DWORD, std::string> LastError()
        {
            DWORD code = 0;
            char message[512] = {0};
            WORD length = 0;
            if (SQL_SUCCESS != SQLInstallerError(1, &code, message, sizeof(message), &length))
            {
                return {0, ""};
            }
            return {code, message};
        }

        std::string m_dir;
        QuarnTestSupport::SavedEnvironment m_environment;
    };

    // A DSN's set-up writes the DSN alone: the driver-wide (machine-wide)
    // settings are the user's to save, even when the attributes name a
    // logging key, so the machine's file stays as it was.
    TEST_F(ConfigDSNThroughInstallerTest, AddConfigureAndRemoveWithoutAWindow)
    {
        const std::string machineWide = MachineWideSettings();
        ASSERT_TRUE(Config(ODBC_ADD_DSN, "DSN=quarn_setup|Host=127.0.0.1|DefaultKeyspace=ks")) << LastError().second;
        std::string ini = UserIni();
        EXPECT_NE(std::string::npos, ini.find("[quarn_setup]")) << ini;
        EXPECT_NE(std::string::npos, ini.find("Host=127.0.0.1")) << ini;
        EXPECT_NE(std::string::npos, ini.find("Port=9042")) << ini;
        EXPECT_NE(std::string::npos, ini.find("EnableNullInsert=1")) << ini;
        EXPECT_NE(std::string::npos, ini.find("Driver=Quarn Setup Test")) << ini;

        ASSERT_TRUE(Config(ODBC_CONFIG_DSN, "DSN=quarn_setup|Port=9043|LogLevel=6"));
        ini = UserIni();
        EXPECT_NE(std::string::npos, ini.find("Port=9043")) << ini;
        EXPECT_NE(std::string::npos, ini.find("DefaultKeyspace=ks")) << ini;
        EXPECT_EQ(std::string::npos, ini.find("LogLevel")) << ini;

        ASSERT_TRUE(Config(ODBC_REMOVE_DSN, "DSN=quarn_setup"));
        EXPECT_EQ(std::string::npos, UserIni().find("quarn_setup"));
        EXPECT_EQ(machineWide, MachineWideSettings());
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/xdg/quarn"));
    }

    TEST_F(ConfigDSNThroughInstallerTest, BadRequestsComeBackAsInstallerErrors)
    {
        // 7 passes the driver manager's own range check and reaches the driver.
        EXPECT_FALSE(Config(7, "DSN=x"));
        EXPECT_EQ(std::make_pair(DWORD(ODBC_ERROR_INVALID_REQUEST_TYPE), std::string("Invalid type of request.")),
                  LastError());

        EXPECT_FALSE(Config(ODBC_ADD_DSN, "Host=no-name"));
        EXPECT_EQ(DWORD(ODBC_ERROR_INVALID_KEYWORD_VALUE), LastError().first);
        EXPECT_EQ(std::string::npos, UserIni().find("no-name"));

        // A name the installer refuses is an invalid keyword value for every
        // request, the removal of a DSN included.
        const std::string refusedName =
            "Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\";
        for (const WORD request : {WORD(ODBC_ADD_DSN), WORD(ODBC_CONFIG_DSN), WORD(ODBC_REMOVE_DSN)})
        {
            EXPECT_FALSE(Config(request, "DSN=bad[name")) << request;
            EXPECT_EQ(std::make_pair(DWORD(ODBC_ERROR_INVALID_KEYWORD_VALUE), refusedName), LastError()) << request;
        }
        EXPECT_EQ(std::string::npos, UserIni().find("bad"));
    }
}
