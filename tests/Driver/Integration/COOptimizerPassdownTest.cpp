// The optimizer over a table of the node with the driver's handlers: a
// filter, a TOP and COUNT(*) collapse into the one table whose CQL carries
// them, a projection of columns narrows what the table reads, and Cassandra
// returns the rows that query selects.
#include "ClientTestSupport.h"

#include "../../SQLEngine/AETree/AETreeTestSupport.h"

#include "DataEngine/COTable.h"
#include "DataEngine/Passdown/COAggregationPassdown.h"
#include "DataEngine/Passdown/COFilterHandler.h"
#include "DataEngine/Passdown/COOperationHandlerFactory.h"
#include "DataEngine/Passdown/COProjectionHandler.h"

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include <sql.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cooptimizer_test
{
    using namespace DriverTest;
    namespace SE = Quarn::SQLEngine;

    // Runs the engine's optimizer over small hand-built query trees whose leaf is a Cassandra
    // table, then checks both the tree that is left and the CQL that the table would send. The
    // fixture fills a scratch keyspace, Open wraps the driver table in a tree node, and Optimize
    // lends the optimizer a factory that hands out the driver's handlers. The handlers write the
    // filter and the limit into the driver table itself, so a test has to run Optimize before it
    // reads the query text or fetches rows. Where a projection is pushed down, the table left in
    // the tree is a different object from the one the fixture opened.
    class Warnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    /// The driver's factory, its filter and TOP handlers made with the test's
    /// warning listener (the statement's, without a statement).
    class NodeFactory : public COOperationHandlerFactory
    {
    public:
        // The base class receives null in the place from which its own filter and TOP handlers get
        // their warning listener. With that null it returns no such handlers, hence the two
        // overrides below. The factory keeps a reference to the client, which must outlive it.
        NodeFactory(ConnectedClient& io_client)
            : COOperationHandlerFactory(io_client.m_client.Get(), &io_client.m_log, nullptr), m_client(io_client)
        {
        }

        AutoPtr<SE::DSIExtAbstractBooleanExprHandler> CreateFilterHandler(SharedPtr<SE::DSIExtResultSet> in_table) override
        {
            // The result set can be something other than a driver table, for instance the result
            // of a pushed-down COUNT. An empty pointer tells the optimizer that there is no
            // handler, and the condition then stays in the tree.
            if (nullptr == dynamic_cast<COTable*>(in_table.Get()))
            {
                return {};
            }
            // The handler is given the address of this factory's listener, so it must not be used
            // once the factory is gone.
            return AutoPtr<SE::DSIExtAbstractBooleanExprHandler>(
                new COFilterHandler(in_table, m_client->IsOrderedPartitioner(), &m_warnings, &m_client.m_log));
        }

        AutoPtr<SE::DSIExtAbstractTopHandler> CreateTopHandler(SharedPtr<SE::DSIExtResultSet> in_table) override
        {
            auto* table = dynamic_cast<COTable*>(in_table.Get());
            // A table that has already been offered a TOP gets no second handler. The flag reports
            // the offer and not its success: it is also set after a TOP that the handler declined.
            if ((nullptr == table) || table->IsTopTaken())
            {
                return {};
            }
            return AutoPtr<SE::DSIExtAbstractTopHandler>(new COTopHandler(in_table, m_client.m_client.Get(), &m_client.m_log));
        }

        // Projections are pushed down on request, so that one fixture can show both trees: the one
        // where the projection stays above the table and the one where it disappears into it.
        AutoPtr<SE::DSIExtOperatorHandler> CreateProjectionHandler(SharedPtr<SE::DSIExtResultSet> in_table) override
        {
            if (!m_projections || (nullptr == dynamic_cast<COTable*>(in_table.Get())))
            {
                return {};
            }
            return AutoPtr<SE::DSIExtOperatorHandler>(new COProjectionHandler(in_table));
        }

        // Read when the optimizer asks for a handler, so it has to be set between building the
        // factory and calling Optimize.
        bool m_projections = false;

    private:
        ConnectedClient& m_client;
        Warnings m_warnings;
    };

    // Supplies the engine properties that the optimizer looks up through its executor context, in
    // place of those of a real data engine. Three keys have a value here.
    class PropertyContext : public SE::DSIExtDataEngineContext
    {
    public:
        PropertyContext()
        {
            m_values[SE::DSIEXT_DATAENGINE_TABLE_CACHING].Reset(
                Quarn::Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            m_values[SE::DSIEXT_DATAENGINE_OPTIMIZE].Reset(
                Quarn::Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
            // The kind of value goes with the key: this one is a 32-bit number, while the two
            // above are wide strings holding N or Y.
            m_values[SE::DSIEXT_DATAENGINE_DEBUG_DUMPS].Reset(Quarn::Support::AttributeData::MakeNewUInt32AttributeData(0));
        }

        // A key without an entry gives null, not a default value. The map keeps ownership of what
        // is returned, so the pointer is good for as long as this context lives.
        const Quarn::Support::AttributeData* GetProperty(quarn_int32 in_key) const override
        {
            auto found = m_values.find(in_key);
            return (m_values.end() == found) ? nullptr : found->second.Get();
        }

    private:
        std::map<quarn_int32, Quarn::Support::AutoPtr<Quarn::Support::AttributeData>> m_values;
    };

    class ExecutorContext : public SE::DSIExtExecutorContext
    {
    public:
        // The property context is created here and handed to the base class in a shared pointer.
        // The factory is passed as a plain pointer and stays with the caller, who must keep it
        // alive longer than this object.
        explicit ExecutorContext(SE::DSIExtOperationHandlerFactory* in_factory)
            : SE::DSIExtExecutorContext(SharedPtr<SE::DSIExtDataEngineContext>(new PropertyContext()), nullptr, nullptr)
        {
            SetOperationHandlerFactory(in_factory);
        }
        ~ExecutorContext() override = default;
    };

    class COOptimizerPassdownTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallFactories();
            // The converter factory is a process-wide singleton that InstallFactories does not
            // cover. It is installed where missing, because another test of the binary may have
            // left one behind.
            if (!SingletonWrapperT<SqlConverterFactory>::HasInstance())
            {
                SupportSingletonFactory factories;
                SingletonWrapperT<SqlConverterFactory>::SetInstance(factories.CreateSqlConverterFactory());
            }
            DRIVER_REQUIRE_NODE();
            m_client = Quarn::Support::MakeAutoPtr<ConnectedClient>();
            // The keyspace is created through the client, so the connection has to exist first.
            m_keyspace = Quarn::Support::MakeAutoPtr<ScratchKeyspace>(*m_client, "opt_passdown");
            m_client->Run("CREATE TABLE \"" + m_keyspace->m_name + "\".items (k int, c int, v text, PRIMARY KEY (k, c))");
            // Ten rows: c runs from 1 to 5 under k = 1 and again under k = 2. A filter on k = 2
            // therefore leaves five, which differs both from the whole table and from the three
            // rows of a TOP 3.
            for (int c = 1; c <= 5; ++c)
            {
                for (int k = 1; k <= 2; ++k)
                {
                    m_client->Run("INSERT INTO \"" + m_keyspace->m_name + "\".items (k, c, v) VALUES (" + std::to_string(k) +
                                  ", " + std::to_string(c) + ", 'v')");
                }
            }
        }

        /// The node table and a table node over it.
        AutoPtr<SE::AERelationalExpr> Open()
        {
            COTableMap cache;
            AutoPtr<Quarn::DSI::DSIResultSetColumns> columns(new Quarn::DSI::DSIResultSetColumns(true));
            COTableMetadata record;
            // HasTable fills the columns and the record that the table is built from, so it must
            // run before the columns are moved away below.
            EXPECT_TRUE((*m_client)->HasTable(quarn_wstring(), quarn_wstring(m_keyspace->m_name.c_str()),
                                              quarn_wstring(u"items"), cache, *columns, record, true));
            m_table = SharedPtr<COTable>(new COTable(m_client->m_client.Get(), &m_client->m_settings,
                                                     std::move(columns), record, nullptr,
                                                     &m_client->m_log, true, false));
            // The node and m_table refer to one driver table. That is how a test can read through
            // m_table what the optimizer wrote into the table of the node.
            return AutoPtr<SE::AERelationalExpr>(new SE::AETable(SharedPtr<SE::DSIExtResultSet>(m_table.Get())));
        }

        /// k = 2 over the table node.
        AutoPtr<SE::AEBooleanExpr> KeyIsTwo(SE::AERelationalExpr* in_table)
        {
            AutoPtr<SE::AEValueList> left(new SE::AEValueList());
            // Position 0 is k, the partition key; c and v follow at 1 and 2. The column refers to
            // the table node itself, even when a select is later put between the two.
            left->AddNode(SharedPtr<SE::AEValueExpr>(new SE::AEColumn(in_table->GetAsNamedRelationalExpr(), 0)));
            AutoPtr<SE::AEValueList> right(new SE::AEValueList());
            right->AddNode(Number(u"2"));
            return AutoPtr<SE::AEBooleanExpr>(new SE::AEComparison(&m_context, SE::QR_COMP_EQ, std::move(left), std::move(right)));
        }

        static SharedPtr<SE::AEValueExpr> Number(const char16_t* in_text)
        {
            return SharedPtr<SE::AEValueExpr>(new SE::AELiteral(SE::PS_LITERAL_USINT, quarn_wstring(in_text), false, false));
        }

        // Rewrites the tree under io_node in place. The factory is declared before the executor
        // context that points to it, so it is destroyed after it; both are gone when the call
        // returns, and tests look at the tree and the tables alone.
        void Optimize(SE::AENode* io_node, bool in_projections = false)
        {
            NodeFactory factory(*m_client);
            factory.m_projections = in_projections;
            ExecutorContext executor(&factory);
            SE::AEQuarnOptimizer(&executor, 1).Optimize(io_node);
        }

        // Members are destroyed in reverse order, so the table and the keyspace go before the
        // client whose connection, settings and log they were given.
        Quarn::Support::AutoPtr<ConnectedClient> m_client;
        Quarn::Support::AutoPtr<ScratchKeyspace> m_keyspace;
        SharedPtr<COTable> m_table;
        QuarnAETreeTest::FakeContext m_context;
    };

    TEST_F(COOptimizerPassdownTest, AFilterAndATopBecomeOneTableWhoseQueryCarriesBoth)
    {
        // SELECT TOP 3 * FROM items WHERE k = 2
        AutoPtr<SE::AERelationalExpr> table = Open();
        // The plain pointer is taken before the table is moved into the select. Arguments are
        // evaluated in no fixed order, so asking the moved pointer inside the call could yield
        // null.
        SE::AERelationalExpr* node = table.Get();
        AutoPtr<SE::AERelationalExpr> select(new SE::AESelect(std::move(table), KeyIsTwo(node)));
        SE::AEQuery query(AutoPtr<SE::AEQueryOperation>(new SE::AETop(std::move(select), Number(u"3"), false)));
        Optimize(&query);

        // Both the TOP and the select are gone from the tree: the engine has neither a condition
        // nor a row limit left to apply.
        ASSERT_EQ(SE::AE_NT_RX_TABLE, query.GetOperand()->GetNodeType());
        SE::AETable* result = static_cast<SE::AERelationalExpr*>(query.GetOperand())->GetAsTable();
        // The optimizer kept the table object it was given and changed it, which a filter and a
        // TOP allow; a projection yields a copy instead.
        ASSERT_EQ(m_table.Get(), result->GetTable().Get());
        const std::string cql = m_table->BuildSelectQuery();
        // The double spaces around the operator belong to the text that the filter builder writes,
        // so the search string has to contain them.
        EXPECT_NE(std::string::npos, cql.find("WHERE \"k\"  =  2")) << cql;
        EXPECT_NE(std::string::npos, cql.find("LIMIT 3")) << cql;

        quarn_uint32 rows = 0;
        // Marks k as the column to be read; this has to happen before the first Move.
        m_table->SetDataNeeded(0, true);
        while (m_table->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            ++rows;
        }
        // Five rows have k = 2, so a count of three shows that Cassandra applied the limit.
        EXPECT_EQ(3u, rows);
    }

    TEST_F(COOptimizerPassdownTest, CountStarOverAFilterIsOneCountQuery)
    {
        // SELECT COUNT(*) FROM items WHERE k = 2
        AutoPtr<SE::AERelationalExpr> table = Open();
        SE::AERelationalExpr* node = table.Get();
        AutoPtr<SE::AERelationalExpr> select(new SE::AESelect(std::move(table), KeyIsTwo(node)));
        SharedPtr<SE::AEQueryScope> scope(new SE::AEQueryScope());
        AutoPtr<SE::AEValueList> aggregates(new SE::AEValueList());
        // One function node is shared by the aggregate list and by the proxy column below, which
        // is how the select list refers to the aggregate's value.
        SharedPtr<SE::AEValueExpr> count(new SE::AECountStarAggrFunction());
        aggregates->AddNode(count);
        AutoPtr<SE::AERelationalExpr> aggregate(new SE::AEAggregate(std::move(select), AutoPtr<SE::AEValueList>(),
                                                                   SE::AEGroupingMap(), std::move(aggregates), scope.Get()));
        AutoPtr<SE::AEValueList> selectList(new SE::AEValueList());
        // The proxy needs the address of the aggregate, so it is built before the aggregate is
        // moved into the projection.
        selectList->AddNode(SharedPtr<SE::AEValueExpr>(new SE::AEProxyColumn(count, scope.Get(), aggregate.Get(), 0)));
        SE::AEQuery query(AutoPtr<SE::AEQueryOperation>(new SE::AEProject(std::move(aggregate), std::move(selectList))));
        Optimize(&query);

        // The driver takes no projection: it stays over the one COUNT table.
        ASSERT_EQ(SE::AE_NT_RX_PROJECT, query.GetOperand()->GetNodeType());
        SE::AEProject* project = static_cast<SE::AERelationalExpr*>(query.GetOperand())->GetAsProject();
        ASSERT_EQ(SE::AE_NT_RX_TABLE, project->GetOperand()->GetNodeType());
        // An ordinary driver table would also pass the node type check above; the cast tells the
        // COUNT result apart from it.
        auto* result = dynamic_cast<COAggregationResult*>(project->GetOperand()->GetAsTable()->GetTable().Get());
        ASSERT_NE(nullptr, result);
        EXPECT_EQ("SELECT COUNT(*) FROM \"" + m_keyspace->m_name + "\".\"items\" WHERE \"k\"  =  2  ALLOW FILTERING",
                  result->GetQuery());
        // The aggregate that the proxy pointed to no longer exists, so the optimizer must have put
        // a plain column of the new table in its place.
        auto* column = static_cast<SE::AEColumn*>(project->GetProjectionList()->GetChild(0));
        ASSERT_EQ(SE::AE_NT_VX_COLUMN, column->GetNodeType());
        EXPECT_EQ(project->GetOperand(), column->GetNamedRelationalExpr());

        ASSERT_TRUE(result->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        AutoPtr<SqlData> value = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(
            result->GetSelectColumns()->GetColumn(0)->GetMetadata());
        // The length is the largest unsigned value, so it sets no bound on what is read from
        // offset 0.
        result->RetrieveData(0, value.Get(), static_cast<quarn_signed_native>(0), static_cast<quarn_unsigned_native>(-1));
        // The count is a 64-bit integer. Five is the number of rows with k = 2; without the filter
        // it would be ten.
        EXPECT_EQ(5, *static_cast<const quarn_int64*>(value->GetBuffer()));
    }

    TEST_F(COOptimizerPassdownTest, AProjectionOfColumnsNarrowsTheReadAndLetsTheTopGoDown)
    {
        // SELECT TOP 3 v, c FROM items WHERE k = 2: the projection becomes a
        // copy of the table that reads v and c only, so the TOP sits on a
        // table and becomes its LIMIT.
        AutoPtr<SE::AERelationalExpr> table = Open();
        SE::AERelationalExpr* node = table.Get();
        AutoPtr<SE::AERelationalExpr> select(new SE::AESelect(std::move(table), KeyIsTwo(node)));
        AutoPtr<SE::AEValueList> list(new SE::AEValueList());
        // The list asks for v and then c, the reverse of the table's order, so that a mix-up
        // between positions in the list and positions in the table would show.
        list->AddNode(SharedPtr<SE::AEValueExpr>(new SE::AEColumn(node->GetAsNamedRelationalExpr(), 2)));
        list->AddNode(SharedPtr<SE::AEValueExpr>(new SE::AEColumn(node->GetAsNamedRelationalExpr(), 1)));
        AutoPtr<SE::AERelationalExpr> project(new SE::AEProject(std::move(select), std::move(list)));
        SE::AEQuery query(AutoPtr<SE::AEQueryOperation>(new SE::AETop(std::move(project), Number(u"3"), false)));
        // What the engine marked on the table, by the table's own numbers:
        // the narrowed copy is asked by position and marks its own columns.
        m_table->SetDataNeeded(2, true);
        Optimize(&query, true);

        ASSERT_EQ(SE::AE_NT_RX_TABLE, query.GetOperand()->GetNodeType());
        SE::AETable* result = static_cast<SE::AERelationalExpr*>(query.GetOperand())->GetAsTable();
        auto* narrowed = dynamic_cast<COTable*>(result->GetTable().Get());
        ASSERT_NE(nullptr, narrowed);
        // The projection gave a new table. The one that was opened keeps its three columns, as the
        // next check confirms.
        EXPECT_NE(m_table.Get(), narrowed);
        EXPECT_EQ(3u, m_table->GetSelectColumns()->GetColumnCount());
        ASSERT_EQ(2u, narrowed->GetSelectColumns()->GetColumnCount());
        std::vector<std::string> names;
        for (quarn_uint16 i = 0; i < 2; ++i)
        {
            quarn_wstring name;
            result->GetColumn(i)->GetName(name);
            names.push_back(name.GetAsAnsiString(Quarn::Support::ENC_UTF8));
        }
        EXPECT_EQ((std::vector<std::string>{"v", "c"}), names);

        // The CQL names the columns in the table's order, c before v, although the result presents
        // v first. The narrowed table maps one order to the other.
        EXPECT_EQ("SELECT \"c\", \"v\" FROM \"" + m_keyspace->m_name +
                      "\".\"items\" WHERE \"k\"  =  2  LIMIT 3 ALLOW FILTERING",
                  narrowed->BuildSelectQuery());
        std::vector<quarn_int32> clustering;
        while (narrowed->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            TypedValue c(SQL_INTEGER);
            // Position 1 is c in the narrowed table, counted in the select list, although c comes
            // first in the CQL.
            narrowed->RetrieveData(1, c.m_data.Get(), static_cast<quarn_signed_native>(0),
                                   static_cast<quarn_unsigned_native>(-1));
            clustering.push_back(c.As<quarn_int32>());
        }
        // The values are compared unsorted: within one partition Cassandra returns rows by
        // ascending clustering column, so LIMIT 3 on k = 2 gives c = 1, 2 and 3 in this order.
        EXPECT_EQ((std::vector<quarn_int32>{1, 2, 3}), clustering);
    }
}
