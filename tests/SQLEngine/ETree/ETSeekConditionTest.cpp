// The key values of index seeks and the seek conditions made from them: the
// plain and converting data sources (statuses, the trailing NUL, NULL as the
// empty string, no re-read without a change), the three generators
// (equality, IN and range, with rounded and dropped bounds), and the index
// read that seeks, re-seeks only on a change, and stands exhausted without
// touching the index.
#include "ETValueTestSupport.h"
#include "IndexedMemoryTable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "SQLEngine/ETree/Value/ETSeekConditionGenerator.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"

namespace QuarnETreeTest
{
namespace
{
    using QuarnSqlRunTest::Cell;
    using QuarnSqlRunTest::FakeIndexMetadata;
    using QuarnSqlRunTest::FakeIndexSpec;
    using QuarnSqlRunTest::IndexedMemoryTable;
    using QuarnSqlRunTest::Row;

    // Stands in wherever a converting source needs a listener, since its constructor refuses a
    // null one. Diagnostics are counted and otherwise dropped, so a conversion that posts
    // something does not disturb the test.
    class NullWarnings : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic&) override { ++m_posts; }
        int m_posts = 0;
    };

    quarn_int32 Int32Of(const DSIExtKeySegment& in_segment)
    {
        EXPECT_NE(nullptr, in_segment.m_data);
        quarn_int32 value = 0;
        // The segment points at raw key bytes. Copying them out makes no assumption about the
        // pointer's alignment.
        std::memcpy(&value, in_segment.m_data, sizeof(value));
        return value;
    }

    // Supplies a ten-row table with one index and short builders for key sources. The tests change
    // a value in two steps: they set the feed, then mark the source invalid through Change.
    class SeekConditionTest : public TypeFactoryFixture
    {
    protected:
        SeekConditionTest()
        {
            // Three INTEGER columns A, B, C; row r holds (r mod 3, r, r * 10),
            // with NULL in A of the last row.
            std::vector<Row> rows;
            // Gives A = 1 in rows 1, 4 and 7, whose C values are 10, 40 and 70. The index read
            // tests below count on such groups of three.
            for (quarn_int64 r = 0; r < 9; ++r)
            {
                rows.push_back({Cell(r % 3), Cell(r), Cell(r * 10)});
            }
            // The tenth row. In key order its NULL comes ahead of every number, so it is the last
            // row of the table but the first entry of the index.
            rows.push_back({Cell(std::monostate()), Cell(quarn_int64(9)), Cell(quarn_int64(90))});
            // The key is (A, B), but the columns readable from the index are A and C. B therefore
            // orders the entries without being available for retrieval, which the index read test
            // relies on.
            m_table = new IndexedMemoryTable(u"T", {{u"A", SQL_INTEGER}, {u"B", SQL_INTEGER}, {u"C", SQL_INTEGER}},
                                             std::move(rows), {IndexOn({0, 1}, {0, 2})});
            // The shared pointer owns the table from here on. The raw m_table stays usable beside
            // it for the index metadata and the counters, as long as m_tableRef lives.
            m_tableRef = Support::SharedPtr<DSIExtSimpleResultSet>(m_table);
        }

        // Both arguments are zero-based column numbers. The order of in_keys is the key order,
        // while in_included is a set and has none.
        static FakeIndexSpec IndexOn(std::vector<quarn_uint16> in_keys, std::set<quarn_uint16> in_included)
        {
            FakeIndexSpec spec;
            spec.m_name = u"I";
            spec.m_keyColumns = std::move(in_keys);
            spec.m_included = std::move(in_included);
            return spec;
        }

        DSIExtIndexMetadata* Index() { return m_table->GetIndexes()->GetIndexMetadata(0); }

        /// A plain INTEGER source over a feed of the value (NULL when absent).
        Support::AutoPtr<ETSeekConditionDataSource> IntSource(std::optional<quarn_int32> in_value,
                                                             ValueFeed** out_feed = nullptr)
        {
            // A caller that passes out_feed keeps a pointer to the feed and can change the value
            // after the source has been built and handed on.
            Support::SharedPtr<ETValueExpr> feed = in_value ? ValueFeed::Of(*in_value, out_feed) : ValueFeed::Null(out_feed);
            // The false leaves NULL as a null key rather than turning it into an empty string.
            return Support::MakeAutoPtr<ETPlainSeekConditionDataSource>(feed, m_int.Get(), false);
        }

        /// A DOUBLE value converted to the INTEGER key column.
        Support::AutoPtr<ETSeekConditionDataSource> DoubleSource(double in_value, ValueFeed** out_feed = nullptr)
        {
            // The source type is DOUBLE and the key type INTEGER, so an update can report rounding
            // or a value out of range, which a plain source has no reason to do.
            return Support::MakeAutoPtr<ETConvertingSeekConditionDataSource>(ValueFeed::Of(in_value, out_feed),
                                                                         m_double.Get(), 0, m_int.Get(), &m_warnings,
                                                                         false, nullptr);
        }

        // Setting a feed is not enough, because a source looks at its expression again only once
        // it is marked invalid. Tests that want a new value to be seen must call this after
        // changing the feed.
        static void Change(ETSeekConditionDataSource& io_source) { io_source.SetInvalid(true); }

        Support::AutoPtr<Support::SqlTypeMetadata> m_int = Type(SQL_INTEGER);
        Support::AutoPtr<Support::SqlTypeMetadata> m_double = Type(SQL_DOUBLE);
        NullWarnings m_warnings;
        IndexedMemoryTable* m_table;
        Support::SharedPtr<DSIExtSimpleResultSet> m_tableRef;
    };

    TEST_F(SeekConditionTest, APlainSourceReadsOnlyAfterAChange)
    {
        ValueFeed* feed = nullptr;
        Support::AutoPtr<ETSeekConditionDataSource> source = IntSource(7, &feed);
        // Starts at a status the read must not give, so the check for EXACT shows that UpdateData
        // wrote it.
        ETSeekDataStatus status = ET_SEEK_DATA_ROUNDED_UP;
        EXPECT_TRUE(source->UpdateData(status));
        EXPECT_EQ(ET_SEEK_DATA_EXACT, status);
        // A new source starts out as changed, which is why the first update reads without a call
        // to Change.
        EXPECT_EQ(7, Int32Of(source->GetData()));
        EXPECT_EQ(4u, source->GetData().m_length);

        // Nothing changed: no read, the same value.
        feed->Set(quarn_int32(8));
        // The feed already holds 8, yet the source keeps serving 7. False means that no new value
        // was read, and the status is still filled in.
        EXPECT_FALSE(source->UpdateData(status));
        EXPECT_EQ(ET_SEEK_DATA_EXACT, status);
        EXPECT_EQ(7, Int32Of(source->GetData()));
        // The single retrieve is the one made by the first update, so the second did not evaluate
        // the expression at all.
        EXPECT_EQ(1, feed->m_retrieves);

        Change(*source);
        EXPECT_TRUE(source->UpdateData(status));
        EXPECT_EQ(8, Int32Of(source->GetData()));

        feed->m_isNull = true;
        Change(*source);
        // Going from a value to NULL counts as an update like any other. The result is a null data
        // pointer, not a status of its own.
        EXPECT_TRUE(source->UpdateData(status));
        EXPECT_EQ(nullptr, source->GetData().m_data);
    }

    // Each case builds a fresh source, updates it once and checks the length and the pointer
    // separately, because a NULL key and an empty string both have length 0.
    TEST_F(SeekConditionTest, TextValuesLoseOneTrailingNulAndNullIsEmptyOnlyWhenAsked)
    {
        struct Case
        {
            quarn_int16 m_type;
            std::string m_bytes;
            bool m_null;
            // Passed as the source's last constructor argument: whether NULL is to be read as the
            // empty string.
            bool m_option;
            bool m_expectNullPointer;
            quarn_uint32 m_expectedLength;
        };
        // The length has to be given, since a string built from the literal alone would stop at
        // the first NUL. The bytes are "ab" in UTF-16LE and one two-byte NUL, so 6 bytes become 4.
        const std::string wideAbNul("a\0b\0\0\0", 6);
        // One terminator is removed and no more: "ab" with one NUL goes from 3 bytes to 2, and
        // with two NULs from 4 to 3, where the remaining NUL is part of the value. A text without
        // a NUL keeps its length.
        const Case cases[] = {
            {SQL_VARCHAR, std::string("ab\0", 3), false, false, false, 2},
            {SQL_VARCHAR, std::string("ab\0\0", 4), false, false, false, 3},
            {SQL_VARCHAR, "ab", false, false, false, 2},
            {SQL_WVARCHAR, wideAbNul, false, false, false, 4},
            {SQL_VARCHAR, "", true, false, true, 0},
            {SQL_VARCHAR, "", true, true, false, 0},
            {SQL_WVARCHAR, "", true, true, false, 0},
            // NULL-as-empty is for character columns only.
            {SQL_INTEGER, "", true, true, true, 0},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::to_string(test.m_type) + " " + std::to_string(test.m_bytes.size()));
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(test.m_type);
            // Character types need a column length. At 10 it is larger than any text in the cases,
            // so it plays no part in the expected lengths.
            if (type->IsCharacterOrBinaryType())
            {
                type->SetLengthOrIntervalPrecision(10);
            }
            Support::SharedPtr<ETValueExpr> feed = test.m_null ? ValueFeed::Null() : ValueFeed::Text(test.m_bytes);
            ETPlainSeekConditionDataSource source(feed, type.Get(), test.m_option);
            ETSeekDataStatus status = ET_SEEK_DATA_ROUNDED_UP;
            ASSERT_TRUE(source.UpdateData(status));
            EXPECT_EQ(ET_SEEK_DATA_EXACT, status);
            // With the option off, NULL gives a null pointer. With it on, a character column gives
            // a non-null pointer of length 0, which is a key that can be compared.
            EXPECT_EQ(test.m_expectNullPointer, nullptr == source.GetData().m_data);
            EXPECT_EQ(test.m_expectedLength, source.GetData().m_length);
        }
    }

    TEST_F(SeekConditionTest, AConvertingSourceReportsRoundingAndRangeMisses)
    {
        struct Case
        {
            double m_value;
            ETSeekDataStatus m_status;
            // Compared only when the status is EXACT. The out-of-range cases have no key, and
            // their 0 is a filler.
            quarn_int32 m_key;
        };
        // An INTEGER ends at 2147483647, so 1e20 lies far above it and -1e20 far below. Both whole
        // values, one of them negative, convert without loss.
        const Case cases[] = {
            {3.0, ET_SEEK_DATA_EXACT, 3},
            {-4.0, ET_SEEK_DATA_EXACT, -4},
            {1e20, ET_SEEK_DATA_ABOVE_RANGE, 0},
            {-1e20, ET_SEEK_DATA_BELOW_RANGE, 0},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_value);
            Support::AutoPtr<ETSeekConditionDataSource> source = DoubleSource(test.m_value);
            ETSeekDataStatus status = ET_SEEK_DATA_EXACT;
            ASSERT_TRUE(source->UpdateData(status));
            EXPECT_EQ(test.m_status, status);
            if (ET_SEEK_DATA_EXACT == test.m_status)
            {
                EXPECT_EQ(test.m_key, Int32Of(source->GetData()));
            }
            else
            {
                // A value outside the key type leaves nothing to seek with, so asking for the data
                // is an error. Callers must look at the status first.
                EXPECT_THROW(source->GetData(), QRInvalidOperationException);
            }
            // A second update without a change keeps the first status.
            ETSeekDataStatus again = ET_SEEK_DATA_EXACT;
            // For 1e20 the variable starts at EXACT and must come back as ABOVE_RANGE although
            // nothing was read. This shows that the status is remembered and reported again.
            EXPECT_FALSE(source->UpdateData(again));
            EXPECT_EQ(test.m_status, again);
        }

        // 2.5 becomes 2 (rounded down) or 3 (rounded up), as the converter says.
        Support::AutoPtr<ETSeekConditionDataSource> source = DoubleSource(2.5);
        ETSeekDataStatus status = ET_SEEK_DATA_EXACT;
        ASSERT_TRUE(source->UpdateData(status));
        // Either direction is accepted, because the test does not fix how the converter rounds.
        ASSERT_TRUE((ET_SEEK_DATA_ROUNDED_DOWN == status) || (ET_SEEK_DATA_ROUNDED_UP == status));
        // What matters is that status and key agree: rounded down must come with 2 and rounded up
        // with 3. A range generator needs that pairing to place its bound on the right side of
        // 2.5.
        EXPECT_EQ((ET_SEEK_DATA_ROUNDED_DOWN == status) ? 2 : 3, Int32Of(source->GetData()));
    }

    // Each object is built as a temporary inside the check, so the exception has to come from the
    // constructor and not from a later update.
    TEST_F(SeekConditionTest, BadSourceArgumentsAreRefused)
    {
        EXPECT_THROW(ETPlainSeekConditionDataSource(Support::SharedPtr<ETValueExpr>(), m_int.Get(), false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETPlainSeekConditionDataSource(ValueFeed::Of(quarn_int32(1)), nullptr, false),
                     QRInvalidArgumentException);
        // Apart from the null listener these are the arguments DoubleSource uses, so the listener
        // is what gets refused. The last null is accepted there.
        EXPECT_THROW(ETConvertingSeekConditionDataSource(ValueFeed::Of(1.0), m_double.Get(), 0, m_int.Get(), nullptr,
                                                         false, nullptr),
                     QRInvalidArgumentException);
        // The metadata pointer itself is valid here. What is refused is its state, an attached
        // buffer, and so the error is an invalid operation instead of an invalid argument.
        Support::AutoPtr<Support::SqlTypeMetadata> attached = Type(SQL_INTEGER);
        attached->SetBufferOwnership(Support::TDW_BUFFER_ATTACHED);
        EXPECT_THROW(ETPlainSeekConditionDataSource(ValueFeed::Of(quarn_int32(1)), attached.Get(), false),
                     QRInvalidOperationException);
        EXPECT_THROW(ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
    }

    // Walks one generator through changed, unchanged, no match and changed again, and checks at
    // each step which condition and which pending changes are left behind.
    TEST_F(SeekConditionTest, EqualityMatchesNothingForNullOrInexactValuesAndIsUnchangedWhenNothingMoved)
    {
        ValueFeed* firstFeed = nullptr;
        ETSeekConditionDataSources sources;
        sources.push_back(IntSource(1, &firstFeed));
        sources.push_back(IntSource(4));
        // The pointers are taken before the vector is moved into the generator. The move hands
        // over ownership but leaves the sources where they are, so the pointers keep working while
        // the generator lives.
        ETSeekConditionDataSource* first = sources[0].Get();
        ETSeekConditionDataSource* second = sources[1].Get();
        ETSeekConditionGenerator generator(Index(), std::move(sources), nullptr);
        EXPECT_EQ(2u, generator.GetChildCount());
        // With two sources the valid child numbers are 0 and 1, so 2 is the first one out of
        // range.
        EXPECT_THROW(generator.GetChild(2), QRInvalidArgumentException);
        // There is no condition to hand out until a generation has produced one.
        EXPECT_THROW(generator.GetGeneratedSeekCondition(), QRInvalidOperationException);

        EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
        // This reference is kept over the later generations. The checks below work because the
        // generator writes new values into the same segments and does not build another condition.
        const std::vector<DSIExtKeySegment>& segments = generator.GetGeneratedSeekCondition()->GetSegments();
        EXPECT_EQ(1, Int32Of(segments[0]));
        EXPECT_EQ(4, Int32Of(segments[1]));
        EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());

        // A NULL first value ends the generation before the second is read:
        // its change stays pending and its segment keeps the old value.
        firstFeed->m_isNull = true;
        Change(*first);
        Change(*second);
        EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, generator.GenerateSeekCondition());
        // Had the second source been read, its invalid mark would be gone and the next generation
        // could miss its change.
        EXPECT_TRUE(second->IsInvalid());
        EXPECT_EQ(4, Int32Of(segments[1]));
        // The segments still hold old values, but after a generation without a match the generator
        // does not give the condition out.
        EXPECT_THROW(generator.GetGeneratedSeekCondition(), QRInvalidOperationException);

        firstFeed->Set(quarn_int32(2));
        Change(*first);
        // Picks up the first source's new value and also the change of the second that was left
        // pending.
        EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
        EXPECT_EQ(2, Int32Of(segments[0]));

        // 2.5 equals no INTEGER key.
        ETSeekConditionDataSources inexact;
        // One source for an index with two key columns gives a seek on the leading column alone.
        inexact.push_back(DoubleSource(2.5));
        ETSeekConditionGenerator halves(Index(), std::move(inexact), nullptr);
        EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, halves.GenerateSeekCondition());
    }

    // Feeds a list with a duplicate, a NULL and a value beyond INTEGER, and follows it down to the
    // set that is installed: 3, NULL, 1, 3, 1e20 becomes {1, 3}.
    TEST_F(SeekConditionTest, AnInListKeepsTheExactValuesSortedOnce)
    {
        ValueFeed* nullFeed = nullptr;
        ETSeekConditionDataSources values;
        values.push_back(IntSource(3));
        values.push_back(IntSource(std::nullopt, &nullFeed));
        values.push_back(IntSource(1));
        values.push_back(IntSource(3));
        values.push_back(DoubleSource(1e20));
        ETSeekConditionDataSource* nullSource = values[1].Get();
        ETInSCG generator(Index(), {}, 0, std::move(values), nullptr);
        // Values that will be dropped still count as children. The list shrinks in the generated
        // set, not in the tree.
        EXPECT_EQ(5u, generator.GetChildCount());

        EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
        DSIExtColumnInSetCondition* inSet =
            generator.GetGeneratedSeekCondition()->GetLastColumnCondition()->GetAsColumnInSet();
        ASSERT_NE(nullptr, inSet);
        // NULL equals nothing and 1e20 fits no INTEGER key, so both go. The second 3 goes as a
        // duplicate, since one key sought twice would return its rows twice.
        ASSERT_EQ(2u, inSet->GetSegments().size());
        EXPECT_EQ(1, Int32Of(inSet->GetSegments()[0]));
        EXPECT_EQ(3, Int32Of(inSet->GetSegments()[1]));
        EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());

        // The NULL becomes 2: a new set.
        nullFeed->Set(quarn_int32(2));
        Change(*nullSource);
        EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
        // The set is now {1, 2, 3}. It is seen through the pointer taken earlier, so the generator
        // must have refilled the same condition.
        EXPECT_EQ(3u, inSet->GetSegments().size());

        ETSeekConditionDataSources onlyNull;
        onlyNull.push_back(IntSource(std::nullopt));
        ETInSCG none(Index(), {}, 0, std::move(onlyNull), nullptr);
        // When no value is left the answer is no match, not a condition with an empty set.
        EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, none.GenerateSeekCondition());
        // A list without values is different from one whose values all drop out: it is refused as
        // soon as the generator is built.
        EXPECT_THROW(ETInSCG(Index(), {}, 0, {}, nullptr), QRInvalidArgumentException);
    }

    TEST_F(SeekConditionTest, AnInListOverDoublesKeepsNaNApartFromEveryValue)
    {
        // A NaN must neither swallow nor be swallowed by the values beside it
        // when the list is sorted and its equal neighbours dropped: NaN sorts
        // after +infinity and equals only another NaN.
        IndexedMemoryTable* table = new IndexedMemoryTable(u"D", {{u"X", SQL_DOUBLE}}, {}, {IndexOn({0}, {})});
        Support::SharedPtr<DSIExtSimpleResultSet> tableRef(table);
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        struct Case
        {
            std::vector<double> m_values;
            std::vector<double> m_expected; // NaN written as nan
        };
        // With a plain less-than, NaN and 5.0 are each not less than the other and would pass for
        // equal, so one of them could vanish as a duplicate. The first two cases try both input
        // orders, the third adds repeated values and infinity, and the last adds the two zeros.
        const Case cases[] = {
            {{nan, 5.0}, {5.0, nan}},
            {{5.0, nan}, {5.0, nan}},
            {{nan, 5.0, nan, inf, 5.0}, {5.0, inf, nan}},
            {{-0.0, 0.0, nan}, {0.0, nan}},
        };
        for (const Case& c : cases)
        {
            ETSeekConditionDataSources values;
            for (const double value : c.m_values)
            {
                values.push_back(Support::MakeAutoPtr<ETPlainSeekConditionDataSource>(ValueFeed::Of(value), m_double.Get(),
                                                                                  false));
            }
            ETInSCG generator(table->GetIndexes()->GetIndexMetadata(0), {}, 0, std::move(values), nullptr);
            ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
            DSIExtColumnInSetCondition* inSet =
                generator.GetGeneratedSeekCondition()->GetLastColumnCondition()->GetAsColumnInSet();
            ASSERT_NE(nullptr, inSet);
            std::vector<double> kept;
            for (const DSIExtKeySegment& segment : inSet->GetSegments())
            {
                double value = 0;
                // The eight bytes are checked ahead of the copy, which always takes that many.
                EXPECT_EQ(sizeof(value), segment.m_length);
                std::memcpy(&value, segment.m_data, sizeof(value));
                kept.push_back(value);
            }
            ASSERT_EQ(c.m_expected.size(), kept.size()) << c.m_values.size();
            for (size_t i = 0; i < kept.size(); ++i)
            {
                // NaN does not compare equal even to itself, so it needs a test of its own.
                if (std::isnan(c.m_expected[i]))
                {
                    EXPECT_TRUE(std::isnan(kept[i])) << i;
                }
                else
                {
                    // Since -0.0 == 0.0, this accepts whichever of the two zeros the generator
                    // kept. The size check has already shown that one remains.
                    EXPECT_EQ(c.m_expected[i], kept[i]) << i;
                }
            }
        }
    }

    // Each case builds a range from DOUBLE bounds, generates once and compares the installed
    // condition, then generates again to see that nothing is reported as new.
    TEST_F(SeekConditionTest, RangeBoundsAreRoundedDroppedOrEndTheSeek)
    {
        // Bounds of DOUBLE values on the INTEGER key column A.
        struct Case
        {
            const char* m_name;
            DSIExtBoundKind m_minimumType;
            // An absent value goes with DSIEXT_BOUND_NONE and becomes a null source.
            std::optional<double> m_minimum;
            DSIExtBoundKind m_maximumType;
            std::optional<double> m_maximum;
            ETSeekConditionStatus m_status;
            /// Of the installed condition: not null, or a range with its types and keys.
            bool m_notNull;
            DSIExtBoundKind m_expectedMinimumType;
            quarn_int32 m_expectedMinimum;
            DSIExtBoundKind m_expectedMaximumType;
            quarn_int32 m_expectedMaximum;
        };
        // A bound beyond the INTEGER range either lets every key through or none. A >= -1e20
        // restricts nothing, so the lower bound is dropped and A < 5 remains. A >= 1e20 can hold
        // for no key, so the whole seek ends without a match.
        const Case cases[] = {
            {"> 2 and <= 5", DSIEXT_BOUND_EXCLUSIVE, 2.0, DSIEXT_BOUND_INCLUSIVE, 5.0, ET_SEEK_CONDITION_CHANGED, false,
             DSIEXT_BOUND_EXCLUSIVE, 2, DSIEXT_BOUND_INCLUSIVE, 5},
            {"below the type", DSIEXT_BOUND_INCLUSIVE, -1e20, DSIEXT_BOUND_EXCLUSIVE, 5.0, ET_SEEK_CONDITION_CHANGED,
             false, DSIEXT_BOUND_NONE, 0, DSIEXT_BOUND_EXCLUSIVE, 5},
            {"above the type", DSIEXT_BOUND_INCLUSIVE, 1.0, DSIEXT_BOUND_INCLUSIVE, 1e20, ET_SEEK_CONDITION_CHANGED,
             false, DSIEXT_BOUND_INCLUSIVE, 1, DSIEXT_BOUND_NONE, 0},
            {"both dropped", DSIEXT_BOUND_EXCLUSIVE, -1e20, DSIEXT_BOUND_EXCLUSIVE, 1e20, ET_SEEK_CONDITION_CHANGED, true,
             DSIEXT_BOUND_NONE, 0, DSIEXT_BOUND_NONE, 0},
            {"lower above the type", DSIEXT_BOUND_INCLUSIVE, 1e20, DSIEXT_BOUND_NONE, std::nullopt,
             ET_SEEK_CONDITION_NO_MATCH, false, DSIEXT_BOUND_NONE, 0, DSIEXT_BOUND_NONE, 0},
            {"upper below the type", DSIEXT_BOUND_NONE, std::nullopt, DSIEXT_BOUND_INCLUSIVE, -1e20,
             ET_SEEK_CONDITION_NO_MATCH, false, DSIEXT_BOUND_NONE, 0, DSIEXT_BOUND_NONE, 0},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_name);
            ETRangeSCG generator(Index(), {}, test.m_minimumType,
                                 test.m_minimum ? DoubleSource(*test.m_minimum) : nullptr, test.m_maximumType,
                                 test.m_maximum ? DoubleSource(*test.m_maximum) : nullptr);
            ASSERT_EQ(test.m_status, generator.GenerateSeekCondition());
            if (ET_SEEK_CONDITION_NO_MATCH == test.m_status)
            {
                // There is no condition to look at, and asking for it would throw.
                continue;
            }
            DSIExtColumnCondition* condition = generator.GetGeneratedSeekCondition()->GetLastColumnCondition();
            if (test.m_notNull)
            {
                // With both bounds gone the condition must still shut out NULL, because a
                // comparison with NULL is never true. Reading the whole index instead would return
                // the row whose A is NULL.
                EXPECT_EQ(DSIEXT_CONDITION_NOT_NULL, condition->GetKind());
            }
            else
            {
                DSIExtColumnRangeCondition* range = condition->GetAsColumnRange();
                ASSERT_NE(nullptr, range);
                EXPECT_EQ(test.m_expectedMinimumType, range->GetMinimumType());
                EXPECT_EQ(test.m_expectedMaximumType, range->GetMaximumType());
                // Where a bound was dropped there is no key to compare, so the expected 0 in the
                // case is not used.
                if (DSIEXT_BOUND_NONE != test.m_expectedMinimumType)
                {
                    EXPECT_EQ(test.m_expectedMinimum, Int32Of(range->GetMinimum()->GetSegment()));
                }
                if (DSIEXT_BOUND_NONE != test.m_expectedMaximumType)
                {
                    EXPECT_EQ(test.m_expectedMaximum, Int32Of(range->GetMaximum()->GetSegment()));
                }
            }
            EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());
        }
    }

    // Whether 2.5 reaches the generator as 2 or as 3 is up to the converter, so the checks compare
    // the first or last whole value admitted and not the key itself.
    TEST_F(SeekConditionTest, ARoundedBoundSeeksFromTheNextWholeValueWhateverItsInclusiveness)
    {
        // A > 2.5 and A >= 2.5 both seek from 3; A < 2.5 and A <= 2.5 both up to 2.
        for (DSIExtBoundKind kind : {DSIEXT_BOUND_INCLUSIVE, DSIEXT_BOUND_EXCLUSIVE})
        {
            ETRangeSCG lower(Index(), {}, kind, DoubleSource(2.5), DSIEXT_BOUND_NONE, nullptr);
            ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, lower.GenerateSeekCondition());
            const DSIExtColumnRangeCondition* range =
                lower.GetGeneratedSeekCondition()->GetLastColumnCondition()->GetAsColumnRange();
            const quarn_int32 from = Int32Of(range->GetMinimum()->GetSegment());
            // An inclusive 3 and an exclusive 2 both start at 3, hence the + 1 for the exclusive
            // form. Keeping the caller's inclusiveness would go wrong: an exclusive 3 would lose
            // the 3, and an inclusive 2 would return a 2 that is below 2.5.
            EXPECT_EQ(3, (DSIEXT_BOUND_INCLUSIVE == range->GetMinimumType()) ? from : from + 1);

            ETRangeSCG upper(Index(), {}, DSIEXT_BOUND_NONE, nullptr, kind, DoubleSource(2.5));
            ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, upper.GenerateSeekCondition());
            range = upper.GetGeneratedSeekCondition()->GetLastColumnCondition()->GetAsColumnRange();
            const quarn_int32 to = Int32Of(range->GetMaximum()->GetSegment());
            // The mirror image for the upper end: an inclusive 2 and an exclusive 3 both stop at
            // 2.
            EXPECT_EQ(2, (DSIEXT_BOUND_INCLUSIVE == range->GetMaximumType()) ? to : to - 1);
        }
        // Bound kind and source must agree. This call names a bound without a value, and the next
        // one gives a value for a bound of kind none.
        EXPECT_THROW(ETRangeSCG(Index(), {}, DSIEXT_BOUND_INCLUSIVE, nullptr, DSIEXT_BOUND_NONE, nullptr),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETRangeSCG(Index(), {}, DSIEXT_BOUND_NONE, IntSource(1), DSIEXT_BOUND_INCLUSIVE, IntSource(2)),
                     QRInvalidArgumentException);
    }

    // Adds the relational side: an ETIndex over the fixture's table, with handles to the feed and
    // the source so that a test can change the sought value between two reads.
    class IndexReadTest : public SeekConditionTest
    {
    protected:
        /// An index read of A = value through T's index on (A, B), which holds A and C.
        Support::AutoPtr<ETIndex> ReadWhereAIs(std::optional<quarn_int32> in_value, bool in_outerJoin = false)
        {
            ETSeekConditionDataSources sources;
            sources.push_back(IntSource(in_value, &m_feed));
            // Taken before the move below, while the vector still holds the source. It is valid
            // for as long as the returned index read lives.
            m_source = sources[0].Get();
            auto generator = Support::MakeAutoPtr<ETSeekConditionGenerator>(Index(), std::move(sources), nullptr);
            Support::AutoPtr<DSIExtIndex> index;
            m_table->OpenIndex(index, Index(), false, false);
            return Support::MakeAutoPtr<ETIndex>(m_tableRef, std::move(index), std::move(generator), in_outerJoin);
        }

        /// Columns A and C of every row left, as "A:C".
        static std::vector<std::string> Drain(ETIndex& io_index)
        {
            std::vector<std::string> rows;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            // Stops at the first Move that finds no row, so the read is left standing past its end
            // and needs a Reset before it can deliver rows again.
            while (io_index.Move(next))
            {
                std::string row;
                // Column 1 is left out because the index does not hold B and retrieving it would
                // throw.
                for (quarn_uint16 column : {quarn_uint16(0), quarn_uint16(2)})
                {
                    // A new request for each value, so that neither data nor a NULL mark carries
                    // over from the column or row before.
                    ETDataRequest request(io_index.GetColumn(column)->GetMetadata(), false);
                    request.SetMaxSize(-1);
                    io_index.RetrieveData(column, request);
                    const Support::SqlData* data = request.GetSqlData();
                    row += (row.empty() ? "" : ":") +
                           (data->IsNull() ? std::string("NULL")
                                           : std::to_string(*static_cast<const quarn_int32*>(data->GetBuffer())));
                }
                rows.push_back(row);
            }
            return rows;
        }

        ValueFeed* m_feed = nullptr;
        ETSeekConditionDataSource* m_source = nullptr;
    };

    TEST_F(IndexReadTest, SeeksOnceReSeeksOnAChangeAndRewindsOtherwise)
    {
        Support::AutoPtr<ETIndex> index = ReadWhereAIs(1);
        index->Open(ETRelationalExpr::Context());
        const std::vector<std::string> ones = {"1:10", "1:40", "1:70"};
        EXPECT_EQ(ones, Drain(*index));
        // The three rows share one seek; moving between matching entries does not seek again.
        EXPECT_EQ(1, m_table->m_counters.m_seeks);

        // Unchanged: the same entries again from a rewind.
        index->Reset();
        EXPECT_EQ(ones, Drain(*index));
        EXPECT_EQ(1, m_table->m_counters.m_seeks);
        // With the source unchanged, Reset restarts the entries already found, which spares a
        // second seek.
        EXPECT_EQ(1, m_table->m_counters.m_restarts);

        m_feed->Set(quarn_int32(2));
        m_source->SetInvalid(true);
        // The feed and the invalid mark have to be set before this call, since the read looks for
        // a new condition when it starts over. A = 2 then selects rows 2, 5 and 8.
        index->Reset();
        EXPECT_EQ((std::vector<std::string>{"2:20", "2:50", "2:80"}), Drain(*index));
        EXPECT_EQ(2, m_table->m_counters.m_seeks);

        // The index does not hold B.
        ETDataRequest request(index->GetColumn(1)->GetMetadata(), false);
        // B has metadata, so GetColumn(1) works, but its values cannot be fetched from this index
        // although B is part of the key.
        EXPECT_THROW(index->RetrieveData(1, request), QRLogicErrorException);
        // The columns are numbered as in the table, 0 to 2, and not by what the index holds.
        EXPECT_THROW(index->GetColumn(3), QRInvalidArgumentException);
        EXPECT_THROW(index->GetBookmark(nullptr), QRInvalidOperationException);
        EXPECT_THROW(index->AppendRow(), QRInvalidOperationException);
        index->Close();
        // Closed first, so that the refusal concerns the cursor type and not a read that is still
        // open.
        EXPECT_THROW(index->Open(ETRelationalExpr::Context::ForCursorType(1)), QRInvalidArgumentException);
    }

    TEST_F(IndexReadTest, AConditionThatMatchesNothingLeavesTheIndexAloneUntilItChanges)
    {
        // A = NULL matches nothing, not even the row whose A is NULL. The second argument makes
        // this an outer-join operand, which matters for the retrieval below.
        Support::AutoPtr<ETIndex> index = ReadWhereAIs(std::nullopt, true);
        index->Open(ETRelationalExpr::Context());
        EXPECT_TRUE(Drain(*index).empty());
        EXPECT_EQ(0, m_table->m_counters.m_seeks);
        // No moves either: the read answers that it has no row without asking the index.
        EXPECT_EQ(0, m_table->m_counters.m_moves);

        // Standing on no row, an outer-join operand reads NULL.
        ETDataRequest request(index->GetColumn(0)->GetMetadata(), false);
        // Clears the mark first, so a NULL found afterwards must have been written by
        // RetrieveData.
        request.GetSqlData()->SetNull(false);
        EXPECT_FALSE(index->RetrieveData(0, request));
        EXPECT_TRUE(request.GetSqlData()->IsNull());

        index->Reset();
        EXPECT_TRUE(Drain(*index).empty());
        // A Reset without a change keeps the earlier answer, and the index is still not touched.
        EXPECT_EQ(0, m_table->m_counters.m_moves);

        m_feed->Set(quarn_int32(0));
        m_source->SetInvalid(true);
        index->Reset();
        // Once the value is 0 the same object seeks normally and finds rows 0, 3 and 6, so the
        // exhausted state does not outlast the condition that caused it.
        EXPECT_EQ((std::vector<std::string>{"0:0", "0:30", "0:60"}), Drain(*index));
        index->Close();
    }

    TEST_F(IndexReadTest, WithoutAGeneratorEveryEntryIsReadInKeyOrder)
    {
        Support::AutoPtr<DSIExtIndex> opened;
        m_table->OpenIndex(opened, Index(), false, false);
        // A null generator means no seek condition. The read then has no children and walks the
        // index from end to end.
        ETIndex index(m_tableRef, std::move(opened), nullptr, false);
        EXPECT_EQ(0u, index.GetChildCount());
        index.Open(ETRelationalExpr::Context());
        const std::vector<std::string> rows = Drain(index);
        ASSERT_EQ(10u, rows.size());
        // Shows that the order is that of the key (A, B) and not that of the table: the NULL row
        // was added last but comes first, and A = 2 with B = 8 closes the list.
        EXPECT_EQ("NULL:90", rows.front());
        EXPECT_EQ("2:80", rows.back());
        index.Close();
    }
}
}
