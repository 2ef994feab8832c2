// The statement base: downcasts, executed-statement records, and the data a
// materialization leaves in the statement: parameter data by number, owned
// nodes, retained expressions, the named relations with bound columns, and
// the reset that empties them and clears every execution link.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETop.h"

namespace QuarnAETreeTest
{
namespace
{
    using TestStatementBase = AEUnaryExprT<AEStatement, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    /// An upsert-like statement over one relational expression.
    class StmtTestStatement : public TestStatementBase
    {
    public:
        explicit StmtTestStatement(Support::AutoPtr<AERelationalExpr> in_operand) : TestStatementBase(std::move(in_operand)) {}

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        StmtTestStatement* Clone() const override
        {
            return new StmtTestStatement(Support::AutoPtr<AERelationalExpr>(GetOperand()->Clone()), *this);
        }
        AENodeType GetNodeType() const override { return AE_NT_STMT_SEARCHEDUPSERT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"StmtTestStatement"); }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override
        {
            static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_UPSERT);
            return s_info;
        }

    private:
        StmtTestStatement(Support::AutoPtr<AERelationalExpr> in_operand, const StmtTestStatement& in_other)
            : TestStatementBase(in_other)
        {
            m_operand = std::move(in_operand);
            m_operand->SetParent(this);
        }
    };

    /// What the statement reads of a dynamic parameter.
    struct StmtTestParameter
    {
        quarn_uint16 m_index = 1;
        std::string m_input;
        bool m_hasInput = true;
        bool m_useDefault = false;
        quarn_int32 m_sourceValue = 0;
        bool m_isVariable = false;

        quarn_uint16 GetIndex() const { return m_index; }
        const void* GetInputData(quarn_int32& out_length) const
        {
            if (m_isVariable)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN));
            }
            out_length = static_cast<quarn_int32>(m_input.size());
            return m_hasInput ? m_input.data() : nullptr;
        }
        bool UseDefaultValue() const { return m_useDefault; }
        quarn_int32 GetSourceValue() const { return m_sourceValue; }
    };

    class AEStatementTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(AEStatementTest, DowncastsAndTheExecutedStatementRecord)
    {
        StmtTestStatement statement(TableRef({u"a"}));
        EXPECT_TRUE(statement.IsStatement());
        EXPECT_EQ(&statement, statement.GetAsStatement());
        EXPECT_THROW(statement.GetAsRowCountStatement(), QRInvalidOperationException);
        EXPECT_THROW(statement.GetAsSearchedUpsert(), QRInvalidOperationException);
        EXPECT_EQ("GetAsGrant", Narrow(ParametersOf<QRInvalidOperationException>([&] { statement.GetAsGrant(); }).at(0)));
        EXPECT_THROW(statement.GetAsInsert(), QRInvalidOperationException);
        EXPECT_THROW(statement.GetAsQuery(), QRInvalidOperationException);
        EXPECT_EQ(82, statement.GetExecutedSQLInfo().m_statementCode);
        EXPECT_EQ("UPSERT", Narrow(statement.GetExecutedSQLInfo().m_statementName));
        EXPECT_EQ(&statement.GetExecutedSQLInfo(), &StmtTestStatement(TableRef({u"b"})).GetExecutedSQLInfo());

        struct Case
        {
            DSI::DSIStatementKind m_kind;
            quarn_int16 m_code;
            const char* m_text;
        };
        for (const Case& c : {Case{DSI::DSI_STMT_KIND_INSERT, 50, "INSERT"}, Case{DSI::DSI_STMT_KIND_DELETE_WHERE, 19, "DELETE WHERE"},
                              Case{DSI::DSI_STMT_KIND_SELECT_CURSOR, 85, "SELECT CURSOR"},
                              Case{DSI::DSI_STMT_KIND_CREATE_INDEX, -1, "CREATE INDEX"},
                              Case{DSI::DSI_STMT_KIND_DROP_INDEX, -2, "DROP INDEX"}, Case{DSI::DSI_STMT_KIND_NONE, 0, ""}})
        {
            const DSI::ExecutedSQLInfo info = AEStatement::MakeExecutedSQLInfo(c.m_kind);
            EXPECT_EQ(c.m_code, info.m_statementCode);
            EXPECT_EQ(c.m_text, Narrow(info.m_statementName));
        }
    }

    TEST_F(AEStatementTest, ParametersOfOneNumberShareTheirDataUntilTheReset)
    {
        StmtTestStatement statement(TableRef({u"a"}));
        StmtTestParameter first;
        first.m_input = "abc";
        first.m_sourceValue = 7;
        StmtTestParameter sameNumber = first;
        sameNumber.m_input = "other";
        SharedPtr<ETParameterData> data = statement.GetOrCreateParameterData(&first);
        EXPECT_EQ(data.Get(), statement.GetOrCreateParameterData(&sameNumber).Get());
        EXPECT_EQ(std::vector<quarn_uint8>({'a', 'b', 'c'}), data->GetData());
        EXPECT_EQ(7, data->GetSourceValue());
        EXPECT_FALSE(data->IsNull());

        StmtTestParameter empty;
        empty.m_index = 2;
        empty.m_hasInput = false;
        empty.m_useDefault = true;
        EXPECT_TRUE(statement.GetOrCreateParameterData(&empty)->IsNull());
        EXPECT_TRUE(statement.GetOrCreateParameterData(&empty)->UseDefaultValue());

        statement.ResetMaterializationState();
        SharedPtr<ETParameterData> fresh = statement.GetOrCreateParameterData(&sameNumber);
        EXPECT_NE(data.Get(), fresh.Get());
        EXPECT_EQ(5u, fresh->GetData().size());

        // A query refused during passdown leaves the number without data.
        StmtTestParameter variable;
        variable.m_index = 3;
        variable.m_isVariable = true;
        EXPECT_THROW(statement.GetOrCreateParameterData(&variable), QRSqlErrorException);
        variable.m_isVariable = false;
        variable.m_input = "x";
        EXPECT_EQ(1u, statement.GetOrCreateParameterData(&variable)->GetData().size());
        EXPECT_THROW(statement.GetOrCreateParameterData(static_cast<StmtTestParameter*>(nullptr)), QRInvalidArgumentException);
    }

    TEST_F(AEStatementTest, ResetEmptiesTheMaterializationDataAndClearsEveryLink)
    {
        SharedPtr<AEValueExpr> count = Value<TestUnary>(Value<TestValue>(u"n"));
        Support::AutoPtr<AEValueList> items(new AEValueList());
        items->AddNode(Value<TestValue>(u"x"));
        Support::AutoPtr<AERelationalExpr> project(new AEProject(TableRef({u"a"}), std::move(items)));
        Support::AutoPtr<AERelationalExpr> top(new AETop(std::move(project), count, false));
        AETop* topNode = top->GetAsTop();
        StmtTestStatement statement(std::move(top));

        int marker = 0;
        AERelationalExpr* projectNode = topNode->GetOperand();
        AEValueExpr* item = projectNode->GetChild(1)->GetChild(0)->GetAsValueExpr();
        AEValueExpr* countOperand = count->GetChild(0)->GetAsValueExpr();
        topNode->SetMaterializedRelationalExpr(&marker);
        projectNode->SetMaterializedRelationalExpr(&marker);
        projectNode->GetChild(0)->GetAsRelationalExpr()->SetMaterializedRelationalExpr(&marker);
        item->SetMaterializedValueExpr(&marker);
        count->SetMaterializedValueExpr(&marker);
        countOperand->SetMaterializedValueExpr(&marker);

        SharedPtr<AEValueExpr> retained = Value<TestValue>(u"r");
        statement.AddRetainedValueExpr(retained);
        EXPECT_EQ(2, retained->GetRefCount());
        statement.AddOwnedNode(new TestCondition());
        statement.AddOwnedNode(nullptr);

        // A copy starts without any of it.
        Support::AutoPtr<StmtTestStatement> copy(statement.Clone());
        EXPECT_EQ(2, retained->GetRefCount());

        statement.ResetMaterializationState();
        EXPECT_EQ(1, retained->GetRefCount());
        EXPECT_EQ(nullptr, topNode->GetMaterializedRelationalExpr());
        EXPECT_EQ(nullptr, projectNode->GetMaterializedRelationalExpr());
        EXPECT_EQ(nullptr, projectNode->GetChild(0)->GetAsRelationalExpr()->GetMaterializedRelationalExpr());
        EXPECT_EQ(nullptr, item->GetMaterializedValueExpr());
        EXPECT_EQ(nullptr, count->GetMaterializedValueExpr());
        EXPECT_EQ(nullptr, countOperand->GetMaterializedValueExpr());
    }

    TEST_F(AEStatementTest, NamedRelationsWithBoundColumnsAreCollectedAfresh)
    {
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});
        AENamedRelationalExpr* named = table->GetAsNamedRelationalExpr();
        StmtTestStatement statement(std::move(table));
        EXPECT_TRUE(statement.CollectNamedRelationalExprs().empty());

        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        {
            AEColumn column(named, 1, scope);
            const std::vector<AENamedRelationalExpr*>& found = statement.CollectNamedRelationalExprs();
            ASSERT_EQ(1u, found.size());
            EXPECT_EQ(named, found[0]);
            EXPECT_EQ(1u, statement.CollectNamedRelationalExprs().size());
        }
        EXPECT_TRUE(statement.CollectNamedRelationalExprs().empty());
    }
}
}
