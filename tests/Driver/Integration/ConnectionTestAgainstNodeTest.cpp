// The setup's connection test run by the built library against the local
// node, with the library's own ODBC functions, as the Test button runs it:
// the report of a node that answers, and the diagnostics of a port where no
// node listens.  Only an environment that names no node skips them; a
// library that cannot connect fails.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sql.h>
#include <stdlib.h>

#include <string>

#include "../../DriverSupport/DSNSetupTestObjects.h"
#include "Setup/COConnectionTest.h"
#include "Support/AutoPtr.h"

namespace QuarnDriverIntegrationTest
{
    using namespace QuarnDriverSupportTest;
    using namespace Quarn::ZizedovirIROZ;

    class ConnectionTestAgainstNodeTest : public DSNSetupTest
    {
    protected:
        void SetUp() override
        {
            DSNSetupTest::SetUp();
            m_library = ::dlopen(QUARN_DRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(nullptr, m_library) << ::dlerror();
            m_calls = COConnectionCalls::FromLibrary(m_library);
        }

        void TearDown() override
        {
            m_calls.Reset();
            DSNSetupTest::TearDown();
        }

        /// Whether the environment names a node (QUARN_TEST_CASSANDRA_HOST and _PORT).
        static bool NodeIsConfigured()
        {
            return (nullptr != std::getenv("QUARN_TEST_CASSANDRA_HOST")) &&
                   (nullptr != std::getenv("QUARN_TEST_CASSANDRA_PORT"));
        }

        /// Whether the library starts at all: it registers its Cassandra data
        /// source when it loads, so an environment can be allocated.
        bool StartsAnEnvironment()
        {
            using AllocHandle = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
            using FreeHandle = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE);
            const auto allocHandle = reinterpret_cast<AllocHandle>(::dlsym(m_library, "SQLAllocHandle"));
            const auto freeHandle = reinterpret_cast<FreeHandle>(::dlsym(m_library, "SQLFreeHandle"));
            if ((nullptr == allocHandle) || (nullptr == freeHandle))
            {
                return false;
            }
            SQLHANDLE environment = SQL_NULL_HANDLE;
            if (!SQL_SUCCEEDED(allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
            {
                return false;
            }
            freeHandle(SQL_HANDLE_ENV, environment);
            return true;
        }

        /// The library has every function the test calls and starts.
        void ExpectALibraryThatConnects()
        {
            ASSERT_TRUE(m_calls->IsComplete()) << "the library lacks one of the ODBC functions the test calls";
            ASSERT_TRUE(StartsAnEnvironment()) << "the library refuses to allocate an environment";
        }

        void *m_library = nullptr;
        Quarn::Support::AutoPtr<COConnectionCalls> m_calls;
        CODSNConfiguration m_configuration{W("Quarn Setup Test"), nullptr, DS_REQUEST_ADD};
    };

    TEST_F(ConnectionTestAgainstNodeTest, TheLocalNodeAnswers)
    {
        if (!NodeIsConfigured())
        {
            GTEST_SKIP() << "QUARN_TEST_CASSANDRA_HOST/PORT are not set: no node is configured";
        }
        ExpectALibraryThatConnects();
        m_configuration.LoadDefaults();
        // The main form always stores the mechanism it shows before it tests.
        m_configuration.SetAuthMech(W("0"));
        m_configuration.SetHost(W(std::getenv("QUARN_TEST_CASSANDRA_HOST")));
        m_configuration.SetPort(W(std::getenv("QUARN_TEST_CASSANDRA_PORT")));
        const std::string report = N(RunConnectionTest(*m_calls, m_configuration, W("")));
        const std::string end = "TESTS COMPLETED SUCCESSFULLY!\r\n";
        ASSERT_GE(report.size(), end.size()) << report;
        EXPECT_EQ(end, report.substr(report.size() - end.size())) << report;
        EXPECT_NE(std::string::npos, report.find("Connection established\r\n")) << report;
    }

    TEST_F(ConnectionTestAgainstNodeTest, APortWithoutANodeIsReportedWithItsDiagnostics)
    {
        if (!NodeIsConfigured())
        {
            GTEST_SKIP() << "QUARN_TEST_CASSANDRA_HOST/PORT are not set: no node is configured";
        }
        ExpectALibraryThatConnects();
        m_configuration.LoadDefaults();
        // The main form always stores the mechanism it shows before it tests.
        m_configuration.SetAuthMech(W("0"));
        m_configuration.SetHost(W("127.0.0.1"));
        m_configuration.SetPort(W("1"));
        const std::string report = N(RunConnectionTest(*m_calls, m_configuration, W("")));
        EXPECT_NE(std::string::npos, report.find("Failed to establish connection\r\nSQLSTATE: ")) << report;
        EXPECT_NE(std::string::npos, report.find("\r\nTESTS COMPLETED WITH ERROR.\r\n")) << report;
    }
}
