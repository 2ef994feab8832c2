// Long UNION and UNION ALL chains: the parser makes them left-deep, and every
// level of the engine (builder, optimizer, materializer, execution tree) must
// handle a level in constant work, so a chain of some hundreds of branches
// prepares and runs.
#include "ETSqlRunSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace QuarnSqlRunTest
{
namespace
{
    class UnionChainTest : public SqlRunFixture
    {
    protected:
        /// Tables B0, B1 ... of one INTEGER column A, table k holding
        /// in_value(k) and, when asked, a NULL row (each branch reads its own
        /// table: the fixture's tables have one cursor each).
        void AddBranchTables(int in_count, const std::function<quarn_int64(int)>& in_value, bool in_withNull)
        {
            for (int k = 0; k < in_count; ++k)
            {
                std::vector<Row> rows{{in_value(k)}};
                if (in_withNull)
                {
                    rows.push_back({std::monostate()});
                }
                const std::u16string name = Name(k);
                AddTable(name.c_str(), {{u"A", SQL_INTEGER}}, std::move(rows));
            }
        }

        static std::u16string Name(int in_branch)
        {
            const std::string name = "B" + std::to_string(in_branch);
            return std::u16string(name.begin(), name.end());
        }

        /// "SELECT A FROM B0 <op> SELECT A FROM B1 ..."; in_operator(k) joins
        /// branch k to the chain before it.
        static std::u16string Chain(int in_branches, const std::function<const char*(int)>& in_operator)
        {
            std::string text;
            for (int branch = 0; branch < in_branches; ++branch)
            {
                if (0 != branch)
                {
                    text += std::string(" ") + in_operator(branch) + " ";
                }
                text += "SELECT A FROM B" + std::to_string(branch);
            }
            return std::u16string(text.begin(), text.end());
        }
    };

    TEST_F(UnionChainTest, AChainOfTwoHundredBranchesPreparesAndRuns)
    {
        // Branch k gives one row, 199 - k: UNION ALL keeps the branches'
        // order, UNION sorts the rows (all distinct).
        const int branches = 200;
        AddBranchTables(branches, [](int k) { return quarn_int64(branches - 1 - k); }, false);
        std::vector<std::string> all;
        for (int k = 0; k < branches; ++k)
        {
            all.push_back(std::to_string(branches - 1 - k));
        }
        std::vector<std::string> sorted(all.rbegin(), all.rend());
        EXPECT_EQ(all, Run(Chain(branches, [](int) { return "UNION ALL"; }).c_str()));
        EXPECT_EQ(sorted, Run(Chain(branches, [](int) { return "UNION"; }).c_str()));
    }

    TEST_F(UnionChainTest, ALongChainWithDuplicatesKeepsEveryRowOrOneOfEach)
    {
        // 300 tables of k % 5 and NULL. UNION and UNION ALL in turn, the last
        // a UNION: the duplicates of the whole chain go (NULL once). UNION
        // ALL alone keeps all 600 rows.
        const int branches = 300;
        AddBranchTables(branches, [](int k) { return quarn_int64(k % 5); }, true);
        EXPECT_EQ((std::vector<std::string>{"NULL", "0", "1", "2", "3", "4"}),
                  Run(Chain(branches, [](int k) { return (0 == (k % 2)) ? "UNION ALL" : "UNION"; }).c_str()));
        EXPECT_EQ(static_cast<size_t>(branches) * 2, Run(Chain(branches, [](int) { return "UNION ALL"; }).c_str()).size());
    }
}
}
