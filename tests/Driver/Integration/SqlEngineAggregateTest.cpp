// GROUP BY and the aggregate functions through the driver's data engine in the
// SQL query mode against the plain node: the groups and their aggregates over
// the demo customers checked against the rows CQL mode reads, NULL keys and
// NULL arguments, and the results over an empty table.
#include "../ConnectionTestSupport.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIConnection.h"
#include "DSI/IColumns.h"
#include "DSI/IDataEngine.h"
#include "DSI/IParameterSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "Support/IWarningListener.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace SqlEngineAggregateTests
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;

    quarn_wstring WideText(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    class NoWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    // The status of the one parameter set of an execution without parameters.
    class SingleSetStatus : public Quarn::DSI::IParameterSetStatusSet
    {
    public:
        Quarn::DSI::DSIParamSetStatus GetStatus(quarn_uint32) override { return m_status; }
        void SetStatus(quarn_uint32, Quarn::DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
        quarn_uint32 GetStatusSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        Quarn::DSI::DSIParamSetStatus m_status = Quarn::DSI::DSI_PARAM_SET_UNUSED;
    };

    /// One cell as text in its column's type; "NULL" for NULL.
    std::string CellText(const SqlData& in_data)
    {
        if (in_data.IsNull())
        {
            return "NULL";
        }
        const void* buffer = in_data.GetBuffer();
        std::ostringstream out;
        switch (in_data.GetMetadata()->GetSqlType())
        {
            case SQL_BIT:
            case SQL_TINYINT: out << static_cast<int>(*static_cast<const quarn_uint8*>(buffer)); break;
            case SQL_SMALLINT: out << *static_cast<const quarn_int16*>(buffer); break;
            case SQL_INTEGER: out << *static_cast<const quarn_int32*>(buffer); break;
            case SQL_BIGINT: out << *static_cast<const quarn_int64*>(buffer); break;
            case SQL_DOUBLE:
            case SQL_FLOAT: out << *static_cast<const double*>(buffer); break;
            case SQL_WVARCHAR:
            case SQL_WCHAR:
            case SQL_WLONGVARCHAR:
                out << quarn_wstring(static_cast<const char*>(buffer), static_cast<quarn_int32>(in_data.GetLength()),
                                     ENC_UTF16_LE)
                           .GetAsAnsiString(ENC_UTF8);
                break;
            default: out << std::string(static_cast<const char*>(buffer), in_data.GetLength()); break;
        }
        return out.str();
    }

    class SqlEngineAggregateTest : public ::testing::Test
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
            m_keyspace = "ag_" + name;
        }

        void TearDown() override
        {
            m_engines.clear();
            m_statement.reset();
            m_connection.reset();
        }

        void Open(const char16_t* in_queryMode)
        {
            DSIConnSettingRequestMap settings = Settings({{u"QueryMode", in_queryMode}});
            settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
            settings[u"Host"] = Variant(WideText(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(WideText(Env("QUARN_TEST_CASSANDRA_PORT")));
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
            if (in_direct)
            {
                m_engines.back()->SetDirectExecution();
            }
            return m_engines.back()->Prepare(WideText(in_text));
        }

        void Run(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text, true);
            SingleSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
        }

        /// Every row of the query's only result, its cells joined by "|",
        /// sorted (groups come in no particular order).
        std::vector<std::string> Rows(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text);
            SingleSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
            IResults* results = executor->GetResults();
            if ((nullptr == results) || (1u != results->GetCount()))
            {
                ADD_FAILURE() << "not one result for " << in_text;
                return {};
            }
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            Quarn::DSI::IColumns* columns = result->GetSelectColumns();
            std::vector<AutoPtr<SqlData>> cells;
            for (quarn_uint16 c = 0; c < columns->GetColumnCount(); ++c)
            {
                cells.push_back(
                    SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(columns->GetColumn(c)->GetMetadata()));
            }
            std::vector<std::string> rows;
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                std::string row;
                for (quarn_uint16 c = 0; c < cells.size(); ++c)
                {
                    result->RetrieveData(c, cells[c].Get(), static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(RETRIEVE_ALL_DATA));
                    row += (0 == c ? "" : "|") + CellText(*cells[c]);
                }
                rows.push_back(row);
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// A table of the test's own: k, a grouping column g, a BIGINT v and
        /// a text s, with NULLs in g, v and s; and an empty one.
        void CreateTables()
        {
            Run("CREATE KEYSPACE IF NOT EXISTS " + m_keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".t (k int PRIMARY KEY, g int, v bigint, s text)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".empty (k int PRIMARY KEY, g int, v bigint)");
            Run("TRUNCATE " + m_keyspace + ".t");
            Run("TRUNCATE " + m_keyspace + ".empty");
            for (const char* values : {"(1, 1, 10, 'b')", "(2, 1, 20, 'a')", "(3, 2, NULL, 'c')", "(4, NULL, 5, NULL)",
                                       "(5, NULL, 7, 'z')", "(6, 2, NULL, NULL)"})
            {
                Run("INSERT INTO " + m_keyspace + ".t (k, g, v, s) VALUES " + values);
            }
        }

        /// Whether the engine of this build runs an aggregate in a select
        /// list (its columns are named through a node built apart).
        bool AggregatesInSelectListsRun()
        {
            return "SqlEngineStageNotAvailable" != ErrorKeyOf([&] { Prepare("SELECT COUNT(*) FROM quarn_demo.customers"); });
        }

        static constexpr quarn_unsigned_native RETRIEVE_ALL_DATA = static_cast<quarn_unsigned_native>(-1);

        NoWarnings m_warnings;
        std::string m_keyspace;
        std::unique_ptr<LoggedConnection> m_connection;
        std::unique_ptr<Quarn::DSI::IStatement> m_statement;
        std::vector<std::unique_ptr<Quarn::DSI::IDataEngine>> m_engines;
    };

TEST_F(SqlEngineAggregateTest, GroupingKeysFormOneGroupEachWithNullAsAGroupOfItsOwn)
{
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ((std::vector<std::string>{"1", "2", "NULL"}), Rows("SELECT g FROM " + m_keyspace + ".t GROUP BY g"));
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), Rows("SELECT vip FROM quarn_demo.customers GROUP BY vip"));
    EXPECT_TRUE(Rows("SELECT g FROM " + m_keyspace + ".empty GROUP BY g").empty()) << "no rows, no groups";
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}

// Each group's COUNT(*), COUNT, SUM, AVG, MIN and MAX skip the NULL arguments
// of its rows; a group whose arguments are all NULL counts 0 and sums NULL.
TEST_F(SqlEngineAggregateTest, AggregatesOfEachGroupSkipNullArguments)
{
    Open(u"0");
    if (!AggregatesInSelectListsRun())
    {
        GTEST_SKIP() << "aggregates in a select list need the named-column node of this build";
    }
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ((std::vector<std::string>{"1|2|2|30|15|a|20", "2|2|0|NULL|NULL|c|NULL", "NULL|2|2|12|6|z|7"}),
              Rows("SELECT g, COUNT(*), COUNT(v), SUM(v), AVG(v), MIN(s), MAX(v) FROM " + m_keyspace + ".t GROUP BY g"));
    // The key need not be selected.
    EXPECT_EQ((std::vector<std::string>{"2", "2", "2"}), Rows("SELECT COUNT(*) FROM " + m_keyspace + ".t GROUP BY g"));
    // DISTINCT sees each non-NULL value once; VAR_POP of 10, 20, 5 and 7.
    EXPECT_EQ(std::vector<std::string>{"2|4|42|33.25"},
              Rows("SELECT COUNT(DISTINCT g), COUNT(DISTINCT s), SUM(DISTINCT v), VAR_POP(v) FROM " + m_keyspace + ".t"));
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}

// Over no rows an ungrouped aggregation still gives one row: COUNT 0, the
// others NULL; grouped it gives none.
TEST_F(SqlEngineAggregateTest, AnEmptyTableGivesOneUngroupedRowAndNoGroups)
{
    Open(u"0");
    if (!AggregatesInSelectListsRun())
    {
        GTEST_SKIP() << "aggregates in a select list need the named-column node of this build";
    }
    Open(u"1");
    CreateTables();
    Open(u"0");
    EXPECT_EQ(std::vector<std::string>{"0|0|NULL|NULL|NULL|NULL"},
              Rows("SELECT COUNT(*), COUNT(v), SUM(v), AVG(v), MIN(v), MAX(v) FROM " + m_keyspace + ".empty"));
    EXPECT_TRUE(Rows("SELECT g, COUNT(*) FROM " + m_keyspace + ".empty GROUP BY g").empty());
    Open(u"1");
    Run("DROP KEYSPACE " + m_keyspace);
}

// The demo queries, checked against the plain rows of the same table.
TEST_F(SqlEngineAggregateTest, DemoCustomersAggregateAsTheirRowsSay)
{
    Open(u"0");
    if (!AggregatesInSelectListsRun())
    {
        GTEST_SKIP() << "aggregates in a select list need the named-column node of this build";
    }
    Open(u"0");
    std::map<int, std::vector<std::string>> names;
    std::map<int, int> maxId;
    int count = 0;
    long long sum = 0;
    for (const std::string& row : Rows("SELECT vip, customer_id, name FROM quarn_demo.customers"))
    {
        const size_t first = row.find('|');
        const size_t second = row.find('|', first + 1);
        const int vip = std::stoi(row.substr(0, first));
        const int id = std::stoi(row.substr(first + 1, second - first - 1));
        names[vip].push_back(row.substr(second + 1));
        maxId[vip] = std::max(maxId.count(vip) ? maxId[vip] : id, id);
        ++count;
        sum += id;
    }
    ASSERT_LT(0, count);
    std::vector<std::string> expected;
    for (auto& [vip, list] : names)
    {
        // Names are compared by their bytes, as the binary collation does.
        std::sort(list.begin(), list.end());
        expected.push_back(std::to_string(vip) + "|" + std::to_string(list.size()) + "|" + list.front() + "|" +
                           std::to_string(maxId[vip]));
    }
    EXPECT_EQ(expected, Rows("SELECT vip, COUNT(*), MIN(name), MAX(customer_id) FROM quarn_demo.customers GROUP BY vip"));
    EXPECT_EQ(std::vector<std::string>{std::to_string(count)}, Rows("SELECT COUNT(*) FROM quarn_demo.customers"));
    std::ostringstream average;
    average << static_cast<double>(sum) / count;
    EXPECT_EQ(std::vector<std::string>{std::to_string(sum) + "|" + average.str()},
              Rows("SELECT SUM(customer_id), AVG(customer_id) FROM quarn_demo.customers"));
}
}
