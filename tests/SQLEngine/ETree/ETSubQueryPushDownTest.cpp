// Filters and sorts carried from above a sub-query into it, and the copies of
// algebraic subtrees those rewrites are made of.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "Support/AutoPtr.h"

#include <sql.h>

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::Condition;
    using QuarnAETreeTest::FakeContext;
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;
    using QuarnAETreeTest::Typed;

    // Wraps the engine context it is given in a shared pointer and so takes ownership of it. The
    // caller may keep the raw pointer for use but must not delete it.
    class SubQueryExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit SubQueryExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    // A concrete materializer whose hooks all return empty pointers. It exists to be passed to
    // PushDownThroughSubquery; the tests look at the containers and filters, never at a
    // materialized node.
    class SubQueryMaterializer : public ETMaterializer
    {
    public:
        explicit SubQueryMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

// One macro for each hook signature, expanded over the lists below, so a name in those lists needs
// no stub written by hand.
#define QUARN_TEST_BOOLEAN(Name, AEClass) \
    Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass*) override { return {}; }
#define QUARN_TEST_RELATIONAL(Name, AEClass) \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass*, IPushDownContainer*) override { return {}; }
#define QUARN_TEST_VALUE(Name, AEClass) \
    Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass*) override { return {}; }
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_TEST_BOOLEAN)
        QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_TEST_RELATIONAL)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_TEST_VALUE)
#undef QUARN_TEST_BOOLEAN
#undef QUARN_TEST_RELATIONAL
#undef QUARN_TEST_VALUE
        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot*) override { return {}; }
        // Takes no push-down container, unlike the hooks the relational macro produces, and so is
        // spelled out.
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure*) override { return {}; }
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause*) override { return {}; }
    };

    // A comparison takes a value list on each side, so even a single value has to be wrapped in a
    // list of one.
    Support::AutoPtr<AEValueList> SubQueryListOf(Support::SharedPtr<AEValueExpr> in_value)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(std::move(in_value));
        return list;
    }

    /// The column under the left value list of a comparison.
    AEColumn* SubQueryLeftColumn(AEBooleanExpr* in_comparison)
    {
        // Child 0 of the comparison is its left list, and child 0 of that list is the value. This
        // fits conditions made by Equals, whose left list holds exactly one column.
        AENode* list = in_comparison->GetChild(0);
        return list->GetChild(0)->GetAsValueExpr()->GetAsColumn();
    }

    // Holds a sub-query s over a distinct projection of p, and a relation o outside it, so a
    // filter can be aimed at either side of the sub-query's boundary.
    class ETSubQueryPushDownTest : public ::testing::Test
    {
    protected:
        ETSubQueryPushDownTest()
        {
            // SELECT ... FROM (SELECT p.p2, p.p1 FROM p) AS s
            Support::AutoPtr<AERelationalExpr> p = TableRef({u"p1", u"p2"}, u"p");
            // Taken before p is moved into the projection. The table stays alive inside the tree
            // that m_subQuery ends up owning.
            m_p = p->GetAsTable();
            Support::AutoPtr<AEValueList> select(new AEValueList());
            // The list reverses the table's order: column 0 of s is column 1 of p, and column 1 of
            // s is column 0 of p. A rewrite that merely kept the column number would therefore be
            // caught.
            select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(m_p, 1)));
            select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(m_p, 0)));
            Support::AutoPtr<AERelationalExpr> project(new AEProject(std::move(p), std::move(select)));
            // The distinct sits between the sub-query and its projection, so the push-down has to
            // look through it to find the select list.
            Support::AutoPtr<AERelationalExpr> distinct(new AEDistinct(std::move(project)));
            m_subQuery.Reset(new AESubQuery(std::move(distinct), quarn_wstring(u"s"), false, 0));
            m_other = TableRef({u"o1"}, u"o");
            // No Materialize call runs in these tests, so the current statement is recorded by
            // hand.
            m_executor.SetCurrentlyMaterializingStatement(&m_statement);
        }

        // The destructor body runs before the members go. m_statement is declared after m_executor
        // and so is destroyed first; clearing the record keeps the executor from pointing at a
        // dead statement.
        ~ETSubQueryPushDownTest() override { m_executor.SetCurrentlyMaterializingStatement(nullptr); }

        /// "column = 5" over a column of a relation.
        Support::AutoPtr<AEBooleanExpr> Equals(AENamedRelationalExpr* in_relation, quarn_uint16 in_column)
        {
            // The column refers to in_relation by pointer, which the tests compare later, so the
            // relation must outlive the condition. in_column counts from zero.
            return Support::AutoPtr<AEBooleanExpr>(
                new AEComparison(m_context, QR_COMP_EQ,
                                 SubQueryListOf(Support::SharedPtr<AEValueExpr>(new AEColumn(in_relation, in_column))),
                                 SubQueryListOf(Typed(SQL_INTEGER))));
        }

        TypeFactoryGuard m_factory;
        // Owned by m_executor, which puts it in a shared pointer. It must be declared before
        // m_executor, whose initializer uses it.
        FakeContext* m_context = new FakeContext();
        SubQueryExecutorContext m_executor{m_context};
        SubQueryMaterializer m_materializer{&m_executor};
        // Only fills the record of the current statement; its table q has no part in the relations
        // s, p and o under test.
        AEQuery m_statement{Support::AutoPtr<AEQueryOperation>(new AETable(QuarnAETreeTest::MakeTable({u"q"}, u"c", u"s", u"q")))};
        // Points into the tree owned by m_subQuery and is not to be deleted.
        AETable* m_p = nullptr;
        Support::AutoPtr<AESubQuery> m_subQuery;
        Support::AutoPtr<AERelationalExpr> m_other;
    };

    TEST_F(ETSubQueryPushDownTest, AFilterOverTheSubQueryGoesInRewrittenOverItsSelectList)
    {
        // The filters below refer to these conditions by raw pointer, so the conditions are
        // declared first and outlive them.
        Support::AutoPtr<AEBooleanExpr> onS = Equals(m_subQuery.Get(), 0);
        Support::AutoPtr<AEBooleanExpr> onOther = Equals(m_other->GetAsNamedRelationalExpr(), 0);
        ETPushDownFilter sFilter(onS.Get());
        ETPushDownFilter otherFilter(onOther.Get());
        ETPushDownContainer parent(nullptr);
        parent.AddFilter(&sFilter);
        parent.AddFilter(&otherFilter);
        ETPushDownSort sort(ETSortSpecs{AESortSpec{0, 1}}, false, false);
        parent.SetSort(&sort);

        ETPushDownContainer inner(nullptr);
        // Receives ownership of the filters the push-down creates, while inner holds only plain
        // pointers to them. It has to live as long as those filters are in use.
        std::vector<Support::AutoPtr<ETPushDownFilter>> owned;
        ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, m_subQuery.Get(), &parent, &inner, owned);

        // Both filters arrive inside, but just one had to be created: the one that reads s.
        ASSERT_EQ(2u, inner.GetFilters().size());
        ASSERT_EQ(1u, owned.size());
        ETPushDownFilter* rewritten = inner.GetFilters()[0];
        // The rewritten filter keeps the place its original had in the parent, ahead of the filter
        // on o.
        EXPECT_EQ(owned[0].Get(), rewritten);
        EXPECT_EQ(&otherFilter, inner.GetFilters()[1]) << "a filter that does not read the sub-query goes in as it is";
        // The sort is handed on as the same object, not as a copy.
        EXPECT_EQ(&sort, inner.GetSort());

        // s.column 0 is p.p2 of the select list, read in a copy: the outer
        // condition is untouched.
        AEColumn* inside = SubQueryLeftColumn(rewritten->GetCondition());
        EXPECT_NE(rewritten->GetCondition(), onS.Get());
        EXPECT_EQ(m_p, inside->GetNamedRelationalExpr());
        // Column 0 of s leads to entry 0 of the select list, which was built as column 1 of p, so
        // the copy reads column 1.
        EXPECT_EQ(1, inside->GetColumnNum());
        // The condition above the sub-query must go on reading s, since p is not visible there.
        EXPECT_EQ(m_subQuery.Get(), SubQueryLeftColumn(onS.Get())->GetNamedRelationalExpr());

        // A table inside that applies the copy marks the outer filter.
        EXPECT_FALSE(sFilter.IsPushedDown());
        // The parent container holds sFilter and knows nothing of the copy, so the mark has to
        // travel from the copy back to the original.
        rewritten->SetPushedDown(true);
        EXPECT_TRUE(sFilter.IsPushedDown());
        EXPECT_TRUE(rewritten->IsPushedDown());
    }

    TEST_F(ETSubQueryPushDownTest, WithoutAProjectionOnlyTheSortGoesInAndOtherOperandsTakeNothing)
    {
        Support::AutoPtr<AEBooleanExpr> onS = Equals(m_subQuery.Get(), 0);
        ETPushDownFilter filter(onS.Get());
        ETPushDownContainer parent(nullptr);
        parent.AddFilter(&filter);
        ETPushDownSort sort(ETSortSpecs{AESortSpec{0, 1}}, false, false);
        parent.SetSort(&sort);
        // Shared by all three calls below, so the last check covers each of them.
        std::vector<Support::AutoPtr<ETPushDownFilter>> owned;

        // Here the operand is a bare table, so there is no select list to rewrite a condition
        // over.
        AESubQuery overTable(TableRef({u"t1"}, u"t"), quarn_wstring(u"s"), false, 0);
        ETPushDownContainer inner(nullptr);
        ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, &overTable, &parent, &inner, owned);
        EXPECT_TRUE(inner.GetFilters().empty());
        EXPECT_EQ(&sort, inner.GetSort());

        // No container above: nothing happens.
        ETPushDownContainer untouched(nullptr);
        // A null parent means there is nothing to carry, and the inner container must stay as it
        // was created.
        ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, &overTable, nullptr, &untouched, owned);
        EXPECT_TRUE(untouched.GetFilters().empty());
        EXPECT_EQ(nullptr, untouched.GetSort());

        // A selection directly under the sub-query blocks the walk, so not even the sort goes in,
        // unlike the case over a table.
        Support::AutoPtr<AERelationalExpr> select(new AESelect(TableRef({u"t1"}, u"t"), Condition()));
        AESubQuery overSelect(std::move(select), quarn_wstring(u"s"), false, 0);
        // An operand the walk cannot see through takes neither: the parent keeps both.
        ETPushDownContainer kept(nullptr);
        ETMaterializerUtils::PushDownThroughSubquery(&m_materializer, &overSelect, &parent, &kept, owned);
        EXPECT_TRUE(kept.GetFilters().empty());
        EXPECT_EQ(nullptr, kept.GetSort());
        // No call made a rewritten filter, not even one that was then left unused.
        EXPECT_TRUE(owned.empty());
    }

    TEST_F(ETSubQueryPushDownTest, ACopiedSubtreeReadsItsOwnRelationsAndLeavesOuterOnesAlone)
    {
        // SELECT p.p1, o.o1 FROM p WHERE ...: a projection copied alone.
        Support::AutoPtr<AERelationalExpr> p = TableRef({u"p1"}, u"p");
        // Kept before p is moved away; the projection owns the table afterwards, so the pointer
        // remains good for the comparisons below.
        AETable* original = p->GetAsTable();
        Support::AutoPtr<AEValueList> select(new AEValueList());
        select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(original, 0)));
        // This column reads o, which is not part of the projection's operand, so the copy has no
        // new relation to point it at.
        select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(m_other->GetAsNamedRelationalExpr(), 0)));
        AEProject project(std::move(p), std::move(select));

        Support::AutoPtr<AENode> copy = ETMaterializerUtils::CloneSubtree(&project);
        AEProject* copied = copy->GetAsRelationalExpr()->GetAsProject();
        AENamedRelationalExpr* copiedTable = copied->GetOperand()->GetAsNamedRelationalExpr();
        // Asserted because the checks below tell copy from original by this pointer; if both
        // shared one table they would prove nothing.
        ASSERT_NE(original, copiedTable);
        AEValueList* list = copied->GetProjectionList();
        // The copied column must follow the copied table. Left on the original, the copy would
        // depend on a tree it does not own.
        EXPECT_EQ(copiedTable, list->GetChild(0)->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
        EXPECT_EQ(m_other->GetAsNamedRelationalExpr(),
                  list->GetChild(1)->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
        // Copying must not redirect the source either: its first column still reads its own table.
        EXPECT_EQ(original,
                  project.GetProjectionList()->GetChild(0)->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());

        // A condition on its own contains a column but not the table that column reads, so for
        // this copy the table counts as an outer relation.
        Support::AutoPtr<AEBooleanExpr> condition = Equals(original, 0);
        Support::AutoPtr<AEBooleanExpr> copiedCondition = ETMaterializerUtils::CloneBooleanSubtree(condition.Get());
        EXPECT_EQ(AE_NT_BX_COMPARISON, copiedCondition->GetNodeType());
        EXPECT_EQ(original, SubQueryLeftColumn(copiedCondition.Get())->GetNamedRelationalExpr())
            << "a relation outside the copied subtree stays";
    }
}
}
