// Every error the library raises has a text in its message file, and the
// raising routine gives the library's component and the general-error state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Core/DSMessages.h"
#include "DriverSupportTestObjects.h"
#include "DSI/DSIMessageManager.h"

namespace QuarnDriverSupportTest
{
    namespace MessagesTestDetail
    {
        std::filesystem::path SourceRoot()
        {
            // This file lies in <root>/tests/DriverSupport/Core.
            return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
        }

        std::set<std::string> RaisedKeys()
        {
            const std::regex raise("ThrowDSError\\(\\s*u\"(\\w+)\"");
            std::set<std::string> keys;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceRoot() / "driver-support"))
            {
                const std::string extension = entry.path().extension().string();
                if (!entry.is_regular_file() || ((".cpp" != extension) && (".h" != extension)))
                {
                    continue;
                }
                std::ifstream in(entry.path());
                std::stringstream text;
                text << in.rdbuf();
                const std::string content = text.str();
                for (auto it = std::sregex_iterator(content.begin(), content.end(), raise); it != std::sregex_iterator();
                     ++it)
                {
                    keys.insert((*it)[1].str());
                }
            }
            return keys;
        }
    }

    class DSMessagesTest : public DriverSupportTest
    {
    };

    TEST_F(DSMessagesTest, EveryRaisedKeyHasAText)
    {
        UseSettings("ERRORMESSAGESPATH=" + (MessagesTestDetail::SourceRoot() / "driver" / "Messages").string() + "\n");
        const std::set<std::string> keys = MessagesTestDetail::RaisedKeys();
        ASSERT_GT(keys.size(), 5u);
        EXPECT_EQ(1u, keys.count("DSConfigValTest"));
        Quarn::DSI::DSIMessageManager manager(true);
        manager.SetVendorName(quarn_wstring(u"Quarn"));
        manager.RegisterMessages(W(DS_MESSAGES_FILE), {DS_ERROR});
        std::string missing;
        for (const std::string& key : keys)
        {
            quarn_wstring text;
            quarn_int32 code = 0;
            manager.GetErrorMessage("en-US", W(key), DS_ERROR, text, code);
            if (-1 == code)
            {
                missing += " " + key;
            }
        }
        EXPECT_EQ("", missing);
    }

    TEST_F(DSMessagesTest, RaisedErrorsBelongToTheLibrary)
    {
        try
        {
            ThrowDSError(u"DSConfigValTest", {W("Host"), W("h")});
            FAIL() << "no error";
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_EQ(DS_ERROR, e.GetComponentId());
            EXPECT_EQ(Quarn::Support::DIAG_GENERAL_ERROR, e.GetDiagState());
            EXPECT_EQ((std::vector<quarn_wstring>{W("Host"), W("h")}), e.GetParameterTexts());
        }
    }
}
