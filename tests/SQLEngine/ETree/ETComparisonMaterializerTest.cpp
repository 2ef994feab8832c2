// Comparisons, IN, quantified comparisons, LIKE and literals built from SQL
// text and run over in-memory tables: each WHERE clause gives the rows SQL
// says it gives, operands of other types are converted first, row values are
// refused, and a data engine's own comparator takes over IN lists.
#include "ETSqlRunSupport.h"
#include "SmallStackSupport.h"


#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace QuarnSqlRunTest
{
namespace
{
    using Rows = std::vector<std::string>;

    // Takes SQL text through the whole path: `Build` makes the algebraic tree, `Materialize` turns
    // it into an execution tree, and `FirstColumn` runs that and returns the first column as text.
    // `Run` does all of this in one call for tests that only look at rows. The other tests keep
    // the trees and inspect node types, the links from algebraic to execution nodes, or the calls
    // made to a supplied comparator. Execution nodes belong to the materialized statement, so
    // pointers taken from it hold only while that statement lives.
    class ComparisonFromSqlTest : public SqlRunFixture
    {
    protected:
        // The expected rows below rest on T holding, in this order, (1, Gina), (2, Bob), (3, Gus),
        // (4, NULL) and (NULL, Al) as (A, B). A "NULL" in an expected list is therefore the B of
        // row 4 or the A of the last row, depending on the selected column. Changing the default
        // tables changes almost every expectation in this fixture.
        void SetUp() override { AddDefaultTables(); }

        /// The execution condition of the query's selection.
        static ETNode* Condition(ETStatement* in_tree)
        {
            ETNode* node = static_cast<ETQuery*>(in_tree)->GetRelationalExpr();
            // Follows first children only, down to the topmost selection. A tree without one ends
            // at a node that has no children and yields null, which is why callers assert the
            // result before using it.
            while ((nullptr != node) && (ET_NT_SELECT != node->GetNodeType()))
            {
                node = (0 == node->GetChildCount()) ? nullptr : node->GetChild(0);
            }
            // A selection holds its input as child 0 and its condition as child 1. The returned
            // pointer is borrowed from the tree.
            return (nullptr == node) ? nullptr : node->GetChild(1);
        }
    };

    TEST_F(ComparisonFromSqlTest, WhereClausesGiveTheRowsOfThreeValuedLogic)
    {
        struct Case
        {
            const char16_t* m_sql;
            Rows m_rows;
        };
        // A row is kept only when the condition is true, not when it is unknown. For `A <> 2` the
        // row with a NULL A is unknown and drops out, and the "NULL" listed is the name of row 4.
        // `A NOT IN (1, NULL)` keeps nothing: for A = 2, `2 <> 1` is true but `2 <> NULL` is
        // unknown, so the whole is unknown, while A = 1 is plainly false.
        const Case cases[] = {
            {u"SELECT B FROM T WHERE A <> 2", {"Gina", "Gus", "NULL"}},
            {u"SELECT B FROM T WHERE A = 2 OR A = 3", {"Bob", "Gus"}},
            {u"SELECT A FROM T WHERE B LIKE 'G%'", {"1", "3"}},
            {u"SELECT A FROM T WHERE B NOT LIKE 'G%'", {"2", "NULL"}},
            {u"SELECT A FROM T WHERE B LIKE '_u_'", {"3"}},
            {u"SELECT B FROM T WHERE A IN (1, 2)", {"Gina", "Bob"}},
            {u"SELECT B FROM T WHERE A NOT IN (1, 2)", {"Gus", "NULL"}},
            {u"SELECT B FROM T WHERE A NOT IN (1, NULL)", {}},
            {u"SELECT B FROM T WHERE A >= 3 AND A < 4", {"Gus"}},
            // INTEGER against DECIMAL: both sides are compared as DECIMAL.
            {u"SELECT B FROM T WHERE A > 1.5", {"Bob", "Gus", "NULL"}},
            {u"SELECT B FROM T WHERE A = 2.0", {"Bob"}},
            {u"SELECT A FROM T WHERE B = 'Bob' OR B > 'Gus'", {"2"}},
            {u"SELECT A FROM T WHERE B IN ('Al', 'Gus', 'Zed')", {"3", "NULL"}},
            {u"SELECT A AS X FROM T WHERE 2 = A", {"2"}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            EXPECT_EQ(test.m_rows, Run(test.m_sql));
        }
        // None of the statements may have posted anything to the listener, so the conversions to
        // DECIMAL must run silently as well.
        EXPECT_EQ(0, m_listener.m_posts);
    }

    TEST_F(ComparisonFromSqlTest, InAndQuantifiedComparisonsReadASubQueryConvertedToTheComparedType)
    {
        // U.C is SMALLINT: its rows (3, 1, NULL) are read as INTEGER.
        struct Case
        {
            const char16_t* m_sql;
            Rows m_rows;
        };
        // The NULL in U.C decides several cases. It makes `NOT IN` unknown or false for every row,
        // hence the empty result. The ALL cases filter it out, since otherwise they could never be
        // true: `A > ALL` over 3 and 1 then keeps only A = 4, whose B is NULL, and `>=` adds A =
        // 3. ANY needs just one match, so `A < ANY` keeps 1 and 2, both below 3, in spite of the
        // NULL.
        const Case cases[] = {
            {u"SELECT B FROM T WHERE A IN (SELECT C FROM U)", {"Gina", "Gus"}},
            {u"SELECT B FROM T WHERE A NOT IN (SELECT C FROM U)", {}},
            {u"SELECT B FROM T WHERE A = ANY (SELECT C FROM U)", {"Gina", "Gus"}},
            {u"SELECT B FROM T WHERE A > ALL (SELECT C FROM U WHERE C IS NOT NULL)", {"NULL"}},
            {u"SELECT B FROM T WHERE A >= ALL (SELECT C FROM U WHERE C IS NOT NULL)", {"Gus", "NULL"}},
            {u"SELECT B FROM T WHERE A < ANY (SELECT C FROM U)", {"Gina", "Bob"}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            EXPECT_EQ(test.m_rows, Run(test.m_sql));
        }
    }

    TEST_F(ComparisonFromSqlTest, ABareTableOnTheRightIsReadOnceThroughARowCache)
    {
        struct Case
        {
            const char16_t* m_sql;
            Rows m_rows;
        };
        // `<> ALL` is empty for the same reason as `NOT IN`: A = 1 and A = 3 find an equal value,
        // and A = 2 and A = 4 meet the NULL and become unknown.
        const Case cases[] = {
            {u"SELECT B FROM T WHERE A IN (SELECT C FROM U)", {"Gina", "Gus"}},
            {u"SELECT B FROM T WHERE A <> ALL (SELECT C FROM U)", {}},
            {u"SELECT B FROM T WHERE A = ANY (SELECT C FROM U)", {"Gina", "Gus"}},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(test.m_sql)));
            AEStatement* statement = Build(test.m_sql);
            // The predicate's right operand becomes the table the sub-query reads.
            AEBooleanExpr* predicate = nullptr;
            // Stops at the first IN or quantified comparison found; each statement here has
            // exactly one.
            for (AETreeWalker walker(statement); walker.HasMore() && (nullptr == predicate);)
            {
                AENode* node = walker.GetNext();
                if ((AE_NT_BX_IN == node->GetNodeType()) || (AE_NT_BX_QUANTIFIEDCOMPARISON == node->GetNodeType()))
                {
                    predicate = node->GetAsBooleanExpr();
                }
            }
            ASSERT_NE(nullptr, predicate);
            if (AE_NT_BX_IN == predicate->GetNodeType())
            {
                AEInPredicate* in = predicate->GetAsInPredicate();
                // Taking the operand moves its ownership here and leaves the predicate without a
                // right side until `SetRightOperand` below. The sub-query and its projection are
                // freed at the end of this block.
                AutoPtr<AENode> subQuery = in->TakeRightOperand();
                AERelationalExpr* project = static_cast<AESubQuery*>(subQuery->GetAsRelationalExpr())->GetOperand();
                // The table has to be taken out of the projection, not just pointed to, because
                // the projection dies with `subQuery`. `project` itself is only borrowed.
                AutoPtr<AERelationalExpr> table = project->GetAsUnaryRelationalExpr()->TakeOperand();
                ASSERT_EQ(AE_NT_RX_TABLE, table->GetNodeType());
                in->SetRightOperand(std::move(table));
            }
            else
            {
                // The same exchange as for IN, but this node hands out its operand already typed
                // as a relational expression, so no downcast from a plain node is needed.
                AEQuantifiedComparison* quantified = predicate->GetAsQuantifiedComparison();
                AutoPtr<AERelationalExpr> subQuery = quantified->TakeRightOperand();
                AERelationalExpr* project = static_cast<AESubQuery*>(subQuery.Get())->GetOperand();
                AutoPtr<AERelationalExpr> table = project->GetAsUnaryRelationalExpr()->TakeOperand();
                ASSERT_EQ(AE_NT_RX_TABLE, table->GetNodeType());
                quantified->SetRightOperand(std::move(table));
            }
            MemoryTable* u = static_cast<MemoryTable*>(Engine().m_tables["U"].Get());
            // The same table serves all cases of the loop and its counter keeps growing, so each
            // case measures a difference. The start value is read before materialization, so a
            // rewind made there counts too.
            const int rewindsBefore = u->m_rewinds;
            AutoPtr<ETStatement> tree = Materialize(statement);
            ETNode* condition = Condition(tree.Get());
            ASSERT_NE(nullptr, condition);
            ASSERT_EQ(2u, condition->GetChildCount());
            // The cache is what keeps the rewinds low: the predicate goes over its right side
            // again for each outer row, and those passes must read the cached rows and not the
            // table.
            EXPECT_EQ(ET_NT_RELATIONAL_CACHE, condition->GetChild(1)->GetNodeType());
            EXPECT_EQ(test.m_rows, FirstColumn(tree.Get()));
            // Five outer rows, the table read from its start at most once more
            // than the cache was filled.
            EXPECT_GE(2, u->m_rewinds - rewindsBefore);
        }
    }

    TEST_F(ComparisonFromSqlTest, OperandsOfAnotherTypeGetAConversionAndEqualTypesNone)
    {
        AutoPtr<ETStatement> same = Materialize(Build(u"SELECT A FROM T WHERE A = 2"));
        ETNode* comparison = Condition(same.Get());
        ASSERT_NE(nullptr, comparison);
        EXPECT_EQ(ET_NT_COMPARISON, comparison->GetNodeType());
        // The literal 2 takes no part in this check; what matters is that the INTEGER column is
        // read directly, with no conversion node between it and the comparison.
        EXPECT_EQ(ET_NT_COLUMN_REF, comparison->GetChild(0)->GetNodeType());

        AutoPtr<ETStatement> mixed = Materialize(Build(u"SELECT A FROM T WHERE A = 2.5"));
        comparison = Condition(mixed.Get());
        ASSERT_NE(nullptr, comparison);
        // An INTEGER column against a DECIMAL literal has to be converted, since its stored form
        // is not that of the common type.
        EXPECT_EQ(ET_NT_CONVERT, comparison->GetChild(0)->GetNodeType());
        // The literal is DECIMAL(2,1), its own digits, and the common type
        // DECIMAL(10,1): exact numbers compare by value, so the literal needs
        // no conversion (one could only round or refuse a value whose digits
        // its type does not describe).
        EXPECT_EQ(ET_NT_LITERAL, comparison->GetChild(1)->GetNodeType());

        // With literals on both sides neither gets a conversion, so the rule for exact literals
        // does not depend on which side they stand.
        AutoPtr<ETStatement> exact = Materialize(Build(u"SELECT A FROM T WHERE 2.5 = 2.5"));
        comparison = Condition(exact.Get());
        ASSERT_NE(nullptr, comparison);
        EXPECT_EQ(ET_NT_LITERAL, comparison->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_LITERAL, comparison->GetChild(1)->GetNodeType());
    }

    TEST_F(ComparisonFromSqlTest, ExactValuesCompareByEveryDigitWhateverTheirDescribedType)
    {
        // A decimal column keeps each value's own scale and digits, past the
        // DECIMAL(38,10) it is described with, as Cassandra's decimals do; a
        // wide literal makes the common type DECIMAL(49,10), into which a
        // conversion of the column would round the first row onto the
        // second and refuse the third.
        const std::u16string ones(39, u'1');
        // The rows are chosen so that a lost digit shows. Rows 1 and 2 differ only in the eleventh
        // decimal, one past the described scale of 10; row 3 has 134 digits before the point; row
        // 4 has 30 decimals; row 5 is NULL and must appear in no result.
        AddTable(u"D", {{u"ID", SQL_INTEGER}, {u"V", SQL_DECIMAL, false, 38, 10}},
                 {{quarn_int64(1), ones + u".00000000001"},
                  {quarn_int64(2), ones},
                  {quarn_int64(3), std::u16string(134, u'8')},
                  {quarn_int64(4), u"0." + std::u16string(30, u'1')},
                  {quarn_int64(5), std::monostate()}});
        struct Case
        {
            std::u16string m_condition;
            Rows m_rows;
        };
        // The near misses matter most. The third case has its final 1 in the tenth decimal, while
        // row 1 has it in the eleventh, so nothing matches. BETWEEN includes its upper bound and
        // so keeps row 2, but row 1 lies just above it. In the NOT IN case 0.1111111111 has ten
        // decimals and row 4 has thirty, so row 4 stays in the result; cutting it to scale 10
        // would make the two equal.
        const Case cases[] = {
            {u"V = " + ones, {"2"}},
            {u"V = " + ones + u".00000000001", {"1"}},
            {u"V = " + ones + u".0000000001", {}},
            {u"V > " + ones, {"1", "3"}},
            {u"V <> " + ones, {"1", "3", "4"}},
            {u"V BETWEEN 0.1 AND " + ones, {"2", "4"}},
            {u"V IN (" + ones + u", 0." + std::u16string(30, u'1') + u")", {"2", "4"}},
            {u"V NOT IN (" + ones + u", 0.1111111111)", {"1", "3", "4"}},
            {u"V = " + std::u16string(134, u'8'), {"3"}},
            {u"V < -" + ones, {}},
        };
        for (const Case& test : cases)
        {
            const std::u16string sql = u"SELECT ID FROM D WHERE " + test.m_condition;
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql.c_str())));
            EXPECT_EQ(test.m_rows, Run(sql.c_str()));
        }
    }

    TEST_F(ComparisonFromSqlTest, RowValuesAreRefusedWithAnSqlError)
    {
        for (const char16_t* sql : {u"SELECT A FROM T WHERE (A, A) = (1, 2)", u"SELECT A FROM T WHERE (A, B) <> (1, 'x')"})
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            AEStatement* statement = Build(sql);
            // Only `Materialize` runs inside the lambda, so the error must come from there: the
            // text has already been parsed and built without complaint on the line above.
            EXPECT_EQ("RowConstructorNotSupported", QuarnAEBuilderTest::KeyOf([&] { Materialize(statement); }));
        }
    }

    /// A data engine's equality of INTEGER values that counts its calls.
    class CountingEquality : public ETComparisonFunctor
    {
    public:
        // The counter is borrowed and must outlive the functor. It is a member of the provider,
        // which the test declares before the tree that holds the functor.
        explicit CountingEquality(int* io_calls) : m_calls(io_calls) {}

        ETBoolean operator()() override
        {
            // Counted before the NULL check, so comparisons with a NULL operand are part of the
            // total; the upper bound in the test allows for them.
            ++*m_calls;
            const Support::SqlData* left = m_leftRequest->GetSqlData();
            const Support::SqlData* right = m_rightRequest->GetSqlData();
            // Has to come before the buffers are read, because a NULL value has no meaningful
            // content there. Both requests must already hold the operands' current values when the
            // functor is called.
            if (left->IsNull() || right->IsNull())
            {
                return ET_UNKNOWN;
            }
            return (*static_cast<const quarn_int32*>(left->GetBuffer()) ==
                    *static_cast<const quarn_int32*>(right->GetBuffer()))
                       ? ET_TRUE
                       : ET_FALSE;
        }

    private:
        int* m_calls;
    };

    class IntegerComparators : public ETCustomOperatorProvider
    {
    public:
        void CreateComparisonFunctor(AutoPtr<ETComparisonFunctor>& out_functor, QRComparisonType in_compType,
                                     const Support::SqlTypeMetadata* in_metadata,
                                     const DSI::DSIColumnMetadata*) override
        {
            // Every request is noted, including those declined below, so the test can tell how
            // often and for which operators the materializer asked.
            m_asked.push_back(static_cast<int>(in_compType));
            // For another operator or type `out_functor` is left untouched, which tells the caller
            // that this provider has no comparator for it.
            if ((QR_COMP_EQ == in_compType) && (SQL_INTEGER == in_metadata->GetSqlType()))
            {
                out_functor.Reset(new CountingEquality(&m_calls));
            }
        }

        std::vector<int> m_asked;
        int m_calls = 0;
    };

    TEST_F(ComparisonFromSqlTest, AnInListUsesTheDataEnginesComparatorWhenItHasOne)
    {
        // Declared before the materializer and the tree, and so destroyed after both: the functor
        // inside the tree writes to `m_calls` through a pointer.
        IntegerComparators provider;
        AEStatement* statement = Build(u"SELECT B FROM T WHERE A IN (3, 1, 7)");
        ETQuarnMaterializer materializer(m_executor.Get());
        materializer.SetCustomOperatorProvider(&provider);
        AutoPtr<ETStatement> tree = Materialize(statement, &materializer);
        ETNode* condition = Condition(tree.Get());
        ASSERT_NE(nullptr, condition);
        EXPECT_EQ(ET_NT_IN_VL_PREDICATE, condition->GetNodeType());
        EXPECT_EQ((Rows{"Gina", "Gus"}), FirstColumn(tree.Get()));
        // One request, for equality (0), although the list has three values: the comparator is
        // obtained once and serves the whole list.
        EXPECT_EQ(std::vector<int>{0}, provider.m_asked);
        // Up to the first match: 2, 3, 1 and 3 values for the rows of A = 1,
        // 2, 3 and 4; the row of a NULL A at most the whole list.
        EXPECT_LE(9, provider.m_calls);
        // The four rows with a value need 2 + 3 + 1 + 3 = 9 calls, and the NULL row adds from 0 to
        // 3, which gives at most 12. A comparison that went on after a match would reach at least
        // 4 * 3 = 12 for the first four rows alone.
        EXPECT_GE(12, provider.m_calls);

        // Without one (the standard provider) the list is an OR of equalities.
        AutoPtr<ETStatement> plain = Materialize(Build(u"SELECT B FROM T WHERE A IN (3, 1, 7)"));
        condition = Condition(plain.Get());
        ASSERT_NE(nullptr, condition);
        EXPECT_EQ(ET_NT_OR, condition->GetNodeType());
        EXPECT_EQ((Rows{"Gina", "Gus"}), FirstColumn(plain.Get()));
    }

    TEST_F(ComparisonFromSqlTest, EveryMaterializedConditionIsLinkedFromItsAlgebraicNode)
    {
        AEStatement* statement = Build(u"SELECT A FROM T WHERE A = 1 OR B LIKE 'G%'");
        AutoPtr<ETStatement> tree = Materialize(statement);
        ETNode* condition = Condition(tree.Get());
        ASSERT_NE(nullptr, condition);
        ASSERT_EQ(ET_NT_OR, condition->GetNodeType());
        std::vector<ETBooleanExpr*> linked;
        // The walker gives a parent before its children and the left child before the right, and
        // the index checks below depend on that order.
        for (AETreeWalker walker(statement); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            // Nodes without an execution counterpart are skipped, so the count asserted below also
            // shows that nothing beyond these three was linked.
            if (node->IsBooleanExpr() && (nullptr != node->GetAsBooleanExpr()->GetMaterializedExpr()))
            {
                linked.push_back(node->GetAsBooleanExpr()->GetMaterializedExpr());
            }
        }
        // The OR, then the comparison and the LIKE predicate under it.
        ASSERT_EQ(3u, linked.size());
        // The linked pointers are cast up to `ETNode` so that both sides of the comparison have
        // the same type.
        EXPECT_EQ(static_cast<ETNode*>(linked[0]), condition);
        EXPECT_EQ(static_cast<ETNode*>(linked[1]), condition->GetChild(0));
        EXPECT_EQ(static_cast<ETNode*>(linked[2]), condition->GetChild(1));
    }

    TEST_F(ComparisonFromSqlTest, ASelectionsConjunctsKeepTheirOrderAndOnlyTheyAreLinked)
    {
        AEStatement* statement = Build(u"SELECT A FROM T WHERE A > 0 AND B LIKE 'G%' AND A <> 3");
        AutoPtr<ETStatement> tree = Materialize(statement);
        ETNode* condition = Condition(tree.Get());
        ASSERT_NE(nullptr, condition);
        // Three conjuncts joined by AND.
        std::vector<ETNode*> leaves;
        // An explicit stack flattens the ANDs whichever way they are nested, so the test does not
        // fix the shape of the tree, only the order of its leaves.
        std::vector<ETNode*> pending{condition};
        while (!pending.empty())
        {
            ETNode* node = pending.back();
            pending.pop_back();
            if (ET_NT_AND == node->GetNodeType())
            {
                // The right child is pushed first, so the left one is popped first and the leaves
                // come out from left to right.
                pending.push_back(node->GetChild(1));
                pending.push_back(node->GetChild(0));
                continue;
            }
            leaves.push_back(node);
        }
        // The conjuncts of the (optimized) algebraic condition, left to right,
        // are the leaves in the same order.
        std::vector<ETNode*> conjuncts;
        for (AETreeWalker walker(statement); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            // A conjunct is a boolean node that is not an AND itself but sits directly under one.
            // This leaves out the inner AND of a chain of three as well as the operands of the
            // comparisons.
            if (node->IsBooleanExpr() && (AE_NT_BX_AND != node->GetNodeType()) &&
                (AE_NT_BX_AND == node->GetParent()->GetNodeType()))
            {
                conjuncts.push_back(node->GetAsBooleanExpr()->GetMaterializedExpr());
            }
        }
        ASSERT_EQ(3u, leaves.size());
        // Compares node identity, not just type: each algebraic conjunct must link to the very
        // leaf at the same position.
        EXPECT_EQ(conjuncts, leaves);
        for (AETreeWalker walker(statement); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (node->IsBooleanExpr())
            {
                const bool isAnd = (AE_NT_BX_AND == node->GetNodeType());
                // Here the ANDs carry no link, unlike the OR in the previous test, which is linked
                // itself. Code that looks up the execution node of an algebraic AND must therefore
                // expect null.
                EXPECT_EQ(!isAnd, nullptr != node->GetAsBooleanExpr()->GetMaterializedExpr()) << node->GetNodeType();
            }
        }
        // `A > 0` keeps 1 to 4, the LIKE leaves 1 and 3, and `A <> 3` leaves 1.
        EXPECT_EQ((Rows{"1"}), FirstColumn(tree.Get()));
    }

    TEST_F(ComparisonFromSqlTest, ALiteralOfATypeWithoutLiteralNodeIsItsTextConverted)
    {
        AELiteral literal(PS_LITERAL_USINT, quarn_wstring(u"1"), false, false);
        // The text stays "1" while the type becomes BIT, which has no literal node of its own, so
        // the value has to be produced by converting the text.
        literal.UpdateSqlType(SQL_BIT);
        Build(u"SELECT A FROM T");
        ETQuarnMaterializer materializer(m_executor.Get());
        AutoPtr<ETValueExpr> value = materializer.MaterializeValueExpr(&literal);
        EXPECT_EQ(ET_NT_CONVERT, value->GetNodeType());
        ETDataRequest request(literal.GetMetadata(), false);
        value->RetrieveData(request);
        ASSERT_FALSE(request.GetSqlData()->IsNull());
        // The converted BIT is stored as a single byte holding 0 or 1, hence the 8-bit read.
        EXPECT_EQ(1, *static_cast<const quarn_uint8*>(request.GetSqlData()->GetBuffer()));

        // The counterpart: the same kind of literal with its type left alone gets a literal node
        // and no conversion.
        AELiteral integer(PS_LITERAL_USINT, quarn_wstring(u"42"), false, false);
        value = materializer.MaterializeValueExpr(&integer);
        EXPECT_EQ(ET_NT_LITERAL, value->GetNodeType());
    }

    TEST_F(ComparisonFromSqlTest, LiteralsOfEveryKindInTheTextBecomeLiteralNodesOfTheirType)
    {
        AEStatement* statement = Build(
            u"SELECT 127, 70000, 1.25, 1.5E3, {d '2020-01-02'}, {ts '2020-01-02 03:04:05.5'}, INTERVAL '3' DAY, "
            u"INTERVAL '1:30' HOUR TO MINUTE, 'x', 0x0A0B, A AS R FROM T");
        AutoPtr<ETStatement> tree = Materialize(statement);
        ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
        ASSERT_EQ(ET_NT_PROJECT, root->GetNodeType());
        AEValueList* list = statement->GetChild(0)->GetAsRelationalExpr()->GetAsProject()->GetProjectionList();
        // Ten literals and the renamed column. The loop below covers positions 0 to 9, and
        // position 10 is checked on its own.
        ASSERT_EQ(11u, list->GetChildCount());
        // The tree is driven by hand here: it has to be opened and moved onto a row before any
        // column can be retrieved, even though the literals do not depend on the row.
        root->Open(ETRelationalExpr::Context());
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        ASSERT_TRUE(root->Move(next));
        for (quarn_uint16 i = 0; i < 10; ++i)
        {
            SCOPED_TRACE(i);
            AEValueExpr* value = list->GetChild(i)->GetAsValueExpr();
            EXPECT_EQ(ET_NT_LITERAL, static_cast<ETNode*>(value->GetMaterializedValueExpr())->GetNodeType());
            // The request is built from the algebraic node's metadata, so the literal node must
            // deliver its value in exactly the type the algebraic tree announced.
            ETDataRequest request(value->GetMetadata(), false);
            request.SetMaxSize(-1);
            root->RetrieveData(i, request);
            EXPECT_FALSE(request.GetSqlData()->IsNull());
        }
        // A rename adds no node: the column reads the table.
        EXPECT_EQ(ET_NT_COLUMN_REF,
                  static_cast<ETNode*>(list->GetChild(10)->GetAsValueExpr()->GetMaterializedValueExpr())->GetNodeType());
        // 127 is typed SMALLINT, so its buffer is read as 16 bits; the cast below is right only
        // because the type is checked just before it.
        ETDataRequest small(list->GetChild(0)->GetAsValueExpr()->GetMetadata(), false);
        root->RetrieveData(0, small);
        EXPECT_EQ(SQL_SMALLINT, small.GetSqlData()->GetMetadata()->GetSqlType());
        EXPECT_EQ(127, *static_cast<const quarn_int16*>(small.GetSqlData()->GetBuffer()));
        root->Close();
    }

    TEST_F(ComparisonFromSqlTest, TenThousandTermOrChainsAndInListsRunOnAOneMebibyteStack)
    {
        // The OR chain is as long as the parser lets a chain be (its parse
        // tree may be 10,000 levels high); the IN list has 10,000 values.
        const int orTerms = 9990;
        const int inValues = 10000;
        std::u16string orChain = u"SELECT B FROM T WHERE ";
        std::u16string andChain = u"SELECT B FROM T WHERE ";
        std::u16string inList = u"SELECT B FROM T WHERE A IN (";
        for (int i = 0; i < inValues; ++i)
        {
            // Only 2 (near the start) and 3 (at the far end) match.
            const int value = (4 == i) ? 2 : 100 + i;
            const std::u16string number = quarn_wstring(std::to_string(value).c_str()).GetAsPlatformWString();
            const std::u16string three = u"3";
            // Both chains end after 9990 terms, while the IN list goes on to 10000. The late match
            // therefore stands at index 9988 in the OR chain and at 9998 in the list, so an
            // evaluation that gave up early would lose Gus.
            if (i < orTerms)
            {
                // Every value but 2 and 3 is excluded.
                andChain += (0 == i ? u"" : u" AND ") + std::u16string(u"A <> ") +
                            ((4 == i) ? std::u16string(u"1") : ((orTerms - 2 == i) ? std::u16string(u"4") : number));
                orChain += (0 == i ? u"" : u" OR ") + std::u16string(u"A = ") + ((orTerms - 2 == i) ? three : number);
            }
            inList += (0 == i ? u"" : u", ") + ((inValues - 2 == i) ? three : number);
        }
        inList += u")";
        for (const std::u16string* sql : {&orChain, &inList, &andChain})
        {
            // The algebraic tree is built on the normal stack, outside the lambda; the limit
            // applies to the execution tree alone.
            AEStatement* statement = Build(sql->c_str());
            // Materialized, run and destroyed on the small stack.
            Rows rows;
            // Set as the last step in the lambda, so a run that ends early is reported as such and
            // not as a mismatch of rows.
            bool done = false;
            QuarnETreeTest::RunOnSmallStack([&] {
                // Local to the lambda on purpose: its destructor then runs on the small stack too,
                // where freeing a chain of nearly ten thousand nodes by deep recursion could
                // overflow.
                AutoPtr<ETStatement> tree = Materialize(statement);
                rows = FirstColumn(tree.Get());
                done = true;
            });
            ASSERT_TRUE(done);
            // One result fits all three statements: the OR chain and the list select 2 and 3, and
            // the AND chain reaches the same rows by excluding 1 and 4. The row with a NULL A is
            // unknown in each of them.
            EXPECT_EQ((Rows{"Bob", "Gus"}), rows);
        }
    }
}
}
