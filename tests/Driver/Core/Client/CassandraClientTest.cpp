// The client's pieces that need no server: release versions and their
// comparison with the schema reference, identifier quoting, and the match
// of a user type's field name against its quoted form.
#include "Core/Client/CassandraClient.h"

#include <gtest/gtest.h>

namespace
{
    using Quarn::ZizedovirIROZ::CassandraClient;
    using Quarn::ZizedovirIROZ::DoubleEmbeddedQuotes;
    using Quarn::ZizedovirIROZ::EqualsWithEmbeddedQuotesDoubled;
    using Quarn::ZizedovirIROZ::QuoteIdentifier;

    // Checks string and version helpers of the client that can run without a connection. Version
    // texts are parsed into numeric components and compared with 3.0; identifiers are quoted in
    // place; and the allocation-free name match is held against the plain way of doubling the
    // quotes and comparing. Tables supply the inputs, with malformed and empty ones among them.
    struct VersionCase
    {
        const char* m_text;
        std::vector<quarn_uint16> m_components;
        bool m_belowThree;
    };

    TEST(CassandraClientTest, ReleaseVersionsAndTheOldSchemaTables)
    {
        // A component stops at its first non-digit, so 4.0-beta4 gives {4, 0}. One with no digits,
        // or too large for 16 bits such as 99999, counts as 0; an empty text still yields one
        // component.
        const VersionCase cases[] = {
            {"2.1.9", {2, 1, 9}, true},
            {"2.2.19", {2, 2, 19}, true},
            {"3.0", {3, 0}, false},
            {"3.0.0", {3, 0, 0}, false},
            {"3.11.4", {3, 11, 4}, false},
            {"4.0-SNAPSHOT", {4, 0}, false},
            {"4.0-beta4", {4, 0}, false},
            {"3", {3}, false},
            {"5.0.6", {5, 0, 6}, false},
            {"", {0}, true},
            {"x.y", {0, 0}, true},
            {"99999.1", {0, 1}, true},
        };
        const std::vector<quarn_uint16> reference = CassandraClient::ParseVersion("3.0");
        for (const VersionCase& c : cases)
        {
            const std::vector<quarn_uint16> components = CassandraClient::ParseVersion(c.m_text);
            EXPECT_EQ(c.m_components, components) << c.m_text;
            EXPECT_EQ(c.m_belowThree, CassandraClient::IsVersionBelow(components, reference)) << c.m_text;
        }
        // Missing components compare as zero: {3} is below {3, 1} but, in the table above, not
        // below {3, 0}. A plain vector comparison would put {3} below {3, 0}.
        EXPECT_TRUE(CassandraClient::IsVersionBelow({3}, {3, 1}));
        EXPECT_FALSE(CassandraClient::IsVersionBelow({3, 1, 0}, {3, 1}));
    }

    struct QuoteCase
    {
        const char* m_name;
        // When false, the name is lowered before it is quoted.
        bool m_caseSensitive;
        const char* m_quoted;
    };

    TEST(CassandraClientTest, IdentifiersAreQuotedWithEmbeddedQuotesDoubled)
    {
        // The last literal is split before its final e, since the hex escape would otherwise take
        // that letter as another digit.
        const QuoteCase cases[] = {
            {"MyTable", false, "\"mytable\""},
            {"MyTable", true, "\"MyTable\""},
            {"a\"b", true, "\"a\"\"b\""},
            {"\"", true, "\"\"\"\""},
            {"x\" OR \"1", false, "\"x\"\" or \"\"1\""},
            {"", true, "\"\""},
            {"Gr\xC3\xBC\xC3\x9F" "e", false, "\"gr\xC3\xBC\xC3\x9F" "e\""},
        };
        for (const QuoteCase& c : cases)
        {
            std::string name = c.m_name;
            // Replaces the name with its quoted form, hence the fresh copy for each row.
            QuoteIdentifier(name, c.m_caseSensitive);
            EXPECT_EQ(c.m_quoted, name) << c.m_name;
        }
    }

    // Field names matched without a string per field: each name against
    // each quoted form, with the answer of comparing DoubleEmbeddedQuotes.
    TEST(CassandraClientTest, FieldNamesMatchTheirQuotedFormWithoutMakingIt)
    {
        const std::string names[] = {"", "a", "ab", "\"", "\"\"", "a\"b", "a\"", "\"a", "street", "stree", "streets"};
        const std::string quoted[] = {"",      "a",      "ab",   "\"",      "\"\"",    "\"\"\"\"", "a\"b", "a\"\"b",
                                      "a\"\"", "\"\"a", "\"a",  "street", "stree", "streets", "street\""};
        int matches = 0;
        for (const std::string& name : names)
        {
            for (const std::string& form : quoted)
            {
                // The doubled form carries no enclosing quotes, unlike the result of
                // QuoteIdentifier: a"b becomes a""b.
                const bool expected = (DoubleEmbeddedQuotes(name) == form);
                matches += expected ? 1 : 0;
                EXPECT_EQ(expected, EqualsWithEmbeddedQuotesDoubled(name.data(), name.size(), form))
                    << "[" << name << "] [" << form << "]";
            }
        }
        // Each name's own form is in the table once; the rest are near misses.
        EXPECT_EQ(11, matches);
        // An empty name may come as a null pointer with length 0; it matches the empty form and
        // nothing longer.
        EXPECT_TRUE(EqualsWithEmbeddedQuotesDoubled(nullptr, 0, ""));
        EXPECT_FALSE(EqualsWithEmbeddedQuotesDoubled(nullptr, 0, "a"));
    }
}
