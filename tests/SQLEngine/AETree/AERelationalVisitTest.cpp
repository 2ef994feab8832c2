// Visitor dispatch of the relational operators and the comparison: each calls
// its own visit operation, and a visitor that does not handle a kind gets the
// node itself in its default.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // Runs nodes through AcceptVisitor and checks which operation of the visitor is reached.
    // VisitRecorder notes the name of the operation called, while DefaultRecorder overrides only
    // DefaultVisit and keeps the pointer it receives. The first test sends seven kinds through
    // both recorders, and the second sends four further kinds through DefaultRecorder alone. Each
    // node gets new recorders, so a result left by the previous node cannot hide a call that never
    // came.
    class VisitRecorder : public AENodeVisitor
    {
    public:
        void VisitProject(AEProject*) override { m_visited = "Project"; }
        void VisitSelect(AESelect*) override { m_visited = "Select"; }
        void VisitJoin(AEJoin*) override { m_visited = "Join"; }
        void VisitAggregate(AEAggregate*) override { m_visited = "Aggregate"; }
        void VisitSort(AESort*) override { m_visited = "Sort"; }
        void VisitTop(AETop*) override { m_visited = "Top"; }
        void VisitComparison(AEComparison*) override { m_visited = "Comparison"; }
        std::string m_visited;
    };

    class DefaultRecorder : public AENodeVisitor
    {
    public:
        void DefaultVisit(AENode* in_node) override { m_node = in_node; }
        // Null until DefaultVisit runs, so a visit that never arrives fails the pointer
        // comparison.
        AENode* m_node = nullptr;
    };

    class AERelationalVisitTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
        FakeContext m_context;
    };

    TEST_F(AERelationalVisitTest, EachKindCallsItsOwnVisit)
    {
        // AEAggregate receives only the bare pointer, so this must outlive it. It does: nodes is
        // declared later and therefore destroyed first.
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        Support::AutoPtr<AEValueList> items(new AEValueList());
        items->AddNode(Value<TestValue>(u"x"));
        Support::AutoPtr<AEValueList> aggregates(new AEValueList());
        aggregates->AddNode(Value<TestValue>(u"n"));
        // Kept as a bare pointer just long enough to set its type; the SharedPtr given to AddNode
        // takes ownership further down.
        TestValue* left = new TestValue(u"l");
        // Both operands get the same type, INTEGER, before the comparison is built over them.
        left->SetType(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
        TestValue* right = new TestValue(u"r");
        right->SetType(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
        Support::AutoPtr<AEValueList> leftList(new AEValueList());
        leftList->AddNode(SharedPtr<AEValueExpr>(left));
        Support::AutoPtr<AEValueList> rightList(new AEValueList());
        rightList->AddNode(SharedPtr<AEValueExpr>(right));

        // Owns each node next to the visit name expected of it.
        std::vector<std::pair<Support::AutoPtr<AENode>, std::string>> nodes;
        // The move gives the list to the node and leaves items empty, so every list built above
        // can serve one node only.
        nodes.emplace_back(new AEProject(TableRef({u"a"}), std::move(items)), "Project");
        nodes.emplace_back(new AESelect(TableRef({u"a"}), Condition()), "Select");
        nodes.emplace_back(new AEJoin(AE_INNER_JOIN, TableRef({u"a"}), TableRef({u"b"}), Condition()), "Join");
        // A null grouping list and an empty grouping map make an aggregate without GROUP BY, with
        // n as its single aggregate.
        nodes.emplace_back(new AEAggregate(TableRef({u"a"}), Support::AutoPtr<AEValueList>(), AEGroupingMap(),
                                           std::move(aggregates), scope.Get()),
                           "Aggregate");
        nodes.emplace_back(new AESort(TableRef({u"a"}), Support::AutoPtr<AESortSpecs>(new AESortSpecs()), 0), "Sort");
        nodes.emplace_back(new AETop(TableRef({u"a"}), Value<TestValue>(u"n"), false), "Top");
        nodes.emplace_back(new AEComparison(&m_context, QR_COMP_EQ, std::move(leftList), std::move(rightList)), "Comparison");
        for (auto& node : nodes)
        {
            VisitRecorder recorder;
            node.first->AcceptVisitor(recorder);
            EXPECT_EQ(node.second, recorder.m_visited);
            DefaultRecorder fallback;
            node.first->AcceptVisitor(fallback);
            // Compares addresses: the fallback must receive this very node, seen as an AENode.
            EXPECT_EQ(node.first.Get(), fallback.m_node) << node.second;
        }
    }

    // The default visit of every kind hands over the node itself, whatever
    // else the visitor's own source happens to include.
    TEST_F(AERelationalVisitTest, TheDefaultOfEveryKindGetsTheNodeItself)
    {
        std::vector<Support::AutoPtr<AENode>> nodes;
        nodes.emplace_back(new AEDummyTable());
        // Each operator takes ownership of its operand, so every one gets a dummy table of its
        // own.
        nodes.emplace_back(new AEDistinct(Support::AutoPtr<AERelationalExpr>(new AEDummyTable())));
        nodes.emplace_back(new AEExistsPredicate(Support::AutoPtr<AERelationalExpr>(new AEDummyTable())));
        nodes.emplace_back(new AENegate(SharedPtr<AEValueExpr>(new AENull())));
        for (auto& node : nodes)
        {
            DefaultRecorder fallback;
            node->AcceptVisitor(fallback);
            // On failure the node type is printed, since these nodes carry no expected name.
            EXPECT_EQ(node.Get(), fallback.m_node) << node->GetNodeType();
        }
    }
}
}
