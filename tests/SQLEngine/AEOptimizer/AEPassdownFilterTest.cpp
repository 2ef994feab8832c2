// The filter passdown: the whole condition first, then clause by clause, and
// exactly the clauses the handler applies leave the condition.
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"

using namespace QuarnAEOptimizerTest;

namespace
{
    // A row gives a condition shape and a handler plan, and expects three things of them: the
    // clauses left, whether a table came back, and the handler's log compared entry by entry. The
    // log therefore pins the order of the calls as well as their number.
    struct FilterCase
    {
        const char* m_name;
        int m_shape;  // 0: c1, 1: c1 and c2 and c3 (left-deep), 2: c1 and (c2 and c3), 3: (c1 and c2) or c3
        BooleanPlan m_plan;
        std::string m_left;     // what stays, "" when nothing
        bool m_hasResult;
        std::vector<std::string> m_offers;
    };

    AutoPtr<AEBooleanExpr> Shape(int in_shape)
    {
        switch (in_shape)
        {
            case 0:
                return Condition(1);
            case 1:
                return And(And(Condition(1), Condition(2)), Condition(3));
            case 2:
                return And(Condition(1), And(Condition(2), Condition(3)));
            default:
                // The top node is an OR, so the condition cannot be split into clauses although
                // one of its branches is an AND.
                return AutoPtr<AEBooleanExpr>(new AEOr(And(Condition(1), Condition(2)), Condition(3)));
        }
    }

    class PassdownFilterTest : public ::testing::TestWithParam<FilterCase>
    {
    protected:
        QuarnAETreeTest::TypeFactoryGuard m_types;
    };

    TEST_P(PassdownFilterTest, RemovesExactlyTheClausesTheHandlerApplies)
    {
        const FilterCase& c = GetParam();
        // Declared ahead of the handler, which is given its address, so that the log outlives it.
        std::vector<std::string> log;
        FakeBooleanHandler handler(c.m_plan, MakeTable({u"a"}, u"c", u"s", u"filtered"), &log);
        AutoPtr<AEBooleanExpr> condition = Shape(c.m_shape);
        // Both arguments are read again after the call: result starts out null and receives the
        // table, and condition is cut down in place. The return value has to be the same pointer
        // as result, null included.
        SharedPtr<DSIExtResultSet> result;
        SharedPtr<DSIExtResultSet> answer = AEPassdownFilter(&handler).Passdown(result, condition);

        EXPECT_EQ(c.m_hasResult, !result.IsNull());
        EXPECT_EQ(result.Get(), answer.Get());
        EXPECT_EQ(c.m_left, Clauses(condition.Get()));
        // The condition is null once all clauses are gone. Otherwise its root may be a clause that
        // used to hang below an AND, and it must not keep a parent link to that node.
        if (!condition.IsNull())
        {
            EXPECT_EQ(nullptr, condition->GetParent());
        }
        EXPECT_EQ(c.m_offers, log);
    }

    // in_offersBeforeFull counts the offer of the whole condition too. With 2, "offer and" is the
    // first and "offer c1" the second, after which the handler answers "more?" with no. The
    // default of -1 sets no limit.
    BooleanPlan Takes(std::set<int> in_tags, int in_offersBeforeFull = -1, bool in_givesTable = true)
    {
        BooleanPlan plan;
        plan.m_takes = std::move(in_tags);
        plan.m_offersBeforeFull = in_offersBeforeFull;
        plan.m_givesTable = in_givesTable;
        return plan;
    }

    BooleanPlan Whole()
    {
        BooleanPlan plan;
        plan.m_takesWhole = true;
        return plan;
    }

    // Accepting the whole condition is not enough by itself: without a table the clauses have to
    // stay, just as when they are accepted one at a time.
    BooleanPlan WholeWithoutTable()
    {
        BooleanPlan plan = Whole();
        plan.m_givesTable = false;
        return plan;
    }

    // MiddleClauseStays shows the full course: the AND is refused as a whole, c1, c2 and c3 are
    // offered in turn with a "more?" after each, and "take" fetches the table, leaving c2. A
    // condition of one clause is not offered a second time, so SingleClauseRefused logs "offer c1"
    // and goes straight to "take", which is called even though nothing was accepted. In
    // HandlerFullAfterFirstOffer c2 and c3 stay because they were never offered, although the plan
    // would have taken them.
    INSTANTIATE_TEST_SUITE_P(
        Cases, PassdownFilterTest,
        ::testing::Values(
            FilterCase{"WholeConditionTaken", 1, Whole(), "", true, {"offer and", "take"}},
            FilterCase{"SingleClauseRefused", 0, Takes({}), "c1", false, {"offer c1", "take"}},
            FilterCase{"MiddleClauseStays", 1, Takes({1, 3}), "c2", true,
                       {"offer and", "offer c1", "more?", "offer c2", "more?", "offer c3", "more?", "take"}},
            FilterCase{"RightNestedChainKeepsOrder", 2, Takes({2}), "(c1 and c3)", true,
                       {"offer and", "offer c1", "more?", "offer c2", "more?", "offer c3", "more?", "take"}},
            FilterCase{"AllClausesOneByOne", 1, Takes({1, 2, 3}), "", true,
                       {"offer and", "offer c1", "more?", "offer c2", "more?", "offer c3", "more?", "take"}},
            FilterCase{"HandlerFullAfterFirstOffer", 1, Takes({1, 2, 3}, 2), "(c2 and c3)", true,
                       {"offer and", "offer c1", "more?", "take"}},
            FilterCase{"TakenWithoutTableLeavesAll", 1, Takes({1, 3}, -1, false), "((c1 and c2) and c3)", false,
                       {"offer and", "offer c1", "more?", "offer c2", "more?", "offer c3", "more?", "take"}},
            FilterCase{"WholeTakenWithoutTableLeavesAll", 1, WholeWithoutTable(), "((c1 and c2) and c3)", false,
                       {"offer and", "take"}},
            FilterCase{"OrOfAndsIsOneClause", 3, Takes({1, 2, 3}), "((c1 and c2) or c3)", false, {"offer or", "take"}}),
        [](const ::testing::TestParamInfo<FilterCase>& in_info) { return std::string(in_info.param.m_name); });
}
