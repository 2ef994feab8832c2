// Joins of the demo keyspace's tables run in the SQL engine (QueryMode=0)
// against the plain node: cross joins, inner and outer joins whose ON
// condition the engine evaluates, and joins of joins.
#include "SqlEngineTestSupport.h"

#include <utility>

namespace QuarnSqlEngineJoinTest
{
namespace
{
    using namespace SqlEngineTesting;
    using IntPair = std::pair<quarn_int32, quarn_int32>;

    /// The pairs of the demo's customers and their orders, by customer id.
    const std::vector<IntPair> ORDERS = {{1, 1001}, {1, 1007}, {2, 1002}, {3, 1003}, {3, 1008}, {4, 1004}, {5, 1009}};
    const std::vector<quarn_int32> CUSTOMERS = {1, 2, 3, 4, 5};

    class SqlEngineJoinTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineJoinTest() : SqlEngineNodeTest("jn_") {}

        void SetUp() override
        {
            SqlEngineNodeTest::SetUp();
            if (!IsSkipped())
            {
                Open(u"0", {{u"DefaultKeyspace", u"quarn_demo"}});
            }
        }

        /// Prepares and executes the text in the SQL engine and reads the
        /// first two columns of every row as integers (-1 for NULL), sorted.
        std::vector<IntPair> ReadPairs(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text);
            IResult* result = Execute(*executor);
            if (nullptr == result)
            {
                return {};
            }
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

TEST_F(SqlEngineJoinTest, OnConditionsWithComparisonsPairCustomersWithTheirOrders)
{
    struct Case
    {
        const char* m_text;
        std::vector<IntPair> m_expected;
    };
    const Case cases[] = {
        {"SELECT c.customer_id, o.order_id FROM customers c INNER JOIN orders o ON c.customer_id = o.customer_id",
         ORDERS},
        // The sides of the equality may stand either way round.
        {"SELECT c.customer_id, o.order_id FROM customers c JOIN orders o ON o.customer_id = c.customer_id", ORDERS},
        // An extra condition that is no equality is evaluated with the key.
        {"SELECT c.customer_id, o.order_id FROM customers c JOIN orders o "
         "ON c.customer_id = o.customer_id AND o.order_id > 1003",
         {{1, 1007}, {3, 1008}, {4, 1004}, {5, 1009}}},
        // A customer without a delivered order stays, with NULLs.
        {"SELECT c.customer_id, o.order_id FROM customers c LEFT OUTER JOIN orders o "
         "ON c.customer_id = o.customer_id AND o.status = 'delivered'",
         {{1, 1001}, {2, 1002}, {3, 1003}, {4, 1004}, {5, -1}}},
        // The preserved side of a right outer join is its right operand.
        {"SELECT c.customer_id, o.order_id FROM orders o RIGHT OUTER JOIN customers c "
         "ON o.customer_id = c.customer_id AND o.status = 'pending'",
         {{1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, 1009}}},
        {"SELECT c.customer_id, o.order_id FROM customers c FULL OUTER JOIN orders o "
         "ON o.customer_id = c.customer_id AND c.customer_id < 3",
         {{-1, 1003}, {-1, 1004}, {-1, 1008}, {-1, 1009}, {1, 1001}, {1, 1007}, {2, 1002}, {3, -1}, {4, -1}, {5, -1}}},
        // A filter of the WHERE clause over a comma join.
        {"SELECT c.customer_id, o.order_id FROM customers c, orders o "
         "WHERE c.customer_id = o.customer_id AND o.status = 'shipped'",
         {{1, 1007}}},
        // A join of a join: the third table's condition reads the first two.
        {"SELECT c.customer_id, o.order_id FROM customers c JOIN orders o ON c.customer_id = o.customer_id "
         "JOIN customers d ON d.customer_id = o.customer_id AND d.customer_id > 3",
         {{4, 1004}, {5, 1009}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_text);
        EXPECT_EQ(Sorted(test.m_expected), ReadPairs(test.m_text));
    }
}

TEST_F(SqlEngineJoinTest, AJoinFeedsTheGroupingAndTheSortAboveIt)
{
    // Every pair the join gives is counted once per customer.
    EXPECT_EQ(Sorted({{1, 2}, {2, 1}, {3, 2}, {4, 1}, {5, 1}}),
              ReadPairs("SELECT c.customer_id, CAST(COUNT(*) AS INTEGER) FROM customers c JOIN orders o "
                        "ON c.customer_id = o.customer_id GROUP BY c.customer_id"));
    // A customer whose orders the ON condition turned away still counts its
    // NULL-padded row, and COUNT of the right side's column counts nothing.
    EXPECT_EQ(Sorted({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}}),
              ReadPairs("SELECT c.customer_id, CAST(COUNT(o.order_id) AS INTEGER) FROM customers c LEFT JOIN orders o "
                        "ON c.customer_id = o.customer_id AND o.status = 'pending' GROUP BY c.customer_id"));
    EXPECT_EQ(Sorted(ORDERS), ReadPairs("SELECT c.customer_id, o.order_id FROM customers c JOIN orders o "
                                        "ON c.customer_id = o.customer_id ORDER BY o.order_id DESC"));
}
}
}
