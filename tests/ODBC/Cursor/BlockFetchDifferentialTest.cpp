// The block path against the per-row path over the test data store's typed
// results (the comparison is BlockFetchComparison's).  Covered: every pair
// with a column-at-a-time converter over the bulk comparison's values;
// rowsets of 1, 7 and 1,000 over blocks smaller than the rowset; column-wise
// and row-wise binding with a bind offset; lengths and indicators shared,
// separate, one of them or neither; rowset size and bindings changed between
// fetches; SQL_ATTR_MAX_ROWS; results that end inside a rowset.
#include <algorithm>
#include <string>
#include <vector>

#include "../../Support/TypedDataWrapper/Conversions/SqlToCBulkValues.h"
#include "BlockFetchComparison.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace BlockFetchDifferentialTestDetail
{
    using namespace sql_to_c_test;
    using namespace BlockFetchComparisonDetail;

    // Adds nothing of its own, so the counters the tests read after Compare, m_blocksFetched and
    // m_rowByRow, are inherited state.
    class BlockFetchDifferentialTest : public BlockFetchComparison
    {
    };

    // Appends the whole value list in_repeat times, in order, rather than each value several times
    // over, so values A, B with in_repeat 2 give rows A, B, A, B.
    TypedColumn ColumnOf(int in_sqlType, const std::vector<Value>& in_values, size_t in_repeat = 1)
    {
        TypedColumn column;
        column.m_sqlType = SqlCodeOf(in_sqlType);
        column.m_unsigned = IsUnsigned(in_sqlType);
        const bool interval = (in_sqlType >= TDW_SQL_INTERVAL_DAY) && (in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        // Relies on the numeric order of the type ids: everything up to TDW_SQL_WLONGVARCHAR is
        // taken as text, and the binary types must stay contiguous. A type added inside either
        // range gets this length too.
        if ((in_sqlType <= TDW_SQL_WLONGVARCHAR) || ((in_sqlType >= TDW_SQL_BINARY) && (in_sqlType <= TDW_SQL_LONGVARBINARY)))
        {
            // Only the declared length: values are not cut to it here, and the long text test
            // passes 300,000 bytes through this branch.
            column.m_length = 1000;
        }
        if (interval)
        {
            column.m_length = 9;
        }
        // Intervals get a length and a precision, times and timestamps a precision only; the other
        // types keep the default.
        if (interval || (TDW_SQL_TYPE_TIME == in_sqlType) || (TDW_SQL_TYPE_TIMESTAMP == in_sqlType))
        {
            column.m_precision = 6;
        }
        const bool wide = (in_sqlType >= TDW_SQL_WCHAR) && (in_sqlType <= TDW_SQL_WLONGVARCHAR);
        for (size_t i = 0; i < in_repeat; ++i)
        {
            for (const Value& value : in_values)
            {
                // A data store never hands over half a UTF-16 code unit.
                if (!(wide && value && (0 != value->size() % 2)))
                {
                    // NULLs are kept for every type. A wide column drops a 9-byte value and keeps
                    // a 10-byte one, so it can end up with fewer rows than the list times
                    // in_repeat.
                    column.m_values.push_back(value);
                }
            }
        }
        return column;
    }

    // Binary counts as text here because its delivered length varies as well, so the binding needs
    // an explicit room; the other targets are bound with room 0.
    bool IsTextTarget(int in_cType)
    {
        return (TDW_C_CHAR == in_cType) || (TDW_C_WCHAR == in_cType) || (TDW_C_BINARY == in_cType);
    }

    // Each SQL type becomes one result with a column for every C type it pairs with, and that
    // result is compared at three rowset sizes.
    TEST_F(BlockFetchDifferentialTest, EveryPairWithAColumnConverter)
    {
        int pairs = 0;
        for (int sqlType = TDW_SQL_CHAR; sqlType <= TDW_SQL_GUID; ++sqlType)
        {
            const std::vector<Value> values = ValuesOf(sqlType);
            Plan plan;
            // The store's configuration outlives the iteration. Columns left from the previous
            // type would shift the ordinals that the bindings count from 1.
            StoreConfig().m_typed.m_columns.clear();
            SQLUSMALLINT column = 0;
            for (int cType = TDW_C_CHAR; cType <= TDW_C_GUID; ++cType)
            {
                if (!IsSqlToCBulkPair(sqlType, cType))
                {
                    continue;
                }
                // Counts pairs, not columns: a text target adds two columns below but only one
                // pair.
                ++pairs;
                // The pair tables work with type ids, while a binding takes the ODBC C type code.
                const SQLSMALLINT code = TDWTypeTables::GetODBCTypeForTDWType(cType);
                // Text targets are bound twice, once with so little room that longer values must
                // be cut and once with more.
                for (const SQLLEN room : IsTextTarget(cType) ? std::vector<SQLLEN>{3, 40} : std::vector<SQLLEN>{0})
                {
                    StoreConfig().m_typed.m_columns.push_back(ColumnOf(sqlType, values, 3));
                    plan.m_bindings.push_back({++column, code, room, Lengths::SHARED});
                }
            }
            // Without a pair there is no column, and reading m_columns[0] below would be out of
            // range.
            if (0 == column)
            {
                continue;
            }
            const std::string name = "SQL type id " + std::to_string(sqlType);
            for (const SQLULEN rowset : {1, 7, 1000})
            {
                plan.m_rowsets = {rowset};
                // Lies between the rowset sizes: more than 7 rows, yet far too few to fill a
                // rowset of 1,000 from one block.
                plan.m_blockRows = 16;
                const quarn_uint64 delivered = Compare(plan, name + " rowset " + std::to_string(rowset));
                // All columns hold the same values of the same type, so the first one's size is
                // the row count.
                EXPECT_EQ(StoreConfig().m_typed.m_columns[0].m_values.size(), delivered);
                // A rowset of one row must go row by row and fetch no block; larger ones must
                // fetch at least one. Both sides are reduced to 0 or 1 because the exact number of
                // blocks does not matter.
                EXPECT_EQ((1 == rowset) ? 0u : 1u, (m_blocksFetched > 0) ? 1u : 0u);
            }
        }
        // The pairs of the two bulk tables less the sources without values here.
        EXPECT_LT(800, pairs);
    }

    /// A mixed result: integer, double, text, timestamp, GUID, numeric.
    std::vector<TypedColumn> MixedColumns(size_t in_repeat)
    {
        // The order is part of the contract: MixedBindings addresses these columns by ordinal, and
        // the unreadable-value test marks indexes 0 and 2 as the integer and the text.
        return {ColumnOf(TDW_SQL_SINTEGER, IntegerValues<quarn_int32>(), in_repeat),
                ColumnOf(TDW_SQL_DOUBLE, DoubleValues(), in_repeat),
                ColumnOf(TDW_SQL_VARCHAR, CharacterValues(false), in_repeat),
                ColumnOf(TDW_SQL_TYPE_TIMESTAMP, DateTimeValues(TDW_SQL_TYPE_TIMESTAMP), in_repeat),
                ColumnOf(TDW_SQL_GUID, GuidValues(), in_repeat),
                ColumnOf(TDW_SQL_NUMERIC, NumericValues(), in_repeat),
                ColumnOf(TDW_SQL_WVARCHAR, CharacterValues(true), in_repeat)};
    }

    /// The rows of a result: its longest column's.
    size_t RowsOf(const std::vector<TypedColumn>& in_columns)
    {
        size_t rows = 0;
        for (const TypedColumn& column : in_columns)
        {
            rows = std::max(rows, column.m_values.size());
        }
        return rows;
    }

    // Nearly every column is bound to a C type other than its own, so the comparison runs through
    // conversions: double to text, numeric to double, wide text to a big integer. A GUID's 36
    // characters and terminator fit in 40.
    std::vector<Binding> MixedBindings(Lengths in_lengths)
    {
        return {{1, SQL_C_SLONG, 0, in_lengths},  {2, SQL_C_CHAR, 12, in_lengths},
                {3, SQL_C_WCHAR, 20, in_lengths}, {4, SQL_C_TYPE_TIMESTAMP, 0, in_lengths},
                {5, SQL_C_CHAR, 40, in_lengths},  {6, SQL_C_DOUBLE, 0, in_lengths},
                {7, SQL_C_SBIGINT, 0, in_lengths}};
    }

    TEST_F(BlockFetchDifferentialTest, BindingShapesRowsetsAndLimits)
    {
        struct Case
        {
            const char* m_name;
            Lengths m_lengths;
            // A single entry serves all fetches; several make the size change from one fetch to
            // the next.
            std::vector<SQLULEN> m_rowsets;
            bool m_rowWise;
            SQLLEN m_bindOffset;
            // 0 means no limit.
            SQLULEN m_maxRows;
            quarn_uint32 m_blockRows;
        };
        // The limit of 10 under rowsets of 4 ends in a rowset of 2. In the changing sizes, the 1
        // puts a row-by-row fetch between block fetches.
        const Case cases[] = {
            {"blocks smaller than the rowset", Lengths::SHARED, {7}, false, 0, 0, 3},
            {"row-wise with a bind offset", Lengths::SHARED, {7}, true, 24, 0, 5},
            {"column-wise with a bind offset", Lengths::SEPARATE, {7}, false, 40, 0, 1024},
            {"separate lengths and indicators", Lengths::SEPARATE, {7}, true, 0, 0, 4},
            {"lengths only: NULLs fail", Lengths::LENGTH_ONLY, {7}, false, 0, 0, 1024},
            {"indicators only", Lengths::INDICATOR_ONLY, {7}, true, 0, 0, 2},
            {"neither: NULLs fail", Lengths::NONE, {7}, false, 0, 0, 1024},
            {"rowset size changed between fetches", Lengths::SHARED, {7, 3, 2, 1, 1000}, false, 0, 0, 4},
            {"a row limit", Lengths::SHARED, {4}, false, 0, 10, 3},
            {"a row limit inside the first rowset", Lengths::SHARED, {1000}, true, 0, 13, 1024},
            {"1,000-row rowsets", Lengths::SEPARATE, {1000}, false, 0, 0, 1024},
        };
        for (const Case& c : cases)
        {
            // Enough repeats for the result to outlast the largest row limit, 13, which the
            // delivered count below depends on.
            StoreConfig().m_typed.m_columns = MixedColumns(60);
            Plan plan;
            plan.m_bindings = MixedBindings(c.m_lengths);
            plan.m_rowsets = c.m_rowsets;
            plan.m_rowWise = c.m_rowWise;
            plan.m_bindOffset = c.m_bindOffset;
            plan.m_maxRows = c.m_maxRows;
            plan.m_blockRows = c.m_blockRows;
            const quarn_uint64 delivered = Compare(plan, c.m_name);
            // Without this check, a block path that silently fell back to single rows would
            // compare equal and pass.
            EXPECT_LT(0u, m_blocksFetched) << c.m_name;
            // Rows with failed cells count as delivered, so the cases where NULLs fail expect the
            // full count too.
            EXPECT_EQ((0 != c.m_maxRows) ? c.m_maxRows : RowsOf(StoreConfig().m_typed.m_columns), delivered)
                << c.m_name;
        }
    }

    TEST_F(BlockFetchDifferentialTest, BindingsChangedBetweenFetches)
    {
        StoreConfig().m_typed.m_columns = MixedColumns(10);
        Plan plan;
        plan.m_bindings = MixedBindings(Lengths::SHARED);
        plan.m_rowsets = {5};
        plan.m_blockRows = 3;
        // Two rowsets of 5 go through the first bindings, so the new ones take over from row 11.
        plan.m_rebindAfter = 2;
        // Changes C types, room and length style together, and names only columns 1, 2, 4 and 5.
        plan.m_rebound = {{1, SQL_C_CHAR, 6, Lengths::SEPARATE},
                          {2, SQL_C_SLONG, 0, Lengths::NONE},
                          {4, SQL_C_CHAR, 30, Lengths::INDICATOR_ONLY},
                          {5, SQL_C_GUID, 0, Lengths::SHARED}};
        Compare(plan, "rebound after two fetches");
        // A long text: one value larger than the block's byte budget.
        StoreConfig().m_typed.m_columns = {ColumnOf(TDW_SQL_WVARCHAR, {Value(std::string(300000, 'a')), Value("b\0c"),
                                                                        std::nullopt, Value(std::string(9, 'z'))}, 3)};
        // The first value alone is 300 times this budget, so a block that took only rows fitting
        // into it could never get past row 1.
        StoreConfig().m_typed.m_blockBytes = 1000;
        Plan longText;
        longText.m_bindings = {{1, SQL_C_WCHAR, 64, Lengths::SHARED}};
        longText.m_rowsets = {5};
        Compare(longText, "long values");
    }
}

namespace BlockFetchDifferentialTestDetail
{
    // A value the result cannot read is its cell's error on either path:
    // the rows before and after it in its block are delivered, the row's
    // other columns too, and the row's status is an error.
    TEST_F(BlockFetchDifferentialTest, ValuesThatCannotBeReadFailTheirCellsOnly)
    {
        struct Case
        {
            const char* m_name;
            // Row numbers count from 1: {1, 2, 3} is the whole first rowset of 3.
            std::vector<quarn_uint32> m_integer;
            std::vector<quarn_uint32> m_text;
            std::vector<SQLULEN> m_rowsets;
            quarn_uint32 m_blockRows;
        };
        // Row 5 of the first case is unreadable in both columns and so yields two errors. In the
        // second case the bad rowset spans two blocks of 2, and the rows after it must still
        // arrive.
        const Case cases[] = {
            {"first, middle and last rows of blocks", {1, 4, 5, 9}, {2, 5, 10}, {7}, 5},
            {"a whole rowset of bad rows", {1, 2, 3}, {}, {3}, 2},
            {"one bad row in a 1,000-row rowset", {30}, {30}, {1000}, 1024},
        };
        for (const Case& c : cases)
        {
            // Fresh columns also discard the unreadable rows set by the previous case.
            StoreConfig().m_typed.m_columns = MixedColumns(2);
            StoreConfig().m_typed.m_columns[0].m_unreadable = c.m_integer;
            StoreConfig().m_typed.m_columns[2].m_unreadable = c.m_text;
            Plan plan;
            plan.m_bindings = MixedBindings(Lengths::SHARED);
            plan.m_rowsets = c.m_rowsets;
            plan.m_blockRows = c.m_blockRows;
            const quarn_uint64 delivered = Compare(plan, c.m_name);
            EXPECT_LT(0u, m_blocksFetched) << c.m_name;
            EXPECT_EQ(RowsOf(StoreConfig().m_typed.m_columns), delivered) << c.m_name;
            // Counting one path is enough, as Compare has already held it against the other.
            size_t unread = 0;
            for (const FetchOutcome& fetch : m_rowByRow)
            {
                // rfind at position 0 matches only a record that begins with 22007, which leaves
                // out other errors, such as text that is no number.
                unread += std::count_if(fetch.m_records.begin(), fetch.m_records.end(),
                                        [](const std::string& in_record) { return 0 == in_record.rfind("22007", 0); });
            }
            // Errors are counted per cell, not per row: the first case expects 4 + 3 = 7 although
            // only six rows are affected.
            EXPECT_EQ(c.m_integer.size() + c.m_text.size(), unread) << c.m_name;
        }
    }
}
