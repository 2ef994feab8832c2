// The memory scopes of one materialization and the tree's memory manager.
#include "ETreeTestSupport.h"
#include "Support/AutoPtr.h"

#include "SQLEngine/Materializer/ETMaterializerContext.h"

namespace QuarnETreeTest
{
namespace
{
    // Builds memory scopes on an ETMaterializerContext and checks the tree of MemScopeManager
    // objects that results. AddMemoryConsumer files a consumer under the scope that is open at
    // that moment, PopScope closes the innermost scope and returns its manager, and
    // BuildETreeMemManager hands over the root. The root scope is there from the start, and every
    // pushed scope must be popped before the build.
    TEST(ETMaterializerContextTest, AStatementWithoutConsumersOrScopesGetsAnEmptyRoot)
    {
        ETMaterializerContext context(nullptr);
        Quarn::Support::AutoPtr<ETMemoryManager> manager = context.BuildETreeMemManager();
        ASSERT_NE(nullptr, manager->GetRootScope());
        EXPECT_TRUE(manager->GetRootScope()->GetConsumers().empty());
        EXPECT_EQ(0u, manager->GetRootScope()->GetChildCount());
    }

    TEST(ETMaterializerContextTest, NestedScopesBecomeAManagerTreeThatMirrorsThem)
    {
        MemManagerConsumer rootJoin;
        MemManagerConsumer outerJoin;
        MemManagerConsumer innerFirst;
        MemManagerConsumer innerSecond;
        MemManagerConsumer sibling;

        ETMaterializerContext context(nullptr);
        // No scope has been pushed yet, so this consumer belongs to the root.
        context.AddMemoryConsumer(&rootJoin);
        context.PushScope();
        context.AddMemoryConsumer(&outerJoin);
        context.PushScope();
        context.AddMemoryConsumer(&innerFirst);
        context.AddMemoryConsumer(&innerSecond);
        // Scopes close innermost first: this returns the manager of the two inner consumers, the
        // next call that of outerJoin.
        MemScopeManager* inner = context.PopScope();
        MemScopeManager* outer = context.PopScope();
        // After two pops the root is current again, so this scope becomes the root's second child
        // and not a child of outer.
        context.PushScope();
        context.AddMemoryConsumer(&sibling);
        MemScopeManager* second = context.PopScope();

        Quarn::Support::AutoPtr<ETMemoryManager> manager = context.BuildETreeMemManager();
        MemScopeManager* root = manager->GetRootScope();
        EXPECT_EQ((std::vector<MemManagerConsumer*>{&rootJoin}), root->GetConsumers());
        ASSERT_EQ(2u, root->GetChildCount());
        // The managers handed out when the scopes closed are the ones in the tree.
        EXPECT_EQ(outer, root->GetChild(0));
        EXPECT_EQ(second, root->GetChild(1));
        ASSERT_EQ(1u, outer->GetChildCount());
        EXPECT_EQ(inner, outer->GetChild(0));
        EXPECT_EQ((std::vector<MemManagerConsumer*>{&innerFirst, &innerSecond}), inner->GetConsumers());
        EXPECT_EQ((std::vector<MemManagerConsumer*>{&sibling}), second->GetConsumers());
    }

    // One push leaves two scopes on the stack where the assertion demands one, so the process dies
    // instead of building a tree with an open scope.
    TEST(ETMaterializerContextDeathTest, TheMemoryManagerNeedsEveryInnerScopeClosed)
    {
        ETMaterializerContext context(nullptr);
        context.PushScope();
        EXPECT_DEATH(context.BuildETreeMemManager(), "1 == m_scopeStack.size");
    }
}
}
