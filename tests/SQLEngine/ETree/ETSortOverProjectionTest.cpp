// A sort over a select list that is not its input's column list: "*, *"
// over a join has twice the join's columns, and a list picks its columns in
// any order; the sort's columns are the list's, whose data the projection
// tells its own tables it needs.
#include "ETSqlRunSupport.h"

#include "SQLEngine/Results/ETResultFactory.h"
#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <vector>

// A namespace of their own: the unity batch holds other tests with helpers
// of the same names.
namespace QuarnSqlRunTest::SortOverProjection
{
namespace
{
    struct NeededColumns : ETResultFactory
    {
        using ETResultFactory::SetDataNeededAll;
    };

    class SortOverProjectionTest : public SqlRunFixture
    {
    protected:
        void SetUp() override { AddDefaultTables(); }

        /// Every row of the text's query in the order it gives them, run as
        /// a result set runs it: the columns the tables read marked, the
        /// memory reserved.
        std::vector<std::string> OrderedRows(const char16_t* in_sql)
        {
            AEStatement* statement = Build(in_sql);
            NeededColumns::SetDataNeededAll(statement);
            AutoPtr<ETStatement> tree = Materialize(statement);
            return ReservedRows(tree.Get());
        }
    };

    /// T's rows (A, B) by A and U's (C) by C, NULLs first, each pair as the
    /// row of "*, *" over T CROSS JOIN U, in_byC putting C before A.
    std::vector<std::string> StarTwiceRows(bool in_byC)
    {
        const std::vector<std::string> t = {"NULL,Al", "1,Gina", "2,Bob", "3,Gus", "4,NULL"};
        const std::vector<std::string> u = {"NULL", "1", "3"};
        std::vector<std::string> rows;
        for (size_t i = 0; i < (in_byC ? u.size() : t.size()); ++i)
        {
            for (size_t j = 0; j < (in_byC ? t.size() : u.size()); ++j)
            {
                const std::string& a = in_byC ? t[j] : t[i];
                const std::string& c = in_byC ? u[i] : u[j];
                rows.push_back(a + "," + c + "," + a + "," + c);
            }
        }
        return rows;
    }

    TEST_F(SortOverProjectionTest, AStarTwiceOverAJoinSortsByAnyOfItsPositions)
    {
        EXPECT_EQ(StarTwiceRows(false), OrderedRows(u"SELECT *, * FROM T x CROSS JOIN U y ORDER BY 1, 3"));
        EXPECT_EQ(StarTwiceRows(false), OrderedRows(u"SELECT *, * FROM T x CROSS JOIN U y ORDER BY 4, 6"));
        EXPECT_EQ(StarTwiceRows(true), OrderedRows(u"SELECT *, * FROM T x CROSS JOIN U y ORDER BY 3, 1"));
        EXPECT_EQ(StarTwiceRows(true), OrderedRows(u"SELECT x.*, y.*, x.*, y.* FROM T x CROSS JOIN U y ORDER BY 6, 4"));
        // A list in another order than its table's.
        EXPECT_EQ((std::vector<std::string>{"NULL,4", "Al,NULL", "Bob,2", "Gina,1", "Gus,3"}),
                  OrderedRows(u"SELECT B, A FROM T ORDER BY 1"));
    }

    TEST_F(SortOverProjectionTest, ANameTheListHoldsTwiceIsAmbiguousWhereItIsTwoColumns)
    {
        // x.A and y.A are two columns of one name; the same column twice is one.
        AddTable(u"V", {{u"A", SQL_INTEGER}}, {{quarn_int64(2)}, {quarn_int64(1)}});
        EXPECT_EQ((std::vector<std::string>{"NULL", "1", "2", "3", "4"}), Run(u"SELECT A, A FROM T ORDER BY A"));
        try
        {
            Run(u"SELECT x.A, y.A FROM T x CROSS JOIN V y ORDER BY A");
            ADD_FAILURE() << "an ambiguous sort key ran";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ("NonUniqueColRef", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
        }
    }
}
}
