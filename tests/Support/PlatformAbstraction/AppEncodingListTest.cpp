// The names docs/settings.md gives for QUARN_APP_ANSI_ENCODING are the ones
// the driver takes: each listed name starts up as the application encoding,
// and each encoding the driver knows that starts up is listed by its name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

using namespace Quarn::Support;

namespace AppEncodingListTestDetail
{
    /// The back-quoted names between "are taken too:" and the sentence after the list.
    std::set<std::string> ListedNames()
    {
        std::ifstream file(std::filesystem::path(QUARN_SOURCE_ROOT) / "docs" / "settings.md");
        std::stringstream content;
        content << file.rdbuf();
        std::string text = content.str();
        // Line breaks become spaces so that a phrase wrapped over two lines of the guide still
        // matches the searches below.
        for (char& c : text)
        {
            c = ('\n' == c) ? ' ' : c;
        }
        const size_t start = text.find("are taken too:");
        const size_t end = text.find(". These are the encodings", start);
        std::set<std::string> names;
        // A missing opening phrase makes the second search fail too, so either lost phrase ends
        // here. The empty set then fails the size check in the test.
        if ((std::string::npos == start) || (std::string::npos == end))
        {
            return names;
        }
        const std::string list = text.substr(start, end - start);
        const std::regex quoted("`([^`]+)`");
        for (std::sregex_iterator m(list.begin(), list.end(), quoted), stop; m != stop; ++m)
        {
            names.insert((*m)[1].str());
        }
        return names;
    }

    bool StartsUp(const std::string& in_name)
    {
        ::setenv("QUARN_APP_ANSI_ENCODING", in_name.c_str(), 1);
        // The variable has to be set before this call, and both act on the whole process, so each
        // name tried replaces the one before.
        quarn_wstring::InitializeAppCharEncoding();
        std::string source;
        std::string kept;
        return !quarn_wstring::GetUnknownAppCharEncoding(source, kept);
    }
}

using namespace AppEncodingListTestDetail;

TEST(AppEncodingList, TheGuideListsWhatTheDriverTakes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::set<std::string> listed = ListedNames();
    // At least 81 names are required, so a reworded guide cannot leave the first loop with little
    // or nothing to check.
    ASSERT_LT(80u, listed.size());
    const auto child = [&]() {
        std::string wrong;
        for (const std::string& name : listed)
        {
            if (!StartsUp(name))
            {
                wrong += " refused:" + name;
            }
        }
        for (int e = 0; e <= ENC_MAX; ++e)
        {
            const std::string name = ICUUtils::GetEncoding(static_cast<EncodingType>(e));
            // A name that does not start up is skipped, so the guide need not list it.
            if (StartsUp(name) && (0 == listed.count(name)))
            {
                wrong += " unlisted:" + name;
            }
        }
        if (!wrong.empty())
        {
            fprintf(stderr, "%s\n", wrong.c_str());
        }
        // The exit status carries the verdict out of the child process, and the pattern below
        // accepts whatever was printed. The names on stderr are there to explain a failure.
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}
