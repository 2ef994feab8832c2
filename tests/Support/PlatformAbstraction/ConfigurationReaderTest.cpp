// The INI reader (syntax, sections, quoting, failures and their line
// numbers, lookup beside the library), the settings-key reader over the
// machine-wide and per-user folders, and the error-number texts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/ConfigurationReader.h"
#include "Support/PlatformAbstraction/PlatformErrorText.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"

namespace QuarnConfigurationReaderTest {

using namespace Quarn::Support;

// A null string is written as "<null>", so that expected lists can tell it from an empty one.
std::string Utf8(const quarn_wstring& in_text)
{
    return in_text.IsNull() ? std::string("<null>") : in_text.GetAsAnsiString(ENC_UTF8);
}

quarn_wstring Wide(const std::string& in_text)
{
    return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
}

typedef std::vector<std::pair<std::string, std::string>> Pairs;

// Flattens the map in its own iteration order, which is why the expected lists in these tests are
// sorted by key and not by place in the file.
Pairs Entries(const ConfigurationMap& in_map)
{
    Pairs entries;
    for (const auto& [key, value] : in_map)
    {
        entries.emplace_back(Utf8(key), Utf8(value.GetWStringValue()));
    }
    return entries;
}

class ConfigurationReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quarn-config-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }

    void TearDown() override
    {
        // The root is static state shared by the whole process, so a test that points it at its
        // own folder must not leave it that way for the next one.
        ConfigurationLocations::SetRootForTesting("");
        std::filesystem::remove_all(m_dir);
    }

    std::string Write(const std::string& in_name, const std::string& in_content)
    {
        const std::string path = m_dir + "/" + in_name;
        // Lets a test name a file in folders that do not exist yet, such as "etc/quarn/quarn.ini".
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is closed at the end of this statement, so the content can be read
        // as soon as the path is returned.
        std::ofstream(path, std::ios::binary) << in_content;
        return path;
    }

    // Loads the section (or, with a null section name, the keys before the
    // first section) of an INI file with the text given.
    ConfigurationMap Load(const std::string& in_content, const char16_t* in_section, bool in_keepCase = false)
    {
        const std::string path = Write("test.ini", in_content);
        ConfigurationMap map;
        IniFileConfigurationReader reader(in_keepCase, nullptr);
        const quarn_wstring section(in_section);
        // The choice between a section and the keys before the first one is made by the pointer,
        // so a null name has to become a null pointer and not the address of a null string.
        EXPECT_TRUE(reader.LoadConfiguration(map, Wide(path), in_section ? &section : nullptr));
        return map;
    }

    std::string m_dir;
};

TEST_F(ConfigurationReaderTest, KeysValuesAndComments)
{
    // Keys come back in upper case because in_keepCase is false, so "repeated" and "Repeated" are
    // one key and the later value wins. Quotes around a whole value are removed and a note after
    // it is dropped, while a lone quote or one inside a word stays as text. The last line counts
    // even without a line end.
    ConfigurationMap map = Load("[Driver]\n"
                                "key = 'a b' ; note\n"
                                "empty=\n"
                                "blank= \n"
                                "quoted=''\n"
                                "dq=\"x y\"\r\n"
                                "# a comment\n"
                                "\n"
                                "repeated=1\n"
                                "Repeated=2\n"
                                "single='\n"
                                "mixed=it's\n"
                                "last=no newline",
                                u"Driver");
    EXPECT_EQ((Pairs{{"BLANK", "<null>"},
                     {"DQ", "x y"},
                     {"EMPTY", "<null>"},
                     {"KEY", "a b"},
                     {"LAST", "no newline"},
                     {"MIXED", "it's"},
                     {"QUOTED", ""},
                     {"REPEATED", "2"},
                     {"SINGLE", "'"}}),
              Entries(map));
    // A key with nothing after the equals sign gives a null value, but a pair of quotes gives an
    // empty string, so a setting can be made empty on purpose.
    EXPECT_EQ(Variant::TYPE_NULL, map.at(quarn_wstring(u"EMPTY")).GetValueType());
    EXPECT_FALSE(map.at(quarn_wstring(u"QUOTED")).IsNull());
}

TEST_F(ConfigurationReaderTest, SectionsMatchWithoutCaseButNotWithBlanks)
{
    // The blanks inside the brackets are part of the name, so " Driver " is another section.
    EXPECT_TRUE(Load("[ Driver ]\na=1\n", u"Driver").empty());
    EXPECT_EQ((Pairs{{"A", "1"}}), Entries(Load("[driver]\na=1\n", u"Driver")));
    // A section that appears twice is read as one: a comes from the first part and b=3 from the
    // last, while b=2 belongs to another section.
    EXPECT_EQ((Pairs{{"A", "1"}, {"B", "3"}}),
              Entries(Load("[Driver]\na=1\n[Other]\nb=2\n[DRIVER]\nb=3\n", u"Driver")));
    // Reading without a section stops at the first header, so a=1 is left out. The key stays "top"
    // because case is kept here.
    EXPECT_EQ((Pairs{{"top", "0"}}), Entries(Load("top=0\n[Driver]\na=1\n", nullptr, true)));
    EXPECT_TRUE(Load("a=1\n", u"Missing").empty());
}

TEST_F(ConfigurationReaderTest, MalformedLinesReportTheLinesReadBefore)
{
    struct Case
    {
        const char* content;
        const char* line;
    };
    // The reported number is the count of lines before the bad one: in the third case two lines
    // are read and the third fails, which gives "2". The first and last cases have no header at
    // all although "Driver" is asked for, so lines outside the wanted section are checked too.
    for (const Case& c : {Case{"=value\n", "0"}, Case{"[Driver]\njusttext\n", "1"},
                          Case{"[Driver]\na=1\npath=\"C:\\x;y\"\n", "2"}, Case{"v='a'b'\n", "0"}})
    {
        const std::string path = Write("bad.ini", c.content);
        ConfigurationMap map;
        // An entry from before the call shows that a failed load changes nothing. In the third
        // case a=1 was already read when the error came, and it must not turn up in the map.
        map.emplace(quarn_wstring(u"KEPT"), Variant(u"1"));
        IniFileConfigurationReader reader(false, nullptr);
        const quarn_wstring section(u"Driver");
        try
        {
            reader.LoadConfiguration(map, Wide(path), &section);
            ADD_FAILURE() << c.content;
        }
        catch (const ProductException& e)
        {
            EXPECT_EQ(quarn_wstring(u"IniParseError"), e.GetMessageKeyOrText());
            // Stops the test here if the count is wrong, because the next lines index into the
            // list.
            ASSERT_EQ(2u, e.GetParameterTexts().size());
            EXPECT_EQ(path, Utf8(e.GetParameterTexts()[0]));
            EXPECT_EQ(c.line, Utf8(e.GetParameterTexts()[1])) << c.content;
        }
        EXPECT_EQ((Pairs{{"KEPT", "1"}}), Entries(map));
    }
}

TEST_F(ConfigurationReaderTest, UnopenableFilesLeaveTheMapAlone)
{
    ConfigurationMap map;
    map.emplace(quarn_wstring(u"KEPT"), Variant(u"1"));
    IniFileConfigurationReader reader(false, nullptr);
    EXPECT_FALSE(reader.LoadConfiguration(map, Wide(m_dir + "/missing.ini"), nullptr));
    EXPECT_FALSE(reader.LoadConfiguration(map, quarn_wstring(u""), nullptr));
    // A directory exists but cannot be read as a file. It is reported by false, like a missing
    // file, and not by an exception.
    EXPECT_FALSE(reader.LoadConfiguration(map, Wide(m_dir), nullptr));
    EXPECT_EQ((Pairs{{"KEPT", "1"}}), Entries(map));
}

TEST_F(ConfigurationReaderTest, RelativeNamesAreReadBesideTheLibraryOnly)
{
    // A file of that name in the working directory must not be read.
    const std::string name = "quarn-config-test-" + std::to_string(getpid()) + ".ini";
    // The process id in the name keeps test runs at the same time from touching one another's file
    // in the library's folder.
    const std::string beside = Utf8(GetModuleDirectory()) + name;
    const std::filesystem::path previous = std::filesystem::current_path();
    // Makes the file written next the one that a plain relative open would find. The working
    // directory belongs to the whole process, so it is put back below.
    std::filesystem::current_path(m_dir);
    Write(name, "cwd=1\n");
    ConfigurationMap map;
    EXPECT_FALSE(IniFileConfigurationReader(false, nullptr).LoadConfiguration(map, Wide(name), nullptr));

    std::ofstream(beside) << "beside=1\n";
    const bool loaded = IniFileConfigurationReader(false, &map).LoadConfiguration(map, Wide(name), nullptr);
    // Both clean-up steps come before the expectations and before TearDown removes m_dir, which is
    // the working directory until then.
    std::filesystem::remove(beside);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(loaded);
    EXPECT_EQ((Pairs{{"BESIDE", "1"}}), Entries(map));
}

TEST_F(ConfigurationReaderTest, SettingsKeysComeFromTheUserFileThenTheMachineFile)
{
    ConfigurationLocations::SetRootForTesting(m_dir);
    Write("etc/quarn/quarn.ini", "[Driver]\nDRIVER=/lib/x.so\nLogLevel=4\nOnlyMachine=m\n[Other]\nx=1\n");
    const quarn_wstring key(u"SOFTWARE\\Quarn");
    const quarn_wstring section(u"Driver");

    // The map compares keys without case, so the file's LogLevel replaces the old LOGLEVEL entry
    // instead of standing beside it. KEPT is not in the file and stays.
    ConfigurationMap map{CaseInsensitiveComparator(CASE_INSENSITIVE_FOLD)};
    map.emplace(quarn_wstring(u"LOGLEVEL"), Variant(u"old"));
    map.emplace(quarn_wstring(u"KEPT"), Variant(u"k"));
    // No user file exists yet, so the machine file answers. The last argument decides about the
    // DRIVER entry: with false it is left out of the result, with true it is loaded, as the
    // machine-wide read further down shows.
    RegistryConfigurationReader(false).LoadConfiguration(map, quarn_wstring(u""), key, &section, false);
    EXPECT_EQ((Pairs{{"KEPT", "k"}, {"LOGLEVEL", "4"}, {"ONLYMACHINE", "m"}}), Entries(map));

    // The per-user key wins whole: the machine file is not read then.
    Write("user/quarn/quarn.ini", "[driver]\nLogLevel=6\n");
    ConfigurationMap user;
    // The reader made with true keeps the spelling of the keys, yet the header "[driver]" still
    // matches the section name "Driver".
    RegistryConfigurationReader(true).LoadConfiguration(user, quarn_wstring(u"HKEY_CURRENT_USER"), key, &section,
                                                        true);
    EXPECT_EQ((Pairs{{"LogLevel", "6"}}), Entries(user));

    ConfigurationMap machine;
    // Naming the machine-wide root reads the machine file even though a user file exists by now.
    RegistryConfigurationReader(true).LoadConfiguration(machine, quarn_wstring(u"HKEY_LOCAL_MACHINE"), key, &section,
                                                        true);
    EXPECT_EQ((Pairs{{"DRIVER", "/lib/x.so"}, {"LogLevel", "4"}, {"OnlyMachine", "m"}}), Entries(machine));

    ConfigurationMap none;
    const quarn_wstring missing(u"Missing");
    // A section that is not there and a settings file that is not there both count as "no
    // settings": the map stays empty and nothing is thrown.
    RegistryConfigurationReader(false).LoadConfiguration(none, quarn_wstring(u""), key, &missing, false);
    RegistryConfigurationReader(false).LoadConfiguration(none, quarn_wstring(u""), quarn_wstring(u"SOFTWARE\\Nope"),
                                                         &section, false);
    EXPECT_TRUE(none.empty());
    // A root other than the two used above is a wrong call rather than a missing key, so it
    // throws.
    EXPECT_THROW(RegistryConfigurationReader(false).LoadConfiguration(none, quarn_wstring(u"HKEY_USERS"), key,
                                                                      &section, false),
                 std::runtime_error);

    // A malformed settings file is an error, not a missing key.
    Write("etc/quarn/broken.ini", "[Driver]\njunk\n");
    EXPECT_THROW(RegistryConfigurationReader(false).LoadConfiguration(none, quarn_wstring(u"HKEY_LOCAL_MACHINE"),
                                                                      quarn_wstring(u"SOFTWARE\\Broken"), &section,
                                                                      false),
                 ProductException);
    EXPECT_TRUE(none.empty());
}

TEST(ConfigurationLocationsTest, KeyPathsNameAFileAndASection)
{
    std::string file;
    quarn_wstring section;
    // The leading SOFTWARE is dropped, the next part in lower case becomes the file name and the
    // rest becomes the section: "SOFTWARE\Quarn\Driver" gives "quarn.ini" and "Driver".
    ASSERT_TRUE(ConfigurationLocations::MapKeyPath(quarn_wstring(u"SOFTWARE\\Quarn\\Driver"), file, section));
    EXPECT_EQ("quarn.ini", file);
    EXPECT_EQ(quarn_wstring(u"Driver"), section);
    // SOFTWARE is matched without case, and what follows the file part stays one section name with
    // its backslash.
    ASSERT_TRUE(ConfigurationLocations::MapKeyPath(quarn_wstring(u"software\\Vendor\\A\\B"), file, section));
    EXPECT_EQ("vendor.ini", file);
    EXPECT_EQ(quarn_wstring(u"A\\B"), section);
    // The second part becomes a file name, so "..", a slash or an empty part is refused: the first
    // two could lead out of the settings folder.
    EXPECT_FALSE(ConfigurationLocations::MapKeyPath(quarn_wstring(u"SOFTWARE\\..\\x"), file, section));
    EXPECT_FALSE(ConfigurationLocations::MapKeyPath(quarn_wstring(u"SOFTWARE\\a/b"), file, section));
    EXPECT_FALSE(ConfigurationLocations::MapKeyPath(quarn_wstring(u"SOFTWARE\\"), file, section));
}

TEST(PlatformErrorTextTest, ErrorNumbersAndStatuses)
{
    EXPECT_EQ("No such file or directory", Utf8(GetLastErrorText(ENOENT)));
    // Set directly before the call without an argument, since other library calls in between may
    // change errno.
    errno = EACCES;
    EXPECT_EQ("Permission denied", Utf8(GetLastErrorText()));
    EXPECT_EQ("Unknown error 536870912", Utf8(GetLastErrorText(0x20000000u)));
    // As a signed 32-bit number this status is -1073741811. Widened to 64 bits and printed without
    // a sign it becomes 2^64 - 1073741811, the long number expected here. A positive status such
    // as 259 prints as it is.
    EXPECT_EQ("Unknown NTSTATUS 18446744072635809805",
              Utf8(GetNtStatusText(static_cast<quarn_int32>(0xC000000Du))));
    EXPECT_EQ("Unknown NTSTATUS 259", Utf8(GetNtStatusText(259)));
}

} // namespace QuarnConfigurationReaderTest
