// Writing one machine-wide setting: the rest of the file stays as it was, a
// value is replaced in place whatever its key's case, a missing section is
// added, and a value that would add lines of its own is refused.
#include <gtest/gtest.h>

#include <sstream>

#include "../DriverSupportTestObjects.h"
#include "GeneralUtils/DSConfigurationWriter.h"

namespace QuarnDriverSupportTest
{
    class DSConfigurationWriterTest : public DriverSupportTest
    {
    protected:
        std::string File()
        {
            std::ifstream in(m_dir + "/root/etc/quarn/v.ini");
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        bool SetValue(const std::string& in_name, const std::string& in_value)
        {
            quarn_wstring error;
            return DSConfigurationWriter::SetMachineValue(W("SOFTWARE\\V\\D\\Driver"), W(in_name), W(in_value), error);
        }
    };

    TEST_F(DSConfigurationWriterTest, OneValueChangesAndTheRestOfTheFileStays)
    {
        Write("root/etc/quarn/v.ini", "; kept\n[Other]\nLogLevel=1\n\n[D\\Driver]\nloglevel=2\nLogPath=/a\n\n[Last]\nx=y\n");
        ASSERT_TRUE(SetValue("LogLevel", "4"));
        ASSERT_TRUE(SetValue("LogFileSize", "4294967296"));
        EXPECT_EQ("; kept\n[Other]\nLogLevel=1\n\n[D\\Driver]\nLogLevel=4\nLogPath=/a\nLogFileSize=4294967296\n\n"
                  "[Last]\nx=y\n",
                  File());
    }

    TEST_F(DSConfigurationWriterTest, AMissingFileAndSectionAreMade)
    {
        ASSERT_TRUE(SetValue("LogPath", ""));
        EXPECT_EQ("[D\\Driver]\nLogPath=\n", File());
        DSConnectionUtils::ResetDriverWideSettingsForTesting();
    }

    TEST_F(DSConfigurationWriterTest, ValuesThatWouldAddLinesAreRefused)
    {
        for (const auto& entry : {std::make_pair("LogPath", "/a\nLogLevel=6"), std::make_pair("Log\rPath", "x"),
                                  std::make_pair("", "x"), std::make_pair("[x]", "y")})
        {
            EXPECT_FALSE(SetValue(entry.first, entry.second)) << entry.first;
        }
        EXPECT_EQ("", File());
    }
}
