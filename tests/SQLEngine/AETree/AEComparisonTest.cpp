// Comparisons: the compared type and description from the first elements,
// the coercion handler's say, negation and mirror images, equivalence with
// swapped sides, copies and the errors of bad operands.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // The tag is the value's identity in equivalence checks: values built with the same type and
    // tag count as equivalent, as with tags 1 and 1, while tags 2 and 3 do not.
    SharedPtr<AEValueExpr> CompTyped(quarn_int16 in_sqlType, int in_tag = 0, quarn_int32 in_nullable = 2)
    {
        // Kept as a TestValue pointer so that type and description can be set before the shared
        // pointer, which exposes just the base type, takes over.
        TestValue* value = new TestValue(u"v", in_tag);
        value->SetType(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType));
        value->Description().m_nullable = in_nullable;
        return SharedPtr<AEValueExpr>(value);
    }

    // An empty vector gives an empty list, not a null one. The bad operand test relies on that
    // difference to cover both cases.
    Support::AutoPtr<AEValueList> CompListOf(std::vector<SharedPtr<AEValueExpr>> in_items)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& item : in_items)
        {
            list->AddNode(item);
        }
        return list;
    }

    /// A handler that compares everything as VARCHAR.
    class VarcharComparisons : public ICoercionHandler
    {
    public:
        // Both types are ignored, so operands that the default rules would refuse get a type too.
        // Each call creates new metadata and hands it to the caller through the returned pointer.
        TypePtr CoerceComparisonType(const Type*, const Type*, quarn_uint32 in_leftSize, quarn_uint32) override
        {
            m_leftSize = in_leftSize;
            return TypePtr(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_VARCHAR));
        }
        void CoerceComparisonColumnMetadata(const Column*, const Column*, Column* io_result) override
        {
            // Leaves a mark in the result description, by which the test can tell that this hook
            // ran as well as the type hook.
            io_result->m_searchable = 1;
        }
        // Zero until the handler is asked, so the 40 expected later cannot come from the initial
        // value.
        quarn_uint32 m_leftSize = 0;
    };

    class AEComparisonTest : public ::testing::Test
    {
    protected:
        // Returns the node as a temporary, which C++17 builds directly in the caller's variable.
        // No move takes place, and the operands' parent pointers keep naming the right object.
        AEComparison Compare(QRComparisonType in_type, int in_leftTag, int in_rightTag)
        {
            return AEComparison(&m_context, in_type, CompListOf({CompTyped(SQL_INTEGER, in_leftTag)}),
                                CompListOf({CompTyped(SQL_INTEGER, in_rightTag)}));
        }

        TypeFactoryGuard m_factory;
        // Comparisons keep the address of this context, and so do their copies, so it has to
        // outlive the nodes a test creates.
        FakeContext m_context;
    };

    // The second elements are VARBINARY and GUID, types the next test sees refused against
    // INTEGER. Construction succeeds here because the first pair alone decides.
    TEST_F(AEComparisonTest, TypeAndDescriptionComeFromTheFirstElements)
    {
        AEComparison comparison(&m_context, QR_COMP_LE, CompListOf({CompTyped(SQL_SMALLINT, 0, 0), CompTyped(SQL_VARBINARY)}),
                                CompListOf({CompTyped(SQL_INTEGER, 0, 1), CompTyped(SQL_GUID)}));
        ASSERT_NE(nullptr, comparison.GetMetadata());
        // SMALLINT against INTEGER compares as INTEGER, the wider of the two.
        EXPECT_EQ(SQL_INTEGER, comparison.GetMetadata()->GetSqlType());
        ASSERT_NE(nullptr, comparison.GetColumnMetadata());
        // The left element has 0 and the right one 1. The result is 1, so the description is not
        // simply the left one copied.
        EXPECT_EQ(1, comparison.GetColumnMetadata()->m_nullable);
        EXPECT_TRUE(comparison.IsPredicate());
        EXPECT_EQ(AE_NT_BX_COMPARISON, comparison.GetNodeType());
        EXPECT_EQ("AEComparison: LE", Narrow(comparison.GetLogString()));
        EXPECT_EQ(&comparison, comparison.GetAsComparison());
        EXPECT_EQ(comparison.GetLeftOperand(), comparison.GetChild(0));
        EXPECT_EQ(&comparison, comparison.GetRightOperand()->GetParent());
        // Children are the left list at 0 and the right list at 1, which makes 2 the first number
        // out of range.
        EXPECT_THROW(comparison.GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ("AEComparison: NE", Narrow(Compare(QR_COMP_NE, 0, 0).GetLogString()));
    }

    // The constructor does the checking, so a refused comparison never exists as an object. SQL
    // errors report types that cannot be compared, while invalid arguments report a missing
    // operand, element or context.
    TEST_F(AEComparisonTest, BadOperandsLeaveNoNode)
    {
        // Binary against a type that is not binary has an error key of its own, so the key is
        // compared and not just the exception type.
        EXPECT_EQ("CompareBinaryTypesNotSupported", Narrow(SqlErrorKeyOf([&] {
                      AEComparison(&m_context, QR_COMP_EQ, CompListOf({CompTyped(SQL_VARBINARY)}), CompListOf({CompTyped(SQL_INTEGER)}));
                  })));
        // Two binary values compare, in the wider of their types.
        AEComparison bytes(&m_context, QR_COMP_LT, CompListOf({CompTyped(SQL_BINARY)}),
                           CompListOf({CompTyped(SQL_LONGVARBINARY)}));
        EXPECT_EQ(SQL_LONGVARBINARY, bytes.GetMetadata()->GetSqlType());
        EXPECT_THROW(AEComparison(&m_context, QR_COMP_EQ, CompListOf({CompTyped(SQL_GUID)}), CompListOf({CompTyped(SQL_INTEGER)})),
                     QRSqlErrorException);
        // An empty list is refused because there is no first element to take a type from. The null
        // list after it is a separate case with the same exception.
        EXPECT_THROW(AEComparison(&m_context, QR_COMP_EQ, CompListOf({}), CompListOf({CompTyped(SQL_INTEGER)})), QRInvalidArgumentException);
        EXPECT_THROW(AEComparison(&m_context, QR_COMP_EQ, Support::AutoPtr<AEValueList>(), CompListOf({CompTyped(SQL_INTEGER)})),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEComparison(nullptr, QR_COMP_EQ, CompListOf({CompTyped(SQL_INTEGER)}), CompListOf({CompTyped(SQL_INTEGER)})),
                     QRInvalidArgumentException);
    }

    TEST_F(AEComparisonTest, TheCoercionHandlerDecidesFirst)
    {
        auto handler = Support::MakeAutoPtr<VarcharComparisons>();
        // Taken before ownership moves to the context on the next line. The pointer stays usable
        // while the context holds the handler.
        VarcharComparisons* seen = handler.Get();
        m_context.SetCoercionHandler(std::move(handler));
        // The default rules refuse binary operands; the handler's type is taken as it is.
        SharedPtr<AEValueExpr> binary = CompTyped(SQL_VARBINARY);
        // The length has to be set before the comparison is built, because the constructor is what
        // asks the handler.
        static_cast<TestValue*>(binary.Get())->Description().m_columnLength = 40;
        AEComparison comparison(&m_context, QR_COMP_EQ, CompListOf({binary}), CompListOf({CompTyped(SQL_INTEGER)}));
        EXPECT_EQ(SQL_VARCHAR, comparison.GetMetadata()->GetSqlType());
        EXPECT_EQ(1, comparison.GetColumnMetadata()->m_searchable);
        // The left operand's column length arrives as the left size, so a handler can take lengths
        // into account as well as types.
        EXPECT_EQ(40u, seen->m_leftSize);
    }

    TEST_F(AEComparisonTest, NegationAndMirrors)
    {
        // Negation and mirror image are different mappings. For GT, NOT (a > b) is a <= b, so the
        // negation is LE, while swapping the sides gives b < a, so the mirror is LT.
        struct Case
        {
            QRComparisonType m_type;
            QRComparisonType m_negation;
            QRComparisonType m_mirror;
        };
        for (const Case& c : {Case{QR_COMP_EQ, QR_COMP_NE, QR_COMP_EQ}, Case{QR_COMP_NE, QR_COMP_EQ, QR_COMP_NE},
                              Case{QR_COMP_GT, QR_COMP_LE, QR_COMP_LT}, Case{QR_COMP_GE, QR_COMP_LT, QR_COMP_LE},
                              Case{QR_COMP_LT, QR_COMP_GE, QR_COMP_GT}, Case{QR_COMP_LE, QR_COMP_GT, QR_COMP_GE}})
        {
            AEComparison comparison = Compare(c.m_type, 1, 2);
            // Negating may change nothing but the operator. The compared type was settled at
            // construction and has to stay.
            const quarn_int16 typeBefore = comparison.GetMetadata()->GetSqlType();
            comparison.Negate();
            EXPECT_EQ(c.m_negation, comparison.GetComparisonType());
            EXPECT_EQ(typeBefore, comparison.GetMetadata()->GetSqlType());
            // The second negation must lead back to the starting operator. It also restores the
            // comparison for the equivalence checks below, which expect c.m_type.
            comparison.Negate();
            EXPECT_EQ(c.m_type, comparison.GetComparisonType());
            EXPECT_EQ(c.m_mirror, AEComparison::MirrorComparisonType(c.m_type));

            // The mirror image is equivalent; the same operator with swapped sides only when symmetric.
            AEComparison mirrored = Compare(c.m_mirror, 2, 1);
            AEComparison swapped = Compare(c.m_type, 2, 1);
            AEComparison same = Compare(c.m_type, 1, 2);
            // Differs from comparison in the right tag alone, 3 instead of 2, so one unequal side
            // must be enough to deny equivalence.
            AEComparison other = Compare(c.m_type, 1, 3);
            EXPECT_TRUE(comparison.IsEquivalent(&mirrored));
            // With GT and tags 1 and 2, 1 > 2 is the same condition as 2 < 1 but not as 2 > 1. EQ
            // and NE are their own mirrors, so for them swapping the sides changes nothing.
            EXPECT_EQ(c.m_type == c.m_mirror, comparison.IsEquivalent(&swapped));
            EXPECT_TRUE(comparison.IsEquivalent(&same));
            EXPECT_FALSE(comparison.IsEquivalent(&other));
        }
        // The cast forces in a value that names none of the six operators. It must be refused and
        // not passed through.
        EXPECT_THROW(AEComparison::NegateComparisonType(static_cast<QRComparisonType>(6)), QRInvalidArgumentException);
        AEComparison comparison = Compare(QR_COMP_EQ, 1, 2);
        EXPECT_THROW(comparison.IsEquivalent(nullptr), QRInvalidArgumentException);
        AEAnd conjunction(Condition(), Condition());
        // A node of another kind is a valid question with the answer false, whereas null is a bad
        // argument and throws.
        EXPECT_FALSE(comparison.IsEquivalent(&conjunction));
    }

    TEST_F(AEComparisonTest, CopiesKeepTypeContextAndDescriptions)
    {
        AEComparison comparison = Compare(QR_COMP_GT, 1, 2);
        // Set before cloning, so that the flag has to travel with the copy.
        comparison.SetPushedDown(true);
        Support::AutoPtr<AEComparison> copy(comparison.Clone());
        EXPECT_EQ(QR_COMP_GT, copy->GetComparisonType());
        // The context is shared by address, while metadata, descriptions and operand lists below
        // are separate objects.
        EXPECT_EQ(&m_context, copy->GetContext());
        EXPECT_TRUE(copy->IsPushedDown());
        EXPECT_NE(comparison.GetMetadata(), copy->GetMetadata());
        EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
        EXPECT_NE(comparison.GetColumnMetadata(), copy->GetColumnMetadata());
        EXPECT_NE(comparison.GetLeftOperand(), copy->GetLeftOperand());
        // The copied lists must name the copy as their parent. A pointer left on the source would
        // dangle once the source is gone.
        EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetRightOperand()->GetParent());
        // A new copy belongs to no tree until it is placed in one.
        EXPECT_EQ(nullptr, copy->GetParent());
        EXPECT_TRUE(copy->IsEquivalent(&comparison));
    }
}
}
