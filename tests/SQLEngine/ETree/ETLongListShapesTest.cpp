// The results of the text shapes that generated SQL makes long: GROUP BY and
// ORDER BY lists with repeated items, select lists of aggregates, alike and
// not, references to the columns of a wide table, chains of joins and UNION
// ALL chains of NULLs or markers. Each holds at a size small enough to check by hand, so
// that a cheaper way of building them answers what the plain way did.
#include "ETSqlRunSupport.h"

#include "DSI/Core/IColumns.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"
#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <vector>

namespace QuarnSqlRunTest::LongListShapes
{
namespace
{
    struct NeededColumns : ETResultFactory
    {
        using ETResultFactory::SetDataNeededAll;
    };

    class LongListShapesTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            SetUpTestSuite();
            AddDefaultTables();
        }
        void TearDown() override { TearDownTestSuite(); }

        /// Every row, its columns marked needed and its memory reserved as a
        /// result set does (the hash joins lay out their rows from both).
        std::vector<std::string> Rows(const std::string& in_sql) { return Rows(std::u16string(in_sql.begin(), in_sql.end())); }

        std::vector<std::string> Rows(const std::u16string& in_sql)
        {
            AEStatement* statement = Build(in_sql.c_str());
            NeededColumns::SetDataNeededAll(statement);
            AutoPtr<ETStatement> tree = Materialize(statement);
            return ReservedRows(tree.Get());
        }

        /// SELECT * over J0 and in_joins inner joins on A, each table to the one before.
        static std::string JoinChain(int in_joins)
        {
            std::string chain = "SELECT * FROM J0";
            for (int k = 1; k <= in_joins; ++k)
            {
                chain += " JOIN J" + std::to_string(k) + " ON J" + std::to_string(k - 1) + ".A = J" +
                         std::to_string(k) + ".A";
            }
            return chain;
        }

        /// The rows of that chain over copies of the default table, by A.
        static std::vector<std::string> ChainRows(int in_joins)
        {
            std::vector<std::string> rows;
            for (const char* table : {"1,Gina", "2,Bob", "3,Gus", "4,NULL"})
            {
                std::string row = table;
                for (int i = 0; i < in_joins; ++i)
                {
                    row += std::string(",") + table;
                }
                rows.push_back(row);
            }
            return rows;
        }

        /// The SQL type of each column of the prepared text's result.
        std::vector<quarn_int16> ColumnTypes(const std::string& in_sql)
        {
            const std::u16string wide(in_sql.begin(), in_sql.end());
            AEStatement* statement = Build(wide.c_str());
            AutoPtr<ETResultFactory> factory = ETResultFactoryHelper::CreateResultFactory(statement, m_executor.Get());
            AutoPtr<DSI::IColumns> columns = factory->CreatePreparedResultMetadata();
            std::vector<quarn_int16> types;
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                types.push_back(columns->GetColumn(i)->GetMetadata()->GetSqlType());
            }
            return types;
        }

        /// The number of entries (groupings and aggregate functions) of the
        /// built text's one aggregation.
        quarn_uint32 AggregationEntries(const std::string& in_sql)
        {
            const std::u16string wide(in_sql.begin(), in_sql.end());
            AEStatement* statement = Build(wide.c_str());
            for (AETreeWalker walker(statement); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                if (AE_NT_RX_AGGREGATE == node->GetNodeType())
                {
                    const AEAggregate* aggregate = static_cast<const AEAggregate*>(node);
                    return aggregate->GetAggregateList()->GetChildCount();
                }
            }
            ADD_FAILURE() << "no aggregation in " << in_sql;
            return 0;
        }

        /// The message key of the error building and running the text, or
        /// its rows joined when it runs.
        std::string ErrorKey(const std::u16string& in_sql)
        {
            try
            {
                std::string rows;
                for (const std::string& row : Rows(in_sql))
                {
                    rows += row + ";";
                }
                return "ran: " + rows;
            }
            catch (const Support::ErrorException& e)
            {
                return e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
            }
        }
    };

    TEST_F(LongListShapesTest, GroupingListsWithRepeatedItemsMakeTheGroupsOfTheirDistinctItems)
    {
        // T: A 1, 2, 3, 4, NULL; B Gina, Bob, Gus, NULL, Al.
        const struct
        {
            const char* m_sql;
            std::vector<std::string> m_rows;
        } cases[] = {
            // A repeated expression groups as it does once, written the
            // same or spaced and cased otherwise.
            {"SELECT A + 1, COUNT(*) FROM T GROUP BY A + 1, A + 1 ORDER BY 1",
             {"NULL,1", "2,1", "3,1", "4,1", "5,1"}},
            {"SELECT a+1, COUNT(*) FROM T GROUP BY A + 1, a+1, (A + 1) ORDER BY 1",
             {"NULL,1", "2,1", "3,1", "4,1", "5,1"}},
            // ABS(A - 2): 1 for A 1 and 3, 0, 2, NULL.
            {"SELECT ABS(A - 2), COUNT(*) FROM T GROUP BY ABS(A - 2), ABS(A - 2), ABS(A - 2) ORDER BY 1",
             {"NULL,1", "0,1", "1,2", "2,1"}},
            {"SELECT ABS(A - 2), CASE WHEN B IS NULL THEN 'n' ELSE 'v' END, COUNT(*) FROM T "
             "GROUP BY ABS(A - 2), CASE WHEN B IS NULL THEN 'n' ELSE 'v' END, ABS(A - 2), "
             "CASE WHEN B IS NULL THEN 'n' ELSE 'v' END ORDER BY 1, 2",
             {"NULL,v,1", "0,v,1", "1,v,2", "2,n,1"}},
            // Items alike in all but a constant or an operand's order are
            // groupings of their own.
            {"SELECT ABS(A - 2), ABS(A - 1), COUNT(*) FROM T GROUP BY ABS(A - 2), ABS(A - 1), ABS(A - 2) ORDER BY 2",
             {"NULL,NULL,1", "1,0,1", "0,1,1", "1,2,1", "2,3,1"}},
            {"SELECT COUNT(*) FROM T GROUP BY A + 1, A + 2, 1 + A, A + 1, B", {"1", "1", "1", "1", "1"}},
            // Equivalent but not written alike: operands of a commuting
            // operator crossed, a mirrored comparison, an exponent's case.
            {"SELECT 2 + ABS(A - 2), COUNT(*) FROM T GROUP BY ABS(A - 2) + 2 ORDER BY 1",
             {"NULL,1", "2,1", "3,2", "4,1"}},
            {"SELECT CASE WHEN 2 < A THEN 'hi' ELSE 'lo' END, COUNT(*) FROM T "
             "GROUP BY CASE WHEN A > 2 THEN 'hi' ELSE 'lo' END ORDER BY 1",
             {"hi,2", "lo,3"}},
            {"SELECT A * 1E0, COUNT(*) FROM T GROUP BY A * 1e0 ORDER BY 1", {"NULL,1", "1,1", "2,1", "3,1", "4,1"}},
            // A select item that is one of the repeated groupings.
            {"SELECT ABS(A - 2) AS h, SUM(A) FROM T GROUP BY ABS(A - 2), ABS(A - 2) HAVING SUM(A) > 1 ORDER BY h",
             {"0,2", "1,4", "2,4"}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            EXPECT_EQ(c.m_rows, Rows(c.m_sql));
        }
    }

    TEST_F(LongListShapesTest, SortListsWithRepeatedItemsSortByTheFirstOfEach)
    {
        const struct
        {
            const char* m_sql;
            std::vector<std::string> m_rows;
        } cases[] = {
            // A key repeated (by expression, position or alias) adds nothing;
            // a later key of the other direction does not turn the first.
            {"SELECT A FROM T ORDER BY A DESC, A ASC, A", {"4", "3", "2", "1", "NULL"}},
            {"SELECT A, B FROM T ORDER BY ABS(A - 2), B, ABS(A - 2) DESC, 2",
             {"NULL,Al", "2,Bob", "1,Gina", "3,Gus", "4,NULL"}},
            {"SELECT A AS x, B FROM T ORDER BY x DESC, A, 1, x", {"4,NULL", "3,Gus", "2,Bob", "1,Gina", "NULL,Al"}},
            {"SELECT B FROM T ORDER BY A + 1 DESC, A + 1, 1 + A", {"NULL", "Gus", "Bob", "Gina", "Al"}},
            // A key that is a select item written otherwise is that item,
            // as DISTINCT requires.
            {"SELECT DISTINCT 2 + ABS(A - 2) AS k FROM T ORDER BY ABS(A - 2) + 2 DESC", {"4", "3", "2", "NULL"}},
            {"SELECT DISTINCT A * 1E0 FROM T ORDER BY A * 1e0 DESC", {"4", "3", "2", "1", "NULL"}},
            // Keys alike but for a constant are keys of their own: A 1 and 3
            // tie on the first and part on the second.
            {"SELECT A FROM T WHERE A IS NOT NULL ORDER BY ABS(A - 2), ABS(A - 1) DESC, ABS(A - 2) DESC",
             {"2", "3", "1", "4"}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            EXPECT_EQ(c.m_rows, Rows(c.m_sql));
        }
    }

    TEST_F(LongListShapesTest, EqualAggregatesShareOneEntryAndAggregatesThatDifferDoNot)
    {
        // ABS(A - 2) is 1, 0, 1, 2 and NULL: its DISTINCT values differ from
        // its values, and its count from the count of rows.
        struct Case
        {
            std::string m_sql;
            std::vector<std::string> m_rows;
            quarn_uint32 m_entries;
        };
        const std::vector<Case> cases = {
            // The function, the set quantifier or the argument differ.
            {"SELECT SUM(ABS(A - 2)), SUM(DISTINCT ABS(A - 2)), AVG(ABS(A - 2)), MAX(ABS(A - 2)), MIN(ABS(A - 2)) "
             "FROM T",
             {"4,3,1,2,0"},
             5},
            {"SELECT COUNT(*), COUNT(ABS(A - 2)), COUNT(DISTINCT ABS(A - 2)), COUNT(A), COUNT(B) FROM T",
             {"5,4,3,4,4"},
             5},
            {"SELECT SUM(A + 1), SUM(A + 2), SUM(1 + A), SUM(A - 1) FROM T", {"14,18,14,6"}, 3},
            // The same aggregate twice, also written otherwise, and again in
            // HAVING and ORDER BY.
            {"SELECT COUNT(*), COUNT(*), SUM(A), SUM(A), SUM(DISTINCT A), SUM(ALL A) FROM T", {"5,5,10,10,10,10"}, 3},
            {"SELECT B, SUM(A) FROM T GROUP BY B HAVING SUM(A) > 1 ORDER BY SUM(A)",
             {"Bob,2", "Gus,3", "NULL,4"},
             2},
            // An aggregate only HAVING or ORDER BY names is an entry of its own.
            {"SELECT B FROM T GROUP BY B HAVING COUNT(A) = 1 ORDER BY MAX(A) DESC", {"NULL", "Gus", "Bob", "Gina"}, 3},
            {"SELECT B, SUM(A) FROM T GROUP BY B HAVING SUM(DISTINCT A) > 1 ORDER BY COUNT(*), SUM(A) DESC",
             {"NULL,4", "Gus,3", "Bob,2"},
             4},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            EXPECT_EQ(c.m_rows, Rows(c.m_sql));
            EXPECT_EQ(c.m_entries, AggregationEntries(c.m_sql));
        }
    }

    TEST_F(LongListShapesTest, TheColumnsOfAWideTableAreFoundByNameAsThoseOfANarrowOne)
    {
        // W: C1 to C40, and beside them names of another case, with a
        // character past ASCII, and one two columns share but for case.
        std::vector<ColumnSpec> columns;
        Row row;
        for (int i = 1; i <= 40; ++i)
        {
            const std::string name = "C" + std::to_string(i);
            columns.push_back({std::u16string(name.begin(), name.end()), SQL_INTEGER});
            row.emplace_back(quarn_int64(i));
        }
        for (const std::u16string& name : {std::u16string(u"MiXed"), std::u16string(u"Stra\u00dfe"),
                                           std::u16string(u"\u00c9t\u00e9"), std::u16string(u"dup"),
                                           std::u16string(u"DUP")})
        {
            columns.push_back({name, SQL_INTEGER});
            row.emplace_back(static_cast<quarn_int64>(columns.size()));
        }
        AddTable(u"W", columns, {row});
        struct Case
        {
            std::u16string m_sql;
            std::string m_answer;
        };
        const std::vector<Case> cases = {
            {u"SELECT C1, c40, W.C7, MAX(C2) FROM W GROUP BY C1, c40, W.C7", "ran: 1,40,7,2;"},
            {u"SELECT mixed, MIXED, \"MiXed\" FROM W", "ran: 41,41,41;"},
            // A name past ASCII folds in full: the sharp s is ss, the accented
            // capital its small letter.
            {u"SELECT strasse, STRASSE, \"Stra\u00dfe\", \u00e9t\u00e9, \u00c9T\u00c9 FROM W", "ran: 42,42,42,43,43;"},
            {u"SELECT dup FROM W", "NonUniqueColRef"},
            {u"SELECT C41 FROM W", "ColumnNotFound"},
            {u"SELECT W.C41 FROM W", "MultiPartColNameNotBound"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql.c_str())));
            EXPECT_EQ(c.m_answer, ErrorKey(c.m_sql));
        }
    }

    TEST_F(LongListShapesTest, AChainOfJoinsGivesTheRowsEveryConditionKeeps)
    {
        // Inner joins on A keep the four rows of A 1-4 whole; a LEFT JOIN
        // at the end keeps the NULL row of J0 too.
        const int joins = 40;
        AddCopiesOfDefaultTable("J", joins + 1);
        std::string inner = "SELECT J0.A, J" + std::to_string(joins) + ".B FROM J0";
        std::string left = "SELECT J0.A, J1.B, COUNT(*) FROM J0";
        for (int k = 1; k <= joins; ++k)
        {
            const std::string on = " ON J" + std::to_string(k - 1) + ".A = J" + std::to_string(k) + ".A";
            inner += " JOIN J" + std::to_string(k) + on;
            if (k < joins)
            {
                left += " JOIN J" + std::to_string(k) + on;
            }
        }
        EXPECT_EQ((std::vector<std::string>{"1,Gina", "2,Bob", "3,Gus", "4,NULL"}), Rows(inner + " ORDER BY 1"));
        // Every column of every table, in order.
        const std::vector<std::string> all = Rows("SELECT * FROM J0 JOIN J1 ON J0.A = J1.A JOIN J2 ON J1.A = J2.A "
                                                  "WHERE J2.A > 2 ORDER BY J0.A");
        EXPECT_EQ((std::vector<std::string>{"3,Gus,3,Gus,3,Gus", "4,NULL,4,NULL,4,NULL"}), all);
        EXPECT_EQ((std::vector<std::string>{"1,Gina,1", "2,Bob,1", "3,Gus,1", "4,NULL,1"}),
                  Rows(left + " GROUP BY J0.A, J1.B ORDER BY 1"));
        EXPECT_EQ((std::vector<std::string>{"NULL,NULL", "1,Gina", "2,Bob", "3,Gus", "4,NULL"}),
                  Rows("SELECT J0.A, J2.B FROM J0 LEFT JOIN J1 ON J0.A = J1.A LEFT JOIN J2 ON J1.A = J2.A ORDER BY 1"));
        // Inputs whose columns are worked out (a derived table's
        // expressions), on both sides of the joins.
        EXPECT_EQ((std::vector<std::string>{"2,Gina,3,Gina", "3,Bob,4,Bob", "4,Gus,5,Gus"}),
                  Rows("SELECT x.k, x.n, y.k, y.n FROM (SELECT A + 1 AS k, J1.B AS n FROM J1) x "
                       "JOIN (SELECT A + 2 AS k, J3.B AS n FROM J3) y ON x.k + 1 = y.k "
                       "JOIN J4 ON x.k = J4.A ORDER BY 1"));
    }

    TEST_F(LongListShapesTest, EveryColumnOfAChainOfJoinsComesFromItsOwnTable)
    {
        // SELECT * over a long chain reads each column through every join
        // above its table; a join whose right operand is a join, one whose
        // left operand is a derived table over joins, and outer joins that
        // pad with NULLs in the middle of the chain each start or break the
        // chain's run of joins, and their columns must still land in order.
        const int joins = 300;
        AddCopiesOfDefaultTable("J", joins + 1);
        EXPECT_EQ(ChainRows(joins), Rows(JoinChain(joins) + " ORDER BY J0.A"));

        struct Case
        {
            std::string m_sql;
            std::vector<std::string> m_rows;
        };
        const std::vector<Case> cases = {
            {"SELECT * FROM J0 JOIN J1 ON J0.A = J1.A JOIN (J2 JOIN J3 ON J2.A = J3.A + 1) ON J1.A = J2.A "
             "JOIN J4 ON J3.A = J4.A WHERE J0.A > 2 ORDER BY J0.A",
             {"3,Gus,3,Gus,3,Gus,2,Bob,2,Bob", "4,NULL,4,NULL,4,NULL,3,Gus,3,Gus"}},
            {"SELECT * FROM (SELECT J1.A, J2.B FROM J1 JOIN J2 ON J1.A = J2.A + 1) x "
             "JOIN J3 ON x.A = J3.A JOIN J4 ON J3.A = J4.A + 2 ORDER BY x.A",
             {"3,Bob,3,Gus,1,Gina", "4,Gus,4,NULL,2,Bob"}},
            {"SELECT * FROM J0 LEFT JOIN J1 ON J0.A = J1.A + 2 LEFT JOIN J2 ON J0.A = J2.A "
             "JOIN J3 ON J2.A = J3.A - 1 ORDER BY J0.A",
             {"1,Gina,NULL,NULL,1,Gina,2,Bob", "2,Bob,NULL,NULL,2,Bob,3,Gus", "3,Gus,1,Gina,3,Gus,4,NULL"}},
            // Conditions of tables apart in the chain, one over the padded
            // side of an outer join below them.
            {"SELECT J0.A, J2.A, J3.A FROM J0 JOIN J1 ON J0.A = J1.A LEFT JOIN J2 ON J1.A = J2.A + 1 "
             "JOIN J3 ON J1.A = J3.A WHERE J0.A + J3.A > 5 OR J2.A IS NULL ORDER BY 1",
             {"1,NULL,1", "3,2,3", "4,3,4"}},
            {"SELECT * FROM J0 RIGHT JOIN J1 ON J0.A = J1.A - 3 JOIN J2 ON J1.A = J2.A ORDER BY J1.A",
             {"NULL,NULL,1,Gina,1,Gina", "NULL,NULL,2,Bob,2,Bob", "NULL,NULL,3,Gus,3,Gus", "1,Gina,4,NULL,4,NULL"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_sql);
            EXPECT_EQ(c.m_rows, Rows(c.m_sql));
        }
    }

    TEST_F(LongListShapesTest, AChainOfNineHundredJoinsRunsUnderTheDefaultMemoryLimit)
    {
        // Each hash join of the chain lays its blocks out for the widest row
        // below it; what every join holds before it has a row must not add
        // up past the process's default 1 GiB, which refused this chain.
        const int joins = 900;
        AddCopiesOfDefaultTable("J", joins + 1);
        EXPECT_EQ(ChainRows(joins), Rows(JoinChain(joins) + " ORDER BY J0.A"));
    }

    TEST_F(LongListShapesTest, UnionAllChainsOfNullsOrMarkersKeepTheirTypesAndRows)
    {
        const auto chain = [](const std::string& in_first, const std::string& in_item, int in_branches) {
            std::string sql = "SELECT " + in_first;
            for (int k = 1; k < in_branches; ++k)
            {
                sql += " UNION ALL SELECT " + in_item;
            }
            return sql;
        };
        const std::vector<std::string> nulls(300, "NULL");
        EXPECT_EQ(nulls, Rows(chain("NULL", "NULL", 300)));
        EXPECT_EQ((std::vector<std::string>{"NULL,NULL", "NULL,NULL", "NULL,NULL"}), Rows(chain("NULL, NULL", "NULL, NULL", 3)));
        // A chain all of NULLs has the type a pair of them has; one value
        // among them gives every NULL its type, wherever it stands.
        EXPECT_EQ(ColumnTypes(chain("NULL", "NULL", 2)), ColumnTypes(chain("NULL", "NULL", 300)));
        const std::vector<quarn_int16> one = ColumnTypes("SELECT 1");
        EXPECT_EQ(one, ColumnTypes(chain("1", "NULL", 300)));
        EXPECT_EQ(one, ColumnTypes(chain("NULL", "NULL", 299) + " UNION ALL SELECT 1"));
        std::vector<std::string> lastOne(299, "NULL");
        lastOne.push_back("1");
        EXPECT_EQ(lastOne, Rows(chain("NULL", "NULL", 299) + " UNION ALL SELECT 1"));
        // Markers alone stand as one marker alone does; beside a value they
        // take its type.
        EXPECT_EQ(ColumnTypes("SELECT ?"), ColumnTypes(chain("?", "?", 300)));
        EXPECT_EQ(std::vector<quarn_int16>{SQL_INTEGER}, ColumnTypes(chain("A FROM T", "?", 300)));
        EXPECT_EQ((std::vector<quarn_int16>{SQL_INTEGER, SQL_INTEGER}),
                  ColumnTypes(chain("?, NULL", "?, NULL", 300) + " UNION ALL SELECT A, A FROM T"));
    }
}
}
