// Walks over the tree and visitor dispatch.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace QuarnAETreeTest
{
namespace
{
    class AETreeWalkerTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    /// The tags of the walk in order, with the level announced before each.
    std::vector<std::pair<int, quarn_uint32>> Walk(AENode* in_root, int in_skipAfterTag = -1)
    {
        std::vector<std::pair<int, quarn_uint32>> seen;
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            const quarn_uint32 level = walker.GetNextLevel();
            AENode* node = walker.GetNext();
            const int tag = (AE_NT_VX_NULL == node->GetNodeType()) ? static_cast<TestValue*>(node)->m_tag : -node->GetNodeType();
            seen.emplace_back(tag, level);
            if (tag == in_skipAfterTag)
            {
                walker.SkipCurSubTree();
            }
        }
        return seen;
    }

    TEST_F(AETreeWalkerTest, PreOrderWithLevelsAndSkips)
    {
        // ADD(a, SUBTRACT(b, c)): the shape of AND(a, OR(b, c)).
        TestBinary root(Value<TestValue>(nullptr, 1),
                        Value<TestBinary>(Value<TestValue>(nullptr, 2), Value<TestValue>(nullptr, 3), AE_NT_VX_SUBTRACT));
        using Seen = std::vector<std::pair<int, quarn_uint32>>;
        const int add = -AE_NT_VX_ADD;
        const int subtract = -AE_NT_VX_SUBTRACT;

        EXPECT_EQ((Seen{{add, 0}, {1, 1}, {subtract, 1}, {2, 2}, {3, 2}}), Walk(&root));
        EXPECT_EQ((Seen{{add, 0}, {1, 1}, {subtract, 1}}), Walk(&root, subtract)) << "skipping the inner node ends the walk";
        EXPECT_EQ((Seen{{add, 0}, {1, 1}, {subtract, 1}, {2, 2}, {3, 2}}), Walk(&root, 1)) << "skipping a leaf changes nothing";
        EXPECT_EQ((Seen{{add, 0}}), Walk(&root, add));

        // An operand taken out is passed over; its sibling follows.
        SharedPtr<AEValueExpr> taken = root.TakeLeftOperand();
        EXPECT_EQ((Seen{{add, 0}, {subtract, 1}, {2, 2}, {3, 2}}), Walk(&root));
    }

    TEST_F(AETreeWalkerTest, EndsAndMisuseAreErrors)
    {
        TestValue leaf(nullptr, 7);
        AETreeWalker walker(&leaf);
        EXPECT_EQ(quarn_wstring(u"SkipCurSubTree"),
                  ParametersOf<QRInvalidOperationException>([&] { walker.SkipCurSubTree(); }).at(0));
        EXPECT_EQ(0u, walker.GetNextLevel());
        EXPECT_EQ(&leaf, walker.GetNext());
        EXPECT_FALSE(walker.HasMore());
        EXPECT_EQ(quarn_wstring(u"GetNext"), ParametersOf<QRInvalidOperationException>([&] { walker.GetNext(); }).at(0));
        EXPECT_EQ(quarn_wstring(u"GetNextLevel"),
                  ParametersOf<QRInvalidOperationException>([&] { walker.GetNextLevel(); }).at(0));
        EXPECT_THROW(AETreeWalker(nullptr), QRInvalidArgumentException);
        EXPECT_THROW(AENodeIterator(nullptr), QRInvalidArgumentException);
    }

    TEST_F(AETreeWalkerTest, DeepChainsWalkWithoutRecursion)
    {
        SharedPtr<AEValueExpr> chain = Value<TestValue>(nullptr, 0);
        const int depth = 100000;
        for (int i = 0; i < depth; ++i)
        {
            chain = Value<TestUnary>(chain);
        }
        AETreeWalker walker(chain.Get());
        int count = 0;
        quarn_uint32 deepest = 0;
        while (walker.HasMore())
        {
            deepest = std::max(deepest, walker.GetNextLevel());
            walker.GetNext();
            ++count;
        }
        EXPECT_EQ(depth + 1, count);
        EXPECT_EQ(static_cast<quarn_uint32>(depth), deepest);
        // Releasing the chain recurses through the shared pointers; keep it
        // short enough for the stack by taking the links apart first.
        for (AEValueExpr* node = chain.Get(); AE_NT_VX_NEGATE == node->GetNodeType();)
        {
            SharedPtr<AEValueExpr> next = static_cast<TestUnary*>(node)->TakeOperand();
            chain = next;
            node = chain.Get();
        }
    }

    /// Records the kinds it was handed; scalar functions and literals have
    /// overrides, the rest fall through.
    class RecordingVisitor : public AENodeVisitor
    {
    public:
        void VisitLiteral(AELiteral* in_node) override { m_seen.push_back(in_node->GetNodeType()); }
        void DefaultVisit(AENode* in_node) override { m_seen.push_back(-1 - in_node->GetNodeType()); }

        std::vector<int> m_seen;
    };

    TEST_F(AETreeWalkerTest, VisitorsDispatchOnTheKind)
    {
        AELiteral literal(PS_LITERAL_USINT, u"1", false, false);
        AEValueList list;
        AETable table(MakeTable({u"a"}));
        AEColumn column(&table, 0);

        RecordingVisitor recorder;
        literal.AcceptVisitor(recorder);
        list.AcceptVisitor(recorder);
        table.AcceptVisitor(recorder);
        column.AcceptVisitor(recorder);
        EXPECT_EQ((std::vector<int>{AE_NT_VX_LITERAL, -1 - AE_NT_VALUELIST, -1 - AE_NT_RX_TABLE, -1 - AE_NT_VX_COLUMN}),
                  recorder.m_seen);

        // A visitor that handles nothing refuses every node.
        AENodeVisitor plain;
        for (AENode* node : std::vector<AENode*>{&literal, &list, &table, &column})
        {
            EXPECT_EQ(quarn_wstring(u"DefaultVisit"),
                      ParametersOf<QRInvalidOperationException>([&] { node->AcceptVisitor(plain); }).at(0));
        }
    }
}
}
