// The message manager: look-up order, vendor prefix, registrations, and the
// fallback texts when a component, a file or a key is missing.
#include <gtest/gtest.h>

#include "DSI/Messages/DSIMessageManager.h"
#include "MessageTestSupport.h"
#include "Support/Exceptions/ErrorException.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;

namespace MessageManagerTestDetail
{
    // Each test gets a message folder of its own with one English file holding a single message:
    // key A of component 4, native code 7. The tests build their own managers, so neither cached
    // texts nor registrations pass from one test to the next.
    class DSIMessageManagerTest : public SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            // The base has to run first: it sets m_dir and empties the folder, so a file written
            // earlier would be deleted again.
            SettingsFolderTest::SetUp();
            // Replaces the settings file the base has just written, which names no message path.
            UseSettings("ERRORMESSAGESPATH=" + m_dir + "\n");
            Write("en-US/SQLEngineMessages.xml",
                  "<Messages><Package ID=\"4\" DefaultComponent=\"SQLEngine\">"
                  "<Error Key=\"A\" NativeErrorCode=\"7\">text of A</Error>"
                  "</Package></Messages>");
        }

        std::string Get(DSIMessageManager& io_manager, const std::string& in_locale, const std::string& in_key,
                        quarn_int32 in_component, quarn_int32& out_code,
                        const std::vector<quarn_wstring>* in_parameters = nullptr)
        {
            quarn_wstring text;
            // in_locale is passed on as it stands, and in_parameters may stay null. When the
            // manager writes nothing, the caller's out_code keeps its value and the returned text
            // is empty.
            io_manager.GetErrorMessage(in_locale, W(in_key), in_component, text, out_code, in_parameters);
            return N(text);
        }
    };

    // Begins with the vendor, so it fits only a manager built with true and named Quarn.
    const std::string FALLBACK = "[Quarn][DSI] An error occurred while attempting to retrieve the error message for key ";
}

using namespace MessageManagerTestDetail;

TEST_F(DSIMessageManagerTest, AStoredTextCarriesTheVendorAndIsCached)
{
    DSIMessageManager manager(true);
    manager.SetVendorName(quarn_wstring(u"Quarn"));
    quarn_int32 code = 0;
    // The parts come in a fixed order: vendor, the package's default component, the native code in
    // parentheses, then the stored text.
    EXPECT_EQ("[Quarn][SQLEngine] (7) text of A", Get(manager, "en-US", "A", 4, code));
    EXPECT_EQ(7, code);
    // Served from the cache: the file is gone and the text is still there.
    std::filesystem::remove(m_dir + "/en-US/SQLEngineMessages.xml");
    EXPECT_EQ("[Quarn][SQLEngine] (7) text of A", Get(manager, "en-US", "A", 4, code));
}

TEST_F(DSIMessageManagerTest, WithoutTheVendorPrefixTheTextStartsAtTheComponent)
{
    DSIMessageManager manager(false);
    manager.SetVendorName(quarn_wstring(u"Quarn"));
    quarn_int32 code = 0;
    EXPECT_EQ("[SQLEngine] (7) text of A", Get(manager, "en-US", "A", 4, code));
    // A fallback text loses the vendor in the same way but keeps [DSI] as its component.
    EXPECT_EQ("[DSI] An error occurred while attempting to retrieve the error message for key 'Z' and component ID 6: "
              "Invalid source component ID: 6",
              Get(manager, "en-US", "Z", 6, code));
}

TEST_F(DSIMessageManagerTest, ANewVendorReadsTheTextsAgain)
{
    DSIMessageManager manager(true);
    manager.SetVendorName(quarn_wstring(u"Quarn"));
    quarn_int32 code = 0;
    // Fills the cache under the old vendor; if the change below left cached texts in use, the last
    // check would still see [Quarn].
    Get(manager, "en-US", "A", 4, code);
    manager.SetVendorName(quarn_wstring(u"Other"));
    EXPECT_EQ("[Other][SQLEngine] (7) text of A", Get(manager, "en-US", "A", 4, code));
}

TEST_F(DSIMessageManagerTest, FallbackTextsNameTheReason)
{
    DSIMessageManager manager(true);
    manager.SetVendorName(quarn_wstring(u"Quarn"));
    quarn_int32 code = 0;

    EXPECT_EQ(FALLBACK + "'Z' and component ID 6: Invalid source component ID: 6", Get(manager, "en-US", "Z", 6, code));
    // A native code of -1 marks a fallback text, which is how a caller tells it from a stored
    // message.
    EXPECT_EQ(-1, code);

    const std::vector<quarn_wstring> parameters = {quarn_wstring(u"a"), quarn_wstring(u"it's")};
    // Set back to 0 so that the -1 checked below comes from this call and not from the one before.
    code = 0;
    // The file exists but lacks the key, so the reason names that one file. Parameters are listed
    // in single quotes with no escaping: it's appears as 'it's'.
    EXPECT_EQ(FALLBACK + "'K' with message parameters ['a', 'it's'] and component ID 4: Message not found in file \""
                  + m_dir + "/en-US/SQLEngineMessages.xml\"",
              Get(manager, "en-US", "K", 4, code, &parameters));
    EXPECT_EQ(-1, code);

    // With no file for the locale, the reason names both places searched, the locale's folder
    // first.
    EXPECT_EQ(FALLBACK + "'A' and component ID 4: Could not open error message files - Check that \"" + m_dir
                  + "/de-DE/SQLEngineMessages.xml\" or \"" + m_dir
                  + "/SQLEngineMessages_de-DE.xml\" exists and are accessible.",
              Get(manager, "de-DE", "A", 4, code));
    EXPECT_EQ(-1, code);
}

TEST_F(DSIMessageManagerTest, ALocaleOfItsOwnIsReadFromItsOwnFile)
{
    // There is no de-DE folder, so the text is found under the suffixed name.
    Write("SQLEngineMessages_de-DE.xml",
          "<Messages><Package ID=\"4\" DefaultComponent=\"SQLEngine\">"
          "<Error Key=\"A\" NativeErrorCode=\"7\">Text von A</Error></Package></Messages>");
    DSIMessageManager manager(false);
    quarn_int32 code = 0;
    EXPECT_EQ("[SQLEngine] (7) Text von A", Get(manager, "de-DE", "A", 4, code));
    // Asked of the same manager: the German text cached under the same key and component must not
    // answer for another locale.
    EXPECT_EQ("[SQLEngine] (7) text of A", Get(manager, "en-US", "A", 4, code));
}

TEST_F(DSIMessageManagerTest, RegisteredComponentsGetTheirReaderOnFirstUse)
{
    Write("en-US/ZizedovirIROZMessages.xml",
          "<Messages><Package ID=\"101\" DefaultComponent=\"Cassandra\">"
          "<Error Key=\"C\" NativeErrorCode=\"12\">from the driver</Error></Package></Messages>");
    DSIMessageManager manager(false);
    // The file is registered by its bare name, without folder or extension; the locale of a
    // request completes the path.
    manager.RegisterMessages(quarn_wstring(u"ZizedovirIROZMessages"), {101});
    quarn_int32 code = 0;
    EXPECT_EQ("[Cassandra] (12) from the driver", Get(manager, "en-US", "C", 101, code));
    // Registrations survive a reload.
    manager.Reload();
    EXPECT_EQ("[Cassandra] (12) from the driver", Get(manager, "en-US", "C", 101, code));
}

TEST_F(DSIMessageManagerTest, ADuplicateRegistrationThrowsAndKeepsTheIdsBefore)
{
    DSIMessageManager manager(false);
    try
    {
        // The IDs are taken in order: 101 is new and gets registered, then 4 is refused because
        // SQLEngineMessages already holds it.
        manager.RegisterMessages(quarn_wstring(u"Mine"), {101, 4});
        FAIL() << "no exception";
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        EXPECT_EQ("DuplicateComponentErr", N(e.GetMessageKeyOrText()));
        ASSERT_EQ(3u, e.GetParameterTexts().size());
        // The parameters are the refused ID, the file that asked for it and the file that has it.
        EXPECT_EQ("4", N(e.GetParameterTexts()[0]));
        EXPECT_EQ("Mine", N(e.GetParameterTexts()[1]));
        EXPECT_EQ("SQLEngineMessages", N(e.GetParameterTexts()[2]));
    }
    // 101 still belongs to Mine although that call threw; had the call been undone as a whole,
    // this registration would succeed.
    EXPECT_THROW(manager.RegisterMessages(quarn_wstring(u"Other"), {101}), Quarn::Support::ErrorException);
}

TEST_F(DSIMessageManagerTest, ABrokenFileIsLoggedNotThrown)
{
    Write("en-US/SQLEngineMessages.xml", "<Messages><Package ID=\"4\" DefaultComponent=\"S\">"
                                         "<Error Key=\"A\" NativeErrorCode=\"x\">a</Error></Package></Messages>");
    DSIMessageManager manager(false);
    // Start values that no message would produce: a file that fails to parse leaves both outputs
    // untouched, unlike a missing key, which gives a fallback text and -1.
    quarn_wstring text(u"unchanged");
    quarn_int32 code = 5;
    EXPECT_NO_THROW(manager.GetErrorMessage("en-US", quarn_wstring(u"A"), 4, text, code));
    EXPECT_EQ("unchanged", N(text));
    EXPECT_EQ(5, code);
}
