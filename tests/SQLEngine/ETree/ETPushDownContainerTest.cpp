// Push-down containers and sorts: dependencies reported up the chain, filters
// and sorts handed down, orders accepted and refused.
#include "ETreeTestSupport.h"

#include "SQLEngine/ETree/ETPushDownContainer.h"

namespace QuarnETreeTest
{
namespace
{
    AESortSpec Key(quarn_uint16 in_column, bool in_ascending = true)
    {
        AESortSpec spec;
        spec.m_column = in_column;
        spec.m_isAscending = in_ascending;
        return spec;
    }

    AERelationalExpr* Relation(int& in_storage) { return reinterpret_cast<AERelationalExpr*>(&in_storage); }

    TEST(ETPushDownContainerTest, DependenciesGoUpOnceAndStopAtTheSubtreeThatHoldsThem)
    {
        int outerStorage = 0;
        int innerStorage = 0;
        AERelationalExpr* outer = Relation(outerStorage);
        AERelationalExpr* inner = Relation(innerStorage);

        ETPushDownContainer top(nullptr);
        ETPushDownContainer join(&top, {inner});
        ETPushDownContainer leaf(&join);

        leaf.AddSubtreeDependency(inner);
        EXPECT_EQ(1u, leaf.GetSubtreeDependencies().count(inner));
        EXPECT_TRUE(join.GetSubtreeDependencies().empty()) << "internal to the join's subtree";
        EXPECT_TRUE(top.GetSubtreeDependencies().empty());

        std::vector<AERelationalExpr*> both = {outer, outer};
        leaf.AddSubtreeDependencies(both.begin(), both.end());
        EXPECT_EQ((std::set<AERelationalExpr*>{outer}), join.GetSubtreeDependencies());
        EXPECT_EQ((std::set<AERelationalExpr*>{outer}), top.GetSubtreeDependencies());

        EXPECT_THROW(leaf.AddSubtreeDependency(nullptr), QRInvalidArgumentException);
    }

    TEST(ETPushDownContainerTest, FiltersKeepTheirOrderAndTheSortIsSetOnce)
    {
        ETPushDownFilter first(AnyCondition());
        ETPushDownFilter second(AnyCondition());
        ETPushDownContainer container(nullptr);
        std::vector<ETPushDownFilter*> filters = {&first, &second};
        container.AddFilters(filters.begin(), filters.end());
        EXPECT_EQ(filters, container.GetFilters());
        EXPECT_THROW(container.AddFilter(nullptr), QRInvalidArgumentException);
        EXPECT_EQ(2u, container.GetFilters().size()) << "unchanged after the failure";

        EXPECT_EQ(nullptr, container.GetSort());
        ETPushDownSort sort({Key(1)}, false, false);
        EXPECT_THROW(container.SetSort(nullptr), QRInvalidArgumentException);
        container.SetSort(&sort);
        EXPECT_EQ(&sort, container.GetSort());
        EXPECT_EQ("SetSort", RefusedOperation([&] { container.SetSort(&sort); }));
    }

    TEST(ETPushDownSortTest, AcceptsOnlyAnOrderThatDeliversTheRequestedOne)
    {
        struct Case
        {
            ETSortSpecs offered;
            bool leadingKeyMatch;
            bool accepted;
        };
        const Case cases[] = {
            {{Key(1), Key(2)}, false, true},
            {{Key(1)}, false, false},
            {{Key(2), Key(1)}, false, false},
            {{Key(1, false)}, false, false},
            {{}, false, false},
            {{Key(1)}, true, true},
            {{Key(2)}, true, false},
        };
        for (const Case& c : cases)
        {
            ETPushDownSort sort({Key(1), Key(2)}, false, c.leadingKeyMatch);
            if (c.accepted)
            {
                sort.SetPushedDownSort(c.offered);
                ASSERT_NE(nullptr, sort.GetPushedDownSort());
                EXPECT_EQ(c.offered, *sort.GetPushedDownSort());
                EXPECT_EQ("SetPushedDownSort", RefusedOperation([&] { sort.SetPushedDownSort(c.offered); }));
            }
            else
            {
                EXPECT_THROW(sort.SetPushedDownSort(c.offered), QRInvalidArgumentException);
                EXPECT_EQ(nullptr, sort.GetPushedDownSort());
                EXPECT_FALSE(sort.IsSortSatisfied());
            }
        }

        ETPushDownSort single({Key(1)}, false, false);
        EXPECT_FALSE(single.IsSortSatisfied());
        single.SetPushedDownSort({Key(1), Key(2)});
        EXPECT_TRUE(single.IsSortSatisfied());

        // A leading-key match is accepted but does not satisfy the whole order.
        ETPushDownSort loose({Key(1), Key(2)}, false, true);
        loose.SetPushedDownSort({Key(1), Key(3)});
        EXPECT_FALSE(loose.IsSortSatisfied());

        quarn_uint64 limit = 7;
        EXPECT_FALSE(single.GetRowLimit(limit));
        EXPECT_EQ(7u, limit);
        EXPECT_THROW(ETPushDownSort({}, false, false), QRInvalidArgumentException);
    }

    TEST(ETSortSpecsTest, PrefixesAndDuplicateKeys)
    {
        EXPECT_TRUE(IsPrefixOf({}, {Key(1)}));
        EXPECT_TRUE(IsPrefixOf({Key(1)}, {Key(1), Key(2)}));
        EXPECT_FALSE(IsPrefixOf({Key(1), Key(2)}, {Key(1)}));
        EXPECT_FALSE(IsPrefixOf({Key(1, false)}, {Key(1)}));

        ETSortSpecs specs = {Key(2), Key(1), Key(2, false), Key(3)};
        RemoveDuplicateSortKeys(specs);
        EXPECT_EQ((ETSortSpecs{Key(2), Key(1), Key(3)}), specs);
    }
}
}
