// Joins of the demo keyspace's tables run in the SQL engine (QueryMode=0)
// against the plain node: cross joins, inner and outer joins whose ON
// condition the engine evaluates, and joins of joins.
#include "../ConnectionTestSupport.h"

#include "DSI/DSIConnection.h"
#include "DSI/IColumns.h"
#include "DSI/IDataEngine.h"
#include "DSI/IParameterSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "Support/IWarningListener.h"

#include <sql.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QuarnSqlEngineJoinTest
{
namespace
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;
    using IntPair = std::pair<quarn_int32, quarn_int32>;

    quarn_wstring Wide(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    class IgnoredWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    /// The status of the one parameter set of an execution without parameters.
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

    /// The pairs of the demo's customers and their orders, by customer id.
    const std::vector<IntPair> ORDERS = {{1, 1001}, {1, 1007}, {2, 1002}, {3, 1003}, {3, 1008}, {4, 1004}, {5, 1009}};
    const std::vector<quarn_int32> CUSTOMERS = {1, 2, 3, 4, 5};

    class SqlEngineJoinTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            DSIConnSettingRequestMap settings = Settings({{u"QueryMode", u"0"}, {u"DefaultKeyspace", u"quarn_demo"}});
            settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
            settings[u"Host"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_PORT")));
            m_connection = std::make_unique<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            m_statement.reset(m_connection->CreateStatement());
        }

        void TearDown() override
        {
            m_engines.clear();
            m_statement.reset();
            m_connection.reset();
        }

        /// Prepares and executes the text in the SQL engine and reads the
        /// first two columns of every row as integers (-1 for NULL), sorted.
        std::vector<IntPair> ReadPairs(const std::string& in_text)
        {
            m_engines.emplace_back(m_statement->CreateDataEngine());
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = m_engines.back()->Prepare(Wide(in_text));
            OneSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
            IResults* results = executor->GetResults();
            if (nullptr == results)
            {
                ADD_FAILURE() << "no results after the execution";
                return {};
            }
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            std::vector<IntPair> pairs;
            TypedValue cell(SQL_INTEGER);
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                quarn_int32 values[2];
                for (quarn_uint16 column = 0; column < 2; ++column)
                {
                    result->RetrieveData(column, cell.m_data.Get(), static_cast<quarn_signed_native>(0),
                                         static_cast<quarn_unsigned_native>(4));
                    values[column] = cell.m_data->IsNull() ? -1 : cell.As<quarn_int32>();
                }
                pairs.emplace_back(values[0], values[1]);
            }
            std::sort(pairs.begin(), pairs.end());
            return pairs;
        }

        IgnoredWarnings m_warnings;
        std::unique_ptr<LoggedConnection> m_connection;
        std::unique_ptr<Quarn::DSI::IStatement> m_statement;
        std::vector<std::unique_ptr<Quarn::DSI::IDataEngine>> m_engines;
    };

    std::vector<IntPair> Sorted(std::vector<IntPair> in_pairs)
    {
        std::sort(in_pairs.begin(), in_pairs.end());
        return in_pairs;
    }

TEST_F(SqlEngineJoinTest, ACrossJoinPairsEveryCustomerWithEveryOrder)
{
    std::vector<IntPair> expected;
    for (quarn_int32 customer : CUSTOMERS)
    {
        for (const IntPair& order : ORDERS)
        {
            expected.emplace_back(customer, order.second);
        }
    }
    EXPECT_EQ(Sorted(expected), ReadPairs("SELECT c.customer_id, o.order_id FROM customers c CROSS JOIN orders o"));
    // The comma form is the same product.
    EXPECT_EQ(Sorted(expected), ReadPairs("SELECT c.customer_id, o.order_id FROM customers c, orders o"));
}

TEST_F(SqlEngineJoinTest, OuterJoinsPadTheSideThatFoundNoPartner)
{
    // No order has a NULL status: the condition holds for no pair.
    std::vector<IntPair> customersAlone;
    for (quarn_int32 customer : CUSTOMERS)
    {
        customersAlone.emplace_back(customer, -1);
    }
    std::vector<IntPair> ordersAlone;
    for (const IntPair& order : ORDERS)
    {
        ordersAlone.emplace_back(-1, order.second);
    }
    std::vector<IntPair> both = customersAlone;
    both.insert(both.end(), ordersAlone.begin(), ordersAlone.end());
    struct Case
    {
        const char* m_join;
        std::vector<IntPair> m_expected;
    };
    const Case cases[] = {
        {"INNER JOIN", {}},
        {"LEFT OUTER JOIN", customersAlone},
        {"RIGHT OUTER JOIN", Sorted(ordersAlone)},
        {"FULL OUTER JOIN", Sorted(both)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_join);
        EXPECT_EQ(test.m_expected, ReadPairs(std::string("SELECT c.customer_id, o.order_id FROM customers c ") +
                                             test.m_join + " orders o ON o.status IS NULL"));
    }
    // A condition true for every pair keeps the whole product, whatever the kind.
    EXPECT_EQ(35u, ReadPairs("SELECT c.customer_id, o.order_id FROM customers c LEFT OUTER JOIN orders o "
                             "ON NOT (o.status IS NULL)")
                       .size());
}
}
}
