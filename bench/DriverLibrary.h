// The driver library as the benchmarks load it, directly with dlopen (no
// driver manager in between): its path (QUARN_BENCH_LIBRARY names another
// build's, for the figures before and after a change), its functions, and
// the local node's connection string.
#pragma once

#include <cstdlib>
#include <dlfcn.h>
#include <string>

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

    /// The local node (QUARN_TEST_CASSANDRA_HOST and _PORT, default 127.0.0.1:9042).
    inline std::string NodeConnectionString()
    {
        return std::string("DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=")
             + Env("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1") + ";Port=" + Env("QUARN_TEST_CASSANDRA_PORT", "9042");
    }
}
