// The passdown pass over searched DELETE, UPDATE and UPSERT: the WHERE
// condition offered to a filter handler over the target, the filtered table
// installed on the target, the clauses left behind, and the statements that
// ask for nothing.
#include "AEOptimizerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"

using namespace QuarnAEOptimizerTest;

namespace
{
    // Builds a new table node on each call, because the statement constructors take the target by
    // AutoPtr and so own it. The name "target" is what TableName reports for as long as no
    // filtered table has been installed.
    AutoPtr<AETable> TargetTable()
    {
        return AutoPtr<AETable>(new AETable(MakeTable({u"a", u"b"}, u"c", u"s", u"target")));
    }

    /// One searched statement of each kind over the target, with the condition.
    using StatementMaker = std::function<AutoPtr<AERowCountStatement>(AutoPtr<AEBooleanExpr>)>;

    // The vector is built on the first call and then shared, while the makers in it build a new
    // statement per call, since a statement consumes the condition moved into it. UPDATE and
    // UPSERT get an empty set clause list between target and condition, which is why their
    // condition sits one child further on than that of a DELETE.
    const std::vector<std::pair<const char*, StatementMaker>>& Kinds()
    {
        static const std::vector<std::pair<const char*, StatementMaker>> kinds = {
            {"delete",
             [](AutoPtr<AEBooleanExpr> in_condition) {
                 return AutoPtr<AERowCountStatement>(new AESearchedDelete(TargetTable(), std::move(in_condition)));
             }},
            {"update",
             [](AutoPtr<AEBooleanExpr> in_condition) {
                 return AutoPtr<AERowCountStatement>(new AESearchedUpdate(
                     TargetTable(), AutoPtr<AESetClauseList>(new AESetClauseList()), std::move(in_condition)));
             }},
            {"upsert",
             [](AutoPtr<AEBooleanExpr> in_condition) {
                 return AutoPtr<AERowCountStatement>(new AESearchedUpsert(
                     TargetTable(), AutoPtr<AESetClauseList>(new AESetClauseList()), std::move(in_condition)));
             }},
        };
        return kinds;
    }

    /// The condition child: 1 of a DELETE, 2 of an UPDATE or UPSERT.
    AENode* ConditionOf(AERowCountStatement* in_statement)
    {
        return in_statement->GetChild(AE_NT_STMT_SEARCHEDDELETE == in_statement->GetNodeType() ? 1 : 2);
    }

    class AEPassdownDmlTest : public ::testing::Test
    {
    protected:
        // As a fixture member it is constructed before the test body builds a node and destroyed
        // after the body's locals, trees included, are gone.
        QuarnAETreeTest::TypeFactoryGuard m_types;
    };

    TEST_F(AEPassdownDmlTest, TheWhereConditionGoesToTheTargetsFilterHandler)
    {
        // One row pairs what the filter handler does with what must stay on the statement.
        // m_condition is the condition left behind, which is "true" and not an absent child when
        // all clauses were taken, and m_table is the name of the table the target then reads.
        struct Case
        {
            const char* m_name;
            BooleanPlan m_plan;
            bool m_hasHandler;
            std::string m_condition;
            std::string m_table;
        };
        BooleanPlan whole;
        whole.m_takesWhole = true;
        BooleanPlan some;
        // With c1 and c3 taken out of c1 and c2 and c3, just c2 may stay behind.
        some.m_takes = {1, 3};
        BooleanPlan none;
        BooleanPlan noTable;
        // The handler accepts all three clauses but yields no table in the end. Nobody would then
        // apply the accepted clauses, so the statement has to keep its full condition and its own
        // target.
        noTable.m_takes = {1, 2, 3};
        noTable.m_givesTable = false;
        const Case cases[] = {
            {"all taken", whole, true, "true", "filtered"},
            {"some taken", some, true, "c2", "filtered"},
            {"none taken", none, true, "((c1 and c2) and c3)", "target"},
            {"taken without a table", noTable, true, "((c1 and c2) and c3)", "target"},
            {"no handler", none, false, "((c1 and c2) and c3)", "target"},
        };
        for (const auto& [kind, make] : Kinds())
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(kind) + ": " + c.m_name);
                // A new factory per case keeps the recorded requests apart, which the count of one
                // further down relies on.
                FakeFactory factory;
                factory.m_filter = c.m_hasHandler;
                factory.m_filterPlan = c.m_plan;
                AutoPtr<AERowCountStatement> statement = make(And(And(Condition(1), Condition(2)), Condition(3)));
                // Fetched before the pass runs, because the target may read a different table
                // afterwards. Holding a shared reference also keeps the pointer compared below
                // from dangling once the filtered table has taken its place.
                SharedPtr<DSIExtResultSet> original = statement->GetChild(0)->GetAsRelationalExpr()->GetAsTable()->GetTable();

                AEPassdownOpOptimizer(&factory).Optimize(statement.Get());

                AENode* condition = ConditionOf(statement.Get());
                EXPECT_EQ(c.m_condition, Clauses(condition));
                // Whatever condition remains, whether it is the old tree, a single clause cut out
                // of it or a new TRUE, has to be linked back to the statement as its parent.
                EXPECT_EQ(statement.Get(), condition->GetParent());
                EXPECT_EQ(c.m_table, TableName(statement->GetChild(0)));
                // The handler is requested exactly once per statement. This holds for the case
                // without a handler too, since the factory records the request itself.
                ASSERT_EQ(1u, factory.m_filterTables.size());
                // The request has to name the table the statement was built with, not the filtered
                // one that may have replaced it.
                EXPECT_EQ(original.Get(), factory.m_filterTables[0]);
            }
        }
    }

    TEST_F(AEPassdownDmlTest, NoWhereClauseAndOtherStatementsAskForNothing)
    {
        for (const auto& [kind, make] : Kinds())
        {
            SCOPED_TRACE(kind);
            FakeFactory factory;
            factory.m_filter = true;
            // The plan would accept a TRUE condition, so the empty log shows that the pass did not
            // ask at all, rather than that it asked and was refused.
            factory.m_filterPlan.m_takesTrue = true;
            AutoPtr<AERowCountStatement> statement = make(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()));
            AEPassdownOpOptimizer(&factory).Optimize(statement.Get());
            EXPECT_TRUE(factory.m_log.empty());
            EXPECT_EQ("target", TableName(statement->GetChild(0)));
            EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, ConditionOf(statement.Get())->GetNodeType());
        }
        FakeFactory factory;
        factory.m_filter = true;
        // This statement has a target table but no condition, so even with a filter handler on
        // offer there is nothing to pass down.
        AEInsertDefaults defaults(TargetTable());
        AEPassdownOpOptimizer(&factory).Optimize(&defaults);
        EXPECT_TRUE(factory.m_log.empty());
    }
}
