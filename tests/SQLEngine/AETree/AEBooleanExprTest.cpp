// Logical operators and the boolean base: descriptions and their ownership,
// downcasts, children, deep copies and equivalence.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A childless predicate that compares in a given type.
    class TestPredicate : public AETerminalExprT<AEBooleanExpr>
    {
    public:
        explicit TestPredicate(int in_tag, quarn_int16 in_type = SQL_INTEGER) : m_tag(in_tag)
        {
            // Both descriptions are made here and handed over as raw pointers, so a predicate has
            // a type and a column description from the start. The copy test reads both through the
            // operands and needs them to be non-null.
            SetMetadata(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_type));
            SetColumnMetadata(new DSI::DSIColumnMetadata());
        }

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        TestPredicate* Clone() const override { return new TestPredicate(*this); }
        AENodeType GetNodeType() const override { return AE_NT_BX_COMPARISON; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestPredicate"); }
        bool IsPredicate() const override { return true; }
        bool IsEqual(const AENode* in_another) const override
        {
            // The base comparison runs first, and the cast is reached only when it has succeeded.
            // The tag then separates predicates that are otherwise alike, so Predicate(1) and
            // Predicate(2) differ.
            return AENode::IsEqual(in_another) && (static_cast<const TestPredicate*>(in_another)->m_tag == m_tag);
        }

        int m_tag;

    private:
        // Private, so copies are made through Clone. The defaulted form copies the tag and leaves
        // the descriptions to the base class's copy constructor.
        TestPredicate(const TestPredicate&) = default;
    };

    Support::AutoPtr<AEBooleanExpr> Predicate(int in_tag)
    {
        return Support::AutoPtr<AEBooleanExpr>(new TestPredicate(in_tag));
    }

    class AEBooleanExprTest : public ::testing::Test
    {
    protected:
        // As a fixture member the guard is built before a test body starts and destroyed after the
        // body's local nodes are gone.
        TypeFactoryGuard m_factory;
    };

    TEST_F(AEBooleanExprTest, KindsDowncastsAndChildren)
    {
        AEAnd conjunction(Predicate(1), Predicate(2));
        AEOr disjunction(Predicate(1), Predicate(2));
        EXPECT_EQ(AE_NT_BX_AND, conjunction.GetNodeType());
        EXPECT_EQ(AE_NT_BX_OR, disjunction.GetNodeType());
        EXPECT_EQ("AEAnd", Narrow(conjunction.GetLogString()));
        // An AND carries no type or column description of its own, unlike its operands, so callers
        // must expect null here.
        EXPECT_EQ(nullptr, conjunction.GetMetadata());
        EXPECT_EQ(nullptr, conjunction.GetColumnMetadata());
        EXPECT_FALSE(conjunction.IsPredicate());
        EXPECT_TRUE(conjunction.IsBinaryBooleanExpr());
        EXPECT_TRUE(conjunction.GetLeftOperand()->IsPredicate());
        EXPECT_FALSE(conjunction.GetLeftOperand()->IsBinaryBooleanExpr());
        EXPECT_EQ(&conjunction, conjunction.GetAsAnd());
        EXPECT_EQ(&conjunction, conjunction.GetAsBinaryBooleanExpr());
        EXPECT_EQ(&disjunction, disjunction.GetAsOr());
        EXPECT_EQ(&conjunction, conjunction.GetAsBooleanExpr());
        // A downcast to the wrong kind throws instead of returning null, and the first exception
        // parameter names the method called. The emptiness check has to be an ASSERT because the
        // next line indexes element 0.
        std::vector<quarn_wstring> parameters = ParametersOf<QRInvalidOperationException>([&] { conjunction.GetAsOr(); });
        ASSERT_FALSE(parameters.empty());
        EXPECT_EQ("GetAsOr", Narrow(parameters[0]));
        EXPECT_THROW(conjunction.GetLeftOperand()->GetAsBinaryBooleanExpr(), QRInvalidOperationException);
        EXPECT_THROW(conjunction.GetAsComparison(), QRInvalidOperationException);

        EXPECT_EQ(2u, conjunction.GetChildCount());
        EXPECT_EQ(&conjunction, conjunction.GetChild(0)->GetParent());
        // With two children the valid indexes are 0 and 1, so 2 is the first one refused.
        EXPECT_THROW(conjunction.GetChild(2), QRInvalidArgumentException);
        EXPECT_THROW(AEAnd(Predicate(1), Support::AutoPtr<AEBooleanExpr>()), QRInvalidArgumentException);
        std::vector<AENode*> children;
        conjunction.CollectChildPointers(children);
        EXPECT_EQ((std::vector<AENode*>{conjunction.GetLeftOperand(), conjunction.GetRightOperand()}), children);
    }

    TEST_F(AEBooleanExprTest, DescriptionsAreOwned)
    {
        TestPredicate predicate(1);
        Support::SqlTypeMetadata* held = predicate.GetMetadata();
        // If the setter freed its old pointer without noticing that it is the new one, the reads
        // below would touch a deleted object.
        predicate.SetMetadata(held);  // the same pointer again: kept alive
        EXPECT_EQ(held, predicate.GetMetadata());
        EXPECT_EQ(SQL_INTEGER, predicate.GetMetadata()->GetSqlType());
        // A different pointer replaces the old description, so held is not read again after this
        // call.
        predicate.SetMetadata(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_DOUBLE));
        EXPECT_EQ(SQL_DOUBLE, predicate.GetMetadata()->GetSqlType());
        DSI::DSIColumnMetadata* column = predicate.GetColumnMetadata();
        predicate.SetColumnMetadata(column);
        EXPECT_EQ(column, predicate.GetColumnMetadata());
    }

    TEST_F(AEBooleanExprTest, ClonesAreDeepAndKeepTheMark)
    {
        AEAnd conjunction(Predicate(1), Predicate(2));
        conjunction.SetPushedDown(true);
        // Marking the left operand and leaving the right one clear shows that the mark is copied
        // node by node, not spread from the parent to its children.
        conjunction.GetLeftOperand()->SetPushedDown(true);
        Support::AutoPtr<AEAnd> copy(conjunction.Clone());
        // The copied root stands alone, while its operands must point at the copy, as the loop
        // checks, and not at the original AND.
        EXPECT_EQ(nullptr, copy->GetParent());
        EXPECT_TRUE(copy->IsPushedDown());
        EXPECT_TRUE(copy->GetLeftOperand()->IsPushedDown());
        EXPECT_FALSE(copy->GetRightOperand()->IsPushedDown());
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            AEBooleanExpr* original = static_cast<AEBooleanExpr*>(conjunction.GetChild(i));
            AEBooleanExpr* copied = static_cast<AEBooleanExpr*>(copy->GetChild(i));
            EXPECT_NE(original, copied);
            EXPECT_EQ(copy.Get(), copied->GetParent());
            // Different pointers with equal SQL types show that the description was duplicated. A
            // shared pointer would leave two nodes owning one object.
            EXPECT_NE(original->GetMetadata(), copied->GetMetadata());
            EXPECT_EQ(original->GetMetadata()->GetSqlType(), copied->GetMetadata()->GetSqlType());
            EXPECT_NE(original->GetColumnMetadata(), copied->GetColumnMetadata());
        }
        EXPECT_TRUE(copy->IsEquivalent(&conjunction));
    }

    TEST_F(AEBooleanExprTest, EquivalenceKeepsOperandOrderAndKind)
    {
        AEAnd ab(Predicate(1), Predicate(2));
        AEAnd ab2(Predicate(1), Predicate(2));
        AEAnd ba(Predicate(2), Predicate(1));
        AEOr orAb(Predicate(1), Predicate(2));
        EXPECT_TRUE(ab.IsEquivalent(&ab2));
        // Equivalence is structural: 1 AND 2 and 2 AND 1 have the same truth value, yet they do
        // not match because operands are compared by position.
        EXPECT_FALSE(ab.IsEquivalent(&ba));
        EXPECT_FALSE(ab.IsEquivalent(&orAb));
    }
}
}
