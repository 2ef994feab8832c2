// Tables, selections and projections become the nodes that read them: a
// table is read in full (a cached read when the engine caches tables and the
// reference is read repeatedly), a selection keeps every condition that was
// not pushed below it, a projection reads the columns of its operand's nodes.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"
#include "Relational/RelationalTestSupport.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Results/ETResultSetFactory.h"
#include "DSI/Client/DSIResults.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace QuarnETreeTest
{
namespace
{

    // Turns small algebra trees over a three-by-three table into execution nodes and checks both
    // their shape and the rows they deliver. The fixture's helpers build tables and conditions;
    // the tests pass the trees to the materializer, which records each relational node on the
    // expression it came from. Columns are resolved through that record, so a relation has to be
    // materialized before a condition on its columns is. The last test runs a whole query through
    // the result set factory instead of reading a node directly.
    class RelationalKindsExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit RelationalKindsExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    class ETQuarnRelationalTest : public ::testing::Test
    {
    protected:
        /// A reference to a fresh table of three BIGINT columns and three rows
        /// (row r, column c holds r * 10 + c).
        Support::AutoPtr<AETable> NewTable()
        {
            Support::SharedPtr<QuarnRelationalTest::FakeTable> table(new QuarnRelationalTest::FakeTable(3, 3));
            // The second shared pointer is made from the raw pointer, which relies on the
            // reference count being kept in the object; the table then lives on when the local
            // pointer goes.
            return Support::AutoPtr<AETable>(new AETable(Support::SharedPtr<DSIExtResultSet>(table.Get())));
        }

        /// column IS NULL over a column of the table (never true here).
        static Support::AutoPtr<AEBooleanExpr> IsNull(AETable* in_table, quarn_uint16 in_column)
        {
            // The predicate takes a list because its operand can be a row of several values. One
            // column makes it an ordinary IS NULL.
            Support::AutoPtr<AEValueList> operand(new AEValueList());
            operand->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(in_table, in_column)));
            return Support::AutoPtr<AEBooleanExpr>(new AENullPredicate(std::move(operand)));
        }

        // Takes over its operand, as And does, so conditions can be nested in one expression
        // without naming the parts.
        static Support::AutoPtr<AEBooleanExpr> Not(Support::AutoPtr<AEBooleanExpr> in_operand)
        {
            return Support::AutoPtr<AEBooleanExpr>(new AENot(std::move(in_operand)));
        }

        static Support::AutoPtr<AEBooleanExpr> And(Support::AutoPtr<AEBooleanExpr> in_left,
                                                   Support::AutoPtr<AEBooleanExpr> in_right)
        {
            return Support::AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_left), std::move(in_right)));
        }

        // Members are built from here downwards and destroyed in reverse, so the type factory is
        // in place before the context, executor and materializer and outlasts all three.
        QuarnRelationalTest::TypeFactoryGuard m_factory;
        // Not freed here: the executor wraps this pointer in a shared pointer and owns it from
        // then on. The raw pointer remains for the tests that set properties.
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        RelationalKindsExecutorContext m_executor{m_context};
        ETQuarnMaterializer m_materializer{&m_executor};
    };

    TEST_F(ETQuarnRelationalTest, TablesAreReadInFullWithOrWithoutIndexUseAndCachedOnlyWhenReadRepeatedly)
    {
        // A null m_indexUse leaves both properties at what the fake context starts with; m_caching
        // is read only when m_indexUse is set.
        struct Case
        {
            const char16_t* m_indexUse;
            const char16_t* m_caching;
            bool m_repeated;
            ETNodeType m_expected;
        };
        // The first text has no influence on the outcome. A cached read takes an upper-case "Y" in
        // the second text and a repeated scan together: "y" with a repeated scan stays a plain
        // table, and so does "Y" with a single scan.
        const Case cases[] = {
            {nullptr, nullptr, true, ET_NT_TABLE},  {u"N", u"Y", false, ET_NT_TABLE},
            {u"y", u"y", true, ET_NT_TABLE},        {u"Y", u"N", true, ET_NT_TABLE},
            {u"N", u"Y", true, ET_NT_CACHED_TABLE}, {u"Y", u"Y", true, ET_NT_CACHED_TABLE},
        };
        for (const Case& test : cases)
        {
            QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
            if (nullptr != test.m_indexUse)
            {
                context->SetEngineText(DSIEXT_DATAENGINE_TABLE_MATERIALIZER, test.m_indexUse);
                context->SetEngineText(2, test.m_caching);
            }
            // Declared ahead of the executor and materializer so that it outlives them, and
            // renewed for each case so that no cache setting carries over.
            QuarnRelationalTest::CacheFactoryGuard caches(1);
            RelationalKindsExecutorContext executor(context);
            ETQuarnMaterializer materializer(&executor);
            Support::AutoPtr<AETable> table = NewTable();
            // Has to be set before materializing, because the choice between the plain and the
            // cached node is made there.
            table->SetIsRepeatedlyScanned(test.m_repeated);

            // A filter offered from above stays with the operation that offered it.
            ETPushDownContainer container(nullptr);
            Support::AutoPtr<AEBooleanExpr> condition = IsNull(table.Get(), 0);
            ETPushDownFilter filter(condition.Get());
            container.AddFilter(&filter);

            // The returned node belongs to the caller; the algebra table keeps a plain pointer to
            // it, which the next checks compare.
            Support::AutoPtr<ETRelationalExpr> node = materializer.MaterializeRelationalExpr(table.Get(), &container);
            EXPECT_EQ(test.m_expected, node->GetNodeType());
            EXPECT_EQ(static_cast<void*>(node.Get()), table->GetMaterializedRelationalExpr());
            // A filter left unmarked tells the operation above that it still has to evaluate the
            // condition; marking it without applying it would let wrong rows through.
            EXPECT_FALSE(filter.IsPushedDown());
        }
    }

    TEST_F(ETQuarnRelationalTest, ASelectionEvaluatesAllItsConjunctsOverTheTable)
    {
        // NOT (c0 IS NULL) AND NOT (c1 IS NULL) holds on every row; adding
        // c2 IS NULL as a third conjunct holds on none.
        Support::AutoPtr<AETable> table = NewTable();
        // Kept because the table is about to be moved into the selection. Moving hands over the
        // same object, so columns built on this pointer stay valid.
        AETable* source = table.Get();
        Support::AutoPtr<AEBooleanExpr> all = And(Not(IsNull(source, 0)), Not(IsNull(source, 1)));
        AESelect every(std::move(table), std::move(all));
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(&every, nullptr);
        ASSERT_EQ(ET_NT_SELECT, node->GetNodeType());
        // Child 0 is the operand and child 1 the condition; both conjuncts end up under a single
        // AND, as nothing was pushed below.
        EXPECT_EQ(ET_NT_TABLE, node->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_AND, node->GetChild(1)->GetNodeType());
        EXPECT_EQ(static_cast<void*>(node.Get()), every.GetMaterializedRelationalExpr());
        node->Open(ETRelationalExpr::Context());
        // Column 1 of rows 0, 1 and 2 holds 0 * 10 + 1, 1 * 10 + 1 and 2 * 10 + 1, so all three
        // rows pass.
        EXPECT_EQ((std::vector<quarn_int64>{1, 11, 21}), QuarnRelationalTest::ReadColumn(*node, 1));
        node->Close();

        Support::AutoPtr<AETable> other = NewTable();
        source = other.Get();
        // The condition uses the saved pointer and not the one being moved, so the order in which
        // the two arguments are evaluated does not matter.
        AESelect none(std::move(other),
                      And(Not(IsNull(source, 0)), And(Not(IsNull(source, 1)), IsNull(source, 2))));
        node = m_materializer.MaterializeRelationalExpr(&none, nullptr);
        node->Open(ETRelationalExpr::Context());
        // The first two conjuncts hold on every row and the third on none, so losing that third
        // one would let all rows through.
        EXPECT_TRUE(QuarnRelationalTest::ReadColumn(*node).empty());
        node->Close();
    }

    TEST_F(ETQuarnRelationalTest, AProjectionOverASelectionReadsTheChosenColumnsInItsOwnOrder)
    {
        Support::AutoPtr<AETable> table = NewTable();
        AETable* source = table.Get();
        Support::AutoPtr<AERelationalExpr> selection(
            new AESelect(std::move(table), Not(IsNull(source, 0))));
        // The list names column 2 before column 0, so output column 0 must read table column 2.
        // Passing the table's columns straight through would be caught by the values at the end.
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(source, 2)));
        list->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(source, 0)));
        AEProject project(std::move(selection), std::move(list));

        // The parent's filter reaches the projection's operand and stays unmarked.
        ETPushDownContainer parent(nullptr);
        Support::AutoPtr<AEBooleanExpr> above = IsNull(source, 1);
        ETPushDownFilter filter(above.Get());
        parent.AddFilter(&filter);

        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(&project, &parent);
        ASSERT_EQ(ET_NT_PROJECT, node->GetNodeType());
        EXPECT_EQ(ET_NT_SELECT, node->GetChild(0)->GetNodeType());
        // Only the selection's own condition is evaluated there.
        EXPECT_EQ(ET_NT_NOT, node->GetChild(0)->GetChild(1)->GetNodeType());
        EXPECT_FALSE(filter.IsPushedDown());
        EXPECT_EQ(2, node->GetColumnCount());

        node->Open(ETRelationalExpr::Context());
        Support::AutoPtr<Support::SqlTypeMetadata> type(QuarnRelationalTest::TypeFactoryGuard::NewType(SQL_BIGINT));
        // One request serves both columns and all rows, which works because each value is copied
        // out before the next is retrieved.
        ETDataRequest request(type.Get(), false);
        std::vector<quarn_int64> values;
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        while (node->Move(next))
        {
            for (quarn_uint16 column = 0; column < 2; ++column)
            {
                node->RetrieveData(column, request);
                values.push_back(QuarnRelationalTest::BigIntOf(request.GetSqlData()));
            }
        }
        node->Close();
        // Two values per row, column 2 and then column 0: 2 and 0 from row 0, 12 and 10 from row
        // 1, 22 and 20 from row 2.
        EXPECT_EQ((std::vector<quarn_int64>{2, 0, 12, 10, 22, 20}), values);
    }

    TEST_F(ETQuarnRelationalTest, ARestrictedConditionKeepsOnlyTheChosenConjunctsAndIsTrueWithoutAny)
    {
        Support::AutoPtr<AETable> table = NewTable();
        AETable* source = table.Get();
        Support::AutoPtr<AEBooleanExpr> a = IsNull(source, 0);
        Support::AutoPtr<AEBooleanExpr> b = Not(IsNull(source, 1));
        Support::AutoPtr<AEBooleanExpr> c(new AEOr(IsNull(source, 1), IsNull(source, 2)));
        // The chosen conjuncts are named by address, so the pointers are saved before the
        // expressions are moved into the tree.
        AEBooleanExpr* first = a.Get();
        AEBooleanExpr* second = b.Get();
        AEBooleanExpr* third = c.Get();
        // The tree is (a AND b) AND c, so the conjuncts lie at different depths and the
        // materializer has to look through the nested AND to find them.
        AESelect select(std::move(table),
                        And(And(std::move(a), std::move(b)), std::move(c)));
        m_materializer.MaterializeRelationalExpr(source, nullptr);  // the columns' relation

        // Picks the first and third conjunct across the nesting; they come out in the order of the
        // condition, a as child 0 and c as child 1. The OR counts as one conjunct and is not
        // split.
        Support::AutoPtr<ETBooleanExpr> outer =
            m_materializer.MaterializeBooleanExpr(select.GetSelectCond(), {first, third});
        ASSERT_EQ(ET_NT_AND, outer->GetNodeType());
        EXPECT_EQ(ET_NT_NULL_PREDICATE, outer->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_OR, outer->GetChild(1)->GetNodeType());

        // A single remaining conjunct is returned as itself, with no AND around it.
        EXPECT_EQ(ET_NT_NOT, m_materializer.MaterializeBooleanExpr(select.GetSelectCond(), {second})->GetNodeType());
        // With nothing left to test, the condition is the constant TRUE, which lets every row
        // pass.
        EXPECT_EQ(ET_NT_BOOLEAN_TRUE, m_materializer.MaterializeBooleanExpr(select.GetSelectCond(), {})->GetNodeType());
    }

    TEST_F(ETQuarnRelationalTest, SetOperationsTheEngineDoesNotRunAndRowValuedNullTestsAreRefused)
    {
        ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
        // The operation is a valid algebra tree; it is the materializer that turns it down, naming
        // the step that did so.
        AEExcept except(handler, NewTable(),
                        NewTable(), false);
        EXPECT_EQ("MaterializeExcept",
                  RefusedOperation([&] { m_materializer.MaterializeRelationalExpr(&except, nullptr); }));
        AEIntersect intersect(handler, NewTable(),
                              NewTable(), true);
        EXPECT_EQ("MaterializeIntersect",
                  RefusedOperation([&] { m_materializer.MaterializeRelationalExpr(&intersect, nullptr); }));

        Support::AutoPtr<AETable> table = NewTable();
        // Done first so that both columns have their relation. The exception below then comes from
        // the operand having two values and not from an unresolved column.
        m_materializer.MaterializeRelationalExpr(table.Get(), nullptr);
        Support::AutoPtr<AEValueList> pair(new AEValueList());
        pair->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0)));
        pair->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 1)));
        AENullPredicate rowTest(std::move(pair));
        EXPECT_THROW(m_materializer.MaterializeBooleanExpr(&rowTest), AEInvalidAetException);
    }

    TEST_F(ETQuarnRelationalTest, AQueryRunsFromItsTableThroughItsSelectionToTheProjectedColumn)
    {
        m_context->SetEngineText(DSIEXT_DATAENGINE_LOG_EXECUTION_TREE, u"N");
        Support::AutoPtr<AETable> table = NewTable();
        AETable* source = table.Get();
        Support::AutoPtr<AERelationalExpr> selection(
            new AESelect(std::move(table), Not(IsNull(source, 0))));
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(source, 1)));
        // The query owns the projection, and through it the selection and the table, so source
        // stays usable for as long as the query lives. The factory below holds a pointer to the
        // query and must not outlive it.
        AEQuery query(Support::AutoPtr<AEQueryOperation>(new AEProject(std::move(selection), std::move(list))));

        ETResultSetFactory factory(&query, &m_executor, false, false);
        Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, false, nullptr);
        // The execution has to run its parameter set before it is turned into results. There are
        // no parameters here, so the sources are empty.
        execution->ExecuteCurrentParameterSet(1, std::vector<DSI::IParameterSource*>{}, {}, nullptr);
        DSI::DSIResults results;
        // The execution is given away here; from now on the rows are reached through the results.
        factory.MakeResults(std::move(execution), nullptr, results);
        ASSERT_EQ(1u, results.GetCount());
        // Borrowed from results, which must stay alive until the cursor has been closed.
        DSI::IResult* result = results.GetCurrentResult();
        ASSERT_EQ(1, result->GetSelectColumns()->GetColumnCount());

        result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        Support::SqlDataFactory data;
        Support::AutoPtr<Support::SqlTypeMetadata> type(QuarnRelationalTest::TypeFactoryGuard::NewType(SQL_BIGINT));
        Support::AutoPtr<Support::SqlData> value = data.CreateNewSqlData(type.Get());
        std::vector<quarn_int64> values;
        while (result->Move(DSI::DSI_DIR_NEXT, 0))
        {
            // Reads from offset 0 with room for eight bytes, the size of one BIGINT.
            result->RetrieveData(0, value.Get(), quarn_uint64(0), quarn_unsigned_native(8));
            values.push_back(QuarnRelationalTest::BigIntOf(value.Get()));
        }
        result->CloseCursor();
        // The projected column is the table's column 1, and the selection drops nothing, so every
        // row contributes r * 10 + 1.
        EXPECT_EQ((std::vector<quarn_int64>{1, 11, 21}), values);
    }
}
}
