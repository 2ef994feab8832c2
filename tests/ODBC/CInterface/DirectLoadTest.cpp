// The driver library loaded as the driver manager loads it (dlopen) and
// called through its exports, for what the driver manager hides: the
// driver-state gate, the library's own handle values and diagnostics, and
// the exports after process teardown has begun.  Each scenario runs in a
// child process of its own, with the driver-wide settings in a private
// folder, so that no state crosses from one to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <openssl/crypto.h>
#include <sql.h>
#include <sqlext.h>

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

    void TeardownScenario(const char* in_settings)
    {
        UseSettings(in_settings);
        std::atexit(&CallAfterTeardown);
        g_exports = Load(QUARN_TEST_DRIVER_LIBRARY);
        if (SQL_SUCCESS != g_exports.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_environment))
        {
            std::exit(5);
        }
        std::exit(0);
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

TEST_F(DirectLoadTest, AfterTeardownTheExportsRefuseUnlessRelaxed)
{
    EXPECT_EXIT(TeardownScenario(""), testing::ExitedWithCode(0),
                "SQLGetDiagRecW:[0-9]+: Driver already destroyed!\n.*SQLFreeHandle_IMPL:[0-9]+: Driver already "
                "destroyed!\n.*after: diag=-1 free=-1 drop=-1 close=-1 disconnect=-1 alloc=-1");
    EXPECT_EXIT(TeardownScenario("RelaxedErrorReportingDuringUnload=yes\n"), testing::ExitedWithCode(0),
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
