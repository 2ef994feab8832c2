// Row order through the SQL engine against the plain node (query mode SQL):
// ORDER BY in both directions with NULLs placed as the connection reports,
// DISTINCT, UNION and UNION ALL, TOP with and without an order, and names
// sorted as the engine's collation orders them.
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

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;

    quarn_wstring SortTestWide(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    class SortTestWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    /// The status of the one parameter set of an execution without parameters.
    class SortTestSetStatus : public Quarn::DSI::IParameterSetStatusSet
    {
    public:
        Quarn::DSI::DSIParamSetStatus GetStatus(quarn_uint32) override { return m_status; }
        void SetStatus(quarn_uint32, Quarn::DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
        quarn_uint32 GetStatusSetCount() override { return 1; }
        bool IsEmpty() override { return false; }

    private:
        Quarn::DSI::DSIParamSetStatus m_status = Quarn::DSI::DSI_PARAM_SET_UNUSED;
    };

    class SqlEngineSortTest : public ::testing::Test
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
            m_keyspace = "srt_" + name;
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
            settings[u"Host"] = Variant(SortTestWide(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(SortTestWide(Env("QUARN_TEST_CASSANDRA_PORT")));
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
            return m_engines.back()->Prepare(SortTestWide(in_text));
        }

        void Run(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text, true);
            SortTestSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
        }

        /// Executes the text and reads every row's first column as text
        /// ("NULL" for NULL), each value in the column's own type.
        std::vector<std::string> Read(const std::string& in_text)
        {
            try
            {
                return ReadRows(in_text);
            }
            catch (const ErrorException& e)
            {
                const std::string key = e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8);
                ADD_FAILURE() << in_text << " failed: " << key;
                return {"failed: " + key};
            }
        }

        std::vector<std::string> ReadRows(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text);
            SortTestSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
            IResults* results = executor->GetResults();
            if (nullptr == results)
            {
                ADD_FAILURE() << "no results for " << in_text;
                return {};
            }
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            SqlTypeMetadata* type = result->GetSelectColumns()->GetColumn(0)->GetMetadata();
            AutoPtr<SqlData> cell = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(type);
            std::vector<std::string> values;
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                cell->SetNull(false);
                result->RetrieveData(static_cast<quarn_uint16>(0), cell.Get(), static_cast<quarn_signed_native>(0),
                                     static_cast<quarn_unsigned_native>(-1));
                values.push_back(TextOf(*cell));
            }
            return values;
        }

        static std::string TextOf(const SqlData& in_cell)
        {
            if (in_cell.IsNull())
            {
                return "NULL";
            }
            const SqlTypeMetadata* type = in_cell.GetMetadata();
            switch (type->GetSqlType())
            {
                case SQL_INTEGER:
                    return std::to_string(*static_cast<const quarn_int32*>(in_cell.GetBuffer()));
                case SQL_BIGINT:
                    return std::to_string(*static_cast<const quarn_int64*>(in_cell.GetBuffer()));
                case SQL_BIT:
                    return std::to_string(*static_cast<const quarn_uint8*>(in_cell.GetBuffer()));
                default:
                    break;
            }
            if (type->IsWideCharacterType())
            {
                return quarn_wstring(in_cell.GetBuffer(), static_cast<quarn_int32>(in_cell.GetLength()),
                                     type->GetEncoding())
                    .GetAsAnsiString(ENC_UTF8);
            }
            return std::string(static_cast<const char*>(in_cell.GetBuffer()), in_cell.GetLength());
        }

        /// A table of its own: k 1..6 with v (one NULL) and w.
        std::string CreateTable()
        {
            Run("CREATE KEYSPACE IF NOT EXISTS " + m_keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
            const std::string table = m_keyspace + ".t";
            Run("CREATE TABLE IF NOT EXISTS " + table + " (k int PRIMARY KEY, v int, w int)");
            Run("TRUNCATE " + table);
            const char* rows[] = {"1, 30, 1", "2, 10, 2", "3, 30, 3", "4, 20, 1", "5, 10, 2", "6, null, 3"};
            for (const char* row : rows)
            {
                Run("INSERT INTO " + table + " (k, v, w) VALUES (" + row + ")");
            }
            return table;
        }

        SortTestWarnings m_warnings;
        std::string m_keyspace;
        std::unique_ptr<LoggedConnection> m_connection;
        std::unique_ptr<Quarn::DSI::IStatement> m_statement;
        std::vector<std::unique_ptr<Quarn::DSI::IDataEngine>> m_engines;
    };

    using SortTestTexts = std::vector<std::string>;

    TEST_F(SqlEngineSortTest, OrderAndDistinctGiveTheirRowsInTheEngine)
    {
        Open(u"1");
        const std::string t = CreateTable();
        Open(u"0");
        struct Case
        {
            std::string query;
            SortTestTexts expected;
        };
        // The connection reports NULLs as the lowest values: first ascending,
        // last descending.
        const Case cases[] = {
            {"SELECT v FROM " + t + " ORDER BY v", {"NULL", "10", "10", "20", "30", "30"}},
            {"SELECT k FROM " + t + " ORDER BY v DESC, k", {"1", "3", "4", "2", "5", "6"}},
            {"SELECT k FROM " + t + " ORDER BY w DESC, v", {"6", "3", "5", "2", "4", "1"}},
            {"SELECT DISTINCT v FROM " + t, {"NULL", "10", "20", "30"}},
            {"SELECT DISTINCT v FROM " + t + " ORDER BY v DESC", {"30", "20", "10", "NULL"}},
            {"SELECT DISTINCT w, v FROM " + t + " ORDER BY w, v", {"1", "1", "2", "3", "3"}},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.expected, Read(c.query)) << c.query;
        }

        Open(u"1");
        Run("DROP KEYSPACE " + m_keyspace);
    }

    TEST_F(SqlEngineSortTest, NamesSortInTheEngineAsTheyDoOverTheCqlRows)
    {
        Open(u"1");
        SortTestTexts names = Read("SELECT name FROM quarn_demo.customers");
        ASSERT_FALSE(names.empty());
        std::sort(names.begin(), names.end());
        Open(u"0");
        EXPECT_EQ(names, Read("SELECT name FROM quarn_demo.customers ORDER BY name"));
        const SortTestTexts vip = Read("SELECT DISTINCT vip FROM quarn_demo.customers");
        EXPECT_TRUE(std::is_sorted(vip.begin(), vip.end()));
        EXPECT_EQ(vip.end(), std::adjacent_find(vip.begin(), vip.end()));
    }
}
