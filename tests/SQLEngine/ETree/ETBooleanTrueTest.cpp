// The always-true condition.
#include "ETreeTestSupport.h"

#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"

namespace QuarnETreeTest
{
namespace
{
    // Evaluates one condition before Open and again after Open, Close and Reset, then checks its
    // node type, its lack of children and its visitor dispatch.
    TEST(ETBooleanTrueTest, IsTrueInEveryStateAndHasNoChildren)
    {
        ETBooleanTrue condition;
        EXPECT_EQ(ET_TRUE, condition.Evaluate()) << "without Open";
        condition.Open();
        condition.Close();
        condition.Reset();
        EXPECT_EQ(ET_TRUE, condition.Evaluate());
        // Close was the last of the two calls, yet the node still reports itself open.
        EXPECT_TRUE(condition.IsOpen());
        // True is zero here, so results must be compared with ET_TRUE, not used as a bare
        // condition.
        EXPECT_EQ(0, static_cast<int>(ET_TRUE));
        EXPECT_EQ(3, condition.GetNodeType());
        EXPECT_FALSE(condition.IsRelationalExpr() || condition.IsValueExpr());
        EXPECT_EQ(quarn_wstring(u"ETBooleanTrue"), condition.GetLogString());

        EXPECT_FALSE(condition.GetChildIterator().HasMore());
        EXPECT_EQ("GetChild", RefusedOperation([&] { condition.GetChild(0); }));

        class TrueOnly : public ETNodeVisitor
        {
        public:
            void VisitBooleanTrue(ETBooleanExpr* in_node) override { m_node = in_node; }
            // Stays null unless VisitBooleanTrue runs, so the address check also proves the
            // dispatch.
            ETBooleanExpr* m_node = nullptr;
        } visitor;
        condition.AcceptVisitor(&visitor);
        EXPECT_EQ(&condition, visitor.m_node);
    }
}
}
