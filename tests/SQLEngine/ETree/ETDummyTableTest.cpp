// The table of one row and no columns: its one row, read again after a reset
// or close, and the operations it refuses.
#include "ETreeTestSupport.h"

#include "SQLEngine/ETree/Relational/ETDummyTable.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace QuarnETreeTest
{
namespace
{
    // Exercises a relation that delivers a single row without columns. Its state is whether that
    // row has been handed out: Move does so once, and Reset or Close makes it available again,
    // while Open changes nothing. The other tests cover its fixed answers, the operations it
    // refuses and its dispatch to visitors.
    TEST(ETDummyTableTest, OneRowAgainAfterEachResetOrClose)
    {
        ETDummyTable table;
        ETMoveRequest next;
        next.m_direction = 2;

        // Without Open, and with any request.
        EXPECT_TRUE(table.Move(next));
        EXPECT_FALSE(table.Move(next));
        EXPECT_FALSE(table.Move(ETMoveRequest()));

        // The row comes back because of Reset and not because of the Open after it, as the lone
        // Open further down shows.
        table.Reset();
        table.Open(ETRelationalExpr::Context(0));
        EXPECT_TRUE(table.Move(next));
        EXPECT_FALSE(table.Move(next));
        table.Open(ETRelationalExpr::Context());
        EXPECT_FALSE(table.Move(next)) << "Open does not rewind";

        // Close rewinds but does not leave the table closed: IsOpen stays true and the next Move
        // works without another Open.
        table.Close();
        EXPECT_TRUE(table.IsOpen());
        EXPECT_TRUE(table.Move(next));
    }

    TEST(ETDummyTableTest, AnswersOfARowWithoutColumns)
    {
        ETDummyTable table;
        // Starts from a wrong value, as does the 7 below, so the 1 must have been written by
        // GetRowCount.
        quarn_uint64 count = 0;
        EXPECT_TRUE(table.GetRowCount(count));
        EXPECT_EQ(1u, count);
        // Using up the row must not change the count, which is the total and not what is left to
        // read.
        table.Move(ETMoveRequest());
        count = 7;
        EXPECT_TRUE(table.GetRowCount(count));
        EXPECT_EQ(1u, count);

        EXPECT_EQ(0, table.GetColumnCount());
        EXPECT_EQ(nullptr, table.GetColumns());
        // Asking for a column gives null rather than an exception, unlike GetChild and
        // RetrieveData, which refuse.
        EXPECT_EQ(nullptr, table.GetColumn(0));
        EXPECT_FALSE(table.GetDataNeeded(0));
        EXPECT_FALSE(table.IsOffsetSupported());
        EXPECT_EQ(0, table.GetBookmarkSize());
        EXPECT_TRUE(table.IsOpen());
        EXPECT_TRUE(table.IsRelationalExpr());
        EXPECT_FALSE(table.IsValueExpr());
        EXPECT_FALSE(table.IsJoin());
        EXPECT_EQ(0u, table.GetChildCount());
        EXPECT_EQ(54, table.GetNodeType());
        EXPECT_EQ("ETDummyTable", table.GetLogString().GetAsAnsiString(Support::ENC_UTF8));
    }

    TEST(ETDummyTableTest, RefusesWhatItCannotDoNamingTheOperation)
    {
        ETDummyTable table;
        // Takes the row first, so the final Move can show that no refused call rewound the table.
        table.Move(ETMoveRequest());
        // The cell only gives the request something to wrap; RetrieveData refuses before a value
        // could matter.
        Support::SqlFixedLengthType<quarn_int32> cell(nullptr);
        ETDataRequest request(&cell, 0, -1);
        quarn_uint8 bookmark[4] = {};
        EXPECT_EQ("GetChild", RefusedOperation([&] { table.GetChild(0); }));
        EXPECT_EQ("RetrieveData", RefusedOperation([&] { table.RetrieveData(0, request); }));
        EXPECT_EQ("MarkCell", RefusedOperation([&] { table.MarkCell(0); }));
        EXPECT_EQ("GetBookmark", RefusedOperation([&] { table.GetBookmark(bookmark); }));
        EXPECT_EQ("GotoBookmark", RefusedOperation([&] { table.GotoBookmark(bookmark); }));
        // For these two conversions only the exception type is checked, not an operation name.
        EXPECT_THROW(table.GetAsTable(), QRInvalidOperationException);
        EXPECT_THROW(table.GetAsJoin(), QRInvalidOperationException);
        // The refusals leave the row delivered.
        EXPECT_FALSE(table.Move(ETMoveRequest()));
    }

    TEST(ETDummyTableTest, VisitorsSeeADummyTable)
    {
        struct Visitor : ETNodeVisitor
        {
            void VisitDummyTable(ETRelationalExpr* in_node) override { m_seen = in_node; }
            ETRelationalExpr* m_seen = nullptr;
        } visitor;
        ETDummyTable table;
        table.AcceptVisitor(&visitor);
        // The visitor gets the very node that accepted it, not a copy.
        EXPECT_EQ(&table, visitor.m_seen);
        // A visitor that does not override VisitDummyTable ends in DefaultVisit, which refuses, so
        // one that may meet this node has to handle it.
        ETNodeVisitor plain;
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { table.AcceptVisitor(&plain); }));
    }
}
}
