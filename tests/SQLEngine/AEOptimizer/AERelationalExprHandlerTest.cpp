// The relational passdown: every visit's offer and replacement, bottom-up
// collapse, partial filters, sorts and TOP-N split for the data engine,
// derived tables, aggregates and the references that must follow a node the
// data engine took over.
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"

using namespace QuarnAEOptimizerTest;

namespace
{
    // Plays the data engine with m_factory: a test sets which operations it accepts, runs the
    // passdown over a hand-built tree, then looks at the tree and at the log of what was offered.
    class RelationalHandlerTest : public ::testing::Test
    {
    protected:
        // Returns the table that takes the place of in_node, or null if in_node stays. Null does
        // not mean that nothing happened: nodes below it may have been replaced in place, as the
        // partial filter test shows. When a replacement is returned, putting it into a tree is up
        // to the caller.
        AutoPtr<AERelationalExpr> Passdown(AERelationalExpr* in_node)
        {
            return AERelationalExprHandler(&m_factory).Passdown(in_node);
        }

        // Looks for an exact entry anywhere in the log, regardless of its position.
        bool Logged(const std::string& in_entry) const
        {
            return std::find(m_factory.m_log.begin(), m_factory.m_log.end(), in_entry) != m_factory.m_log.end();
        }

        // Each spec is a column number and a flag that is true for ascending order.
        static AutoPtr<AESortSpecs> Specs(std::vector<AESortSpec> in_specs)
        {
            return AutoPtr<AESortSpecs>(new AESortSpecs(std::move(in_specs)));
        }

        static SharedPtr<AEValueExpr> Count(const char16_t* in_text)
        {
            return SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_DECNUM, quarn_wstring(in_text), false, false));
        }

        QuarnAETreeTest::TypeFactoryGuard m_types;
        // Flags and log carry over from one pass of a loop to the next, so a test has to clear or
        // set again what it depends on.
        FakeFactory m_factory;
    };

    // Starts from sort over projection over selection over a table, lets the fake engine accept
    // everything, and expects a single table directly under the query.
    TEST_F(RelationalHandlerTest, FilterProjectionAndSortCollapseIntoOneSortedTable)
    {
        AutoPtr<AERelationalExpr> table = Table({u"a", u"b"});
        // The table object keeps its address when its owner moves into the selection, so t can
        // still be used to build the projection's columns.
        AENamedRelationalExpr* t = table->GetAsNamedRelationalExpr();
        AutoPtr<AERelationalExpr> select(new AESelect(std::move(table), And(Condition(1), Condition(2))));
        AutoPtr<AERelationalExpr> project(new AEProject(std::move(select), Columns(t, {0, 1})));
        AutoPtr<AERelationalExpr> sort(new AESort(std::move(project), Specs({{0, true}, {1, false}}), 0));
        AEQuery query(std::move(sort));

        m_factory.m_filter = true;
        m_factory.m_filterPlan.m_takesWhole = true;
        m_factory.m_projectionColumns = {u"a", u"b"};
        // Both sort keys are honoured, which is the condition for the sort node to disappear.
        m_factory.m_sortHonoured = 2;
        m_factory.m_sortOrder = 4;
        // Goes through the optimizer instead of the handler alone, because here the root itself is
        // replaced and must be hooked into the query.
        AEPassdownOpOptimizer(&m_factory).Optimize(&query);

        // The log proves the order: the lowest node is offered first and each later handler works
        // on the table the previous one produced. The AND is offered as a whole, and as it is
        // taken, its two parts are not offered one by one.
        EXPECT_EQ(std::vector<std::string>({"filter handler", "offer and", "take", "projection handler",
                                            "passdown projection", "sort handler"}),
                  m_factory.m_log);
        AENode* root = query.GetOperand();
        ASSERT_EQ("sorted", TableName(root));
        EXPECT_EQ(&query, root->GetParent());
        // The sort information must describe the keys the removed sort had. Ascending column 0
        // stays 0; descending column 1 is -2, that is -(1 + 1), as a bare minus sign could not
        // mark column 0 as descending.
        const AETableSortInfo& info = static_cast<AERelationalExpr*>(root)->GetAsTable()->GetSortInfo();
        EXPECT_EQ(4, info.m_value);
        // Ascending column 0, descending column 1.
        EXPECT_EQ(std::vector<quarn_int32>({0, -2}), info.m_specifications);
    }

    // The engine takes one of three conditions. The selection has to survive with the other two,
    // now reading from the table that the engine already filtered.
    TEST_F(RelationalHandlerTest, PartlyTakenFilterStaysOverTheFilteredTable)
    {
        AutoPtr<AERelationalExpr> table = Table({u"a", u"b"});
        // Holds a reference of its own, so the original result set can still be compared after its
        // table node has left the tree.
        SharedPtr<DSIExtResultSet> original = table->GetAsTable()->GetTable();
        AESelect select(std::move(table), And(And(Condition(1), Condition(2)), Condition(3)));
        m_factory.m_filter = true;
        // Only condition 2 is accepted. From ((c1 and c2) and c3) it must vanish without
        // disturbing its neighbours, which gives (c1 and c3).
        m_factory.m_filterPlan.m_takes = {2};

        EXPECT_TRUE(Passdown(&select).IsNull());
        EXPECT_EQ("(c1 and c3)", Clauses(select.GetSelectCond()));
        EXPECT_EQ("filtered", TableName(select.GetOperand()));
        // One filter handler serves all the conditions, and it is created for the original table
        // and not for a partial result.
        ASSERT_EQ(1u, m_factory.m_filterTables.size());
        EXPECT_EQ(original.Get(), m_factory.m_filterTables[0]);
    }

    // A dummy table has no engine result set behind it, so operations over it are not offered in
    // the usual way. The one exception is a projection, which has a handler of its own.
    TEST_F(RelationalHandlerTest, DummyTableIsOfferedOnlyToTheDummyProjection)
    {
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        m_factory.m_aggregateColumns = {u"n"};
        AutoPtr<AEValueList> aggregates(new AEValueList());
        aggregates->AddNode(SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
        // COUNT(*) over the dummy table without grouping. The factory is ready to accept an
        // aggregate, so the empty log shows that it was never asked.
        AEAggregate aggregate(AutoPtr<AERelationalExpr>(new AEDummyTable()), AutoPtr<AEValueList>(), AEGroupingMap(),
                              std::move(aggregates), scope.Get());
        EXPECT_TRUE(Passdown(&aggregate).IsNull());
        EXPECT_TRUE(m_factory.m_log.empty());

        AEProject project(AutoPtr<AERelationalExpr>(new AEDummyTable()), AutoPtr<AEValueList>(new AEValueList()));
        // Refusal comes first: it leaves the projection as it was, so the same node serves for the
        // accepted pass.
        for (bool accepts : {false, true})
        {
            m_factory.m_log.clear();
            m_factory.m_dummyProjection = accepts;
            AutoPtr<AERelationalExpr> result = Passdown(&project);
            // After a refusal the result is null, which TableName reports as "(not a table)".
            EXPECT_EQ(accepts ? "constant" : "(not a table)", TableName(result.Get()));
            EXPECT_EQ("dummy projection handler", m_factory.m_log.front());
            // Even when the dummy projection is refused, the ordinary projection handler must not
            // be tried as a fallback.
            EXPECT_FALSE(Logged("projection handler"));
        }
    }

    // A sort that is only partly honoured cannot be dropped, because the rows would come back in
    // the wrong order for the remaining keys.
    TEST_F(RelationalHandlerTest, SortStaysUnlessEveryKeyIsHonoured)
    {
        struct SortCase
        {
            int m_honoured;
            quarn_int32 m_order;
            bool m_goesDown;
        };
        // There are two keys, so honouring one or none keeps the sort. Honouring both is not
        // enough when the reported order is 1; with 0 here, and with 4 in the collapse test, the
        // sort goes down.
        for (const SortCase& c : {SortCase{1, 0, false}, SortCase{2, 1, false}, SortCase{2, 0, true}, SortCase{0, 0, false}})
        {
            m_factory.m_sortHonoured = c.m_honoured;
            m_factory.m_sortOrder = c.m_order;
            AESort sort(Table({u"a", u"b"}), Specs({{1, true}, {0, true}}), 0);
            AutoPtr<AERelationalExpr> result = Passdown(&sort);
            EXPECT_EQ(c.m_goesDown, !result.IsNull()) << c.m_honoured << " " << c.m_order;
            // The sort's own operand is unchanged even in the accepted case, since the sorted
            // table is returned and not written into the node.
            EXPECT_EQ("t", TableName(sort.GetOperand()));
        }
    }

    TEST_F(RelationalHandlerTest, TopNSortSplitsIntoSortAndTop)
    {
        // The TOP-N sort has a single key, so one honoured key means that the whole sort is
        // accepted.
        m_factory.m_sortHonoured = 1;
        SharedPtr<AEValueExpr> top = Count(u"5");
        SharedPtr<AEValueExpr> skip = Count(u"2");

        // The sort goes down, the TOP does not: a TOP over the sorted table
        // sharing the TOP-N sort's values.
        for (bool withSkip : {false, true})
        {
            // The two forms use different constructors: the first takes skip before top, the
            // second takes top and a percent flag. A percentage is therefore tested only without a
            // skip value.
            AETopNSort topN = withSkip ? AETopNSort(Table({u"a"}), skip, top, Specs({{0, true}}), 0)
                                       : AETopNSort(Table({u"a"}), top, true, Specs({{0, true}}), 0);
            AutoPtr<AERelationalExpr> result = Passdown(&topN);
            ASSERT_FALSE(result.IsNull());
            ASSERT_EQ(AE_NT_RX_TOP, result->GetNodeType());
            AETop* asTop = result->GetAsTop();
            EXPECT_EQ("sorted", TableName(asTop->GetOperand()));
            // Compares pointers, since the new TOP must share the value expressions and not hold
            // copies of them.
            EXPECT_EQ(top.Get(), asTop->GetTopValueExpr());
            EXPECT_EQ(withSkip ? skip.Get() : nullptr, asTop->GetSkipValueExpr());
            EXPECT_EQ(!withSkip, asTop->IsPercent());
        }

        // Both go down: one table.
        m_factory.m_top = true;
        AETopNSort topN(Table({u"a"}), top, false, Specs({{0, true}}), 0);
        EXPECT_EQ("topped", TableName(Passdown(&topN).Get()));
        // Earlier passes have filled the log, so only its last three entries are compared. They
        // show that the sort is settled before the TOP is offered on top of it.
        EXPECT_EQ(std::vector<std::string>({"sort handler", "top handler", "passdown top"}),
                  std::vector<std::string>(m_factory.m_log.end() - 3, m_factory.m_log.end()));
    }

    // A derived table in FROM can give way to the table inside it. A correlated one depends on the
    // outer row and has to stay, and so do sub-queries of other clauses, correlated or not.
    TEST_F(RelationalHandlerTest, OnlyUncorrelatedDerivedTablesBecomeTheirTable)
    {
        struct SubQueryCase
        {
            bool m_correlated;
            quarn_int32 m_clause;
            bool m_replaced;
        };
        for (const SubQueryCase& c : {SubQueryCase{false, AE_QS_FROM, true}, SubQueryCase{true, AE_QS_FROM, false},
                                      SubQueryCase{false, AESubQuery::PREDICATE_CLAUSE, false},
                                      SubQueryCase{false, AE_QS_WHERE, false}})
        {
            // SELECT x.b FROM (SELECT * FROM t) AS x
            AutoPtr<AESubQuery> subQuery(new AESubQuery(Table({u"a", u"b"}), quarn_wstring(u"x"), c.m_correlated, c.m_clause));
            // Needed for the column below, as subQuery gives up its node in the same statement.
            AESubQuery* x = subQuery.Get();
            AEProject project(std::move(subQuery), Columns(x, {1}));
            EXPECT_TRUE(Passdown(&project).IsNull());

            AERelationalExpr* operand = project.GetOperand();
            ASSERT_EQ(c.m_replaced ? AE_NT_RX_TABLE : AE_NT_RX_SUBQUERY, operand->GetNodeType());
            auto* column = static_cast<AEColumn*>(project.GetProjectionList()->GetChild(0));
            // Holds for both outcomes: the column must point to whatever is now the operand, be it
            // the kept sub-query or the table that replaced it.
            EXPECT_EQ(operand, column->GetNamedRelationalExpr());
            EXPECT_EQ(1, column->GetColumnNum());
            // The replacing table takes over the name x, so references by name still resolve and
            // the column number stays 1.
            EXPECT_EQ("x", Narrow(operand->GetAsNamedRelationalExpr()->GetCorrelationName()));
        }
    }

    // Checks two things after an aggregate is taken over: the names of the resulting columns, and
    // that every proxy that pointed to the aggregate now points to the new table.
    TEST_F(RelationalHandlerTest, AggregateBecomesATableNamedAfterItsGroupingAndProxiesFollowEverywhere)
    {
        // SELECT x.p, COUNT(*), x.p FROM t AS x(p, q) GROUP BY x.p
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        AutoPtr<AERelationalExpr> table = Table({u"a", u"b"});
        AENamedRelationalExpr* x = table->GetAsNamedRelationalExpr();
        x->SetCorrelationName(quarn_wstring(u"x"));
        // Renames a and b to p and q on the table node. This is the name the grouping column must
        // carry later, not the underlying one.
        x->OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q")});
        AutoPtr<AEValueList> grouping = Columns(x, {0});
        AutoPtr<AEValueList> aggregates = Columns(x, {0});
        aggregates->AddNode(SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
        SharedPtr<AEValueExpr> groupValue(aggregates->GetChild(0)->GetAsValueExpr());
        SharedPtr<AEValueExpr> countValue(aggregates->GetChild(1)->GetAsValueExpr());
        AutoPtr<AERelationalExpr> aggregate(
            new AEAggregate(std::move(table), std::move(grouping), AEGroupingMap(), std::move(aggregates), scope.Get()));
        // Proxies refer to the aggregate by position: 0 is the grouping value, 1 the count. They
        // have to be made before the aggregate is moved into the projection, because
        // aggregate.Get() yields null after that.
        SharedPtr<AEValueExpr> groupProxy(new AEProxyColumn(groupValue, scope.Get(), aggregate.Get(), 0));
        SharedPtr<AEValueExpr> countProxy(new AEProxyColumn(countValue, scope.Get(), aggregate.Get(), 1));
        AutoPtr<AEValueList> selectList(new AEValueList());
        selectList->AddNode(groupProxy);
        selectList->AddNode(countProxy);
        // The same proxy object is put in a second time, so a replacement that stops after the
        // first match would leave the third item wrong.
        selectList->AddNode(groupProxy);
        AEProject project(std::move(aggregate), std::move(selectList));

        // The engine calls its columns g and n. The first is overridden with the grouping column's
        // name p, while the count has no column name to take over and keeps n.
        m_factory.m_aggregateColumns = {u"g", u"n"};
        EXPECT_TRUE(Passdown(&project).IsNull());

        ASSERT_EQ("aggregated", TableName(project.GetOperand()));
        AETable* result = project.GetOperand()->GetAsTable();
        quarn_wstring name;
        result->GetColumn(0)->GetName(name);
        EXPECT_EQ("p", Narrow(name));
        result->GetColumn(1)->GetName(name);
        EXPECT_EQ("n", Narrow(name));
        AEValueList* list = project.GetProjectionList();
        // Expected column numbers for the three items, matching the positions the proxies had:
        // group, count, group.
        const std::vector<quarn_uint16> numbers{0, 1, 0};
        for (quarn_uint32 i = 0; i < 3; ++i)
        {
            // Proxies must have turned into plain columns; the assertion also protects the cast
            // that follows.
            ASSERT_EQ(AE_NT_VX_COLUMN, list->GetChild(i)->GetNodeType()) << i;
            auto* column = static_cast<AEColumn*>(list->GetChild(i));
            EXPECT_EQ(result, column->GetNamedRelationalExpr());
            EXPECT_EQ(numbers[i], column->GetColumnNum());
        }
    }

    // The projection's column refers to a table two levels down, not to its direct operand. When
    // the node in between collapses with that table, the reference has to move to the result.
    TEST_F(RelationalHandlerTest, ReferencesFollowATableThatDistinctOrTopReplaced)
    {
        for (bool distinct : {true, false})
        {
            AutoPtr<AERelationalExpr> table = Table({u"a", u"b"});
            AENamedRelationalExpr* t = table->GetAsNamedRelationalExpr();
            t->SetCorrelationName(quarn_wstring(u"y"));
            // The cast lets the conditional operator settle on one type for the two node classes.
            AutoPtr<AERelationalExpr> middle(distinct ? static_cast<AERelationalExpr*>(new AEDistinct(std::move(table)))
                                                      : new AETop(std::move(table), Count(u"3"), false));
            AEProject project(std::move(middle), Columns(t, {1}));
            // Accepts only the operation under test, so that each pass has one possible
            // replacement.
            m_factory.m_distinct = distinct;
            m_factory.m_top = !distinct;
            EXPECT_TRUE(Passdown(&project).IsNull());

            AERelationalExpr* operand = project.GetOperand();
            ASSERT_EQ(distinct ? "distinct" : "topped", TableName(operand));
            EXPECT_EQ("y", Narrow(operand->GetAsNamedRelationalExpr()->GetCorrelationName()));
            auto* column = static_cast<AEColumn*>(project.GetProjectionList()->GetChild(0));
            // Without this update the column would still refer to the former table, which is no
            // longer part of the tree.
            EXPECT_EQ(operand, column->GetNamedRelationalExpr());
        }
    }

    // A refusal is an ordinary outcome and yields null, while a handler of the wrong kind raises
    // an exception. In both cases the tree must be as it was before.
    TEST_F(RelationalHandlerTest, RefusalsLeaveTheNodeAndAForeignHandlerIsAnError)
    {
        AEDistinct distinct(Table({u"a"}));
        m_factory.m_distinct = true;
        m_factory.m_refuse = true;
        EXPECT_TRUE(Passdown(&distinct).IsNull());
        EXPECT_EQ("t", TableName(distinct.GetOperand()));

        // The refusal flag is still set, so the exception shows that the kind of handler is
        // checked before a refusal could end the attempt quietly.
        m_factory.m_foreignDistinct = true;
        EXPECT_THROW(Passdown(&distinct), QRInvalidOperationException);
        EXPECT_EQ("t", TableName(distinct.GetOperand()));
    }
}
