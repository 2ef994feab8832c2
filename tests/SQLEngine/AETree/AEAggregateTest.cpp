// The aggregation node: children with and without grouping, columns from the
// aggregate list, the dynamic-parameter refusal, copies that share the scope.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Relational/AEAggregate.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A bare dynamic parameter, as far as the aggregation's check sees it.
    class AggrParameterValue : public AETerminalExprT<AEValueExpr>
    {
    public:
        AggrParameterValue() = default;
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        AggrParameterValue* Clone() const override { return new AggrParameterValue(); }
        // The node type is what makes this class count as a parameter; the rest is the least a
        // terminal value needs.
        AENodeType GetNodeType() const override { return AE_NT_VX_PARAMETER; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"AggrParameterValue"); }
    };

    // The order of the items matters, because the aggregate list defines the columns of the
    // result.
    Support::AutoPtr<AEValueList> AggrList(std::vector<SharedPtr<AEValueExpr>> in_items)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& item : in_items)
        {
            list->AddNode(item);
        }
        return list;
    }

    class AEAggregateTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
        // The fixture holds one reference. A count of 1 in a test therefore means that no node
        // keeps the scope, and each living aggregate adds one.
        SharedPtr<AEQueryScope> m_scope{new AEQueryScope()};
    };

    TEST_F(AEAggregateTest, WithoutGroupingTwoChildren)
    {
        for (bool emptyList : {false, true})
        {
            // A null list and an empty list must both mean "no grouping"; the loop runs the same
            // checks for each.
            Support::AutoPtr<AEValueList> grouping(emptyList ? new AEValueList() : nullptr);
            AEAggregate aggregate(TableRef({u"a"}), std::move(grouping), AEGroupingMap(), AggrList({Value<TestValue>(u"n")}),
                                  m_scope.Get());
            EXPECT_FALSE(aggregate.HasGroupingList());
            // The operand and the aggregate list are the two children. An empty grouping list is
            // not counted as a third, so index 2 throws.
            EXPECT_EQ(2u, aggregate.GetChildCount());
            EXPECT_EQ(aggregate.GetAggregateList(), aggregate.GetChild(1));
            EXPECT_THROW(aggregate.GetChild(2), QRInvalidArgumentException);
            EXPECT_EQ("AEAggregate", Narrow(aggregate.GetLogString()));
            EXPECT_EQ(&aggregate, aggregate.GetAsAggregate());
        }
    }

    TEST_F(AEAggregateTest, GroupingListIsAChildButAddsNoColumns)
    {
        FakeTable* table = nullptr;
        // The pair is only carried along here; the test compares the stored map with this one.
        AEGroupingMap map{{1, 0}};
        AEAggregate aggregate(TableRef({u"a", u"b"}, u"t", &table), AggrList({Value<TestValue>(u"g1"), Value<TestValue>(u"g2")}),
                              map, AggrList({Value<TestValue>(u"x"), Value<TestValue>(u"y"), Value<TestValue>(u"z")}),
                              m_scope.Get());
        EXPECT_TRUE(aggregate.HasGroupingList());
        ASSERT_EQ(3u, aggregate.GetChildCount());
        // The grouping list comes last, so the operand and the aggregate list keep indexes 0 and 1
        // with or without grouping.
        EXPECT_EQ(aggregate.GetGroupingList(), aggregate.GetChild(2));
        EXPECT_EQ(&aggregate, aggregate.GetGroupingList()->GetParent());
        EXPECT_EQ(&aggregate, aggregate.GetAggregateList()->GetParent());
        EXPECT_THROW(aggregate.GetChild(3), QRInvalidArgumentException);
        std::vector<AENode*> pointers;
        aggregate.CollectChildPointers(pointers);
        // The collected pointers leave the grouping list out although GetChild returns it, so code
        // that walks by these pointers does not reach the grouping values.
        EXPECT_EQ(std::vector<AENode*>({aggregate.GetOperand(), aggregate.GetAggregateList()}), pointers);

        // Three entries in the aggregate list make three columns; the two grouping values do not
        // raise the count to five.
        ASSERT_EQ(3, aggregate.GetColumnCount());
        EXPECT_EQ(aggregate.GetAggregateList()->GetChild(2)->GetAsValueExpr(), aggregate.GetColumn(2));
        EXPECT_THROW(aggregate.GetColumn(3), QRInvalidArgumentException);
        EXPECT_EQ(map, aggregate.GetGroupingMap());

        // The request is the input's column number, passed on unchanged.
        aggregate.SetDataNeeded(1, true);
        // Index 1 is column b of the input table. It is not translated through the aggregate list,
        // whose second entry is y.
        EXPECT_TRUE(table->m_needed[1]);
    }

    TEST_F(AEAggregateTest, BareParameterInTheAggregateListIsRefused)
    {
        // Kept in a variable because the same parameter is used again below, nested inside another
        // value.
        SharedPtr<AEValueExpr> parameter(new AggrParameterValue());
        const std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>([&] {
            AEAggregate(TableRef({u"a"}), Support::AutoPtr<AEValueList>(), AEGroupingMap(),
                        AggrList({Value<TestValue>(u"x"), parameter}), m_scope.Get());
        });
        ASSERT_EQ(1u, parameters.size());
        EXPECT_EQ("GROUP BY", Narrow(parameters[0]));
        // The failed node let go of the scope.
        EXPECT_EQ(1u, m_scope->GetRefCount());

        // A parameter nested inside an entry is not this check's business.
        AEAggregate nested(TableRef({u"a"}), Support::AutoPtr<AEValueList>(), AEGroupingMap(),
                           AggrList({Value<TestUnary>(parameter)}), m_scope.Get());
        // Wrapped in a unary value the parameter is accepted, because the check looks at the
        // entries themselves and not below them.
        EXPECT_EQ(1, nested.GetColumnCount());
    }

    TEST_F(AEAggregateTest, MissingPartsAreRefused)
    {
        // Each call leaves out one required part: the aggregate list, then the scope, then the
        // operand. The null grouping list is allowed, as the first test shows, so it is not the
        // cause.
        EXPECT_THROW(AEAggregate(TableRef({u"a"}), Support::AutoPtr<AEValueList>(), AEGroupingMap(), Support::AutoPtr<AEValueList>(),
                                 m_scope.Get()),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEAggregate(TableRef({u"a"}), Support::AutoPtr<AEValueList>(), AEGroupingMap(), AggrList({Value<TestValue>(u"x")}),
                                 nullptr),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEAggregate(Support::AutoPtr<AERelationalExpr>(), Support::AutoPtr<AEValueList>(), AEGroupingMap(),
                                 AggrList({Value<TestValue>(u"x")}), m_scope.Get()),
                     QRInvalidArgumentException);
        // A constructor that throws must give back any reference it took; otherwise the count
        // would stay above the fixture's own 1.
        EXPECT_EQ(1u, m_scope->GetRefCount());
    }

    TEST_F(AEAggregateTest, CopiesOwnTheirListsAndShareTheScope)
    {
        AEAggregate aggregate(TableRef({u"a"}), AggrList({Value<TestValue>(u"g")}), AEGroupingMap{{0, 0}},
                              AggrList({Value<TestValue>(u"g"), Value<TestValue>(u"n")}), m_scope.Get());
        // One reference from the fixture and one from the aggregate.
        EXPECT_EQ(2u, m_scope->GetRefCount());
        {
            // The inner block ends the copy's life before the last count. The count goes from 2 to
            // 3 with the copy and must return to 2.
            Support::AutoPtr<AEAggregate> copy(aggregate.Clone());
            EXPECT_EQ(3u, m_scope->GetRefCount());
            EXPECT_EQ(m_scope.Get(), copy->GetQueryScope());
            EXPECT_NE(aggregate.GetAggregateList(), copy->GetAggregateList());
            EXPECT_NE(aggregate.GetGroupingList(), copy->GetGroupingList());
            // Each cloned part must name the copy as its parent; a link left on the original would
            // lead into the wrong tree and dangle once that tree is gone.
            EXPECT_EQ(copy.Get(), copy->GetGroupingList()->GetParent());
            EXPECT_EQ(copy.Get(), copy->GetAggregateList()->GetParent());
            EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
            EXPECT_EQ(aggregate.GetGroupingMap(), copy->GetGroupingMap());
            EXPECT_EQ(2, copy->GetColumnCount());
        }
        EXPECT_EQ(2u, m_scope->GetRefCount());
    }
}
}
