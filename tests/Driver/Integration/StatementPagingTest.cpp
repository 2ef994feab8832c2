// Statements through the client: direct and prepared execution, their
// failures, page sizes, the page read ahead, unpaged results and result
// descriptions.
#include "ClientTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace
{
    using namespace DriverTest;

    class StatementPagingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallFactories();
            DRIVER_REQUIRE_NODE();
        }
    };

    // The row count of every page the stepping went through, and the total.
    std::vector<size_t> StepPages(StatementContext& io_context, bool in_mayFetchPages, size_t& out_rows)
    {
        // A new page may sit where the freed one was, so pages are told
        // apart by their row counts, not by their addresses.
        std::vector<size_t> pages;
        size_t leftInPage = 0;
        out_rows = 0;
        while (FetchNextRow(io_context, in_mayFetchPages))
        {
            if (0 == leftInPage)
            {
                leftInPage = cass_result_row_count(io_context.m_result.Get());
                pages.push_back(leftInPage);
            }
            --leftInPage;
            ++out_rows;
        }
        return pages;
    }

    struct PageCase
    {
        quarn_int32 m_rowsPerPage;
        int m_rows;
        std::vector<size_t> m_pages;
    };

    TEST_F(StatementPagingTest, PagesFollowRowsPerPage)
    {
        const PageCase cases[] = {
            {500, 1200, {500, 500, 200}},
            {1000, 1000, {1000}},
            {7, 20, {7, 7, 6}},
            {1, 3, {1, 1, 1}},
            {10000, 1200, {1200}},
        };
        for (const PageCase& c : cases)
        {
            for (const bool readAhead : {false, true})
            {
                SCOPED_TRACE(readAhead ? "reading ahead" : "page by page");
                COConnectionSettings settings = PlainSettings();
                settings.RowsPerPage = c.m_rowsPerPage;
                ConnectedClient client(settings);
                auto context =
                    client.Run("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < " + std::to_string(c.m_rows));
                context->m_readAhead = readAhead;
                size_t rows = 0;
                std::vector<size_t> pages = StepPages(*context, true, rows);
                // A last page may come back empty when the previous one ended
                // exactly at the end of the data.
                if (!pages.empty() && (0 == pages.back()))
                {
                    pages.pop_back();
                }
                EXPECT_EQ(static_cast<size_t>(c.m_rows), rows) << c.m_rowsPerPage;
                EXPECT_EQ(c.m_pages, pages) << c.m_rowsPerPage;
                EXPECT_FALSE(FetchNextRow(*context, true)) << "an exhausted result stays exhausted";
                EXPECT_FALSE(context->m_nextPage) << "no page is asked for past the last";
            }
        }
    }

    TEST_F(StatementPagingTest, ReadingAheadHoldsOnePageOnItsWayAndDropsItWithTheResult)
    {
        COConnectionSettings settings = PlainSettings();
        settings.RowsPerPage = 100;
        ConnectedClient client(settings);
        auto context = client.Run("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < 1000");
        context->m_readAhead = true;
        ASSERT_TRUE(FetchNextRow(*context, true));
        // The second page is asked for as the first is read, once.
        ASSERT_TRUE(context->m_nextPage);
        const CassFuture* second = context->m_nextPage.Get();
        for (int row = 2; row <= 100; ++row)
        {
            ASSERT_TRUE(FetchNextRow(*context, true)) << row;
        }
        EXPECT_EQ(second, context->m_nextPage.Get());
        ASSERT_TRUE(FetchNextRow(*context, true));
        cass_int32_t ck = -1;
        cass_value_get_int32(cass_row_get_column(cass_iterator_get_row(context->m_rowIterator.Get()), 0), &ck);
        EXPECT_EQ(100, ck);
        EXPECT_TRUE(context->m_nextPage) << "the third page is on its way";

        // A new execution in the context drops the page of the old result.
        context->m_rowIterator.Reset();
        client->ExecuteStatementDirect("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < 150", *context);
        EXPECT_FALSE(context->m_nextPage);
        size_t rows = 0;
        StepPages(*context, true, rows);
        EXPECT_EQ(150u, rows);

        // Without page fetching nothing is asked for.
        auto unpaged = client.Run("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < 1000");
        unpaged->m_readAhead = true;
        StepPages(*unpaged, false, rows);
        EXPECT_EQ(100u, rows);
        EXPECT_FALSE(unpaged->m_nextPage);
    }

    TEST_F(StatementPagingTest, UnpagedStatementReturnsEveryRow)
    {
        COConnectionSettings settings = PlainSettings();
        settings.EnablePaging = false;
        settings.RowsPerPage = 100;
        ConnectedClient client(settings);
        auto context = client.Run("SELECT ck, label FROM quarn_paging.wide WHERE pk = 0 AND ck < 6000");
        size_t rows = 0;
        const std::vector<size_t> pages = StepPages(*context, settings.EnablePaging, rows);
        EXPECT_EQ(6000u, rows);
        EXPECT_EQ((std::vector<size_t>{6000}), pages);
    }

    TEST_F(StatementPagingTest, WithoutPageFetchingOnlyTheFirstPageIsRead)
    {
        COConnectionSettings settings = PlainSettings();
        settings.RowsPerPage = 100;
        ConnectedClient client(settings);
        auto context = client.Run("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < 1000");
        size_t rows = 0;
        StepPages(*context, false, rows);
        EXPECT_EQ(100u, rows);
    }

    TEST_F(StatementPagingTest, PreparedStatementPagesAndReplacesThePreparedOne)
    {
        COConnectionSettings settings = PlainSettings();
        settings.RowsPerPage = 500;
        ConnectedClient client(settings);
        StatementContext context;
        context.m_session = client->GetSession();
        client->PrepareStatement("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < 1200", context);
        ASSERT_TRUE(context.m_prepared);
        client->ExecutePreparedStatement(context, true);
        size_t rows = 0;
        EXPECT_EQ((std::vector<size_t>{500, 500, 200}), StepPages(context, true, rows));
        EXPECT_EQ(1200u, rows);

        // A direct statement in the same context frees the prepared one.
        context.m_rowIterator.Reset();
        client->ExecuteStatementDirect("SELECT release_version FROM system.local", context);
        EXPECT_FALSE(context.m_prepared);
        EXPECT_TRUE(context.m_result);
    }

    TEST_F(StatementPagingTest, FailuresCarryCodeAndMessageAndKeepThePreviousResult)
    {
        ConnectedClient client;
        StatementContext context;
        context.m_session = client->GetSession();
        client->ExecuteStatementDirect("SELECT release_version FROM system.local", context);
        const CassResult* previous = context.m_result.Get();

        const std::vector<std::string> parameters =
            ErrorParametersOf([&] { client->ExecuteStatementDirect("SELECT nothing FROM nowhere.at_all", context); });
        // The code for the driver, the node's text, the cause in words.
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ(std::to_string(CASS_ERROR_SERVER_INVALID_QUERY), parameters[0]);
        EXPECT_FALSE(parameters[1].empty());
        EXPECT_EQ("Invalid query", parameters[2]);
        EXPECT_EQ(previous, context.m_result.Get());
        EXPECT_FALSE(context.m_statement);

        EXPECT_EQ("COPrepareFailed", ErrorKeyOf([&] { client->PrepareStatement("SELEC oops", context); }));
        EXPECT_FALSE(context.m_prepared);
        EXPECT_EQ("COExecutionFailed", ErrorKeyOf([&] { client->ExecutePreparedStatement(context, true); }));

        // The client lock is free again after a failure.
        EXPECT_NE(nullptr, FirstRow(*client.Run("SELECT release_version FROM system.local")));
    }

    TEST_F(StatementPagingTest, QueryTimeoutAppliesToTheStatement)
    {
        ConnectedClient client;
        StatementContext context;
        context.m_session = client->GetSession();
        context.m_callDeadline = RequestDeadline::FromNow(30);
        client->ExecuteStatementDirect("SELECT ck FROM quarn_paging.wide WHERE pk = 0 AND ck < 10", context);
        size_t rows = 0;
        StepPages(context, true, rows);
        EXPECT_EQ(10u, rows);
    }

    struct ResultColumnCase
    {
        const char* m_column;
        quarn_int16 m_odbc3Type;
        quarn_int16 m_odbc2Type;
        quarn_uint32 m_length;
    };

    TEST_F(StatementPagingTest, ResultColumnsAreDescribedByTheirCassandraType)
    {
        const ResultColumnCase cases[] = {
            {"c_ascii", SQL_VARCHAR, SQL_VARCHAR, 4000},    {"c_bigint", SQL_BIGINT, SQL_BIGINT, 0},
            {"c_blob", SQL_LONGVARBINARY, SQL_LONGVARBINARY, 4000}, {"c_boolean", SQL_BIT, SQL_BIT, 0},
            {"c_date", SQL_TYPE_DATE, SQL_DATE, 0},          {"c_decimal", SQL_DECIMAL, SQL_DECIMAL, 0},
            {"c_double", SQL_DOUBLE, SQL_DOUBLE, 0},         {"c_float", SQL_REAL, SQL_REAL, 0},
            {"c_inet", SQL_VARCHAR, SQL_VARCHAR, 65},        {"c_int", SQL_INTEGER, SQL_INTEGER, 0},
            {"c_smallint", SQL_SMALLINT, SQL_SMALLINT, 0},   {"c_text", SQL_WVARCHAR, SQL_WVARCHAR, 4000},
            {"c_time", SQL_TYPE_TIME, SQL_TIME, 0},          {"c_timestamp", SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP, 0},
            {"c_timeuuid", SQL_GUID, SQL_VARCHAR, 0},        {"c_tinyint", SQL_TINYINT, SQL_TINYINT, 0},
            {"c_uuid", SQL_GUID, SQL_VARCHAR, 0},            {"c_varint", SQL_NUMERIC, SQL_NUMERIC, 0},
        };
        for (quarn_uint32 version : {3u, 2u})
        {
            COConnectionSettings settings = PlainSettings();
            settings.OdbcVersion = version;
            ConnectedClient client(settings);
            std::string select = "SELECT ";
            for (const ResultColumnCase& c : cases)
            {
                select += std::string(c.m_column) + (&c == &cases[std::size(cases) - 1] ? "" : ", ");
            }
            auto context = client.Run(select + " FROM quarn_fixture.all_types WHERE id = 1");
            Quarn::DSI::DSIResultSetColumns columns(true);
            client->GetResultSetMetadata(*context, quarn_wstring(), quarn_wstring(), columns);
            ASSERT_EQ(std::size(cases), columns.GetColumnCount());
            for (quarn_uint16 i = 0; i < columns.GetColumnCount(); ++i)
            {
                const ResultColumnCase& c = cases[i];
                Quarn::DSI::DSIColumn* column = columns.GetColumn(i);
                quarn_wstring name;
                column->GetName(name);
                EXPECT_EQ(quarn_wstring(c.m_column), name);
                const quarn_int16 expected = (version >= 3) ? c.m_odbc3Type : c.m_odbc2Type;
                EXPECT_EQ(expected, column->GetMetadata()->GetSqlType()) << c.m_column << " ODBC " << version;
                EXPECT_EQ(SQL_NULLABLE, column->IsNullable());
                quarn_uint32 length = c.m_length;
                if ((2 == version) && (SQL_VARCHAR == expected) && (0 == length))
                {
                    length = 38;
                }
                if (0 != length)
                {
                    EXPECT_EQ(length, column->GetMetadata()->GetLengthOrIntervalPrecision()) << c.m_column;
                }
            }
        }
    }

    TEST_F(StatementPagingTest, ResultColumnOfDurationIsRefused)
    {
        ConnectedClient client;
        auto context = client.Run("SELECT c_duration FROM quarn_fixture.all_types WHERE id = 1");
        Quarn::DSI::DSIResultSetColumns columns(true);
        // Named with its column and its type.
        EXPECT_EQ(std::vector<std::string>{"duration (21) of the column c_duration"}, ErrorParametersOf([&] {
                      client->GetResultSetMetadata(*context, quarn_wstring(), quarn_wstring(), columns);
                  }));
    }
}
