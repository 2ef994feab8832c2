// UNPIVOT from SQL text through the materializer: measures converted to the
// type the groups share, labels of their own converted to the unpivot
// column's type or made of the column names, INCLUDE NULLS, grouping and
// sorting over the result; EXCEPT and INTERSECT refused when prepared.
#include "ETSqlRunSupport.h"

#include <algorithm>

#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/ETTreeWalker.h"
#include "SQLEngine/ETree/Relational/ETUnpivot.h"
#include "ETreeTestSupport.h"

namespace QuarnSqlRunTest
{
namespace
{
    class ETUnpivotMaterializerTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            // (k, q1, q2, q3): q3 is BIGINT, so a measure over all three is BIGINT.
            AddTable(u"Q", {{u"k", SQL_INTEGER}, {u"q1", SQL_INTEGER}, {u"q2", SQL_INTEGER}, {u"q3", SQL_BIGINT}},
                     {{quarn_int64(1), quarn_int64(10), quarn_int64(11), quarn_int64(12)},
                      {quarn_int64(2), quarn_int64(20), std::monostate(), quarn_int64(22)},
                      {quarn_int64(3), std::monostate(), std::monostate(), std::monostate()}});
        }

        /// The node types of the tree under the query root, in walk order.
        static std::vector<ETNodeType> NodeTypes(ETStatement* in_statement)
        {
            std::vector<ETNodeType> types;
            for (ETTreeWalker walker(static_cast<ETQuery*>(in_statement)->GetRelationalExpr()); walker.HasMore();)
            {
                types.push_back(walker.GetNext()->GetNodeType());
            }
            return types;
        }

        static bool Has(const std::vector<ETNodeType>& in_types, ETNodeType in_type)
        {
            return in_types.end() != std::find(in_types.begin(), in_types.end(), in_type);
        }
    };

    TEST_F(ETUnpivotMaterializerTest, MeasuresTakeTheGroupsCommonTypeAndNullsGoUnlessIncluded)
    {
        const char16_t* excluded = u"SELECT * FROM Q UNPIVOT (amount FOR quarter IN (q1, q2, q3)) u";
        AutoPtr<ETStatement> tree = Materialize(Build(excluded));
        const std::vector<ETNodeType> types = NodeTypes(tree.Get());
        EXPECT_TRUE(Has(types, ET_NT_UNPIVOT));
        EXPECT_TRUE(Has(types, ET_NT_RELATIONAL_CONVERT)) << "INTEGER groups read into the BIGINT measure";
        EXPECT_EQ(SQL_BIGINT,
                  static_cast<ETQuery*>(tree.Get())->GetRelationalExpr()->GetColumn(1)->GetMetadata()->GetSqlType());

        EXPECT_EQ((std::vector<std::string>{"1,10,q1", "1,11,q2", "1,12,q3", "2,20,q1", "2,22,q3"}), RunRows(excluded));
        EXPECT_EQ((std::vector<std::string>{"1,10,q1", "1,11,q2", "1,12,q3", "2,20,q1", "2,NULL,q2", "2,22,q3",
                                            "3,NULL,q1", "3,NULL,q2", "3,NULL,q3"}),
                  RunRows(u"SELECT * FROM Q UNPIVOT INCLUDE NULLS (amount FOR quarter IN (q1, q2, q3)) u"));
        // Groups of one type need no conversion.
        AutoPtr<ETStatement> plain = Materialize(Build(u"SELECT * FROM Q UNPIVOT (amount FOR quarter IN (q1, q2)) u"));
        EXPECT_FALSE(Has(NodeTypes(plain.Get()), ET_NT_RELATIONAL_CONVERT));
    }

    TEST_F(ETUnpivotMaterializerTest, GroupsLabelTheirRowsWithTheirOwnValuesOrTheirColumnNames)
    {
        EXPECT_EQ((std::vector<std::string>{"1,10,11,H1", "1,12,12,q3_q3", "2,22,22,q3_q3"}),
                  RunRows(u"SELECT * FROM Q UNPIVOT ((m1, m2) FOR u IN ((q1, q2) AS 'H1', (q3, q3))) x"));
        // q3 is named by no group: it passes through.
        EXPECT_EQ((std::vector<std::string>{"1,12,10,1", "1,12,11,2", "2,22,20,1"}),
                  RunRows(u"SELECT * FROM Q UNPIVOT (m FOR u IN (q1 AS 1, q2 AS 2)) x"));
    }

    TEST_F(ETUnpivotMaterializerTest, GroupingOverTheResultReadsTheUnpivotsColumnTypes)
    {
        // Column 2 of the result is the label; column 2 of the operand is q2,
        // an INTEGER. The aggregation takes its key type from the unpivot.
        std::vector<std::string> sums =
            RunRows(u"SELECT u, SUM(m) FROM Q UNPIVOT (m FOR u IN (q1, q2, q3)) x GROUP BY u");
        std::sort(sums.begin(), sums.end());
        EXPECT_EQ((std::vector<std::string>{"q1,30", "q2,11", "q3,34"}), sums);
    }

    TEST_F(ETUnpivotMaterializerTest, SortingByTheLabelKeepsEachLongMeasureWithItsGroup)
    {
        AddTable(u"B", {{u"k", SQL_INTEGER}, {u"b1", SQL_LONGVARBINARY}, {u"b2", SQL_LONGVARBINARY}},
                 {{quarn_int64(1), std::string(300, 'a'), std::string(400, 'b')},
                  {quarn_int64(2), std::string(500, 'c'), std::string(600, 'd')}});
        EXPECT_EQ((std::vector<std::string>{"1,b1,#300", "2,b1,#500", "1,b2,#400", "2,b2,#600"}),
                  RunRows(u"SELECT k, u, m FROM B UNPIVOT (m FOR u IN (b1, b2)) x ORDER BY u, k"));
    }

    TEST_F(ETUnpivotMaterializerTest, ExceptAndIntersectAreRefusedWhenPreparedNamingTheOperator)
    {
        AddDefaultTables();
        const struct
        {
            const char16_t* m_sql;
            const char* m_word;
        } cases[] = {{u"SELECT A FROM T EXCEPT SELECT C FROM U", "EXCEPT"},
                     {u"SELECT A FROM T INTERSECT SELECT C FROM U", "INTERSECT"}};
        for (const auto& c : cases)
        {
            std::string key;
            std::string message;
            try
            {
                Build(c.m_sql);
            }
            catch (const Support::ErrorException& e)
            {
                key = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
                for (const quarn_wstring& text : e.GetParameterTexts())
                {
                    message += text.GetAsAnsiString(Support::ENC_UTF8);
                }
            }
            EXPECT_EQ("SetOperationNotSupported", key);
            EXPECT_EQ(c.m_word, message);
        }
    }
}
}
