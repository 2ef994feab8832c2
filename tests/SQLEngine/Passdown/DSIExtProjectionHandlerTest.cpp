// The projection passdown base over trees built from SQL text: which
// columns the data source is told, when the projection disappears into the
// answered table, and how the items the engine keeps read that table.
#include "../AEBuilder/AEBuilderTestSupport.h"
#include "../AEOptimizer/AEOptimizerTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Passdown/DSIExtAbstractProjectionHandler.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"

#include <string>
#include <vector>

namespace
{
    using namespace QuarnAEOptimizerTest;

    // What the handler was told, together with the switches that steer its answers. It lives in
    // the factory and not in the handler, so a test can set it before the optimizer runs and read
    // it afterwards without holding the handler.
    struct Told
    {
        std::vector<std::string> m_columns;  // name, or name "as" alias
        bool m_takeAdditions = false;
        // Makes TakeResult answer null even after columns were accepted, which is the case of a
        // data source that gives up at the end.
        bool m_takeNothing = false;
    };

    /// Records every column it is told and answers a table of those columns
    /// (and of the additions it takes), named after them.
    class RecordingProjectionHandler : public DSIExtAbstractProjectionHandler
    {
    public:
        explicit RecordingProjectionHandler(Told* io_told) : m_told(io_told) {}

        // The alias goes into the log only, while m_names keeps the column's own name. For "A AS
        // x" the log has "A as x" and the answered table a column A, so the x that the test finds
        // on the optimized query is not the handler's doing.
        bool PassdownColumn(AEColumn* in_node, const quarn_wstring* in_alias) override
        {
            quarn_wstring name;
            in_node->GetName(name);
            std::string entry = Narrow(name);
            if (nullptr != in_alias)
            {
                entry += " as " + Narrow(*in_alias);
            }
            m_told->m_columns.push_back(entry);
            m_names.push_back(name.GetAsPlatformWString());
            return true;
        }

        // A taken addition becomes one column named "sum" whatever its alias is, and leaves no
        // entry in m_columns. A refused one leaves no trace in the handler.
        bool PassdownAdd(AEAdd*, const quarn_wstring*) override
        {
            if (m_told->m_takeAdditions)
            {
                m_names.push_back(u"sum");
            }
            return m_told->m_takeAdditions;
        }

        // Columns of the answered table stand in the order in which they were accepted, so a
        // column's position is the number of values taken before it. The result is also null when
        // nothing was accepted.
        SharedPtr<DSIExtResultSet> TakeResult() override
        {
            if (m_told->m_takeNothing || m_names.empty())
            {
                return {};
            }
            return MakeTable(m_names, u"c", u"s", u"narrowed");
        }

    private:
        // Borrowed from the factory, which must outlive the handler.
        Told* m_told;
        std::vector<std::u16string> m_names;
    };

    class ProjectionFactory : public FakeFactory
    {
    public:
        // Every handler starts with an empty list of names, but all of them write to the same
        // m_told. Entries therefore pile up over several optimizer runs unless the test resets it.
        AutoPtr<DSIExtOperatorHandler> CreateProjectionHandler(SharedPtr<DSIExtResultSet>) override
        {
            return AutoPtr<DSIExtOperatorHandler>(new RecordingProjectionHandler(&m_told));
        }

        Told m_told;
    };

    class SqlExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit SqlExecutorContext(SharedPtr<DSIExtDataEngineContext> in_context)
            : DSIExtExecutorContext(std::move(in_context), nullptr, nullptr)
        {
        }
        ~SqlExecutorContext() override = default;
    };

    class ProjectionPassdownTest : public QuarnAEBuilderTest::BuilderFixture
    {
    protected:
        // The positions in T are A 0, B 1 and C 2. The tests compare them with the positions in
        // the answered table.
        void SetUp() override { Engine().AddTable(u"T", {u"A", u"B", u"C"}); }

        // Builds the tree for the text, runs the optimizer over it and returns the query below the
        // statement. The statement is kept in m_statements, so the returned pointer stays valid
        // until the test ends.
        AERelationalExpr* Optimize(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statements.push_back(builder.Build(Parse(in_sql)));
            AEStatement* statement = m_statements.back().Get();
            m_executor.Reset(new SqlExecutorContext(Engine().GetContext()));
            // The factory must be set before the optimizer runs, since it is where the recording
            // handler comes from.
            m_executor->SetOperationHandlerFactory(&m_factory);
            AEQuarnOptimizer(m_executor.Get(), 1).Optimize(statement);
            // Read only after optimizing, because the pass may have put a table where the
            // projection was.
            return statement->GetChild(0)->GetAsRelationalExpr();
        }

        static std::vector<std::string> ColumnNames(AERelationalExpr* in_relation)
        {
            std::vector<std::string> names;
            for (quarn_uint16 i = 0; i < in_relation->GetColumnCount(); ++i)
            {
                quarn_wstring name;
                in_relation->GetColumn(i)->GetName(name);
                names.push_back(Narrow(name));
            }
            return names;
        }

        // Declared before the executor, which holds its address, so the executor is destroyed
        // first.
        ProjectionFactory m_factory;
        std::vector<AutoPtr<AEStatement>> m_statements;
        SharedPtr<SqlExecutorContext> m_executor;
    };

    TEST_F(ProjectionPassdownTest, AListOfColumnsBecomesTheAnsweredTable)
    {
        struct Case
        {
            const char16_t* m_sql;
            std::vector<std::string> m_told;
            std::vector<std::string> m_names;
        };
        const Case cases[] = {
            {u"SELECT C, A FROM T", {"C", "A"}, {"C", "A"}},
            {u"SELECT A AS x, B FROM T", {"A as x", "B"}, {"x", "B"}},
            // The same column twice is told twice and is two columns.
            {u"SELECT A, A FROM T", {"A", "A"}, {"A", "A"}},
            // A correlation name with column names: the plain columns keep them.
            {u"SELECT q.z FROM T AS q (x, y, z)", {"z"}, {"z"}},
        };
        for (const Case& c : cases)
        {
            // Without this reset the second case would still find the first one's "C" and "A" in
            // front of its own columns.
            m_factory.m_told = Told();
            AERelationalExpr* query = Optimize(c.m_sql);
            SCOPED_TRACE(Narrow(quarn_wstring(c.m_sql)));
            // A table directly below the statement means that the projection node is gone.
            ASSERT_EQ(AE_NT_RX_TABLE, query->GetNodeType());
            EXPECT_EQ("narrowed", TableName(query));
            EXPECT_EQ(c.m_told, m_factory.m_told.m_columns);
            EXPECT_EQ(c.m_names, ColumnNames(query));
        }
    }

    TEST_F(ProjectionPassdownTest, AnItemLeftToTheEngineReadsTheAnsweredTable)
    {
        // The addition is refused: its columns are still told, after the
        // plain column before it, and the projection stays over the answered
        // table, reading it at the positions the handler gave.
        AERelationalExpr* query = Optimize(u"SELECT C, A + B FROM T");
        // The handler accepted C, A and B in this order, so they are columns 0, 1 and 2 of the
        // answered table.
        EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), m_factory.m_told.m_columns);
        ASSERT_EQ(AE_NT_RX_PROJECT, query->GetNodeType());
        AEProject* project = query->GetAsProject();
        ASSERT_EQ(AE_NT_RX_TABLE, project->GetOperand()->GetNodeType());
        EXPECT_EQ("narrowed", TableName(project->GetOperand()));

        AEValueList* list = project->GetProjectionList();
        auto* first = static_cast<AEColumn*>(list->GetChild(0));
        ASSERT_EQ(AE_NT_VX_COLUMN, first->GetNodeType());
        // The column must be bound to the answered table; its old binding to T would have C at
        // position 2, not 0.
        EXPECT_EQ(project->GetOperand(), first->GetNamedRelationalExpr());
        EXPECT_EQ(0, first->GetColumnNum());
        // The builder names the computed item (EXPR_1) with a rename.
        AENode* sum = list->GetChild(1);
        ASSERT_EQ(AE_NT_VX_RENAME, sum->GetNodeType());
        sum = sum->GetChild(0);
        ASSERT_EQ(AE_NT_VX_ADD, sum->GetNodeType());
        std::vector<quarn_uint16> read;
        for (quarn_uint32 i = 0; i < sum->GetChildCount(); ++i)
        {
            auto* column = static_cast<AEColumn*>(sum->GetChild(i));
            ASSERT_EQ(AE_NT_VX_COLUMN, column->GetNodeType());
            EXPECT_EQ(project->GetOperand(), column->GetNamedRelationalExpr());
            read.push_back(column->GetColumnNum());
        }
        // In T, A and B are columns 0 and 1. Here they follow C, so the operands of the addition
        // must have been moved to 1 and 2.
        EXPECT_EQ((std::vector<quarn_uint16>{1, 2}), read);
    }

    // Both additions are refused, so their columns are told one by one. The second item finds B
    // and A already told; without that lookup the log would read A, B, B, A. Plain items differ:
    // "SELECT A, A" tells its column twice, since each is an output column.
    TEST_F(ProjectionPassdownTest, AColumnReadByTwoItemsIsToldOnce)
    {
        AERelationalExpr* query = Optimize(u"SELECT A + B, B + A FROM T");
        EXPECT_EQ((std::vector<std::string>{"A", "B"}), m_factory.m_told.m_columns);
        ASSERT_EQ(AE_NT_RX_PROJECT, query->GetNodeType());
    }

    // A and B are not told, because the addition was taken before its operands were looked at. The
    // handler's "sum" and C form the answered table, and the alias replaces the name "sum".
    TEST_F(ProjectionPassdownTest, AValueTakenWholeIsAColumnOfItsOwn)
    {
        m_factory.m_told.m_takeAdditions = true;
        AERelationalExpr* query = Optimize(u"SELECT A + B AS total, C FROM T");
        EXPECT_EQ((std::vector<std::string>{"C"}), m_factory.m_told.m_columns);
        ASSERT_EQ(AE_NT_RX_TABLE, query->GetNodeType());
        EXPECT_EQ((std::vector<std::string>{"total", "C"}), ColumnNames(query));
    }

    TEST_F(ProjectionPassdownTest, NoAnswerLeavesTheProjectionAsItWas)
    {
        m_factory.m_told.m_takeNothing = true;
        AERelationalExpr* query = Optimize(u"SELECT B, A + C FROM T");
        ASSERT_EQ(AE_NT_RX_PROJECT, query->GetNodeType());
        AEProject* project = query->GetAsProject();
        EXPECT_EQ("T", TableName(project->GetOperand()));
        auto* first = static_cast<AEColumn*>(project->GetProjectionList()->GetChild(0));
        EXPECT_EQ(project->GetOperand(), first->GetNamedRelationalExpr());
        // B is column 1 of T but was the first column told, so a reference already moved to the
        // answered table would read 0 here.
        EXPECT_EQ(1, first->GetColumnNum());
    }
}
