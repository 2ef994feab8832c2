// The node model: templates, downcasts, equality, lists and copies.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AENodeIterator.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    using Shared = SharedPtr<AEValueExpr>;

    /// A three-operand value node; its kind is SEARCHEDCASE.
    class TestTernary : public AETernaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, AEValueExpr, Shared, Shared, Shared>
    {
    public:
        TestTernary(Shared in_first, Shared in_second, Shared in_third)
            : AETernaryExprT(std::move(in_first), std::move(in_second), std::move(in_third))
        {
        }

        // Visiting and cloning are stubs here: a visitor is ignored and Clone gives null, so tests
        // must not copy these nodes or a tree that contains them.
        void AcceptVisitor(AENodeVisitor&) override {}
        TestTernary* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_VX_SEARCHEDCASE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestTernary"); }
    };

    /// A five-operand value node; its kind is SIMPLECASE.
    class TestQuinary : public AEQuinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, AEValueExpr, AEValueExpr,
                                              AEValueExpr, Shared, Shared, Shared, Shared, Shared>
    {
    public:
        // Each operand is tagged with its own position, 0 to 4, so a test can tell from the tag
        // whether GetChild maps an index to the right operand.
        TestQuinary()
            : AEQuinaryExprT(Value<TestValue>(nullptr, 0), Value<TestValue>(nullptr, 1), Value<TestValue>(nullptr, 2),
                             Value<TestValue>(nullptr, 3), Value<TestValue>(nullptr, 4))
        {
        }

        void AcceptVisitor(AENodeVisitor&) override {}
        TestQuinary* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_VX_SIMPLECASE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestQuinary"); }
    };

    class AENodeTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(AENodeTest, OperandsTakenOutKeepTheChildCountAndReadAsNull)
    {
        TestUnary unary(Value<TestValue>());
        TestBinary binary(Value<TestValue>(), Value<TestValue>());

        // Taking an operand out empties its place without removing it: the count stays at 1 and
        // index 0 remains valid but reads as null. Code that walks children must therefore allow
        // for null.
        SharedPtr<AEValueExpr> operand = unary.TakeOperand();
        EXPECT_EQ(1u, unary.GetChildCount());
        EXPECT_EQ(nullptr, unary.GetChild(0));
        EXPECT_EQ(&unary, operand->GetParent()) << "taking a child out leaves its parent link";

        SharedPtr<AEValueExpr> right = binary.TakeRightOperand();
        EXPECT_EQ(2u, binary.GetChildCount());
        EXPECT_EQ(nullptr, binary.GetChild(1));
        // The left operand keeps index 0 and is unaffected by the take on the right.
        EXPECT_NE(nullptr, binary.GetChild(0));

        // The iterator hands the empty place out; the walk skips it.
        AENodeIterator children(&unary);
        // HasMore goes by places, not by filled ones, so one null comes out before the end is
        // reached.
        ASSERT_TRUE(children.HasMore());
        EXPECT_EQ(nullptr, children.GetNext());
        EXPECT_FALSE(children.HasMore());

        // A second take fails with the operation's name; a set fills the place.
        EXPECT_EQ(quarn_wstring(u"TakeOperand"),
                  ParametersOf<QRInvalidOperationException>([&] { unary.TakeOperand(); }).at(0));
        EXPECT_EQ(quarn_wstring(u"TakeRightOperand"),
                  ParametersOf<QRInvalidOperationException>([&] { binary.TakeRightOperand(); }).at(0));
        // Setting works only on an empty place, which the earlier take has left. The same call on
        // an occupied place is refused just below, so an operand can't be overwritten by accident.
        unary.SetOperand(operand);
        EXPECT_EQ(operand.Get(), unary.GetChild(0));
        EXPECT_EQ(quarn_wstring(u"SetOperand"),
                  ParametersOf<QRInvalidOperationException>([&] { unary.SetOperand(Value<TestValue>()); }).at(0));
        // The left operand was never taken, so this place is still occupied.
        EXPECT_EQ(quarn_wstring(u"SetLeftOperand"),
                  ParametersOf<QRInvalidOperationException>([&] { binary.SetLeftOperand(Value<TestValue>()); }).at(0));

        // ReplaceOperand hands the old operand out and parents the new one.
        SharedPtr<AEValueExpr> fresh = Value<TestValue>();
        // Unlike a set, a replace needs an occupied place and swaps in one step, so the caller
        // gets the old operand back.
        SharedPtr<AEValueExpr> old = unary.ReplaceOperand(fresh);
        EXPECT_EQ(operand.Get(), old.Get());
        EXPECT_EQ(&unary, fresh->GetParent());
    }

    TEST_F(AENodeTest, ThreeAndFiveOperandNodesKeepTheirPlaces)
    {
        TestTernary ternary(Value<TestValue>(nullptr, 0), Value<TestValue>(nullptr, 1), Value<TestValue>(nullptr, 2));
        EXPECT_EQ(3u, ternary.GetChildCount());
        EXPECT_EQ(&ternary, ternary.GetThirdOperand()->GetParent());
        Shared third = ternary.TakeThirdOperand();
        EXPECT_EQ(3u, ternary.GetChildCount());
        EXPECT_EQ(nullptr, ternary.GetChild(2));
        // The remaining operands are not shifted: the second one is still at index 1 after the
        // third has gone.
        EXPECT_EQ(ternary.GetSecondOperand(), ternary.GetChild(1));
        EXPECT_EQ(quarn_wstring(u"TakeThirdOperand"),
                  ParametersOf<QRInvalidOperationException>([&] { ternary.TakeThirdOperand(); }).at(0));
        EXPECT_EQ(quarn_wstring(u"SetFirstOperand"),
                  ParametersOf<QRInvalidOperationException>([&] { ternary.SetFirstOperand(Value<TestValue>()); }).at(0));
        // The place is empty at this point, so the null argument is the only reason to refuse. The
        // failed call leaves the place free for the valid set that follows.
        EXPECT_THROW(ternary.SetThirdOperand(Shared()), QRInvalidArgumentException);
        ternary.SetThirdOperand(third);
        EXPECT_EQ(third.Get(), ternary.GetChild(2));
        EXPECT_THROW(ternary.GetChild(3), QRInvalidArgumentException);
        // The constructor checks its middle operand too. An empty place can come only from a take,
        // not from construction.
        EXPECT_THROW(TestTernary(Value<TestValue>(), Shared(), Value<TestValue>()), QRInvalidArgumentException);

        TestQuinary quinary;
        ASSERT_EQ(5u, quinary.GetChildCount());
        for (quarn_uint32 i = 0; i < 5; ++i)
        {
            EXPECT_EQ(static_cast<int>(i), static_cast<TestValue*>(quinary.GetChild(i))->m_tag);
        }
        // Holding the result keeps the operand alive after the node has let go of it.
        Shared fifth = quinary.TakeFifthOperand();
        EXPECT_EQ(nullptr, quinary.GetChild(4));
        EXPECT_THROW(quinary.GetChild(5), QRInvalidArgumentException);
        std::vector<AENode*> pointers;
        quinary.CollectChildPointers(pointers);
        // Five pointers come back although the fifth place is empty, so empty places are counted
        // rather than dropped.
        EXPECT_EQ(5u, pointers.size());
    }

    TEST_F(AENodeTest, BadIndexesAndNullChildrenAreInvalidArguments)
    {
        TestUnary unary(Value<TestValue>());
        TestBinary binary(Value<TestValue>(), Value<TestValue>());
        // A literal has no children, so even index 0 is out of range, as it is for the empty list.
        AELiteral literal(PS_LITERAL_USINT, u"1", false, false);
        AEValueList list;

        EXPECT_THROW(unary.GetChild(1), QRInvalidArgumentException);
        EXPECT_THROW(binary.GetChild(2), QRInvalidArgumentException);
        EXPECT_THROW(literal.GetChild(0), QRInvalidArgumentException);
        EXPECT_THROW(list.GetChild(0), QRInvalidArgumentException);
        EXPECT_THROW(TestUnary(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        EXPECT_THROW(TestBinary(Value<TestValue>(), SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        EXPECT_THROW(list.AddNode(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        list.AddNode(Value<TestValue>());
        // With one element in the list, index 1 is the first bad one. Index 0 is valid, so the
        // next call can fail only because of its null node.
        EXPECT_THROW(list.ReplaceNode(1, Value<TestValue>()), QRInvalidArgumentException);
        EXPECT_THROW(list.ReplaceNode(0, SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        // The place must be emptied first. On an occupied one, SetOperand could fail as an invalid
        // operation and the null check would not be what is tested.
        unary.TakeOperand();
        EXPECT_THROW(unary.SetOperand(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);

        // The parameters of an internal invalid argument are the source place.
        const std::vector<quarn_wstring> parameters =
            ParametersOf<QRInvalidArgumentException>([&] { literal.GetChild(0); });
        ASSERT_EQ(2u, parameters.size());
        // The place named is the template that implements GetChild for childless nodes, not the
        // literal's own class.
        EXPECT_NE(std::string::npos, Narrow(parameters[0]).find("AETerminalExprT"));
    }

    TEST_F(AENodeTest, DowncastsAnswerTheirFamilyAndNameThemselvesWhenTheyFail)
    {
        AELiteral literal(PS_LITERAL_USINT, u"1", false, false);
        AEValueList list;
        // Seen through the base class, so the calls below exercise the downcasts that AENode
        // itself offers.
        AENode& node = literal;

        EXPECT_TRUE(node.IsValueExpr());
        EXPECT_FALSE(node.IsBooleanExpr() || node.IsRelationalExpr() || node.IsStatement() || node.IsQueryOperation());
        EXPECT_EQ(&literal, node.GetAsValueExpr());
        EXPECT_EQ(&literal, node.GetAsValueExpr()->GetAsLiteral());
        // The cast to const picks the const overload, which must return the same object.
        EXPECT_EQ(&list, static_cast<const AENode&>(list).GetAsValueList());

        struct Case
        {
            // Serves both as the label of a failure and as the expected first parameter of the
            // exception.
            const char16_t* name;
            // The lambdas capture the nodes by reference, so they may run only while literal and
            // list are in scope.
            std::function<void()> call;
        };
        const Case cases[] = {
            {u"GetAsBooleanExpr", [&] { node.GetAsBooleanExpr(); }},
            {u"GetAsRelationalExpr", [&] { node.GetAsRelationalExpr(); }},
            {u"GetAsStatement", [&] { static_cast<const AENode&>(node).GetAsStatement(); }},
            {u"GetAsValueList", [&] { node.GetAsValueList(); }},
            {u"GetAsWithClause", [&] { node.GetAsWithClause(); }},
            {u"GetAsValueExpr", [&] { static_cast<AENode&>(list).GetAsValueExpr(); }},
            {u"GetAsColumn", [&] { literal.GetAsColumn(); }},
            {u"GetAsScalarFn", [&] { literal.GetAsScalarFn(); }},
        };
        for (const Case& c : cases)
        {
            const std::vector<quarn_wstring> parameters = ParametersOf<QRInvalidOperationException>(c.call);
            // An assertion rather than an expectation, because the next line indexes the vector
            // and must not run when it is empty.
            ASSERT_EQ(3u, parameters.size()) << Narrow(quarn_wstring(c.name));
            EXPECT_EQ(quarn_wstring(c.name), parameters[0]);
        }
    }

    TEST_F(AENodeTest, EquivalenceIsStructural)
    {
        // All four trees share one shape: a tagged value on the left and, on the right, a unary
        // node around another tagged value. Only the third and fourth differ from the first, each
        // in a single respect.
        TestBinary first(Value<TestValue>(nullptr, 1), Value<TestUnary>(Value<TestValue>(nullptr, 2)));
        TestBinary same(Value<TestValue>(nullptr, 1), Value<TestUnary>(Value<TestValue>(nullptr, 2)));
        // Differs only two levels down, with tag 3 instead of 2, so a comparison that stopped at
        // the direct children would miss it.
        TestBinary deeper(Value<TestValue>(nullptr, 1), Value<TestUnary>(Value<TestValue>(nullptr, 3)));
        // Has the same operands as the first tree but another node type at the root.
        TestBinary otherKind(Value<TestValue>(nullptr, 1), Value<TestUnary>(Value<TestValue>(nullptr, 2)),
                             AE_NT_VX_SUBTRACT);

        EXPECT_TRUE(first.IsEquivalent(&same));
        EXPECT_FALSE(first.IsEquivalent(&deeper));
        EXPECT_FALSE(first.IsEquivalent(&otherKind));

        // Lists of equal length are equal; their elements decide equivalence.
        AEValueList left;
        AEValueList right;
        left.AddNode(Value<TestValue>(nullptr, 1));
        left.AddNode(Value<TestValue>(nullptr, 2));
        right.AddNode(Value<TestValue>(nullptr, 1));
        // The tags are 1, 2 against 1, 9: the same length, with a difference only in the last
        // element.
        right.AddNode(Value<TestValue>(nullptr, 9));
        EXPECT_TRUE(left.IsEqual(&right));
        EXPECT_FALSE(left.IsEquivalent(&right));

        // An operand taken out matches only an empty place.
        SharedPtr<AEValueExpr> taken = first.TakeLeftOperand();
        // Checked in both directions, since the null place is on the calling side once and on the
        // argument's side once.
        EXPECT_FALSE(first.IsEquivalent(&same));
        EXPECT_FALSE(same.IsEquivalent(&first));
    }

    TEST_F(AENodeTest, FindNodeSearchesItsRangeByEquivalence)
    {
        AEValueList list;
        for (int tag : {4, 5, 6, 5})
        {
            list.AddNode(Value<TestValue>(nullptr, tag));
        }
        // A separate object that is never added to the list, so it can be found only by comparing
        // content.
        TestValue sought(nullptr, 5);
        // Lies outside the list's indexes, so an untouched value can be told from a found
        // position.
        quarn_uint32 position = 99;

        EXPECT_TRUE(list.FindNode(&sought, 0, 4, position));
        EXPECT_EQ(1u, position) << "an equivalent element, not the same object";
        // The search starts at index 2 and passes over the match at 1. The reported 3 counts from
        // the start of the list, not from the start of the range.
        EXPECT_TRUE(list.FindNode(&sought, 2, 4, position));
        EXPECT_EQ(3u, position);
        position = 99;
        // Equal bounds make an empty range, which finds nothing and is not an error.
        EXPECT_FALSE(list.FindNode(&sought, 2, 2, position));
        // The end is exclusive: 2 to 3 covers only the element tagged 6, and the match at index 3
        // is not reached. Neither failed search may write to position.
        EXPECT_FALSE(list.FindNode(&sought, 2, 3, position));
        EXPECT_EQ(99u, position);
    }

    TEST_F(AENodeTest, ListClonesAreDeepAndCopiesHaveNoParent)
    {
        TestUnary holder(Value<TestValue>(u"a"));
        AEValueList list;
        list.AddNode(Value<TestValue>(nullptr, 1));
        // This element is the same object that holder keeps as its operand, so the source list has
        // a child shared with another node. The clone must still make its own copy of it.
        list.AddNode(SharedPtr<AEValueExpr>(holder.GetOperand()));
        // Gives the list a parent, so that the null parent of the copy below shows the link was
        // not carried over.
        list.SetParent(&holder);

        Quarn::Support::AutoPtr<AEValueList> copy(list.Clone());
        ASSERT_EQ(2u, copy->GetChildCount());
        EXPECT_EQ(nullptr, copy->GetParent());
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            EXPECT_NE(list.GetChild(i), copy->GetChild(i));
            // Each copied child must lead to the copied list. Together with the checks around it,
            // this tells a deep copy from one that shares elements.
            EXPECT_EQ(copy.Get(), copy->GetChild(i)->GetParent());
            EXPECT_TRUE(list.GetChild(i)->IsEquivalent(copy->GetChild(i)));
        }
        EXPECT_EQ(2u, list.GetChildCount());
        EXPECT_EQ(&list, list.GetChild(0)->GetParent()) << "the source is untouched";

        Quarn::Support::AutoPtr<AENode> unaryCopy(holder.Clone());
        EXPECT_EQ(nullptr, unaryCopy->GetParent());
        // GetRoot climbs the parent links, here one step from the list to holder. A node without a
        // parent is its own root.
        EXPECT_EQ(&holder, list.GetRoot());
        EXPECT_EQ(&holder, holder.GetRoot());
    }

    TEST_F(AENodeTest, FlaggedValuesAreFoundInLists)
    {
        AEValueList list;
        // An empty list has nothing flagged and answers false rather than failing.
        EXPECT_FALSE(list.ContainsFlaggedValue());
        list.AddNode(Value<TestValue>());
        EXPECT_FALSE(list.ContainsFlaggedValue());
        SharedPtr<AEValueExpr> parameter = Value<TestValue>();
        static_cast<TestValue*>(parameter.Get())->SetContainsParameter(true);
        // The flagged value comes second, after an unflagged one, so the search has to go past the
        // first element.
        list.AddNode(parameter);
        EXPECT_TRUE(list.ContainsFlaggedValue());
    }

    TEST_F(AENodeTest, ChildPointersAndMetadataDefaults)
    {
        TestBinary binary(Value<TestValue>(), Value<TestValue>());
        std::vector<AENode*> pointers;
        binary.CollectChildPointers(pointers);
        ASSERT_EQ(2u, pointers.size());
        // The pointers come in child order, left before right, matching the indexes of GetChild.
        EXPECT_EQ(binary.GetChild(0), pointers[0]);
        EXPECT_EQ(binary.GetChild(1), pointers[1]);
        // The default accepts a null argument and reports success.
        EXPECT_TRUE(binary.TryUpdateMetadata(nullptr));
        // Has no expectation of its own: an exception thrown here would fail the test.
        binary.Validate();
    }
}
}
