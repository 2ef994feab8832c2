// WHERE clauses that the SQL engine evaluates itself (not equal, OR, LIKE,
// IN over a list and over a sub-query, ALL) over the demo keyspace's customers, through the driver's data engine
// against the plain node: in the SQL query mode each gives exactly the rows
// of the whole table, read in CQL mode, that satisfy it.
#include "SqlEngineTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace
{
    using namespace SqlEngineTesting;

    class SqlEngineFilterTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineFilterTest() : SqlEngineNodeTest("flt_") {}

        /// Every row's first column as an integer and, when the result has
        /// two, its second as UTF-8 text; key -1 for a NULL.
        std::multimap<int, std::string> Read(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text);
            std::multimap<int, std::string> rows;
            IResult* result = Execute(*executor);
            if (nullptr == result)
            {
                return rows;
            }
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
            {"customer_id IN (SELECT customer_id FROM quarn_demo.customers WHERE name LIKE 'G%')",
             [](int, const std::string& name) { return 0 == name.rfind("G", 0); }},
            {"customer_id > ALL (SELECT customer_id FROM quarn_demo.customers WHERE customer_id < 4)",
             [](int id, const std::string&) { return id > 3; }},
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

    // A character value compared with a number column is not written into the
    // CQL as it stands: the engine converts it, and a value that is no number
    // fails the statement with the conversion's error.
    TEST_F(SqlEngineFilterTest, ACharacterValueAgainstANumberColumnIsConvertedByTheEngine)
    {
        Open(u"0");
        const std::multimap<int, std::string> two =
            Read("SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = '2'");
        EXPECT_EQ(1u, two.size());
        EXPECT_EQ(1u, two.count(2));
        EXPECT_EQ("InvalidCharValForCast", ErrorKeyOf([&] {
                      Read("SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 'abc'");
                  }));
    }

    // A number that is no constant of the int key (a fraction, beyond 32 bits)
    // is not written into the CQL, which Cassandra would refuse whole: the
    // engine compares, so 2.0 finds customer 2 and the others find nothing.
    TEST_F(SqlEngineFilterTest, ANumberTheKeyCannotHoldIsComparedByTheEngine)
    {
        Open(u"0");
        const struct
        {
            const char* m_where;
            std::vector<int> m_ids;
        } cases[] = {
            {"customer_id = 2.0", {2}},
            {"customer_id = 2.5", {}},
            {"customer_id = 1099511627778", {}},
            {"customer_id = 2E0", {2}},
            {"customer_id IN (2.0, 3, 4294967299)", {2, 3}},
            {"customer_id = 2", {2}},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.m_where);
            std::vector<int> ids;
            for (const auto& row : Read(std::string("SELECT customer_id, name FROM quarn_demo.customers WHERE ") +
                                        test.m_where))
            {
                ids.push_back(row.first);
            }
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(test.m_ids, ids);
        }
    }
}
