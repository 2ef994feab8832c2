// Intervals into intervals of their group: fields spread into coarser units
// or folded into the leading one, parts without a place reported, totals
// formed beyond 32 bits before the leading precision is met, and fractions
// moved between fractional precisions.
#include "SqlToSqlTestSupport.h"

#include "Support/TypedDataWrapper/Conversions/STSIntervalToIntervalCvt.h"

namespace sts_interval_to_interval_cvt_test
{
using namespace sql_to_sql_test;

using Words = std::vector<quarn_uint32>;

// Converts intervals into other intervals and compares the posted result, the target's fields and
// its sign. One test takes chosen values through a table; the other walks all pairs of interval
// types with a null source to settle which pairs exist at all. FieldOverflow carries 0 or 1 when a
// positive or negative leading field outgrows its precision, and 2 when a part finds no place in
// the target or cannot be held there.
class STSIntervalToIntervalCvtTest : public SqlToSqlFixture
{
};

TEST_F(STSIntervalToIntervalCvtTest, FieldsMoveToTheTargetsUnits)
{
    // Short names that keep each row of the table on one line.
    constexpr int DAY = TDW_SQL_INTERVAL_DAY;
    constexpr int DAY_HOUR = TDW_SQL_INTERVAL_DAY_TO_HOUR;
    constexpr int DAY_MINUTE = TDW_SQL_INTERVAL_DAY_TO_MINUTE;
    constexpr int DAY_SECOND = TDW_SQL_INTERVAL_DAY_TO_SECOND;
    constexpr int HOUR = TDW_SQL_INTERVAL_HOUR;
    constexpr int HOUR_MINUTE = TDW_SQL_INTERVAL_HOUR_TO_MINUTE;
    constexpr int HOUR_SECOND = TDW_SQL_INTERVAL_HOUR_TO_SECOND;
    constexpr int MINUTE = TDW_SQL_INTERVAL_MINUTE;
    constexpr int MINUTE_SECOND = TDW_SQL_INTERVAL_MINUTE_TO_SECOND;
    constexpr int SECOND = TDW_SQL_INTERVAL_SECOND;
    constexpr int MONTH = TDW_SQL_INTERVAL_MONTH;
    constexpr int YEAR = TDW_SQL_INTERVAL_YEAR;
    constexpr int YEAR_MONTH = TDW_SQL_INTERVAL_YEAR_TO_MONTH;
    struct Case
    {
        int source;
        Words words; // fields, then the sign
        quarn_int16 sourcePrecision;
        int target;
        quarn_uint32 leadingPrecision;
        quarn_int16 precision;
        Posted posted;
        // Laid out like words, with the sign last. Rows that leave it empty check only what was
        // posted and that the target is not null.
        Words expected; // empty: not checked
    };
    // The leading field is turned into the target's units: 2000 minutes become 33 hours 20
    // minutes, and 1 day 2:03 becomes 1440 + 120 + 3 = 1563 minutes. What is left over is reported
    // while the rest is still stored, so 36 hours into DAY stores 1. Totals need more than 32
    // bits: 50000 days are 4320000000 seconds, which would wrap to 25032704 and then pass a
    // leading precision of 9. A fraction of 5 taken from precision 0 to 9 would be 5000000000,
    // also too large for its field.
    const Case cases[] = {
        { DAY_HOUR, { 1, 12, 0 }, 0, DAY, 2, 0, FieldOverflow(2), { 1, 0 } },
        { DAY_HOUR, { 1, 0, 0 }, 0, DAY, 2, 0, NOTHING, { 1, 0 } },
        { DAY_HOUR, { 1, 12, 1 }, 0, HOUR, 2, 0, NOTHING, { 36, 1 } },
        { HOUR, { 36, 0 }, 0, DAY_HOUR, 2, 0, NOTHING, { 1, 12, 0 } },
        { HOUR, { 36, 0 }, 0, DAY, 2, 0, FieldOverflow(2), { 1, 0 } },
        { MINUTE, { 2000, 0 }, 0, HOUR_MINUTE, 2, 0, NOTHING, { 33, 20, 0 } },
        { MINUTE, { 2000, 0 }, 0, HOUR_MINUTE, 1, 0, FieldOverflow(0), {} },
        { MINUTE, { 2000, 1 }, 0, HOUR_MINUTE, 1, 0, FieldOverflow(1), {} },
        { SECOND, { 90061, 5, 0 }, 1, DAY_SECOND, 2, 1, NOTHING, { 1, 1, 1, 1, 5, 0 } },
        // Only the leading field spreads; the others keep their values.
        { HOUR_MINUTE, { 25, 70, 0 }, 0, DAY_MINUTE, 2, 0, NOTHING, { 1, 1, 70, 0 } },
        { HOUR_SECOND, { 49, 5, 6, 7, 0 }, 3, DAY_SECOND, 2, 3, NOTHING, { 2, 1, 5, 6, 7, 0 } },
        { DAY_MINUTE, { 1, 2, 3, 0 }, 0, MINUTE_SECOND, 4, 6, NOTHING, { 1563, 0, 0, 0 } },
        { MINUTE_SECOND, { 1500, 30, 5, 0 }, 1, DAY_HOUR, 2, 0, FieldOverflow(2), { 1, 1, 0 } },
        { SECOND, { 7200, 0, 0 }, 6, HOUR, 2, 0, NOTHING, { 2, 0 } },
        { SECOND, { 7200, 1, 0 }, 6, HOUR, 2, 0, FieldOverflow(2), { 2, 0 } },
        { MONTH, { 30, 0 }, 0, YEAR_MONTH, 2, 0, NOTHING, { 2, 6, 0 } },
        { MONTH, { 30, 0 }, 0, YEAR, 2, 0, FieldOverflow(2), { 2, 0 } },
        { YEAR, { 3, 0 }, 0, MONTH, 2, 0, NOTHING, { 36, 0 } },
        { YEAR, { 3, 1 }, 0, YEAR_MONTH, 2, 0, NOTHING, { 3, 0, 1 } },
        { YEAR_MONTH, { 1, 0, 0 }, 0, YEAR, 2, 0, NOTHING, { 1, 0 } },
        { YEAR_MONTH, { 1, 5, 0 }, 0, MONTH, 2, 0, NOTHING, { 17, 0 } },
        // Totals beyond 32 bits fail the leading precision, never wrap.
        { DAY, { 50000, 0 }, 0, SECOND, 9, 6, FieldOverflow(0), {} },
        { DAY, { 4000000000u, 0 }, 0, MINUTE, 9, 6, FieldOverflow(0), {} },
        { DAY, { 11574, 0 }, 0, SECOND, 9, 6, NOTHING, { 999993600u, 0, 0 } },
        // The leading-precision overflow replaces the lost-part result.
        { DAY_HOUR, { 100, 5, 0 }, 0, DAY, 2, 0, FieldOverflow(0), {} },
        { DAY, { 2, 0 }, 0, DAY_SECOND, 2, 6, NOTHING, { 2, 0, 0, 0, 0, 0 } },
        { DAY_SECOND, { 12, 3, 4, 5, 6, 1 }, 6, DAY_SECOND, 1, 6, FieldOverflow(1), {} },
        { DAY_SECOND, { 12, 3, 4, 5, 6, 1 }, 6, DAY_SECOND, 2, 6, NOTHING, { 12, 3, 4, 5, 6, 1 } },
        // Fractions between precisions: cut, never rounded.
        { DAY_SECOND, { 0, 0, 0, 1, 123456, 0 }, 6, SECOND, 2, 3, FractionCut(1), { 1, 123, 0 } },
        { DAY_SECOND, { 0, 0, 0, 1, 123456, 1 }, 6, SECOND, 2, 3, FractionCut(0), { 1, 123, 1 } },
        { DAY_SECOND, { 0, 0, 0, 1, 123000, 0 }, 6, SECOND, 2, 3, NOTHING, { 1, 123, 0 } },
        { DAY_SECOND, { 0, 0, 0, 1, 999999, 0 }, 6, SECOND, 2, 0, FractionCut(1), { 1, 0, 0 } },
        { SECOND, { 1, 5, 0 }, 1, SECOND, 2, 4, NOTHING, { 1, 5000, 0 } },
        { HOUR_SECOND, { 0, 0, 1, 0, 0 }, 6, SECOND, 2, 0, NOTHING, { 1, 0, 0 } },
        { MINUTE_SECOND, { 1, 2, 5, 0 }, 1, HOUR_SECOND, 2, 3, NOTHING, { 0, 1, 2, 500, 0 } },
        // A fraction wider than its own precision: kept, and reported.
        { SECOND, { 1, 12345, 0 }, 3, SECOND, 2, 3, FractionCut(1), { 1, 12345, 0 } },
        // Scaled up beyond 32 bits: no value of its type.
        { SECOND, { 1, 5, 0 }, 0, SECOND, 2, 9, FieldOverflow(2), {} },
        { SECOND, { 100, 0, 0 }, 0, SECOND, 2, 0, FieldOverflow(0), {} },
    };
    for (const Case& c : cases)
    {
        // The source's leading precision of 9 is no limit here, as the row with 4000000000 days
        // shows. Only the target's precision is met.
        SqlData& source = MakeIntervalValue(c.source, { c.words.begin(), c.words.end() - 1 }, 0 != c.words.back(), 9,
                                            c.sourcePrecision);
        SqlData& target = MakeInterval(c.target, c.leadingPrecision, c.precision);
        EXPECT_EQ(c.posted, Convert(source, target)) << c.source << " -> " << c.target << " " << c.words[0];
        // Holds for failed rows too: an overflow is reported by what is posted, not by a null.
        EXPECT_FALSE(target.IsNull());
        if (!c.expected.empty())
        {
            // Also compared where a result was posted, since a lost part or a cut fraction still
            // leaves a value behind.
            EXPECT_EQ(c.expected, IntervalWords(target)) << c.source << " -> " << c.target << " " << c.words[0];
            EXPECT_EQ(static_cast<quarn_int32>(target.GetLength()), target.GetConvertedLength());
        }
    }
}

TEST_F(STSIntervalToIntervalCvtTest, EveryPairOfAGroupConvertsANullAndNoPairCrossesGroups)
{
    int pairs = 0;
    // Relies on the interval type numbers running without a gap from DAY to YEAR_TO_MONTH; the
    // count at the end would expose a change in that.
    for (int s = TDW_SQL_INTERVAL_DAY; s <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++s)
    {
        for (int t = TDW_SQL_INTERVAL_DAY; t <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++t)
        {
            // Names the three year-month types; any other number in the loop counts as day-time.
            const auto yearMonth = [](int in_id) {
                return (TDW_SQL_INTERVAL_MONTH == in_id) || (TDW_SQL_INTERVAL_YEAR == in_id) ||
                       (TDW_SQL_INTERVAL_YEAR_TO_MONTH == in_id);
            };
            const bool sameGroup = yearMonth(s) == yearMonth(t);
            // A creator must exist exactly when both types are of one group, so a missing pair
            // fails here as surely as one too many.
            EXPECT_EQ(sameGroup, nullptr != m_factory->GetSqlToSqlCreator(static_cast<TDWType>(s),
                                                                            static_cast<TDWType>(t)))
                << s << " -> " << t;
            if (!sameGroup)
            {
                // No converter exists for such a pair, so there is nothing to run.
                continue;
            }
            ++pairs;
            SqlData& source = MakeInterval(s, 2);
            source.SetNull(true);
            SqlData& target = MakeInterval(t, 2);
            // Filled so that a write into the value of a null result can be seen.
            std::memset(target.GetBuffer(), 0xEE, target.GetLength());
            // A null posts nothing even for pairs that could lose a part, such as DAY_TO_HOUR into
            // DAY.
            EXPECT_EQ(NOTHING, Convert(source, target));
            EXPECT_TRUE(target.IsNull());
            EXPECT_EQ(0xEEu, *static_cast<const quarn_uint8*>(target.GetBuffer())) << "the value is untouched";
        }
    }
    // Ten day-time types give 10 * 10 pairs and three year-month types give 3 * 3, which makes
    // 109. Without this count, a loop that skipped pairs would still pass.
    EXPECT_EQ(109, pairs);
}
}
