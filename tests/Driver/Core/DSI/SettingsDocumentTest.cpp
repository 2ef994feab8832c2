// The settings table of docs/settings.md against the driver: the keys the
// connection code reads are the keys the table lists, a literal default is
// what the connection holds when the key is absent, and a key the table
// calls required is what the connection asks for or refuses to go without.
#include "../../ConnectionTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace DriverTest;

    // One line of the settings table. The key and default have lost their backquotes, while the
    // required cell keeps them because the condition search depends on them.
    struct Row
    {
        std::string m_key;
        std::string m_default;  // the literal value, or empty when the cell is prose
        std::string m_required; // the cell as written
    };

    // A file that cannot be opened gives an empty string and no error, so callers have to check
    // the text themselves.
    std::string ReadFile(const std::string& in_path)
    {
        std::ifstream file(in_path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string Trim(const std::string& in_text)
    {
        const size_t begin = in_text.find_first_not_of(' ');
        const size_t end = in_text.find_last_not_of(' ');
        // A blank cell has no first non-space character, and calling substr with npos would throw,
        // so that case is answered first. Only spaces are trimmed, not tabs.
        return (std::string::npos == begin) ? std::string() : in_text.substr(begin, end - begin + 1);
    }

    // The value of a cell that is one code span, else empty.
    std::string Literal(const std::string& in_cell)
    {
        // The span must fill the whole cell and hold no further backquote: "`1`" gives 1, while
        // "`1` or `2`" counts as prose and gives an empty string.
        static const std::regex s_span("^`([^`]*)`$");
        std::smatch match;
        return std::regex_match(in_cell, match, s_span) ? match[1].str() : std::string();
    }

    std::vector<Row> DocumentedSettings()
    {
        const std::string text = ReadFile(std::string(QUARN_SOURCE_ROOT) + "/docs/settings.md");
        const size_t begin = text.find("<!-- settings table -->");
        const size_t end = text.find("<!-- end of settings table -->");
        EXPECT_NE(std::string::npos, begin);
        EXPECT_NE(std::string::npos, end);
        std::vector<Row> rows;
        // The expectations above record a failure but do not stop, and substr would throw on a
        // missing start marker.
        if ((std::string::npos == begin) || (std::string::npos == end))
        {
            return rows;
        }
        std::istringstream lines(text.substr(begin, end - begin));
        std::string line;
        while (std::getline(lines, line))
        {
            // Only lines whose first cell opens with a backquote are settings, which passes over
            // the heading and the dashes beneath it. Indexing the trimmed text is valid even when
            // it is empty, since a string yields a null character there.
            if ((line.size() < 2) || ('|' != line[0]) || ('`' != Trim(line.substr(1))[0]))
            {
                continue;
            }
            std::vector<std::string> cells;
            size_t start = 1;
            // Starting at 1 skips the leading bar, and a cell is stored only once its closing bar
            // is found. "| `A` | x | `1` | no |" gives four cells. A bar inside a cell would count
            // as a separator too.
            for (size_t bar = line.find('|', start); std::string::npos != bar; bar = line.find('|', start))
            {
                cells.push_back(Trim(line.substr(start, bar - start)));
                start = bar + 1;
            }
            // The first, third and fourth cells are used; the second is ignored. A line with fewer
            // than four cells yields no row.
            if (cells.size() >= 4)
            {
                rows.push_back({Literal(cells[0]), Literal(cells[2]), cells[3]});
            }
        }
        return rows;
    }

    // Every key the connection code reads: the first argument of each call
    // that reads a key, in the files that read them.
    std::set<std::string> KeysTheCodeReads()
    {
        // A source file that starts reading keys has to be added here, or its documented keys are
        // reported as not read.
        static const char* const s_files[] = {
            "driver/Source/Core/DSI/COConnection.cpp", "driver-support/Source/Core/DSCommonConnection.cpp",
            "driver-support/Source/Core/DSLogger.cpp", "driver-support/Source/Core/DSDSNConfiguration.cpp"};
        // This is a scan of the source text, so a key is seen only when it is written as a u""
        // literal directly in one of these calls. The other groups do not capture, which makes
        // group 1 the key. A new reading function needs its name added here.
        static const std::regex s_call(
            "(?:reader\\.(?:Find|Required|Flag|FlagNonEmpty|LenientFlag|U16|U32|U64|I32|I32InRange|Text)\\(|"
            "Read(?:Consistency|PositiveCount|FeatureFlag)\\(reader, |ReadMaxNameLen\\(|"
            "(?:ReadSetting|ReadBooleanSetting)\\(quarn_wstring\\(|Find\\(in_settings, |GetDriverWideValue\\(|"
            "\\brequired\\(|\\boptional\\()u\"(\\w+)\"");
        std::set<std::string> keys;
        for (const char* file : s_files)
        {
            const std::string text = ReadFile(std::string(QUARN_SOURCE_ROOT) + "/" + file);
            EXPECT_FALSE(text.empty()) << file;
            for (std::sregex_iterator it(text.begin(), text.end(), s_call), last; it != last; ++it)
            {
                keys.insert((*it)[1].str());
            }
            // The optional keys the connection lists for a browse-connect.
            const size_t list = text.find("s_optionalKeys[] = {");
            // These keys sit in an array and not in a call, so the pattern above cannot find them.
            // Files without the array are passed over.
            if (std::string::npos != list)
            {
                const std::string body = text.substr(list, text.find("};", list) - list);
                static const std::regex s_literal("u\"(\\w+)\"");
                for (std::sregex_iterator it(body.begin(), body.end(), s_literal), last; it != last; ++it)
                {
                    keys.insert((*it)[1].str());
                }
            }
        }
        return keys;
    }

    quarn_wstring Wide(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    // The conditions ("`AuthMech=1`") a Required cell names.
    std::vector<std::pair<std::string, std::string>> Conditions(const std::string& in_cell)
    {
        // "with `AuthMech=1`" gives the pair AuthMech and 1. A cell may name several conditions,
        // and a cell without any gives an empty list.
        static const std::regex s_condition("`(\\w+)=(\\w+)`");
        std::vector<std::pair<std::string, std::string>> conditions;
        for (std::sregex_iterator it(in_cell.begin(), in_cell.end(), s_condition), last; it != last; ++it)
        {
            conditions.emplace_back((*it)[1].str(), (*it)[2].str());
        }
        return conditions;
    }

    // Whether the connection goes without the key: it reads the settings and
    // does not list the key as required.
    bool GoesWithout(const DSIConnSettingRequestMap& in_settings, const std::string& in_key)
    {
        try
        {
            ReadInto(in_settings);
        }
        catch (const ErrorException& e)
        {
            // Only the missing-setting error answers the question. Any other error is passed on,
            // so an unrelated failure cannot pass for a required key.
            if ("DSIReqSettingNotFound" == e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8))
            {
                return false;
            }
            throw;
        }
        // Settings that read without an error are not enough: a new connection is also asked what
        // it still wants, and a response entry marked required counts as needing the key. An
        // absent or optional entry counts as going without.
        LoggedConnection connection;
        DSIConnSettingResponseMap response;
        connection.HandleUpdateConnectionSettings(in_settings, response);
        const auto found = response.find(Wide(in_key));
        return (response.end() == found) || !found->second.IsRequired();
    }
}

TEST(SettingsDocumentTest, TheTableListsEveryKeyTheDriverReadsAndNoOther)
{
    std::set<std::string> documented;
    for (const Row& row : DocumentedSettings())
    {
        EXPECT_FALSE(row.m_key.empty());
        EXPECT_TRUE(documented.insert(row.m_key).second) << row.m_key << " is listed twice";
    }
    const std::set<std::string> read = KeysTheCodeReads();
    // If the pattern stopped matching the code, the loops below would blame the document for
    // nearly every key. Stopping here names the real cause.
    ASSERT_GT(read.size(), 40u) << "the scan of the connection code found too few keys";
    for (const std::string& key : read)
    {
        EXPECT_TRUE(documented.count(key)) << "the driver reads " << key << ", docs/settings.md does not list it";
    }
    for (const std::string& key : documented)
    {
        EXPECT_TRUE(read.count(key)) << "docs/settings.md lists " << key << ", the driver does not read it";
    }
}

TEST(SettingsDocumentTest, RequiredKeysAreTheOnesTheConnectionCannotGoWithout)
{
    const std::vector<Row> rows = DocumentedSettings();
    DSIConnSettingRequestMap base;
    for (const Row& row : rows)
    {
        // Searching backwards from position 0 can match only at the start, so this means "begins
        // with yes" and allows further words after it.
        if (0 == row.m_required.rfind("yes", 0))
        {
            base[Wide(row.m_key)] = Variant(Wide(("AuthMech" == row.m_key) ? "0" : "127.0.0.1"));
        }
    }
    // The value chosen above suits only these two keys: any key other than AuthMech gets the host
    // address. A third unconditional key would need a value of its own.
    ASSERT_EQ(2u, base.size()) << "AuthMech and Host are required without conditions";
    // This is the baseline for the removals below: since the full set reads, a failure after one
    // erase comes from the erased key.
    EXPECT_NO_THROW(ReadInto(base)) << "the keys marked yes are not enough to connect";

    for (const Row& row : rows)
    {
        if (0 == row.m_required.rfind("yes", 0))
        {
            DSIConnSettingRequestMap without = base;
            without.erase(Wide(row.m_key));
            EXPECT_FALSE(GoesWithout(without, row.m_key)) << row.m_key << " is marked required";
            continue;
        }
        if (0 != row.m_required.rfind("with", 0))
        {
            // A cell that begins with neither "yes" nor "with" has to be exactly "no", so a
            // misspelt cell is reported and not skipped.
            EXPECT_EQ("no", row.m_required) << row.m_key;
            continue;
        }
        const auto conditions = Conditions(row.m_required);
        // Without this, a "with" cell whose condition is not in the expected form would run no
        // checks and pass.
        ASSERT_FALSE(conditions.empty()) << row.m_key << ": " << row.m_required;
        for (const auto& [conditionKey, conditionValue] : conditions)
        {
            // The condition, and every key that it makes required, this one included.
            DSIConnSettingRequestMap settings = base;
            settings[Wide(conditionKey)] = Variant(Wide(conditionValue));
            // The backquotes are part of the search text, so a condition ending in 1 does not also
            // match one ending in 10.
            const std::string condition = "`" + conditionKey + "=" + conditionValue + "`";
            for (const Row& other : rows)
            {
                if (std::string::npos != other.m_required.find(condition))
                {
                    settings[Wide(other.m_key)] = Variant(Wide("x"));
                }
            }
            // The complete set is tried before the key is erased, so the second result can be put
            // down to that key alone. Passing "none" instead of a setting leaves this first call
            // to depend on whether the settings can be read.
            EXPECT_TRUE(GoesWithout(settings, "none")) << condition << " with its required keys does not connect";
            settings.erase(Wide(row.m_key));
            EXPECT_FALSE(GoesWithout(settings, row.m_key)) << row.m_key << " is marked required with " << condition;
        }
    }
}

TEST(SettingsDocumentTest, LiteralDefaultsAreWhatTheConnectionHoldsWithoutTheKey)
{
    const DSIConnSettingRequestMap base = Settings({{u"AuthMech", u"0"}, {u"Host", u"127.0.0.1"}});
    const COConnectionSettings absent = ReadInto(base)->GetSettings();
    // The keys the connect reads after the client is built: their defaults
    // are the fresh record's.
    const COConnectionSettings fresh;
    // These defaults are compared as text, with flags written as 1 or 0, so the table has to use
    // the same spelling.
    const std::map<std::string, std::string> readAfterTheClient = {
        {"RowsPerPage", std::to_string(fresh.RowsPerPage)},
        {"EnablePaging", fresh.EnablePaging ? "1" : "0"},
        {"EnableNullInsert", fresh.EnableNullInsert ? "1" : "0"},
    };
    int checked = 0;
    for (const Row& row : DocumentedSettings())
    {
        if (row.m_default.empty())
        {
            continue;
        }
        const auto late = readAfterTheClient.find(row.m_key);
        if (readAfterTheClient.end() != late)
        {
            EXPECT_EQ(late->second, row.m_default) << row.m_key;
            ++checked;
            continue;
        }
        DSIConnSettingRequestMap settings = base;
        settings[Wide(row.m_key)] = Variant(Wide(row.m_default));
        // The whole record is compared, so writing out a default must leave every compared setting
        // as it was, not just the one the key names.
        EXPECT_TRUE(absent == ReadInto(settings)->GetSettings())
            << row.m_key << "=" << row.m_default << " is not what the connection holds without the key";
        ++checked;
    }
    // Rows with prose defaults are skipped, so a table whose literals were no longer recognised
    // would pass with nothing compared. The count prevents that.
    EXPECT_GT(checked, 30);
}
