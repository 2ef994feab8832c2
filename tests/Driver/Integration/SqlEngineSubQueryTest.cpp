// Queries the SQL engine runs itself against the plain node (query mode 0):
// derived tables, EXISTS and IN over a sub-query, scalar sub-queries in the
// select list (plain and correlated), CASE in both forms and scalar
// functions, with the errors a sub-query or a missing function raises.
#include "../ConnectionTestSupport.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIConnection.h"
#include "DSI/IColumns.h"
#include "DSI/IDataEngine.h"
#include "DSI/IParameterSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "DataEngine/CODataEngine.h"
#include "Support/IWarningListener.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

// Named: the test files are built together, and their own helpers must not meet.
namespace SqlEngineSubQueryTesting
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;

    using Row = std::vector<std::string>;
    using Rows = std::vector<Row>;

    quarn_wstring Wide(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    class IgnoredWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    // The status of the one parameter set of an execution without parameters,
    // as the ODBC layer passes it.
    class OneSetStatus : public Quarn::DSI::IParameterSetStatusSet
    {
    public:
        Quarn::DSI::DSIParamSetStatus GetStatus(quarn_uint32) override { return m_status; }
        void SetStatus(quarn_uint32, Quarn::DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
        quarn_uint32 GetStatusSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        Quarn::DSI::DSIParamSetStatus m_status = Quarn::DSI::DSI_PARAM_SET_UNUSED;
    };

    class SqlEngineSubQueryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            name.resize(std::min<size_t>(name.size(), 36));
            for (char& c : name)
            {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            m_keyspace = "sq_" + name;

            // The shop: three customers, and orders that refer to two of them.
            Open(u"1");
            Run("CREATE KEYSPACE IF NOT EXISTS " + m_keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".c (k int PRIMARY KEY, v int, name text, vip boolean)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".o (id int PRIMARY KEY, c int)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".e (id int PRIMARY KEY)");
            Run("INSERT INTO " + m_keyspace + ".c (k, v, name, vip) VALUES (1, 10, 'ann', true)");
            Run("INSERT INTO " + m_keyspace + ".c (k, v, name, vip) VALUES (2, 20, 'Bob', false)");
            Run("INSERT INTO " + m_keyspace + ".c (k, v, name) VALUES (3, -30, 'Größe')");
            Run("INSERT INTO " + m_keyspace + ".o (id, c) VALUES (100, 1)");
            Run("INSERT INTO " + m_keyspace + ".o (id, c) VALUES (101, 1)");
            Run("INSERT INTO " + m_keyspace + ".o (id, c) VALUES (102, 3)");
            Open(u"0");
        }

        void TearDown() override
        {
            if (m_connection)
            {
                Open(u"1");
                Run("DROP KEYSPACE IF EXISTS " + m_keyspace);
            }
            m_engines.clear();
            m_statement.reset();
            m_connection.reset();
        }

        void Open(const char16_t* in_queryMode)
        {
            DSIConnSettingRequestMap settings = Settings({{u"QueryMode", in_queryMode}});
            settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
            settings[u"Host"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_PORT")));
            m_engines.clear();
            m_statement.reset();
            m_connection = std::make_unique<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            Quarn::DSI::DSIPropertyUtilities::SetReadOnly(m_connection.get(), false);
            m_statement.reset(m_connection->CreateStatement());
        }

        AutoPtr<Quarn::DSI::IQueryExecutor> Prepare(const std::string& in_text, bool in_direct = false)
        {
            m_engines.emplace_back(m_statement->CreateDataEngine());
            Quarn::DSI::IDataEngine* engine = m_engines.back().get();
            EXPECT_NE(nullptr, dynamic_cast<CODataEngine*>(engine));
            if (in_direct)
            {
                engine->SetDirectExecution();
            }
            return engine->Prepare(Wide(in_text));
        }

        void Run(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text, true);
            OneSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
        }

        /// One cell as text: integers in decimal, booleans 0/1, character data
        /// in UTF-8, NULL as "NULL".
        static std::string CellText(IResult& in_result, quarn_uint16 in_column, Quarn::Support::SqlTypeMetadata& in_type)
        {
            const quarn_int16 type = in_type.GetSqlType();
            const bool character = (SQL_CHAR == type) || (SQL_VARCHAR == type) || (SQL_LONGVARCHAR == type) ||
                                   (SQL_WCHAR == type) || (SQL_WVARCHAR == type) || (SQL_WLONGVARCHAR == type);
            TypedValue cell(type, character ? 4096u : 0u);
            cell.m_metadata->SetUnsigned(in_type.IsUnsigned());
            in_result.RetrieveData(in_column, cell.m_data.Get(), static_cast<quarn_signed_native>(0),
                                   static_cast<quarn_unsigned_native>(character ? 4096 : 8));
            if (cell.m_data->IsNull())
            {
                return "NULL";
            }
            switch (type)
            {
                case SQL_INTEGER:
                    return std::to_string(cell.As<quarn_int32>());
                case SQL_BIGINT:
                    return std::to_string(cell.As<quarn_int64>());
                case SQL_SMALLINT:
                    return std::to_string(cell.As<quarn_int16>());
                case SQL_TINYINT:
                    return std::to_string(static_cast<int>(cell.As<signed char>()));
                case SQL_BIT:
                    return std::to_string(static_cast<int>(cell.As<unsigned char>()));
                case SQL_WCHAR:
                case SQL_WVARCHAR:
                case SQL_WLONGVARCHAR:
                {
                    const std::string bytes = cell.Bytes();
                    const quarn_wstring text(reinterpret_cast<const char16_t*>(bytes.data()),
                                             static_cast<quarn_int32>(bytes.size() / 2));
                    return text.GetAsAnsiString(ENC_UTF8);
                }
                default:
                    return cell.Bytes();
            }
        }

        /// Executes the prepared text and reads every row of its only result, sorted.
        Rows ReadRows(Quarn::DSI::IQueryExecutor& in_executor)
        {
            OneSetStatus status;
            in_executor.Execute(&m_warnings, nullptr, nullptr, &status);
            IResults* results = in_executor.GetResults();
            if (nullptr == results)
            {
                ADD_FAILURE() << "no results after the execution";
                return {};
            }
            EXPECT_EQ(1u, results->GetCount());
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            Quarn::DSI::IColumns* columns = result->GetSelectColumns();
            Rows rows;
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                Row row;
                for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
                {
                    row.push_back(CellText(*result, i, *columns->GetColumn(i)->GetMetadata()));
                }
                rows.push_back(row);
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        Rows Query(const std::string& in_text) { return ReadRows(*Prepare(in_text)); }

        /// The text's rows are these; an error fails this case only, with its key and parameters.
        void Expect(const char* in_text, const Rows& in_rows)
        {
            try
            {
                EXPECT_EQ(in_rows, Query(In(in_text))) << in_text;
            }
            catch (const ErrorException& e)
            {
                ADD_FAILURE() << in_text << ": " << e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8)
                              << " " << DescribeParameters(e);
            }
        }

        static std::string DescribeParameters(const ErrorException& in_error)
        {
            std::string text;
            for (const auto& parameter : in_error.GetParameterTexts())
            {
                text += "[" + parameter.GetAsAnsiString(ENC_UTF8) + "]";
            }
            return text;
        }

        /// The text with every "$" replaced by the test's keyspace.
        std::string In(const std::string& in_text) const
        {
            std::string text;
            for (char c : in_text)
            {
                text += ('$' == c) ? m_keyspace : std::string(1, c);
            }
            return text;
        }

        IgnoredWarnings m_warnings;
        std::string m_keyspace;
        std::unique_ptr<LoggedConnection> m_connection;
        std::unique_ptr<Quarn::DSI::IStatement> m_statement;
        std::vector<std::unique_ptr<Quarn::DSI::IDataEngine>> m_engines;
    };

    TEST_F(SqlEngineSubQueryTest, DerivedTablesExistsAndInFilterByTheirSubQueries)
    {
        struct Case
        {
            const char* m_text;
            Rows m_rows;
        };
        const Case cases[] = {
            {"SELECT * FROM (SELECT k, name FROM $.c) d", {{"1", "ann"}, {"2", "Bob"}, {"3", "Größe"}}},
            {"SELECT d.x FROM (SELECT v AS x FROM $.c) d WHERE d.x > 0", {{"10"}, {"20"}}},
            // A plain table under EXISTS, and a filtered one; an empty one.
            {"SELECT k FROM $.c WHERE EXISTS (SELECT id FROM $.o)", {{"1"}, {"2"}, {"3"}}},
            {"SELECT k FROM $.c WHERE EXISTS (SELECT id FROM $.o WHERE id > 200)", {}},
            {"SELECT k FROM $.c WHERE NOT EXISTS (SELECT id FROM $.e)", {{"1"}, {"2"}, {"3"}}},
            // Correlated: each customer's own orders.
            {"SELECT k FROM $.c WHERE EXISTS (SELECT id FROM $.o WHERE o.c = c.k)", {{"1"}, {"3"}}},
            {"SELECT k FROM $.c WHERE k IN (SELECT c FROM $.o)", {{"1"}, {"3"}}},
            {"SELECT k FROM $.c WHERE k NOT IN (SELECT c FROM $.o)", {{"2"}}},
            {"SELECT k FROM $.c WHERE k IN (SELECT id FROM $.e)", {}},
        };
        for (const Case& test : cases)
        {
            Expect(test.m_text, test.m_rows);
        }
    }

    TEST_F(SqlEngineSubQueryTest, ScalarSubQueriesGiveOneValueOrNullAndRefuseASecondRow)
    {
        // Correlated: each customer's latest order, none for the second.
        Expect("SELECT k, (SELECT id FROM $.o WHERE o.c = c.k AND id > 100) FROM $.c",
               {{"1", "101"}, {"2", "NULL"}, {"3", "102"}});
        Expect("SELECT k, (SELECT name FROM $.c i WHERE i.k = 1) FROM $.c", {{"1", "ann"}, {"2", "ann"}, {"3", "ann"}});
        // No row: NULL.
        Expect("SELECT k, (SELECT id FROM $.e) FROM $.c", {{"1", "NULL"}, {"2", "NULL"}, {"3", "NULL"}});
        EXPECT_EQ("InvalidValueSubQuery", ErrorKeyOf([&] { Query(In("SELECT k, (SELECT id FROM $.o) FROM $.c")); }));
        // Correlated, the second row is found when the cell of the outer row that has two is read.
        EXPECT_EQ("InvalidValueSubQuery",
                  ErrorKeyOf([&] { Query(In("SELECT k, (SELECT id FROM $.o WHERE o.c = c.k) FROM $.c")); }));
    }

    TEST_F(SqlEngineSubQueryTest, CaseAndScalarFunctionsComputeEachRow)
    {
        struct Case
        {
            const char* m_text;
            Rows m_rows;
        };
        const Case cases[] = {
            {"SELECT k, CASE WHEN vip = 1 THEN 'yes' ELSE 'no' END FROM $.c", {{"1", "yes"}, {"2", "no"}, {"3", "no"}}},
            {"SELECT k, CASE WHEN v < 0 THEN 'owes' WHEN v > 15 THEN 'big' END FROM $.c",
             {{"1", "NULL"}, {"2", "big"}, {"3", "owes"}}},
            {"SELECT k, CASE k WHEN 1 THEN 'one' WHEN 2 THEN 'two' END FROM $.c", {{"1", "one"}, {"2", "two"}, {"3", "NULL"}}},
            {"SELECT UCASE(name), LENGTH(name) FROM $.c", {{"ANN", "3"}, {"BOB", "3"}, {"GRÖSSE", "5"}}},
            {"SELECT k, ABS(v), MOD(v, 7), SIGN(v) FROM $.c", {{"1", "10", "3", "1"}, {"2", "20", "6", "1"}, {"3", "30", "-2", "-1"}}},
            {"SELECT SUBSTRING(name, 2, 2), LEFT(name, 1) FROM $.c", {{"nn", "a"}, {"ob", "B"}, {"rö", "G"}}},
            {"SELECT {fn CONCAT(name, '!')} FROM (SELECT name FROM $.c WHERE k = 1) d", {{"ann!"}}},
            {"SELECT CAST(v AS VARCHAR(10)) FROM $.c WHERE k = 3", {{"-30"}}},
        };
        for (const Case& test : cases)
        {
            Expect(test.m_text, test.m_rows);
        }
        // The clock is read once per execution: every row sees the same instant.
        Rows stamps;
        EXPECT_EQ("", ErrorKeyOf([&] { stamps = Query(In("SELECT CAST(CURRENT_TIMESTAMP AS VARCHAR(40)) FROM $.c")); }));
        ASSERT_EQ(3u, stamps.size());
        EXPECT_EQ(stamps.front(), stamps.back());
        Expect("SELECT {fn TIMESTAMPDIFF(SQL_TSI_DAY, CURRENT_TIMESTAMP, {fn TIMESTAMPADD(SQL_TSI_DAY, 3, CURRENT_TIMESTAMP)})} "
               "FROM $.c WHERE k = 1",
               {{"3"}});
        // An argument outside the function's domain ends the statement with an error, nothing crashes.
        EXPECT_EQ("ScalarFnDomainError", ErrorKeyOf([&] { Query(In("SELECT k, SQRT(v) FROM $.c")); }));
    }
}
