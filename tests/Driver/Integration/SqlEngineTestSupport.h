// The frame of the tests that run SQL through the driver's SQL engine against
// the plain node: a connection in a chosen query mode, texts prepared on data
// engines of one statement (kept while their executors run), executions with
// the one parameter set of a statement without parameters, and the cells of a
// result read back as text, with the engine's execution-tree log when asked.
#pragma once

#include "../ConnectionTestSupport.h"
#include "../DriverTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace SqlEngineTesting
{
    using namespace DriverTest;
    using Quarn::DSI::IResult;
    using Quarn::DSI::IResults;

    using Row = std::vector<std::string>;
    using Rows = std::vector<Row>;

    inline quarn_wstring Wide(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
    }

    class IgnoredWarnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override {}
    };

    /// The status of the one parameter set of an execution without parameters,
    /// as the ODBC layer passes it.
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

    /// The key and the parameters of an error, for a failure message.
    inline std::string DescribeError(const ErrorException& in_error)
    {
        std::string text = in_error.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8);
        for (const auto& parameter : in_error.GetParameterTexts())
        {
            text += " [" + parameter.GetAsAnsiString(ENC_UTF8) + "]";
        }
        return text;
    }

    class SqlEngineNodeTest : public ::testing::Test
    {
    protected:
        /// The test's keyspace is this prefix and the test's name.
        explicit SqlEngineNodeTest(const char* in_keyspacePrefix) : m_keyspacePrefix(in_keyspacePrefix) {}

        void SetUp() override
        {
            if (!Env("QUARN_TEST_CASSANDRA_HOST"))
            {
                GTEST_SKIP() << "the plain node's variables are not set";
            }
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            name.resize(std::min<size_t>(name.size(), 36));
            for (char& c : name)
            {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            m_keyspace = m_keyspacePrefix + name;
        }

        void TearDown() override
        {
            m_engines.clear();
            m_statement.Reset();
            m_connection.Reset();
        }

        /// A writable connection to the plain node in the query mode, with
        /// these further settings, and its statement.
        void Open(const char16_t* in_queryMode,
                  std::initializer_list<std::pair<const char16_t*, const char16_t*>> in_keys = {})
        {
            DSIConnSettingRequestMap settings = Settings({{u"QueryMode", in_queryMode}});
            for (const auto& key : in_keys)
            {
                settings[key.first] = Variant(quarn_wstring(key.second));
            }
            settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
            settings[u"Host"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_HOST")));
            settings[u"Port"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_PORT")));
            m_engines.clear();
            m_statement.Reset();
            m_connection = Quarn::Support::MakeAutoPtr<LoggedConnection>();
            m_connection->Connect(settings);
            ASSERT_TRUE(m_connection->IsConnected());
            Quarn::DSI::DSIPropertyUtilities::SetReadOnly(m_connection.Get(), false);
            m_statement.Reset(m_connection->CreateStatement());
        }

        /// Prepares the text on a data engine of its own, which lives as long as the test.
        AutoPtr<Quarn::DSI::IQueryExecutor> Prepare(const std::string& in_text, bool in_direct = false)
        {
            m_engines.emplace_back(m_statement->CreateDataEngine());
            Quarn::DSI::IDataEngine* engine = m_engines.back().Get();
            if (in_direct)
            {
                engine->SetDirectExecution();
            }
            return engine->Prepare(Wide(in_text));
        }

        /// Runs the text directly.
        void Run(const std::string& in_text)
        {
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(in_text, true);
            OneSetStatus status;
            executor->Execute(&m_warnings, nullptr, nullptr, &status);
        }

        /// Executes the prepared text; its only result, opened for reading
        /// as the ODBC layer opens it before a fetch (null when there is none).
        IResult* Execute(Quarn::DSI::IQueryExecutor& in_executor)
        {
            OneSetStatus status;
            in_executor.Execute(&m_warnings, nullptr, nullptr, &status);
            IResults* results = in_executor.GetResults();
            if ((nullptr == results) || (nullptr == results->GetCurrentResult()))
            {
                ADD_FAILURE() << "no result after the execution";
                return nullptr;
            }
            EXPECT_EQ(1u, results->GetCount());
            IResult* result = results->GetCurrentResult();
            EXPECT_EQ(Quarn::DSI::RESULT_SET, result->GetResultType());
            result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
            return result;
        }

        /// One cell as text, read whole in the column's own type: numbers in
        /// decimal, booleans 0/1, character data in UTF-8, NULL as "NULL".
        static std::string CellText(IResult& in_result, quarn_uint16 in_column, Quarn::Support::SqlTypeMetadata& in_type)
        {
            AutoPtr<SqlData> cell = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(&in_type);
            cell->SetNull(false);
            in_result.RetrieveData(in_column, cell.Get(), static_cast<quarn_signed_native>(0),
                                   static_cast<quarn_unsigned_native>(-1));
            if (cell->IsNull())
            {
                return "NULL";
            }
            const void* buffer = cell->GetBuffer();
            const bool isUnsigned = in_type.IsUnsigned();
            switch (in_type.GetSqlType())
            {
                case SQL_INTEGER:
                    return isUnsigned ? std::to_string(*static_cast<const quarn_uint32*>(buffer))
                                      : std::to_string(*static_cast<const quarn_int32*>(buffer));
                case SQL_BIGINT:
                    return isUnsigned ? std::to_string(*static_cast<const quarn_uint64*>(buffer))
                                      : std::to_string(*static_cast<const quarn_int64*>(buffer));
                case SQL_SMALLINT:
                    return isUnsigned ? std::to_string(*static_cast<const quarn_uint16*>(buffer))
                                      : std::to_string(*static_cast<const quarn_int16*>(buffer));
                case SQL_TINYINT:
                    return isUnsigned ? std::to_string(*static_cast<const quarn_uint8*>(buffer))
                                      : std::to_string(*static_cast<const quarn_int8*>(buffer));
                case SQL_BIT:
                    return std::to_string(*static_cast<const quarn_uint8*>(buffer));
                case SQL_DOUBLE:
                case SQL_FLOAT:
                {
                    std::ostringstream out;
                    out << *static_cast<const double*>(buffer);
                    return out.str();
                }
                case SQL_REAL:
                {
                    std::ostringstream out;
                    out << *static_cast<const float*>(buffer);
                    return out.str();
                }
                default:
                    break;
            }
            if (in_type.IsWideCharacterType())
            {
                return quarn_wstring(buffer, static_cast<quarn_int32>(cell->GetLength()), in_type.GetEncoding())
                    .GetAsAnsiString(ENC_UTF8);
            }
            return std::string(static_cast<const char*>(buffer), cell->GetLength());
        }

        /// Executes the prepared text and reads every row of its only result, in the order read.
        Rows ReadRows(Quarn::DSI::IQueryExecutor& in_executor)
        {
            IResult* result = Execute(in_executor);
            if (nullptr == result)
            {
                return {};
            }
            Quarn::DSI::IColumns* columns = result->GetSelectColumns();
            Rows rows;
            while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                Row row;
                for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
                {
                    row.push_back(CellText(*result, i, *columns->GetColumn(i)->GetMetadata()));
                }
                rows.push_back(row);
            }
            return rows;
        }

        Rows Query(const std::string& in_text) { return ReadRows(*Prepare(in_text)); }

        /// The rows of the text, with the engine's execution-tree log
        /// (data-engine property 8, "ETree.log" in the working folder) on;
        /// the log's text.  The query runs in a folder of this process's
        /// own, so that tests running side by side in one working folder
        /// never read or remove each other's log.
        Rows QueryLoggingTree(const std::string& in_text, std::string& out_log)
        {
            namespace fs = std::filesystem;
            const fs::path home = fs::current_path();
            const fs::path folder = home / ("etree-log-" + std::to_string(::getpid()));
            fs::create_directories(folder);
            fs::current_path(folder);
            struct Back
            {
                const fs::path& home;
                const fs::path& folder;
                ~Back()
                {
                    std::error_code ignored;
                    fs::current_path(home, ignored);
                    fs::remove_all(folder, ignored);
                }
            } back{home, folder};
            m_engines.emplace_back(m_statement->CreateDataEngine());
            auto* engine = dynamic_cast<Quarn::SQLEngine::DSIExtSqlDataEngine*>(m_engines.back().Get());
            EXPECT_NE(nullptr, engine);
            if (nullptr == engine)
            {
                return {};
            }
            engine->SetProperty(Quarn::SQLEngine::DSIEXT_DATAENGINE_LOG_EXECUTION_TREE,
                                Quarn::Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
            Rows rows = ReadRows(*engine->Prepare(SqlEngineTesting::Wide(in_text)));
            std::ifstream log(folder / "ETree.log");
            out_log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
            return rows;
        }

        /// The rows in their natural order, for results whose order is not given.
        static Rows SortedRows(Rows in_rows)
        {
            std::sort(in_rows.begin(), in_rows.end());
            return in_rows;
        }

        /// The text with every "$" replaced by the test's keyspace.
        std::string InKeyspace(const std::string& in_text) const
        {
            std::string text;
            for (char c : in_text)
            {
                text += ('$' == c) ? m_keyspace : std::string(1, c);
            }
            return text;
        }

        /// The CQL queries the tables of the connection read since the last call.
        std::vector<std::string> TableReadsSinceLastCall()
        {
            std::vector<std::string> queries;
            const std::vector<std::string> lines = m_connection->m_lines.Lines("INFO");
            const std::string mark = "Reading the rows with the CQL query: ";
            for (size_t i = m_readLinesSeen; i < lines.size(); ++i)
            {
                const size_t at = lines[i].find(mark);
                if (std::string::npos != at)
                {
                    queries.push_back(lines[i].substr(at + mark.size()));
                }
            }
            m_readLinesSeen = lines.size();
            return queries;
        }

        void CreateKeyspace()
        {
            Run("CREATE KEYSPACE IF NOT EXISTS " + m_keyspace +
                " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
        }

        IgnoredWarnings m_warnings;
        std::string m_keyspacePrefix;
        std::string m_keyspace;
        Quarn::Support::AutoPtr<LoggedConnection> m_connection;
        Quarn::Support::AutoPtr<Quarn::DSI::IStatement> m_statement;
        std::vector<Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine>> m_engines;
        size_t m_readLinesSeen = 0;
    };
}
