// The complete SQL-to-SQL table, written out here by the groups of its rows
// rather than derived from the classes: which pairs have a creator and how
// many each source has, and the interval classes that the table names.
#include "SqlToSqlTestSupport.h"

#include "Support/TypedDataWrapper/Conversions/STSIntervalCvt.h"
#include "Support/TypedDataWrapper/Conversions/STSIntervalToIntervalCvt.h"
#include "Support/TypedDataWrapper/Conversions/ToIntervalCvt.h"

#include <map>

namespace sql_to_sql_complete_table_test
{
using namespace sql_to_sql_test;

// A group gathers ids that are expected to have rows of the same shape, so Listed can settle a
// pair from two groups instead of two ids. The one finer split is inside NUMBER, where the
// interval sources do not reach the approximate types.
enum Group
{
    TEXT,
    BIT,
    BINARY,
    NUMBER, // exact, integer and approximate
    DATE,
    TIME,
    TIMESTAMP,
    DAY_TIME,
    YEAR_MONTH,
    GUID,
    NONE
};

// Groups are cut out by first and last id, so the result depends on the order of the type ids: a
// new id placed inside a range silently joins that group. An id that matches nothing falls through
// to NONE, which Listed treats as having no pairs.
Group GroupOf(int in_id)
{
    if ((in_id >= TDW_SQL_CHAR) && (in_id <= TDW_SQL_WLONGVARCHAR))
        return TEXT;
    if (TDW_SQL_BIT == in_id)
        return BIT;
    if ((in_id >= TDW_SQL_BINARY) && (in_id <= TDW_SQL_LONGVARBINARY))
        return BINARY;
    if ((in_id >= TDW_SQL_NUMERIC) && (in_id <= TDW_SQL_DOUBLE))
        return NUMBER;
    if (TDW_SQL_TYPE_DATE == in_id)
        return DATE;
    if (TDW_SQL_TYPE_TIME == in_id)
        return TIME;
    if (TDW_SQL_TYPE_TIMESTAMP == in_id)
        return TIMESTAMP;
    // The range tested next ends at TDW_SQL_INTERVAL_YEAR_TO_MONTH, so the year-month kinds have
    // to be taken out first. With the two tests swapped, that id would come back as DAY_TIME.
    if ((TDW_SQL_INTERVAL_MONTH == in_id) || (TDW_SQL_INTERVAL_YEAR == in_id) ||
        (TDW_SQL_INTERVAL_YEAR_TO_MONTH == in_id))
        return YEAR_MONTH;
    if ((in_id >= TDW_SQL_INTERVAL_DAY) && (in_id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH))
        return DAY_TIME;
    if (TDW_SQL_GUID == in_id)
        return GUID;
    return NONE;
}

bool Listed(int in_source, int in_target)
{
    const Group s = GroupOf(in_source);
    const Group t = GroupOf(in_target);
    // True for the NUMBER targets outside REAL to DOUBLE. Of the 13 number types this drops REAL,
    // FLOAT and DOUBLE and leaves 10, the number targets that interval sources have.
    const bool integerOrExact = (NUMBER == t) && ((in_target < TDW_SQL_REAL) || (in_target > TDW_SQL_DOUBLE));
    // This has to come before the switch, because TEXT accepts whatever target is left. Without it
    // a pair such as TDW_SQL_CHAR into TDW_SQL_CUSTOM would count as listed.
    if ((NONE == s) || (NONE == t))
        return false;
    switch (s)
    {
        case TEXT:
            return true;
        case BIT:
        case NUMBER:
            // Naming the refused columns is shorter here: of the 40 targets in a group, only DATE,
            // TIME, TIMESTAMP and GUID drop out, which gives rows of 36.
            return (DATE != t) && (TIME != t) && (TIMESTAMP != t) && (GUID != t);
        case BINARY:
            return (TEXT == t) || (BINARY == t);
        case DATE:
            return (TEXT == t) || (BINARY == t) || (DATE == t) || (TIMESTAMP == t);
        case TIME:
            return (TEXT == t) || (BINARY == t) || (TIME == t) || (TIMESTAMP == t);
        case TIMESTAMP:
            return (TEXT == t) || (BINARY == t) || (DATE == t) || (TIME == t) || (TIMESTAMP == t);
        case DAY_TIME:
        case YEAR_MONTH:
            // Comparing the groups keeps day-time and year-month intervals from converting into
            // each other. A day-time row has 6 text, 3 binary, 10 number and 10 interval targets,
            // 29 in all; a year-month row has 6 + 3 + 10 + 3 = 22. BIT is a group of its own, so
            // it is not among the number targets.
            return (TEXT == t) || (BINARY == t) || integerOrExact || (s == t);
        case GUID:
            return (TEXT == t) || (GUID == t);
        default:
            return false;
    }
}

class SqlToSqlCompleteTableTest : public SqlToSqlFixture
{
protected:
    // The cast also accepts a class derived from C, and a null converter gives false. Source and
    // target are fresh values, so only their types influence the choice.
    template <typename C>
    bool MakesClass(int in_source, int in_target)
    {
        SqlData& source = MakeValue(in_source);
        SqlData& target = MakeValue(in_target);
        AutoPtr<ISqlToSqlConverter> converter = MakeConverter(source, target);
        return nullptr != dynamic_cast<C*>(converter.Get());
    }
};

TEST_F(SqlToSqlCompleteTableTest, EveryListedPairAndNoOtherHasACreator)
{
    // Maps a group to its row lengths, and each length to the number of sources having it. If one
    // of the ten DAY_TIME sources lost a target, its entry would turn from { 29: 10 } into { 28:
    // 1, 29: 9 } and the comparison at the end would show which group changed.
    std::map<Group, std::map<int, int>> rowSizes;
    int total = 0;
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_CUSTOM; ++s)
    {
        int row = 0;
        for (int t = TDW_SQL_CHAR; t <= TDW_SQL_CUSTOM; ++t)
        {
            // Only the table is asked and no value is made, so the loops can also run over the ids
            // that belong to no group.
            const bool filled =
                nullptr != m_factory->GetSqlToSqlCreator(static_cast<TDWType>(s), static_cast<TDWType>(t));
            EXPECT_EQ(Listed(s, t), filled) << s << " -> " << t;
            row += filled ? 1 : 0;
        }
        ++rowSizes[GroupOf(s)][row];
        total += row;
    }
    // The sum of row length times sources: 240 + 36 + 27 + 468 + 11 + 11 + 12 + 290 + 66 + 7 =
    // 1168.
    EXPECT_EQ(1168, total);
    // Every source of a group has as many entries as the others.
    const std::map<Group, std::map<int, int>> expected = {
        { TEXT, { { 40, 6 } } },      { BIT, { { 36, 1 } } },       { BINARY, { { 9, 3 } } },
        { NUMBER, { { 36, 13 } } },   { DATE, { { 11, 1 } } },      { TIME, { { 11, 1 } } },
        { TIMESTAMP, { { 12, 1 } } }, { DAY_TIME, { { 29, 10 } } }, { YEAR_MONTH, { { 22, 3 } } },
        { GUID, { { 7, 1 } } },       { NONE, { { 0, 2 } } },
    };
    EXPECT_EQ(expected, rowSizes);
}

TEST_F(SqlToSqlCompleteTableTest, IntervalPairsMakeTheClassesOfTheirSources)
{
    EXPECT_TRUE((MakesClass<STSIntervalMonthToIntervalCvt<TDW_SQL_INTERVAL_YEAR_TO_MONTH>>(
        TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH)));
    EXPECT_TRUE((MakesClass<STSIntervalYearToIntervalCvt<TDW_SQL_INTERVAL_MONTH>>(TDW_SQL_INTERVAL_YEAR,
                                                                                  TDW_SQL_INTERVAL_MONTH)));
    EXPECT_TRUE((MakesClass<STSIntervalSecondToIntervalCvt<TDW_SQL_INTERVAL_DAY>>(TDW_SQL_INTERVAL_SECOND,
                                                                                  TDW_SQL_INTERVAL_DAY)));
    // Even an interval into its own type is expected to use the interval class of its source, not
    // a plain copy.
    EXPECT_TRUE((MakesClass<STSIntervalYearToIntervalCvt<TDW_SQL_INTERVAL_YEAR>>(TDW_SQL_INTERVAL_YEAR,
                                                                                 TDW_SQL_INTERVAL_YEAR)));
    // One number class for the five single-field sources, one text class per structure.
    EXPECT_TRUE((MakesClass<STSIntervalSingleFieldCvt<quarn_int32>>(TDW_SQL_INTERVAL_HOUR, TDW_SQL_SINTEGER)));
    EXPECT_TRUE((MakesClass<STSIntervalSingleFieldCvt<quarn_int32>>(TDW_SQL_INTERVAL_YEAR, TDW_SQL_SINTEGER)));
    EXPECT_TRUE((MakesClass<STSIntervalSecondCvt<TDWExactNumericType>>(TDW_SQL_INTERVAL_SECOND, TDW_SQL_DECIMAL)));
    EXPECT_TRUE((MakesClass<STSIntervalDaySecondCvt<wchar_t*>>(TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR)));
    EXPECT_TRUE((MakesClass<STSIntervalYearMonthCvt<quarn_uint8>>(TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_UTINYINT)));

    // The template argument is the C++ type of the source value, so BIT appears as quarn_uint8,
    // FLOAT as quarn_double64 and REAL as quarn_double32.
    EXPECT_TRUE((MakesClass<NumToSingleFieldIntervalCvt<quarn_uint8>>(TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY)));
    EXPECT_TRUE((MakesClass<NumToSecondIntervalCvt<TDWExactNumericType>>(TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_SECOND)));
    EXPECT_TRUE((MakesClass<ApproxNumToSecondIntervalCvt<quarn_double64>>(TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND)));
    EXPECT_TRUE((MakesClass<ApproxNumToSingleFieldIntervalCvt<quarn_double32>>(TDW_SQL_REAL, TDW_SQL_INTERVAL_MONTH)));
    EXPECT_TRUE(MakesClass<NumToIntervalCvt>(TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY_TO_HOUR));
    // The inner parentheses are needed: the preprocessor does not treat angle brackets as
    // grouping, so the comma between template arguments would split the macro's argument.
    EXPECT_TRUE((MakesClass<CharToIntervalCvt<char*, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>>(
        TDW_SQL_LONGVARCHAR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE)));
    EXPECT_TRUE((MakesClass<CharToIntervalCvt<wchar_t*, TDW_SQL_INTERVAL_YEAR>>(TDW_SQL_WCHAR,
                                                                                TDW_SQL_INTERVAL_YEAR)));
}
}
