// The alias a projected value hands to the projection passdown: the name of
// the rename directly above it, and nothing for any other parent.
#include "../AETree/AETreeTestSupport.h"

#include "SQLEngine/Passdown/DSIExtAliasGetter.h"

namespace QuarnAliasGetterTest
{
    using namespace QuarnAETreeTest;

    /// A rename of its operand to the given name.
    class TestRename : public TestUnaryBase
    {
    public:
        TestRename(SharedPtr<AEValueExpr> in_operand, const char16_t* in_alias) : TestUnaryBase(std::move(in_operand))
        {
            m_colMetadata->m_name = quarn_wstring(in_alias);
        }

        void AcceptVisitor(AENodeVisitor&) override {}
        TestRename* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_VX_RENAME; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestRename"); }
    };
}

using namespace QuarnAliasGetterTest;

TEST(DSIExtAliasGetterTest, OnlyARenameDirectlyAboveGivesAnAlias)
{
    SharedPtr<AEValueExpr> renamed(new TestValue(u"a"));
    TestRename rename(renamed, u"total");
    DSIExtAliasGetter aliased(renamed.Get());
    EXPECT_TRUE(aliased.HasAlias());
    EXPECT_EQ(quarn_wstring(u"total"), aliased.GetAlias());

    SharedPtr<AEValueExpr> negated(new TestValue(u"b"));
    TestUnary negate(negated);
    DSIExtAliasGetter underNegate(negated.Get());
    EXPECT_FALSE(underNegate.HasAlias());
    EXPECT_TRUE(underNegate.GetAlias().IsNull());

    TestValue alone(u"c");
    EXPECT_FALSE(DSIExtAliasGetter(&alone).HasAlias());
}
