// Deep trees: a condition of ten thousand OR terms is cloned, compared and
// destroyed on a thread with a 1 MiB stack, as a statement with a long
// generated WHERE clause would be.
#include "AETreeTestSupport.h"

#include <pthread.h>

#include <sqlext.h>

#include "SQLEngine/AETree/AEOr.h"

namespace QuarnAETreeTest
{
namespace
{
    class DeepTreeTerm : public AETerminalExprT<AEBooleanExpr>
    {
    public:
        explicit DeepTreeTerm(int in_tag) : m_tag(in_tag) {}

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        DeepTreeTerm* Clone() const override { return new DeepTreeTerm(*this); }
        AENodeType GetNodeType() const override { return AE_NT_BX_COMPARISON; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"DeepTreeTerm"); }
        bool IsPredicate() const override { return true; }
        bool IsEqual(const AENode* in_another) const override
        {
            return AENode::IsEqual(in_another) && (static_cast<const DeepTreeTerm*>(in_another)->m_tag == m_tag);
        }

    private:
        DeepTreeTerm(const DeepTreeTerm&) = default;

        int m_tag;
    };

    struct DeepTreeRun
    {
        int m_terms = 0;
        bool m_copyEqual = false;
        bool m_changedEqual = true;
        bool m_done = false;
    };

    void* RunDeepTree(void* io_run)
    {
        DeepTreeRun* run = static_cast<DeepTreeRun*>(io_run);
        Support::AutoPtr<AEBooleanExpr> chain(new DeepTreeTerm(0));
        for (int i = 1; i < run->m_terms; ++i)
        {
            chain.Reset(new AEOr(std::move(chain), Support::AutoPtr<AEBooleanExpr>(new DeepTreeTerm(i))));
        }
        {
            Support::AutoPtr<AEBooleanExpr> copy(chain->Clone());
            run->m_copyEqual = chain->IsEquivalent(copy.Get());
        }
        Support::AutoPtr<AEBooleanExpr> other(new DeepTreeTerm(0));
        for (int i = 1; i < run->m_terms; ++i)
        {
            other.Reset(new AEOr(std::move(other), Support::AutoPtr<AEBooleanExpr>(new DeepTreeTerm((1 == i) ? -1 : i))));
        }
        run->m_changedEqual = chain->IsEquivalent(other.Get());
        chain.Reset();
        other.Reset();
        run->m_done = true;
        return nullptr;
    }

    TEST(AEDeepTreeTest, TenThousandOrTermsOnAOneMebibyteStack)
    {
        TypeFactoryGuard factory;
        DeepTreeRun run;
        run.m_terms = 10000;
        pthread_attr_t attributes;
        ASSERT_EQ(0, pthread_attr_init(&attributes));
        ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 1024 * 1024));
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, &attributes, &RunDeepTree, &run));
        ASSERT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);
        EXPECT_TRUE(run.m_done);
        EXPECT_TRUE(run.m_copyEqual);
        EXPECT_FALSE(run.m_changedEqual);
    }
}
}
