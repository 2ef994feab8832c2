// Results: the result list walk, row positions and data-needed flags of the
// forward-only base, its refusals, and the row-count results.
#include <gtest/gtest.h>

#include <functional>

#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IColumns.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace QuarnDsiResultsTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Small fakes stand in for the data source, so the tests can see what the result classes ask
    // of it and what they answer by themselves. A move, a bulk fetch, a retrieval or a close
    // enters through the public base method and reaches a fake's override, which counts the call
    // or returns a value the test has set. Refused calls are checked through one helper that
    // compares message key, state and parameter, while the result list is tested with real
    // row-count results.
    class CountedColumns : public IColumns
    {
    public:
        explicit CountedColumns(quarn_uint16 in_count) : m_count(in_count) {}
        // Null is enough because the tests use these columns for their count and never look at
        // one.
        DSIColumn* GetColumn(quarn_uint16) override { return nullptr; }
        quarn_uint16 GetColumnCount() override { return m_count; }
        void LogColumns(ILogger*) override {}

    private:
        quarn_uint16 m_count;
    };

    // The data members are the controls and counters of the fake: a test sets m_bulkRows and
    // m_moreData, and reads m_moves, m_closes and m_lastOffset. The using declaration before
    // RetrieveData keeps the base overloads visible, which the override would otherwise hide.
    class TestResultSet : public DSISimpleResultSet
    {
    public:
        bool HasRowCount() override { return false; }
        IColumns* GetSelectColumns() override { return &m_columns; }
        using DSISimpleResultSet::RetrieveData;
        // The tests call the overload with an unsigned offset, and it ends here once the offset
        // has been accepted. The true or false returned here decides whether that caller reports
        // DSI_RETRIEVE_NO_TOTAL.
        bool RetrieveData(quarn_uint16, SqlData*, quarn_signed_native in_offset, quarn_unsigned_native) override
        {
            m_lastOffset = in_offset;
            return m_moreData;
        }
        using DSISimpleResultSet::GetCurrentRow;

        // Six columns, numbered 0 to 5, which makes column 7 in the flag test one that does not
        // exist.
        CountedColumns m_columns{6};
        int m_moves = 0;
        int m_closes = 0;
        quarn_unsigned_native m_bulkRows = 0;
        // Starts at -1, which no test passes as an offset, so an unchanged value proves that
        // RetrieveData was not reached.
        quarn_signed_native m_lastOffset = -1;
        bool m_moreData = false;

    protected:
        void DoCloseCursor() override { ++m_closes; }
        // The call is counted before the comparison, so moves 1 to 99 succeed and the hundredth
        // ends the rows.
        bool MoveToNextRow() override { return ++m_moves < 100; }
    };

    class BulkResultSet : public TestResultSet
    {
    protected:
        // Ignores the number of rows asked for, so a test can play a full, a short or an empty
        // fetch. The bindings are not used either, which is why the tests may pass null.
        quarn_unsigned_native DoBulkFetch(quarn_unsigned_native, IBulkBindings*) override { return m_bulkRows; }
    };

    // Only DSIException is caught, so another exception type leaves the helper and fails the test.
    // A null in_parameter means the parameters are not looked at, not that there must be none.
    void ExpectDsiError(const std::function<void()>& in_call, const char16_t* in_key, const char16_t* in_parameter)
    {
        try
        {
            in_call();
            ADD_FAILURE() << "no error";
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(quarn_wstring(in_key), e.GetMessageKeyOrText());
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
            if (in_parameter)
            {
                // The assertion stops the helper here when the count is wrong, before element 0 is
                // read.
                ASSERT_EQ(1u, e.GetParameterTexts().size());
                EXPECT_EQ(quarn_wstring(in_parameter), e.GetParameterTexts()[0]);
            }
        }
    }

    TEST(DSIResultsTest, WalkOverTheResults)
    {
        DSIResults none;
        EXPECT_EQ(nullptr, none.GetCurrentResult());
        EXPECT_FALSE(none.MoveToNextResult());
        EXPECT_EQ(0, none.GetCount());
        // A value that no result has, to show that the call leaves the output alone when there is
        // no current result.
        quarn_uint32 paramSet = 9;
        EXPECT_FALSE(none.GetCurrentResultParamSet(paramSet));
        EXPECT_EQ(9u, paramSet);

        DSIResults results(2);
        // The raw pointers serve to recognise the results later; ownership goes to the list with
        // AddResult.
        IResult* first = new DSISimpleRowCountResult(1);
        IResult* second = new DSISimpleRowCountResult(2);
        results.AddResult(AutoPtr<IResult>(first));
        results.AddResult(AutoPtr<IResult>(second), 3);
        EXPECT_EQ(2, results.GetCount());
        EXPECT_EQ(first, results.GetCurrentResult());
        // A result added without a parameter set also gives false, but unlike the empty list it
        // writes the output: 9 becomes 0.
        EXPECT_FALSE(results.GetCurrentResultParamSet(paramSet));
        EXPECT_EQ(0u, paramSet);
        EXPECT_TRUE(results.MoveToNextResult());
        EXPECT_EQ(second, results.GetCurrentResult());
        EXPECT_TRUE(results.GetCurrentResultParamSet(paramSet));
        EXPECT_EQ(3u, paramSet);
        // Moving past the last result leaves the walk on no result at all, and a further move
        // stays there until Reset.
        EXPECT_FALSE(results.MoveToNextResult());
        EXPECT_EQ(nullptr, results.GetCurrentResult());
        EXPECT_FALSE(results.MoveToNextResult());
        results.Reset();
        EXPECT_EQ(first, results.GetCurrentResult());
        results.Clear();
        EXPECT_EQ(0, results.GetCount());
        EXPECT_EQ(nullptr, results.GetCurrentResult());
    }

    TEST(DSIResultsTest, RowPositions)
    {
        TestResultSet set;
        for (quarn_uint32 row = 0; row < 3; ++row)
        {
            EXPECT_TRUE(set.Move(DSI_DIR_NEXT, 0));
            EXPECT_EQ(row, set.GetCurrentRow());
        }
        EXPECT_EQ(3, set.m_moves);
        // The refusal comes before the data source is asked: the position stays at row 2 and the
        // move count at 3. The error's parameter is the refused direction as text.
        ExpectDsiError([&set] { set.Move(1, 0); }, u"ResultSetTraverseDirNotSupported", u"1");
        EXPECT_EQ(2u, set.GetCurrentRow());
        EXPECT_EQ(3, set.m_moves);

        // Closing starts the numbering again, so the next move lands on row 0. The 7 passed with
        // it has no effect on a move to the next row.
        set.CloseCursor();
        EXPECT_EQ(1, set.m_closes);
        EXPECT_TRUE(set.Move(DSI_DIR_NEXT, 7));
        EXPECT_EQ(0u, set.GetCurrentRow());

        BulkResultSet bulk;
        bulk.m_bulkRows = 10;
        // After a bulk fetch the current row is the last one fetched: 10 rows end at row 9, and 3
        // more end at 9 + 3 = 12.
        EXPECT_EQ(10u, bulk.BulkFetch(10, nullptr));
        EXPECT_EQ(9u, bulk.GetCurrentRow());
        bulk.m_bulkRows = 3;
        EXPECT_EQ(3u, bulk.BulkFetch(10, nullptr));
        EXPECT_EQ(12u, bulk.GetCurrentRow());
        // An empty fetch still steps one past the last row, from 12 to 13.
        bulk.m_bulkRows = 0;
        EXPECT_EQ(0u, bulk.BulkFetch(10, nullptr));
        EXPECT_EQ(13u, bulk.GetCurrentRow());

        // TestResultSet does not override DoBulkFetch, so this reaches the refusal of the base
        // class.
        ExpectDsiError([&set] { set.BulkFetch(5, nullptr); }, u"FuncNotSupported", nullptr);
    }

    TEST(DSIResultsTest, DataNeededFlagsAndRefusals)
    {
        TestResultSet set;
        EXPECT_FALSE(set.GetDataNeeded(4));
        EXPECT_TRUE(set.SetDataNeeded(4, true));
        for (quarn_uint16 column = 0; column < 6; ++column)
        {
            EXPECT_EQ(4 == column, set.GetDataNeeded(column)) << column;
        }
        // A column past the end gives false and not an error.
        EXPECT_FALSE(set.GetDataNeeded(7));
        // Unlike the row position, the data-needed flags survive the closing of the cursor.
        set.CloseCursor();
        EXPECT_TRUE(set.GetDataNeeded(4));

        EXPECT_EQ(RESULT_SET, set.GetResultType());
        EXPECT_FALSE(set.IsBulkFetchSupported({0}));
        set.SetCursorType(DSI_FORWARD_ONLY);
        ExpectDsiError([&set] { set.SetCursorType(3); }, u"CursorTypeNotSupported", u"3");
        ExpectDsiError([&set] { set.MarkCell(nullptr); }, u"CellmarkingNotSupported", nullptr);
        EXPECT_EQ(0, set.GetExecutedSQLInfo().m_statementCode);
        // The failed attempt must leave this 5 as it is. GetRowCount has no such way to say
        // "unknown" and throws.
        quarn_uint64 count = 5;
        EXPECT_FALSE(set.TryGetRowCount(count));
        EXPECT_EQ(5u, count);
        EXPECT_THROW(set.GetRowCount(), InvalidOperationException);
    }

    TEST(DSIResultsTest, CheckedRetrieval)
    {
        TestResultSet set;
        // 2147483648 is one more than a signed 32-bit integer can hold, and is refused. The
        // largest value that fits, 2147483647, goes through below.
        EXPECT_THROW(set.RetrieveData(0, nullptr, quarn_uint64(2147483648u), 10), ErrorException);
        EXPECT_EQ(-1, set.m_lastOffset) << "the data source is not asked";
        set.m_moreData = true;
        EXPECT_EQ(DSI_RETRIEVE_NO_TOTAL, set.RetrieveData(0, nullptr, quarn_uint64(2147483647), 10));
        EXPECT_EQ(2147483647, set.m_lastOffset);
    }

    TEST(DSIResultsTest, RowCountResults)
    {
        DSISimpleRowCountResult five(5);
        quarn_uint64 count = 0;
        EXPECT_TRUE(five.HasRowCount());
        EXPECT_TRUE(five.TryGetRowCount(count));
        EXPECT_EQ(5u, count);
        EXPECT_EQ(ROW_COUNT, five.GetResultType());
        EXPECT_EQ(nullptr, five.GetSelectColumns());
        // With false as the second argument the 7 does not count as a known row count. The later
        // call with 8 makes the count known again.
        EXPECT_FALSE(five.SetRowCount(7, false));
        EXPECT_FALSE(five.HasRowCount());
        EXPECT_TRUE(five.SetRowCount(quarn_unsigned_native(8)));
        EXPECT_TRUE(five.TryGetRowCount(count));
        EXPECT_EQ(8u, count);

        DSISimpleRowCountResult unknown(DSISimpleRowCountResult::UNKNOWN_ROW_COUNT);
        EXPECT_FALSE(unknown.HasRowCount());
        count = 1;
        EXPECT_FALSE(unknown.TryGetRowCount(count));
        EXPECT_EQ(1u, count);
        EXPECT_THROW(unknown.GetRowCount(), InvalidOperationException);

        const char16_t* rowCountOnly = u"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult";
        ExpectDsiError([&five] { five.Move(DSI_DIR_NEXT, 0); }, rowCountOnly, nullptr);
        ExpectDsiError([&five] { five.CloseCursor(); }, rowCountOnly, nullptr);
        ExpectDsiError([&five] { five.SetDataNeeded(0, true); }, rowCountOnly, nullptr);
        ExpectDsiError([&five] { five.GetDataNeeded(0); }, rowCountOnly, nullptr);
        ExpectDsiError([&five] { five.SetCursorType(0); }, rowCountOnly, nullptr);
        ExpectDsiError([&five] { five.SetFetchRowsetSize(1); }, rowCountOnly, nullptr);
        ExpectDsiError([&five] { five.RetrieveData(0, nullptr, quarn_uint64(0), 1); }, rowCountOnly, nullptr);
        // Bulk fetch and cell marking are refused with their own general keys, not with the one
        // for row-count results.
        ExpectDsiError([&five] { five.BulkFetch(1, nullptr); }, u"FuncNotSupported", nullptr);
        ExpectDsiError([&five] { five.MarkCell(nullptr); }, u"CellmarkingNotSupported", nullptr);
    }
}
