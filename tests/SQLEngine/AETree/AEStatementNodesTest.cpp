// The query statement, the statement list, the TOP-N sort and the
// modified-rows statement: children and places, copies, executed-statement
// records, target tables and column numbers.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"

namespace QuarnAETreeTest
{
namespace
{
    class AEStatementNodesTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    /// SELECT t.b, t.a FROM t, as a query statement; out_table gets t.
    Support::AutoPtr<AEQuery> ProjectedQuery(AETable** out_table)
    {
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});
        AETable* named = table->GetAsTable();
        *out_table = named;
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 1)));
        list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 0)));
        return Support::AutoPtr<AEQuery>(new AEQuery(
            Support::AutoPtr<AEQueryOperation>(new AEProject(std::move(table), std::move(list)))));
    }

    TEST_F(AEStatementNodesTest, QueryOperandPlace)
    {
        AETable* table = nullptr;
        Support::AutoPtr<AEQuery> query = ProjectedQuery(&table);
        EXPECT_EQ(AE_NT_STMT_QUERY, query->GetNodeType());
        EXPECT_EQ(quarn_wstring(u"AEQuery"), query->GetLogString());
        EXPECT_EQ(query.Get(), query->GetAsQuery());
        EXPECT_TRUE(query->IsStatement());
        EXPECT_EQ(1u, query->GetChildCount());
        EXPECT_THROW(query->GetChild(1), QRInvalidArgumentException);

        std::vector<quarn_wstring> parameters =
            ParametersOf<QRInvalidOperationException>([&] { query->SetOperand(TableRef({u"z"})); });
        ASSERT_FALSE(parameters.empty());
        EXPECT_EQ(quarn_wstring(u"SetOperand"), parameters[0]);

        Support::AutoPtr<AEQueryOperation> old = query->ReplaceOperand(TableRef({u"z"}));
        EXPECT_EQ(AE_NT_RX_PROJECT, old->GetNodeType());
        EXPECT_EQ(query.Get(), query->GetOperand()->GetParent());
        Support::AutoPtr<AEQueryOperation> taken = query->TakeOperand();
        EXPECT_EQ(1u, query->GetChildCount());
        EXPECT_EQ(nullptr, query->GetChild(0));
        EXPECT_THROW(query->Validate(), AEInvalidAetException);
        EXPECT_THROW(query->TakeOperand(), QRInvalidOperationException);
        query->SetOperand(std::move(old));
        query->Validate();
        EXPECT_THROW(AEQuery(Support::AutoPtr<AEQueryOperation>()), QRInvalidArgumentException);
    }

    TEST_F(AEStatementNodesTest, QueryCopyIsASeparateTree)
    {
        AETable* table = nullptr;
        Support::AutoPtr<AEQuery> query = ProjectedQuery(&table);
        Support::AutoPtr<AEQuery> copy(query->Clone());
        ASSERT_EQ(AE_NT_RX_PROJECT, copy->GetOperand()->GetNodeType());
        EXPECT_NE(query->GetOperand(), copy->GetOperand());
        EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
        AEProject* copiedProject = copy->GetOperand()->GetAsRelationalExpr()->GetAsProject();
        AEColumn* copiedColumn = copiedProject->GetProjectionList()->GetChild(0)->GetAsValueExpr()->GetAsColumn();
        // The copy's column reads the copy's table, not the source's.
        EXPECT_EQ(copiedProject->GetOperand(), copiedColumn->GetNamedRelationalExpr());
        EXPECT_NE(table, copiedColumn->GetNamedRelationalExpr());

        // Rewriting the copy leaves the source whole.
        Support::AutoPtr<AEQueryOperation> removed = copy->ReplaceOperand(TableRef({u"z"}));
        removed.Reset();
        EXPECT_EQ(AE_NT_RX_PROJECT, query->GetOperand()->GetNodeType());
        EXPECT_EQ(2, query->GetOperand()->GetColumnCount());
        quarn_wstring name;
        query->GetOperand()->GetColumn(0)->GetName(name);
        EXPECT_EQ(quarn_wstring(u"b"), name);
    }

    TEST_F(AEStatementNodesTest, QueryReportsItselfAsASelectCursorAndDescribesItsColumns)
    {
        AETable* table = nullptr;
        Support::AutoPtr<AEQuery> query = ProjectedQuery(&table);
        const DSI::ExecutedSQLInfo& info = query->GetExecutedSQLInfo();
        EXPECT_EQ(85, info.m_statementCode);
        EXPECT_EQ(quarn_wstring(u"SELECT CURSOR"), info.m_statementName);
        EXPECT_EQ(&info, &ProjectedQuery(&table)->GetExecutedSQLInfo());
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = query->CreateResultSetColumns();
        ASSERT_EQ(2, columns->GetColumnCount());
        quarn_wstring name;
        columns->GetColumn(1)->GetName(name);
        EXPECT_EQ(quarn_wstring(u"a"), name);
    }

    TEST_F(AEStatementNodesTest, StatementListKeepsItsStatementsByIndex)
    {
        AETable* table = nullptr;
        AEStatements statements;
        Support::AutoPtr<AEQuery> query = ProjectedQuery(&table);
        AEQuery* raw = query.Get();
        statements.AddStatement(std::shared_ptr<AEStatement>(query.Detach()));
        EXPECT_EQ(1u, statements.GetCount());
        EXPECT_EQ(raw, statements.GetStatement(0));
        EXPECT_THROW(statements.GetStatement(1), QRInvalidArgumentException);
    }

    Support::AutoPtr<AESortSpecs> ByFirstColumn()
    {
        Support::AutoPtr<AESortSpecs> specs(new AESortSpecs());
        specs->push_back(AESortSpec{0, true});
        return specs;
    }

    TEST_F(AEStatementNodesTest, TopNSortChildrenWithAndWithoutSkip)
    {
        SharedPtr<AEValueExpr> count = Typed(SQL_INTEGER);
        AETopNSort plain(TableRef({u"a", u"b"}), count, true, ByFirstColumn(), 0);
        EXPECT_EQ(2u, plain.GetChildCount());
        EXPECT_EQ(plain.GetOperand(), plain.GetChild(0));
        EXPECT_EQ(count.Get(), plain.GetChild(1));
        EXPECT_THROW(plain.GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ(&plain, count->GetParent());
        EXPECT_TRUE(plain.IsPercent());
        EXPECT_TRUE(plain.GetSkipValueExpr().IsNull());
        EXPECT_EQ(quarn_wstring(u"AETopNSort"), plain.GetLogString());
        EXPECT_EQ(AE_NT_TOPNSORT, plain.GetNodeType());

        SharedPtr<AEValueExpr> skip = Typed(SQL_BIGINT);
        AETopNSort skipping(TableRef({u"a", u"b"}), skip, Typed(SQL_INTEGER), ByFirstColumn(), 1);
        EXPECT_EQ(3u, skipping.GetChildCount());
        EXPECT_EQ(skip.Get(), skipping.GetChild(2));
        EXPECT_EQ(&skipping, skip->GetParent());
        EXPECT_FALSE(skipping.IsPercent());
        EXPECT_EQ(1, skipping.GetColumnCount());
        EXPECT_THROW(skipping.GetChild(3), QRInvalidArgumentException);

        EXPECT_THROW(AETopNSort(TableRef({u"a"}), SharedPtr<AEValueExpr>(), false, ByFirstColumn(), 0),
                     QRInvalidArgumentException);
        // Top and percent differ: not the same node.
        AETopNSort notPercent(TableRef({u"a", u"b"}), Typed(SQL_INTEGER), false, ByFirstColumn(), 0);
        EXPECT_FALSE(plain.IsEqual(&notPercent));
    }

    TEST_F(AEStatementNodesTest, TopNSortCopies)
    {
        AETopNSort plain(TableRef({u"a"}), Typed(SQL_INTEGER), true, ByFirstColumn(), 0);
        Support::AutoPtr<AETopNSort> copy(plain.Clone());
        EXPECT_TRUE(copy->GetSkipValueExpr().IsNull());
        EXPECT_TRUE(copy->IsPercent());
        EXPECT_EQ(2u, copy->GetChildCount());
        EXPECT_NE(plain.GetTopValueExpr().Get(), copy->GetTopValueExpr().Get());
        EXPECT_EQ(copy.Get(), copy->GetTopValueExpr()->GetParent());
        EXPECT_TRUE(copy->IsEquivalent(&plain));

        AETopNSort skipping(TableRef({u"a"}), Typed(SQL_BIGINT), Typed(SQL_INTEGER), ByFirstColumn(), 0);
        Support::AutoPtr<AETopNSort> skipCopy(skipping.Clone());
        ASSERT_FALSE(skipCopy->GetSkipValueExpr().IsNull());
        EXPECT_NE(skipping.GetSkipValueExpr().Get(), skipCopy->GetSkipValueExpr().Get());
        EXPECT_EQ(skipCopy.Get(), skipCopy->GetSkipValueExpr()->GetParent());
        EXPECT_EQ(skipCopy.Get(), skipCopy->GetOperand()->GetParent());
    }

    /// A statement of any kind over a target relation (its first operand).
    class KindStatement : public AEStatement
    {
    public:
        KindStatement(AENodeType in_type, Support::AutoPtr<AERelationalExpr> in_target)
            : m_type(in_type), m_target(std::move(in_target))
        {
            m_target->SetParent(this);
        }

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        KindStatement* Clone() const override
        {
            return new KindStatement(m_type, Support::AutoPtr<AERelationalExpr>(m_target->Clone()));
        }
        AENodeType GetNodeType() const override { return m_type; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"KindStatement"); }
        quarn_uint32 GetChildCount() const override { return 1; }
        const AENode* GetChild(quarn_uint32) const override { return m_target.Get(); }
        AENode* GetChild(quarn_uint32) override { return m_target.Get(); }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return DSI::ExecutedSQLInfo::GetEmpty(); }

    private:
        AENodeType m_type;
        Support::AutoPtr<AERelationalExpr> m_target;
    };

    Support::AutoPtr<AEStatement> StatementOfKind(AENodeType in_type, SharedPtr<DSIExtResultSet> in_table)
    {
        return Support::AutoPtr<AEStatement>(
            new KindStatement(in_type, Support::AutoPtr<AERelationalExpr>(new AETable(std::move(in_table)))));
    }

    TEST_F(AEStatementNodesTest, ModifiedRowsAcceptsOnlyRowChangingStatements)
    {
        for (AENodeType type : {AE_NT_STMT_INSERT, AE_NT_STMT_INSERTDEFAULTS, AE_NT_STMT_SEARCHEDDELETE,
                                AE_NT_STMT_SEARCHEDUPDATE, AE_NT_STMT_SEARCHEDUPSERT})
        {
            AEModifiedRows rows(Support::AutoPtr<AEValueList>(new AEValueList()), StatementOfKind(type, MakeTable({u"a"})));
            EXPECT_EQ(AE_NT_STMT_MODIFIEDROWS, rows.GetNodeType());
        }
        for (AENodeType type : {AE_NT_STMT_MERGE, AE_NT_STMT_QUERY, AE_NT_STMT_CREATETABLE})
        {
            EXPECT_THROW(AEModifiedRows(Support::AutoPtr<AEValueList>(new AEValueList()),
                                        StatementOfKind(type, MakeTable({u"a"}))),
                         QRInvalidArgumentException);
        }
        EXPECT_THROW(AEModifiedRows(Support::AutoPtr<AEValueList>(), StatementOfKind(AE_NT_STMT_INSERT, MakeTable({u"a"}))),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEModifiedRows(Support::AutoPtr<AEValueList>(new AEValueList()), Support::AutoPtr<AEStatement>()),
                     QRInvalidArgumentException);
    }

    TEST_F(AEStatementNodesTest, ModifiedRowsTargetTableColumnsAndCopies)
    {
        SharedPtr<DSIExtResultSet> data = MakeTable({u"c1", u"c2", u"c3"});
        Support::AutoPtr<AEStatement> update = StatementOfKind(AE_NT_STMT_SEARCHEDUPDATE, data);
        AENamedRelationalExpr* target = update->GetChild(0)->GetAsRelationalExpr()->GetAsNamedRelationalExpr();
        Support::AutoPtr<AEValueList> columns(new AEValueList());
        columns->AddNode(SharedPtr<AEValueExpr>(new AEColumn(target, 2)));
        columns->AddNode(SharedPtr<AEValueExpr>(new AEColumn(target, 0)));
        AEModifiedRows rows(std::move(columns), std::move(update));

        EXPECT_EQ(std::vector<quarn_uint16>({2, 0}), AEModifiedRows::ColumnsToIndices(rows.GetColumns()));
        const quarn_size_t before = data->GetRefCount();
        {
            SharedPtr<DSIExtResultSet> table = rows.GetTargetTable();
            EXPECT_EQ(data.Get(), table.Get());
            EXPECT_EQ(before + 1, data->GetRefCount());
        }
        EXPECT_EQ(2u, rows.GetChildCount());
        EXPECT_EQ(rows.GetColumns(), rows.GetChild(0));
        EXPECT_EQ(rows.GetStatement(), rows.GetChild(1));
        EXPECT_THROW(rows.GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ(&rows, rows.GetColumns()->GetParent());
        EXPECT_EQ(&rows, rows.GetStatement()->GetParent());
        EXPECT_EQ(quarn_wstring(u"AEModifiedRows"), rows.GetLogString());
        EXPECT_EQ(0, rows.GetExecutedSQLInfo().m_statementCode);
        EXPECT_TRUE(rows.GetExecutedSQLInfo().m_statementName.IsNull());

        Support::AutoPtr<AEModifiedRows> copy(rows.Clone());
        EXPECT_NE(rows.GetColumns(), copy->GetColumns());
        EXPECT_NE(rows.GetStatement(), copy->GetStatement());
        EXPECT_EQ(copy.Get(), copy->GetColumns()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetStatement()->GetParent());
        EXPECT_EQ(data.Get(), copy->GetTargetTable().Get());

        // Something that is not a column cannot give a column number.
        Support::AutoPtr<AEValueList> values(new AEValueList());
        values->AddNode(Typed(SQL_INTEGER));
        EXPECT_THROW(AEModifiedRows::ColumnsToIndices(values.Get()), QRInvalidOperationException);
    }
}
}
