// The statement materializer: dispatch by statement kind, refused kinds, and
// the executor context's record of the statement being materialized.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"

#include <functional>

#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Materializer/ETStatementMaterializer.h"

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;

    // Adds nothing to the base but a public default constructor, so StackExecutorContext can
    // create one with a plain new.
    class BareEngineContext : public DSIExtDataEngineContext
    {
    public:
        BareEngineContext() = default;
    };

    // An executor context that can be a plain fixture member: it needs no arguments and makes the
    // engine context it depends on itself.
    class StackExecutorContext : public DSIExtExecutorContext
    {
    public:
        // The engine context goes straight from new into the shared pointer, which owns it from
        // then on, so nothing here deletes it.
        StackExecutorContext() :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(new BareEngineContext()), nullptr, nullptr)
        {
        }
        ~StackExecutorContext() override = default;
    };

    // The smallest result MaterializeQuery can hand back: a leaf with no children whose node type
    // is what the first test checks.
    class QueryStatement : public ETStatement
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitQuery(this); }
        ETNodeType GetNodeType() const override { return ET_NT_QUERY; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"QueryStatement"); }
        ETQuery* GetAsQuery() override { return reinterpret_cast<ETQuery*>(this); }
    };

    /// An algebraic statement that calls one chosen Visit with itself.
    class VisitingStatement : public AEStatement
    {
    public:
        // The function is kept, not just called once, because both AcceptVisitor and Clone need it
        // later.
        explicit VisitingStatement(std::function<void(AENodeVisitor&, AEStatement*)> in_visit) :
            m_visit(std::move(in_visit))
        {
        }
        // The stored function alone decides which visit is reached. GetNodeType answers
        // AE_NT_STMT_QUERY for every instance, so one class can play a merge, a grant or a node
        // that goes to DefaultVisit.
        void AcceptVisitor(AENodeVisitor& in_visitor) override { m_visit(in_visitor, this); }
        // The copy carries the same function and so makes the same visit; the caller owns it.
        VisitingStatement* Clone() const override { return new VisitingStatement(m_visit); }
        AENodeType GetNodeType() const override { return AE_NT_STMT_QUERY; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"VisitingStatement"); }
        // Must agree with the two GetChild overloads below, which answer null for any index.
        quarn_uint32 GetChildCount() const override { return 0; }
        const AENode* GetChild(quarn_uint32) const override { return nullptr; }
        AENode* GetChild(quarn_uint32) override { return nullptr; }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return DSI::ExecutedSQLInfo::GetEmpty(); }

    private:
        std::function<void(AENodeVisitor&, AEStatement*)> m_visit;
    };

    /// Builds a query statement and records what the context held meanwhile.
    class QueryMaterializer : public ETMaterializer
    {
    public:
        explicit QueryMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

// The three macros stamp out one stub for each name in the lists expanded below. A stub returns an
// empty pointer, since only MaterializeQuery matters to these tests.
#define QUARN_TEST_BOOLEAN(Name, AEClass) \
    Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass*) override { return {}; }
// Relational hooks also receive the push-down container, which is why they need a macro of their
// own.
#define QUARN_TEST_RELATIONAL(Name, AEClass) \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass*, IPushDownContainer*) override { return {}; }
#define QUARN_TEST_VALUE(Name, AEClass) \
    Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass*) override { return {}; }
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_TEST_BOOLEAN)
        QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_TEST_RELATIONAL)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_TEST_VALUE)
#undef QUARN_TEST_BOOLEAN
#undef QUARN_TEST_RELATIONAL
#undef QUARN_TEST_VALUE
        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot*) override { return {}; }
        // Written by hand, like MaterializeUnpivot: it returns a relational expression but takes
        // no push-down container, so the relational macro's signature would not fit.
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure*) override { return {}; }
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause*) override { return {}; }

        // Reached from inside Materialize, so it can observe state that exists only while a
        // statement runs. The flags choose between failing, trying a nested statement and simply
        // succeeding.
        Support::AutoPtr<ETStatement> MaterializeQuery(AEQuery* in_node) override
        {
            // Read before anything can throw, and kept in a field because the context has dropped
            // its record by the time Materialize returns.
            m_recorded = GetExecutorContext()->GetCurrentlyMaterializingStatement();
            if (m_fail)
            {
                QR_THROW_INVALID_OPERATION("MaterializeQuery");
            }
            if (m_nested)
            {
                // A second statement inside the first is refused by the context.
                VisitingStatement nested([](AENodeVisitor&, AEStatement*) {});
                // Remembered before the nested attempt, so that the check below can tell whether
                // the attempt replaced the context.
                ETMaterializerContext* running = GetMaterializerContext();
                // The nested statement's visit does nothing, so the exception can only come from
                // starting it, not from materializing it.
                EXPECT_THROW(Materialize(&nested), QRInvalidArgumentException);
                // A refused start must neither clear nor overwrite the record; it still names the
                // outer query.
                EXPECT_EQ(in_node, GetExecutorContext()->GetCurrentlyMaterializingStatement());
                EXPECT_EQ(running, GetMaterializerContext()) << "the running statement keeps its context";
            }
            // Each statement gets a fresh context: one consumer, the root open alone.
            MemManagerConsumer consumer;
            GetMaterializerContext()->AddMemoryConsumer(&consumer);
            // One consumer was just added, so a fresh context gives 1. A context carried over from
            // an earlier statement would still hold that statement's consumer and give 2.
            m_consumersSeen = GetMaterializerContext()->BuildETreeMemManager()->GetRootScope()->GetConsumers().size();
            return Support::AutoPtr<ETStatement>(new QueryStatement());
        }

        // Written at the end of MaterializeQuery, so a call that throws leaves the previous count
        // in place.
        std::size_t m_consumersSeen = 0;
        AEStatement* m_recorded = nullptr;
        // Stays set until a test resets it, so every later query on the same materializer fails
        // too.
        bool m_fail = false;
        bool m_nested = false;
    };

    class ETStatementMaterializerTest : public ::testing::Test
    {
    protected:
        // Members are built in declaration order, so m_context exists before the materializer
        // receives its address, and it is destroyed after the materializer.
        ETStatementMaterializerTest() : m_materializer(&m_context) {}

        TypeFactoryGuard m_types;
        StackExecutorContext m_context;
        QueryMaterializer m_materializer;
    };

    TEST_F(ETStatementMaterializerTest, AQueryBecomesItsStatementWhileTheContextRecordsIt)
    {
        AEQuery query(TableRef({u"a"}));
        Support::AutoPtr<ETStatement> statement = m_materializer.Materialize(&query);
        ASSERT_FALSE(statement.IsNull());
        EXPECT_EQ(ET_NT_QUERY, statement->GetNodeType());
        EXPECT_EQ(&query, m_materializer.m_recorded);
        // The record lasts only as long as the call: set while MaterializeQuery ran, null once
        // Materialize has returned.
        EXPECT_EQ(nullptr, m_context.GetCurrentlyMaterializingStatement());

        EXPECT_EQ(1u, m_materializer.m_consumersSeen);
        EXPECT_FALSE(m_materializer.Materialize(&query).IsNull());
        EXPECT_EQ(1u, m_materializer.m_consumersSeen) << "the second statement has its own context";

        // The context moves to a second materializer and back.
        QueryMaterializer second(&m_context);
        // Materialize leaves its context with the materializer after it returns, so there is one
        // here to hand over.
        ETMaterializerContext* context = m_materializer.GetMaterializerContext();
        // Taking moves the context and does not copy it: the same pointer turns up in the taker
        // and the source is left with null.
        second.TakeMaterializerContext(m_materializer);
        EXPECT_EQ(context, second.GetMaterializerContext());
        EXPECT_EQ(nullptr, m_materializer.GetMaterializerContext());
        m_materializer.TakeMaterializerContext(second);
        EXPECT_EQ(context, m_materializer.GetMaterializerContext());
        // Taking from itself must change nothing. A take that cleared its source last would lose
        // the context here.
        m_materializer.TakeMaterializerContext(m_materializer);
        EXPECT_EQ(context, m_materializer.GetMaterializerContext());

        // A nested statement is refused and the outer record kept.
        m_materializer.m_nested = true;
        // The outer query still yields its statement, because the refusal of the inner one is
        // caught within MaterializeQuery.
        EXPECT_FALSE(m_materializer.Materialize(&query).IsNull());
        EXPECT_EQ(nullptr, m_context.GetCurrentlyMaterializingStatement());

        // A null materializer is refused at construction, a null statement only when Materialize
        // is called.
        EXPECT_THROW(ETStatementMaterializer(nullptr), QRInvalidArgumentException);
        ETStatementMaterializer materializer(&m_materializer);
        EXPECT_THROW(materializer.Materialize(nullptr), QRInvalidArgumentException);
    }

    TEST_F(ETStatementMaterializerTest, FailuresClearTheRecordSoTheNextStatementRuns)
    {
        AEQuery query(TableRef({u"a"}));
        m_materializer.m_fail = true;
        // The exception passes out through Materialize, and the name given to the throw identifies
        // which operation refused.
        EXPECT_EQ("MaterializeQuery", RefusedOperation([&] { m_materializer.Materialize(&query); }));
        // The record has to be cleared on the exception path as well as on a normal return.
        EXPECT_EQ(nullptr, m_context.GetCurrentlyMaterializingStatement());

        // A relational node in place of a statement is refused by the default visit.
        VisitingStatement notAStatement([](AENodeVisitor& v, AEStatement* s) { v.DefaultVisit(s); });
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { m_materializer.Materialize(&notAStatement); }));
        EXPECT_EQ(nullptr, m_context.GetCurrentlyMaterializingStatement());

        m_materializer.m_fail = false;
        // Same materializer and same context as the two failures. A record left behind would get
        // this query refused just as a nested statement is.
        EXPECT_FALSE(m_materializer.Materialize(&query).IsNull());
    }

    TEST_F(ETStatementMaterializerTest, StatementsWithoutAnExecutionFormAreRefusedNamingTheirVisit)
    {
        // The refusals read nothing of the node; the statement itself stands in.
        using Visit = std::function<void(AENodeVisitor&, AEStatement*)>;
        // Each entry pairs the name expected in the refusal with the visit that should cause it,
        // so a visit that fell through to DefaultVisit would show up as a wrong name.
        const std::vector<std::pair<std::string, Visit>> cases = {
            {"VisitAlterTable", [](AENodeVisitor& v, AEStatement* s) { v.VisitAlterTable(reinterpret_cast<AEAlterTable*>(s)); }},
            {"VisitCreateView", [](AENodeVisitor& v, AEStatement* s) { v.VisitCreateView(reinterpret_cast<AECreateView*>(s)); }},
            {"VisitDropView", [](AENodeVisitor& v, AEStatement* s) { v.VisitDropView(reinterpret_cast<AEDropView*>(s)); }},
            {"VisitGrant", [](AENodeVisitor& v, AEStatement* s) { v.VisitGrant(reinterpret_cast<AEGrant*>(s)); }},
            {"VisitMerge", [](AENodeVisitor& v, AEStatement* s) { v.VisitMerge(reinterpret_cast<AEMerge*>(s)); }},
            {"VisitRevoke", [](AENodeVisitor& v, AEStatement* s) { v.VisitRevoke(reinterpret_cast<AERevoke*>(s)); }},
            {"VisitSetCatalog", [](AENodeVisitor& v, AEStatement* s) { v.VisitSetCatalog(reinterpret_cast<AESetCatalog*>(s)); }},
            {"VisitSetSchema", [](AENodeVisitor& v, AEStatement* s) { v.VisitSetSchema(reinterpret_cast<AESetSchema*>(s)); }},
        };
        for (const auto& c : cases)
        {
            VisitingStatement statement(c.second);
            EXPECT_EQ(c.first, RefusedOperation([&] { m_materializer.Materialize(&statement); }));
            // All cases share one context, so a record that survived one refusal would disturb the
            // next case.
            EXPECT_EQ(nullptr, m_context.GetCurrentlyMaterializingStatement()) << c.first;
        }
    }
}
}
