// Projection and selection over the one-input relational base: columns, the
// input's attach, detach and replace rules, conditions lifted out and put
// back, data requests, copies and the misuses that must raise.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"

namespace QuarnAETreeTest
{
namespace
{
    // Checks projection and selection nodes built over fake tables: which columns they show, who
    // owns their parts and which calls they refuse. A projection takes its columns from its value
    // list, while a selection passes on those of its input. Parts are handed over in AutoPtrs, so
    // taking, setting and replacing them moves ownership, and a slot has to be empty before it can
    // be set. Most refused calls are told apart by exception type, and some also by the name of
    // the refused method, the exception's first parameter.
    Support::AutoPtr<AEValueList> ProjNamedList(const std::vector<const char16_t*>& in_names)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (const char16_t* name : in_names)
        {
            list->AddNode(Value<TestValue>(name));
        }
        return list;
    }

    class AEProjectSelectTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(AEProjectSelectTest, ProjectionColumnsAreTheProjectedExpressions)
    {
        // Three input columns against two projected values: a count of 2 can only come from the
        // list.
        AEProject project(TableRef({u"a", u"b", u"c"}), ProjNamedList({u"x", u"y"}));
        EXPECT_EQ(AE_NT_RX_PROJECT, project.GetNodeType());
        EXPECT_EQ("AEProject", Narrow(project.GetLogString()));
        ASSERT_EQ(2, project.GetColumnCount());
        quarn_wstring name;
        project.GetColumn(1)->GetName(name);
        EXPECT_EQ("y", Narrow(name));
        // The column is the projected expression itself, not a copy or a wrapper.
        EXPECT_EQ(project.GetProjectionList()->GetChild(1)->GetAsValueExpr(), project.GetColumn(1));
        EXPECT_THROW(project.GetColumn(2), QRInvalidArgumentException);

        EXPECT_EQ(2u, project.GetChildCount());
        EXPECT_EQ(project.GetOperand(), project.GetChild(0));
        EXPECT_EQ(project.GetProjectionList(), project.GetChild(1));
        EXPECT_THROW(project.GetChild(2), QRInvalidArgumentException);
        std::vector<AENode*> pointers;
        project.CollectChildPointers(pointers);
        // The input is child 0 but is not among the collected pointers; a projection gives only
        // its list. The selection test below finds the opposite, the input without the condition.
        EXPECT_EQ(std::vector<AENode*>({project.GetProjectionList()}), pointers);

        EXPECT_TRUE(project.IsUnaryRelationalExpr());
        EXPECT_EQ(&project, project.GetAsUnaryRelationalExpr());
        EXPECT_EQ(&project, project.GetAsProject());
        EXPECT_THROW(project.GetAsSelect(), QRInvalidOperationException);
        AEQColumnName qName;
        qName.m_column = quarn_wstring(u"a");
        AETable anchor(MakeTable({u"q"}));
        AEColumnInfo info(&anchor, QR_INVALID_COLUMN_NUMBER);
        // The name exists in the input and the column info is properly built on a table, yet a
        // projection refuses the search as such.
        EXPECT_THROW(project.FindQColumn(qName, false, false, info), QRInvalidOperationException);
    }

    TEST_F(AEProjectSelectTest, SelectionHasItsInputsColumnsAndForwardsDataRequests)
    {
        FakeTable* table = nullptr;
        // The last argument of TableRef hands back the fake table behind the input, so the test
        // can see which requests arrive there.
        AESelect select(TableRef({u"a", u"b", u"c", u"d"}, u"t", &table), Condition(1));
        EXPECT_EQ("AESelect", Narrow(select.GetLogString()));
        ASSERT_EQ(4, select.GetColumnCount());
        for (quarn_uint16 i = 0; i < 4; ++i)
        {
            EXPECT_EQ(select.GetOperand()->GetColumn(i), select.GetColumn(i));
        }
        EXPECT_EQ(select.GetSelectCond(), select.GetChild(1));
        EXPECT_THROW(select.GetChild(2), QRInvalidArgumentException);
        std::vector<AENode*> pointers;
        select.CollectChildPointers(pointers);
        EXPECT_EQ(std::vector<AENode*>({select.GetOperand()}), pointers);

        select.SetDataNeeded(3, true);
        EXPECT_TRUE(table->m_needed[3]);
        // A single entry shows that the request for column 3 marked no other column.
        EXPECT_EQ(1u, table->m_needed.size());
    }

    TEST_F(AEProjectSelectTest, ConditionIsLiftedOutAndPutBack)
    {
        AESelect select(TableRef({u"a"}), Condition(1));
        Support::AutoPtr<AEBooleanExpr> taken = select.TakeSelectCond();
        // The lifted condition belongs to the caller now but still names the selection as its
        // parent, while the slot it left reads as null.
        EXPECT_EQ(&select, taken->GetParent());
        EXPECT_EQ(nullptr, select.GetChild(1));
        EXPECT_THROW(select.TakeSelectCond(), QRInvalidOperationException);
        // The first parameter of the exception is the name of the refused method; the same holds
        // for the Set and Take calls checked below.
        EXPECT_EQ("TakeSelectCond", Narrow(ParametersOf<QRInvalidOperationException>([&] { select.TakeSelectCond(); }).at(0)));

        // The slot is empty at this point, so null itself is what gets refused.
        EXPECT_THROW(select.SetSelectCond(Support::AutoPtr<AEBooleanExpr>()), QRInvalidArgumentException);
        select.SetSelectCond(Condition(2));
        // The tags tell the conditions apart: 1 was lifted out, 2 is put in, and 3 must be turned
        // away.
        EXPECT_EQ(2, static_cast<TestCondition*>(select.GetSelectCond())->m_tag);
        EXPECT_EQ(&select, select.GetSelectCond()->GetParent());
        EXPECT_EQ("SetSelectCond",
                  Narrow(ParametersOf<QRInvalidOperationException>([&] { select.SetSelectCond(Condition(3)); }).at(0)));
        // The refused call must leave condition 2 where it was.
        EXPECT_EQ(2, static_cast<TestCondition*>(select.GetSelectCond())->m_tag);
        // Passes by not raising: with input and condition both in place again the node is
        // complete.
        select.Validate();
    }

    TEST_F(AEProjectSelectTest, InputIsTakenSetAndReplaced)
    {
        AESelect select(TableRef({u"a", u"b"}), Condition());
        AERelationalExpr* first = select.GetOperand();
        Support::AutoPtr<AERelationalExpr> taken = select.TakeOperand();
        EXPECT_EQ(first, taken.Get());
        EXPECT_EQ(nullptr, select.GetOperand());
        EXPECT_EQ(&select, taken->GetParent());
        EXPECT_EQ("TakeOperand", Narrow(ParametersOf<QRInvalidOperationException>([&] { select.TakeOperand(); }).at(0)));
        // Without its input a selection has no columns to tell of.
        EXPECT_THROW(select.GetColumnCount(), AEInvalidAetException);
        // Even index 0 raises for want of an input, which is a different exception from the one
        // for an index out of range.
        EXPECT_THROW(select.GetColumn(0), AEInvalidAetException);

        // Ownership goes back to the selection, so the same node is its input again and the set
        // that follows finds the slot taken.
        select.SetOperand(std::move(taken));
        EXPECT_EQ("SetOperand", Narrow(ParametersOf<QRInvalidOperationException>([&] { select.SetOperand(TableRef({u"z"})); }).at(0)));
        EXPECT_EQ(first, select.GetOperand());

        // Unlike SetOperand, this works on a filled slot. It gives the old input back to the
        // caller, and the column count goes from 2 to 3 with the new one.
        Support::AutoPtr<AERelationalExpr> old = select.ReplaceOperand(TableRef({u"x", u"y", u"z"}));
        EXPECT_EQ(first, old.Get());
        EXPECT_EQ(3, select.GetColumnCount());
        EXPECT_EQ(&select, select.GetOperand()->GetParent());
    }

    TEST_F(AEProjectSelectTest, NullPartsAreRefused)
    {
        EXPECT_THROW(AESelect(Support::AutoPtr<AERelationalExpr>(), Condition()), QRInvalidArgumentException);
        EXPECT_THROW(AESelect(TableRef({u"a"}), Support::AutoPtr<AEBooleanExpr>()), QRInvalidArgumentException);
        EXPECT_THROW(AEProject(TableRef({u"a"}), Support::AutoPtr<AEValueList>()), QRInvalidArgumentException);
        EXPECT_THROW(AEProject(Support::AutoPtr<AERelationalExpr>(), ProjNamedList({u"x"})), QRInvalidArgumentException);
    }

    TEST_F(AEProjectSelectTest, ClonesOwnTheirPartsAndLeaveTheSourceAlone)
    {
        AESelect select(TableRef({u"a", u"b"}), Condition(7));
        // Set before copying so that the copy can be seen to carry the flag.
        select.SetIsRepeatedlyScanned(true);
        Support::AutoPtr<AESelect> copy(select.Clone());
        // The copy starts detached, while its input and condition have the copy as their parent.
        // The source's input must still point to the source.
        EXPECT_EQ(nullptr, copy->GetParent());
        EXPECT_NE(select.GetOperand(), copy->GetOperand());
        EXPECT_NE(select.GetSelectCond(), copy->GetSelectCond());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetSelectCond()->GetParent());
        EXPECT_EQ(&select, select.GetOperand()->GetParent());
        EXPECT_EQ(&select, copy->GetOrigin());
        EXPECT_TRUE(copy->IsRepeatedlyScanned());
        // The two trees share no input or condition node, so equivalence has to go by content.
        EXPECT_TRUE(copy->IsEquivalent(&select));

        AEProject project(TableRef({u"a"}), ProjNamedList({u"x", u"y"}));
        Support::AutoPtr<AEProject> projectCopy(project.Clone());
        EXPECT_NE(project.GetProjectionList(), projectCopy->GetProjectionList());
        EXPECT_EQ(projectCopy.Get(), projectCopy->GetProjectionList()->GetParent());
        EXPECT_EQ(2, projectCopy->GetColumnCount());
        EXPECT_TRUE(projectCopy->IsEquivalent(&project));
    }

    TEST_F(AEProjectSelectTest, SelectListWiderThanTheColumnNumberingIsAnSqlError)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        SharedPtr<AEValueExpr> item = Value<TestValue>(u"x");
        // The bound is inclusive: 0 to 65535 gives 65536 items, one more than a quarn_uint16 count
        // can express.
        for (quarn_uint32 i = 0; i <= QUARN_UINT16_MAX; ++i)
        {
            // Each entry is a node of its own, cloned from one value.
            list->AddNode(SharedPtr<AEValueExpr>(item->Clone()));
        }
        AEProject project(TableRef({u"a"}), std::move(list));
        // The constructor takes the long list without complaint. The error comes when columns are
        // asked for, even for column 0, which would be a valid index.
        EXPECT_EQ("MaxColumnsInSelectExceeded", Narrow(SqlErrorKeyOf([&] { project.GetColumnCount(); })));
        EXPECT_THROW(project.GetColumn(0), QRSqlErrorException);
    }
}
}
