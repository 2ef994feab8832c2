// Correlated sub-queries over tables of a few thousand rows (query mode 0):
// every kind of sub-query gives the rows computed here from the same
// generated data, and the driver reads the inner table from Cassandra once
// per statement, not once per outer row, because the engine caches it.
#include "SqlEngineTestSupport.h"

#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "Support/AttributeData.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

// Named: the test files are built together, and their own helpers must not meet.
namespace SqlEngineCachedSubQueryTesting
{
    using namespace SqlEngineTesting;

    constexpr int CUSTOMER_COUNT = 2000;
    constexpr int ORDER_COUNT = 5000;
    /// Orders name customers up to this number, so some name none that exists.
    constexpr int ORDER_CUSTOMER_RANGE = 2600;
    /// Every so many orders has no customer.
    constexpr int ORDER_WITHOUT_CUSTOMER_EVERY = 10;
    constexpr int ROWS_PER_BATCH = 100;

    struct Order
    {
        int m_id;
        std::optional<int> m_customer;
        int m_amount;
    };

    /// The generated orders: customers spread unevenly, some NULL.
    std::vector<Order> MakeOrders()
    {
        std::vector<Order> orders;
        unsigned state = 12345;
        for (int id = 0; id < ORDER_COUNT; ++id)
        {
            state = state * 1103515245u + 12345u;
            const int customer = static_cast<int>((state >> 8) % ORDER_CUSTOMER_RANGE);
            const int amount = static_cast<int>((state >> 4) % 1000);
            orders.push_back({id, (0 == id % ORDER_WITHOUT_CUSTOMER_EVERY) ? std::nullopt : std::optional<int>(customer),
                              amount});
        }
        return orders;
    }

    class SqlEngineCachedSubQueryTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineCachedSubQueryTest() : SqlEngineNodeTest("csq_") {}

        void SetUp() override
        {
            SqlEngineNodeTest::SetUp();
            if (IsSkipped())
            {
                return;
            }
            Open(u"1");
            CreateKeyspace();
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace + ".customers (customer_id int PRIMARY KEY, name text)");
            Run("CREATE TABLE IF NOT EXISTS " + m_keyspace +
                ".orders (order_id int PRIMARY KEY, customer_id int, amount int, note text)");
            std::vector<std::string> inserts;
            for (int id = 0; id < CUSTOMER_COUNT; ++id)
            {
                inserts.push_back("INSERT INTO " + m_keyspace + ".customers (customer_id, name) VALUES (" +
                                  std::to_string(id) + ", 'name" + std::to_string(id) + "')");
            }
            for (const Order& order : m_orders)
            {
                inserts.push_back("INSERT INTO " + m_keyspace + ".orders (order_id, customer_id, amount, note) VALUES (" +
                                  std::to_string(order.m_id) + ", " +
                                  (order.m_customer ? std::to_string(*order.m_customer) : std::string("NULL")) + ", " +
                                  std::to_string(order.m_amount) + ", 'a note the sub-queries never read')");
            }
            for (size_t first = 0; first < inserts.size(); first += ROWS_PER_BATCH)
            {
                std::string batch = "BEGIN UNLOGGED BATCH ";
                for (size_t i = first; (i < first + ROWS_PER_BATCH) && (i < inserts.size()); ++i)
                {
                    batch += inserts[i] + "; ";
                }
                Run(batch + "APPLY BATCH");
            }
            Open(u"0");
        }

        void TearDown() override
        {
            if (m_connection)
            {
                Open(u"1");
                Run("DROP KEYSPACE IF EXISTS " + m_keyspace);
            }
            SqlEngineNodeTest::TearDown();
        }

        /// The customers for which the test holds, one row each.
        static Rows CustomersWhere(const std::function<bool(int)>& in_test)
        {
            Rows rows;
            for (int id = 0; id < CUSTOMER_COUNT; ++id)
            {
                if (in_test(id))
                {
                    rows.push_back({std::to_string(id)});
                }
            }
            return SortedRows(rows);
        }

        int OrdersOf(int in_customer) const
        {
            int count = 0;
            for (const Order& order : m_orders)
            {
                count += (order.m_customer == in_customer) ? 1 : 0;
            }
            return count;
        }

        bool HasOrderCheaperThanItsNumber(int in_customer) const
        {
            for (const Order& order : m_orders)
            {
                if ((order.m_customer == in_customer) && (order.m_amount < in_customer))
                {
                    return true;
                }
            }
            return false;
        }

        /// NOT IN over the orders cheaper than the customer's number: true only
        /// when no such order names the customer and none names no customer.
        bool NotInCheaperOrders(int in_customer) const
        {
            for (const Order& order : m_orders)
            {
                if ((order.m_amount < in_customer) && (!order.m_customer || (*order.m_customer == in_customer)))
                {
                    return false;
                }
            }
            return true;
        }

        bool HasOrderOver(int in_customer, int in_amount) const
        {
            for (const Order& order : m_orders)
            {
                if ((order.m_customer == in_customer) && (order.m_amount > in_amount))
                {
                    return true;
                }
            }
            return false;
        }

        std::vector<Order> m_orders = MakeOrders();
    };

    TEST_F(SqlEngineCachedSubQueryTest, EverySubQueryKindReadsItsTableOnceAndGivesTheComputedRows)
    {
        // The engine's tree log shows the sub-query's table read through the cache.
        std::string log;
        EXPECT_EQ(CustomersWhere([&](int c) { return OrdersOf(c) > 0; }),
                  SortedRows(QueryLoggingTree(InKeyspace("SELECT c.customer_id FROM $.customers c WHERE EXISTS "
                                                 "(SELECT o.order_id FROM $.orders o WHERE o.customer_id = c.customer_id)"),
                                              log)));
        EXPECT_NE(std::string::npos, log.find("Cached ETTable: Cassandra." + m_keyspace + ".orders")) << log;
        EXPECT_NE(std::string::npos, log.find("ETTable: Cassandra." + m_keyspace + ".customers")) << log;
        struct Case
        {
            const char* m_text;
            Rows m_rows;
            /// Reads of the orders table the statement makes: one per reference.
            size_t m_orderReads;
            /// The unused note is not read: the select list names columns, or
            /// is the star of an EXISTS, which needs none.
            bool m_readsNeededOnly;
        };
        const std::string orders = "FROM \"" + m_keyspace + "\".\"orders\"";
        const Case cases[] = {
            {"SELECT c.customer_id FROM $.customers c WHERE EXISTS "
             "(SELECT * FROM $.orders o WHERE o.customer_id = c.customer_id)",
             CustomersWhere([&](int c) { return OrdersOf(c) > 0; }), 1, true},
            {"SELECT c.customer_id FROM $.customers c WHERE NOT EXISTS "
             "(SELECT * FROM $.orders o WHERE o.customer_id = c.customer_id)",
             CustomersWhere([&](int c) { return 0 == OrdersOf(c); }), 1, true},
            {"SELECT c.customer_id FROM $.customers c WHERE c.customer_id IN "
             "(SELECT o.customer_id FROM $.orders o WHERE o.amount < c.customer_id)",
             CustomersWhere([&](int c) { return HasOrderCheaperThanItsNumber(c); }), 1, true},
            {"SELECT c.customer_id FROM $.customers c WHERE c.customer_id NOT IN "
             "(SELECT o.customer_id FROM $.orders o WHERE o.amount < c.customer_id)",
             CustomersWhere([&](int c) { return NotInCheaperOrders(c); }), 1, true},
            // Orders without a customer make every NOT IN over all of them unknown.
            {"SELECT c.customer_id FROM $.customers c WHERE c.customer_id NOT IN (SELECT o.customer_id FROM $.orders o)",
             {}, 1, true},
            {"SELECT c.customer_id FROM $.customers c WHERE "
             "(SELECT COUNT(*) FROM $.orders o WHERE o.customer_id = c.customer_id) > 2",
             CustomersWhere([&](int c) { return OrdersOf(c) > 2; }), 1, true},
            // An order without a customer leaves the middle AND unknown: the
            // filter rejects it without running the inner EXISTS.
            {"SELECT c.customer_id FROM $.customers c WHERE EXISTS (SELECT * FROM $.orders o "
             "WHERE o.customer_id = c.customer_id AND EXISTS (SELECT * FROM $.orders p WHERE p.order_id = o.order_id "
             "AND p.amount > 900))",
             CustomersWhere([&](int c) { return HasOrderOver(c, 900); }), 2, true},
        };
        for (const Case& test : cases)
        {
            TableReadsSinceLastCall();
            try
            {
                EXPECT_EQ(test.m_rows, SortedRows(Query(InKeyspace(test.m_text)))) << test.m_text;
            }
            catch (const ErrorException& e)
            {
                ADD_FAILURE() << test.m_text << ": " << DescribeError(e);
                continue;
            }
            size_t reads = 0;
            for (const std::string& query : TableReadsSinceLastCall())
            {
                reads += (std::string::npos != query.find(orders)) ? 1 : 0;
                if (test.m_readsNeededOnly)
                {
                    EXPECT_EQ(std::string::npos, query.find("\"note\"")) << test.m_text << ": " << query;
                }
            }
            EXPECT_EQ(test.m_orderReads, reads) << test.m_text;
        }

        // A scalar sub-query in the select list: every customer with the count of its orders.
        TableReadsSinceLastCall();
        Rows counted;
        for (int id = 0; id < CUSTOMER_COUNT; ++id)
        {
            counted.push_back({std::to_string(id), std::to_string(OrdersOf(id))});
        }
        EXPECT_EQ(SortedRows(counted),
                  SortedRows(Query(InKeyspace("SELECT c.customer_id, (SELECT COUNT(*) FROM $.orders o "
                                      "WHERE o.customer_id = c.customer_id) FROM $.customers c"))));
        const std::vector<std::string> queries = TableReadsSinceLastCall();
        EXPECT_EQ(1, std::count_if(queries.begin(), queries.end(),
                                   [&](const std::string& q) { return std::string::npos != q.find(orders); }));
    }
}
