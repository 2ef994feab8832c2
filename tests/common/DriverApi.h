// The ODBC functions a test calls, from unixODBC or from the driver library
// loaded directly (dlopen, its own exports, no driver manager in between),
// and the connection string that reaches the local node past unixODBC.
#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

namespace QuarnTest
{
    struct DriverApi
    {
        decltype(&::SQLAllocHandle) m_alloc = nullptr;
        decltype(&::SQLFreeHandle) m_free = nullptr;
        decltype(&::SQLSetEnvAttr) m_setEnvAttr = nullptr;
        decltype(&::SQLDriverConnect) m_connect = nullptr;
        decltype(&::SQLDisconnect) m_disconnect = nullptr;
        decltype(&::SQLPrepare) m_prepare = nullptr;
        decltype(&::SQLExecute) m_execute = nullptr;
        decltype(&::SQLExecDirect) m_execDirect = nullptr;
        decltype(&::SQLFetch) m_fetch = nullptr;
        decltype(&::SQLGetDiagRec) m_diagRec = nullptr;
        decltype(&::SQLCancel) m_cancel = nullptr;
        decltype(&::SQLSetStmtAttr) m_setStmtAttr = nullptr;
        decltype(&::SQLFreeStmt) m_freeStmt = nullptr;
    };

    inline DriverApi DriverManagerApi()
    {
        return {&::SQLAllocHandle, &::SQLFreeHandle, &::SQLSetEnvAttr, &::SQLDriverConnect, &::SQLDisconnect,
                &::SQLPrepare,     &::SQLExecute,    &::SQLExecDirect, &::SQLFetch,         &::SQLGetDiagRec,
                &::SQLCancel,      &::SQLSetStmtAttr, &::SQLFreeStmt};
    }

    /// The exports of the library at in_path (loaded once a path); what is
    /// missing, or empty when every function was found.
    inline std::string LoadDriverApi(const char* in_path, DriverApi& out_api)
    {
        void* library = ::dlopen(in_path, RTLD_NOW | RTLD_LOCAL);
        if (nullptr == library)
        {
            return ::dlerror();
        }
        std::string missing;
        auto bind = [&](const char* in_name, auto& out_function) {
            out_function = reinterpret_cast<std::remove_reference_t<decltype(out_function)>>(::dlsym(library, in_name));
            if (nullptr == reinterpret_cast<void*>(out_function))
            {
                missing += std::string(missing.empty() ? "" : ", ") + in_name;
            }
        };
        bind("SQLAllocHandle", out_api.m_alloc);
        bind("SQLFreeHandle", out_api.m_free);
        bind("SQLSetEnvAttr", out_api.m_setEnvAttr);
        bind("SQLDriverConnect", out_api.m_connect);
        bind("SQLDisconnect", out_api.m_disconnect);
        bind("SQLPrepare", out_api.m_prepare);
        bind("SQLExecute", out_api.m_execute);
        bind("SQLExecDirect", out_api.m_execDirect);
        bind("SQLFetch", out_api.m_fetch);
        bind("SQLGetDiagRec", out_api.m_diagRec);
        bind("SQLCancel", out_api.m_cancel);
        bind("SQLSetStmtAttr", out_api.m_setStmtAttr);
        bind("SQLFreeStmt", out_api.m_freeStmt);
        return missing;
    }

    /// The SQLSTATE of the handle's first diagnostic record ("(none)"
    /// without one), and its text in out_text when asked.
    inline std::string FirstState(const DriverApi& in_api, SQLSMALLINT in_type, SQLHANDLE in_handle,
                                  std::string* out_text = nullptr)
    {
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(in_api.m_diagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length)))
        {
            return "(none)";
        }
        if (nullptr != out_text)
        {
            *out_text = reinterpret_cast<char*>(text);
        }
        return reinterpret_cast<char*>(state);
    }

    /// The plain node of the test run (scripts/cassandra env), by the
    /// driver's registered name, for a library loaded directly.
    inline std::string DirectConnectionString()
    {
        const char* host = std::getenv("QUARN_TEST_CASSANDRA_HOST");
        const char* port = std::getenv("QUARN_TEST_CASSANDRA_PORT");
        return std::string("DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=")
               + ((nullptr == host) ? "127.0.0.1" : host) + ";Port=" + ((nullptr == port) ? "9042" : port);
    }
}
