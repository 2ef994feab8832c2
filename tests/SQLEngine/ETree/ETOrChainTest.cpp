// The OR of an IN list's comparisons: order, three-valued result, and a list
// long enough that a chain as deep as the list would overflow a small stack.
#include "ETreeTestSupport.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>

#include "SQLEngine/Materializer/ETOrChain.h"

namespace QuarnETreeTest
{
namespace
{
    class Leaf : public ETBooleanExpr
    {
    public:
        Leaf(ETBoolean in_value, int in_tag) : m_value(in_value), m_tag(in_tag) {}
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Leaf"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        ETBoolean Evaluate() override { return m_value; }

        ETBoolean m_value;
        int m_tag;
    };

    /// A three-valued OR that evaluates and deletes its operands recursively.
    class Or : public ETBooleanExpr
    {
    public:
        Or(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right) :
            m_left(std::move(in_left)), m_right(std::move(in_right))
        {
        }
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitOr(this); }
        ETNodeType GetNodeType() const override { return ET_NT_OR; }
        quarn_size_t GetChildCount() const override { return 2; }
        ETNode* GetChild(quarn_size_t in_index) const override { return 0 == in_index ? m_left.Get() : m_right.Get(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Or"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        ETBoolean Evaluate() override
        {
            const ETBoolean left = m_left->Evaluate();
            if (ET_TRUE == left)
            {
                return ET_TRUE;
            }
            const ETBoolean right = m_right->Evaluate();
            if (ET_TRUE == right)
            {
                return ET_TRUE;
            }
            return (ET_UNKNOWN == left || ET_UNKNOWN == right) ? ET_UNKNOWN : ET_FALSE;
        }

        Support::AutoPtr<ETBooleanExpr> m_left;
        Support::AutoPtr<ETBooleanExpr> m_right;
    };

    Support::AutoPtr<ETBooleanExpr> MakeOr(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right)
    {
        return Support::AutoPtr<ETBooleanExpr>(new Or(std::move(in_left), std::move(in_right)));
    }

    std::vector<Support::AutoPtr<ETBooleanExpr>> Leaves(const std::vector<ETBoolean>& in_values)
    {
        std::vector<Support::AutoPtr<ETBooleanExpr>> leaves;
        for (std::size_t i = 0; i < in_values.size(); ++i)
        {
            leaves.emplace_back(new Leaf(in_values[i], static_cast<int>(i)));
        }
        return leaves;
    }

    /// The leaves' tags left to right, and the tree's depth, without recursion.
    void Inspect(ETNode* in_root, std::vector<int>& out_tags, std::size_t& out_depth)
    {
        std::vector<std::pair<ETNode*, std::size_t>> pending{{in_root, 1}};
        out_depth = 0;
        while (!pending.empty())
        {
            auto [node, depth] = pending.back();
            pending.pop_back();
            out_depth = std::max(out_depth, depth);
            if (ET_NT_COMPARISON == node->GetNodeType())
            {
                out_tags.push_back(static_cast<Leaf*>(node)->m_tag);
                continue;
            }
            pending.push_back({node->GetChild(1), depth + 1});
            pending.push_back({node->GetChild(0), depth + 1});
        }
    }

    TEST(ETOrChainTest, KeepsListOrderAndTheThreeValuedResult)
    {
        EXPECT_TRUE(BuildBalancedOr({}, MakeOr).IsNull());

        for (std::size_t count : {1u, 2u, 3u, 5u, 8u, 13u})
        {
            Support::AutoPtr<ETBooleanExpr> root = BuildBalancedOr(Leaves(std::vector<ETBoolean>(count, ET_FALSE)), MakeOr);
            std::vector<int> tags;
            std::size_t depth = 0;
            Inspect(root.Get(), tags, depth);
            std::vector<int> expected(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                expected[i] = static_cast<int>(i);
            }
            EXPECT_EQ(expected, tags) << count;
            EXPECT_LE(depth, 1 + static_cast<std::size_t>(std::ceil(std::log2(count)))) << count;
        }

        struct Case
        {
            std::vector<ETBoolean> values;
            ETBoolean result;
        };
        const Case cases[] = {
            {{ET_FALSE, ET_FALSE, ET_FALSE}, ET_FALSE},
            {{ET_FALSE, ET_UNKNOWN, ET_FALSE}, ET_UNKNOWN},
            {{ET_UNKNOWN, ET_FALSE, ET_TRUE}, ET_TRUE},
            {{ET_TRUE}, ET_TRUE},
            {{ET_UNKNOWN}, ET_UNKNOWN},
            {{ET_FALSE, ET_FALSE, ET_FALSE, ET_FALSE, ET_UNKNOWN}, ET_UNKNOWN},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.result, BuildBalancedOr(Leaves(c.values), MakeOr)->Evaluate());
        }
    }

    struct LongListRun
    {
        std::size_t depth = 0;
        ETBoolean lastOnly = ET_FALSE;
        ETBoolean noneTrue = ET_TRUE;
    };

    void* RunLongList(void* io_run)
    {
        LongListRun* run = static_cast<LongListRun*>(io_run);
        const std::size_t count = 100000;
        std::vector<ETBoolean> values(count, ET_FALSE);
        values.back() = ET_TRUE;
        {
            Support::AutoPtr<ETBooleanExpr> root = BuildBalancedOr(Leaves(values), MakeOr);
            run->lastOnly = root->Evaluate();
            std::vector<int> tags;
            Inspect(root.Get(), tags, run->depth);
        }
        values.back() = ET_UNKNOWN;
        run->noneTrue = BuildBalancedOr(Leaves(values), MakeOr)->Evaluate();
        return nullptr;
    }

    TEST(ETOrChainTest, AHundredThousandValuesBuildEvaluateAndGoOnASmallStack)
    {
        pthread_attr_t attributes;
        ASSERT_EQ(0, pthread_attr_init(&attributes));
        ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 1024 * 1024));
        LongListRun run;
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, &attributes, RunLongList, &run));
        ASSERT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);

        EXPECT_EQ(ET_TRUE, run.lastOnly);
        EXPECT_EQ(ET_UNKNOWN, run.noneTrue);
        EXPECT_LE(run.depth, 18u);
    }
}
}
