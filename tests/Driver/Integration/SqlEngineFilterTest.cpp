// WHERE clauses that the SQL engine evaluates itself (not equal, OR, LIKE,
// IN) over the demo keyspace's customers, through the driver's data engine
// against the plain node: in the SQL query mode each gives exactly the rows
// of the whole table, read in CQL mode, that satisfy it.
#include "../ConnectionTestSupport.h"

#include "DSI/DSIConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IParameterSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "Support/IWarningListener.h"

#include <sql.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;

    class Warnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    // The one parameter set of an execution without parameters.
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

    class SqlEngineFilterTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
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
            settings[u"Host"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_PORT")));
            m_engines.clear();
            m_statement.reset();
            m_connection = std::make_unique<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            m_statement.reset(m_connection->CreateStatement());
        }

        static quarn_wstring Wide(const std::string& in_text)
        {
            return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
        }

        /// Every row's first column as an integer and, when the result has
        /// two, its second as UTF-8 text; key -1 for a NULL.
        std::multimap<int, std::string> Read(const std::string& in_text)
        {
            m_engines.emplace_back(m_statement->CreateDataEngine());
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = m_engines.back()->Prepare(Wide(in_text));
            OneSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
            std::multimap<int, std::string> rows;
            IResults* results = executor->GetResults();
            if (nullptr == results)
            {
                ADD_FAILURE() << "no results";
                return rows;
            }
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            // The cursor is opened as the ODBC layer opens it before a fetch.
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            const bool hasText = (2 == result->GetSelectColumns()->GetColumnCount());
            TypedValue number(SQL_INTEGER);
            TypedValue text(SQL_VARCHAR, 400);
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                result->RetrieveData(static_cast<quarn_uint16>(0), number.m_data.Get(), static_cast<quarn_signed_native>(0),
                                     static_cast<quarn_unsigned_native>(4));
                const int key = number.m_data->IsNull() ? -1 : number.As<quarn_int32>();
                std::string value;
                if (hasText)
                {
                    result->RetrieveData(static_cast<quarn_uint16>(1), text.m_data.Get(), static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(400));
                    value = text.m_data->IsNull() ? "NULL" : text.Bytes();
                }
                rows.emplace(key, value);
            }
            return rows;
        }

        Warnings m_warnings;
        std::unique_ptr<LoggedConnection> m_connection;
        std::unique_ptr<Quarn::DSI::IStatement> m_statement;
        std::vector<std::unique_ptr<Quarn::DSI::IDataEngine>> m_engines;
    };

    TEST_F(SqlEngineFilterTest, FiltersTheNodeCannotRunGiveTheRowsOfTheWholeTableThatSatisfyThem)
    {
        Open(u"1");
        const std::multimap<int, std::string> all = Read("SELECT customer_id, name FROM quarn_demo.customers");
        ASSERT_EQ(5u, all.size());

        struct Case
        {
            const char* m_where;
            std::function<bool(int, const std::string&)> m_holds;
        };
        const Case cases[] = {
            {"customer_id <> 2", [](int id, const std::string&) { return 2 != id; }},
            {"customer_id = 2 OR customer_id = 3", [](int id, const std::string&) { return (2 == id) || (3 == id); }},
            {"name LIKE 'G%'", [](int, const std::string& name) { return 0 == name.rfind("G", 0); }},
            {"customer_id IN (1, 2)", [](int id, const std::string&) { return (1 == id) || (2 == id); }},
            {"customer_id NOT IN (1, 2) AND name LIKE '%e%'",
             [](int id, const std::string& name) { return (1 != id) && (2 != id) && (std::string::npos != name.find('e')); }},
        };
        Open(u"0");
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.m_where);
            std::multimap<int, std::string> expected;
            for (const auto& row : all)
            {
                if (test.m_holds(row.first, row.second))
                {
                    expected.insert(row);
                }
            }
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(expected, Read(std::string("SELECT customer_id, name FROM quarn_demo.customers WHERE ") + test.m_where));
        }
    }
}
