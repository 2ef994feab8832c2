// The statement context: its initial state, and the reset and assignment
// that return it to that state without owning any handle twice.
#include "Core/Client/StatementContext.h"

#include <gtest/gtest.h>

namespace
{
    using namespace Quarn::ZizedovirIROZ;

    // Raw driver handles are wrapped as soon as they are created, so the context frees whichever
    // ones the assertions leave behind. The values set below all differ from the initial ones,
    // which makes each transfer visible.
    TEST(StatementContextTest, StartsEmptyAndAssignsByMovingHandles)
    {
        StatementContext source;
        EXPECT_EQ(-1, source.m_elementIndex);
        EXPECT_EQ(1, source.m_elementStep);
        EXPECT_FALSE(source.m_elementFlags[0]);
        EXPECT_FALSE(source.m_elementFlags[1]);

        source.m_statement.Reset(cass_statement_new("SELECT 1", 0));
        source.m_batch.Reset(cass_batch_new(CASS_BATCH_TYPE_UNLOGGED));
        source.m_asyncStatements.emplace_back(cass_statement_new("SELECT 2", 0));
        source.m_elementIndex = 4;
        source.m_schemaMap["ks.t"]["f"] = nullptr;
        // The raw pointer is noted before the assignment, because afterwards the source no longer
        // holds it. Comparing it with the target's pointer shows that the same statement moved
        // over and no second one was made.
        CassStatement* statement = source.m_statement.Get();

        StatementContext target;
        AssignStatementContext(target, source);
        EXPECT_EQ(statement, target.m_statement.Get());
        EXPECT_FALSE(source.m_statement);
        EXPECT_TRUE(target.m_batch);
        EXPECT_EQ(1u, target.m_asyncStatements.size());
        EXPECT_EQ(4, target.m_elementIndex);
        EXPECT_EQ(1u, target.m_schemaMap.count("ks.t"));
        EXPECT_EQ(1u, source.m_schemaMap.count("ks.t")) << "the map is copied";

        // Returning to the initial state: a fresh context assigned.
        StatementContext fresh;
        // Assigning an empty context also overwrites what the target holds: the statement is gone
        // and the index goes from 4 back to -1.
        AssignStatementContext(target, fresh);
        EXPECT_FALSE(target.m_statement);
        EXPECT_EQ(-1, target.m_elementIndex);
    }

    TEST(StatementContextTest, ResetReleasesHandlesAndKeepsCounts)
    {
        StatementContext context;
        context.m_statement.Reset(cass_statement_new("SELECT 1", 0));
        context.m_batchStatements.emplace_back(cass_statement_new("SELECT 2", 0));
        context.m_batch.Reset(cass_batch_new(CASS_BATCH_TYPE_LOGGED));
        context.m_threadRanges.emplace_back(0, 3);
        context.m_elementIndex = 2;
        context.m_flattenCollection = true;
        ResetStatementContext(context);
        EXPECT_FALSE(context.m_statement);
        EXPECT_FALSE(context.m_batch);
        EXPECT_TRUE(context.m_batchStatements.empty());
        EXPECT_TRUE(context.m_threadRanges.empty());
        // Only handles and ranges are dropped. The index and the flag keep what was set before the
        // call, so a caller wanting the initial state must assign a fresh context instead.
        EXPECT_EQ(2, context.m_elementIndex);
        EXPECT_TRUE(context.m_flattenCollection);

        // The asynchronous queue has a reset of its own, which needs no statement or batch in the
        // context.
        context.m_asyncStatements.emplace_back(cass_statement_new("SELECT 3", 0));
        ResetAsyncQueue(context);
        EXPECT_TRUE(context.m_asyncStatements.empty());
    }
}
