// The optimizer over trees built from SQL text: the rewriting passes run
// before the passdown, so the data engine is offered the rewritten
// conditions.
#include "../AEBuilder/AEBuilderTestSupport.h"
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"

#include <algorithm>

namespace
{
    using namespace QuarnAEOptimizerTest;

    class SqlExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit SqlExecutorContext(SharedPtr<DSIExtDataEngineContext> in_context)
            : DSIExtExecutorContext(std::move(in_context), nullptr, nullptr)
        {
        }
        ~SqlExecutorContext() override = default;
    };

    class OptimizerFromSqlTest : public QuarnAEBuilderTest::BuilderFixture
    {
    protected:
        void SetUp() override { Engine().AddTable(u"T", {u"A", u"B"}); }

        /// Builds and optimizes the text with m_factory as the data engine's
        /// handlers; returns the query's relational expression.
        AERelationalExpr* Optimize(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statements.push_back(builder.Build(Parse(in_sql)));
            AEStatement* statement = m_statements.back().Get();
            m_executor.Reset(new SqlExecutorContext(Engine().GetContext()));
            m_executor->SetOperationHandlerFactory(&m_factory);
            AEQuarnOptimizer(m_executor.Get(), 1).Optimize(statement);
            return statement->GetChild(0)->GetAsRelationalExpr();
        }

        long Offers() const { return std::count(m_factory.m_log.begin(), m_factory.m_log.end(), "offer true"); }

        FakeFactory m_factory;
        std::vector<AutoPtr<AEStatement>> m_statements;
        SharedPtr<SqlExecutorContext> m_executor;
    };

    TEST_F(OptimizerFromSqlTest, ANegatedDisjunctionReachesTheDataEngineAsTwoClauses)
    {
        // NOT (A = 1 OR B = 2) becomes A <> 1 AND B <> 2 before the filter is
        // offered, so each comparison is a clause of its own; a handler that
        // takes both leaves one table under the projection.
        m_factory.m_filter = true;
        m_factory.m_filterPlan.m_takesTrue = true;
        AERelationalExpr* query = Optimize(u"SELECT A FROM T WHERE NOT (A = 1 OR B = 2)");
        EXPECT_EQ(2, Offers());
        ASSERT_EQ(AE_NT_RX_PROJECT, query->GetNodeType());
        EXPECT_EQ("filtered", TableName(query->GetAsProject()->GetOperand()));
    }

    TEST_F(OptimizerFromSqlTest, WithTheRewritesSwitchedOffTheNegationIsOneClause)
    {
        Engine().SetProperty(DSIEXT_DATAENGINE_OPTIMIZE,
                            Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        m_factory.m_filter = true;
        m_factory.m_filterPlan.m_takesTrue = true;
        Optimize(u"SELECT A FROM T WHERE NOT (A = 1 OR B = 2)");
        EXPECT_EQ(1, Offers());
    }
}
