// The data source of the fuzz targets that drive the SQL engine through the
// ODBC layer's own entry points, in process and without a network: the test
// data store of the ODBC tests, whose statements here prepare SQL text on the
// engine over a few typed in-memory tables (the store's own scripted texts,
// "ROWS:n", "COUNT:n" and the like, still go to its executor), and one
// connection to it for the whole process.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <sqlext.h>

#include "../ODBC/ODBCTestDriver.h"
#include "../SQLEngine/AEBuilder/AEBuilderTestSupport.h"
#include "../SQLEngine/ETree/MemoryTable.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace QuarnEngineFuzz
{
    using namespace QuarnSqlRunTest;
    namespace CI = Quarn::ODBC::CInterface;
    namespace CC = Quarn::ODBC::CInterfaceConnection;
    namespace CS = Quarn::ODBC::CInterfaceStatement;

    struct TableSpec
    {
        const char16_t* m_name;
        std::vector<ColumnSpec> m_columns;
        std::vector<Row> m_rows;
    };

    inline Cell Int(quarn_int64 in_value) { return Cell(in_value); }
    inline Cell Dbl(double in_value) { return Cell(in_value); }
    inline Cell Txt(const char16_t* in_text) { return Cell(std::u16string(in_text)); }
    inline Cell Null() { return Cell(std::monostate()); }

    /// The tables every statement sees: small enough that a join of a few of
    /// them stays quick, typed widely enough that every conversion, sort
    /// order and comparison of the engine has values at its edges.
    inline const std::vector<TableSpec>& Tables()
    {
        static const std::vector<TableSpec> s_tables = [] {
            constexpr quarn_int64 INT32_LOW = std::numeric_limits<quarn_int32>::min();
            constexpr quarn_int64 INT32_HIGH = std::numeric_limits<quarn_int32>::max();
            constexpr quarn_int64 INT64_LOW = std::numeric_limits<quarn_int64>::min();
            constexpr quarn_int64 INT64_HIGH = std::numeric_limits<quarn_int64>::max();
            constexpr double INF = std::numeric_limits<double>::infinity();
            std::vector<TableSpec> tables;
            // The tables of the engine's own run tests.
            tables.push_back({u"T",
                              {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}},
                              {{Int(1), Txt(u"Gina")},
                               {Int(2), Txt(u"Bob")},
                               {Int(3), Txt(u"Gus")},
                               {Int(4), Null()},
                               {Null(), Txt(u"Al")}}});
            tables.push_back({u"U", {{u"C", SQL_SMALLINT}}, {{Int(3)}, {Int(1)}, {Null()}}});
            tables.push_back({u"S",
                              {{u"I", SQL_INTEGER},
                               {u"BI", SQL_BIGINT},
                               {u"V5", SQL_VARCHAR},
                               {u"V10", SQL_VARCHAR},
                               {u"K", SQL_INTEGER}},
                              {{Int(1), Int(-10), Txt(u"ab"), Txt(u"abcdefghij"), Int(1)},
                               {Int(2), Int(INT64_HIGH), Txt(u"x y "), Txt(u"Gina"), Int(2)},
                               {Int(2), Null(), Null(), Txt(u"z"), Null()},
                               {Int(-3), Int(0), Txt(u"\u00e9t\u00e9"), Null(), Int(3)}}});
            tables.push_back({u"NUMS",
                              {{u"ID", SQL_INTEGER},
                               {u"S", SQL_SMALLINT},
                               {u"TI", SQL_TINYINT},
                               {u"BIG", SQL_BIGINT},
                               {u"D", SQL_DOUBLE},
                               {u"R", SQL_REAL},
                               {u"DEC", SQL_DECIMAL, false, 18, 4},
                               {u"FLAG", SQL_BIT}},
                              {{Int(1), Int(0), Int(0), Int(0), Dbl(0.0), Dbl(0.0), Txt(u"0"), Int(0)},
                               {Int(2), Int(-1), Int(-1), Int(-1), Dbl(-1.5), Dbl(-1.5), Txt(u"-1.5"), Int(1)},
                               {Int(INT32_HIGH), Int(32767), Int(127), Int(INT64_HIGH), Dbl(1.7976931348623157e308),
                                Dbl(3.4e38), Txt(u"99999999999999.9999"), Int(1)},
                               {Int(INT32_LOW), Int(-32768), Int(-128), Int(INT64_LOW), Dbl(-INF), Dbl(-3.4e38),
                                Txt(u"-99999999999999.9999"), Int(0)},
                               {Int(5), Int(7), Int(3), Int(1234567890123), Dbl(INF), Dbl(1e-38), Txt(u"0.0001"),
                                Null()},
                               {Int(6), Null(), Null(), Null(), Dbl(-0.0), Null(), Null(), Null()},
                               {Null(), Int(7), Int(7), Int(7), Dbl(2.5e-308), Dbl(7.0), Txt(u"7"), Int(1)}}});
            tables.push_back({u"TXT",
                              {{u"ID", SQL_INTEGER}, {u"NAME", SQL_VARCHAR}, {u"WNAME", SQL_WVARCHAR}},
                              {{Int(1), Txt(u"plain"), Txt(u"plain")},
                               {Int(2), Txt(u"trailing   "), Txt(u"trailing   ")},
                               {Int(3), Txt(u"Zo\u00eb na\u00efve caf\u00e9"), Txt(u"\u65e5\u672c\u8a9e")},
                               {Int(4), Txt(u""), Txt(u"")},
                               {Int(5), Txt(u"O'Brien %_\\"), Txt(u"\U0001F600 smile")},
                               {Int(6), Null(), Null()},
                               {Int(7), Txt(u"PLAIN"), Txt(u"  lead")}}});
            tables.push_back({u"EVENTS",
                              {{u"ID", SQL_INTEGER},
                               {u"DAY", SQL_TYPE_DATE},
                               {u"AT", SQL_TYPE_TIMESTAMP},
                               {u"T", SQL_TYPE_TIME},
                               {u"ACTIVE", SQL_BIT},
                               {u"AMOUNT", SQL_DECIMAL, false, 10, 2}},
                              {{Int(1), Txt(u"2024-02-29"), Txt(u"2024-02-29 23:59:59.999999999"), Txt(u"23:59:59"),
                                Int(1), Txt(u"12.50")},
                               {Int(2), Txt(u"0001-01-01"), Txt(u"0001-01-01 00:00:00"), Txt(u"00:00:00"), Int(0),
                                Txt(u"-0.01")},
                               {Int(3), Txt(u"9999-12-31"), Txt(u"9999-12-31 23:59:59.5"), Txt(u"12:30:15"), Int(1),
                                Txt(u"99999999.99")},
                               {Int(4), Txt(u"1970-01-01"), Txt(u"1970-01-01 00:00:00.001"), Null(), Null(),
                                Null()},
                               {Int(5), Null(), Null(), Txt(u"06:00:00"), Int(0), Txt(u"0.00")}}});
            tables.push_back({u"CUSTOMERS",
                              {{u"ID", SQL_INTEGER}, {u"NAME", SQL_VARCHAR}, {u"REGION", SQL_VARCHAR}},
                              {{Int(1), Txt(u"Ada"), Txt(u"north")},
                               {Int(2), Txt(u"Bo"), Txt(u"south")},
                               {Int(3), Txt(u"Cy"), Txt(u"north")},
                               {Int(4), Txt(u"Di"), Null()}}});
            tables.push_back({u"ORDERS",
                              {{u"ID", SQL_INTEGER},
                               {u"CUSTOMER_ID", SQL_INTEGER},
                               {u"STATUS", SQL_VARCHAR},
                               {u"AMOUNT", SQL_DECIMAL, false, 10, 2},
                               {u"PLACED", SQL_TYPE_DATE}},
                              {{Int(10), Int(1), Txt(u"open"), Txt(u"10.00"), Txt(u"2024-01-05")},
                               {Int(11), Int(1), Txt(u"closed"), Txt(u"-5.25"), Txt(u"2023-12-31")},
                               {Int(12), Int(2), Txt(u"open"), Txt(u"0.01"), Null()},
                               {Int(13), Int(9), Null(), Null(), Txt(u"2024-02-29")},
                               {Int(14), Null(), Txt(u"open "), Txt(u"99999999.99"), Txt(u"1999-01-01")}}});
            tables.push_back({u"EMPTY", {{u"ID", SQL_INTEGER}, {u"NAME", SQL_VARCHAR}}, {}});
            return tables;
        }();
        return s_tables;
    }

    /// The engine over the tables: each opening is a table of its own, with
    /// its own cursor, as a data source opens them; names match in any case.
    class FuzzEngine : public QuarnAEBuilderTest::TableEngine
    {
    public:
        explicit FuzzEngine(Quarn::DSI::IStatement* in_statement) : TableEngine(in_statement)
        {
            // A marker beside a character value is described as long as the
            // driver's text columns (StringColumnLength's default).
            SetProperty(Quarn::SQLEngine::DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH,
                        Quarn::Support::AttributeData::MakeNewUInt32AttributeData(4000));
        }

        using TableEngine::Prepare;
        AutoPtr<Quarn::DSI::IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery) override
        {
            if (IsScripted(in_sqlQuery))
            {
                return AutoPtr<Quarn::DSI::IQueryExecutor>(new QuarnOdbcTest::TestQueryExecutor(in_sqlQuery));
            }
            return TableEngine::Prepare(in_sqlQuery);
        }

        SharedPtr<DSIExtResultSet> OpenTable(const quarn_wstring&, const quarn_wstring&, const quarn_wstring& in_table,
                                             quarn_int32) override
        {
            std::string name = QuarnAETreeTest::Narrow(in_table);
            for (char& c : name)
            {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            for (const TableSpec& spec : Tables())
            {
                if (QuarnAETreeTest::Narrow(quarn_wstring(spec.m_name)) == name)
                {
                    return SharedPtr<DSIExtResultSet>(new MemoryTable(spec.m_name, spec.m_columns, spec.m_rows));
                }
            }
            return {};
        }

        /// A text of the test store's script words, which its own executor runs.
        /// Not one that holds "BLOCK": that word waits for a cancel from
        /// another thread, and nothing here sends one, so it goes to the engine.
        static bool IsScripted(const quarn_wstring& in_text)
        {
            const std::string text = QuarnAETreeTest::Narrow(in_text);
            if (std::string::npos != text.find("BLOCK"))
            {
                return false;
            }
            for (const char* word : {"ROWS:", "COUNT:", "SETS:", "PARAMS:", "EXECFAIL", "BADSQL"})
            {
                if (0 == text.rfind(word, 0))
                {
                    return true;
                }
            }
            return false;
        }
    };

    class FuzzStatement : public QuarnOdbcTest::TestDSIStatement
    {
    public:
        explicit FuzzStatement(Quarn::DSI::IConnection* in_connection) : TestDSIStatement(in_connection) {}
        Quarn::DSI::IDataEngine* CreateDataEngine() override { return new FuzzEngine(this); }
    };

    class FuzzConnection : public QuarnOdbcTest::TestDSIConnection
    {
    public:
        explicit FuzzConnection(Quarn::DSI::IEnvironment* in_environment) : TestDSIConnection(in_environment) {}
        Quarn::DSI::IStatement* CreateStatement() override { return new FuzzStatement(this); }
    };

    class FuzzEnvironment : public QuarnOdbcTest::TestDSIEnvironment
    {
    public:
        explicit FuzzEnvironment(Quarn::DSI::IDriver* in_driver) : TestDSIEnvironment(in_driver) {}
        Quarn::DSI::IConnection* CreateConnection() override { return new FuzzConnection(this); }
    };

    class FuzzDriver : public QuarnOdbcTest::TestDSIDriver
    {
    public:
        Quarn::DSI::IEnvironment* CreateEnvironment() override { return new FuzzEnvironment(this); }
    };

    inline Quarn::DSI::IDriver* MakeFuzzDriver(void*& out_moduleHandle)
    {
        out_moduleHandle = reinterpret_cast<void*>(&MakeFuzzDriver);
        return new FuzzDriver();
    }

    /// Driver-wide settings of the process: no log, the messages of the build.
    inline void UseSettings()
    {
        using Quarn::Support::QuarnSettingReader;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("quarn-engine-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "quarn.ini").string();
        std::ofstream(file) << "[Driver]\nLogLevel=0\nLogPath=" << folder.string()
                            << "\nERRORMESSAGESPATH=" << QUARN_TEST_MESSAGES_DIR << "\n";
        QuarnSettingReader::Clear();
        QuarnSettingReader::SetConfigurationSource(quarn_wstring(file.c_str()), quarn_wstring(u"Quarn"),
                                                   quarn_wstring(u"Driver"));
        QuarnSettingReader::GetLogLevel();
        std::filesystem::remove_all(folder);
    }

    /// The connection of the process, made on the first input.
    inline SQLHDBC Connection()
    {
        static const SQLHDBC s_connection = [] {
            UseSettings();
            Quarn::DSI::SharedSingletonManager::SetDriverFactory(&MakeFuzzDriver);
            SQLHANDLE environment = SQL_NULL_HANDLE;
            SQLHANDLE connection = SQL_NULL_HANDLE;
            // Markers are described after SQLPrepare, as the driver describes them.
            std::u16string text(u"DRIVER={Test};Host=h;UID=u;PWD=secret;AutoIpd=1");
            if ((SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))
                || (SQL_SUCCESS != CI::SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))
                || (SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))
                || !SQL_SUCCEEDED(CC::SQLDriverConnectW(connection, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            {
                std::abort();
            }
            return static_cast<SQLHDBC>(connection);
        }();
        return s_connection;
    }

    /// The input read as UTF-8 into the wide text of an ODBC call.
    inline std::u16string WideText(const std::string& in_text)
    {
        return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Quarn::Support::ENC_UTF8)
            .GetAsPlatformWString();
    }

    /// Every diagnostic record of the handle, read to the end (their texts
    /// are built from the statement and the values, so they are worth reading).
    /// An internal error (a broken contract inside the driver) is a finding:
    /// no statement may reach one, whatever it holds; the user is told what
    /// is wrong with the statement instead.  The native code says it, not the
    /// text, which may quote the statement.
    inline void RequireCleanRefusal(const SQLWCHAR* in_text, SQLINTEGER in_native)
    {
        constexpr SQLINTEGER INTERNAL_ERRORS[] = {3051, 3074, 4016, 4017, 4018};
        if (std::find(std::begin(INTERNAL_ERRORS), std::end(INTERNAL_ERRORS), in_native) != std::end(INTERNAL_ERRORS))
        {
            std::string text;
            for (const SQLWCHAR* c = in_text; 0 != *c; ++c)
            {
                text.push_back((*c < 0x80) ? static_cast<char>(*c) : '?');
            }
            std::fprintf(stderr, "an internal error: %s\n", text.c_str());
            std::abort();
        }
    }

    inline void ReadDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
    {
        constexpr SQLSMALLINT TEXT_CHARS = 1024;
        constexpr SQLSMALLINT MAX_RECORDS = 64;
        for (SQLSMALLINT record = 1; record <= MAX_RECORDS; ++record)
        {
            SQLWCHAR state[6] = {};
            SQLWCHAR text[TEXT_CHARS] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(CI::SQLGetDiagRecW(in_handleType, in_handle, record, state, &native, text, TEXT_CHARS,
                                                  &length)))
            {
                return;
            }
            RequireCleanRefusal(text, native);
        }
    }

    /// The longest column name a description is read into.
    constexpr SQLSMALLINT MAX_NAME_CHARS = 64;

    /// The description of a column, its name into a buffer of in_nameChars
    /// characters (none when 0, at most MAX_NAME_CHARS).
    inline void DescribeColumn(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLSMALLINT in_nameChars)
    {
        SQLWCHAR name[MAX_NAME_CHARS];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        CS::SQLDescribeColW(in_statement, in_column, (0 == in_nameChars) ? nullptr : name,
                            std::min(in_nameChars, MAX_NAME_CHARS), &nameLength, &type, &size, &digits, &nullable);
    }

    /// Every value of the current row, as text in pieces of a small buffer.
    inline void ReadRow(SQLHSTMT in_statement, SQLSMALLINT in_columns)
    {
        constexpr SQLLEN PIECE_BYTES = 24;
        constexpr int MAX_PIECES = 64;
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(in_columns); ++column)
        {
            char piece[PIECE_BYTES];
            SQLLEN indicator = 0;
            for (int pieces = 0; pieces < MAX_PIECES; ++pieces)
            {
                if (SQL_SUCCESS_WITH_INFO != CS::SQLGetData(in_statement, column, SQL_C_CHAR, piece, PIECE_BYTES, &indicator))
                {
                    break;
                }
            }
        }
    }
}
