// Fixture helpers of the DSI tests: a private folder per test, and the
// driver-wide settings pointed at an INI file written there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace QuarnDsiTest
{
    using Quarn::Support::quarn_wstring;

    inline quarn_wstring W(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Quarn::Support::ENC_UTF8);
    }

    inline std::string N(const quarn_wstring& in_text)
    {
        std::string out;
        in_text.GetAsAnsiString(out);
        return out;
    }

    /// A fresh folder per test and settings read from <folder>/quarn.ini [Driver].
    class SettingsFolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            m_dir = (std::filesystem::temp_directory_path()
                     / ("quarn-dsi-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name()))
                        .string();
            std::filesystem::remove_all(m_dir);
            std::filesystem::create_directories(m_dir);
            UseSettings("");
        }

        void TearDown() override
        {
            Quarn::Support::QuarnSettingReader::Clear();
            std::filesystem::remove_all(m_dir);
        }

        void Write(const std::string& in_name, const std::string& in_content)
        {
            const std::filesystem::path path = std::filesystem::path(m_dir) / in_name;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << in_content;
        }

        /// Reloads the settings from a new quarn.ini holding these lines.
        void UseSettings(const std::string& in_lines)
        {
            Quarn::Support::QuarnSettingReader::Clear();
            Write("quarn.ini", "[Driver]\n" + in_lines);
            Quarn::Support::QuarnSettingReader::SetConfigurationSource(
                W(m_dir + "/quarn.ini"), quarn_wstring(u"Quarn"), quarn_wstring(u"Driver"));
        }

        std::string m_dir;
    };
}
