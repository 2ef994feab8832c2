// Joins from SQL text: an equality between the two sides makes a hybrid hash
// join whose keys are converted to the comparison's type (the keys of a
// right outer join in left and right order), a text key is kept as its hash
// under the comparison's collation, the join node evaluates the rest of the
// condition (a text equality included, not an integer one), and joins
// without such an equality keep the nested-block join.
#include "ETSqlRunSupport.h"

#include <algorithm>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/ETTreeWalker.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/Results/ETResultFactory.h"

namespace QuarnSqlRunTest
{
namespace
{
    using Rows = std::vector<std::string>;

    /// The marking of needed columns a result factory does before it
    /// materializes: the hash join lays out its stored rows from it.
    struct NeededColumns : ETResultFactory
    {
        using ETResultFactory::SetDataNeededAll;
    };

    class HashJoinFromSqlTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            AddDefaultTables();
            // BIGINT and DOUBLE keys against T's INTEGER one.
            AddTable(u"V", {{u"D", SQL_BIGINT}, {u"F", SQL_DOUBLE}},
                     {{quarn_int64(2), 2.0}, {quarn_int64(3), 3.5}, {quarn_int64(40), 4.0}, {std::monostate(), std::monostate()}});
            AddTable(u"W", {{u"K", SQL_INTEGER}, {u"S", SQL_VARCHAR}},
                     {{quarn_int64(1), std::u16string(u"b")}, {quarn_int64(1), std::u16string(u"a")},
                      {quarn_int64(2), std::u16string(u"a")}});
            // Names of T's, one under T's number.
            AddTable(u"X", {{u"K", SQL_INTEGER}, {u"S", SQL_VARCHAR}},
                     {{quarn_int64(2), std::u16string(u"Bob")}, {quarn_int64(5), std::u16string(u"Gus")},
                      {quarn_int64(3), std::u16string(u"Zed")}});
            // Texts equal but for trailing blanks, or for case; two equal
            // texts far longer than a record of the join's files; Z is a copy of Y.
            const std::u16string longText(6000, u'L');
            for (const char16_t* name : {u"Y", u"Z"})
            {
                AddTable(name, {{u"K", SQL_INTEGER}, {u"S", SQL_VARCHAR}},
                         {{quarn_int64(7), std::u16string(u"Gus  ")}, {quarn_int64(8), std::u16string(u"gus")},
                          {quarn_int64(9), std::u16string(u"Al")}, {quarn_int64(10), std::monostate()},
                          {quarn_int64(11), longText}, {quarn_int64(12), longText},
                          {quarn_int64(13), longText + u"M"}});
            }
        }

        /// The first conditioned join of the tree (kept by the fixture).
        ETConditionedJoin* JoinOf(const char16_t* in_sql)
        {
            AEStatement* statement = Build(in_sql);
            NeededColumns::SetDataNeededAll(statement);
            m_tree = Materialize(statement);
            for (ETTreeWalker walker(static_cast<ETQuery*>(m_tree.Get())->GetRelationalExpr()); walker.HasMore();)
            {
                ETNode* node = walker.GetNext();
                if (ET_NT_CONDITIONED_JOIN == node->GetNodeType())
                {
                    return static_cast<ETConditionedJoin*>(node);
                }
            }
            return nullptr;
        }

        /// The rows of the kept tree, sorted, with its memory reserved as a
        /// result set reserves it.
        Rows RunRows()
        {
            Rows rows = ReservedRows(m_tree.Get());
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// The node type of key 0 of one side of a hash join.
        static ETNodeType KeyNodeType(ETAddColRelation* in_input)
        {
            return static_cast<ETValueList*>(in_input->GetChild(1))->GetChild(0)->GetNodeType();
        }

        AutoPtr<ETStatement> m_tree;
    };

    TEST_F(HashJoinFromSqlTest, EqualityJoinsAreHashJoinsWithBothKeysInTheComparisonsType)
    {
        struct Case
        {
            const char16_t* m_sql;
            ETNodeType m_leftKey;
            ETNodeType m_rightKey;
            Rows m_rows;
        } cases[] = {
            // INTEGER = SMALLINT: the SMALLINT side is converted.
            {u"SELECT T.A, U.C FROM T JOIN U ON T.A = U.C", ET_NT_COLUMN_REF, ET_NT_CONVERT, {"1,1", "3,3"}},
            {u"SELECT T.A, U.C FROM T LEFT OUTER JOIN U ON T.A = U.C", ET_NT_COLUMN_REF, ET_NT_CONVERT,
             {"1,1", "2,NULL", "3,3", "4,NULL", "NULL,NULL"}},
            // The preserved right side is the outer one for the key search;
            // the keys come back in left and right order.
            {u"SELECT T.A, U.C FROM U RIGHT OUTER JOIN T ON U.C = T.A", ET_NT_CONVERT, ET_NT_COLUMN_REF,
             {"1,1", "2,NULL", "3,3", "4,NULL", "NULL,NULL"}},
            {u"SELECT T.A, U.C FROM T FULL OUTER JOIN U ON U.C = T.A", ET_NT_COLUMN_REF, ET_NT_CONVERT,
             {"1,1", "2,NULL", "3,3", "4,NULL", "NULL,NULL", "NULL,NULL"}},
            // INTEGER = BIGINT: the INTEGER side is converted.
            {u"SELECT T.A, V.D FROM T JOIN V ON T.A = V.D", ET_NT_CONVERT, ET_NT_COLUMN_REF, {"2,2", "3,3"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            ETConditionedJoin* join = JoinOf(c.m_sql);
            ASSERT_NE(nullptr, join);
            HybridHashJoinAlgorithm* hash = dynamic_cast<HybridHashJoinAlgorithm*>(join->GetAlgorithm());
            ASSERT_NE(nullptr, hash);
            EXPECT_EQ("ETConditionedJoin (HybridHashJoinAlgorithm)", QuarnAETreeTest::Narrow(join->GetLogString()));
            EXPECT_EQ(c.m_leftKey, KeyNodeType(hash->GetLeftInput()));
            EXPECT_EQ(c.m_rightKey, KeyNodeType(hash->GetRightInput()));
            const Support::SqlTypeMetadata* leftKey =
                hash->GetLeftInput()->GetColumn(hash->GetProperty().leftKeyColumns[0])->GetMetadata();
            const Support::SqlTypeMetadata* rightKey =
                hash->GetRightInput()->GetColumn(hash->GetProperty().rightKeyColumns[0])->GetMetadata();
            EXPECT_EQ(leftKey->GetSqlType(), rightKey->GetSqlType());
            // The join matches integer keys exactly: the node compares nothing again.
            ASSERT_NE(nullptr, join->GetCondition());
            EXPECT_EQ(ET_NT_BOOLEAN_TRUE, join->GetCondition()->GetNodeType());
            EXPECT_EQ(c.m_rows, RunRows());
        }
    }

    TEST_F(HashJoinFromSqlTest, TheRestOfTheConditionDecidesAmongThePairsOfEqualKeys)
    {
        struct Case
        {
            const char16_t* m_sql;
            Rows m_rows;
        } cases[] = {
            {u"SELECT T.A, U.C FROM T JOIN U ON T.A = U.C AND T.A + U.C > 2", {"3,3"}},
            // A pair of equal keys that fails the rest leaves an unmatched
            // row of the preserved side, never a lost one.
            {u"SELECT T.A, U.C FROM T LEFT OUTER JOIN U ON T.A = U.C AND T.A + U.C > 2",
             {"1,NULL", "2,NULL", "3,3", "4,NULL", "NULL,NULL"}},
            {u"SELECT T.A, U.C FROM T FULL OUTER JOIN U ON T.A = U.C AND T.A + U.C > 2",
             {"1,NULL", "2,NULL", "3,3", "4,NULL", "NULL,1", "NULL,NULL", "NULL,NULL"}},
            {u"SELECT T.A, U.C FROM T JOIN U ON T.A = U.C AND T.B <> 'Gus'", {"1,1"}},
            // Two candidates of one key, the first failing the rest: the
            // preserved row keeps its values with the one that passes.
            {u"SELECT T.A, W.S FROM T LEFT OUTER JOIN W ON T.A = W.K AND W.S = 'a'",
             {"1,a", "2,a", "3,NULL", "4,NULL", "NULL,NULL"}},
            {u"SELECT T.A, W.S FROM W RIGHT OUTER JOIN T ON W.K = T.A AND W.S = 'b'",
             {"1,b", "2,NULL", "3,NULL", "4,NULL", "NULL,NULL"}},
            // A text equality beside the integer key: both are keys, and
            // the condition still decides.
            {u"SELECT T.A, X.K FROM T LEFT OUTER JOIN X ON T.A = X.K AND T.B = X.S",
             {"1,NULL", "2,2", "3,NULL", "4,NULL", "NULL,NULL"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            ETConditionedJoin* join = JoinOf(c.m_sql);
            ASSERT_NE(nullptr, join);
            EXPECT_NE(nullptr, dynamic_cast<HybridHashJoinAlgorithm*>(join->GetAlgorithm()));
            EXPECT_NE(nullptr, join->GetCondition());
            EXPECT_EQ(c.m_rows, RunRows());
        }
    }

    TEST_F(HashJoinFromSqlTest, JoinsWithoutAnEqualityOfTheTwoSidesKeepTheNestedBlockJoin)
    {
        struct Case
        {
            const char16_t* m_sql;
            Rows m_rows;
        } cases[] = {
            {u"SELECT T.A, U.C FROM T JOIN U ON T.A < U.C", {"1,3", "2,3"}},
            {u"SELECT T.A, U.C FROM T LEFT OUTER JOIN U ON T.A = U.C OR T.B = 'Al'",
             {"1,1", "2,NULL", "3,3", "4,NULL", "NULL,1", "NULL,3", "NULL,NULL"}},
            // No hash of approximate numbers: 2 and 4 equal 2.0 and 4.0.
            {u"SELECT T.A, V.F FROM T JOIN V ON T.A = V.F", {"2,2", "4,4"}},
            // Both sides in one operand: no key.
            {u"SELECT T.A, U.C FROM T JOIN U ON T.A + U.C = 4", {"1,3", "3,1"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            ETConditionedJoin* join = JoinOf(c.m_sql);
            ASSERT_NE(nullptr, join);
            EXPECT_NE(nullptr, dynamic_cast<NBJoinAlgorithm*>(join->GetAlgorithm()));
            EXPECT_EQ("ETConditionedJoin", QuarnAETreeTest::Narrow(join->GetLogString()));
            EXPECT_EQ(c.m_rows, RunRows());
        }
    }
    TEST_F(HashJoinFromSqlTest, TextKeysAreHashedUnderTheirCollationAndTheEqualityDecidesAmongEqualHashes)
    {
        // Each join against the same one whose condition has no key (an OR
        // of a false conjunct), which the nested-block join runs.
        const char16_t* cases[] = {
            u"SELECT T.A, X.K FROM T LEFT OUTER JOIN X ON T.B = X.S",
            u"SELECT T.A, Y.K FROM T JOIN Y ON T.B = Y.S",
            u"SELECT T.A, Y.K FROM T FULL OUTER JOIN Y ON Y.S = T.B",
            u"SELECT Z.K, Y.K FROM Z JOIN Y ON Z.S = Y.S",
            u"SELECT Z.K, Y.K FROM Z RIGHT OUTER JOIN Y ON Z.S = Y.S AND Z.K < Y.K",
            u"SELECT T.A, Y.K FROM T JOIN Y ON T.B = Y.S AND T.A + 4 = Y.K",
        };
        for (const char16_t* sql : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            const std::u16string plain = std::u16string(sql) + u" OR 1 = 0";
            ETConditionedJoin* nested = JoinOf(plain.c_str());
            ASSERT_NE(nullptr, nested);
            ASSERT_NE(nullptr, dynamic_cast<NBJoinAlgorithm*>(nested->GetAlgorithm()));
            const Rows expected = RunRows();
            ASSERT_FALSE(expected.empty());
            ETConditionedJoin* join = JoinOf(sql);
            ASSERT_NE(nullptr, join);
            HybridHashJoinAlgorithm* hash = dynamic_cast<HybridHashJoinAlgorithm*>(join->GetAlgorithm());
            ASSERT_NE(nullptr, hash);
            // The text key is its hash on both sides; the condition holds the equality.
            const HHJoinProperty& property = hash->GetProperty();
            int hashedKeys = 0;
            for (quarn_uint16 k = 0; k < property.leftKeyColumns.size(); ++k)
            {
                auto keyNode = [k](ETAddColRelation* in_input) {
                    return static_cast<ETValueList*>(in_input->GetChild(1))->GetChild(k)->GetNodeType();
                };
                if (ET_NT_SCALAR_FN != keyNode(hash->GetLeftInput()))
                {
                    continue;
                }
                ++hashedKeys;
                EXPECT_EQ(ET_NT_SCALAR_FN, keyNode(hash->GetRightInput()));
                for (ETAddColRelation* input : {hash->GetLeftInput(), hash->GetRightInput()})
                {
                    const std::vector<quarn_uint16>& columns =
                        (input == hash->GetLeftInput()) ? property.leftKeyColumns : property.rightKeyColumns;
                    EXPECT_EQ(SQL_BIGINT, input->GetColumn(columns[k])->GetMetadata()->GetSqlType());
                }
            }
            EXPECT_EQ(1, hashedKeys);
            ASSERT_NE(nullptr, join->GetCondition());
            EXPECT_NE(ET_NT_BOOLEAN_TRUE, join->GetCondition()->GetNodeType());
            EXPECT_EQ(expected, RunRows());
        }
    }
}
}
