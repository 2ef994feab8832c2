// The metadata filters: each kind's matching rule over row values fetched the
// way a catalog result fetches them, NULL rows (whose bytes are those of the
// row before), copies, value-list parsing and the log lines.
#include "CatalogTestSupport.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Support/Exceptions/SupportException.h"

namespace QuarnCatalogTest
{
    // The short factory methods build a filter on m_connection from literals, and Passes() then
    // feeds it row values. A null pointer as the value means that no argument was given, which for
    // these filters differs from empty text.
    class MetadataFilterTest : public CatalogTest
    {
    protected:
        /// Whether the filter passes each value, fetched in turn into its data
        /// object as a source does (a NULL keeps the earlier bytes).
        static std::vector<bool> Passes(DSIMetadataFilter& in_filter, const std::vector<Cell>& in_values)
        {
            std::vector<bool> passes;
            for (const Cell& value : in_values)
            {
                // Clears the NULL mark a previous cell may have left, so that each value starts as
                // non-NULL; only a NULL cell should set it again.
                in_filter.GetSqlData()->SetNull(false);
                // Matches() takes no argument and judges what is in the filter's own data object,
                // so the value has to be written there first.
                WriteCell(value, in_filter.GetSqlData(), 0, RETRIEVE_ALL_DATA);
                passes.push_back(in_filter.Matches());
            }
            return passes;
        }

        quarn_wstring W(const char16_t* in_text) { return in_text ? quarn_wstring(in_text) : quarn_wstring(); }

        OAMetadataFilter OA(const char16_t* in_value) { return OAMetadataFilter(&m_connection, W(in_value), 2, true); }
        // Passing u"" as the escape means there is no escape character, and a backslash in the
        // pattern is then an ordinary character.
        PVMetadataFilter PV(const char16_t* in_value, const char16_t* in_escape = u"\\")
        {
            return PVMetadataFilter(&m_connection, W(in_value), W(in_escape), 2, true);
        }
        IDMetadataFilter ID(const char16_t* in_value, const char16_t* in_quote = u"\"")
        {
            return IDMetadataFilter(&m_connection, W(in_value), W(in_quote), 2, true);
        }
        VLMetadataFilter VL(const char16_t* in_value, const char16_t* in_quote = u"\"")
        {
            return VLMetadataFilter(&m_connection, W(in_value), W(in_quote), 3, true);
        }

        static std::vector<std::string> List(const VLMetadataFilter& in_filter)
        {
            std::vector<std::string> entries;
            for (const quarn_wstring& entry : in_filter.GetFilterList())
            {
                entries.push_back(N(entry));
            }
            return entries;
        }
    };

    typedef std::vector<bool> Expect;
    // A default-constructed cell stands for a NULL row value.
    const Cell NUL;

    TEST_F(MetadataFilterTest, OrdinaryArgumentsCompareBytes)
    {
        // The three failing values differ from the argument in case, by a trailing blank and by a
        // missing last letter: nothing is folded, trimmed or matched by prefix.
        OAMetadataFilter orders = OA(u"orders");
        EXPECT_EQ(Expect({true, false, false, false}),
                  Passes(orders, {u"orders", u"Orders", u"orders ", u"order"}));
        // A NULL row fails a restriction even though the bytes of "orders" are still there.
        EXPECT_EQ(Expect({true, false}), Passes(orders, {u"orders", NUL}));

        // Without an argument there is no restriction, so even a NULL row passes.
        OAMetadataFilter none = OA(nullptr);
        EXPECT_EQ(Expect({true, true}), Passes(none, {u"x", NUL}));
        // Empty text is a real restriction, unlike NULL: it passes only rows that are empty too.
        OAMetadataFilter empty = OA(u"");
        EXPECT_EQ(Expect({true, false}), Passes(empty, {u"", u"a"}));
        // A percent sign is only a character here.
        OAMetadataFilter percent = OA(u"a%");
        EXPECT_EQ(Expect({true, false}), Passes(percent, {u"a%", u"ab"}));
    }

    TEST_F(MetadataFilterTest, PatternValuesMatchLikePatterns)
    {
        // The percent sign also matches nothing at all, so "ord" passes. Case counts, so "Orders"
        // does not.
        PVMetadataFilter ord = PV(u"ord%");
        EXPECT_EQ(Expect({true, true, false, false}), Passes(ord, {u"orders", u"ord", u"Orders", NUL}));
        // The pattern text is a\_b: the escape makes the underscore literal, so "axb" fails.
        PVMetadataFilter escaped = PV(u"a\\_b");
        EXPECT_EQ(Expect({true, false}), Passes(escaped, {u"a_b", u"axb"}));
        // The same text without an escape is four characters: a, a literal backslash, any one
        // character, b. "a\xb" fits, while "a_b" is one character too short.
        PVMetadataFilter noEscape = PV(u"a\\_b", u"");
        EXPECT_EQ(Expect({true, false}), Passes(noEscape, {u"a\\xb", u"a_b"}));
        // The underscore stands for one character. The single code unit U+00E9 fits, but "e"
        // followed by the combining accent U+0301 is two and fails.
        PVMetadataFilter one = PV(u"caf_");
        EXPECT_EQ(Expect({true, false}), Passes(one, {u"caf\u00e9", u"cafe\u0301"}));
        PVMetadataFilter none = PV(nullptr);
        EXPECT_EQ(Expect({true, true}), Passes(none, {u"x", NUL}));

        EXPECT_TRUE(PV(u"a%").HasPatternCharacters());
        EXPECT_TRUE(PV(u"a_").HasPatternCharacters());
        // An escaped backslash counts as a pattern character although the pattern can match just
        // one text, because the text as written is not the text to compare with.
        EXPECT_TRUE(PV(u"a\\\\b").HasPatternCharacters());
        // With no escape character the backslash is plain text, so there is no pattern here.
        EXPECT_FALSE(PV(u"a\\b", u"").HasPatternCharacters());
        // An escape before an ordinary character is no valid pattern.
        ExpectDSIError([&] { PV(u"a\\b"); }, u"InvalidEscapeSequence");
        EXPECT_FALSE(PV(u"plain").HasPatternCharacters());
        EXPECT_FALSE(PV(nullptr).HasPatternCharacters());
    }

    TEST_F(MetadataFilterTest, IdentifiersLoseQuotesOrTrailingBlanksAndIgnoreCaseUnlessQuoted)
    {
        struct Case
        {
            const char16_t* m_value;
            const char16_t* m_quote;
            const char* m_identifier;
        };
        // Quotes go only when they form a closed pair of the given quote character: the unclosed
        // "open" keeps its quote, and with an empty quote character both quotes stay. Unquoted
        // text loses blanks and tabs at its end but not at its start, so "  lead" keeps its two
        // blanks.
        const Case cases[] = {
            {u"\"My Table\"", u"\"", "My Table"}, {u"mytable  ", u"\"", "mytable"}, {u"  lead\t", u"\"", "  lead"},
            {u"\"open", u"\"", "\"open"},          {u"`x y`", u"`", "x y"},          {u"\"a\"", u"", "\"a\""},
            {u"x\"\"", u"\"", ""}};
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.m_identifier, N(ID(c.m_value, c.m_quote).GetFilterValue())) << N(W(c.m_value));
        }
        // A quoted identifier is compared with case, so one of the three spellings of "My Table"
        // passes.
        IDMetadataFilter quoted = ID(u"\"My Table\"");
        EXPECT_TRUE(quoted.IsQuoted());
        EXPECT_EQ(Expect({true, false, false, false, false}),
                  Passes(quoted, {u"My Table", u"my table", u"MY TABLE", u"MyTable", NUL}));
        // The argument is trimmed once and the row values are not: "MYTABLE" passes because case
        // is ignored, but a row holding "mytable" with two trailing blanks fails.
        IDMetadataFilter plain = ID(u"mytable  ");
        EXPECT_FALSE(plain.IsQuoted());
        EXPECT_EQ(Expect({true, true, false}), Passes(plain, {u"MYTABLE", u"MyTable", u"mytable  "}));
        EXPECT_TRUE(ID(nullptr).GetFilterValue().IsNull());
    }

    TEST_F(MetadataFilterTest, ValueListsParseOnce)
    {
        // Blanks around the commas are not part of the entries. Single quotes are accepted around
        // entries as well as the identifier quote.
        EXPECT_EQ(std::vector<std::string>({"TABLE", "VIEW"}), List(VL(u"TABLE, VIEW")));
        EXPECT_EQ(std::vector<std::string>({"TABLE", "VIEW"}), List(VL(u"'TABLE','VIEW'")));
        EXPECT_EQ(std::vector<std::string>({"TABLE", "VIEW"}), List(VL(u"\"TABLE\" , \"VIEW\"")));
        // One trailing comma adds no entry, while two commas between entries add an empty one.
        EXPECT_EQ(std::vector<std::string>({"TABLE"}), List(VL(u"TABLE,")));
        EXPECT_EQ(std::vector<std::string>({"TABLE", "", "VIEW"}), List(VL(u"TABLE,,VIEW")));
        // A backslash before a comma keeps one literal comma in the entry.
        EXPECT_EQ(std::vector<std::string>({"A,B", "C"}), List(VL(u"A\\,B,C")));

        // A missing list and "%" both mean no restriction, so NULL rows pass as well. The cast
        // gives both elements one type, without which the braced list could not be deduced.
        for (const char16_t* everything : {static_cast<const char16_t*>(nullptr), u"%"})
        {
            VLMetadataFilter all = VL(everything);
            EXPECT_EQ(Expect({true, true}), Passes(all, {u"TABLE", NUL}));
        }
        // An empty or blank list is the opposite of a missing one: it has no entries and passes
        // nothing, not even an empty value.
        for (const char16_t* nothing : {u"", u"  "})
        {
            VLMetadataFilter none = VL(nothing);
            EXPECT_EQ(Expect({false, false}), Passes(none, {u"TABLE", u""}));
        }
        // Entries are compared whole and without regard to case, so "table" passes "TABLE" but not
        // "SYSTEM TABLE".
        VLMetadataFilter types = VL(u"table,VIEW");
        EXPECT_EQ(Expect({true, true, false, false}), Passes(types, {u"TABLE", u"view", u"SYSTEM TABLE", NUL}));

        // Here the list ends in an empty entry followed by a comma, which is refused, unlike
        // "TABLE," and "TABLE,,VIEW" above. A lone comma fails the same way.
        ExpectDSIError([&] { VL(u"TABLE,,"); }, u"InvalidFilterVal");
        ExpectDSIError([&] { VL(u","); }, u"InvalidFilterVal");
    }

    TEST_F(MetadataFilterTest, NullOrEmptyAndNumbers)
    {
        IsNullOrEmptyMetadataFilter nullOrEmpty(&m_connection, 0, true);
        EXPECT_EQ(Expect({true, true, false}), Passes(nullOrEmpty, {NUL, u"", u"a"}));

        // The column tag decides the rule. For the scope column the number is a lower bound: with
        // 1, a row of 0 fails, 1 and 2 pass, and so does NULL.
        SmallIntMetadataFilter scope(&m_connection, DSI_SCOPE_COLUMN_TAG, 1);
        EXPECT_EQ(Expect({false, true, true, true}),
                  Passes(scope, {quarn_int16(0), quarn_int16(1), quarn_int16(2), NUL}));
        // For the data type column the same class asks for equality, and NULL fails.
        SmallIntMetadataFilter type(&m_connection, DSI_DATA_TYPE_COLUMN_TAG, 4);
        EXPECT_EQ(Expect({true, false, false}), Passes(type, {quarn_int16(4), quarn_int16(5), NUL}));

        IntegerSetMetadataFilter kinds(&m_connection, DSI_UDT_DATA_TYPE_COLUMN_TAG, {2000, 2002});
        EXPECT_EQ("2000,2002", N(kinds.GetValuesText()));
        EXPECT_EQ(Expect({true, true, false, false}),
                  Passes(kinds, {quarn_int32(2000), quarn_int32(2002), quarn_int32(1), NUL}));
        // An empty set restricts nothing and passes NULL rows. Its text is empty rather than NULL,
        // which is why the restriction map can show "119=".
        IntegerSetMetadataFilter anyKind(&m_connection, DSI_UDT_DATA_TYPE_COLUMN_TAG, {});
        EXPECT_EQ("", N(anyKind.GetValuesText()));
        EXPECT_FALSE(anyKind.GetValuesText().IsNull());
        EXPECT_EQ(Expect({true, true}), Passes(anyKind, {quarn_int32(7), NUL}));
    }

    TEST_F(MetadataFilterTest, ClonesMatchLikeTheirOriginals)
    {
        // Chosen so that the filters give differing answers: the pattern %RDER%, for example,
        // passes only "ORDERS". A copy that lost its value or its kind would then show up.
        const std::vector<Cell> values = {u"orders", u"ORDERS", u"  My Table  ", u"My Table", u"VIEW", NUL};

        std::vector<AutoPtr<DSIMetadataFilter>> filters;
        filters.emplace_back(new OAMetadataFilter(&m_connection, W(u"orders"), 2, true));
        filters.emplace_back(new PVMetadataFilter(&m_connection, W(u"%RDER%"), W(u"\\"), 2, true));
        filters.emplace_back(new IDMetadataFilter(&m_connection, W(u"\"  My Table  \""), W(u"\""), 2, true));
        filters.emplace_back(new VLMetadataFilter(&m_connection, W(u"'view', orders"), W(u"\""), 3, true));
        filters.emplace_back(new IsNullOrEmptyMetadataFilter(&m_connection, 0, true));
        for (AutoPtr<DSIMetadataFilter>& filter : filters)
        {
            AutoPtr<DSIMetadataFilter> copy = filter->Clone();
            // The copy needs a data object of its own; if it shared one, a value fetched for one
            // filter would change the answer of the other.
            EXPECT_NE(filter->GetSqlData(), copy->GetSqlData());
            EXPECT_EQ(filter->GetColumnTag(), copy->GetColumnTag());
            EXPECT_EQ(Passes(*filter, values), Passes(*copy, values));
        }
        SmallIntMetadataFilter scope(&m_connection, DSI_SCOPE_COLUMN_TAG, 1);
        AutoPtr<DSIMetadataFilter> scopeCopy = scope.Clone();
        EXPECT_EQ(Passes(scope, {quarn_int16(0), quarn_int16(2)}), Passes(*scopeCopy, {quarn_int16(0), quarn_int16(2)}));
        IntegerSetMetadataFilter kinds(&m_connection, DSI_UDT_DATA_TYPE_COLUMN_TAG, {3});
        AutoPtr<DSIMetadataFilter> kindsCopy = kinds.Clone();
        // Clone() returns the base type, so the cast is needed to reach the text of the set. It is
        // valid because the original is of that class.
        EXPECT_EQ("3", N(static_cast<IntegerSetMetadataFilter*>(kindsCopy.Get())->GetValuesText()));
    }

    TEST_F(MetadataFilterTest, FiltersWithoutACopyRefuseCloning)
    {
        // Overrides what it needs to be instantiated but not Clone(), so the call reaches the base
        // class version.
        class Bare : public DSIMetadataFilter
        {
        public:
            Bare() : DSIMetadataFilter(0) {}
            bool Matches() override { return true; }
            SqlData* GetSqlData() override { return nullptr; }
            void LogFilter(ILogger*) override {}
            void Accept(DSIMetadataRestrictionGenerator*) override {}
        };
        Bare bare;
        try
        {
            // Clone() must throw here; reaching the next line fails the test.
            bare.Clone();
            FAIL();
        }
        catch (const InvalidOperationException& e)
        {
            // An ASSERT rather than an EXPECT, because the next line indexes the list and must not
            // run if it is empty.
            ASSERT_EQ(3u, e.GetParameterTexts().size());
            EXPECT_EQ("DSIMetadataFilter::Clone", N(e.GetParameterTexts()[0]));
        }
    }

    TEST_F(MetadataFilterTest, LogLines)
    {
        LineLogger log;
        PV(nullptr).LogFilter(&log);
        // The accented letter is one UTF-16 unit and is logged as the two UTF-8 bytes C3 A9.
        OA(u"caf\u00e9").LogFilter(&log);
        ID(u"x").LogFilter(&log);
        // The list is logged from its parsed entries, joined by a comma and a blank, whereas the
        // integer set is joined by a comma alone.
        VL(u"TABLE, VIEW").LogFilter(&log);
        SmallIntMetadataFilter(&m_connection, 15, -7).LogFilter(&log);
        IntegerSetMetadataFilter(&m_connection, 119, {1, 2}).LogFilter(&log);
        EXPECT_EQ(std::vector<std::string>({"Filter string (in UTF-8) is <NULL>", "Filter string (in UTF-8) is caf\xc3\xa9",
                                            "Filter string (in UTF-8) is x", "Filter strings are (in UTF-8): TABLE, VIEW",
                                            "Filter value is -7", "Filter value is 1,2"}),
                  log.Lines("TRACE"));
    }
}
