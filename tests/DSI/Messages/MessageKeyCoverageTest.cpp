// Every message key that the built code raises has a text in the message
// files the project ships (driver/Messages).  The sources are scanned for the
// forms in which the code names a key together with its component; a key
// added to the code without a text makes this test fail and name it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "DSI/Core/DSIMessageSource.h"
#include "DSI/Messages/DSIMessageManager.h"
#include "MessageTestSupport.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;

namespace KeyCoverageTestDetail
{
    std::filesystem::path SourceRoot()
    {
        return std::filesystem::path(QUARN_SOURCE_ROOT);
    }

    int ComponentOf(const std::string& in_name)
    {
        if (("ODBC_ERROR" == in_name) || ("ODBC_COMPONENT" == in_name))
        {
            return 1;
        }
        if ("DSI_ERROR" == in_name)
        {
            return 2;
        }
        if ("SQL_ENGINE_ERROR" == in_name)
        {
            return 4;
        }
        return 3;
    }

    typedef std::set<std::pair<int, std::string>> KeySet;

    /// The (component, key) pairs that the sources raise.
    KeySet ScanRaisedKeys()
    {
        const std::string components = "(SUPPORT_ERROR|ODBC_ERROR|ODBC_COMPONENT|DSI_ERROR|SQL_ENGINE_ERROR)";
        const std::string key = "(?:quarn_wstring\\()?u\"(\\w+)\"";
        const std::string engine = "QRSql|QRLogicError|QRInvalidParseTree|AEInvalidAet|PSParser";
        // Each form: the regex, the group of the component name (0: fixed), the key group, the fixed component.
        struct Form
        {
            std::regex m_regex;
            int m_componentGroup;
            int m_keyGroup;
            int m_component;
        };
        const std::vector<Form> forms = {
            {std::regex("\\b" + components + "\\s*,\\s*" + key), 1, 2, 0},
            {std::regex("u\"(\\w+)\"\\s*,\\s*(?:false|true)\\s*,\\s*" + components), 2, 1, 0},
            {std::regex("static_cast<DiagState>\\(\\d+\\)\\s*,\\s*u\"(\\w+)\""), 0, 1, 3},
            {std::regex("\\b(?:DSI|BadColumn|InvalidCatalog)\\w*Exception\\(\\s*" + key), 0, 1, 2},
            // The SQL engine's own exceptions (the parser's among them) speak for component 4; its
            // QRInvalidArgument and QRInvalidOperation forms are the support library's errors.
            {std::regex("\\b(?:" + engine + ")\\w*Exception\\(\\s*" + key), 0, 1, 4},
            {std::regex("\\b(?!DSI|BadColumn|InvalidCatalog|ODBCInternal|" + engine + ")\\w*Exception\\(\\s*" + key),
             0, 1, 3},
            {std::regex("\\bODBCInternalException\\(\\s*" + key), 0, 1, 1},
            {std::regex("QUARN_BF_THROW\\(\\s*u\"(\\w+)\""), 0, 1, 3},
            {std::regex("ThrowFileError\\(\\s*u\"(\\w+)\""), 0, 1, 3},
            {std::regex("QUARN_RAISE_DSI_ERROR\\(\\s*" + key), 0, 1, 2},
            {std::regex("QUARN_RAISE_BAD_COLUMN\\(\\s*" + key), 0, 1, 2},
            {std::regex("QUARN_RAISE_DSI_ERROR_STATE\\(\\s*\\w+\\s*,\\s*" + key), 0, 1, 2},
            {std::regex("OperationCanceledException\\(\\s*" + components + "\\s*,\\s*" + key), 1, 2, 0},
            // The driver-support library raises through one routine, component 110.
            {std::regex("ThrowDSError\\(\\s*u\"(\\w+)\""), 0, 1, 110},
            // The number converter's keys, one or the other of a choice.
            {std::regex("ThrowStrToNum\\(\\s*(?:true|false)\\s*,\\s*(?:\\w+\\s*\\?\\s*)?u\"(\\w+)\""), 0, 1, 3},
            {std::regex("ThrowStrToNum\\([^;]*?u\"\\w+\"\\s*:\\s*u\"(\\w+)\""), 0, 1, 3},
            // The driver's own component, 101.
            {std::regex("ThrowCOError\\(\\s*(?:Support::)?(?:DIAG_\\w+\\s*,\\s*)?\"(\\w+)\""), 0, 1, 101},
            {std::regex("CO_MESSAGE_COMPONENT\\s*,\\s*(?:quarn_wstring\\()?u\"(\\w+)\""), 0, 1, 101},
            // A warning the driver-support library posts itself.
            {std::regex("m_componentId = DS_ERROR;\\s*\\w+\\.m_messageKey = quarn_wstring\\(u\"(\\w+)\"\\)"), 0, 1,
             110},
            // The SQL engine's error table: one row per error type, its state and its key.
            {std::regex("\\{\\s*[\\w()]+\\s*,\\s*DiagState\\(\\d+\\)\\s*,\\s*\"(\\w+)\"\\s*\\}"), 0, 1, 4}};

        KeySet keys;
        for (const char* folder : {"sdk/Source", "qrv-tools/source", "driver-support/Source", "driver/Source"})
        {
            const std::filesystem::path dir = SourceRoot() / folder;
            if (!std::filesystem::exists(dir))
            {
                continue;
            }
            for (const auto& entry : std::filesystem::recursive_directory_iterator(
                     dir, std::filesystem::directory_options::follow_directory_symlink))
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
                for (const Form& form : forms)
                {
                    for (std::sregex_iterator m(content.begin(), content.end(), form.m_regex), end; m != end; ++m)
                    {
                        const int component = (0 == form.m_componentGroup)
                            ? form.m_component : ComponentOf((*m)[form.m_componentGroup].str());
                        keys.insert({component, (*m)[form.m_keyGroup].str()});
                    }
                }
            }
        }
        return keys;
    }

    class MessageKeyCoverageTest : public SettingsFolderTest
    {
    };
}

using namespace KeyCoverageTestDetail;

TEST_F(MessageKeyCoverageTest, EveryRaisedKeyHasAText)
{
    UseSettings("ERRORMESSAGESPATH=" + (SourceRoot() / "driver" / "Messages").string() + "\n");
    const KeySet keys = ScanRaisedKeys();
    // The scan itself must see the code: a few keys of different forms.
    ASSERT_GT(keys.size(), 100u);
    EXPECT_EQ(1u, keys.count({3, "CannotOpenFile"}));
    EXPECT_EQ(1u, keys.count({1, "InvalidStrOrBuffLen"}));
    EXPECT_EQ(1u, keys.count({2, "DuplicateComponentErr"}));
    EXPECT_EQ(1u, keys.count({110, "DSConfigValTest"}));
    EXPECT_EQ(1u, keys.count({3, "StrToNumConvFailedOverflow"}));
    EXPECT_EQ(1u, keys.count({3, "StrToNumConvFailedUnderflow"}));
    EXPECT_EQ(1u, keys.count({101, "COSettingOutOfRange"}));
    EXPECT_EQ(1u, keys.count({110, "DSLogFileNotWritable"}));

    DSIMessageManager manager(true);
    manager.SetVendorName(quarn_wstring(u"Quarn"));
    manager.RegisterMessages(quarn_wstring(u"ZizedovirIROZMessages"), {101});
    manager.RegisterMessages(quarn_wstring(u"DSMessages"), {110});
    std::string missing;
    for (const auto& k : keys)
    {
        quarn_wstring text;
        quarn_int32 code = 0;
        manager.GetErrorMessage("en-US", W(k.second), k.first, text, code);
        if (-1 == code)
        {
            missing += "\n  component " + std::to_string(k.first) + ", key " + k.second + ": " + N(text);
        }
    }
    EXPECT_EQ("", missing) << "keys raised in the code without a text in driver/Messages";
}

TEST_F(MessageKeyCoverageTest, EveryShippedFileParses)
{
    UseSettings("ERRORMESSAGESPATH=" + (SourceRoot() / "driver" / "Messages").string() + "\n");
    DSIMessageManager manager(false);
    for (const auto& [name, component] : std::vector<std::pair<const char16_t*, int>>{
             {u"ZizedovirIROZMessages", 101}, {u"DSMessages", 110}})
    {
        manager.RegisterMessages(quarn_wstring(name), {component});
    }
    for (int component : {1, 2, 3, 4, 5, 7, 11, 101, 110})
    {
        quarn_wstring text;
        quarn_int32 code = 0;
        manager.GetErrorMessage("en-US", quarn_wstring(u"GenErr1"), component, text, code);
        EXPECT_NE(-1, code) << component << ": " << N(text);
    }
}

// A native error code is what an application matches on: two messages of one
// file that say different things never share one.  The only sharing is one
// refusal told with and without the rows already sent.
TEST_F(MessageKeyCoverageTest, EveryNativeCodeNamesOneMessage)
{
    const std::set<std::string> variants = {"101033"};
    const std::regex error("<Error Key=\"(\\w+)\" NativeErrorCode=\"(\\d+)\"");
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourceRoot() / "driver" / "Messages" / "en-US"))
    {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string content = text.str();
        std::map<std::string, std::vector<std::string>> keysOfCode;
        for (std::sregex_iterator m(content.begin(), content.end(), error), end; m != end; ++m)
        {
            keysOfCode[(*m)[2].str()].push_back((*m)[1].str());
            ++seen;
        }
        for (const auto& [code, keys] : keysOfCode)
        {
            if ((keys.size() > 1) && (0 == variants.count(code)))
            {
                std::string names;
                for (const std::string& k : keys)
                {
                    names += " " + k;
                }
                ADD_FAILURE() << entry.path().filename().string() << ": " << code << " names" << names;
            }
        }
    }
    EXPECT_GT(seen, 100u);
}

// iusql and turbodbc read a diagnostic into SQL_MAX_MESSAGE_LENGTH (512)
// characters and take a text cut there as no record at all: every message,
// with the "[Quarn][component] (code) " prefix the driver gives it, keeps
// within the 499 UTF-16 units and 499 bytes of UTF-8 that leave room for
// what the driver manager puts before a record (iusql shows a text of 499
// whole and none of 500), and ends a sentence (or with the text it carries),
// whatever its parameters quote: each is given 600 characters of one byte,
// of two, of three and of four (a surrogate pair) in UTF-8, and the
// message's own words stay whole.  The engine's parse fragments are the
// first parameter of 4009, never a message of their own.
TEST_F(MessageKeyCoverageTest, EveryMessageFitsAClientsDiagnosticBuffer)
{
    UseSettings("ERRORMESSAGESPATH=" + (SourceRoot() / "driver" / "Messages").string() + "\n");
    DSIMessageManager manager(true);
    manager.SetVendorName(quarn_wstring(u"Quarn"));
    manager.RegisterMessages(quarn_wstring(u"ZizedovirIROZMessages"), {101});
    manager.RegisterMessages(quarn_wstring(u"DSMessages"), {110});

    const size_t MESSAGE_ROOM = 499;
    ASSERT_EQ(static_cast<quarn_int32>(MESSAGE_ROOM), DSIMessageSource::MESSAGE_ROOM);
    std::vector<std::pair<const char*, quarn_wstring>> values;
    for (const auto& [what, character] : std::vector<std::pair<const char*, std::u16string>>{
             {"one byte", u"n"}, {"two bytes", u"\u00e9"}, {"three bytes", u"\u4e2d"}, {"four bytes", u"\U0001F600"}})
    {
        std::u16string value;
        for (int i = 0; i < 600; ++i)
        {
            value += character;
        }
        values.emplace_back(what, quarn_wstring(value.c_str()));
    }
    const std::set<std::string> fragments = {"syntax error", "memory exhausted", "SyntaxError", "TopAndLimit",
                                             "MeasureColumnNumberMismatch", "UnpivotColumnNumberMismatch",
                                             "PivotColumnValuesNumberMismatch", "MaxNestingDepthExceeded",
                                             "MaxParameterMarkersExceeded"};

    const std::regex package("<Package ID=\"(\\d+)\"");
    const std::regex error("<Error Key=\"([\\w ]+)\" NativeErrorCode=\"-?\\d+\"");
    const std::regex parameter("%(\\d+)%");
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourceRoot() / "driver" / "Messages" / "en-US"))
    {
        std::ifstream file(entry.path());
        std::stringstream content;
        content << file.rdbuf();
        const std::string text = content.str();
        // A file may hold several packages: each message is of the last one opened before it.
        std::vector<std::pair<size_t, int>> packages;
        for (std::sregex_iterator p(text.begin(), text.end(), package), end; p != end; ++p)
        {
            packages.emplace_back(static_cast<size_t>(p->position()), std::stoi((*p)[1].str()));
        }
        ASSERT_FALSE(packages.empty()) << entry.path();
        for (std::sregex_iterator m(text.begin(), text.end(), error), end; m != end; ++m)
        {
            const std::string key = (*m)[1].str();
            int component = packages.front().second;
            for (const auto& [position, id] : packages)
            {
                if (position < static_cast<size_t>(m->position()))
                {
                    component = id;
                }
            }
            quarn_wstring message;
            quarn_int32 code = 0;
            manager.GetErrorMessage("en-US", W(key), component, message, code);
            ASSERT_NE(-1, code) << key << ": " << N(message);
            ++seen;
            const std::string shown = N(message);
            const std::string where = entry.path().filename().string() + " " + key;
            // The message's own words: its text between the references.
            std::vector<std::string> words;
            size_t references = 0;
            size_t at = 0;
            for (std::sregex_iterator p(shown.begin(), shown.end(), parameter); p != std::sregex_iterator(); ++p)
            {
                references = std::max(references, std::stoul((*p)[1].str()));
                words.push_back(shown.substr(at, static_cast<size_t>(p->position()) - at));
                at = static_cast<size_t>(p->position() + p->length());
            }
            words.push_back(shown.substr(at));
            for (const auto& [what, value] : values)
            {
                const quarn_wstring filled = DSIMessageSource::GetParameterizedMessage(
                    message, std::vector<quarn_wstring>(references, value), nullptr);
                const std::string narrow = filled.GetAsAnsiString(Quarn::Support::ENC_UTF8);
                EXPECT_LE(static_cast<size_t>(filled.GetLength()), MESSAGE_ROOM) << where << ", " << what << ": " << narrow;
                EXPECT_LE(narrow.size(), MESSAGE_ROOM) << where << ", " << what << ": " << narrow;
                for (const std::string& own : words)
                {
                    EXPECT_NE(std::string::npos, narrow.find(own)) << where << ", " << what << " lost \"" << own
                                                                   << "\": " << narrow;
                }
            }
            const bool endsSentence = std::regex_search(shown, std::regex("([.?!]|%\\d+%)$"));
            EXPECT_TRUE(endsSentence || (0 != fragments.count(key)))
                << entry.path().filename().string() << " " << key << " does not end a sentence: " << shown;
        }
    }
    EXPECT_GT(seen, 500u);
}
