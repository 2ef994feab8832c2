// The result factory's frame: which statements get a factory, the
// parameter-array switches, the needed-column marks, and the execution-tree
// walk, text and "ETree.log" dump.
#include "../../DSI/MessageTestSupport.h"
#include "../AETree/AETreeTestSupport.h"
#include "../ETree/ETreeTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/ETree/ETTreeWalker.h"

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::FakeContext;
    using QuarnAETreeTest::FakeTable;
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;

    // The raw pointer goes straight into a SharedPtr, so the context belongs to that pointer from
    // here on and the caller must not delete it. The two null arguments leave the executor with
    // nothing but the context to work from.
    class FrameExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit FrameExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    /// An algebraic statement that calls one chosen Visit with itself.
    class FrameVisitingStatement : public AEStatement
    {
    public:
        explicit FrameVisitingStatement(std::function<void(AENodeVisitor&, AEStatement*)> in_visit) :
            m_visit(std::move(in_visit))
        {
        }
        // Hands the visitor to the stored callable along with this node, so the test case, not the
        // node's own type, decides which Visit runs.
        void AcceptVisitor(AENodeVisitor& in_visitor) override { m_visit(in_visitor, this); }
        FrameVisitingStatement* Clone() const override { return new FrameVisitingStatement(m_visit); }
        // The reported type stays the same whichever Visit the callable makes, so it says nothing
        // about the statement kind being imitated.
        AENodeType GetNodeType() const override { return AE_NT_STMT_QUERY; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"FrameVisitingStatement"); }
        quarn_uint32 GetChildCount() const override { return 0; }
        const AENode* GetChild(quarn_uint32) const override { return nullptr; }
        AENode* GetChild(quarn_uint32) override { return nullptr; }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return DSI::ExecutedSQLInfo::GetEmpty(); }

    private:
        // Copied by Clone, so a clone makes the same Visit but passes itself, not the original, as
        // the statement.
        std::function<void(AENodeVisitor&, AEStatement*)> m_visit;
    };

    template <typename Node>
    Node* FrameAs(AEStatement* in_statement)
    {
        return reinterpret_cast<Node*>(in_statement);
    }

    /// Opens the frame's services to the tests.
    class FrameFactory : public ETResultFactory
    {
    public:
        // With these two flags the factory must answer true to AggregatesResultSets and false to
        // AggregatesRowCounts; the needed-columns test checks both, so changing a flag here breaks
        // it.
        explicit FrameFactory(DSIExtExecutorContext* in_context) : ETResultFactory(in_context, false, true) {}

        // An empty pointer is enough because the tests only use the frame's services and never run
        // a statement through this factory.
        Support::AutoPtr<Execution> CreateStatementExecution(quarn_uint32, bool, DSIExtExecutionContext*) override
        {
            return {};
        }
        void MakeResults(Support::AutoPtr<Execution>, DSI::IParameterSetStatusSet*, DSI::DSIResults&) override {}

        using ETResultFactory::HasParameters;
        using ETResultFactory::IsDirectExecution;
        using ETResultFactory::LogETree;
        using ETResultFactory::SetDataNeededAll;
    };

    class ETResultFactoryFrameTest : public QuarnDsiTest::SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            SettingsFolderTest::SetUp();
            // LogPath has to be the per-test folder, since LogLines and the permission check look
            // for ETree.log there. LogLevel is 0 throughout, so the lines found by the last test
            // show that the tree dump does not depend on the general log level.
            UseSettings("LogPath=" + m_dir + "/\nLogLevel=0\n");
        }

        // Returns the whole file, one entry per line without line ends. A file that does not exist
        // reads as no lines, so an empty result covers both "never created" and "created but
        // empty".
        std::vector<std::string> LogLines()
        {
            std::ifstream in(m_dir + "/ETree.log");
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
            {
                lines.push_back(line);
            }
            return lines;
        }

        TypeFactoryGuard m_factory;
        // Kept as a plain pointer so tests can change properties after construction, while
        // m_executor holds the owning pointer. It must stay declared before m_executor, whose
        // initializer reads it; members are initialized in declaration order.
        FakeContext* m_context = new FakeContext();
        FrameExecutorContext m_executor{m_context};
    };

    TEST_F(ETResultFactoryFrameTest, RefusedStatementKindsNameTheirVisit)
    {
        using Visit = std::function<void(AENodeVisitor&, AEStatement*)>;
        // Each entry pairs the operation name expected in the refusal with the call that should
        // provoke it.
        const std::pair<const char*, Visit> refused[] = {
            {"VisitAlterTable", [](AENodeVisitor& v, AEStatement* s) { v.VisitAlterTable(FrameAs<AEAlterTable>(s)); }},
            {"VisitCreateView", [](AENodeVisitor& v, AEStatement* s) { v.VisitCreateView(FrameAs<AECreateView>(s)); }},
            {"VisitDropView", [](AENodeVisitor& v, AEStatement* s) { v.VisitDropView(FrameAs<AEDropView>(s)); }},
            {"VisitGrant", [](AENodeVisitor& v, AEStatement* s) { v.VisitGrant(FrameAs<AEGrant>(s)); }},
            {"VisitRevoke", [](AENodeVisitor& v, AEStatement* s) { v.VisitRevoke(FrameAs<AERevoke>(s)); }},
            {"VisitSetCatalog", [](AENodeVisitor& v, AEStatement* s) { v.VisitSetCatalog(FrameAs<AESetCatalog>(s)); }},
            {"VisitSetSchema", [](AENodeVisitor& v, AEStatement* s) { v.VisitSetSchema(FrameAs<AESetSchema>(s)); }},
            // Not a row-count statement: its downcast refuses.
            {"GetAsRowCountStatement", [](AENodeVisitor& v, AEStatement* s) { v.DefaultVisit(s); }},
        };
        for (const auto& [name, visit] : refused)
        {
            FrameVisitingStatement statement(visit);
            EXPECT_EQ(name, RefusedOperation([&] { ETResultFactoryHelper::CreateResultFactory(&statement, &m_executor); }));
        }
    }

    TEST_F(ETResultFactoryFrameTest, OnlyTheValueTwoAggregatesAParameterArray)
    {
        for (const quarn_int32 key : {DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS, DSI::DSI_CONN_PARAM_ARRAY_SELECTS})
        {
            // Must come before the loop below, which leaves the property set for this key.
            EXPECT_FALSE(m_executor.IsParameterArrayAggregated(key)) << "a connection without the property";
            // 1 and 3 sit on either side of 2, so a check for "non-zero" or "at least 2" would
            // fail here.
            for (const quarn_uint32 value : {1u, 2u, 3u})
            {
                m_context->SetNumber(key, value);
                EXPECT_EQ(2u == value, m_executor.IsParameterArrayAggregated(key)) << key << " " << value;
            }
        }
    }

    TEST_F(ETResultFactoryFrameTest, NeededColumnsAreThoseReadAndAllOfATableQueriedDirectly)
    {
        FrameFactory factory(&m_executor);
        EXPECT_FALSE(factory.HasParameters());
        EXPECT_FALSE(factory.IsDirectExecution()) << "a context without a data engine";
        EXPECT_TRUE(factory.AggregatesResultSets());
        EXPECT_FALSE(factory.AggregatesRowCounts());

        // SELECT t.b FROM t
        FakeTable* read = nullptr;
        // The tree owns the table; read is only a borrowed view for looking at the marks
        // afterwards.
        Support::AutoPtr<AERelationalExpr> t = TableRef({u"a", u"b", u"c"}, u"t", &read);
        // Taken before t is moved into the project below, after which t can no longer be asked for
        // its table.
        AETable* named = t->GetAsTable();
        Support::AutoPtr<AEValueList> select(new AEValueList());
        // Column numbers start at 0, so 1 is b, and only mark 1 may be set below.
        select->AddNode(Support::SharedPtr<AEValueExpr>(new AEColumn(named, 1)));
        AEQuery projected(Support::AutoPtr<AEQueryOperation>(new AEProject(std::move(t), std::move(select))));
        FrameFactory::SetDataNeededAll(&projected);
        EXPECT_FALSE(read->GetDataNeeded(0));
        EXPECT_TRUE(read->GetDataNeeded(1));
        EXPECT_FALSE(read->GetDataNeeded(2));

        // SELECT * FROM t, the table straight under the query.
        FakeTable* whole = nullptr;
        // With no project above the table, no column expression names a or b, yet both must be
        // marked because the rows go out whole.
        AEQuery direct(TableRef({u"a", u"b"}, u"t", &whole));
        FrameFactory::SetDataNeededAll(&direct);
        EXPECT_TRUE(whole->GetDataNeeded(0));
        EXPECT_TRUE(whole->GetDataNeeded(1));
    }

    TEST_F(ETResultFactoryFrameTest, TheWalkIsPreOrderWithDepthsAndEndsWithAnError)
    {
        RelationStub root;
        RelationStub a;
        RelationStub a1;
        RelationStub b;
        root.m_children = {&a, &b};
        a.m_children = {&a1};

        // The tree is root over a and b, with a1 under a. Pre-order therefore finishes a's subtree
        // before reaching b.
        ETTreeWalker walker(&root);
        std::vector<std::pair<ETNode*, quarn_uint32>> walked;
        while (walker.HasMore())
        {
            // The level belongs to the node GetNext is about to return, so it has to be read
            // first. After GetNext returns a, the level would already be a1's 2 instead of 1, and
            // after the last node the call is refused.
            const quarn_uint32 level = walker.GetNextLevel();
            walked.emplace_back(walker.GetNext(), level);
        }
        const std::vector<std::pair<ETNode*, quarn_uint32>> expected = {{&root, 0}, {&a, 1}, {&a1, 2}, {&b, 1}};
        EXPECT_EQ(expected, walked);
        // HasMore is now false, and both calls must refuse by name instead of returning a null
        // node or a stale level.
        EXPECT_EQ("GetNext", RefusedOperation([&] { walker.GetNext(); }));
        EXPECT_EQ("GetNextLevel", RefusedOperation([&] { walker.GetNextLevel(); }));
        EXPECT_THROW(ETTreeWalker(nullptr), QRInvalidArgumentException);

        EXPECT_EQ(4u, CountNodes(&root));
        // Counting starts at the node passed in and includes it, so a leaf gives 1.
        EXPECT_EQ(1u, CountNodes(&a1));
        EXPECT_EQ("RelationStub", PrintTree(&a1).GetAsAnsiString(Support::ENC_UTF8));
        // Four spaces per depth, so a1 at depth 2 gets eight, with line breaks between nodes and
        // none after the last.
        EXPECT_EQ("RelationStub\n    RelationStub\n        RelationStub\n    RelationStub",
                  PrintTree(&root).GetAsAnsiString(Support::ENC_UTF8));
    }

    TEST_F(ETResultFactoryFrameTest, OnlyAnUpperCaseYWritesTheTreeToAnOwnerOnlyLog)
    {
        RelationStub root;
        RelationStub child;
        root.m_children = {&child};
        FrameFactory factory(&m_executor);

        // The lower-case value goes first, while the log is still untouched, so any line found
        // could only come from this call.
        m_context->SetEngineText(DSIEXT_DATAENGINE_LOG_EXECUTION_TREE, u"y");
        factory.LogETree(&root);
        EXPECT_TRUE(LogLines().empty());

        m_context->SetEngineText(DSIEXT_DATAENGINE_LOG_EXECUTION_TREE, u"Y");
        factory.LogETree(&root);
        // Logging the child by itself makes it the root of its own block, at depth 0 and without
        // indent.
        factory.LogETree(&child);
        const std::vector<std::string> lines = LogLines();
        // The first call writes a header and two nodes, the second a header and one node: 3 + 2 =
        // 5. This also shows that the second call appends instead of overwriting.
        ASSERT_EQ(5u, lines.size());
        const std::string header = "ETree ==========================================================";
        EXPECT_NE(std::string::npos, lines[0].find("ETResult")) << lines[0];
        // Only the end of the line is compared exactly, because the logger puts its own prefix
        // before the header text.
        EXPECT_EQ(header, lines[0].substr(lines[0].size() - header.size()));
        char address[64];
        // Unlike the PrintTree text, log lines carry the node's address, so the expected suffix is
        // built at run time from the same pointer.
        std::snprintf(address, sizeof(address), " (Node=%p)", static_cast<void*>(&child));
        EXPECT_EQ("    RelationStub" + std::string(address), lines[2]) << "a bare line, indented by depth";
        EXPECT_NE(std::string::npos, lines[3].find(header)) << "one block per call";
        EXPECT_EQ("RelationStub" + std::string(address), lines[4]);

        struct stat info{};
        ASSERT_EQ(0, ::stat((m_dir + "/ETree.log").c_str(), &info));
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group or others. A file created with a common default such as 0644
        // would fail.
        EXPECT_EQ(0600u, info.st_mode & 0777u);
    }
}
}
