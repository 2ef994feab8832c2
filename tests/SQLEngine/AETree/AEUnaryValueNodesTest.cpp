// One-operand nodes: the operand place of the value base and its column
// answers, negation, and the rename with its alias over a changing operand.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Value/AERename.h"

namespace QuarnAETreeTest
{
namespace
{
    class AEUnaryValueNodesTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    /// A described operand: VARCHAR(40), nullable, not searchable.
    SharedPtr<AEValueExpr> DescribedOperand(TestValue** out_node = nullptr)
    {
        TestValue* node = nullptr;
        SharedPtr<AEValueExpr> value = Typed(SQL_VARCHAR, &node, 40);
        node->Description().m_name = quarn_wstring(u"col");
        node->Description().m_tableName = quarn_wstring(u"t");
        node->Description().m_nullable = 1;
        node->Description().m_searchable = 0;
        node->Description().m_columnLength = 40;
        node->Description().m_caseSensitive = true;
        node->Description().m_unnamed = false;
        if (nullptr != out_node)
        {
            *out_node = node;
        }
        return value;
    }

    TEST_F(AEUnaryValueNodesTest, ColumnQuestionsAreTheOperands)
    {
        TestValue* operand = nullptr;
        SharedPtr<AEValueExpr> value = DescribedOperand(&operand);
        AERename rename(value, quarn_wstring(u"alias"));
        EXPECT_EQ(1, rename.IsNullable());
        EXPECT_EQ(0, rename.GetSearchable());
        EXPECT_EQ(40u, rename.GetColumnSize());
        EXPECT_TRUE(rename.IsCaseSensitive());
        EXPECT_EQ(operand->GetMetadata(), rename.GetMetadata());
        EXPECT_EQ(operand->GetCollation().Get(), rename.GetCollation().Get());
    }

    TEST_F(AEUnaryValueNodesTest, EmptyPlaceRefusesEveryColumnQuestionByName)
    {
        AERename rename(DescribedOperand(), quarn_wstring(u"alias"));
        SharedPtr<AEValueExpr> taken = rename.TakeOperand();
        EXPECT_EQ(1u, rename.GetChildCount());
        EXPECT_EQ(nullptr, rename.GetChild(0));

        const std::vector<std::pair<const char16_t*, std::function<void()>>> questions = {
            {u"GetColumnSize", [&] { rename.GetColumnSize(); }},
            {u"GetSearchable", [&] { rename.GetSearchable(); }},
            {u"GetMetadata", [&] { rename.GetMetadata(); }},
            {u"GetColumnMetadata", [&] { rename.GetColumnMetadata(); }},
            {u"IsAutoUnique", [&] { rename.IsAutoUnique(); }},
            {u"IsCaseSensitive", [&] { rename.IsCaseSensitive(); }},
            {u"IsNullable", [&] { rename.IsNullable(); }},
            {u"GetCollatingCoercibility", [&] { rename.GetCollatingCoercibility(); }},
            {u"GetCollation", [&] { rename.GetCollation(); }},
        };
        for (const auto& question : questions)
        {
            std::vector<quarn_wstring> parameters = ParametersOf<QRInvalidOperationException>(question.second);
            ASSERT_FALSE(parameters.empty());
            EXPECT_EQ(quarn_wstring(question.first), parameters[0]);
        }

        // A replace on the empty place refuses as the take and changes nothing.
        std::vector<quarn_wstring> parameters =
            ParametersOf<QRInvalidOperationException>([&] { rename.ReplaceNode(DescribedOperand()); });
        ASSERT_FALSE(parameters.empty());
        EXPECT_EQ(quarn_wstring(u"TakeOperand"), parameters[0]);
        EXPECT_EQ(nullptr, rename.GetChild(0));

        rename.SetOperand(taken);
        EXPECT_EQ(taken.Get(), rename.GetChild(0));
        std::vector<quarn_wstring> twice =
            ParametersOf<QRInvalidOperationException>([&] { rename.SetOperand(DescribedOperand()); });
        ASSERT_FALSE(twice.empty());
        EXPECT_EQ(quarn_wstring(u"SetOperand"), twice[0]);
        EXPECT_THROW(rename.SetOperand(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        EXPECT_THROW(rename.GetChild(1), QRInvalidArgumentException);
    }

    TEST_F(AEUnaryValueNodesTest, ReplaceHandsTheOldOperandOutAndParentsTheNew)
    {
        SharedPtr<AEValueExpr> first = DescribedOperand();
        AERename rename(first, quarn_wstring(u"alias"));
        SharedPtr<AEValueExpr> second = DescribedOperand();
        SharedPtr<AEValueExpr> old = rename.ReplaceNode(second);
        EXPECT_EQ(first.Get(), old.Get());
        EXPECT_EQ(&rename, second->GetParent());
        // The relational name of the same operation gives the same result.
        SharedPtr<AEValueExpr> back = rename.ReplaceOperand(first);
        EXPECT_EQ(second.Get(), back.Get());
        EXPECT_EQ(first.Get(), rename.GetOperand());
    }

    TEST_F(AEUnaryValueNodesTest, ReleasingTheNodeLeavesASharedOperandAlive)
    {
        SharedPtr<AEValueExpr> shared = DescribedOperand();
        {
            SharedPtr<AEValueExpr> rename(new AERename(shared, quarn_wstring(u"a")));
            SharedPtr<AEValueExpr> other(new AERename(shared, quarn_wstring(u"b")));
        }
        // Still readable: the test fixtures held the last reference.
        EXPECT_EQ(1, shared->IsNullable());
    }

    TEST_F(AEUnaryValueNodesTest, NotLogsClonesAndDowncasts)
    {
        AENot negation(Condition(7));
        EXPECT_EQ(quarn_wstring(u"AENot"), negation.GetLogString());
        EXPECT_EQ(AE_NT_BX_NOT, negation.GetNodeType());
        EXPECT_EQ(&negation, negation.GetAsNot());
        EXPECT_THROW(AENot{Support::AutoPtr<AEBooleanExpr>()}, QRInvalidArgumentException);

        Support::AutoPtr<AENot> copy(negation.Clone());
        EXPECT_TRUE(copy->IsEquivalent(&negation));
        EXPECT_NE(negation.GetOperand(), copy->GetOperand());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        EXPECT_EQ(nullptr, copy->GetParent());

        // Rewriting the copy leaves the source's condition in place.
        Support::AutoPtr<AEBooleanExpr> old = copy->ReplaceNode(Condition(8));
        EXPECT_FALSE(copy->IsEquivalent(&negation));
        EXPECT_EQ(7, static_cast<TestCondition*>(negation.GetOperand())->m_tag);
    }

    TEST_F(AEUnaryValueNodesTest, RenameNeedsAName)
    {
        EXPECT_THROW(AERename(DescribedOperand(), quarn_wstring()), QRInvalidArgumentException);
        EXPECT_THROW(AERename(DescribedOperand(), quarn_wstring(u"")), QRInvalidArgumentException);
        EXPECT_THROW(AERename(SharedPtr<AEValueExpr>(), quarn_wstring(u"a")), QRInvalidArgumentException);
        AERename rename(DescribedOperand(), quarn_wstring(u"a"));
        EXPECT_THROW(rename.SetName(quarn_wstring(u"")), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"a"), rename.GetAlias());
    }

    TEST_F(AEUnaryValueNodesTest, RenameFollowsItsOperandUnderTheAlias)
    {
        AERename rename(DescribedOperand(), quarn_wstring(u"total"));
        EXPECT_EQ(quarn_wstring(u"AERename: total"), rename.GetLogString());
        EXPECT_EQ(AE_NT_VX_RENAME, rename.GetNodeType());
        EXPECT_EQ(&rename, rename.GetAsRename());

        DSI::DSIColumnMetadata* first = rename.GetColumnMetadata();
        EXPECT_EQ(quarn_wstring(u"total"), first->m_name);
        EXPECT_EQ(quarn_wstring(u"total"), first->m_label);
        EXPECT_FALSE(first->m_unnamed);
        EXPECT_EQ(quarn_wstring(u"t"), first->m_tableName);
        EXPECT_EQ(1, first->m_nullable);

        // The optimizer puts another expression under the alias: the
        // description and type follow it, the alias stays.
        TestValue* replacement = nullptr;
        SharedPtr<AEValueExpr> fresh = Typed(SQL_INTEGER, &replacement);
        replacement->Description().m_name = quarn_wstring(u"other");
        replacement->Description().m_label = quarn_wstring(u"other");
        replacement->Description().m_tableName = quarn_wstring(u"u");
        replacement->Description().m_nullable = 0;
        rename.ReplaceNode(fresh);
        DSI::DSIColumnMetadata* second = rename.GetColumnMetadata();
        EXPECT_EQ(quarn_wstring(u"total"), second->m_name);
        EXPECT_EQ(quarn_wstring(u"total"), second->m_label);
        EXPECT_EQ(quarn_wstring(u"u"), second->m_tableName);
        EXPECT_EQ(0, second->m_nullable);
        EXPECT_EQ(SQL_INTEGER, rename.GetMetadata()->GetSqlType());
        quarn_wstring name;
        rename.GetName(name);
        EXPECT_EQ(quarn_wstring(u"total"), name);

        Support::AutoPtr<AERename> copy(rename.Clone());
        EXPECT_EQ(quarn_wstring(u"total"), copy->GetAlias());
        EXPECT_NE(rename.GetOperand(), copy->GetOperand());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
    }

    TEST_F(AEUnaryValueNodesTest, OnlyARenameIsARename)
    {
        SharedPtr<AEValueExpr> count(new AEAggrFunction(QR_FUNCT_COUNT, QR_SQ_ALL, DescribedOperand(), nullptr));
        EXPECT_TRUE(count->IsUnaryValueExpr());
        AEUnaryValueExpr* unary = count->GetAsUnaryValueExpr();
        std::vector<quarn_wstring> parameters = ParametersOf<QRInvalidOperationException>([&] { unary->GetAsRename(); });
        ASSERT_FALSE(parameters.empty());
        EXPECT_EQ(quarn_wstring(u"GetAsRename"), parameters[0]);
    }
}
}
