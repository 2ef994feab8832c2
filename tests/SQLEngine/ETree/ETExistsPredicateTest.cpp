// EXISTS: one forward-only step per evaluation, from the subquery's start,
// TRUE or FALSE and never UNKNOWN.
#include "ETPredicateTestSupport.h"

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"

namespace QuarnETreeTest
{
namespace
{
    // Checks an EXISTS predicate against a scripted subquery whose rows can be changed between
    // evaluations and which counts the calls made on it. Each Evaluate resets the subquery, asks
    // it for one row and turns the outcome into TRUE or FALSE without retrieving a cell. Open
    // passes the one-row, forward-only need down to the subquery, and the predicate owns that
    // child and destroys it.
    class ETExistsPredicateTest : public PredicateTest
    {
    };

    TEST_F(ETExistsPredicateTest, ARowIsTrueNoRowIsFalse)
    {
        // Make hands the rows to the predicate and leaves this plain pointer for scripting and
        // counting; it is valid only while the predicate lives.
        ScriptedRows* rows = nullptr;
        ETExistsPredicate exists(ScriptedRows::Make({}, &rows));
        exists.Open();
        EXPECT_EQ(ET_FALSE, exists.Evaluate());

        // Only NULL cells: still a row, and no cell is read.
        rows->m_rows = {NUL};
        EXPECT_EQ(ET_TRUE, exists.Evaluate());
        // There is just one row, so a second TRUE needs a fresh start: without the reset this
        // evaluation would step past the row and give FALSE.
        EXPECT_EQ(ET_TRUE, exists.Evaluate());
        EXPECT_EQ(0, rows->m_retrieves);
        // Three evaluations, three resets; Open adds none of its own.
        EXPECT_EQ(3, rows->m_resets);

        // A correlated subquery: its rows differ for the next outer row.
        rows->m_rows = {};
        EXPECT_EQ(ET_FALSE, exists.Evaluate());
        for (const ETMoveRequest& request : rows->m_requests)
        {
            EXPECT_EQ(DSI::DSI_DIR_NEXT, request.m_direction);
            EXPECT_EQ(1, request.m_offset);
        }
        // One move for each of the four evaluations, whether or not a row was found.
        EXPECT_EQ(4, rows->m_moves);
    }

    TEST_F(ETExistsPredicateTest, OpensForOneForwardOnlyRowAndTellsTheListeners)
    {
        ScriptedRows* rows = nullptr;
        ETExistsPredicate exists(ScriptedRows::Make({}, &rows));
        EXPECT_FALSE(exists.IsOpen());
        exists.Open();
        EXPECT_TRUE(exists.IsOpen());
        // An assertion, since the limit read next means something only if one is set.
        ASSERT_TRUE(rows->m_context.HasRowLimit());
        EXPECT_EQ(1u, rows->m_context.GetRowLimit());
        EXPECT_EQ(DSI::DSI_FORWARD_ONLY, rows->m_context.GetCursorType());

        // Registered after Open, so the notice it receives comes from Evaluate.
        ETCacheInvalidationListener listener;
        rows->RegisterCacheInvalidationListener(&listener);
        EXPECT_EQ(ET_FALSE, exists.Evaluate());
        EXPECT_TRUE(listener.IsInvalid()) << "also when no row was found";

        exists.Reset();
        // One reset came from Evaluate and the second from the explicit call, which is passed on
        // to the subquery.
        EXPECT_EQ(2, rows->m_resets);
        exists.Close();
        EXPECT_FALSE(exists.IsOpen());
    }

    TEST_F(ETExistsPredicateTest, TheNodeAndItsOneChild)
    {
        ScriptedRows* rows = nullptr;
        // Declared outside the inner block so that the flag outlives the predicate and can be read
        // after its destruction.
        bool destroyed = false;
        {
            ETExistsPredicate exists(ScriptedRows::Make({}, &rows));
            rows->m_destroyed = &destroyed;
            EXPECT_EQ(6, exists.GetNodeType());
            EXPECT_EQ("ETExistsPredicate", exists.GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            EXPECT_EQ(1u, exists.GetChildCount());
            EXPECT_EQ(rows, exists.GetChild(0));
            // The subquery is the single child, so index 1 is already out of range.
            EXPECT_THROW(exists.GetChild(1), QRInvalidArgumentException);
            EXPECT_FALSE(exists.IsRelationalExpr());
            struct Visitor : ETNodeVisitor
            {
                void VisitExistsPredicate(ETBooleanExpr*) override { ++m_seen; }
                int m_seen = 0;
            } visitor;
            exists.AcceptVisitor(&visitor);
            EXPECT_EQ(1, visitor.m_seen);
        }
        // Leaving the block destroyed the predicate and, with it, the subquery it had taken over.
        EXPECT_TRUE(destroyed);
        // An empty pointer is refused at construction, so an existing predicate has a subquery to
        // evaluate.
        EXPECT_THROW(ETExistsPredicate(Support::AutoPtr<ETRelationalExpr>()), QRInvalidArgumentException);
    }
}
}
