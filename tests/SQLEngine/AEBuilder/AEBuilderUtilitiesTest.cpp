// Top-N sorts over sorted queries and columns from column definitions.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "Support/AutoPtr.h"

#include <sqlext.h>

namespace BuilderUtilitiesTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    // Feeds parse trees to BuildTopNSortNode, CreateColumn and AERowValueListBuilder and checks
    // what they build. Most trees come from SQL text: Collect and Find pick the wanted node out of
    // the statement, and that node goes to the builder together with a top-level scope. The top-N
    // cases read the finished sort back as text. The column cases swap in an engine whose column
    // factory records its arguments; the records live in that engine and are written through a
    // borrowed pointer.
    void Collect(PSParseNode* in_node, PSNonTerminalType in_type, std::vector<PSParseNode*>& out_found)
    {
        // Null children and leaves end the descent here, because the non-terminal type and the
        // children below are read from parent nodes alone.
        if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
        {
            return;
        }
        if (in_type == in_node->GetNonTerminalType())
        {
            // A match closes its branch, so a node of the same type nested inside it is not
            // reported. Matches come out in text order, left to right.
            out_found.push_back(in_node);
            return;
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            Collect(in_node->GetChild(i), in_type, out_found);
        }
    }

    // Returns the first match in pre-order, or null when there is none.
    PSParseNode* Find(PSParseNode* in_node, PSNonTerminalType in_type)
    {
        std::vector<PSParseNode*> found;
        Collect(in_node, in_type, found);
        return found.empty() ? nullptr : found[0];
    }

    // The cast is unchecked, so in_value must be null or a literal. A null value reads "none",
    // which is how a sort without a skip shows up in "none 5".
    std::string LiteralText(const SharedPtr<AEValueExpr>& in_value)
    {
        if (in_value.IsNull())
        {
            return "none";
        }
        return Narrow(static_cast<AELiteral*>(in_value.Get())->GetLiteralValue());
    }

    /// What reached the column factory.
    struct FactoryCall
    {
        std::string m_column;
        std::string m_type;
        std::vector<std::string> m_parameters;
        quarn_int32 m_nullable = -1;
    };

    // Notes the arguments of each column request and returns an empty pointer, so no column is
    // made and the tests look at the records instead of the result.
    class RecordingFactory : public DSIExtColumnFactory
    {
    public:
        // out_calls is borrowed and must outlive the factory.
        RecordingFactory(DSIExtDataSource* in_engine, std::vector<FactoryCall>* out_calls)
            : DSIExtColumnFactory(in_engine), m_calls(out_calls)
        {
        }

        AutoPtr<DSI::DSIResultSetColumn> CreateColumn(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                                      const quarn_wstring& in_table, const quarn_wstring& in_column,
                                                      const quarn_wstring& in_typeName,
                                                      const std::vector<quarn_wstring>& in_typeParameters,
                                                      quarn_int32 in_nullable) override
        {
            // Column definitions name no table, so all three qualifiers have to arrive empty. A
            // failed expectation still lets the call be recorded.
            EXPECT_TRUE(0 == in_catalog.GetLength() && 0 == in_schema.GetLength() && 0 == in_table.GetLength());
            FactoryCall call{Narrow(in_column), Narrow(in_typeName), {}, in_nullable};
            for (const quarn_wstring& parameter : in_typeParameters)
            {
                call.m_parameters.push_back(Narrow(parameter));
            }
            m_calls->push_back(call);
            return {};
        }

    private:
        std::vector<FactoryCall>* m_calls;
    };

    class RecordingServices : public DSIExtEngineServices
    {
    public:
        RecordingServices(DSI::IConnection* in_connection, std::vector<FactoryCall>* out_calls)
            : DSIExtEngineServices(in_connection), m_calls(out_calls)
        {
        }

        using DSIExtEngineServices::CreateColumnFactory;
        // Installs the recording factory in the inherited m_columnFactory instead of returning it.
        void CreateColumnFactory(DSIExtDataSource* in_dataEngine) override
        {
            m_columnFactory = Quarn::Support::MakeAutoPtr<RecordingFactory>(in_dataEngine, m_calls);
        }

    private:
        std::vector<FactoryCall>* m_calls;
    };

    class FactoryEngine : public TableEngine
    {
    public:
        explicit FactoryEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        // Passes the address of m_calls through the services to the factory, so the records of
        // both end up in this engine.
        AutoPtr<DSIExtEngineServices> CreateEngineServices() override
        {
            return AutoPtr<DSIExtEngineServices>(new RecordingServices(GetStatement()->GetParentConnection(), &m_calls));
        }

        std::vector<FactoryCall> m_calls;
    };

    class BuilderUtilitiesTest : public BuilderFixture
    {
    protected:
        // Registers T under the narrowed name that OpenTable looks up, before each test builds its
        // first table reference.
        void SetUp() override { Engine().AddTable(u"T", {u"A", u"B"}); }

        /// The top-N sort of the statement's limit over T, with one sort key
        /// recorded in the scope: "skip count percent", or the error key.
        std::string TopN(const char16_t* in_sql, PSNonTerminalType in_limitKind, bool in_withSortSpec = true)
        {
            std::string text;
            // The whole build runs inside KeyOf, so an engine error in any step becomes the
            // returned key. A failed ASSERT leaves just the lambda, and TopN then returns an empty
            // text.
            const std::string key = KeyOf([&] {
                PSParseNode* statement = Parse(in_sql);
                SharedPtr<AEQueryScope> scope = TopScope();
                AETableRefBuilder tables(scope);
                AutoPtr<AERelationalExpr> table = tables.Build(Find(statement, PS_NT_TABLE_REFERENCE));
                if (in_withSortSpec)
                {
                    // One default entry stands in for the ORDER BY, which is not built here. The
                    // limit builder needs a spec in the scope and raises InvalidOperation without
                    // one.
                    AutoPtr<std::vector<AESortSpec>> specs(new std::vector<AESortSpec>(1));
                    scope->SetSortSpec(std::move(specs));
                }
                // Starting from a clause other than AE_QS_NONE lets the check after the build
                // notice that the builder reset it.
                scope->SetCurrentClause(AE_QS_ORDER_BY);
                PSParseNode* limit = Find(statement, in_limitKind);
                ASSERT_NE(nullptr, limit);
                AutoPtr<AETopNSort> sort = BuildTopNSortNode(limit, std::move(table), scope);
                text = LiteralText(sort->GetSkipValueExpr()) + " " + LiteralText(sort->GetTopValueExpr()) +
                       (sort->IsPercent() ? " percent" : "");
                EXPECT_EQ(1u, sort->GetSortSpecs().size());
                EXPECT_EQ(AE_QS_NONE, scope->GetCurrentClause());
                // Taking from a scope without a spec raises an error, so this shows that the build
                // moved the spec out of the scope.
                EXPECT_EQ("InvalidOperation", KeyOf([&] { scope->TakeSortSpec(); })) << "the sort spec was taken";
            });
            return ("no error" == key) ? text : key;
        }
    };

    TEST_F(BuilderUtilitiesTest, TopAndLimitBecomeTopNSortsOverTheScopesSortSpec)
    {
        EXPECT_EQ("none 5", TopN(u"SELECT TOP 5 * FROM T ORDER BY A", PS_NT_SELECT_LIMIT));
        EXPECT_EQ("InvalidOperation", TopN(u"SELECT TOP 5 * FROM T ORDER BY A", PS_NT_SELECT_LIMIT, false));

        SharedPtr<AEQueryScope> scope = TopScope();
        // Kept for the rejected node at the end; the loop makes its own tables because each build
        // is handed ownership of its source.
        AutoPtr<AERelationalExpr> table(new AETable(Engine().m_tables["T"]));
        // TOP n PERCENT and LIMIT skip, n as the parser's nodes.
        PSLiteralParseNode five(quarn_wstring(u"5"), PS_LITERAL_USINT);
        PSLiteralParseNode ten(quarn_wstring(u"10"), PS_LITERAL_USINT);
        PSFlagParseNode percentFlag(PS_NT_SELECT_LIMIT, static_cast<PSFlagType>(20));
        PSNonTerminalParseNode percent(PS_NT_SELECT_LIMIT);
        // The children are passed by address and are declared before their parents, so they stay
        // alive through every build below. The node for 5 hangs under both parents.
        percent.AddChild(&five);
        percent.AddChild(&percentFlag);
        PSNonTerminalParseNode skip(PS_NT_SELECT_LIMIT_SKIP);
        // The skip comes first and the count second: children 10 and 5 read back as "10 5".
        skip.AddChild(&ten);
        skip.AddChild(&five);
        for (int i = 0; i < 2; ++i)
        {
            // Each round needs a new spec list, since the build before it took the last one. Two
            // entries, against one in TopN, show that the whole list reaches the sort.
            AutoPtr<std::vector<AESortSpec>> specs(new std::vector<AESortSpec>(2));
            scope->SetSortSpec(std::move(specs));
            AutoPtr<AERelationalExpr> source(new AETable(Engine().m_tables["T"]));
            AutoPtr<AETopNSort> sort = BuildTopNSortNode(0 == i ? &percent : &skip, std::move(source), scope);
            EXPECT_EQ(0 == i ? "none 5 percent" : "10 5",
                      LiteralText(sort->GetSkipValueExpr()) + " " + LiteralText(sort->GetTopValueExpr()) +
                          (sort->IsPercent() ? " percent" : ""));
            EXPECT_EQ(2u, sort->GetSortSpecs().size());
        }

        PSNonTerminalParseNode other(PS_NT_SELECT_LIST);
        // The second round has already taken the sort spec, yet the key is InvalidParseTree and
        // not InvalidOperation: the node kind is checked before the spec is taken.
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { BuildTopNSortNode(&other, std::move(table), scope); }));
    }

    TEST_F(BuilderUtilitiesTest, ColumnDefinitionsReachTheColumnFactory)
    {
        PSParseNode* statement =
            Parse(u"CREATE TABLE X (c VARCHAR(20), d DECIMAL(10, 2), e INTERVAL DAY(3) TO SECOND(4), f INTEGER)");
        std::vector<PSParseNode*> definitions;
        // The definitions arrive in column order c, d, e, f, which is what lets the checks below
        // index m_calls by column.
        Collect(statement, PS_NT_COLUMN_DEFINITION, definitions);
        ASSERT_EQ(4u, definitions.size());
        // The fixture's own engine has no recording factory, so this test makes its own engine and
        // a scope over it.
        FactoryEngine engine(&m_statement);
        SharedPtr<AEQueryScope> scope = AEQueryScope::MakeTopLevelScope(&engine);
        for (PSParseNode* definition : definitions)
        {
            CreateColumn(definition, scope);
        }
        ASSERT_EQ(4u, engine.m_calls.size());
        EXPECT_EQ("c", engine.m_calls[0].m_column);
        EXPECT_EQ("VARCHAR", engine.m_calls[0].m_type);
        EXPECT_EQ(std::vector<std::string>({"20"}), engine.m_calls[0].m_parameters);
        // The definition of c says nothing about nulls, and that reaches the factory as 2.
        EXPECT_EQ(2, engine.m_calls[0].m_nullable);
        EXPECT_EQ(std::vector<std::string>({"10", "2"}), engine.m_calls[1].m_parameters);
        // An interval over two fields becomes a single type name, and its precisions become the
        // parameters: DAY(3) gives "3" and SECOND(4) gives "4".
        EXPECT_EQ("SQL_INTERVAL_DAY_TO_SECOND", engine.m_calls[2].m_type);
        EXPECT_EQ(std::vector<std::string>({"3", "4"}), engine.m_calls[2].m_parameters);
        EXPECT_EQ("INTEGER", engine.m_calls[3].m_type);
        EXPECT_TRUE(engine.m_calls[3].m_parameters.empty());

        // The RETURNING form has a type and no name.
        std::vector<PSParseNode*> types;
        Collect(definitions[0], PS_NT_DATA_TYPE, types);
        ASSERT_EQ(1u, types.size());
        PSNonTerminalParseNode returning(PS_NT_RETURNING_CLAUSE);
        // Borrows the VARCHAR(20) node of column c from the parsed statement, which the fixture
        // keeps alive.
        returning.AddChild(types[0]);
        CreateColumn(&returning, scope);
        ASSERT_EQ(5u, engine.m_calls.size());
        EXPECT_EQ("", engine.m_calls[4].m_column);
        EXPECT_EQ("VARCHAR", engine.m_calls[4].m_type);
    }

    TEST_F(BuilderUtilitiesTest, RowValueListsKeepTheirOrder)
    {
        PSParseNode* statement = Parse(u"SELECT * FROM T WHERE (1, A + 1, ?) = (1, 2, 3)");
        SharedPtr<AEQueryScope> scope = TopScope();
        AETableRefBuilder tables(scope);
        // The table is built first so that the A inside the row can be resolved against T in the
        // same scope.
        AutoPtr<AERelationalExpr> table = tables.Build(Find(statement, PS_NT_TABLE_REFERENCE));
        scope->SetCurrentClause(AE_QS_WHERE);
        AERowValueListBuilder builder(scope);
        // Find returns the first list in the text, so this is the left side (1, A + 1, ?) and not
        // (1, 2, 3).
        AutoPtr<AEValueList> row = builder.Build(Find(statement, PS_NT_ROW_VALUE_LIST));
        ASSERT_EQ(3u, row->GetChildCount());
        EXPECT_EQ(AE_NT_VX_LITERAL, row->GetChild(0)->GetNodeType());
        EXPECT_EQ(AE_NT_VX_ADD, row->GetChild(1)->GetNodeType());
        EXPECT_EQ(AE_NT_VX_PARAMETER, row->GetChild(2)->GetNodeType());
        EXPECT_EQ(row.Get(), row->GetChild(2)->GetParent());
    }
}
