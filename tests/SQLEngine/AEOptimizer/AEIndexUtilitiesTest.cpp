// Index-usable predicates: equalities and ranges from comparisons on either
// side, bound pairing and the order of the output, the seek type test, IN
// lists, null tests, LIKE prefixes with and without escapes, and the forms
// that must give nothing because the seek would answer something else.
#include "TreeRewriteTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/Indexes/AERangePredicate.h"
#include "Support/AutoPtr.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    // Extract runs the extraction and keeps both its input and its output in members; Summary,
    // Bound and Range turn the output into short text the tests compare. The predicates point at
    // the conjunct nodes instead of copying them, so both lists have to live side by side until a
    // test has finished looking.
    class AEIndexUtilitiesTest : public TreeFixture
    {
    public:
        void SetUp() override
        {
            // t(a INTEGER, b INTEGER, c INTEGER, s VARCHAR, d DATE, m INTERVAL MONTH)
            FakeTable* fake = new FakeTable({});
            // The order is a contract: A() to S() use ordinals 0 to 3, tests reach d as ordinal 4,
            // Summary prints these ordinals, and ConstructionChecks takes 6 as the first ordinal
            // past the end. Adding or moving a column means updating all of these.
            const std::pair<const char16_t*, quarn_int16> columns[] = {
                {u"a", SQL_INTEGER}, {u"b", SQL_INTEGER},      {u"c", SQL_INTEGER},
                {u"s", SQL_VARCHAR}, {u"d", SQL_TYPE_DATE}, {u"m", SQL_INTERVAL_MONTH}};
            for (const auto& column : columns)
            {
                Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(column.first);
                metadata->m_label = metadata->m_name;
                metadata->m_unnamed = false;
                fake->m_columns.AddColumn(new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(NewType(column.second)),
                                                             std::move(metadata)));
            }
            m_relation = RelPtr(new AETable(SharedPtr<DSIExtResultSet>(fake)));
            // A bare pointer into the tree that m_relation owns; it is valid for as long as
            // m_relation holds the table.
            m_t = m_relation->GetAsTable();
            m_other = Table(u"o", &m_o);
        }

        SharedPtr<AEValueExpr> A() { return Col(m_t, 0); }
        SharedPtr<AEValueExpr> B() { return Col(m_t, 1); }
        SharedPtr<AEValueExpr> C() { return Col(m_t, 2); }
        SharedPtr<AEValueExpr> S() { return Col(m_t, 3); }

        /// Keeps the conjuncts alive and extracts from them in order.
        void Extract(std::vector<BoolPtr> in_conjuncts)
        {
            // The member takes the conjuncts over before their bare pointers are collected,
            // because the predicates go on naming these nodes after this method returns.
            m_conjuncts = std::move(in_conjuncts);
            std::vector<AEBooleanExpr*> raw;
            for (BoolPtr& conjunct : m_conjuncts)
            {
                raw.push_back(conjunct.Get());
            }
            // Tests call this repeatedly in loops, so each run starts from an empty list and
            // cannot show results of the previous case.
            m_predicates.clear();
            AEIndexUtilities::ExtractIndexablePredicates(m_t, raw, m_predicates);
        }

        /// "kind:column" per predicate, in output order.
        std::string Summary()
        {
            std::string text;
            for (const Support::AutoPtr<AEIndexablePredicate>& predicate : m_predicates)
            {
                // The kind is printed as the enum's number. The tests show 1 for an equality, 2
                // for a range, 4 for IS NULL, 8 for IS NOT NULL and 16 for an IN list, so "2:1" is
                // a range on b.
                text += (text.empty() ? "" : " ") + std::to_string(predicate->GetPredicateType()) + ":" +
                        std::to_string(predicate->GetIndexedColumn().second);
            }
            return text;
        }

        // The mark follows the value on both sides: "]" means the value itself is included, ")"
        // that it is not, and "-" that the side is open. a >= 1 with a < 10 therefore reads
        // "1]..10)".
        std::string Bound(const AERangePredicate::Bound* in_bound)
        {
            if (nullptr == in_bound)
            {
                return "-";
            }
            return RenderValue(in_bound->m_value) + (in_bound->m_inclusive ? "]" : ")");
        }

        std::string Range(size_t in_index)
        {
            AERangePredicate* range = m_predicates.at(in_index)->GetAsRangePredicate();
            return Bound(range->GetLowerBound()) + ".." + Bound(range->GetUpperBound());
        }

        // The C++ escape leaves one backslash between the SQL quotes, so the escape character is a
        // single backslash.
        SharedPtr<AEValueExpr> Escape() { return Text(u"'\\'"); }

        RelPtr m_relation;
        AETable* m_t = nullptr;
        RelPtr m_other;
        // Stays usable after m_other is moved into another tree, as InLists does, provided that
        // tree is still alive.
        AETable* m_o = nullptr;
        std::vector<BoolPtr> m_conjuncts;
        AEIndexablePredicateList m_predicates;
    };

    TEST_F(AEIndexUtilitiesTest, EqualitiesFromEitherSide)
    {
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(Eq(A(), Int(u"5")));
        conjuncts.push_back(Eq(Int(u"6"), B()));
        // A column of another relation counts as a value here: for a seek into t it is as good as
        // a constant, and it comes back as "o.x".
        conjuncts.push_back(Eq(C(), Col(m_o, 1)));
        Extract(std::move(conjuncts));
        ASSERT_EQ("1:0 1:1 1:2", Summary());
        EXPECT_EQ("5", RenderValue(m_predicates[0]->GetAsEqualityPredicate()->GetValue()));
        EXPECT_EQ("6", RenderValue(m_predicates[1]->GetAsEqualityPredicate()->GetValue()));
        EXPECT_EQ("o.x", RenderValue(m_predicates[2]->GetAsEqualityPredicate()->GetValue()));
        // The source is the conjunct as written, 6 = b, not a mirrored copy.
        EXPECT_EQ(m_conjuncts[1].Get(), m_predicates[1]->GetBooleanExprs().at(0));
        EXPECT_EQ(m_t, m_predicates[0]->GetIndexedColumn().first);
        EXPECT_FALSE(m_predicates[0]->RequiresResidualFilter());
    }

    TEST_F(AEIndexUtilitiesTest, ComparisonsThatGiveNothing)
    {
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(Eq(A(), B()));                                                  // both sides
        // a <> 5 leaves two ranges, below 5 and above 5, so no single equality or range stands for
        // it.
        conjuncts.push_back(Cmp(QR_COMP_NE, A(), Int(u"5")));
        conjuncts.push_back(Eq(Col(m_o, 0), Int(u"5")));                                    // another relation
        // A row of two values compares both; a seek on the first would find too much.
        conjuncts.push_back(BoolPtr(new AEComparison(&m_context, QR_COMP_EQ, List({A(), B()}), List({Int(u"1"), Int(u"2")}))));
        // An OR is one conjunct and is not taken apart, even though both of its branches are
        // equalities on the same column.
        conjuncts.push_back(Or(Eq(A(), Int(u"1")), Eq(A(), Int(u"2"))));
        // a = NULL holds for no row; a seek could find the rows where a is null.
        conjuncts.push_back(Eq(A(), SharedPtr<AEValueExpr>(new AENull())));
        Extract(std::move(conjuncts));
        EXPECT_EQ("", Summary());
        // A list holding a null pointer is an argument error; the null is not skipped.
        EXPECT_THROW(AEIndexUtilities::ExtractIndexablePredicates(m_t, {nullptr}, m_predicates), QRInvalidArgumentException);
    }

    // A bound waits until one for the opposite side of the same column arrives, then the two
    // become one range. In "two pairs", a > 1 waits, a < 5 closes it, and a > 2 with a <= 4 forms
    // the next. While a > 1 waits, a further a > 5 gives no predicate at all: the range 1)..9)
    // still admits 3, which just the conjunct a > 5 itself refuses.
    TEST_F(AEIndexUtilitiesTest, RangesPairTheirBoundsInConjunctOrder)
    {
        struct Case
        {
            const char* m_name;
            std::vector<std::pair<QRComparisonType, const char16_t*>> m_bounds; // a op value, in order
            // Every range of the case, joined by spaces, so an extra predicate fails the
            // comparison too.
            const char* m_ranges;
        };
        const Case cases[] = {
            {"mirrored", {{QR_COMP_LT, nullptr}}, "5).."},
            {"lower then upper", {{QR_COMP_GE, u"1"}, {QR_COMP_LT, u"10"}}, "1]..10)"},
            {"upper then lower", {{QR_COMP_LT, u"10"}, {QR_COMP_GE, u"1"}}, "1]..10)"},
            {"a second lower bound waits for nothing", {{QR_COMP_GT, u"1"}, {QR_COMP_GT, u"5"}, {QR_COMP_LT, u"9"}}, "1)..9)"},
            {"two pairs", {{QR_COMP_GT, u"1"}, {QR_COMP_LT, u"5"}, {QR_COMP_GT, u"2"}, {QR_COMP_LE, u"4"}}, "1)..5) 2)..4]"},
        };
        for (const Case& c : cases)
        {
            std::vector<BoolPtr> conjuncts;
            for (const auto& bound : c.m_bounds)
            {
                // A null value text stands for 5 < a, the column on the right.
                conjuncts.push_back(nullptr == bound.second ? Cmp(bound.first, Int(u"5"), A())
                                                            : Cmp(bound.first, A(), Int(bound.second)));
            }
            Extract(std::move(conjuncts));
            std::string ranges;
            for (size_t i = 0; i < m_predicates.size(); ++i)
            {
                ranges += (i ? " " : "") + Range(i);
            }
            if (std::string("mirrored") == c.m_name)
            {
                // Cuts "5)..-" down to "5)..", so this case compares the lower bound alone: 5 < a
                // must turn into a > 5, exclusive.
                ranges = ranges.substr(0, ranges.find("..") + 2);
            }
            EXPECT_EQ(c.m_ranges, ranges) << c.m_name;
        }

        // Sources: the lower bound's comparison first, whatever the conjunct order.
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(Cmp(QR_COMP_LT, A(), Int(u"10")));
        conjuncts.push_back(Cmp(QR_COMP_GE, A(), Int(u"1")));
        Extract(std::move(conjuncts));
        ASSERT_EQ(1u, m_predicates.size());
        EXPECT_EQ((std::vector<AEBooleanExpr*>{m_conjuncts[1].Get(), m_conjuncts[0].Get()}), m_predicates[0]->GetBooleanExprs());
    }

    // Equalities and completed pairs are put out as they are met, here a = 1 and then c between 0
    // and 5. What still waits at the end follows, lower bounds first: a > 7 comes before b < 3
    // although b < 3 was the first conjunct.
    TEST_F(AEIndexUtilitiesTest, PendingBoundsComeLastLowerBeforeUpper)
    {
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(Cmp(QR_COMP_LT, B(), Int(u"3")));
        conjuncts.push_back(Eq(A(), Int(u"1")));
        conjuncts.push_back(Cmp(QR_COMP_GT, C(), Int(u"0")));
        conjuncts.push_back(Cmp(QR_COMP_LT, C(), Int(u"5")));
        conjuncts.push_back(Cmp(QR_COMP_GT, A(), Int(u"7")));
        Extract(std::move(conjuncts));
        EXPECT_EQ("1:0 2:2 2:0 2:1", Summary());
        EXPECT_EQ("7)..-", Range(2));
        EXPECT_EQ("-..3)", Range(3));
    }

    // The test has a direction, from the value's type to the column's. The texts '1' and '01' are
    // different keys but the same number, so a number cannot seek a VARCHAR column, while text may
    // seek an INTEGER one. For intervals the column's last field must be at least as fine as the
    // value's: 1 year is 12 months, but 14 months is no whole number of years. Year-month and
    // day-time intervals do not mix.
    TEST_F(AEIndexUtilitiesTest, TheSeekTypeTest)
    {
        struct Case
        {
            quarn_int16 m_value;
            quarn_int16 m_column;
            bool m_supported;
        };
        const Case cases[] = {
            {SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE, false},     {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, false},
            {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, true}, {SQL_INTEGER, SQL_VARCHAR, false},
            {SQL_INTEGER, SQL_WVARCHAR, false},             {SQL_VARCHAR, SQL_INTEGER, true},
            {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, true},  {SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR, false},
            {SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR_TO_MONTH, true}, {SQL_INTERVAL_HOUR, SQL_INTERVAL_DAY, false},
            {SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE_TO_SECOND, true}, {SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE, true},
            {SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_MINUTE, false}, {SQL_INTERVAL_DAY, SQL_INTERVAL_MONTH, false},
            {SQL_INTERVAL_DAY, SQL_INTEGER, false},         {SQL_DOUBLE, SQL_INTEGER, true},
        };
        for (const Case& c : cases)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> value(NewType(c.m_value));
            Support::AutoPtr<Support::SqlTypeMetadata> column(NewType(c.m_column));
            // The value goes first and the column second; swapping them would flip the uneven
            // rows, such as SQL_INTEGER with SQL_VARCHAR.
            EXPECT_EQ(c.m_supported, AEIndexUtilities::IsSupportedConversionForIndexing(*value, *column))
                << c.m_value << " to " << c.m_column;
        }
        Support::AutoPtr<Support::SqlTypeMetadata> value(NewType(SQL_INTEGER));
        Support::AutoPtr<Support::SqlTypeMetadata> custom(NewType(SQL_INTEGER));
        // Both sides are SQL_INTEGER and differ just in the subcode, so an equal type code is not
        // enough.
        custom->SetCustomTypeSubcode(3);
        EXPECT_FALSE(AEIndexUtilities::IsSupportedConversionForIndexing(*value, *custom));

        // Through the extraction: a number against the VARCHAR column, a
        // timestamp against the DATE column.
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(Eq(S(), Int(u"1")));
        conjuncts.push_back(Eq(Col(m_t, 4), Typed(SQL_TYPE_TIMESTAMP)));
        conjuncts.push_back(Eq(A(), Text(u"'12'")));
        Extract(std::move(conjuncts));
        // The text '12' against the INTEGER column is the one that survives.
        EXPECT_EQ("1:0", Summary());
    }

    TEST_F(AEIndexUtilitiesTest, InLists)
    {
        // The column is wrapped in a list of one because the predicate's left side is a row of
        // values.
        auto in = [this](SharedPtr<AEValueExpr> in_column, std::vector<SharedPtr<AEValueExpr>> in_values) {
            return BoolPtr(new AEInPredicate(&m_context, List({in_column}), Support::AutoPtr<AENode>(List(std::move(in_values)))));
        };
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(in(A(), {Int(u"1"), Int(u"2"), Int(u"3")}));
        // b is read from the same row the seek is meant to find, so its value is not known
        // beforehand. One such element rules out the whole list, although 1 alone could be sought.
        conjuncts.push_back(in(A(), {B(), Int(u"1")}));
        // Each value must convert to the column's type: one timestamp among
        // dates would make the seek find rows the comparison refuses.
        conjuncts.push_back(in(Col(m_t, 4), {Typed(SQL_TYPE_DATE), Typed(SQL_TYPE_TIMESTAMP)}));
        RelPtr subOperand = Project(std::move(m_other), {Col(m_o, 0)});
        RelPtr sub(new AESubQuery(std::move(subOperand), quarn_wstring(), false, AESubQuery::PREDICATE_CLAUSE));
        // A sub-query offers no list of values to seek; had it been taken, Summary would show a
        // second entry for column 2.
        conjuncts.push_back(BoolPtr(new AEInPredicate(&m_context, List({C()}), Support::AutoPtr<AENode>(std::move(sub)))));
        Extract(std::move(conjuncts));
        ASSERT_EQ("16:0", Summary());
        std::vector<AEValueExpr*> values = m_predicates[0]->GetAsInPredicate()->GetInList();
        ASSERT_EQ(3u, values.size());
        EXPECT_EQ("3", RenderValue(values[2]));
    }

    TEST_F(AEIndexUtilitiesTest, NullTests)
    {
        std::vector<BoolPtr> conjuncts;
        conjuncts.push_back(IsNull(A()));
        conjuncts.push_back(Not(IsNull(B())));
        // Only a negated null test has a predicate of its own; NOT around a comparison is not
        // turned into a.different comparison.
        conjuncts.push_back(Not(Eq(C(), Int(u"1"))));
        conjuncts.push_back(IsNull(Col(m_o, 0)));
        // (a, b) IS NULL holds only when both are null.
        conjuncts.push_back(BoolPtr(new AENullPredicate(List({A(), B()}))));
        Extract(std::move(conjuncts));
        ASSERT_EQ("4:0 8:1", Summary());
        // The source is the whole NOT node, not the null test inside it.
        EXPECT_EQ(m_conjuncts[1].Get(), m_predicates[1]->GetBooleanExprs().at(0));
        // Asking for the wrong kind throws instead of returning null, so callers check
        // GetPredicateType first.
        EXPECT_THROW(m_predicates[0]->GetAsEqualityPredicate(), QRInvalidOperationException);
        EXPECT_THROW(m_predicates[0]->GetAsRangePredicate(), QRInvalidOperationException);
    }

    // The prefix is the literal text before the first wildcard, with escapes resolved. It is exact
    // when nothing but % follows, so 'abc%%' needs no further check; 'ab_c%' seeks "ab" and must
    // be screened, since "abxy" has the prefix but does not match. A pattern whose wildcards
    // include no %, such as 'abc' or 'ab_', gives nothing, and so does one that starts with a
    // wildcard and holds more than %.
    TEST_F(AEIndexUtilitiesTest, LikePrefixes)
    {
        struct Case
        {
            const char16_t* m_pattern;
            bool m_escape;
            const char* m_result; // "prefix|exact", "prefix|screen", "not null" or ""
        };
        const Case cases[] = {
            {u"'abc%'", false, "abc|exact"},   {u"'abc%%'", false, "abc|exact"}, {u"'abc%d'", false, "abc|screen"},
            {u"'ab_c%'", false, "ab|screen"},  {u"'abc'", false, ""},           {u"'ab_'", false, ""},
            {u"'%abc'", false, ""},            {u"'_%'", false, ""},            {u"'%'", false, "not null"},
            {u"'%%'", false, "not null"},      {u"'a\\%b%'", true, "a%b|exact"}, {u"'a\\%'", true, ""},
            {u"'a\\\\%'", true, "a\\|exact"}, {u"'a%\\%'", true, "a|screen"},  {u"'a\\_b_%'", true, "a_b|screen"},
            {u"'abc'", true, ""},
        };
        for (const Case& c : cases)
        {
            std::vector<BoolPtr> conjuncts;
            // An empty pointer stands for a LIKE without an ESCAPE clause.
            conjuncts.push_back(Like(S(), Text(c.m_pattern), c.m_escape ? Escape() : SharedPtr<AEValueExpr>()));
            Extract(std::move(conjuncts));
            std::string result;
            if (!m_predicates.empty())
            {
                // A bare % matches every string but never NULL, so the pattern comes down to a
                // null test.
                if (AE_IDXPRED_IS_NOT_NULL == m_predicates[0]->GetPredicateType())
                {
                    result = "not null";
                }
                else
                {
                    AEPrefixPredicate* prefix = m_predicates[0]->GetAsPrefixPredicate();
                    result = Narrow(prefix->GetPrefix()) + (prefix->RequiresResidualFilter() ? "|screen" : "|exact");
                }
            }
            EXPECT_EQ(c.m_result, result) << Narrow(quarn_wstring(c.m_pattern));
        }
    }

    TEST_F(AEIndexUtilitiesTest, LikeEscapeErrorsAndPatternsThatAreNotLiterals)
    {
        // An escape may stand only before a wildcard or itself, so \b fails. The second pattern
        // ends in a lone escape after the %, which shows that the check goes on to the end of the
        // pattern even once the prefix "abc" is settled.
        for (const char16_t* pattern : {u"'a\\b%'", u"'abc%\\'"})
        {
            std::vector<BoolPtr> conjuncts;
            conjuncts.push_back(Like(S(), Text(pattern), Escape()));
            EXPECT_EQ("InvalidEscapeSequence", Narrow(SqlErrorKeyOf([&] { Extract(std::move(conjuncts)); })))
                << Narrow(quarn_wstring(pattern));
        }
        // The escape must be exactly one character and not a wildcard: the first has two, the
        // others are % and _.
        for (const char16_t* escape : {u"'ab'", u"'%'", u"'_'"})
        {
            std::vector<BoolPtr> conjuncts;
            conjuncts.push_back(Like(S(), Text(u"'a%'"), Text(escape)));
            EXPECT_EQ("InvalidEscapeChar", Narrow(SqlErrorKeyOf([&] { Extract(std::move(conjuncts)); })))
                << Narrow(quarn_wstring(escape));
        }

        std::vector<BoolPtr> conjuncts;
        // With no literal text for the pattern, or for the escape in the next conjunct, no prefix
        // can be worked out. That is no error, unlike a malformed literal: the conjunct simply
        // gives nothing.
        conjuncts.push_back(Like(S(), Typed(SQL_VARCHAR), SharedPtr<AEValueExpr>()));
        conjuncts.push_back(Like(S(), Text(u"'a%'"), Typed(SQL_VARCHAR)));
        conjuncts.push_back(Like(Col(m_o, 0), Text(u"'a%'"), SharedPtr<AEValueExpr>()));
        Extract(std::move(conjuncts));
        EXPECT_EQ("", Summary());
    }

    TEST_F(AEIndexUtilitiesTest, ConstructionChecks)
    {
        BoolPtr comparison = Eq(A(), Int(u"1"));
        EXPECT_THROW(AEIndexablePredicate(AE_IDXPRED_IS_NULL, comparison.Get(), nullptr, 0), QRInvalidArgumentException);
        // Valid ordinals run from 0 to 5, so 6 is the first one outside the table.
        EXPECT_THROW(AEIndexablePredicate(AE_IDXPRED_IS_NULL, comparison.Get(), m_t, 6), QRInvalidArgumentException);
        EXPECT_THROW(AEIndexablePredicate(AE_IDXPRED_IS_NULL, std::vector<AEBooleanExpr*>{nullptr}, m_t, 0),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEEqualityPredicate(comparison->GetAsComparison(), m_t, 0, nullptr), QRInvalidArgumentException);
        // A range without either bound would restrict nothing and is refused; the next statement
        // shows that one bound is enough.
        EXPECT_THROW(AERangePredicate(m_t, 0, std::nullopt, std::nullopt), QRInvalidArgumentException);
        AERangePredicate range(m_t, 0, AERangePredicate::Bound{comparison->GetAsComparison(), nullptr, true}, std::nullopt);
        // The accessor returns the object itself, not a copy.
        EXPECT_EQ(&range, range.GetAsRangePredicate());
        EXPECT_THROW(range.GetAsPrefixPredicate(), QRInvalidOperationException);
    }
}
}
