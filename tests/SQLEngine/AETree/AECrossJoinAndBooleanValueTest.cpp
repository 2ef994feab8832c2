// Cross joins: column numbering over both inputs, name lookup that reports a
// name both inputs claim, the rescanned right input and copies. Conditions
// used as values: their BIT type, children, replacement, validation and
// copies inside a query.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESelect.h"

#include <sqlext.h>

namespace QuarnAETreeTest
{
namespace
{
    // Sets the table and column parts, and whatever else the name holds keeps its default.
    AEQColumnName CrossName(const char16_t* in_table, const char16_t* in_column)
    {
        AEQColumnName name;
        name.m_table = quarn_wstring(in_table);
        name.m_column = quarn_wstring(in_column);
        return name;
    }

    class AECrossJoinTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // The join numbers the left input's columns first and continues with the right input's. With
    // three columns on the left, join column 4 is the right input's column 4 - 3 = 1.
    TEST_F(AECrossJoinTest, ColumnsAreTheLeftInputsThenTheRightInputs)
    {
        FakeTable* left = nullptr;
        FakeTable* right = nullptr;
        // The last argument of TableRef hands back the FakeTable behind the reference, which lets
        // the test see which requests reach the tables.
        AECrossJoin join(TableRef({u"a", u"b", u"c"}, u"l", &left), TableRef({u"d", u"e"}, u"r", &right));
        EXPECT_EQ(AE_NT_RX_CROSSJOIN, join.GetNodeType());
        EXPECT_EQ("AECrossJoin", Narrow(join.GetLogString()));
        EXPECT_EQ(&join, join.GetAsCrossJoin());
        EXPECT_EQ(5, join.GetColumnCount());
        EXPECT_EQ(join.GetLeftOperand()->GetColumn(2), join.GetColumn(2));
        EXPECT_EQ(join.GetRightOperand()->GetColumn(0), join.GetColumn(3));
        EXPECT_EQ(join.GetRightOperand()->GetColumn(1), join.GetColumn(4));
        // The two inputs have 3 + 2 = 5 columns, so 5 is the first number out of range.
        EXPECT_THROW(join.GetColumn(5), QRInvalidArgumentException);

        // Requests follow the same numbering as GetColumn: 1 stays column 1 of the left table, and
        // 4 becomes column 1 of the right one.
        join.SetDataNeeded(1, true);
        join.SetDataNeeded(4, true);
        EXPECT_TRUE(left->m_needed[1]);
        EXPECT_TRUE(right->m_needed[1]);
        // Uses count because reading m_needed[0] would create the entry. Column 0 of the right
        // table must not have been touched at all.
        EXPECT_EQ(0u, right->m_needed.count(0));
        EXPECT_THROW(join.SetDataNeeded(5, true), QRInvalidArgumentException);

        // Each input fits into a 16-bit column count, but 40000 + 40000 = 80000 does not. The join
        // has to report an error and not wrap around to 80000 - 65536 = 14464.
        std::vector<std::u16string> wide(40000, u"w");
        AECrossJoin tooWide(TableRef(wide, u"l"), TableRef(wide, u"r"));
        // Building the join succeeded above. The sum is checked when the column count is asked
        // for.
        EXPECT_EQ("MaxColumnsInSelectExceeded", Narrow(SqlErrorKeyOf([&] { tooWide.GetColumnCount(); })));
    }

    // A lookup has three outcomes: one input claims the name and fills info, neither does and the
    // answer is false, or both do and an error is thrown. A qualifier that matches without a
    // matching column makes an error of the second outcome.
    TEST_F(AECrossJoinTest, NamesResolveInTheInputThatClaimsThemAndBothClaimsAreAmbiguous)
    {
        AECrossJoin join(TableRef({u"id", u"a"}, u"l"), TableRef({u"id", u"b"}, u"r"));
        AETable anchor(MakeTable({u"q"}));
        // Starts on an unrelated table with an invalid column number, so a lookup that reports
        // success without filling info fails the checks below.
        AEColumnInfo info(&anchor, QR_INVALID_COLUMN_NUMBER);

        ASSERT_TRUE(join.FindQColumn(CrossName(u"", u"b"), false, false, info));
        EXPECT_EQ(join.GetRightOperand(), info.GetNamedRelationalExpr());
        // The number counts within the input that owns the column. b is 1 in the right input,
        // although the join itself numbers it 3.
        EXPECT_EQ(1, info.GetColNum());
        ASSERT_TRUE(join.FindQColumn(CrossName(u"l", u"id"), false, false, info));
        EXPECT_EQ(join.GetLeftOperand(), info.GetNamedRelationalExpr());
        EXPECT_EQ(0, info.GetColNum());
        EXPECT_FALSE(join.FindQColumn(CrossName(u"", u"zz"), false, false, info));
        EXPECT_THROW(join.FindQColumn(CrossName(u"l", u""), false, false, info), QRInvalidArgumentException);

        // The columns are named id and the lookup asks for ID. The match ignores case, and the
        // error carries the name as the caller spelled it.
        const std::vector<quarn_wstring> parameters =
            ParametersOf<QRSqlErrorException>([&] { join.FindQColumn(CrossName(u"", u"ID"), false, false, info); });
        ASSERT_EQ(1u, parameters.size());
        EXPECT_EQ("ID", Narrow(parameters[0]));

        // (l CROSS JOIN r) JOIN c ON id = c.k: the condition's unqualified
        // id must not silently read l's column.
        AEJoin outer(AE_INNER_JOIN, Support::AutoPtr<AERelationalExpr>(join.Clone()), TableRef({u"k"}, u"c"), Condition());
        // The conflict lies inside the cross join nested on the left, and its error must come out
        // through the outer join's lookup.
        EXPECT_EQ("NonUniqueColRef", Narrow(SqlErrorKeyOf([&] { outer.FindQColumn(CrossName(u"", u"id"), false, false, info); })));
        ASSERT_TRUE(outer.FindQColumn(CrossName(u"c", u"k"), false, false, info));
        EXPECT_EQ(outer.GetRightOperand(), info.GetNamedRelationalExpr());

        // Both inputs answer to "t" but only the right one has b.
        AECrossJoin self(TableRef({u"id", u"a"}, u"t"), TableRef({u"id", u"b"}, u"t"));
        // The left input matches the qualifier t but has no b. The lookup must then go on to the
        // right input and not stop with an error at the first one.
        ASSERT_TRUE(self.FindQColumn(CrossName(u"t", u"b"), false, false, info));
        EXPECT_EQ(self.GetRightOperand(), info.GetNamedRelationalExpr());
        ASSERT_TRUE(self.FindQColumn(CrossName(u"t", u"a"), false, false, info));
        EXPECT_EQ(self.GetLeftOperand(), info.GetNamedRelationalExpr());
        // Here the qualifier does not help, since both inputs answer to t and both have an id.
        EXPECT_EQ("NonUniqueColRef", Narrow(SqlErrorKeyOf([&] { self.FindQColumn(CrossName(u"t", u"id"), false, false, info); })));
        // The qualifier t matches but zz exists in neither input, which throws. The earlier search
        // for zz returned false instead.
        EXPECT_EQ("ColumnNotFound", Narrow(SqlErrorKeyOf([&] { self.FindQColumn(CrossName(u"t", u"zz"), false, false, info); })));
    }

    TEST_F(AECrossJoinTest, TheRightSubtreeIsMarkedRescannedAndTheLeftIsNot)
    {
        // The select around each table gives both sides two levels, so the test can see whether
        // the mark travels down a subtree.
        Support::AutoPtr<AERelationalExpr> left(new AESelect(TableRef({u"a"}), Condition()));
        Support::AutoPtr<AERelationalExpr> right(new AESelect(TableRef({u"b"}), Condition()));
        AECrossJoin join(std::move(left), std::move(right));
        // Marking is a separate call on the finished tree. Building the join sets no flags by
        // itself that this test relies on.
        join.MarkRepeatedlyScannedInputs();
        EXPECT_TRUE(join.GetRightOperand()->IsRepeatedlyScanned());
        EXPECT_TRUE(join.GetRightOperand()->GetChild(0)->GetAsRelationalExpr()->IsRepeatedlyScanned());
        EXPECT_FALSE(join.GetLeftOperand()->IsRepeatedlyScanned());
        EXPECT_FALSE(join.GetLeftOperand()->GetChild(0)->GetAsRelationalExpr()->IsRepeatedlyScanned());
        // The join marks its input, not itself. Its own flag would be for a parent that rescans
        // it.
        EXPECT_FALSE(join.IsRepeatedlyScanned());
    }

    TEST_F(AECrossJoinTest, CopyOwnsItsOwnInputs)
    {
        AECrossJoin join(TableRef({u"a", u"b"}, u"l"), TableRef({u"c"}, u"r"));
        Support::AutoPtr<AECrossJoin> copy(join.Clone());
        EXPECT_NE(join.GetLeftOperand(), copy->GetLeftOperand());
        EXPECT_NE(join.GetRightOperand(), copy->GetRightOperand());
        EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetRightOperand()->GetParent());
        EXPECT_TRUE(copy->IsEquivalent(&join));
        // Stops the test on a wrong count, because the loop below reads three columns from the
        // copy.
        ASSERT_EQ(3, copy->GetColumnCount());
        for (quarn_uint16 i = 0; i < 3; ++i)
        {
            quarn_wstring source;
            quarn_wstring copied;
            join.GetColumn(i)->GetName(source);
            copy->GetColumn(i)->GetName(copied);
            // The index is added to the message so that a failure tells which column differs.
            EXPECT_EQ(source, copied) << i;
        }
        // A missing input is refused at construction, so the other methods can rely on both
        // operands being there.
        EXPECT_THROW(AECrossJoin(TableRef({u"a"}), Support::AutoPtr<AERelationalExpr>()), QRInvalidArgumentException);
    }

    class AEBooleanValueExprTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
        // The comparison in the copy test keeps this context's address, so it must outlive the
        // query and its copy.
        FakeContext m_context;
    };

    TEST_F(AEBooleanValueExprTest, IsABitValueWithTheConditionAsItsOnlyChild)
    {
        AEBooleanValueExpr value(Condition(3));
        EXPECT_EQ(AE_NT_VX_BOOLEANVALUE, value.GetNodeType());
        EXPECT_EQ("AEBooleanValueExpr", Narrow(value.GetLogString()));
        EXPECT_EQ(&value, value.GetAsBooleanValueExpr());
        EXPECT_EQ(SQL_BIT, value.GetMetadata()->GetSqlType());
        EXPECT_EQ(1u, value.GetChildCount());
        EXPECT_EQ(value.GetBooleanExpr(), value.GetChild(0));
        EXPECT_EQ(&value, value.GetBooleanExpr()->GetParent());
        EXPECT_THROW(value.GetChild(1), QRInvalidArgumentException);
        value.Validate();

        std::vector<AENode*> pointers;
        // The condition counts as a child and is reachable through GetChild, yet this call does
        // not report it. Code that walks the collected pointers will not meet it.
        value.CollectChildPointers(pointers);
        EXPECT_TRUE(pointers.empty());

        EXPECT_THROW(AEBooleanValueExpr(Support::AutoPtr<AEBooleanExpr>()), QRInvalidArgumentException);
    }

    TEST_F(AEBooleanValueExprTest, ReplacingTheConditionLeavesOneChild)
    {
        AEBooleanValueExpr value(Condition(1));
        value.SetBooleanExpr(Condition(2));
        EXPECT_EQ(1u, value.GetChildCount());
        // The tag tells which condition is held. The cast is unchecked and relies on Condition
        // creating TestCondition objects.
        EXPECT_EQ(2, static_cast<TestCondition*>(value.GetChild(0))->m_tag);
        EXPECT_EQ(&value, value.GetChild(0)->GetParent());
        EXPECT_EQ(SQL_BIT, value.GetMetadata()->GetSqlType());
        // Null is refused before the held condition is given up, so the value still has its child
        // with tag 2 afterwards.
        EXPECT_THROW(value.SetBooleanExpr(Support::AutoPtr<AEBooleanExpr>()), QRInvalidArgumentException);
        EXPECT_EQ(2, static_cast<TestCondition*>(value.GetChild(0))->m_tag);

        // Handing back the held condition keeps it alive.
        value.SetBooleanExpr(Support::AutoPtr<AEBooleanExpr>(value.GetBooleanExpr()));
        // Two owners named the same node during the call. Had the setter deleted its old condition
        // first, this would read freed memory.
        EXPECT_EQ(2, static_cast<TestCondition*>(value.GetChild(0))->m_tag);
    }

    TEST_F(AEBooleanValueExprTest, CopyInAQueryReadsTheCopiedTable)
    {
        // SELECT (t.a = t.b) FROM t
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});
        // Taken before the table moves into the projection. Both columns refer to this node, which
        // keeps its address when ownership passes on.
        AETable* named = table->GetAsTable();
        Support::AutoPtr<AEValueList> left(new AEValueList());
        left->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 0)));
        Support::AutoPtr<AEValueList> right(new AEValueList());
        right->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 1)));
        Support::AutoPtr<AEBooleanExpr> equal(new AEComparison(&m_context, QR_COMP_EQ, std::move(left), std::move(right)));
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(SharedPtr<AEValueExpr>(new AEBooleanValueExpr(std::move(equal))));
        AEQuery query(Support::AutoPtr<AEQueryOperation>(new AEProject(std::move(table), std::move(list))));

        // No validator is called here, so the query's own Clone has to bring the column references
        // over to the copied table.
        Support::AutoPtr<AEQuery> copy(query.Clone());
        AEProject* project = copy->GetOperand()->GetAsRelationalExpr()->GetAsProject();
        AEBooleanValueExpr* value = project->GetProjectionList()->GetChild(0)->GetAsValueExpr()->GetAsBooleanValueExpr();
        EXPECT_EQ(SQL_BIT, value->GetMetadata()->GetSqlType());
        value->Validate();
        AENode* comparison = value->GetChild(0);
        // The copied condition must name the copied value as its parent, not the one in the source
        // query.
        EXPECT_EQ(value, comparison->GetParent());
        // Child 0 of the comparison is its left list, and that list's child 0 is the column for
        // t.a.
        AEColumn* column = comparison->GetChild(0)->GetChild(0)->GetAsValueExpr()->GetAsColumn();
        // The projection's operand is the copied table. The column sits three levels deeper, under
        // value, comparison and list, so the redirect has to reach through the condition.
        EXPECT_EQ(project->GetOperand(), column->GetNamedRelationalExpr());
        EXPECT_NE(named, column->GetNamedRelationalExpr());
    }
}
}
