// The node bases: child iteration, visitor defaults, refused downcasts,
// reference counting, moves that tell listeners, and subtree marking.
#include "ETreeTestSupport.h"

#include <functional>

#include "Support/ThreadSafeSharedObject.h"

namespace QuarnETreeTest
{
namespace
{
    class CountedValue : public ETValueExpr
    {
    public:
        explicit CountedValue(int* io_deletions) : m_deletions(io_deletions) {}
        ~CountedValue() override { ++*m_deletions; }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"CountedValue"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        bool RetrieveData(ETDataRequest&) override { return false; }

    private:
        int* m_deletions;
    };

    class StubStatement : public ETStatement
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitCreateIndexStatement(this); }
        ETNodeType GetNodeType() const override { return ET_NT_CREATE_INDEX_STATEMENT; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"StubStatement"); }
    };

    /// Records the node each call reached DefaultVisit with.
    class RecordingVisitor : public ETNodeVisitor
    {
    public:
        void DefaultVisit(ETNode* in_node) override { m_visited.push_back(in_node); }
        std::vector<ETNode*> m_visited;
    };

    TEST(ETNodeIteratorTest, WalksTheChildrenInOrderAndRefusesPastTheEnd)
    {
        RelationStub leaf;
        EXPECT_FALSE(leaf.GetChildIterator().HasMore());
        ETNodeIterator empty = leaf.GetChildIterator();
        EXPECT_EQ("GetNext", RefusedOperation([&] { empty.GetNext(); }));

        RelationStub first;
        RelationStub second;
        RelationStub parent;
        parent.m_children = {&first, &second};
        ETNodeIterator children = parent.GetChildIterator();
        ASSERT_TRUE(children.HasMore());
        EXPECT_EQ(&first, children.GetNext());
        EXPECT_EQ(&second, children.GetNext());
        EXPECT_FALSE(children.HasMore());

        // The count is asked anew each time.
        parent.m_children.push_back(&leaf);
        ASSERT_TRUE(children.HasMore());
        EXPECT_EQ(&leaf, children.GetNext());

        EXPECT_THROW(ETNodeIterator(nullptr), QRInvalidArgumentException);
    }

    class StubCondition : public ETBooleanExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitBooleanTrue(this); }
        ETNodeType GetNodeType() const override { return ET_NT_BOOLEAN_TRUE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"StubCondition"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        ETBoolean Evaluate() override { return ET_TRUE; }
    };

    /// One node of each family, picked by the parameter type of a Visit.
    struct NodesByFamily
    {
        RelationStub relation;
        int deletions = 0;
        CountedValue value{&deletions};
        StubCondition condition;
        StubStatement statement;

        ETRelationalExpr* Pick(ETRelationalExpr*) { return &relation; }
        ETValueExpr* Pick(ETValueExpr*) { return &value; }
        ETBooleanExpr* Pick(ETBooleanExpr*) { return &condition; }
        ETStatement* Pick(ETStatement*) { return &statement; }
        ETNode* Pick(ETNode*) { return &statement; }
    };

    TEST(ETNodeVisitorTest, EveryVisitFallsToDefaultVisitWithItsNode)
    {
        NodesByFamily nodes;
        RelationStub& relation = nodes.relation;
        CountedValue& value = nodes.value;
        StubStatement& statement = nodes.statement;
        RecordingVisitor recorder;

        std::vector<ETNode*> expected;
        int slots = 0;
#define QUARN_ET_CALL_VISIT(Name, Type)                            \
    {                                                              \
        Type* node = nodes.Pick(static_cast<Type*>(nullptr));      \
        recorder.Visit##Name(node);                                \
        expected.push_back(node);                                  \
        ++slots;                                                   \
    }
        QUARN_ET_VISIT_OPERATIONS(QUARN_ET_CALL_VISIT)
#undef QUARN_ET_CALL_VISIT
        EXPECT_EQ(83, slots);
        EXPECT_EQ(expected, recorder.m_visited);

        nodes.condition.AcceptVisitor(&recorder);
        EXPECT_EQ(&nodes.condition, recorder.m_visited.back());

        // A node calls the one Visit of its class; a visitor that handles
        // nothing refuses it naming DefaultVisit.
        class TableOnly : public ETNodeVisitor
        {
        public:
            void VisitTable(ETRelationalExpr* in_node) override { m_table = in_node; }
            ETRelationalExpr* m_table = nullptr;
        } tableOnly;
        relation.AcceptVisitor(&tableOnly);
        EXPECT_EQ(&relation, tableOnly.m_table);
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { value.AcceptVisitor(&tableOnly); }));
        ETNodeVisitor plain;
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { statement.AcceptVisitor(&plain); }));
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { relation.AcceptVisitor(&plain); }));
    }

    TEST(ETNodeTest, BaseDowncastsAndColumnAccessRefuseNamingThemselves)
    {
        int deletions = 0;
        CountedValue value(&deletions);
        const CountedValue& constValue = value;
        StubStatement statement;
        RelationStub relation;
        const std::vector<std::pair<std::string, std::function<void()>>> cases = {
            {"GetAsETConvertBase", [&] { value.GetAsETConvertBase(); }},
            {"GetAsParameter", [&] { value.GetAsParameter(); }},
            {"GetAsParameter", [&] { constValue.GetAsParameter(); }},
            {"GetAsColumnRef", [&] { value.GetAsColumnRef(); }},
            {"GetAsColumnRef", [&] { constValue.GetAsColumnRef(); }},
            {"GetAsNativeValueExpr", [&] { value.GetAsNativeValueExpr(); }},
            {"GetAsNativeValueExpr", [&] { constValue.GetAsNativeValueExpr(); }},
            {"GetAsHashAggrFnWrapper", [&] { value.GetAsHashAggrFnWrapper(); }},
            {"GetAsHashAggrFnWrapper", [&] { constValue.GetAsHashAggrFnWrapper(); }},
            {"GetAsModifiedRowsStatement", [&] { statement.GetAsModifiedRowsStatement(); }},
            {"GetAsProcedureCall", [&] { statement.GetAsProcedureCall(); }},
            {"GetAsQuery", [&] { statement.GetAsQuery(); }},
            {"GetAsRowCountStatement", [&] { statement.GetAsRowCountStatement(); }},
            {"GetAsTable", [&] { relation.GetAsTable(); }},
            {"GetAsUpdatableRelationalExpr", [&] { relation.GetAsUpdatableRelationalExpr(); }},
            {"GetAsJoin", [&] { relation.GetAsJoin(); }},
            {"GetColumn", [&] { relation.GetColumn(0); }},
            {"GetColumns", [&] { relation.GetColumns(); }},
            {"GetRowLimit", [&] { ETRelationalExpr::Context().GetRowLimit(); }},
        };
        for (const auto& c : cases)
        {
            std::vector<std::string> parameters = ParametersOf<QRInvalidOperationException>(c.second);
            ASSERT_EQ(3u, parameters.size()) << c.first;
            EXPECT_EQ(c.first, parameters[0]);
            // The relational base's refusals are thrown from its own file.
            const bool relational = (c.first == "GetAsTable") || (c.first == "GetAsUpdatableRelationalExpr") ||
                                    (c.first == "GetAsJoin") || (c.first == "GetColumn") ||
                                    (c.first == "GetColumns") || (c.first == "GetRowLimit");
            EXPECT_NE(std::string::npos, parameters[1].find(relational ? "ETRelationalExpr.cpp" : "ETNode.cpp"))
                << c.first;
        }

        EXPECT_EQ(1u, statement.GetChildCount());
        EXPECT_TRUE(relation.IsRelationalExpr());
        EXPECT_FALSE(relation.IsValueExpr());
        EXPECT_TRUE(value.IsValueExpr());
        EXPECT_FALSE(statement.IsRelationalExpr() || statement.IsValueExpr());
        EXPECT_TRUE(relation.GetDataNeeded(3));
        EXPECT_FALSE(value.MarkCell());
        EXPECT_EQ(7u, ETRelationalExpr::Context(7).GetRowLimit());
    }

    TEST(ETNodeTest, SharedValueNodesGoWithTheirLastReference)
    {
        int deletions = 0;
        {
            Support::SharedPtr<ETValueExpr> first(new CountedValue(&deletions));
            EXPECT_EQ(1u, static_cast<CountedValue*>(first.Get())->GetRefCount());
            {
                Support::SharedPtr<ETValueExpr> second = first;
                EXPECT_EQ(2u, second->GetRefCount());
            }
            EXPECT_EQ(0, deletions);
        }
        EXPECT_EQ(1, deletions);
    }

    TEST(ETRelationalExprTest, MovesTellEachRegisteredListenerOnce)
    {
        RelationStub relation;
        relation.m_rowsLeft = 1;
        ETCacheInvalidationListener listener;
        ETCacheInvalidationListener other;

        EXPECT_TRUE(relation.Move(ETMoveRequest()));
        EXPECT_FALSE(listener.IsInvalid()) << "not registered yet";

        relation.RegisterCacheInvalidationListener(&listener);
        relation.RegisterCacheInvalidationListener(&listener);
        relation.RegisterCacheInvalidationListener(&other);
        EXPECT_THROW(relation.RegisterCacheInvalidationListener(nullptr), QRInvalidArgumentException);

        // Past the last row the move still tells the listeners.
        EXPECT_FALSE(relation.Move(ETMoveRequest()));
        EXPECT_TRUE(listener.IsInvalid());
        EXPECT_TRUE(other.IsInvalid());
    }

    TEST(ETRelationalExprTest, MarkingReachesRelationsBelowOtherNodesOnlyOnce)
    {
        // root -> statement -> deep relation: the walk goes through children
        // that are not relational.
        RelationStub deep;
        class StatementWithChild : public StubStatement
        {
        public:
            ETNode* GetChild(quarn_size_t) const override { return m_child; }
            ETNode* m_child = nullptr;
        } statementNode;
        statementNode.m_child = &deep;
        RelationStub sibling;
        RelationStub root;
        root.m_children = {&statementNode, &sibling};

        root.MarkSubtree();
        EXPECT_TRUE(root.IsMarked());
        EXPECT_TRUE(sibling.IsMarked());
        EXPECT_TRUE(deep.IsMarked());

        // A marked node does not walk again.
        RelationStub late;
        root.m_children.push_back(&late);
        root.MarkSubtree();
        EXPECT_FALSE(late.IsMarked());
    }

    TEST(ETRelationalExprTest, BookmarkPreparationReachesRelationalChildrenInOrder)
    {
        std::vector<int> order;
        class CountingRelation : public RelationStub
        {
        public:
            CountingRelation(std::vector<int>* io_order, int in_tag) : m_order(io_order), m_tag(in_tag) {}
            void TryDisableCaching() override
            {
                m_order->push_back(m_tag);
                RelationStub::TryDisableCaching();
            }
            std::vector<int>* m_order;
            int m_tag;
        };
        CountingRelation grandchild(&order, 3);
        CountingRelation left(&order, 1);
        left.m_children = {&grandchild};
        CountingRelation right(&order, 2);
        int deletions = 0;
        CountedValue value(&deletions);
        RelationStub root;
        root.m_children = {&left, &value, &right};
        root.TryDisableCaching();
        EXPECT_EQ((std::vector<int>{1, 3, 2}), order) << "pre-order, value children skipped";

        RelationStub leaf;
        leaf.TryDisableCaching();
        EXPECT_FALSE(leaf.IsJoin());
        EXPECT_FALSE(leaf.IsUpdatableRelationalExpr());
        EXPECT_FALSE(leaf.IsMarked());
    }

    TEST(ETRelationalExprTest, DeletingThroughTheBookmarkInterfaceDestroysTheNodeOnce)
    {
        static int s_destroyed = 0;
        class Tracked : public RelationStub
        {
        public:
            ~Tracked() override { ++s_destroyed; }
        };
        ETBookmarkable* bookmarks = new Tracked();
        delete bookmarks;
        EXPECT_EQ(1, s_destroyed);
    }
}
}
