// The optimizer's tree helpers: the enclosing query, and re-pointing the
// references to a relation without touching its own subtree.
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

using namespace QuarnAEOptimizerTest;

namespace
{
    class OptimizerUtilsTest : public ::testing::Test
    {
    protected:
        // Held as a member so that it is in place before the test body builds any node and stays
        // until the body's locals are gone.
        QuarnAETreeTest::TypeFactoryGuard m_types;
    };

    TEST_F(OptimizerUtilsTest, TheQueryRootOfANodeInAScalarSubQueryIsThatSubQuery)
    {
        // SELECT (SELECT u.b FROM u) FROM t
        AutoPtr<AERelationalExpr> inner = Table({u"b"}, u"u");
        // Taken before inner is moved away; the move passes on ownership and leaves the node at
        // the same address, so u stays valid.
        AENamedRelationalExpr* u = inner->GetAsNamedRelationalExpr();
        AutoPtr<AERelationalExpr> innerProject(new AEProject(std::move(inner), Columns(u, {0})));
        // Child 1 of a projection is its list, and child 0 of that is the first column. This
        // pointer too is taken before the move.
        AENode* innerColumn = innerProject->GetChild(1)->GetChild(0);
        SharedPtr<AEValueExpr> scalar(new AEValueSubQuery(std::move(innerProject), false));
        AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(scalar);
        AEProject outer(Table({u"a"}), std::move(list));

        // The climb stops at the nearest query, the scalar one, and does not go on to outer.
        EXPECT_EQ(scalar.Get(), AEFindQueryRoot(innerColumn));
        // A query root given as the starting node is its own answer.
        EXPECT_EQ(scalar.Get(), AEFindQueryRoot(scalar.Get()));
        EXPECT_EQ(&outer, AEFindQueryRoot(outer.GetOperand()));
        EXPECT_EQ(&outer, AEFindQueryRoot(&outer));
        // A projection is not a table, and the helper reports that by throwing.
        EXPECT_THROW(AEGetAsTable(&outer), QRInvalidArgumentException);
    }

    TEST_F(OptimizerUtilsTest, UpdateColumnsMovesOnlyTheReferencesOutsideTheOldRelation)
    {
        // SELECT x.a FROM (SELECT t.a FROM t) AS x
        AutoPtr<AERelationalExpr> table = Table({u"a"});
        AENamedRelationalExpr* t = table->GetAsNamedRelationalExpr();
        AutoPtr<AERelationalExpr> inside(new AEProject(std::move(table), Columns(t, {0})));
        AutoPtr<AESubQuery> subQuery(new AESubQuery(std::move(inside), quarn_wstring(u"x"), false, AE_QS_FROM));
        AESubQuery* x = subQuery.Get();
        AEProject outer(std::move(subQuery), Columns(x, {0}));
        auto* outside = static_cast<AEColumn*>(outer.GetProjectionList()->GetChild(0));
        // Both references carry column number 0, so only the relation they point to tells them
        // apart.
        auto* within = static_cast<AEColumn*>(x->GetOperand()->GetChild(1)->GetChild(0));

        AETable replacement(MakeTable({u"a"}));
        AETable unrelated(MakeTable({u"z"}));
        // No column refers to this table, so the call must leave the tree as it was.
        AEUpdateColumns(&unrelated, &replacement);
        EXPECT_EQ(x, outside->GetNamedRelationalExpr());

        AEUpdateColumns(x, &replacement);
        EXPECT_EQ(&replacement, outside->GetNamedRelationalExpr());
        // Only the relation is exchanged; the column number is carried over, so the replacement
        // needs its columns in the same positions.
        EXPECT_EQ(0, outside->GetColumnNum());
        EXPECT_EQ(t, within->GetNamedRelationalExpr());
        // Put back before the tree goes: the replacement dies first.
        AEUpdateColumns(&replacement, x);
    }
}
