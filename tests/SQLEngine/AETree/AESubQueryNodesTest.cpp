// Nested-query nodes: the derived table with its name, clause and columns,
// the marks of what a nested query may keep between runs, the scalar
// sub-query's type, and copies that own their queries.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

namespace QuarnAETreeTest
{
namespace
{
    // The guard is a fixture member, so it is built before each test body runs and destroyed after
    // the body's local nodes are gone.
    class AESubQueryNodesTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    /// SELECT over table u: the selection above the table.
    Support::AutoPtr<AERelationalExpr> FilteredTable(AERelationalExpr** out_table)
    {
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"k", u"b"}, u"u");
        *out_table = table.Get();
        // The address was handed out before this move, because afterwards the local pointer no
        // longer holds the table. The selection owns the table from here on, so the caller may use
        // the raw pointer only while the returned tree lives.
        return Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(table), Condition()));
    }

    TEST_F(AESubQueryNodesTest, DerivedTableNamesTheQueryColumns)
    {
        FakeTable* data = nullptr;
        // The derived table takes over the table reference. The pointer to the fake table below it
        // is kept so that the test can look at what reaches the data.
        AESubQuery derived(TableRef({u"a", u"b"}, u"t", &data), quarn_wstring(u"x"), false, AE_QS_FROM);
        EXPECT_EQ(quarn_wstring(u"AESubQuery: x"), derived.GetLogString());
        EXPECT_EQ(AE_NT_RX_SUBQUERY, derived.GetNodeType());
        EXPECT_EQ(&derived, derived.GetAsSubQuery());
        // The buffer starts with text in it, so the two empty answers below mean something: a
        // getter that handed the buffer back untouched would return leftover characters instead of
        // an empty name.
        quarn_wstring text(u"junk");
        EXPECT_EQ(quarn_wstring(u"x"), derived.GetTableName(text));
        EXPECT_EQ(quarn_wstring(u""), derived.GetCatalogName(text));
        EXPECT_EQ(quarn_wstring(u""), derived.GetSchemaName(text));
        EXPECT_TRUE(derived.IsInFromClause());
        EXPECT_FALSE(derived.IsInPivotClause());
        EXPECT_FALSE(derived.IsInUnpivotClause());
        EXPECT_FALSE(derived.IsCorrelated());
        ASSERT_EQ(2, derived.GetColumnCount());
        quarn_wstring name;
        derived.GetColumn(1)->GetName(name);
        EXPECT_EQ(quarn_wstring(u"b"), name);
        // The flag is read on the fake table beneath the node, so this follows the request through
        // the operand with its column index unchanged.
        derived.SetDataNeeded(1, false);
        EXPECT_FALSE(data->m_needed[1]);

        // A nested query has its operand as the single child. Index 0 is the one valid place and
        // index 1 is the first that must be refused.
        EXPECT_EQ(1u, derived.GetChildCount());
        EXPECT_THROW(derived.GetChild(1), QRInvalidArgumentException);
        EXPECT_THROW(AESubQuery(Support::AutoPtr<AERelationalExpr>(), quarn_wstring(u"x"), false, AE_QS_FROM),
                     QRInvalidArgumentException);

        // The second number codes the expected answer: 1 for pivot, 2 for unpivot, 0 for neither.
        // With {-1, 0} both comparisons in the loop are false, so a clause value outside the known
        // ones must answer no to all three questions and still be handed back as given.
        const std::vector<std::pair<quarn_int32, int>> clauses = {{AE_QS_PIVOT, 1}, {AE_QS_UNPIVOT, 2}, {-1, 0}};
        for (const auto& clause : clauses)
        {
            AESubQuery other(TableRef({u"a"}), quarn_wstring(u""), false, clause.first);
            EXPECT_EQ(1 == clause.second, other.IsInPivotClause());
            EXPECT_EQ(2 == clause.second, other.IsInUnpivotClause());
            EXPECT_FALSE(other.IsInFromClause());
            EXPECT_EQ(clause.first, other.GetClause());
        }
    }

    TEST_F(AESubQueryNodesTest, UncorrelatedQueryMarksEveryRelationCorrelatedOnlyTables)
    {
        AERelationalExpr* table = nullptr;
        AESubQuery exists(FilteredTable(&table), quarn_wstring(u""), false, AESubQuery::PREDICATE_CLAUSE);
        // An uncorrelated query gives the same rows on each run, so the selection and the table
        // below it may both be kept. The sub-query node itself stays unmarked, because the marks
        // are for its inputs.
        exists.MarkRepeatedlyScannedInputs();
        EXPECT_TRUE(exists.GetOperand()->IsRepeatedlyScanned());
        EXPECT_TRUE(table->IsRepeatedlyScanned());
        EXPECT_FALSE(exists.IsRepeatedlyScanned());

        // The helper overwrites the table pointer, so the checks below look at the second tree and
        // not at the one already marked above.
        AESubQuery correlated(FilteredTable(&table), quarn_wstring(u""), true, AESubQuery::PREDICATE_CLAUSE);
        // The rows that a correlated query selects can change with the outer row, so the selection
        // must run again each time. Only the table under it gives the same rows on each run and
        // gets the mark.
        correlated.MarkRepeatedlyScannedInputs();
        EXPECT_FALSE(correlated.GetOperand()->IsRepeatedlyScanned());
        EXPECT_TRUE(table->IsRepeatedlyScanned());
    }

    TEST_F(AESubQueryNodesTest, CopyOwnsItsQueryAndReadsItsOwnColumns)
    {
        AESubQuery derived(TableRef({u"a", u"b"}), quarn_wstring(u"x"), true, AE_QS_FROM);
        // The names are overridden before the copy is made, so the copy has to carry them over:
        // column 1 must answer q and not the table's own b.
        derived.OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q")});
        Support::AutoPtr<AESubQuery> copy(derived.Clone());
        EXPECT_NE(derived.GetOperand(), copy->GetOperand());
        // The cloned operand has to name the copy as its parent. If it still named the source,
        // walking up from it would lead into the wrong tree.
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        EXPECT_TRUE(copy->IsCorrelated());
        EXPECT_EQ(AE_QS_FROM, copy->GetClause());
        EXPECT_EQ(quarn_wstring(u"x"), copy->GetCorrelationName());
        quarn_wstring name;
        copy->GetColumn(1)->GetName(name);
        EXPECT_EQ(quarn_wstring(u"q"), name);
        // The copy's alias must read the column of the copy's own operand. An alias left on the
        // source's column would dangle as soon as the source was destroyed.
        EXPECT_EQ(copy->GetOperand()->GetColumn(1), copy->GetBaseColumn(1));
        EXPECT_NE(derived.GetBaseColumn(1), copy->GetBaseColumn(1));
        // Equivalence holds although the two operands are different objects, so it does not rest
        // on their addresses.
        EXPECT_TRUE(copy->IsEquivalent(&derived));
    }

    TEST_F(AESubQueryNodesTest, ReplaceOperandHandsTheOldQueryOut)
    {
        AESubQuery derived(TableRef({u"a"}), quarn_wstring(u"x"), false, AE_QS_FROM);
        AERelationalExpr* first = derived.GetOperand();
        Support::AutoPtr<AERelationalExpr> fresh = TableRef({u"a"});
        // Both addresses are taken before the replacement, since ownership of the two queries
        // changes hands in that call.
        AERelationalExpr* second = fresh.Get();
        // Replacing works on a full place and passes ownership of the old query to the caller.
        // Setting, tried at the end of the test, is for an empty place only and throws here
        // because the new query already fills it.
        Support::AutoPtr<AERelationalExpr> old = derived.ReplaceOperand(std::move(fresh));
        EXPECT_EQ(first, old.Get());
        EXPECT_EQ(second, derived.GetOperand());
        EXPECT_EQ(&derived, second->GetParent());
        EXPECT_THROW(derived.SetOperand(TableRef({u"a"})), QRInvalidOperationException);
    }

    // An operand the optimizer replaces takes the column list over: the
    // names stay, and every alias reads the new operand's column.
    TEST_F(AESubQueryNodesTest, ReplacedOperandKeepsTheColumnNamesOverItsOwnColumns)
    {
        AESubQuery derived(TableRef({u"a", u"b"}), quarn_wstring(u"x"), false, AE_QS_FROM);
        derived.OverrideColumnNames({quarn_wstring(u"p"), quarn_wstring(u"q")});
        Support::AutoPtr<AERelationalExpr> fresh = TableRef({u"c", u"d"});
        AERelationalExpr* second = fresh.Get();
        Support::AutoPtr<AERelationalExpr> old = derived.ReplaceOperand(std::move(fresh));
        // The old operand is destroyed before any column is read. An alias that still wrapped one
        // of its columns would now touch freed memory.
        old.Reset();
        for (quarn_uint16 i = 0; i < 2; ++i)
        {
            quarn_wstring name;
            derived.GetColumn(i)->GetName(name);
            EXPECT_EQ(quarn_wstring(0 == i ? u"p" : u"q"), name);
            // For i = 0 the name p must sit over column c of the new operand, and for i = 1 the
            // name q over d. Names and columns are matched by position.
            EXPECT_EQ(second->GetColumn(i), derived.GetBaseColumn(i));
            EXPECT_EQ(second->GetColumn(i)->GetMetadata(), derived.GetColumn(i)->GetMetadata());
        }
    }

    /// A projection of one typed value over table u.
    Support::AutoPtr<AERelationalExpr> ScalarQuery(quarn_int16 in_type, AERelationalExpr** out_table)
    {
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"b"}, u"u");
        *out_table = table.Get();
        TestValue* value = nullptr;
        SharedPtr<AEValueExpr> item = Typed(in_type, &value, 12);
        // The description is changed through the raw pointer before the value goes into the
        // projection, so the name and nullability are in place when the scalar sub-query reads its
        // first column.
        value->Description().m_name = quarn_wstring(u"m");
        value->Description().m_nullable = 1;
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(item);
        // A second column of another type shows which one decides: for a VARCHAR query the scalar
        // must report VARCHAR and not this INTEGER.
        list->AddNode(Typed(SQL_INTEGER));
        return Support::AutoPtr<AERelationalExpr>(new AEProject(std::move(table), std::move(list)));
    }

    TEST_F(AESubQueryNodesTest, ScalarSubQueryTakesTheFirstColumnsTypeAndMarksAtOnce)
    {
        AERelationalExpr* table = nullptr;
        AEValueSubQuery scalar(ScalarQuery(SQL_VARCHAR, &table), false);
        EXPECT_EQ(SQL_VARCHAR, scalar.GetMetadata()->GetSqlType());
        EXPECT_EQ(12u, scalar.GetMetadata()->GetLengthOrIntervalPrecision());
        // The type has the same content as the first column's, but it is a separate object
        // belonging to the scalar node.
        EXPECT_NE(scalar.GetOperand()->GetColumn(0)->GetMetadata(), scalar.GetMetadata());
        EXPECT_EQ(1, scalar.IsNullable());
        EXPECT_EQ(quarn_wstring(u"AEValueSubQuery"), scalar.GetLogString());
        EXPECT_EQ(AE_NT_VX_SUBQUERY, scalar.GetNodeType());
        // Marked by the constructor: the whole uncorrelated query.
        EXPECT_TRUE(scalar.GetOperand()->IsRepeatedlyScanned());
        EXPECT_TRUE(table->IsRepeatedlyScanned());

        // The table pointer now refers to this second query. Being correlated, its projection must
        // stay unmarked while the table is marked, again with no call other than the constructor.
        AEValueSubQuery correlated(ScalarQuery(SQL_INTEGER, &table), true);
        EXPECT_FALSE(correlated.GetOperand()->IsRepeatedlyScanned());
        EXPECT_TRUE(table->IsRepeatedlyScanned());

        Support::AutoPtr<AEValueSubQuery> copy(correlated.Clone());
        EXPECT_TRUE(copy->IsCorrelated());
        EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
        // The copy owns a separate query whose parent is the copy, so either node can be destroyed
        // without the other.
        EXPECT_NE(correlated.GetOperand(), copy->GetOperand());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());

        // A null query is refused in the constructor, before there is any column to take a type
        // from.
        EXPECT_THROW(AEValueSubQuery(Support::AutoPtr<AERelationalExpr>(), false), QRInvalidArgumentException);
        EXPECT_THROW(scalar.GetChild(1), QRInvalidArgumentException);
    }
}
}
