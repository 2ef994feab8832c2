// The tree's own documentation kept true: every source and header file opens
// with a comment on what it holds, and every function, class member and path
// the maps (the README.md of the engine, the ODBC layer and the driver) name
// in backticks exists in the sources.  Each check is also run on a small tree
// of its own, so that it is seen to find what it looks for.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QuarnSourceMapsTest
{
    namespace fs = std::filesystem;

    /// The folders whose files must open with a comment.
    const std::vector<std::string> COMMENTED_FOLDERS = {"sdk", "driver", "driver-support", "qrv-tools", "tests", "bench"};

    /// The maps whose names are checked.
    const std::vector<std::string> MAPS = {"sdk/Source/SQLEngine/README.md", "sdk/Source/ODBC/README.md",
                                           "driver/Source/README.md"};

    /// The folders whose sources the maps may name.
    const std::vector<std::string> SOURCE_FOLDERS = {"sdk", "driver", "driver-support", "qrv-tools", "cass/include"};

    bool IsSourceFile(const fs::path& in_path)
    {
        static const std::set<std::string> s_extensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
        return 0 != s_extensions.count(in_path.extension().string());
    }

    std::string ReadFile(const fs::path& in_path)
    {
        std::ifstream stream(in_path, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    template <typename TVisit>
    void ForEachSource(const fs::path& in_root, const std::vector<std::string>& in_folders, TVisit in_visit)
    {
        for (const std::string& folder : in_folders)
        {
            if (!fs::is_directory(in_root / folder))
            {
                continue;
            }
            for (const auto& entry : fs::recursive_directory_iterator(in_root / folder))
            {
                if (entry.is_regular_file() && IsSourceFile(entry.path()))
                {
                    in_visit(entry.path());
                }
            }
        }
    }

    /// The files whose first line that is not blank is no comment.
    std::vector<std::string> FilesWithoutOpeningComment(const fs::path& in_root)
    {
        std::vector<std::string> faults;
        ForEachSource(in_root, COMMENTED_FOLDERS, [&](const fs::path& in_path) {
            std::istringstream lines(ReadFile(in_path));
            std::string line;
            while (std::getline(lines, line))
            {
                const std::size_t start = line.find_first_not_of(" \t\r");
                if (std::string::npos == start)
                {
                    continue;
                }
                if ((0 != line.compare(start, 2, "//")) && (0 != line.compare(start, 2, "/*")))
                {
                    faults.push_back(fs::relative(in_path, in_root).generic_string());
                }
                return;
            }
            // An empty file says nothing about itself either.
            faults.push_back(fs::relative(in_path, in_root).generic_string());
        });
        return faults;
    }

    /// Every source text below the folders, joined, for the name searches.
    std::string AllSources(const fs::path& in_root)
    {
        std::string all;
        ForEachSource(in_root, SOURCE_FOLDERS, [&](const fs::path& in_path) { all += ReadFile(in_path) + "\n"; });
        return all;
    }

    bool Contains(const std::string& in_text, const std::string& in_pattern)
    {
        return std::regex_search(in_text, std::regex(in_pattern));
    }

    bool IsWordCharacter(char in_char)
    {
        return (0 != std::isalnum(static_cast<unsigned char>(in_char))) || ('_' == in_char);
    }

    /// Whether the text holds the word as a whole word, optionally followed
    /// (after blanks) by in_next; a plain search, as the text is the tree.
    bool ContainsWord(const std::string& in_text, const std::string& in_word, const std::string& in_next = "")
    {
        for (std::size_t at = in_text.find(in_word); std::string::npos != at; at = in_text.find(in_word, at + 1))
        {
            const std::size_t end = at + in_word.size();
            if (((0 != at) && IsWordCharacter(in_text[at - 1])) || ((end < in_text.size()) && IsWordCharacter(in_text[end])))
            {
                continue;
            }
            if (in_next.empty())
            {
                return true;
            }
            const std::size_t next = in_text.find_first_not_of(" \t", end);
            if ((std::string::npos != next) && (0 == in_text.compare(next, in_next.size(), in_next)))
            {
                return true;
            }
        }
        return false;
    }

    /// Whether A::B exists: written so in a definition or a qualified call,
    /// or declared as a member of class A (B a constructor, a function, an
    /// enumerator or a type of A's own header).
    bool MemberExists(const fs::path& in_root, const std::string& in_sources, const std::string& in_class,
                      const std::string& in_member)
    {
        if (ContainsWord(in_sources, in_class + "::" + in_member))
        {
            return true;
        }
        bool found = false;
        ForEachSource(in_root, SOURCE_FOLDERS, [&](const fs::path& in_path) {
            if (found || (".h" != in_path.extension().string()))
            {
                return;
            }
            const std::string text = ReadFile(in_path);
            found = Contains(text, "\\b(class|struct)\\s+" + in_class + "\\b[^;]") &&
                    Contains(text, "\\b" + in_member + "\\s*\\(");
        });
        return found;
    }

    /// The names in backticks of one map that the sources do not have:
    /// `A::B` (a member), `F()` (a function), `Name` (any identifier) and
    /// paths (with a slash).
    std::vector<std::string> UnknownNames(const fs::path& in_root, const std::string& in_map)
    {
        static const std::regex s_quoted("`([^`]+)`");
        static const std::regex s_member("^([A-Za-z_][A-Za-z0-9_]*)::(~?[A-Za-z_][A-Za-z0-9_]*)(\\(\\))?$");
        static const std::regex s_function("^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$");
        static const std::regex s_identifier("^[A-Za-z_][A-Za-z0-9_]*$");
        static const std::regex s_path("^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]*)+$");
        const std::string sources = AllSources(in_root);
        const std::string text = ReadFile(in_root / in_map);
        std::vector<std::string> faults;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), s_quoted); it != std::sregex_iterator(); ++it)
        {
            const std::string name = (*it)[1].str();
            std::smatch parts;
            bool known = true;
            if (std::regex_match(name, parts, s_member))
            {
                known = MemberExists(in_root, sources, parts[1].str(), parts[2].str());
            }
            else if (std::regex_match(name, parts, s_function))
            {
                known = ContainsWord(sources, parts[1].str(), "(");
            }
            else if (std::regex_match(name, s_identifier))
            {
                known = ContainsWord(sources, name);
            }
            else if (std::regex_match(name, s_path))
            {
                known = fs::exists(in_root / name);
            }
            if (!known)
            {
                faults.push_back(in_map + ": `" + name + "`");
            }
        }
        return faults;
    }

    void WriteFile(const fs::path& in_path, const std::string& in_text)
    {
        fs::create_directories(in_path.parent_path());
        std::ofstream(in_path) << in_text;
    }

    std::string Lines(const std::vector<std::string>& in_lines)
    {
        std::string text;
        for (const std::string& line : in_lines)
        {
            text += line + "\n";
        }
        return text;
    }

    fs::path ScratchTree(const char* in_name)
    {
        const fs::path root = fs::temp_directory_path() /
                              (std::string(in_name) + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(root);
        return root;
    }

TEST(SourceMapsTest, EverySourceFileOpensWithAComment)
{
    const std::vector<std::string> faults = FilesWithoutOpeningComment(QUARN_SOURCE_ROOT);
    EXPECT_TRUE(faults.empty()) << "files that open without a comment on what they hold:\n" << Lines(faults);
}

TEST(SourceMapsTest, TheMapsNameOnlyWhatTheSourcesHave)
{
    for (const std::string& map : MAPS)
    {
        ASSERT_TRUE(fs::exists(fs::path(QUARN_SOURCE_ROOT) / map)) << map;
        const std::vector<std::string> faults = UnknownNames(QUARN_SOURCE_ROOT, map);
        EXPECT_TRUE(faults.empty()) << "names the sources do not have:\n" << Lines(faults);
    }
}

// The opening-comment check on a small tree: a blank line before the comment
// and either comment form pass; code, a pragma or an empty file first do not.
TEST(SourceMapsTest, TheCommentCheckFindsEveryFileThatOpensWithoutOne)
{
    const fs::path root = ScratchTree("quarn-comments-");
    WriteFile(root / "sdk/Source/A.cpp", "// A: what it holds.\n#include \"A.h\"\n");
    WriteFile(root / "sdk/Include/A.h", "\n\n/* A: the header. */\n#pragma once\n");
    WriteFile(root / "driver/Source/B.cpp", "#include \"B.h\"\n// too late\n");
    WriteFile(root / "tests/C.h", "#pragma once\n// too late\n");
    WriteFile(root / "bench/D.cpp", "");
    WriteFile(root / "driver/Source/notes.txt", "not a source\n");
    const std::vector<std::string> faults = FilesWithoutOpeningComment(root);
    fs::remove_all(root);
    EXPECT_EQ((std::set<std::string>{"driver/Source/B.cpp", "tests/C.h", "bench/D.cpp"}),
              std::set<std::string>(faults.begin(), faults.end()));
}

// The name check on a small tree: members defined, declared or called,
// functions, identifiers and paths that exist pass; the others are named.
TEST(SourceMapsTest, TheNameCheckFindsWhatTheSourcesLack)
{
    const fs::path root = ScratchTree("quarn-maps-");
    WriteFile(root / "sdk/Include/Engine/Table.h",
              "// Table.\nclass Table\n{\npublic:\n    Table();\n    bool Move();\n};\n");
    WriteFile(root / "sdk/Source/Engine/Table.cpp",
              "// Table's work.\nbool Table::Move() { return Fetch(); }\nbool Fetch() { return false; }\n");
    WriteFile(root / "sdk/Source/ODBC/README.md",
              "`Table::Move`, `Table::Table`, `Table::Move()`, `Fetch()`, `Table`, `sdk/Source/Engine/`, `plain words`\n"
              "`Table::Rewind`, `Cursor::Move`, `Open()`, `Cursor`, `sdk/Source/Gone/`\n");
    const std::vector<std::string> faults = UnknownNames(root, "sdk/Source/ODBC/README.md");
    fs::remove_all(root);
    EXPECT_EQ((std::vector<std::string>{"sdk/Source/ODBC/README.md: `Table::Rewind`",
                                        "sdk/Source/ODBC/README.md: `Cursor::Move`",
                                        "sdk/Source/ODBC/README.md: `Open()`",
                                        "sdk/Source/ODBC/README.md: `Cursor`",
                                        "sdk/Source/ODBC/README.md: `sdk/Source/Gone/`"}),
              faults);
}
}
