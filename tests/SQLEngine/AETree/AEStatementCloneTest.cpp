// A copied statement is a tree of its own: every column reference in its
// CASE, LIKE and WHEN nodes reads the copy's table, and it outlives the
// statement it was copied from.
#include "AEInsertSelectFixture.h"

#include "SQLEngine/AETree/AETreeWalker.h"

namespace QuarnAETreeTest
{
namespace
{
    std::vector<AEColumn*> StatementColumns(AENode* in_root)
    {
        std::vector<AEColumn*> columns;
        AETreeWalker walker(in_root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                columns.push_back(node->GetAsValueExpr()->GetAsColumn());
            }
        }
        return columns;
    }

    TEST(AEStatementCloneTest, EveryColumnOfACopiedInsertReadsTheCopiedTable)
    {
        TypeFactoryGuard factory;
        FakeContext context;
        Support::AutoPtr<AEInsert> insert = MakeInsertSelect(&context, 3);
        AENamedRelationalExpr* sourceTable =
            insert->GetRightOperand()->GetAsProject()->GetOperand()->GetAsNamedRelationalExpr();
        // The LIKE value is a column in the WHEN condition, which walkers reach.
        ASSERT_EQ(6u, StatementColumns(insert.Get()).size());

        Support::AutoPtr<AEInsert> copy(insert->Clone());
        AENamedRelationalExpr* copiedTable = copy->GetRightOperand()->GetAsProject()->GetOperand()->GetAsNamedRelationalExpr();
        ASSERT_NE(sourceTable, copiedTable);
        const std::vector<AEColumn*> columns = StatementColumns(copy.Get());
        ASSERT_EQ(6u, columns.size());
        for (AEColumn* column : columns)
        {
            EXPECT_EQ(copiedTable, column->GetNamedRelationalExpr());
        }
        EXPECT_EQ(6u, copiedTable->GetRegisteredColumns().size());
        EXPECT_EQ(6u, sourceTable->GetRegisteredColumns().size());
        EXPECT_FALSE(copy->IsTargetReferencedInSource());

        insert.Reset(nullptr);
        quarn_wstring name;
        columns.back()->GetName(name);
        EXPECT_EQ("c2", Narrow(name));
        copy->Validate();
        copy->ResetMaterializationState();
    }
}
}
