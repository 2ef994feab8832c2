// Statement text through the driver's data engine against the plain node:
// which road each query mode takes, CQL sent as it stands with its rows read
// page by page or its count, server-side preparation, the fallback from the
// SQL engine, and a read-only connection that writes nothing.
#include "../ConnectionTestSupport.h"

#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IStatement.h"
#include "DataEngine/CODataEngine.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"

#include <sql.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>

namespace
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;

    quarn_wstring Wide(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    /// The statement's diagnostics, which an ODBC statement always hands to
    /// the executor; warnings are not looked at here.
    class IgnoredWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    class CqlPassThroughTest : public ::testing::Test
    {
    protected:
        IgnoredWarnings m_warnings;
        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            // A keyspace of each test's own, so that tests may run side by side.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            name.resize(std::min<size_t>(name.size(), 36));
            for (char& c : name)
            {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            m_keyspace = "cd4_" + name;
        }

        // A connection to the plain node with these extra keys, and one
        // statement with its data engine.
        // With in_auth the node with password authentication, as its superuser.
        void Open(std::initializer_list<std::pair<const char16_t*, const char16_t*>> in_keys, bool in_auth = false)
        {
            DSIConnSettingRequestMap settings = Settings(in_keys);
            settings[u"AuthMech"] = Variant(quarn_wstring(in_auth ? u"1" : u"0"));
            settings[u"Host"] = Variant(Wide(Env(in_auth ? "QUARN_TEST_AUTH_HOST" : "QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(Wide(Env(in_auth ? "QUARN_TEST_AUTH_PORT" : "QUARN_TEST_CASSANDRA_PORT")));
            if (in_auth)
            {
                settings[u"UID"] = Variant(Wide(Env("QUARN_TEST_AUTH_USER")));
                settings[u"PWD"] = Variant(Wide(Env("QUARN_TEST_AUTH_PASSWORD")));
            }
            m_engines.clear();
            m_engine.Reset();
            m_statement.Reset();
            m_connection = Quarn::Support::MakeAutoPtr<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            // Writable, as the shipped product file makes it (the test
            // binary has no product file beside it).
            Quarn::DSI::DSIPropertyUtilities::SetReadOnly(m_connection.Get(), false);
            m_statement.Reset(m_connection->CreateStatement());
            m_engine.Reset(m_statement->CreateDataEngine());
            ASSERT_NE(nullptr, dynamic_cast<CODataEngine*>(m_engine.Get()));
        }

        AutoPtr<Quarn::DSI::IQueryExecutor> Prepare(const std::string& in_text, bool in_direct = false)
        {
            // The executor runs on its data engine, as a statement keeps it.
            m_engines.emplace_back(m_statement->CreateDataEngine());
            Quarn::DSI::IDataEngine* engine = m_engines.back().Get();
            if (in_direct)
            {
                engine->SetDirectExecution();
            }
            return engine->Prepare(Wide(in_text));
        }

        // The status of the one parameter set of an execution without parameters,
        // as the ODBC layer passes it.
        class OneSetStatus : public Quarn::DSI::IParameterSetStatusSet
        {
        public:
            Quarn::DSI::DSIParamSetStatus GetStatus(quarn_uint32) override { return m_status; }
            void SetStatus(quarn_uint32, Quarn::DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
            quarn_uint32 GetStatusSetCount() override { return 1; }
            bool IsEmpty() override { return false; }

        private:
            Quarn::DSI::DSIParamSetStatus m_status = Quarn::DSI::DSI_PARAM_SET_UNUSED;
        };

        // Runs the text directly on a fresh data engine of the statement.
        void Run(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text, true);
            OneSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
        }

        // Executes the prepared text and reads every value of the first
        // column, as an integer, of the only result.
        std::vector<quarn_int32> ReadInts(Quarn::DSI::IQueryExecutor& in_executor)
        {
            OneSetStatus status;
            in_executor.Execute(&m_warnings, nullptr, nullptr, &status);
            IResults* results = in_executor.GetResults();
            if (nullptr == results)
            {
                ADD_FAILURE() << "no results after the execution";
                return {};
            }
            EXPECT_EQ(1u, results->GetCount());
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            EXPECT_FALSE(result->HasRowCount());
            // The cursor is opened as the ODBC layer opens it before a fetch.
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            std::vector<quarn_int32> values;
            TypedValue cell(SQL_INTEGER);
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                result->RetrieveData(static_cast<quarn_uint16>(0), cell.m_data.Get(), static_cast<quarn_signed_native>(0),
                                     static_cast<quarn_unsigned_native>(4));
                values.push_back(cell.m_data->IsNull() ? -1 : cell.As<quarn_int32>());
            }
            return values;
        }

        std::vector<std::string> InfoLines() { return m_connection->m_lines.Lines("INFO"); }

        void CreatePassTable()
        {
            Run(std::string("CREATE KEYSPACE IF NOT EXISTS ") + m_keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
            Run(std::string("CREATE TABLE IF NOT EXISTS ") + m_keyspace + ".t (k int PRIMARY KEY, v int)");
            Run(std::string("TRUNCATE ") + m_keyspace + ".t");
        }

        void TearDown() override
        {
            m_engines.clear();
            m_engine.Reset();
            m_statement.Reset();
            m_connection.Reset();
        }

        std::string m_keyspace;
        Quarn::Support::AutoPtr<LoggedConnection> m_connection;
        Quarn::Support::AutoPtr<Quarn::DSI::IStatement> m_statement;
        Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine> m_engine;
        std::vector<Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine>> m_engines;
    };

TEST_F(CqlPassThroughTest, ASelectInCqlModeReturnsItsRowsWithColumnsKnownAfterPrepare)
{
    Open({{u"QueryMode", u"1"}});
    // The catalog qualifier and the trailing terminators go; the prepared
    // query has run, so its columns are known before any execution.
    AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare("  select id FROM CASSANDRA.quarn_fixture.floats ;\n");
    ASSERT_NE(nullptr, executor->GetPrepareMetadata());
    EXPECT_EQ(1u, executor->GetPrepareMetadata()->GetColumnCount());
    EXPECT_EQ(0u, executor->GetNumParams());
    const std::vector<quarn_int32> ids = ReadInts(*executor);
    EXPECT_EQ((std::set<quarn_int32>{1, 2, 3, 4, 5}), std::set<quarn_int32>(ids.begin(), ids.end()));
    EXPECT_EQ(5u, ids.size());
    EXPECT_TRUE(AnyLineContains(InfoLines(), "select id FROM  quarn_fixture.floats"));

    quarn_uint16 parameter = 0;
    quarn_unsigned_native request = 0;
    EXPECT_EQ("InvalidOperation", ErrorKeyOf([&] { executor->GetNextPushedParamRequested(parameter, request); }));
    // Nothing but terminators is an empty text: the node's refusal reaches
    // the caller as an error, nothing crashes.
    EXPECT_NE("", ErrorKeyOf([&] { Prepare(";; ", true); }));
    EXPECT_NE("", ErrorKeyOf([&] { Prepare("SELEC id FROM quarn_fixture.floats", true); }));
}

// Without paging the node sends the whole result as one page.
TEST_F(CqlPassThroughTest, EveryRowArrivesOnceWithPagingAndWithout)
{
    struct PagingCase
    {
        const char16_t* m_enablePaging;
        size_t m_rows;
    };
    for (const PagingCase& c : {PagingCase{u"1", 20000u}, PagingCase{u"0", 20000u}})
    {
        Open({{u"QueryMode", u"1"}, {u"RowsPerPage", u"1500"}, {u"EnablePaging", c.m_enablePaging}});
        AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare("SELECT id FROM quarn_paging.items", true);
        const std::vector<quarn_int32> ids = ReadInts(*executor);
        EXPECT_EQ(c.m_rows, ids.size());
        EXPECT_EQ(c.m_rows, std::set<quarn_int32>(ids.begin(), ids.end()).size()) << "no row read twice";
    }
}

TEST_F(CqlPassThroughTest, WritesRunOnceDirectlyOrAsAPreparedStatementEachExecution)
{
    Open({{u"QueryMode", u"1"}});
    CreatePassTable();
    const std::string table = m_keyspace + ".t";

    // Direct: runs during preparation, its count is unknown.
    AutoPtr<Quarn::DSI::IQueryExecutor> insert = Prepare("INSERT INTO " + table + " (k, v) VALUES (1, 1);", true);
    IResult* count = insert->GetResults()->GetCurrentResult();
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(Quarn::DSI::ROW_COUNT, count->GetResultType());
    EXPECT_FALSE(count->HasRowCount());
    insert->Execute(&m_warnings, nullptr, nullptr, nullptr);
    AutoPtr<Quarn::DSI::IQueryExecutor> select = Prepare("SELECT v FROM " + table + " WHERE k = 1");
    EXPECT_EQ(std::vector<quarn_int32>{1}, ReadInts(*select));

    // Prepared: nothing runs until Execute, and each Execute runs again.
    AutoPtr<Quarn::DSI::IQueryExecutor> prepared = Prepare("INSERT INTO " + table + " (k, v) VALUES (2, 7)");
    EXPECT_EQ(0u, prepared->GetResults()->GetCount());
    EXPECT_TRUE(ReadInts(*Prepare("SELECT v FROM " + table + " WHERE k = 2")).empty());
    prepared->Execute(&m_warnings, nullptr, nullptr, nullptr);
    prepared->Execute(&m_warnings, nullptr, nullptr, nullptr);
    EXPECT_EQ(1u, prepared->GetResults()->GetCount()) << "each execution replaces the previous result";
    EXPECT_EQ(std::vector<quarn_int32>{7}, ReadInts(*Prepare("SELECT v FROM " + table + " WHERE k = 2")));

    Run("DROP KEYSPACE " + m_keyspace);
}

TEST_F(CqlPassThroughTest, ListRolesIsAQueryAndPasswordsNeverReachTheLog)
{
    if (!Env("QUARN_TEST_AUTH_HOST"))
    {
        GTEST_SKIP() << "the auth node's variables are not set";
    }
    Open({{u"QueryMode", u"1"}}, true);
    Run("DROP ROLE IF EXISTS cd4_role");
    // Directly, and prepared on the server and then executed.
    Run("CREATE ROLE cd4_role WITH PASSWORD = 'cd4-s3cret' AND LOGIN = false");
    Run("DROP ROLE cd4_role");
    AutoPtr<Quarn::DSI::IQueryExecutor> create =
        Prepare("CREATE ROLE cd4_role WITH PASSWORD = 'cd4-s3cret' AND LOGIN = false");
    create->Execute(&m_warnings, nullptr, nullptr, nullptr);

    AutoPtr<Quarn::DSI::IQueryExecutor> roles = Prepare("LIST ROLES", true);
    IResult* result = roles->GetResults()->GetCurrentResult();
    ASSERT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
    size_t rows = 0;
    while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
    }
    EXPECT_LE(2u, rows) << "the test superuser and the new role";
    Run("DROP ROLE cd4_role");
    for (const char* tag : {"INFO", "DEBUG", "TRACE", "ERROR", "WARNING"})
    {
        EXPECT_FALSE(AnyLineContains(m_connection->m_lines.Lines(tag), "cd4-s3cret")) << tag;
    }
    EXPECT_TRUE(AnyLineContains(InfoLines(), "CREATE ROLE cd4_role WITH PASSWORD = '"));
}

TEST_F(CqlPassThroughTest, EachModeTakesItsRoad)
{
    // Mode 0 runs what the SQL engine accepts (an UNPIVOT, which Cassandra
    // does not know, among it) and reports the parser's error; mode 2 runs
    // the same in the engine and falls back to CQL for what the parser
    // refuses, and says so.
    Open({{u"QueryMode", u"1"}});
    CreatePassTable();
    const std::string table = m_keyspace + ".t";
    Run("INSERT INTO " + table + " (k, v) VALUES (4, 4)");
    const std::string unpivot = "SELECT m FROM " + table + " UNPIVOT (m FOR u IN (k, v)) q";

    Open({{u"QueryMode", u"0"}});
    const std::vector<quarn_int32> ids = ReadInts(*Prepare("SELECT id FROM quarn_fixture.floats"));
    EXPECT_EQ((std::set<quarn_int32>{1, 2, 3, 4, 5}), std::set<quarn_int32>(ids.begin(), ids.end()));
    EXPECT_EQ((std::vector<quarn_int32>{4, 4}), ReadInts(*Prepare(unpivot)));
    EXPECT_EQ("ParsingFailure", ErrorKeyOf([&] { Prepare("SELECT id FROM WHERE"); }));
    EXPECT_FALSE(AnyLineContains(InfoLines(), "Falling back to trying CQL."));
    // TRUNCATE TABLE goes natively in mode 0 too, unless it names a virtual
    // table; then the SQL engine gets it and its parser refuses it.
    EXPECT_EQ("ParsingFailure", ErrorKeyOf([&] { Run("TRUNCATE TABLE " + table + "_vt_l"); }));
    Run("TRUNCATE TABLE " + table);
    Open({{u"QueryMode", u"1"}});
    EXPECT_TRUE(ReadInts(*Prepare("SELECT v FROM " + table)).empty());

    Open({{u"QueryMode", u"2"}});
    AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare("SELECT id FROM quarn_fixture.floats WHERE id = 3");
    EXPECT_EQ(std::vector<quarn_int32>{3}, ReadInts(*executor));
    // The table is empty since the TRUNCATE above.
    EXPECT_TRUE(ReadInts(*Prepare(unpivot)).empty());
    EXPECT_FALSE(AnyLineContains(InfoLines(), "Falling back to trying CQL.")) << "the engine ran the UNPIVOT";
    // CQL the parser refuses falls back.
    Run("INSERT INTO " + table + " (k, v) VALUES (6, 6) USING TTL 600");
    EXPECT_TRUE(AnyLineContains(InfoLines(), "USING<<< ??? >>> TTL"));
    EXPECT_TRUE(AnyLineContains(InfoLines(), "The query failed to be parsed as SQL: "));
    EXPECT_TRUE(AnyLineContains(InfoLines(), ". Falling back to trying CQL."));
    Run("DELETE FROM " + table + " WHERE k = 6");

    Run("INSERT INTO " + table + " (k, v) VALUES (5, 5)");
    EXPECT_EQ(std::vector<quarn_int32>{5}, ReadInts(*Prepare("SELECT v FROM " + table)));
    Run("  truncate table " + table + ";");
    EXPECT_TRUE(ReadInts(*Prepare("SELECT v FROM " + table)).empty());
    EXPECT_TRUE(AnyLineContains(InfoLines(), "TRUNCATE  " + table));

    Run("DROP KEYSPACE " + m_keyspace);
}

TEST_F(CqlPassThroughTest, AReadOnlyConnectionSendsNoWriteInAnyMode)
{
    Open({{u"QueryMode", u"1"}});
    CreatePassTable();
    const std::string table = m_keyspace + ".t";
    for (const char16_t* mode : {u"0", u"1", u"2"})
    {
        Open({{u"QueryMode", mode}});
        Quarn::DSI::DSIPropertyUtilities::SetReadOnly(m_connection.Get(), true);
        const bool sqlOnly = (quarn_wstring(u"0") == quarn_wstring(mode));
        for (const std::string& write : {"INSERT INTO " + table + " (k, v) VALUES (9, 9)",
                                         "TRUNCATE TABLE " + table, "DROP TABLE " + table,
                                         "CREATE TABLE " + m_keyspace + ".n (a INTEGER)",
                                         "CREATE INDEX i ON " + table + " (v)", "DROP INDEX i ON " + table})
        {
            const std::string key = ErrorKeyOf([&] { Run(write); });
            // Mode 0 sends only TRUNCATE TABLE as CQL; the SQL engine refuses the rest,
            // every DML and DDL statement as read-only before anything else.
            EXPECT_EQ("InvalidOpDriverReadOnly", key) << write;
            // The executor logs each text it sends as a line of its own.
            const std::vector<std::string> info = InfoLines();
            EXPECT_EQ(info.end(), std::find(info.begin(), info.end(), write)) << write;
        }
        if (!sqlOnly)
        {
            EXPECT_TRUE(ReadInts(*Prepare("SELECT v FROM " + table)).empty()) << "reads still run";
        }
    }
    Open({{u"QueryMode", u"1"}});
    EXPECT_TRUE(ReadInts(*Prepare("SELECT v FROM " + table)).empty()) << "no write reached the node";
    Run("DROP KEYSPACE " + m_keyspace);
}
}

namespace
{
    size_t CountRows(IResult* in_result)
    {
        size_t rows = 0;
        while (in_result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            ++rows;
        }
        return rows;
    }

    // The catalog requests the data engine answers itself, and the catalog
    // restriction that keeps the schema generator from running for another
    // catalog's names.
    TEST_F(CqlPassThroughTest, CatalogRequestsTheDriverAnswers)
    {
        Open({{u"QueryMode", u"1"}});
        CODataEngine& engine = dynamic_cast<CODataEngine&>(*m_engine);
        const Variant any{quarn_wstring()};
        const auto call = [&](Quarn::DSI::DSIMetadataTableId in_id, std::vector<Variant> in_restrictions) {
            return m_engine->MakeNewMetadataResult(in_id, in_restrictions, quarn_wstring(u"\\"), quarn_wstring(u"\""),
                                                   false);
        };

        EXPECT_EQ(1u, CountRows(call(Quarn::DSI::DSI_MDT_CATALOGS, {}).Get()));
        EXPECT_LE(5u, CountRows(call(Quarn::DSI::DSI_MDT_SCHEMAS, {}).Get())) << "the fixture and system keyspaces";
        EXPECT_LT(0u, CountRows(call(Quarn::DSI::DSI_MDT_TYPE_INFO, {Variant(quarn_int16(0))}).Get()));
        EXPECT_EQ(0u, CountRows(call(Quarn::DSI::DSI_MDT_FOREIGN_KEYS, {any, any, any, any, any, any}).Get()))
            << "no foreign keys in CQL mode";

        EXPECT_EQ(0u, CountRows(call(Quarn::DSI::DSI_MDT_TABLES,
                                     {Variant(u"other"), Variant(u"quarn_fixture"), any, any}).Get()));
        EXPECT_TRUE(engine.GetTableCache().empty()) << "another catalog reads no schema";
        // "_" makes the schema a pattern, which reaches the engine only as a
        // filter: the generator reads every keyspace.
        call(Quarn::DSI::DSI_MDT_TABLES, {Variant(u"cassandra"), Variant(u"quarn_fixture"), any, any});
        EXPECT_FALSE(engine.GetTableCache().empty()) << "the driver's catalog in any letter case";
        EXPECT_TRUE(engine.IsMetadataOnly());

        // The cache walked once, in order, under the driver's catalog.
        AutoPtr<Quarn::SQLEngine::DSIExtMetadataHelper> helper = engine.CreateMetadataHelper();
        Quarn::SQLEngine::DSIExtMetadataIdentifier identifier;
        EXPECT_FALSE(helper->GetNextProcedure(identifier));
        std::set<std::string> tables;
        size_t walked = 0;
        while (helper->GetNextTable(identifier))
        {
            EXPECT_EQ("Cassandra", identifier.m_catalog.GetAsAnsiString(ENC_UTF8));
            tables.insert(identifier.m_schema.GetAsAnsiString(ENC_UTF8) + "." +
                          identifier.m_name.GetAsAnsiString(ENC_UTF8));
            ++walked;
        }
        EXPECT_EQ(engine.GetTableCache().size(), walked);
        EXPECT_EQ(walked, tables.size());
        EXPECT_EQ(1u, tables.count("quarn_fixture.all_types"));
        EXPECT_EQ(1u, tables.count("quarn_fixture.floats"));
        EXPECT_FALSE(helper->GetNextTable(identifier)) << "one pass only";
    }
}
