// DROP TABLE through the driver's data engine against the plain node, under
// the query mode that shows the collections' virtual tables: a virtual
// table is refused and left in place with its base table, a base table is
// dropped, and a name that is not there is the node's error.
#include "../ConnectionTestSupport.h"

#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IStatement.h"
#include "DataEngine/CODataEngine.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/Exceptions/ErrorException.h"

#include <string>

namespace CODDLNodeTests
{
    using namespace DriverTest;

    quarn_wstring WideText(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    std::string ErrorKeyOfCall(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
        }
        return "no error";
    }

    /// The statement's diagnostics, which an ODBC statement always hands to
    /// the executor; warnings are not looked at here.
    class IgnoredWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    class CODDLNodeTest : public ::testing::Test
    {
    protected:
        IgnoredWarnings m_warnings;
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            m_keyspace = "cd37ddl_" + std::to_string(::getpid());
            DSIConnSettingRequestMap settings = Settings({{u"QueryMode", u"2"}});
            settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
            settings[u"Host"] = Variant(WideText(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(WideText(Env("QUARN_TEST_CASSANDRA_PORT")));
            m_connection = Quarn::Support::MakeAutoPtr<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            Quarn::DSI::DSIPropertyUtilities::SetReadOnly(m_connection.Get(), false);
            m_statement.Reset(m_connection->CreateStatement());
            Run("CREATE KEYSPACE IF NOT EXISTS " + m_keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
            m_created = true;
            Run("CREATE TABLE " + m_keyspace + ".items (k int, n int, tags list<text>, PRIMARY KEY (k, n))");
            Run("INSERT INTO " + m_keyspace + ".items (k, n, tags) VALUES (1, 2, ['a', 'b'])");
        }

        void TearDown() override
        {
            if (m_created)
            {
                Run("DROP KEYSPACE IF EXISTS " + m_keyspace);
            }
            m_statement.Reset();
            m_connection.Reset();
        }

        void Run(const std::string& in_text)
        {
            Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine> engine(m_statement->CreateDataEngine());
            engine->SetDirectExecution();
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = engine->Prepare(WideText(in_text));
            executor->Execute(&m_warnings, nullptr, nullptr, nullptr);
        }

        /// Drops through a fresh data engine of the statement, as the SQL engine would.
        void Drop(const char16_t* in_table)
        {
            Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine> engine(m_statement->CreateDataEngine());
            dynamic_cast<CODataEngine&>(*engine).DropTable(quarn_wstring(u"Cassandra"), WideText(m_keyspace),
                                                           quarn_wstring(in_table), 0);
        }

        bool Exists(const std::string& in_table)
        {
            return "no error" == ErrorKeyOfCall([&] { Run("SELECT * FROM " + m_keyspace + "." + in_table); });
        }

        std::string m_keyspace;
        bool m_created = false;
        Quarn::Support::AutoPtr<LoggedConnection> m_connection;
        Quarn::Support::AutoPtr<Quarn::DSI::IStatement> m_statement;
    };

    TEST_F(CODDLNodeTest, AVirtualTableIsRefusedAndItsBaseTableIsDropped)
    {
        EXPECT_EQ("CODropVirtualNoSupported", ErrorKeyOfCall([&] { Drop(u"items_vt_tags"); }));
        EXPECT_TRUE(Exists("items"));

        EXPECT_EQ("no error", ErrorKeyOfCall([&] { Drop(u"items"); }));
        EXPECT_FALSE(Exists("items"));

        // Nothing by that name: the node's refusal reaches the caller.
        EXPECT_NE("no error", ErrorKeyOfCall([&] { Drop(u"items"); }));
    }
}
