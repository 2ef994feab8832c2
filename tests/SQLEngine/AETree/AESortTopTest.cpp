// Sort and top: exposed columns, key checks, the count and skip expressions
// outside the children, their replacement, copies, and equality by keys and
// counts.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETop.h"

namespace QuarnAETreeTest
{
namespace
{
    // An empty list is a valid set of keys, unlike a null pointer, which the sort refuses.
    Support::AutoPtr<AESortSpecs> SortKeys(std::vector<AESortSpec> in_keys)
    {
        return Support::AutoPtr<AESortSpecs>(new AESortSpecs(std::move(in_keys)));
    }

    class AESortTopTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(AESortTopTest, RestrictedSortExposesLeadingColumnsAndSortsOnAny)
    {
        // Only the first two of four columns are exposed, yet the first key is column 3. Keys
        // refer to the input, so a sort can order by a column that it does not pass on.
        AESort sort(TableRef({u"a", u"b", u"c", u"d"}), SortKeys({{3, false}, {0, true}}), 2);
        EXPECT_EQ(AE_NT_SORT, sort.GetNodeType());
        EXPECT_EQ("AESort", Narrow(sort.GetLogString()));
        ASSERT_EQ(2, sort.GetColumnCount());
        // The exposed column is the operand's own object, not a copy.
        EXPECT_EQ(sort.GetOperand()->GetColumn(1), sort.GetColumn(1));
        // Column 2 exists in the input but lies beyond the restricted width.
        EXPECT_THROW(sort.GetColumn(2), QRInvalidArgumentException);
        EXPECT_EQ(2u, sort.GetSortSpecs().size());
        EXPECT_EQ(2, sort.GetRestrictedColCount());
        EXPECT_EQ(&sort, sort.GetAsSort());
        // Asking a node for the wrong kind throws instead of returning null.
        EXPECT_THROW(sort.GetAsTop(), QRInvalidOperationException);

        // A width of zero means no restriction, so all four input columns stay visible.
        AESort whole(TableRef({u"a", u"b", u"c", u"d"}), SortKeys({}), 0);
        EXPECT_EQ(4, whole.GetColumnCount());
    }

    TEST_F(AESortTopTest, KeysBeyondTheInputAreRefused)
    {
        // Key positions count from zero, so 4 is the first one outside four columns. This is
        // reported as an SQL error with its own message key, while the bad constructor arguments
        // below raise argument errors.
        EXPECT_EQ("OrderByPositionNumberOutOfRange",
                  Narrow(SqlErrorKeyOf([] { AESort(TableRef({u"a", u"b", u"c", u"d"}), SortKeys({{0, true}, {4, true}}), 0); })));
        // The width may not exceed the input, which has one column here.
        EXPECT_THROW(AESort(TableRef({u"a"}), SortKeys({}), 2), QRInvalidArgumentException);
        EXPECT_THROW(AESort(TableRef({u"a"}), Support::AutoPtr<AESortSpecs>(), 0), QRInvalidArgumentException);
        EXPECT_THROW(AESort(Support::AutoPtr<AERelationalExpr>(), SortKeys({}), 0), QRInvalidArgumentException);
    }

    // Each of the other sorts differs from the first in one respect only: direction, key column or
    // width. A comparison that ignored any of these would fail here.
    TEST_F(AESortTopTest, SortsWithOtherKeysOrWidthsAreNotEquivalent)
    {
        AESort sort(TableRef({u"a", u"b"}), SortKeys({{0, true}}), 0);
        AESort descending(TableRef({u"a", u"b"}), SortKeys({{0, false}}), 0);
        AESort otherColumn(TableRef({u"a", u"b"}), SortKeys({{1, true}}), 0);
        AESort narrower(TableRef({u"a", u"b"}), SortKeys({{0, true}}), 1);
        EXPECT_FALSE(sort.IsEquivalent(&descending));
        EXPECT_FALSE(sort.IsEquivalent(&otherColumn));
        EXPECT_FALSE(sort.IsEquivalent(&narrower));
        Support::AutoPtr<AESort> copy(sort.Clone());
        EXPECT_TRUE(copy->IsEquivalent(&sort));
        // The copy owns its own key list, and its operand must point to the copy as parent, not to
        // the original sort.
        EXPECT_NE(&sort.GetSortSpecs(), &copy->GetSortSpecs());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
    }

    TEST_F(AESortTopTest, TopExpressionsAreNotChildren)
    {
        SharedPtr<AEValueExpr> count = Value<TestValue>(u"n", 5);
        SharedPtr<AEValueExpr> skip = Value<TestValue>(u"s", 2);
        // The skip expression comes before the count in this constructor.
        AETop top(TableRef({u"a", u"b"}), skip, count);
        EXPECT_FALSE(top.IsPercent());
        EXPECT_EQ(1u, top.GetChildCount());
        std::vector<AENode*> pointers;
        top.CollectChildPointers(pointers);
        EXPECT_EQ(std::vector<AENode*>({top.GetOperand()}), pointers);
        // Both expressions know the top as their parent although it does not list them as
        // children. A walk over children therefore misses them, and code that must visit them has
        // to ask the top directly.
        EXPECT_EQ(&top, count->GetParent());
        EXPECT_EQ(&top, skip->GetParent());
        // One reference is held by the test and one by the top.
        EXPECT_EQ(2, count->GetRefCount());
        EXPECT_EQ(2, top.GetColumnCount());
        EXPECT_EQ(top.GetOperand()->GetColumn(1), top.GetColumn(1));
        EXPECT_THROW(top.GetColumn(2), QRInvalidArgumentException);
        EXPECT_EQ("AETop", Narrow(top.GetLogString()));

        // The form with a flag has no skip expression, and the flag chooses between percent and a
        // plain count.
        AETop percent(TableRef({u"a"}), Value<TestValue>(u"p"), true);
        EXPECT_TRUE(percent.IsPercent());
        EXPECT_EQ(nullptr, percent.GetSkipValueExpr());

        EXPECT_THROW(AETop(TableRef({u"a"}), SharedPtr<AEValueExpr>(), false), QRInvalidArgumentException);
        // A null skip is refused here; a top without one is built through the other constructor.
        EXPECT_THROW(AETop(TableRef({u"a"}), SharedPtr<AEValueExpr>(), Value<TestValue>(u"n")), QRInvalidArgumentException);
    }

    TEST_F(AESortTopTest, TopExpressionsAreReplacedAndCopied)
    {
        AETop top(TableRef({u"a"}), Value<TestValue>(u"n", 1), false);
        SharedPtr<AEValueExpr> skip = Value<TestValue>(u"s", 3);
        // Replacing returns the previous expression, which is null because this top began without
        // a skip.
        EXPECT_TRUE(top.ReplaceSkipValueExpr(skip).IsNull());
        EXPECT_EQ(skip.Get(), top.GetSkipValueExpr());
        EXPECT_EQ(&top, skip->GetParent());
        SharedPtr<AEValueExpr> old = top.ReplaceTopValueExpr(Value<TestValue>(u"m", 9));
        EXPECT_EQ(1, static_cast<TestValue*>(old.Get())->m_tag);
        // The replaced expression keeps its old parent pointer, so a parent alone does not prove
        // that the top still uses it.
        EXPECT_EQ(&top, old->GetParent());
        // Null is not a way to remove an expression, not even the optional skip.
        EXPECT_THROW(top.ReplaceTopValueExpr(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        EXPECT_THROW(top.ReplaceSkipValueExpr(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);

        Support::AutoPtr<AETop> copy(top.Clone());
        // Cloning copies both expressions and attaches them to the new top, so replacing one later
        // leaves the other top unchanged.
        EXPECT_NE(top.GetTopValueExpr(), copy->GetTopValueExpr());
        EXPECT_NE(top.GetSkipValueExpr(), copy->GetSkipValueExpr());
        EXPECT_EQ(copy.Get(), copy->GetTopValueExpr()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetSkipValueExpr()->GetParent());
        EXPECT_TRUE(copy->IsEquivalent(&top));
    }

    TEST_F(AESortTopTest, TopsWithOtherCountsOrKindsAreNotEquivalent)
    {
        // The tag passed to each value is what tells one count from another. The pairs below
        // differ in count, in percent, in having a skip at all, and in the skip itself.
        AETop five(TableRef({u"a"}), Value<TestValue>(u"n", 5), false);
        AETop six(TableRef({u"a"}), Value<TestValue>(u"n", 6), false);
        AETop fivePercent(TableRef({u"a"}), Value<TestValue>(u"n", 5), true);
        AETop fiveAfterOne(TableRef({u"a"}), Value<TestValue>(u"s", 1), Value<TestValue>(u"n", 5));
        AETop fiveAfterTwo(TableRef({u"a"}), Value<TestValue>(u"s", 2), Value<TestValue>(u"n", 5));
        AETop sameFive(TableRef({u"a"}), Value<TestValue>(u"n", 5), false);
        EXPECT_FALSE(five.IsEquivalent(&six));
        EXPECT_FALSE(five.IsEquivalent(&fivePercent));
        EXPECT_FALSE(five.IsEquivalent(&fiveAfterOne));
        EXPECT_FALSE(fiveAfterOne.IsEquivalent(&fiveAfterTwo));
        // Equality goes by content, since the two tops share no objects.
        EXPECT_TRUE(five.IsEquivalent(&sameFive));
    }
}
}
