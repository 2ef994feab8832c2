// The driver library as the benchmarks load it, directly with dlopen (no
// driver manager in between): its path (QUARN_BENCH_LIBRARY names another
// build's, for the figures before and after a change), its functions, and
// the local node's connection string.
#pragma once

#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include <sql.h>
#include <sqlext.h>

namespace QuarnBench
{
    inline const char* Env(const char* in_name, const char* in_default)
    {
        const char* value = std::getenv(in_name);
        return (nullptr == value) ? in_default : value;
    }

    /// The library of QUARN_BENCH_LIBRARY, else in_built; null when it does not load.
    inline void* LoadDriver(const char* in_built)
    {
        return ::dlopen(Env("QUARN_BENCH_LIBRARY", in_built), RTLD_NOW | RTLD_LOCAL);
    }

    template <typename T>
    bool Bind(void* in_library, const char* in_name, T& out_function)
    {
        out_function = reinterpret_cast<T>(::dlsym(in_library, in_name));
        return nullptr != reinterpret_cast<void*>(out_function);
    }

    /// The number in the variable, else in_default.
    inline int Count(const char* in_name, int in_default)
    {
        const char* value = std::getenv(in_name);
        return (nullptr == value) ? in_default : std::atoi(value);
    }

    /// The entry points a benchmark that connects and runs statements
    /// calls, from the driver library or from a driver manager's.
    struct DriverApi
    {
        decltype(&::SQLAllocHandle) m_alloc = nullptr;
        decltype(&::SQLFreeHandle) m_free = nullptr;
        decltype(&::SQLFreeStmt) m_freeStmt = nullptr;
        decltype(&::SQLSetEnvAttr) m_setEnvAttr = nullptr;
        decltype(&::SQLDriverConnect) m_connect = nullptr;
        decltype(&::SQLDisconnect) m_disconnect = nullptr;
        decltype(&::SQLExecDirect) m_execDirect = nullptr;
        decltype(&::SQLFetch) m_fetch = nullptr;

        /// False when the library is null or lacks one of them.
        bool BindFrom(void* in_library)
        {
            return (nullptr != in_library) && Bind(in_library, "SQLAllocHandle", m_alloc) &&
                   Bind(in_library, "SQLFreeHandle", m_free) && Bind(in_library, "SQLFreeStmt", m_freeStmt) &&
                   Bind(in_library, "SQLSetEnvAttr", m_setEnvAttr) &&
                   Bind(in_library, "SQLDriverConnect", m_connect) &&
                   Bind(in_library, "SQLDisconnect", m_disconnect) &&
                   Bind(in_library, "SQLExecDirect", m_execDirect) && Bind(in_library, "SQLFetch", m_fetch);
        }
    };

    /// The local node (QUARN_TEST_CASSANDRA_HOST and _PORT, default 127.0.0.1:9042).
    inline std::string NodeConnectionString()
    {
        return std::string("DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=")
             + Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1") + ";Port=" + Env("QUARN_TEST_CASSANDRA_PORT", "9042");
    }

    /// An ODBC 3 environment and a connection of it to the local node, made
    /// with the functions of in_api (any struct with m_alloc, m_setEnvAttr
    /// and m_connect); false when the connect fails.
    template <typename Api>
    bool ConnectToNode(const Api& in_api, SQLHANDLE& out_env, SQLHANDLE& out_dbc)
    {
        in_api.m_alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &out_env);
        in_api.m_setEnvAttr(out_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        in_api.m_alloc(SQL_HANDLE_DBC, out_env, &out_dbc);
        std::string text = NodeConnectionString();
        return SQL_SUCCEEDED(in_api.m_connect(out_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
}
