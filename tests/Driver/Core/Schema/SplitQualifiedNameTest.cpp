// Splitting qualified names: points and brackets separate parts, double
// quotes protect them.
#include "Core/Schema/SplitQualifiedName.h"

#include <gtest/gtest.h>

namespace
{
    using Quarn::ZizedovirIROZ::SplitQualifiedName;

    // Pairs a qualified name with the parts SplitQualifiedName should cut it into, then checks
    // that the parts are added behind what the list already holds.
    struct SplitCase
    {
        const char* m_text;
        std::vector<std::string> m_parts;
    };

    TEST(SplitQualifiedNameTest, CutsAtSeparatorsOutsideQuotes)
    {
        // A doubled quote inside quotes stands for one, so four in a row give two. An empty part
        // is kept between two points or before an opening bracket, but a closing bracket adds none
        // after it, and an empty text gives no parts.
        const SplitCase cases[] = {
            {"ks.t", {"ks", "t"}},
            {"\"a.b\".c", {"a.b", "c"}},
            {"ks.\"My.Table\"", {"ks", "My.Table"}},
            {"name[1]", {"name", "1"}},
            {"[x]", {"", "x"}},
            {"a..b", {"a", "", "b"}},
            {"\"x\"\"y\".z", {"x\"y", "z"}},
            {"\"q\".\"a\"\"\"\"b\"[qf]", {"q", "a\"\"b", "qf"}},
            {"q.\"a\"\"b\"[qf]", {"q", "a\"b", "qf"}},
            {"addr.city[address]", {"addr", "city", "address"}},
            {"\"Addr\".\"ci[t]y\"[\"T\"]", {"Addr", "ci[t]y", "T"}},
            {"", {}},
        };
        for (const SplitCase& c : cases)
        {
            // A new list for each case, because parts left from the previous one would stay in
            // front.
            std::vector<std::string> parts;
            SplitQualifiedName(c.m_text, parts);
            EXPECT_EQ(c.m_parts, parts) << c.m_text;
        }
    }

    TEST(SplitQualifiedNameTest, AppendsToTheGivenList)
    {
        std::vector<std::string> parts = {"kept"};
        SplitQualifiedName("a.b", parts);
        EXPECT_EQ((std::vector<std::string>{"kept", "a", "b"}), parts);
    }
}
