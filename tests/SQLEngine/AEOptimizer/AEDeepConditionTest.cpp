// A generated WHERE clause of ten thousand conjuncts, half of them under a
// negated OR chain, through the De Morgan pass and the filter push-down on a
// thread with a quarter of the 1 MiB stack of the pool threads.
#include "TreeRewriteTestSupport.h"

#include <pthread.h>

#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"
#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"

namespace QuarnTreeRewriteTest
{
namespace
{
    // Created directly by the test rather than by the framework, to borrow the fixture's tree
    // helpers on another thread. The empty TestBody is there only because the base class leaves it
    // pure virtual.
    class DeepConditionRun : public TreeFixture
    {
    public:
        void TestBody() override {}

        // Static because pthread_create takes a plain function pointer; the object travels through
        // the void pointer.
        static void* Run(void* io_run)
        {
            static_cast<DeepConditionRun*>(io_run)->RunOnThisThread();
            return nullptr;
        }

        void RunOnThisThread()
        {
            AETable* a;
            AETable* b;
            RelPtr tableA = Table(u"a", &a);
            RelPtr tableB = Table(u"b", &b);
            // NOT (a.x <> 0 OR a.x <> 1 OR ...) AND b.y = 0 AND b.y = 1 AND ...
            BoolPtr negated;
            BoolPtr conjuncts;
            for (int i = 0; i < m_half; ++i)
            {
                std::u16string text = quarn_wstring(std::to_string(i)).GetAsPlatformWString();
                BoolPtr inequality = Cmp(QR_COMP_NE, Col(a, 1), Int(text.c_str()));
                // The first inequality starts the chain and each later one goes on top, so the
                // chain leans left and is as deep as it is long: OR(OR(a.x <> 0, a.x <> 1), a.x <>
                // 2).
                negated = negated.IsNull() ? std::move(inequality) : Or(std::move(negated), std::move(inequality));
                BoolPtr equality = Eq(Col(b, 2), Int(text.c_str()));
                conjuncts = conjuncts.IsNull() ? std::move(equality) : And(std::move(conjuncts), std::move(equality));
            }
            RelPtr join = Join(AE_INNER_JOIN, std::move(tableA), std::move(tableB), Eq(Col(a, 0), Col(b, 0)));
            Support::AutoPtr<AEQuery> query =
                Query(Project(Select(std::move(join), And(Not(std::move(negated)), std::move(conjuncts))), {Col(a, 0)}));

            // The constructor does the whole pass. It has to come before the push-down: it turns
            // NOT (a.x <> 0 OR a.x <> 1) into a.x = 0 AND a.x = 1, conjuncts that can then be
            // moved.
            AEDeMorgansProcessor(&m_context, query.Get());
            AEFilterOptimizer optimizer(&m_context, nullptr);
            optimizer.Optimize(query.Get());

            // P(J(S(a; ...), S(b; ...); a.k=b.k)): count what each side's selection holds.
            AENode* joinNode = query->GetChild(0)->GetChild(0);
            m_shapeIsJoin = (AE_NT_RX_JOIN == joinNode->GetNodeType());
            if (m_shapeIsJoin)
            {
                for (int side = 0; side < 2; ++side)
                {
                    AENode* operand = joinNode->GetChild(side);
                    if (AE_NT_RX_SELECT != operand->GetNodeType())
                    {
                        // The count of this side stays 0, so the comparison with m_half fails in
                        // the test.
                        continue;
                    }
                    AETreeWalker walker(operand->GetChild(1));
                    while (walker.HasMore())
                    {
                        AENode* node = walker.GetNext();
                        m_comparisons[side] += (AE_NT_BX_COMPARISON == node->GetNodeType()) ? 1 : 0;
                        m_negations += (AE_NT_BX_NOT == node->GetNodeType()) ? 1 : 0;
                        // Only side 0 began with <>, so only there can an operator have been left
                        // unturned.
                        if ((AE_NT_BX_COMPARISON == node->GetNodeType()) && (0 == side) &&
                            (QR_COMP_EQ != node->GetAsBooleanExpr()->GetAsComparison()->GetComparisonType()))
                        {
                            ++m_wrongOperators;
                        }
                    }
                }
            }
            // Frees the deep tree while still on the small stack, so its destruction is tested
            // too.
            query.Reset(nullptr);
            // Set last, so true means that every step above was completed.
            m_done = true;
        }

        int m_half = 5000;
        bool m_shapeIsJoin = false;
        // Index 0 counts the selection over a, index 1 the one over b; each should reach m_half.
        int m_comparisons[2] = {0, 0};
        int m_negations = 0;
        int m_wrongOperators = 0;
        bool m_done = false;
    };

    TEST(AEDeepConditionTest, TenThousandConjunctsOnAQuarterMebibyteStack)
    {
        DeepConditionRun run;
        pthread_attr_t attributes;
        ASSERT_EQ(0, pthread_attr_init(&attributes));
        ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 256 * 1024));
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, &attributes, &DeepConditionRun::Run, &run));
        // The thread writes into run, which lives on this stack, so nothing may be read and the
        // function may not go on before this returns.
        ASSERT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);
        ASSERT_TRUE(run.m_done);
        EXPECT_TRUE(run.m_shapeIsJoin);
        EXPECT_EQ(run.m_half, run.m_comparisons[0]);
        EXPECT_EQ(run.m_half, run.m_comparisons[1]);
        EXPECT_EQ(0, run.m_negations);
        EXPECT_EQ(0, run.m_wrongOperators);
    }
}
}
