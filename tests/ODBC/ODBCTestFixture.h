// The fixture of the in-process ODBC tests: driver-wide settings in a
// private folder, the test data source registered as the driver factory,
// and helpers that read a handle's diagnostic records through the entry
// layer.  Every environment a test leaves is freed, so that each test starts
// with the driver not yet initialized.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBCTestDriver.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace QuarnOdbcTest
{
    /// The build's message folder (ODBCTestPaths.cpp, the one source that
    /// holds the build's paths).
    const char* TestMessagesDirectory();

    namespace CI = Quarn::ODBC::CInterface;

    inline std::string N16(const SQLWCHAR* in_text, size_t in_length)
    {
        std::u16string text(reinterpret_cast<const char16_t*>(in_text), in_length);
        std::string out;
        Quarn::Support::quarn_wstring(text).GetAsAnsiString(out);
        return out;
    }

    inline std::u16string U16(const std::string& in_text)
    {
        return Quarn::Support::quarn_wstring(in_text.c_str()).GetAsPlatformWString();
    }

    struct DiagRecordView
    {
        std::string m_state;
        SQLINTEGER m_native = 0;
        std::string m_text;
    };

    class OdbcFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            m_dir = (std::filesystem::temp_directory_path()
                     / ("quarn-odbc-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name()))
                        .string();
            std::filesystem::remove_all(m_dir);
            std::filesystem::create_directories(m_dir);
            UseSettings("");
            Quarn::DSI::SharedSingletonManager::SetDriverFactory(&MakeTestDSIDriver);
            Events().m_enabled = false;
            Events().m_events.clear();
        }

        void TearDown() override
        {
            for (SQLHANDLE environment : m_environments)
            {
                if (CI::DRIVER_INITIALIZED != CI::GetDriverState())
                {
                    continue;
                }
                FreeConnections(environment);
                CI::SQLFreeHandle(SQL_HANDLE_ENV, environment);
            }
            EXPECT_EQ(CI::DRIVER_NOT_INITIALIZED, CI::GetDriverState());
            Quarn::DSI::SharedSingletonManager::SetDriverFactory(nullptr);
            Quarn::Support::QuarnSettingReader::Clear();
            std::filesystem::remove_all(m_dir);
        }

        /// Driver-wide settings for the next start-up, with the log and message folders set.
        void UseSettings(const std::string& in_lines)
        {
            using Quarn::Support::QuarnSettingReader;
            QuarnSettingReader::Clear();
            std::ofstream(m_dir + "/quarn.ini") << "[Driver]\nLogPath=" << m_dir << "\nLogLevel=6\nERRORMESSAGESPATH="
                                                << TestMessagesDirectory() << "\n"
                                                << in_lines;
            QuarnSettingReader::SetConfigurationSource(Quarn::Support::quarn_wstring(m_dir.c_str()) + u"/quarn.ini",
                                                       Quarn::Support::quarn_wstring(u"Quarn"),
                                                       Quarn::Support::quarn_wstring(u"Driver"));
            // Loaded now, so that the start-up's own choice of file does not replace them.
            QuarnSettingReader::GetLogLevel();
        }

        /// A new environment, freed at the end of the test unless the test frees it.
        SQLHANDLE AllocEnv()
        {
            SQLHANDLE environment = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
            m_environments.push_back(environment);
            return environment;
        }

        /// Frees the environment's connections (connected or not: the driver
        /// closes them), each tried again while a task of the test still runs
        /// on it, five seconds at most: an environment frees only once they are gone.
        static void FreeConnections(SQLHANDLE in_environment)
        {
            Quarn::ODBC::Environment* object = Quarn::ODBC::Driver::GetInstanceUnlocked()->GetEnvironment(in_environment);
            if (nullptr == object)
            {
                return;
            }
            for (SQLHANDLE connection : object->GetConnectionHandles())
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while ((SQL_ERROR == CI::SQLFreeHandle(SQL_HANDLE_DBC, connection))
                       && (std::chrono::steady_clock::now() < deadline))
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }

        /// Frees the environment with the connections still on it.
        void FreeEnv(SQLHANDLE in_environment)
        {
            FreeConnections(in_environment);
            EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_ENV, in_environment));
            std::erase(m_environments, in_environment);
        }

        SQLHANDLE AllocConnection(SQLHANDLE in_environment)
        {
            SQLHANDLE connection = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection));
            return connection;
        }

        /// Every record of the handle, in the order SQLGetDiagRecW returns them.
        std::vector<DiagRecordView> Records(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
        {
            std::vector<DiagRecordView> result;
            for (SQLSMALLINT i = 1;; ++i)
            {
                SQLWCHAR state[6] = {};
                SQLWCHAR text[512] = {};
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                const SQLRETURN rc = CI::SQLGetDiagRecW(in_handleType, in_handle, i, state, &native, text, 512, &length);
                if (SQL_NO_DATA == rc)
                {
                    return result;
                }
                EXPECT_EQ(SQL_SUCCESS, rc);
                if (SQL_SUCCESS != rc)
                {
                    return result;
                }
                result.push_back({N16(state, 5), native, N16(text, length)});
            }
        }

        std::string States(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
        {
            std::string result;
            for (const DiagRecordView& record : Records(in_handleType, in_handle))
            {
                result += (result.empty() ? "" : " ") + record.m_state;
            }
            return result;
        }

        std::string DriverLogText()
        {
            std::stringstream text;
            for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            {
                if (entry.path().string().ends_with(".log"))
                {
                    text << std::ifstream(entry.path()).rdbuf();
                }
            }
            return text.str();
        }

        std::string m_dir;
        std::vector<SQLHANDLE> m_environments;
    };
}
