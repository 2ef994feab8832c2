// Deep trees: a condition of ten thousand OR terms and a sum of ten thousand
// terms are cloned, compared, validated and destroyed on a thread with a
// quarter of the 1 MiB stack of the pool threads, as a statement with a long
// generated WHERE clause or select list would be (a walk that recursed once per
// term would overflow it); the order the validation walk keeps.
#include "AETreeTestSupport.h"

#include <pthread.h>

#include <sqlext.h>

#include <string>
#include <vector>

#include "ETree/SmallStackSupport.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ICoercionHandler.h"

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

    TEST(AEDeepTreeTest, TenThousandOrTermsOnAQuarterMebibyteStack)
    {
        TypeFactoryGuard factory;
        DeepTreeRun run;
        run.m_terms = 10000;
        pthread_attr_t attributes;
        ASSERT_EQ(0, pthread_attr_init(&attributes));
        ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, QuarnETreeTest::QUARTER_MEBIBYTE));
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(&thread, &attributes, &RunDeepTree, &run));
        ASSERT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);
        EXPECT_TRUE(run.m_done);
        EXPECT_TRUE(run.m_copyEqual);
        EXPECT_FALSE(run.m_changedEqual);
    }

    constexpr int DEEP_TERMS = 10000;

    /// An INTEGER term of a sum, equal to another of the same tag.
    SharedPtr<AEValueExpr> IntegerTerm(int in_tag)
    {
        TestValue* node = new TestValue(nullptr, in_tag);
        node->SetType(NewType(SQL_INTEGER));
        return SharedPtr<AEValueExpr>(node);
    }

    /// t0 + t1 + ... built to the left, or with every addition's operands
    /// crossed (t9999 + (... + (t1 + t0))); the term at in_changed gets
    /// another tag.
    SharedPtr<AEValueExpr> Sum(ICoercionHandler* in_handler, bool in_crossed, int in_changed = -1)
    {
        SharedPtr<AEValueExpr> chain = IntegerTerm(0);
        for (int i = 1; i < DEEP_TERMS; ++i)
        {
            SharedPtr<AEValueExpr> term = IntegerTerm((i == in_changed) ? -i : i);
            chain = SharedPtr<AEValueExpr>(in_crossed ? new AEAdd(in_handler, term, chain)
                                                      : new AEAdd(in_handler, chain, term));
        }
        return chain;
    }

    TEST(AEDeepTreeTest, TenThousandAdditionsCompareAcrossTheirOperandsOnAQuarterMebibyteStack)
    {
        TypeFactoryGuard factory;
        ICoercionHandler handler;
        QuarnETreeTest::RunOnSmallStack([&] {
            SharedPtr<AEValueExpr> sum = Sum(&handler, false);
            SharedPtr<AEValueExpr> crossed = Sum(&handler, true);
            // Every level matches only with its operands crossed.
            EXPECT_TRUE(sum->IsEquivalent(crossed.Get()));
            EXPECT_TRUE(crossed->IsEquivalent(sum.Get()));
            // A difference at the bottom, in the middle and at the top.
            for (int changed : {1, DEEP_TERMS / 2, DEEP_TERMS - 1})
            {
                SharedPtr<AEValueExpr> other = Sum(&handler, true, changed);
                EXPECT_FALSE(sum->IsEquivalent(other.Get())) << changed;
            }
            SharedPtr<AEValueExpr> copy(sum->Clone());
            EXPECT_TRUE(copy->IsEquivalent(sum.Get()));
            EXPECT_NO_THROW(sum->Validate());
            EXPECT_THROW(sum->IsEquivalent(nullptr), QRInvalidArgumentException);
        }, QuarnETreeTest::QUARTER_MEBIBYTE);
    }

    /// Validation order, as the nodes' own checks see it.
    using ValidationLog = std::vector<std::string>;

    /// A value that logs its name when validated, and fails when told to.
    class LoggingValue : public TestValue
    {
    public:
        LoggingValue(ValidationLog* io_log, std::string in_name, bool in_fails = false)
            : m_log(io_log), m_name(std::move(in_name)), m_fails(in_fails)
        {
        }

        void Validate() override
        {
            m_log->push_back(m_name);
            if (m_fails)
            {
                QR_THROW_INVALID_OPERATION("LoggingValue");
            }
        }

    private:
        ValidationLog* m_log;
        std::string m_name;
        bool m_fails;
    };

    /// An operator that logs its name and then has its children validated,
    /// as the tree's own overrides do.
    class LoggingBinary : public TestBinary
    {
    public:
        LoggingBinary(ValidationLog* io_log, std::string in_name, SharedPtr<AEValueExpr> in_left,
                      SharedPtr<AEValueExpr> in_right)
            : TestBinary(std::move(in_left), std::move(in_right)), m_log(io_log), m_name(std::move(in_name))
        {
        }

        void Validate() override
        {
            m_log->push_back(m_name);
            AENode::Validate();
        }

    private:
        ValidationLog* m_log;
        std::string m_name;
    };

    /// An operator that validates its operand first and checks after it, as
    /// an aggregate checks its operand's type: the operand's whole subtree
    /// must be done when the call returns.
    class CheckingAfterOperand : public TestUnary
    {
    public:
        CheckingAfterOperand(ValidationLog* io_log, SharedPtr<AEValueExpr> in_operand)
            : TestUnary(std::move(in_operand)), m_log(io_log)
        {
        }

        void Validate() override
        {
            GetOperand()->Validate();
            m_log->push_back("after-operand");
        }

    private:
        ValidationLog* m_log;
    };

    TEST(AEDeepTreeTest, ValidationTakesEachSubtreeInIndexOrderAndAnOperandBeforeItsUser)
    {
        TypeFactoryGuard factory;
        ValidationLog log;
        auto leaf = [&](const char* in_name, bool in_fails = false) {
            return SharedPtr<AEValueExpr>(new LoggingValue(&log, in_name, in_fails));
        };
        auto node = [&](const char* in_name, SharedPtr<AEValueExpr> in_left,
                        SharedPtr<AEValueExpr> in_right) {
            return SharedPtr<AEValueExpr>(
                new LoggingBinary(&log, in_name, std::move(in_left), std::move(in_right)));
        };
        SharedPtr<AEValueExpr> checked(new CheckingAfterOperand(&log, node("c", leaf("c0"), leaf("c1"))));
        SharedPtr<AEValueExpr> tree =
            node("root", node("a", leaf("a0"), node("b", leaf("b0"), leaf("b1"))), node("d", checked, leaf("d1")));
        tree->Validate();
        EXPECT_EQ((ValidationLog{"root", "a", "a0", "b", "b0", "b1", "d", "c", "c0", "c1", "after-operand", "d1"}), log);

        // The first failure ends the walk; the next walk starts afresh.
        log.clear();
        SharedPtr<AEValueExpr> failing = node("root", node("a", leaf("a0", true), leaf("a1")), leaf("b"));
        EXPECT_THROW(failing->Validate(), QRInvalidOperationException);
        EXPECT_EQ((ValidationLog{"root", "a", "a0"}), log);
        log.clear();
        tree->Validate();
        EXPECT_EQ(12u, log.size());
    }

    TEST(AEDeepTreeTest, AFailureAtTheBottomOfTenThousandLevelsReachesTheRoot)
    {
        TypeFactoryGuard factory;
        ValidationLog log;
        QuarnETreeTest::RunOnSmallStack([&] {
            SharedPtr<AEValueExpr> chain(new LoggingValue(&log, "bottom", true));
            for (int i = 1; i < DEEP_TERMS; ++i)
            {
                SharedPtr<AEValueExpr> term(new LoggingValue(&log, "term"));
                chain = SharedPtr<AEValueExpr>(new LoggingBinary(&log, "level", chain, term));
            }
            EXPECT_THROW(chain->Validate(), QRInvalidOperationException);
        }, QuarnETreeTest::QUARTER_MEBIBYTE);
        ASSERT_EQ(static_cast<size_t>(DEEP_TERMS), log.size());
        EXPECT_EQ("bottom", log.back());
    }

    TEST(AEDeepTreeTest, ADestroyedChainLetsGoOnlyOfWhatItAloneHolds)
    {
        // t9999 + (... + (t1 + t0)): a term shared by every hundredth level
        // and the lower half of the chain are held elsewhere too; they
        // outlive the chain, whole.
        TypeFactoryGuard factory;
        ICoercionHandler handler;
        QuarnETreeTest::RunOnSmallStack([&] {
            SharedPtr<AEValueExpr> shared = IntegerTerm(-1);
            SharedPtr<AEValueExpr> lowerHalf;
            SharedPtr<AEValueExpr> chain = IntegerTerm(0);
            for (int i = 1; i < DEEP_TERMS; ++i)
            {
                chain = SharedPtr<AEValueExpr>(new AEAdd(&handler, (0 == i % 100) ? shared : IntegerTerm(i), chain));
                if (DEEP_TERMS / 2 == i)
                {
                    lowerHalf = chain;
                }
            }
            chain = SharedPtr<AEValueExpr>();
            EXPECT_EQ(1 + DEEP_TERMS / 200, static_cast<int>(shared->GetRefCount()));
            EXPECT_EQ(1, static_cast<int>(lowerHalf->GetRefCount()));
            int levels = 0;
            for (AENode* at = lowerHalf.Get(); AE_NT_VX_ADD == at->GetNodeType(); at = at->GetChild(1))
            {
                ++levels;
                ASSERT_NE(nullptr, at->GetChild(0));
            }
            EXPECT_EQ(DEEP_TERMS / 2, levels);
            lowerHalf = SharedPtr<AEValueExpr>();
            EXPECT_EQ(1, static_cast<int>(shared->GetRefCount()));

            // A logical chain owns its operands alone: AND and OR mixed, and a
            // NOT between the levels, go in one loop all the same.
            Support::AutoPtr<AEBooleanExpr> condition(new DeepTreeTerm(0));
            for (int i = 1; i < DEEP_TERMS; ++i)
            {
                Support::AutoPtr<AEBooleanExpr> term(new DeepTreeTerm(i));
                if (0 == i % 3)
                {
                    condition.Reset(new AENot(std::move(condition)));
                }
                condition.Reset((0 == i % 2) ? static_cast<AEBooleanExpr*>(new AEAnd(std::move(term), std::move(condition)))
                                             : new AEOr(std::move(term), std::move(condition)));
            }
            condition.Reset();
        }, QuarnETreeTest::QUARTER_MEBIBYTE);
    }
    /// Signs nested DEEP_TERMS deep: - - ... t0, or t1 - (-(t2 - (-( ... t0)))).
    SharedPtr<AEValueExpr> Signs(ICoercionHandler* in_handler, bool in_withSubtractions)
    {
        SharedPtr<AEValueExpr> chain = IntegerTerm(0);
        for (int i = 1; i < DEEP_TERMS; ++i)
        {
            chain = SharedPtr<AEValueExpr>(new AENegate(chain));
            if (in_withSubtractions && (0 == i % 2))
            {
                chain = SharedPtr<AEValueExpr>(new AESubtract(in_handler, IntegerTerm(i), chain));
            }
        }
        return chain;
    }

    TEST(AEDeepTreeTest, NestedSignsCopyCompareAndGoOnAQuarterMebibyteStack)
    {
        TypeFactoryGuard factory;
        ICoercionHandler handler;
        QuarnETreeTest::RunOnSmallStack([&] {
            for (bool withSubtractions : {false, true})
            {
                SCOPED_TRACE(withSubtractions ? "with subtractions" : "signs alone");
                SharedPtr<AEValueExpr> signs = Signs(&handler, withSubtractions);
                SharedPtr<AEValueExpr> copy(signs->Clone());
                EXPECT_TRUE(copy->IsEquivalent(signs.Get()));
                // A copy of its own all the way down, each node held by its
                // own parent.
                int levels = 0;
                const AENode* original = signs.Get();
                for (const AENode* at = copy.Get(); 0 != at->GetChildCount();
                     at = at->GetChild(at->GetChildCount() - 1), original = original->GetChild(original->GetChildCount() - 1))
                {
                    ++levels;
                    ASSERT_NE(original, at);
                    ASSERT_EQ(original->GetNodeType(), at->GetNodeType());
                    const AENode* operand = at->GetChild(at->GetChildCount() - 1);
                    ASSERT_EQ(at, operand->GetParent());
                    if (2 == at->GetChildCount())
                    {
                        ASSERT_EQ(at, at->GetChild(0)->GetParent());
                        ASSERT_NE(original->GetChild(0), at->GetChild(0));
                    }
                }
                EXPECT_EQ((withSubtractions ? DEEP_TERMS - 1 + (DEEP_TERMS - 1) / 2 : DEEP_TERMS - 1), levels);
                EXPECT_NE(original, copy.Get());
                // The copy of a sign in the middle goes only as deep as it.
                SharedPtr<AEValueExpr> middle(copy->GetChild(0)->GetAsValueExpr()->Clone());
                EXPECT_TRUE(middle->IsEquivalent(signs->GetChild(0)));
                EXPECT_EQ(nullptr, middle->GetParent());
                // One more sign at the top differs.
                SharedPtr<AEValueExpr> negated(new AENegate(copy));
                EXPECT_FALSE(negated->IsEquivalent(signs.Get()));
                negated = SharedPtr<AEValueExpr>();
                EXPECT_EQ(1, static_cast<int>(copy->GetRefCount()));
            }
        }, QuarnETreeTest::QUARTER_MEBIBYTE);
    }
}
}
