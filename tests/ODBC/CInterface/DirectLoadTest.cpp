// The driver library loaded as the driver manager loads it (dlopen) and
// called through its exports, for what the driver manager hides: the
// driver-state gate, the library's own handle values and diagnostics, and
// the exports after process teardown has begun, every export's answer to a
// stale handle once the driver stopped, calls from a thread's storage
// destructors, and the fence path where the kernel refuses the process-wide
// barrier.  Each scenario runs in a child process of its own, with the
// driver-wide settings in a private folder, so that no state crosses from
// one to the next.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <sql.h>
#include <sqlext.h>

#include "Latch.h"
#include "RefuseMembarrier.h"

namespace DirectLoadTestDetail
{
    typedef SQLRETURN (*AllocHandleFn)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    typedef SQLRETURN (*FreeHandleFn)(SQLSMALLINT, SQLHANDLE);
    typedef SQLRETURN (*FreeStmtFn)(SQLHSTMT, SQLUSMALLINT);
    typedef SQLRETURN (*DisconnectFn)(SQLHDBC);
    typedef SQLRETURN (*SetEnvAttrFn)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    typedef SQLRETURN (*GetDiagRecWFn)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*,
                                      SQLSMALLINT, SQLSMALLINT*);
    typedef SQLRETURN (*GetDiagFieldWFn)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT,
                                        SQLSMALLINT*);

    struct Exports
    {
        AllocHandleFn m_alloc = nullptr;
        FreeHandleFn m_free = nullptr;
        FreeStmtFn m_freeStmt = nullptr;
        DisconnectFn m_disconnect = nullptr;
        SetEnvAttrFn m_setEnvAttr = nullptr;
        GetDiagRecWFn m_getDiagRec = nullptr;
        GetDiagFieldWFn m_getDiagField = nullptr;
    };

    Exports g_exports;
    SQLHANDLE g_environment = SQL_NULL_HANDLE;
    void* g_library = nullptr;

    /// The settings folder of the test process; its children write into it.
    std::string SettingsFolder()
    {
        static const std::string dir = std::filesystem::temp_directory_path().string() + "/quarn-odbc-direct-"
            + std::to_string(::getpid());
        return dir;
    }

    /// Settings for the library ($XDG_CONFIG_HOME/quarn/quarn.ini).
    void UseSettings(const std::string& in_lines)
    {
        const std::string dir = SettingsFolder();
        std::filesystem::create_directories(dir + "/quarn");
        std::ofstream(dir + "/quarn/quarn.ini") << "[Driver]\nLogPath=" << dir << "\n" << in_lines;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }

    Exports Load(const char* in_path)
    {
        void* library = ::dlopen(in_path, RTLD_NOW | RTLD_LOCAL);
        if (nullptr == library)
        {
            std::fprintf(stderr, "dlopen failed: %s\n", ::dlerror());
            std::exit(3);
        }
        g_library = library;
        Exports exports;
        exports.m_alloc = reinterpret_cast<AllocHandleFn>(::dlsym(library, "SQLAllocHandle"));
        exports.m_free = reinterpret_cast<FreeHandleFn>(::dlsym(library, "SQLFreeHandle"));
        exports.m_freeStmt = reinterpret_cast<FreeStmtFn>(::dlsym(library, "SQLFreeStmt"));
        exports.m_disconnect = reinterpret_cast<DisconnectFn>(::dlsym(library, "SQLDisconnect"));
        exports.m_setEnvAttr = reinterpret_cast<SetEnvAttrFn>(::dlsym(library, "SQLSetEnvAttr"));
        exports.m_getDiagRec = reinterpret_cast<GetDiagRecWFn>(::dlsym(library, "SQLGetDiagRecW"));
        exports.m_getDiagField = reinterpret_cast<GetDiagFieldWFn>(::dlsym(library, "SQLGetDiagFieldW"));
        if (!exports.m_alloc || !exports.m_free || !exports.m_freeStmt || !exports.m_disconnect || !exports.m_setEnvAttr || !exports.m_getDiagRec)
        {
            std::fprintf(stderr, "missing export\n");
            std::exit(4);
        }
        return exports;
    }

    std::string FirstState(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLWCHAR text[256];
        if (SQL_SUCCEEDED(g_exports.m_getDiagRec(in_type, in_handle, 1, state, &native, text, 256, &length)))
        {
            return std::string(state, state + 5);
        }
        return "none";
    }

    /// Runs after the library's own exit handlers, which were registered later.
    void CallAfterTeardown()
    {
        const SQLRETURN diag = g_exports.m_getDiagRec(SQL_HANDLE_ENV, g_environment, 1, nullptr, nullptr, nullptr, 0,
                                                      nullptr);
        const SQLRETURN free = g_exports.m_free(SQL_HANDLE_ENV, g_environment);
        const SQLRETURN drop = g_exports.m_freeStmt(reinterpret_cast<SQLHSTMT>(9), SQL_DROP);
        const SQLRETURN close = g_exports.m_freeStmt(reinterpret_cast<SQLHSTMT>(9), SQL_CLOSE);
        const SQLRETURN disconnect = g_exports.m_disconnect(reinterpret_cast<SQLHDBC>(9));
        SQLHANDLE another = SQL_NULL_HANDLE;
        const SQLRETURN alloc = g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &another);
        std::fprintf(stderr, "after: diag=%d free=%d drop=%d close=%d disconnect=%d alloc=%d\n", diag, free, drop,
                     close, disconnect, alloc);
    }

    /// An environment at the exit, live or freed before it, and the calls of
    /// a handler that the application registered before it loaded the library.
    void TeardownScenario(const char* in_settings, bool in_freeBeforeExit)
    {
        UseSettings(in_settings);
        std::atexit(&CallAfterTeardown);
        g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
        if (SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_environment))
        {
            std::exit(5);
        }
        if (in_freeBeforeExit && (SQL_SUCCESS != g_exports.m_free(SQL_HANDLE_ENV, g_environment)))
        {
            std::exit(6);
        }
        std::exit(0);
    }
}

namespace DirectLoadTestDetail
{
    template <typename T>
    T Export(const char* in_name)
    {
        void* function = ::dlsym(g_library, in_name);
        if (nullptr == function)
        {
            std::fprintf(stderr, "missing export %s\n", in_name);
            std::exit(4);
        }
        return reinterpret_cast<T>(function);
    }

    typedef SQLRETURN (*ConnectFn)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                   SQLUSMALLINT);
    typedef SQLRETURN (*ExecDirectFn)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    typedef SQLRETURN (*GetEnvAttrFn)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);

    /// A connection of the test data source on an environment.
    SQLHANDLE ConnectOn(SQLHANDLE in_environment)
    {
        SQLHANDLE connection = SQL_NULL_HANDLE;
        std::string text = "DRIVER={Test};Host=h;UID=u;PWD=secret";
        if ((SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_DBC, in_environment, &connection))
            || !SQL_SUCCEEDED(Export<ConnectFn>("SQLDriverConnect")(connection, nullptr,
                                                                     reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                                     nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        {
            std::exit(7);
        }
        return connection;
    }

    /// An environment of ODBC 3 and a connection of the test data source on it.
    void Connect(SQLHANDLE& out_environment, SQLHANDLE& out_connection)
    {
        out_environment = SQL_NULL_HANDLE;
        if ((SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &out_environment))
            || (SQL_SUCCESS != g_exports.m_setEnvAttr(out_environment, SQL_ATTR_ODBC_VERSION,
                                                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        {
            std::exit(6);
        }
        out_connection = ConnectOn(out_environment);
    }

    /// Every export that names a handle, called with stale ones: the handle
    /// is its first argument, or its second after the handle's type (the
    /// functions of ODBC 2 that the driver manager maps onto these are not
    /// exported).  The
    /// other arguments point at a zeroed buffer, so that a call that looked
    /// at them before the handle would find them well formed.
    int CallEveryExportWithStaleHandles(SQLHANDLE in_env, SQLHANDLE in_dbc, SQLHANDLE in_stmt, SQLHANDLE in_desc)
    {
        typedef SQLRETURN (*FirstFn)(SQLHANDLE, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                     void*, void*, void*, void*);
        typedef SQLRETURN (*TypedFn)(SQLSMALLINT, SQLHANDLE, void*, void*, void*, void*, void*, void*, void*, void*);
        static unsigned char scratch[4096];
        void* p = scratch;
        struct First
        {
            const char* m_name;
            SQLHANDLE m_handle;
        };
        const std::vector<First> first = {
            {"SQLGetEnvAttr", in_env}, {"SQLSetEnvAttr", in_env},
            {"SQLBrowseConnect", in_dbc}, {"SQLBrowseConnectW", in_dbc},
            {"SQLConnect", in_dbc}, {"SQLConnectW", in_dbc}, {"SQLDisconnect", in_dbc},
            {"SQLDriverConnect", in_dbc}, {"SQLDriverConnectW", in_dbc}, {"SQLGetConnectAttr", in_dbc}, {"SQLGetConnectAttrW", in_dbc}, {"SQLGetFunctions", in_dbc}, {"SQLGetInfo", in_dbc},
            {"SQLGetInfoW", in_dbc}, {"SQLNativeSql", in_dbc}, {"SQLNativeSqlW", in_dbc},
            {"SQLSetConnectAttr", in_dbc}, {"SQLSetConnectAttrW", in_dbc}, {"SQLBindCol", in_stmt}, {"SQLBindParameter", in_stmt}, {"SQLCancel", in_stmt}, {"SQLCloseCursor", in_stmt}, {"SQLColAttribute", in_stmt},
            {"SQLColAttributeW", in_stmt}, {"SQLColumnPrivileges", in_stmt}, {"SQLColumnPrivilegesW", in_stmt}, {"SQLColumns", in_stmt},
            {"SQLColumnsW", in_stmt}, {"SQLDescribeCol", in_stmt}, {"SQLDescribeColW", in_stmt},
            {"SQLDescribeParam", in_stmt}, {"SQLExecDirect", in_stmt}, {"SQLExecDirectW", in_stmt},
            {"SQLExecute", in_stmt}, {"SQLExtendedFetch", in_stmt}, {"SQLFetch", in_stmt},
            {"SQLFetchScroll", in_stmt}, {"SQLForeignKeys", in_stmt}, {"SQLForeignKeysW", in_stmt},
            {"SQLFreeStmt", in_stmt}, {"SQLGetCursorName", in_stmt}, {"SQLGetCursorNameW", in_stmt},
            {"SQLGetData", in_stmt}, {"SQLGetStmtAttr", in_stmt}, {"SQLGetStmtAttrW", in_stmt},
            {"SQLGetTypeInfo", in_stmt}, {"SQLGetTypeInfoW", in_stmt},
            {"SQLMoreResults", in_stmt}, {"SQLNumParams", in_stmt}, {"SQLNumResultCols", in_stmt},
            {"SQLParamData", in_stmt}, {"SQLPrepare", in_stmt},
            {"SQLPrepareW", in_stmt}, {"SQLPrimaryKeys", in_stmt}, {"SQLPrimaryKeysW", in_stmt},
            {"SQLProcedureColumns", in_stmt}, {"SQLProcedureColumnsW", in_stmt}, {"SQLProcedures", in_stmt},
            {"SQLProceduresW", in_stmt}, {"SQLPutData", in_stmt}, {"SQLRowCount", in_stmt},
            {"SQLSetCursorName", in_stmt}, {"SQLSetCursorNameW", in_stmt}, {"SQLSetPos", in_stmt}, {"SQLSetStmtAttr", in_stmt},
            {"SQLSetStmtAttrW", in_stmt}, {"SQLSpecialColumns", in_stmt},
            {"SQLSpecialColumnsW", in_stmt}, {"SQLStatistics", in_stmt}, {"SQLStatisticsW", in_stmt},
            {"SQLTablePrivileges", in_stmt}, {"SQLTablePrivilegesW", in_stmt}, {"SQLTables", in_stmt},
            {"SQLTablesW", in_stmt},
            {"SQLCopyDesc", in_desc}, {"SQLGetDescField", in_desc}, {"SQLGetDescFieldW", in_desc},
            {"SQLGetDescRec", in_desc}, {"SQLGetDescRecW", in_desc}, {"SQLSetDescField", in_desc},
            {"SQLSetDescFieldW", in_desc}, {"SQLSetDescRec", in_desc},
        };
        int wrong = 0;
        const auto check = [&](const std::string& in_call, SQLRETURN in_rc) {
            if (SQL_INVALID_HANDLE != in_rc)
            {
                std::fprintf(stderr, "%s answered %d\n", in_call.c_str(), static_cast<int>(in_rc));
                ++wrong;
            }
        };
        for (const First& call : first)
        {
            check(call.m_name, Export<FirstFn>(call.m_name)(call.m_handle, p, p, p, p, p, p, p, p, p, p, p, p, p, p));
        }
        struct Typed
        {
            const char* m_name;
            SQLSMALLINT m_type;
            SQLHANDLE m_handle;
        };
        const std::vector<Typed> typed = {
            {"SQLAllocHandle", SQL_HANDLE_DBC, in_env}, {"SQLAllocHandle", SQL_HANDLE_STMT, in_dbc},
            {"SQLAllocHandle", SQL_HANDLE_DESC, in_dbc}, {"SQLCancelHandle", SQL_HANDLE_DBC, in_dbc},
            {"SQLCancelHandle", SQL_HANDLE_STMT, in_stmt}, {"SQLEndTran", SQL_HANDLE_ENV, in_env},
            {"SQLEndTran", SQL_HANDLE_DBC, in_dbc},
        };
        std::vector<Typed> everyKind;
        for (const char* name : {"SQLFreeHandle", "SQLGetDiagRec", "SQLGetDiagRecW", "SQLGetDiagField",
                                 "SQLGetDiagFieldW"})
        {
            everyKind.push_back({name, SQL_HANDLE_ENV, in_env});
            everyKind.push_back({name, SQL_HANDLE_DBC, in_dbc});
            everyKind.push_back({name, SQL_HANDLE_STMT, in_stmt});
            everyKind.push_back({name, SQL_HANDLE_DESC, in_desc});
        }
        for (const std::vector<Typed>* calls : {&typed, static_cast<const std::vector<Typed>*>(&everyKind)})
        {
            for (const Typed& call : *calls)
            {
                check(std::string(call.m_name) + "(" + std::to_string(call.m_type) + ")",
                      Export<TypedFn>(call.m_name)(call.m_type, call.m_handle, p, p, p, p, p, p, p, p));
            }
        }
        return wrong;
    }

    using QuarnTest::Latch;

    Latch* g_exiting = nullptr;
    Latch* g_secondStarted = nullptr;

    /// Reads an environment attribute in_calls times.
    void ReadAttribute(int in_calls)
    {
        static const GetEnvAttrFn getEnvAttr = Export<GetEnvAttrFn>("SQLGetEnvAttr");
        for (int i = 0; i < in_calls; ++i)
        {
            SQLINTEGER version = 0;
            if (SQL_SUCCESS != getEnvAttr(g_environment, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr))
            {
                std::exit(8);
            }
        }
    }

    /// A connection holder an application keeps per thread, made before the
    /// thread's first call and so destroyed after the driver's record of
    /// the thread: its destructor still calls the driver.
    struct Holder
    {
        ~Holder()
        {
            g_exiting->Open();
            g_secondStarted->Wait();
            ReadAttribute(20000);
        }
    };

    thread_local std::unique_ptr<Holder> t_holder;

    /// Runs in_scenario in a child process, at most in_seconds; its exit
    /// status, or -1 when it had to be ended.
    template <typename TScenario>
    int InChildWithin(int in_seconds, TScenario in_scenario)
    {
        const pid_t child = ::fork();
        if (0 == child)
        {
            in_scenario();
            ::_exit(0);
        }
        for (int waited = 0; waited < 10 * in_seconds; ++waited)
        {
            int status = 0;
            if (child == ::waitpid(child, &status, WNOHANG))
            {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(100000);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }

    /// Statements allocated, run and freed on four threads, each with a
    /// connection of its own, then the environment freed (the driver stops)
    /// and its handles found stale.
    void StatementsOnFourThreadsThenStop()
    {
        SQLHANDLE environment = SQL_NULL_HANDLE;
        std::vector<SQLHANDLE> connections(1);
        Connect(environment, connections[0]);
        for (int i = 1; i < 4; ++i)
        {
            connections.push_back(ConnectOn(environment));
        }
        const ExecDirectFn execDirect = Export<ExecDirectFn>("SQLExecDirect");
        std::vector<std::thread> threads;
        for (SQLHANDLE dbc : connections)
        {
            threads.emplace_back([&, dbc] {
                std::string text = "COUNT:1";
                for (int i = 0; i < 2000; ++i)
                {
                    SQLHANDLE stmt = SQL_NULL_HANDLE;
                    if ((SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_STMT, dbc, &stmt))
                        || !SQL_SUCCEEDED(execDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))
                        || (SQL_SUCCESS != g_exports.m_free(SQL_HANDLE_STMT, stmt)))
                    {
                        std::exit(9);
                    }
                }
            });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        for (SQLHANDLE dbc : connections)
        {
            g_exports.m_disconnect(dbc);
            g_exports.m_free(SQL_HANDLE_DBC, dbc);
        }
        if (SQL_SUCCESS != g_exports.m_free(SQL_HANDLE_ENV, environment))
        {
            std::exit(10);
        }
        SQLINTEGER version = 0;
        if (SQL_INVALID_HANDLE != Export<GetEnvAttrFn>("SQLGetEnvAttr")(environment, SQL_ATTR_ODBC_VERSION,
                                                                         &version, 0, nullptr))
        {
            std::exit(11);
        }
    }
}

using namespace DirectLoadTestDetail;

class DirectLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsFolder(); }
    void TearDown() override { std::filesystem::remove_all(SettingsFolder()); }
};

TEST_F(DirectLoadTest, TheLibraryAnswersItsOwnHandlesAndDiagnostics)
{
    EXPECT_EXIT(
        {
            UseSettings("EnableODBCHandleValidation=1\n");
            g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
            SQLHANDLE connection = SQL_NULL_HANDLE;
            const SQLRETURN early = g_exports.m_alloc(SQL_HANDLE_DBC, reinterpret_cast<SQLHANDLE>(1), &connection);
            SQLHANDLE environment = SQL_NULL_HANDLE;
            const SQLRETURN env = g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
            const SQLRETURN version = g_exports.m_setEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
            const SQLRETURN dbc = g_exports.m_alloc(SQL_HANDLE_DBC, environment, &connection);
            SQLHANDLE statement = SQL_NULL_HANDLE;
            const SQLRETURN stmt = g_exports.m_alloc(SQL_HANDLE_STMT, connection, &statement);
            const std::string connectionState = FirstState(SQL_HANDLE_DBC, connection);
            const SQLRETURN frozen = g_exports.m_setEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
            const std::string environmentState = FirstState(SQL_HANDLE_ENV, environment);
            SQLLEN row = 0;
            const SQLRETURN rowOnConnection =
                g_exports.m_getDiagField(SQL_HANDLE_DBC, connection, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            const SQLRETURN wrongKind = g_exports.m_free(SQL_HANDLE_STMT, connection);
            const SQLRETURN dropWrongKind = g_exports.m_freeStmt(connection, SQL_DROP);
            const SQLRETURN closeWrongKind = g_exports.m_freeStmt(connection, SQL_CLOSE);
            g_exports.m_free(SQL_HANDLE_DBC, connection);
            g_exports.m_free(SQL_HANDLE_ENV, environment);
            std::fprintf(stderr, "early=%d env=%d:%p dbc=%d:%p stmt=%d:%s version=%d frozen=%d:%s row=%d kind=%d:%d:%d\n",
                         early, env, environment, dbc, connection, stmt, connectionState.c_str(), version, frozen,
                         environmentState.c_str(), rowOnConnection, wrongKind, dropWrongKind, closeWrongKind);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "SQLAllocHandle:[0-9]+: Driver not yet initialized!\n.*early=-1 env=0:0x1 dbc=0:0x2 stmt=-1:08003 version=0 "
        "frozen=-1:S1010 row=-1 kind=-2:-2:-2");
}

TEST_F(DirectLoadTest, AnEnvironmentLiveAtExitWorksUntilFreedAndNothingIsPrinted)
{
    // The handle is the application's until it frees it: the library's own
    // exit handlers and static objects wait.  Once it is freed the driver
    // stops as at any time: a handle named after that is stale, and a new
    // environment starts the driver again (the relaxed setting answers a
    // stopped driver's drop and disconnect with success, as before the exit).
    const struct
    {
        const char* m_settings;
        const char* m_answers;
    } cases[] = {
        {"", "^after: diag=100 free=0 drop=-2 close=-2 disconnect=-2 alloc=0\n$"},
        {"RelaxedErrorReportingDuringUnload=yes\n", "^after: diag=100 free=0 drop=0 close=-2 disconnect=0 alloc=0\n$"},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.m_settings);
        EXPECT_EXIT(TeardownScenario(item.m_settings, false), testing::ExitedWithCode(0), item.m_answers);
    }
}

TEST_F(DirectLoadTest, AfterTeardownWithNoHandleLeftTheExportsRefuseUnlessRelaxed)
{
    EXPECT_EXIT(TeardownScenario("", true), testing::ExitedWithCode(0),
                "SQLGetDiagRecW:[0-9]+: Driver already destroyed!\n.*SQLFreeHandle_IMPL:[0-9]+: Driver already "
                "destroyed!\n.*after: diag=-1 free=-1 drop=-1 close=-1 disconnect=-1 alloc=-1");
    EXPECT_EXIT(TeardownScenario("RelaxedErrorReportingDuringUnload=yes\n", true), testing::ExitedWithCode(0),
                "after: diag=-1 free=0 drop=0 close=-1 disconnect=0 alloc=-1");
}

TEST_F(DirectLoadTest, TheDriverLibraryLoadsAndStartsItsDataSource)
{
    // The library registers the Cassandra data source when it loads, so the
    // first environment starts the driver; freeing it stops the driver again.
    EXPECT_EXIT(
        {
            UseSettings("");
            g_exports = Load(QUARN_DRIVER_LIBRARY);
            SQLHANDLE environment = SQL_NULL_HANDLE;
            const SQLRETURN first = g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
            const SQLRETURN freed = g_exports.m_free(SQL_HANDLE_ENV, environment);
            environment = SQL_NULL_HANDLE;
            const SQLRETURN second = g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
            std::fprintf(stderr, "first=%d freed=%d second=%d env=%s\n", first, freed, second,
                         SQL_NULL_HANDLE == environment ? "null" : "set");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "first=0 freed=0 second=0 env=set");
}

TEST_F(DirectLoadTest, OpenSslRunsNoCleanUpAtExitOnceTheDriverIsLoaded)
{
    // The client's I/O threads may still close a TLS connection while the
    // application exits; OpenSSL's clean-up at exit would free its locks
    // under them.  Whatever uses OpenSSL after the load (an implicit
    // initialisation, as the client's first TLS connection makes), the
    // clean-up, and the handlers it runs, never come.
    EXPECT_EXIT(
        {
            UseSettings("");
            g_exports = Load(QUARN_DRIVER_LIBRARY);
            OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
            OPENSSL_atexit([] { ::_exit(7); });
            std::fprintf(stderr, "exiting\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "exiting");
}

TEST_F(DirectLoadTest, EveryExportAnswersAStaleHandleWithInvalidHandleOnceTheDriverStopped)
{
    EXPECT_EXIT(
        {
            UseSettings("");
            g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
            SQLHANDLE environment = SQL_NULL_HANDLE;
            SQLHANDLE connection = SQL_NULL_HANDLE;
            Connect(environment, connection);
            SQLHANDLE statement = SQL_NULL_HANDLE;
            SQLHANDLE descriptor = SQL_NULL_HANDLE;
            if ((SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_STMT, connection, &statement))
                || (SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_DESC, connection, &descriptor)))
            {
                std::exit(5);
            }
            g_exports.m_free(SQL_HANDLE_DESC, descriptor);
            g_exports.m_free(SQL_HANDLE_STMT, statement);
            g_exports.m_disconnect(connection);
            g_exports.m_free(SQL_HANDLE_DBC, connection);
            g_exports.m_free(SQL_HANDLE_ENV, environment);
            const int wrong = CallEveryExportWithStaleHandles(environment, connection, statement, descriptor);
            std::fprintf(stderr, "stale handles: %d answers other than SQL_INVALID_HANDLE\n", wrong);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^stale handles: 0 answers other than SQL_INVALID_HANDLE\n$");
}

TEST_F(DirectLoadTest, CallsFromAThreadsStorageDestructorsBesideANewThreadLetTheLastFreeEnd)
{
    // The destructor's calls run after the driver handed the thread's slot
    // back, while a new thread may take that slot; each run must end, and
    // its last free stop the driver.
    UseSettings("");
    for (int run = 0; run < 50; ++run)
    {
        const int status = InChildWithin(120, [] {
            g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
            if (SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_environment))
            {
                std::exit(5);
            }
            Latch exiting;
            Latch secondStarted;
            g_exiting = &exiting;
            g_secondStarted = &secondStarted;
            std::thread first([] {
                t_holder = std::make_unique<Holder>();
                ReadAttribute(1);
            });
            exiting.Wait();
            std::thread second([] {
                g_secondStarted->Open();
                ReadAttribute(20000);
                SQLHANDLE dbc = SQL_NULL_HANDLE;
                g_exports.m_alloc(SQL_HANDLE_DBC, g_environment, &dbc);
                g_exports.m_free(SQL_HANDLE_DBC, dbc);
            });
            second.join();
            first.join();
            if (SQL_SUCCESS != g_exports.m_free(SQL_HANDLE_ENV, g_environment))
            {
                std::exit(6);
            }
            SQLINTEGER version = 0;
            if (SQL_INVALID_HANDLE != Export<GetEnvAttrFn>("SQLGetEnvAttr")(g_environment, SQL_ATTR_ODBC_VERSION,
                                                                             &version, 0, nullptr))
            {
                std::exit(7);
            }
        });
        ASSERT_EQ(0, status) << "run " << run << (-1 == status ? ": did not end within two minutes" : "");
    }
}

TEST_F(DirectLoadTest, WhereTheKernelRefusesTheBarrierStatementsOnThreadsAndTheStopRunOnFences)
{
    UseSettings("");
    // Refused before the library loads (it then never uses the barrier),
    // and refused once it runs (its next barrier falls back).
    EXPECT_EQ(0, InChildWithin(300, [] {
        if (!QuarnTest::RefuseMembarrier())
        {
            std::exit(12);
        }
        g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
        StatementsOnFourThreadsThenStop();
    }));
    EXPECT_EQ(0, InChildWithin(300, [] {
        g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
        SQLHANDLE environment = SQL_NULL_HANDLE;
        SQLHANDLE connection = SQL_NULL_HANDLE;
        Connect(environment, connection);
        g_exports.m_disconnect(connection);
        g_exports.m_free(SQL_HANDLE_DBC, connection);
        g_exports.m_free(SQL_HANDLE_ENV, environment);
        if (!QuarnTest::RefuseMembarrier())
        {
            std::exit(12);
        }
        StatementsOnFourThreadsThenStop();
    }));
}
