// The optimizer driver: which steps run under data-engine properties 2, 3 and
// 4, the dumps each bit writes, passdown with and without a factory, the
// PIVOT rewrite and the caching marks.
#include "../../DSI/MessageTestSupport.h"
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AutoPtr.h"

#include <filesystem>
#include <fstream>

using namespace QuarnAEOptimizerTest;

namespace
{
    /// A statement context whose data-engine properties the test sets.
    class PropertyContext : public DSIExtDataEngineContext
    {
    public:
        // Returns the stored attribute, or null for a key no test has set. The map keeps
        // ownership, so the pointer is good only until that key is set again or the context goes
        // away.
        const Support::AttributeData* GetProperty(quarn_int32 in_key) const override
        {
            auto found = m_values.find(in_key);
            return (m_values.end() == found) ? nullptr : found->second.Get();
        }

        // Setting a key again replaces the earlier value. The case loops rely on this to switch a
        // property between runs on the same context.
        void SetText(quarn_int32 in_key, const char16_t* in_value)
        {
            m_values[in_key].Reset(Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_value)));
        }

        void SetNumber(quarn_int32 in_key, quarn_uint32 in_value)
        {
            m_values[in_key].Reset(Support::AttributeData::MakeNewUInt32AttributeData(in_value));
        }

    private:
        // Owns the attributes, one per property key. GetProperty hands out plain pointers into
        // this map.
        std::map<quarn_int32, Quarn::Support::AutoPtr<Support::AttributeData>> m_values;
    };

    class TestExecutorContext : public DSIExtExecutorContext
    {
    public:
        // Wraps the raw context in a SharedPtr, so the executor takes ownership: pass a context
        // made with new and do not delete it. The two null arguments leave the executor's other
        // constructor inputs empty.
        explicit TestExecutorContext(PropertyContext* in_context)
            : DSIExtExecutorContext(SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
        ~TestExecutorContext() override = default;
    };

    // Runs the optimizer with its log directed to a folder of its own, so a test can read back the
    // log and the graph files that a run left behind.
    class QuarnOptimizerTest : public QuarnDsiTest::SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            SettingsFolderTest::SetUp();
            // The log path is m_dir, the folder Headers() and DotFiles() look in. LogLevel stays 0
            // throughout, so the dumps the tests expect come from the property bits and not from
            // this level.
            UseSettings("LogPath=" + m_dir + "/\nLogLevel=0\n");
            m_properties = new PropertyContext();
            // The executor owns the context from here on. m_properties stays as a plain pointer to
            // it, so that tests can still change properties after construction.
            m_executor = Quarn::Support::MakeAutoPtr<TestExecutorContext>(m_properties);
            // Starting point for the tests: no caching, rewriting on, no dumps. A test then
            // changes just the properties it is about.
            m_properties->SetText(DSIEXT_DATAENGINE_TABLE_CACHING, u"N");
            m_properties->SetText(DSIEXT_DATAENGINE_OPTIMIZE, u"Y");
            m_properties->SetNumber(DSIEXT_DATAENGINE_DEBUG_DUMPS, 0);
        }

        // Builds a new optimizer for every call, so property values and the factory set just
        // before the call apply to it. The number of parameter sets is passed through; the
        // passdown test sees it arrive at the factory.
        void Optimize(AENode* io_node, quarn_uint32 in_parameterSets = 1)
        {
            AEQuarnOptimizer(m_executor.Get(), in_parameterSets).Optimize(io_node);
        }

        /// The dump headers "AETree.log" holds, in order, with their rule lengths.
        std::vector<std::string> Headers()
        {
            // If the log does not exist the stream fails to open, the loop body never runs and the
            // result is an empty list.
            std::ifstream in(m_dir + "/AETree.log");
            std::vector<std::string> headers;
            const std::string marker = "AEQuarnOptimizer::Optimize: ";
            for (std::string line; std::getline(in, line);)
            {
                // The tree text between the headers does not contain the marker and is skipped.
                const size_t at = line.find(marker);
                if (std::string::npos != at)
                {
                    const std::string header = line.substr(at + marker.size());
                    // Splits the header at its first '=' and replaces the rule with its length.
                    // "Post-ReOrder " followed by 58 '=' characters becomes "Post-ReOrder 58",
                    // which keeps the expected lists short and still checks the rule.
                    const size_t rule = header.find('=');
                    headers.push_back(header.substr(0, rule) + std::to_string(header.size() - rule));
                }
            }
            return headers;
        }

        // Collects bare file names in a set, because directory iteration has no fixed order.
        // Folders below m_dir are not searched.
        std::set<std::string> DotFiles()
        {
            std::set<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            {
                if (".dot" == entry.path().extension())
                {
                    files.insert(entry.path().filename().string());
                }
            }
            return files;
        }

        QuarnAETreeTest::TypeFactoryGuard m_types;
        // Owned by m_executor through its shared pointer, so it must not be used once m_executor
        // is reset.
        PropertyContext* m_properties = nullptr;
        Quarn::Support::AutoPtr<TestExecutorContext> m_executor;
    };

    // Runs one table of cases through the same executor, each from an empty log and no graph
    // files, then checks separately that nothing is logged without bits and that the log grows
    // across runs.
    TEST_F(QuarnOptimizerTest, EachDumpBitWritesItsStepAndTheGraphBitAddsFiles)
    {
        struct DumpCase
        {
            quarn_uint32 m_bits;
            // Value for the OPTIMIZE property. The cases show that only an upper-case "Y" lets the
            // De Morgan step run; "y" behaves like "N".
            const char16_t* m_rewrite;
            // True optimizes a query, false a DROP TABLE statement, which gets none of the query
            // steps.
            bool m_query;
            bool m_factory;
            // Expected headers in the order the steps run, so the order is checked as well as the
            // presence.
            std::vector<std::string> m_headers;
            std::set<std::string> m_files;
        };
        const std::string transformations = "Post-Transformations 55";
        // The closing transformations dump appears in every case, even for 0x20 alone, where it
        // also gets its graph file. 0x46 on a DROP TABLE writes nothing else although a factory is
        // set. 0x7E is 0x40 + 0x20 + 0x10 + 0x08 + 0x04 + 0x02; on a query with a factory it gives
        // all six headers and, through 0x20, six files.
        const std::vector<DumpCase> cases = {
            {0x20, u"Y", true, false, {transformations}, {"AETreePostTransformations.dot"}},
            {0x10, u"Y", true, false, {"Post-DeMorgan's 58", transformations}, {}},
            {0x10, u"N", true, false, {transformations}, {}},
            {0x10, u"y", true, false, {transformations}, {}},
            {0x46, u"Y", false, true, {transformations}, {}},
            {0x7E, u"Y", true, true,
             {"Post-DeMorgan's 58", "Post-ReOrder 58", "Post-Optimize 58", "Post-Simplify 58", "Post-Passdown 58", transformations},
             {"AETreePostDeMorgan.dot", "AETreePostReOrder.dot", "AETreePostOptimize.dot", "AETreePostSimplify.dot",
              "AETreePostPassdown.dot", "AETreePostTransformations.dot"}},
            {0x08, u"N", true, false, {transformations}, {}},
        };
        for (const DumpCase& c : cases)
        {
            // Runs append to the log, so the previous case's headers would otherwise be counted
            // again.
            std::filesystem::remove(m_dir + "/AETree.log");
            // DotFiles() returns a finished set, so deleting the files here does not disturb a
            // directory iteration that is still going on.
            for (const std::string& file : DotFiles())
            {
                std::filesystem::remove(m_dir + "/" + file);
            }
            m_properties->SetNumber(DSIEXT_DATAENGINE_DEBUG_DUMPS, c.m_bits);
            m_properties->SetText(DSIEXT_DATAENGINE_OPTIMIZE, c.m_rewrite);
            FakeFactory factory;
            // The executor gets a plain pointer to a factory that lives for this pass only. The
            // next pass sets it again before optimizing, and the last case sets null, so no
            // pointer to a dead factory is used after the loop.
            m_executor->SetOperationHandlerFactory(c.m_factory ? &factory : nullptr);
            AEQuery query(Table({u"a"}));
            AEDropTable drop(quarn_wstring(u"c"), quarn_wstring(u"s"), quarn_wstring(u"t"));
            // The cast gives both branches the type AENode*. The conditional operator finds no
            // common type for two unrelated statement pointers by itself.
            Optimize(c.m_query ? static_cast<AENode*>(&query) : &drop);
            // The bits are printed in decimal when a check fails: 0x46 shows up as 70.
            EXPECT_EQ(c.m_headers, Headers()) << c.m_bits;
            EXPECT_EQ(c.m_files, DotFiles()) << c.m_bits;
        }

        // Without bits there is no log file at all; two runs append two sets.
        std::filesystem::remove(m_dir + "/AETree.log");
        m_properties->SetNumber(DSIEXT_DATAENGINE_DEBUG_DUMPS, 0);
        AEQuery query(Table({u"a"}));
        Optimize(&query);
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/AETree.log"));
        m_properties->SetNumber(DSIEXT_DATAENGINE_DEBUG_DUMPS, 0x08);
        // The rewrite switch is still "N" from the last case, so each of the two runs below adds
        // the transformations header and nothing else.
        m_executor->SetOperationHandlerFactory(nullptr);
        Optimize(&query);
        Optimize(&query);
        EXPECT_EQ(std::vector<std::string>({transformations, transformations}), Headers());
    }

    // Switches rewriting off and still expects the filter to reach the factory, since passdown
    // depends on the factory being there and not on that switch.
    TEST_F(QuarnOptimizerTest, PassdownRunsOnlyWithAFactoryWhateverTheRewriteSwitch)
    {
        FakeFactory factory;
        factory.m_filter = true;
        // The fake filter accepts the complete condition. Nothing is left for the selection to do,
        // so the filtered table replaces it.
        factory.m_filterPlan.m_takesWhole = true;
        m_executor->SetOperationHandlerFactory(&factory);
        m_properties->SetText(DSIEXT_DATAENGINE_OPTIMIZE, u"N");
        AEQuery query(AutoPtr<AEQueryOperation>(new AESelect(Table({u"a", u"b"}), Condition(1))));
        Optimize(&query, 3);
        // The number of parameter sets must be the first thing logged, ahead of the filter
        // handler's entries.
        EXPECT_EQ("sets 3", factory.m_log.front());
        EXPECT_EQ("filtered", TableName(query.GetOperand()));
        // Swapping the operand must also set the new table's parent, or later walks up the tree
        // would break.
        EXPECT_EQ(&query, query.GetOperand()->GetParent());
    }

    // Checks which join operand is marked for repeated scanning: the right one for an inner join,
    // the left one for a right outer join. As with the rewrite switch, a lower-case "y" does not
    // count.
    TEST_F(QuarnOptimizerTest, CachingMarksFollowPropertyTwo)
    {
        struct CacheCase
        {
            const char16_t* m_value;
            AEJoinType m_kind;
            bool m_leftMarked;
            bool m_rightMarked;
        };
        for (const CacheCase& c : {CacheCase{u"Y", AE_INNER_JOIN, false, true}, CacheCase{u"Y", AE_RIGHT_OUTER_JOIN, true, false},
                                   CacheCase{u"N", AE_INNER_JOIN, false, false}, CacheCase{u"y", AE_INNER_JOIN, false, false}})
        {
            m_properties->SetText(DSIEXT_DATAENGINE_TABLE_CACHING, c.m_value);
            AutoPtr<AERelationalExpr> left = Table({u"a"}, u"l");
            AutoPtr<AERelationalExpr> right = Table({u"b"}, u"r");
            // Plain pointers are taken before the operands move into the join. The query then owns
            // the nodes, and as no factory is set here, no table is replaced and the pointers stay
            // good.
            AERelationalExpr* l = left.Get();
            AERelationalExpr* r = right.Get();
            AEQuery query(AutoPtr<AEQueryOperation>(new AEJoin(c.m_kind, std::move(left), std::move(right), Condition(1))));
            Optimize(&query);
            EXPECT_EQ(c.m_leftMarked, l->IsRepeatedlyScanned());
            EXPECT_EQ(c.m_rightMarked, r->IsRepeatedlyScanned());
        }
    }

    // Builds PIVOT trees by hand, together with the parse nodes they refer to. It needs no
    // settings folder because its test writes no dumps.
    class QuarnOptimizerPivotTest : public QuarnAEBuilderTest::BuilderFixture
    {
    protected:
        /// SUM(b) FOR a IN (1 AS one) over the input, grouped by what is left.
        AutoPtr<AERelationalExpr> Pivot(AutoPtr<AERelationalExpr> in_input, const char16_t* in_name)
        {
            // Taken before in_input is moved into the pivot; the columns built below point to this
            // node, which keeps its address.
            AENamedRelationalExpr* input = in_input->GetAsNamedRelationalExpr();
            SharedPtr<AEQueryScope> scope = TopScope();
            scope->SetCurrentClause(AE_QS_PIVOT);
            AutoPtr<AEValueList> measures(new AEValueList());
            measures->AddNode(SharedPtr<AEValueExpr>(
                new AEAggrFunction(QR_FUNCT_SUM, QR_SQ_ALL, SharedPtr<AEValueExpr>(new AEColumn(input, 1)), nullptr)));
            // The IN list holds the single value 1. Over sales(a, b, c) the measure uses b and the
            // FOR clause uses a, which leaves c to group by.
            SharedPtr<AEValueList> values(new AEValueList());
            values->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_DECNUM, quarn_wstring(u"1"), false, false)));
            // Parse nodes that mirror the IN entry: an entry node, in it a list of values, in that
            // the literal 1. They sit beside the tree's own value list, so both must describe the
            // same entry.
            auto* entryNode = new PSNonTerminalParseNode(PS_NT_COLUMN_ALIAS_LIST);
            auto* valueNodes = new PSNonTerminalParseNode(PS_NT_COLUMN_ALIAS_LIST);
            entryNode->AddChild(valueNodes);
            m_parseNodes.emplace_back(new PSLiteralParseNode(quarn_wstring(u"1"), PS_LITERAL_DECNUM));
            valueNodes->AddChild(m_parseNodes.back().Get());
            m_parseNodes.emplace_back(valueNodes);
            m_parseNodes.emplace_back(entryNode);
            SharedPtr<AEPivotColumn> entry(new AEPivotColumn(values));
            entry->SetName(quarn_wstring(in_name));
            AutoPtr<AEPivotColumnList> entries(new AEPivotColumnList());
            entries->AddNode(entry);
            // The same name serves as the pivot column's name and as the pivot's correlation name.
            // The test later tells the two levels apart by it.
            return AutoPtr<AERelationalExpr>(new AEPivot(scope, std::move(in_input), std::move(measures), Columns(input, {0}),
                                                         std::move(entries), {entryNode}, quarn_wstring(in_name)));
        }

        QuarnAETreeTest::TypeFactoryGuard m_types;
        // Owns the parse nodes. The pivot gets plain pointers to them, so they live in the fixture
        // and outlast every tree a test builds.
        std::vector<Quarn::Support::AutoPtr<PSParseNode>> m_parseNodes;
    };

    TEST_F(QuarnOptimizerPivotTest, EveryPivotIsRewrittenWithoutAFactoryNestedOnesFirst)
    {
        // (sales PIVOT ...) PIVOT ...: the outer one reads the inner one's columns.
        AutoPtr<AERelationalExpr> inner = Pivot(Table({u"a", u"b", u"c"}, u"sales"), u"inner");
        AutoPtr<AERelationalExpr> outer = Pivot(std::move(inner), u"outer");
        AEQuery query(std::move(outer));
        auto* properties = new PropertyContext();
        // The rewrite and dump properties stay unset, so GetProperty returns null for them. The
        // PIVOT rewrite is expected regardless.
        properties->SetText(DSIEXT_DATAENGINE_TABLE_CACHING, u"N");
        TestExecutorContext executor(properties);
        AEQuarnOptimizer(&executor, 1).Optimize(&query);

        // Walks the complete tree, since a pivot missed at the inner level would not show at the
        // root.
        for (AETreeWalker walker(&query); walker.HasMore();)
        {
            EXPECT_NE(AE_NT_RX_PIVOT, walker.GetNext()->GetNodeType());
        }
        ASSERT_EQ(AE_NT_RX_SUBQUERY, query.GetOperand()->GetNodeType());
        AESubQuery* top = static_cast<AERelationalExpr*>(query.GetOperand())->GetAsSubQuery();
        EXPECT_EQ("outer", Narrow(top->GetCorrelationName()));
        // Each pivot becomes a named sub-query over an aggregate. Below the outer aggregate must
        // stand the inner pivot's sub-query, already converted.
        AERelationalExpr* source = top->GetOperand()->GetAsAggregate()->GetOperand();
        ASSERT_EQ(AE_NT_RX_SUBQUERY, source->GetNodeType());
        EXPECT_EQ("inner", Narrow(source->GetAsSubQuery()->GetCorrelationName()));
    }
}
