// Sub-queries over cached tables: with table caching on (data-engine
// property 2 "Y") the optimizer marks the tables a plan reads more than once
// and the materializer serves them from a cache, so a correlated sub-query
// reads its table once per statement; the rows are those of the plan without
// the cache, for every kind of sub-query. A sub-query tied to the outer row
// by an equality reads only the cached rows of its key. An AND in a filter
// stops at an UNKNOWN left side, and EXISTS over a star reads no column for
// the star.
#include "ETSqlRunSupport.h"

#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/ETree/Relational/ETTemporaryTableCache.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace QuarnCachedSubQueryTest
{
    using namespace QuarnSqlRunTest;

    /// The result factories' marking of the columns a statement reads.
    class DataNeeded : public ETResultFactory
    {
    public:
        using ETResultFactory::SetDataNeededAll;
    };

    class CachedSubQueryTest : public SqlRunFixture
    {
    protected:
        /// C (K) customers 0..9; O (ID, NOTE, CK, AMT) orders naming some of
        /// them, two naming none (NULL) and one a customer that does not
        /// exist; Q the same orders.
        void SetUp() override
        {
            AddTable(u"C", {{u"K", SQL_INTEGER}}, Customers(10));
            std::vector<Row> orders;
            const quarn_int64 customers[] = {1, 1, 1, 2, 4, 4, 7, 12};
            quarn_int64 id = 0;
            for (quarn_int64 customer : customers)
            {
                orders.push_back({id, std::u16string(u"note"), customer, (id * 37) % 100});
                ++id;
            }
            orders.push_back({id++, std::u16string(u"note"), std::monostate(), quarn_int64(5)});
            orders.push_back({id++, std::monostate(), std::monostate(), quarn_int64(95)});
            const std::vector<ColumnSpec> columns = {
                {u"ID", SQL_INTEGER}, {u"NOTE", SQL_VARCHAR}, {u"CK", SQL_INTEGER}, {u"AMT", SQL_INTEGER}};
            AddTable(u"O", columns, orders);
            // The same orders as a second table: each fake table has one cursor.
            AddTable(u"Q", columns, orders);
        }

        static std::vector<Row> Customers(quarn_int64 in_count)
        {
            std::vector<Row> rows;
            for (quarn_int64 k = 0; k < in_count; ++k)
            {
                rows.push_back({k});
            }
            return rows;
        }

        MemoryTable& Table(const char* in_name)
        {
            return *dynamic_cast<MemoryTable*>(Engine().m_tables.at(in_name).Get());
        }

        /// A new engine over the same tables with caching on or off: the
        /// engine's context takes its properties when it is made.
        void SetCaching(const char16_t* in_value)
        {
            std::map<std::string, SharedPtr<DSIExtResultSet>> tables = Engine().m_tables;
            m_materializer.Reset();
            m_statements.clear();
            m_executor = SharedPtr<RunExecutorContext>();
            m_engine.Reset();
            Engine().m_tables = tables;
            Engine().SetProperty(DSIEXT_DATAENGINE_TABLE_CACHING,
                                 Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_value)));
        }

        /// The statement's tree, its columns marked as the result factories mark them.
        AutoPtr<ETStatement> Plan(const char16_t* in_sql)
        {
            AEStatement* statement = Build(in_sql);
            DataNeeded::SetDataNeededAll(statement);
            return Materialize(statement);
        }

        struct Outcome
        {
            std::vector<std::string> m_rows;
            int m_passes;
            std::string m_tree;
        };

        /// The rows of the text with caching on or off, the passes over O and Q, and the tree.
        Outcome RunWith(const char16_t* in_caching, const char16_t* in_sql)
        {
            SetCaching(in_caching);
            // The tables outlive the statements here: each run starts with no
            // column marked needed, as a table the driver opens anew does.
            for (const char* name : {"O", "Q"})
            {
                MemoryTable& table = Table(name);
                table.m_passes = 0;
                std::fill(table.m_cellsRead.begin(), table.m_cellsRead.end(), 0);
                for (quarn_uint16 column = 0; column < table.GetSelectColumns()->GetColumnCount(); ++column)
                {
                    table.SetDataNeeded(column, false);
                }
            }
            AutoPtr<ETStatement> tree = Plan(in_sql);
            Outcome outcome;
            outcome.m_tree = PrintTree(tree.Get()).GetAsAnsiString(Support::ENC_UTF8);
            outcome.m_rows = FirstColumn(tree.Get());
            outcome.m_passes = Table("O").m_passes + Table("Q").m_passes;
            return outcome;
        }
    };

    TEST_F(CachedSubQueryTest, EveryKindOfSubQueryReadsItsTableOnceAndGivesTheRowsOfTheUncachedPlan)
    {
        struct Case
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
            /// Passes over O and Q with the cache: one per reference.
            int m_passes;
        };
        const Case cases[] = {
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K)", {"1", "2", "4", "7"}, 1},
            {u"SELECT K FROM C WHERE NOT EXISTS (SELECT * FROM O WHERE O.CK = C.K)", {"0", "3", "5", "6", "8", "9"}, 1},
            {u"SELECT K FROM C WHERE K IN (SELECT CK FROM O WHERE O.AMT > C.K * 10)", {"1", "4"}, 1},
            // The orders without a customer make the test unknown wherever they qualify.
            {u"SELECT K FROM C WHERE K NOT IN (SELECT CK FROM O WHERE O.AMT < C.K)", {"0", "2", "3", "4", "5"}, 1},
            {u"SELECT K FROM C WHERE K NOT IN (SELECT CK FROM O)", {}, 1},
            {u"SELECT K FROM C WHERE (SELECT COUNT(*) FROM O WHERE O.CK = C.K) > 1", {"1", "4"}, 1},
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K AND "
             u"EXISTS (SELECT * FROM Q P WHERE P.ID = O.ID AND P.AMT > 50))",
             {"1", "4"}, 2},
            {u"SELECT (SELECT COUNT(*) FROM O WHERE O.CK = C.K) FROM C", {"0", "3", "1", "0", "2", "0", "0", "1", "0", "0"},
             1},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            const Outcome uncached = RunWith(u"N", test.m_sql);
            const Outcome cached = RunWith(u"Y", test.m_sql);
            EXPECT_EQ(test.m_rows, uncached.m_rows);
            EXPECT_EQ(test.m_rows, cached.m_rows);
            EXPECT_EQ(test.m_passes, cached.m_passes) << cached.m_tree;
            EXPECT_NE(std::string::npos, cached.m_tree.find("Cached ETTable: ..O")) << cached.m_tree;
            EXPECT_EQ(std::string::npos, uncached.m_tree.find("Cached")) << uncached.m_tree;
        }
    }

    TEST_F(CachedSubQueryTest, ASubQueryTiedByAnEqualityReadsTheCachedRowsOfItsKeyOnly)
    {
        struct Case
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
            /// Whether the selection over O stands on the correlated probe.
            bool m_probed;
        };
        const Case cases[] = {
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K)", {"1", "2", "4", "7"}, true},
            {u"SELECT K FROM C WHERE NOT EXISTS (SELECT * FROM O WHERE C.K = O.CK AND O.AMT > 40)",
             {"0", "2", "3", "5", "6", "7", "8", "9"}, true},
            {u"SELECT K FROM C WHERE K IN (SELECT CK FROM O WHERE O.CK = C.K AND O.AMT < 50)", {"1", "2", "4", "7"}, true},
            // Customer 1's orders hold the amounts 0, 37 and 74; the orders
            // without a customer match no key, so no NULL reaches the test.
            {u"SELECT K FROM C WHERE K * 37 NOT IN (SELECT AMT FROM O WHERE O.CK = C.K)",
             {"0", "2", "3", "4", "5", "6", "7", "8", "9"}, true},
            {u"SELECT K FROM C WHERE (SELECT COUNT(*) FROM O WHERE O.CK = C.K) = 0", {"0", "3", "5", "6", "8", "9"},
             true},
            {u"SELECT K FROM C WHERE (SELECT SUM(AMT) FROM O WHERE O.CK = C.K) IS NULL",
             {"0", "3", "5", "6", "8", "9"}, true},
            {u"SELECT K FROM C WHERE K > 6 OR EXISTS (SELECT * FROM O WHERE O.CK = C.K)",
             {"1", "2", "4", "7", "8", "9"}, true},
            {u"SELECT K FROM C WHERE NOT (K < 3 AND EXISTS (SELECT * FROM O WHERE O.CK = C.K))",
             {"0", "3", "4", "5", "6", "7", "8", "9"}, true},
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K AND EXISTS "
             u"(SELECT * FROM Q WHERE Q.ID = O.ID AND Q.CK = C.K AND Q.AMT > 50))",
             {"1", "4"}, true},
            // No equality between the two sides: every cached row is read.
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K OR O.AMT = C.K)", {"0", "1", "2", "4", "5", "7"},
             false},
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK > C.K)", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
             false},
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK + C.K = 8)", {"1", "4", "6", "7"}, false},
            // The difference of integers is an exact BIGINT: its equality is
            // probed by hash as a column's is.
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K - 1)", {"2", "3", "5", "8"}, true},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            const Outcome uncached = RunWith(u"N", test.m_sql);
            const Outcome cached = RunWith(u"Y", test.m_sql);
            EXPECT_EQ(test.m_rows, uncached.m_rows);
            EXPECT_EQ(test.m_rows, cached.m_rows);
            EXPECT_EQ(test.m_probed, std::string::npos != cached.m_tree.find("ETCorrelatedProbe")) << cached.m_tree;
            EXPECT_EQ(std::string::npos, uncached.m_tree.find("ETCorrelatedProbe")) << uncached.m_tree;
        }
    }

    TEST_F(CachedSubQueryTest, AnAndInAFilterStopsAtAnUnknownLeftSideWhileNotAndCaseKeepThreeValues)
    {
        // The inner EXISTS never holds, so the middle one reads every order of
        // every customer; the inner one runs (without the cache: one pass over
        // Q each) only for the 7 orders whose customer matches, not for the
        // orders without a customer, which leave the comparison UNKNOWN.
        const Outcome nested = RunWith(u"N", u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K AND "
                                             u"EXISTS (SELECT * FROM Q WHERE Q.ID = O.ID AND Q.AMT > 1000))");
        EXPECT_EQ(std::vector<std::string>{}, nested.m_rows);
        EXPECT_EQ(10 + 7, nested.m_passes) << nested.m_tree;
        // The filter optimizer moves the plain conjuncts and leaves the EXISTS
        // in front of them; the selection asks it last again, so it runs only
        // for the orders of the customer with an amount over 45 (orders 2, 4
        // and 5), not for all ten orders of each customer.
        const Outcome reordered = RunWith(u"N", u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K AND "
                                                u"O.AMT > 45 AND EXISTS (SELECT * FROM Q WHERE Q.ID = O.ID AND "
                                                u"Q.AMT > 1000))");
        EXPECT_EQ(std::vector<std::string>{}, reordered.m_rows);
        EXPECT_EQ(10 + 3, reordered.m_passes) << reordered.m_tree;

        // Orders 8 (AMT 5) and 9 (AMT 95) have no customer: CK = 1 AND AMT > 50
        // is FALSE for 8 and UNKNOWN for 9, so only the three-valued answer
        // tells them apart under NOT.
        struct Case
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
        };
        const Case cases[] = {
            {u"SELECT ID FROM O WHERE CK = 1 AND AMT > 50", {"2"}},
            {u"SELECT ID FROM O WHERE NOT (CK = 1 AND AMT > 50)", {"0", "1", "3", "4", "5", "6", "7", "8"}},
            {u"SELECT ID FROM O WHERE NOT (CK = 12 OR AMT < 10)", {"1", "2", "3", "4", "5", "6"}},
            {u"SELECT ID FROM O WHERE CK = 1 AND AMT > 50 OR ID = 9", {"2", "9"}},
            {u"SELECT CASE WHEN CK = 1 AND AMT > 50 THEN ID END FROM O",
             {"NULL", "NULL", "2", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}},
            {u"SELECT CASE WHEN NOT (CK = 1 AND AMT > 50) THEN ID END FROM O",
             {"0", "1", "NULL", "3", "4", "5", "6", "7", "8", "NULL"}},
            {u"SELECT CASE WHEN NOT (CK = 1 AND EXISTS (SELECT * FROM Q WHERE Q.ID = O.ID AND Q.AMT > 50)) "
             u"THEN ID END FROM O",
             {"0", "1", "NULL", "3", "4", "5", "6", "7", "8", "NULL"}},
            // The NULL group: CK > 1 is UNKNOWN and its count 2 > 1, so the
            // HAVING is UNKNOWN and NOT keeps it out.
            {u"SELECT CK FROM O GROUP BY CK HAVING NOT (CK > 1 AND COUNT(*) > 1) ORDER BY CK", {"1", "2", "7", "12"}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            EXPECT_EQ(test.m_rows, RunWith(u"N", test.m_sql).m_rows);
            EXPECT_EQ(test.m_rows, RunWith(u"Y", test.m_sql).m_rows);
        }
    }

    TEST_F(CachedSubQueryTest, ExistsOverAStarReadsOnlyTheColumnsItsConditionsUse)
    {
        struct Case
        {
            const char16_t* m_sql;
            std::vector<std::string> m_rows;
            /// The columns of O the cache reads, in column order; without it
            /// the plan reads only some of them (EXISTS stops at a match).
            std::vector<std::string> m_read;
        };
        const std::vector<std::string> all = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const Case cases[] = {
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.CK = C.K)", {"1", "2", "4", "7"}, {"CK"}},
            {u"SELECT K FROM C WHERE NOT EXISTS (SELECT O.* FROM O WHERE O.CK = C.K)", {"0", "3", "5", "6", "8", "9"},
             {"CK"}},
            {u"SELECT K FROM C WHERE EXISTS (SELECT DISTINCT * FROM O WHERE O.CK = C.K AND O.AMT > 50)", {"1", "4"},
             {"CK", "AMT"}},
            // Uncorrelated: read once (through the cache) for every outer row.
            {u"SELECT K FROM C WHERE EXISTS (SELECT * FROM O WHERE O.AMT > 90)", all, {"AMT"}},
            {u"SELECT K FROM C WHERE EXISTS (SELECT TOP 1 * FROM O WHERE O.AMT > 100)", {}, {"AMT"}},
            // A select list that is not only stars is kept as it is.
            {u"SELECT K FROM C WHERE EXISTS (SELECT O.NOTE FROM O WHERE O.CK = C.K)", {"1", "2", "4", "7"},
             {"NOTE", "CK"}},
            // An aggregate gives one row even over no rows.
            {u"SELECT K FROM C WHERE EXISTS (SELECT COUNT(*) FROM O WHERE O.CK = C.K AND O.AMT > 1000)", all, {"CK", "AMT"}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            for (const char16_t* caching : {u"N", u"Y"})
            {
                SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(caching)));
                EXPECT_EQ(test.m_rows, RunWith(caching, test.m_sql).m_rows);
                const std::vector<std::string> read = Table("O").ColumnsRead();
                if (u'Y' == *caching)
                {
                    EXPECT_EQ(test.m_read, read);
                }
                else
                {
                    for (const std::string& column : read)
                    {
                        EXPECT_NE(test.m_read.end(), std::find(test.m_read.begin(), test.m_read.end(), column)) << column;
                    }
                }
            }
        }
        // The star is still resolved: a qualifier that names no table is refused.
        EXPECT_ANY_THROW(RunWith(u"Y", u"SELECT K FROM C WHERE EXISTS (SELECT X.* FROM O WHERE O.CK = C.K)"));
    }
}
