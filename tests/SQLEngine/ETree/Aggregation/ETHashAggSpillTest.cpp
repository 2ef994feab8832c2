// The hash aggregation gives the same groups whether its map spilled or not:
// every aggregate function over the same rows under a budget that forces
// runs (and, for MIN and MAX of text, refuses state memory) against a budget
// with room for every group; groups whose text is always NULL, text longer
// than a reader's share of state memory, and a reset after a spilled read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../ETValueTestSupport.h"
#include "../ETreeTestSupport.h"
#include "../MemManager/MemoryContextTestSupport.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashAggWrapper.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;
    using Support::SqlTypeMetadata;
    using Cell = std::optional<std::string>;

    const quarn_uint64 MIB = 1048576ULL;

    /// Rows (k BIGINT, v DOUBLE, s VARCHAR) made from the row number: k is
    /// the row mod the group count, v NULL on every 11th row, s NULL on
    /// every third row and in every fifth group, and of varying length.
    class GeneratedRows : public RelationStub
    {
    public:
        // in_groups must be above zero, because RetrieveData takes a remainder by it. With at
        // least as many rows as groups, every key from 0 to in_groups - 1 occurs.
        GeneratedRows(int in_rows, int in_groups, size_t in_textLength) :
            m_rows(in_rows), m_groups(in_groups), m_textLength(in_textLength)
        {
        }

        // Position -1 stands before the first row, so a DoMove must succeed before RetrieveData is
        // called; the first one lands on row 0.
        void Reset() override { m_row = -1; }
        quarn_uint16 GetColumnCount() const override { return 3; }

        // Cells depend only on m_row and the constructor's settings, so every pass after a Reset
        // reads identical input. A NULL is flagged on the request's own data and returns false
        // without going through SatisfyWith.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            Support::SqlData* data = io_request.GetSqlData();
            const int k = m_row % m_groups;
            if (0 == in_column)
            {
                // Widened from int first, because the key column is BIGINT and sizeof(key) decides
                // how many bytes are handed over.
                const quarn_int64 key = k;
                return io_request.SatisfyWith(&key, sizeof(key));
            }
            if (1 == in_column)
            {
                if (0 == m_row % 11)
                {
                    data->SetNull(true);
                    return false;
                }
                // Whole numbers from -300 to 699: row 150 gives 1050 % 1000 - 300 = -250. Sums of
                // such values are exact in a double at the row counts used here, in whatever order
                // partial sums are added.
                const double value = static_cast<double>((m_row * 7) % 1000) - 300.0;
                return io_request.SatisfyWith(&value, sizeof(value));
            }
            // The test's group counts, 30000 and 600, are multiples of 3, so row % 3 equals k % 3
            // throughout a group. A group whose key divides by 3 or 5 therefore has no text at
            // all, and the other groups have text in every row.
            if ((0 == m_row % 3) || (0 == k % 5))
            {
                data->SetNull(true);
                return false;
            }
            // The base length grows by 0 to 96 characters and the row's digits follow. With a base
            // of 40, row 7 gives 40 + 91 = 131 times 'j' (217 % 26 = 9) and then "7", 132
            // characters in all.
            std::string text(m_textLength + static_cast<size_t>((m_row * 13) % 97), static_cast<char>('a' + (m_row * 31) % 26));
            text += std::to_string(m_row % 1009);
            return io_request.SatisfyWith(text.data(), static_cast<quarn_uint32>(text.size()));
        }

        int m_passes = 0;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            // At the end m_row stays on the last row, so further moves keep failing until Reset.
            if (m_row + 1 >= m_rows)
            {
                ++m_passes;
                return false;
            }
            ++m_row;
            return true;
        }

    private:
        int m_rows;
        int m_groups;
        size_t m_textLength;
        int m_row = -1;
    };

    // The expected results are not written out by hand: Run collects every group under a given
    // budget, and ExpectSame holds the spilled result against the one that had room for all
    // groups.
    class ETHashAggSpillTest : public TypeFactoryFixture
    {
    protected:
        struct Aggregate
        {
            const char* m_name;
            // A factory rather than an instance, since each Run builds its own functions and hands
            // them to wrappers that own them.
            std::function<ETHashAggregateFn*()> m_make;
            quarn_uint16 m_argument; // column of GeneratedRows; 0xFFFF: COUNT(*)
            // Decides both the type Run requests the result in and whether ExpectSame compares it
            // with a tolerance or byte for byte.
            quarn_int16 m_resultType;
        };

        /// Every function of the hash aggregation over v, and MIN and MAX
        /// over s when in_withText.
        std::vector<Aggregate> Aggregates(bool in_withText)
        {
            // The factories capture this borrowed pointer by value; the fixture's m_double owns
            // the metadata and has to outlive every function made from it.
            SqlTypeMetadata* dbl = m_double.Get();
            std::vector<Aggregate> list = {
                {"COUNT(*)", [] { return new ETCountHashAggrFn(nullptr, ET_AGGR_FN_COUNT_STAR, 0); }, 0xFFFF, SQL_BIGINT},
                {"COUNT", [dbl] { return new ETCountHashAggrFn(dbl, 1, 0); }, 1, SQL_BIGINT},
                {"SUM", [dbl] { return new ETSumHashAggrFn<double>(dbl, 7, 0); }, 1, SQL_DOUBLE},
                {"AVG", [dbl] { return new ETAvgHashAggrFn<double>(dbl, 0, 0); }, 1, SQL_DOUBLE},
                {"MIN", [dbl] { return new ETMinHashAggrFn<double>(dbl, 4, 0); }, 1, SQL_DOUBLE},
                {"MAX", [dbl] { return new ETMaxHashAggrFn<double>(dbl, 3, 0); }, 1, SQL_DOUBLE},
                {"VAR", [dbl] { return new ETVarAggrFn<double>(dbl, 8, 0, false); }, 1, SQL_DOUBLE},
                {"VAR_POP", [dbl] { return new ETVarAggrFn<double>(dbl, 9, 0, true); }, 1, SQL_DOUBLE},
                {"STDDEV", [dbl] { return new ETStdDevAggrFn<double>(dbl, 5, 0, false); }, 1, SQL_DOUBLE},
                {"STDDEV_POP", [dbl] { return new ETStdDevAggrFn<double>(dbl, 6, 0, true); }, 1, SQL_DOUBLE},
            };
            if (in_withText)
            {
                SqlTypeMetadata* text = m_varchar.Get();
                list.push_back({"MIN(s)", [text] { return new ETExtremeCharHashAggrFn(text, 4, AutoPtr<DSI::ICollator>()); }, 2, SQL_VARCHAR});
                list.push_back({"MAX(s)", [text] { return new ETExtremeCharHashAggrFn(text, 3, AutoPtr<DSI::ICollator>()); }, 2, SQL_VARCHAR});
            }
            return list;
        }

        using Groups = std::map<quarn_int64, std::vector<Cell>>;

        /// Each group's results, read twice over a Reset, under a budget.
        Groups Run(const std::vector<Aggregate>& in_aggregates, GeneratedRows& io_rows, quarn_uint64 in_budget,
                   bool& out_spilled)
        {
            // The manager and the context are declared outside the inner block because the map
            // draws on them until it is destroyed, and the checks after that block still query
            // them.
            DSI::MemoryManager manager(QuarnMemoryTest::BudgetOf(in_budget));
            QuarnMemoryTest::TestContext context;
            std::vector<SharedPtr<ETHashAggrFnWrapper>> wrappers;
            std::vector<ETHashAggrFnWrapper*> functions;
            for (const Aggregate& a : in_aggregates)
            {
                // Stays empty for COUNT(*), which has no argument column to read.
                SharedPtr<ETValueExpr> operand;
                if (0xFFFF != a.m_argument)
                {
                    operand = SharedPtr<ETValueExpr>(new ETColumnRef(&io_rows, a.m_argument, false));
                }
                wrappers.emplace_back(new ETHashAggrFnWrapper(AutoPtr<ETHashAggregateFn>(a.m_make()), operand));
                wrappers.back()->Open();
                // Only borrowed pointers go into this list; wrappers keeps the functions alive for
                // as long as the aggregation uses them.
                functions.push_back(wrappers.back().Get());
            }
            DSI::DSIResultSetColumns columns(true);
            columns.AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(Type(SQL_BIGINT), AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
            Groups groups;
            {
                AutoPtr<ETHashAggWrapper> wrapper = ETHashAggWrapper::Create(
                    1, static_cast<quarn_uint16>(functions.size()), &columns, nullptr, &io_rows, &functions, &context,
                    &manager);
                // The first pass supplies the groups to return; the second must reproduce them
                // after a Reset, which also covers resetting a map that has already spilled.
                for (int pass = 0; pass < 2; ++pass)
                {
                    Groups read;
                    while (wrapper->MoveToNextRow())
                    {
                        std::vector<Cell> results;
                        ETDataRequest key(m_bigint.Get(), false);
                        wrapper->RetrieveData(0, key);
                        const quarn_int64 k = *static_cast<const quarn_int64*>(key.GetSqlData()->GetBuffer());
                        for (quarn_uint16 a = 0; a < in_aggregates.size(); ++a)
                        {
                            AutoPtr<SqlTypeMetadata> type = Type(in_aggregates[a].m_resultType);
                            ETDataRequest request(type.Get(), false);
                            request.SetMaxSize(-1);
                            // Column 0 is the group key, so aggregate a is found in column 1 + a.
                            wrapper->RetrieveData(static_cast<quarn_uint16>(1 + a), request);
                            const Support::SqlData* data = request.GetSqlData();
                            // The bytes are copied out because the request ends with this
                            // iteration. An empty Cell means NULL and stays distinct from a text
                            // of length zero.
                            results.push_back(data->IsNull() ? Cell()
                                                             : Cell(std::string(static_cast<const char*>(data->GetBuffer()),
                                                                                data->GetLength())));
                        }
                        // emplace refuses a key that is already there, so a group delivered twice,
                        // for instance with partial states from two runs left unmerged, fails here
                        // instead of being overwritten.
                        EXPECT_TRUE(read.emplace(k, results).second) << "group " << k << " came out once";
                    }
                    out_spilled = wrapper->GetHashMap().IsFlushed();
                    if (0 == pass)
                    {
                        groups = read;
                        // The source is rewound as well as the aggregation; left at its end, it
                        // would offer the second pass no rows.
                        io_rows.Reset();
                        wrapper->Reset();
                    }
                    else
                    {
                        EXPECT_TRUE(groups == read) << "a Reset reads the input again and gives the same groups";
                    }
                }
                // Checked inside the block, while the aggregation still exists and may hold
                // memory.
                EXPECT_LE(manager.GetQueryMemoryUsage(&context), in_budget);
            }
            // The closing brace above has destroyed the aggregation, so whatever is still
            // allocated here was not returned.
            EXPECT_EQ(0u, manager.GetAllocatedMemorySize()) << "the map gives its memory back";
            manager.CleanupMemoryRecords(&context);
            for (const SharedPtr<ETHashAggrFnWrapper>& w : wrappers)
            {
                w->Close();
            }
            return groups;
        }

        void ExpectSame(const std::vector<Aggregate>& in_aggregates, const Groups& in_expected, const Groups& in_actual)
        {
            // Equal sizes, together with finding every expected key below, prove that both maps
            // hold the same groups, with none extra on either side.
            ASSERT_EQ(in_expected.size(), in_actual.size());
            for (const auto& [k, results] : in_expected)
            {
                const auto found = in_actual.find(k);
                ASSERT_NE(in_actual.end(), found) << "group " << k;
                for (size_t a = 0; a < results.size(); ++a)
                {
                    const Cell& want = results[a];
                    const Cell& got = found->second[a];
                    ASSERT_EQ(want.has_value(), got.has_value()) << in_aggregates[a].m_name << " of group " << k;
                    if (!want)
                    {
                        continue;
                    }
                    if (SQL_DOUBLE == in_aggregates[a].m_resultType)
                    {
                        // Partial variances merge with rounding of their own.
                        double x = 0;
                        double y = 0;
                        // The cell is a byte string with no promised alignment for a double, so
                        // the value is copied out rather than read through a cast pointer.
                        std::memcpy(&x, want->data(), sizeof(x));
                        std::memcpy(&y, got->data(), sizeof(y));
                        // The tolerance is relative above magnitude 1 and absolute below it: a
                        // result of 2000 may differ by 2e-6, a variance of 0 by 1e-9.
                        EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(x))) << in_aggregates[a].m_name << " of group " << k;
                    }
                    else
                    {
                        // Counts and texts involve no rounding and must match in every byte.
                        EXPECT_EQ(*want, *got) << in_aggregates[a].m_name << " of group " << k;
                    }
                }
            }
        }

        AutoPtr<SqlTypeMetadata> m_bigint = Type(SQL_BIGINT);
        AutoPtr<SqlTypeMetadata> m_double = Type(SQL_DOUBLE);
        AutoPtr<SqlTypeMetadata> m_varchar = Type(SQL_VARCHAR);
    };

    TEST_F(ETHashAggSpillTest, EveryFunctionGivesTheSameGroupsSpilledAsUnspilled)
    {
        struct Case
        {
            const char* m_name;
            bool m_withText;
            size_t m_textLength;
            quarn_uint64 m_tightBudget;
        };
        // In 2 MiB, 30000 groups get about 69 bytes each, less than a key and ten results of 8
        // bytes. In the long case 320 of the 600 groups have text; MIN and MAX of at least 2001
        // characters each come to over 1.28 million characters, more than 1 MiB.
        const Case cases[] = {
            // Fixed-length states only: the 2 MiB buffer and nothing more.
            {"fixed-length states", false, 0, 2 * MIB},
            // With MIN and MAX of text: 2 MiB of rows and 1 MiB of states.
            {"variable-length states", true, 40, 3 * MIB},
            // Text longer than a run reader's share of state memory.
            {"long text", true, 2000, 3 * MIB},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            const std::vector<Aggregate> aggregates = Aggregates(c.m_withText);
            // Each group's rows are spread over the whole input, so its
            // partial states land in many runs.
            GeneratedRows rows(c.m_textLength > 1000 ? 2400 : 120000, c.m_textLength > 1000 ? 600 : 30000, c.m_textLength);
            // Both sizes give four rows per group, one group count apart: with 30000 groups, key 5
            // comes from rows 5, 30005, 60005 and 90005.
            bool spilled = false;
            const Groups unspilled = Run(aggregates, rows, 1024 * MIB, spilled);
            EXPECT_FALSE(spilled);
            // Run rewinds the rows only between its own two passes and leaves them at the end, so
            // without this the tight run would see no input.
            rows.Reset();
            const Groups tight = Run(aggregates, rows, c.m_tightBudget, spilled);
            EXPECT_TRUE(spilled);
            ExpectSame(aggregates, unspilled, tight);
        }
    }
}
}
