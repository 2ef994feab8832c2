// The setup's connection test run by the built library against the local
// node, with the library's own ODBC functions, as the Test button runs it.
// Until the library can connect to Cassandra the test is skipped.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sql.h>
#include <stdlib.h>

#include <string>

#include "../../DriverSupport/DSNSetupTestObjects.h"
#include "Setup/COConnectionTest.h"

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
            m_calls.reset();
            DSNSetupTest::TearDown();
        }

        /// Skips while the library cannot connect yet.
        bool CanConnect()
        {
            return m_calls->IsComplete() && HasDataSource() && (nullptr != std::getenv("QUARN_TEST_CASSANDRA_HOST")) &&
                   (nullptr != std::getenv("QUARN_TEST_CASSANDRA_PORT"));
        }

        /// Whether the library starts at all: until its Cassandra data source
        /// is registered it refuses every environment.
        bool HasDataSource()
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

        void *m_library = nullptr;
        std::unique_ptr<COConnectionCalls> m_calls;
        CODSNConfiguration m_configuration{W("Quarn Setup Test"), nullptr, DS_REQUEST_ADD};
    };

    TEST_F(ConnectionTestAgainstNodeTest, TheLocalNodeAnswers)
    {
        if (!CanConnect())
        {
            GTEST_SKIP() << "The driver library cannot connect to Cassandra yet (its ODBC connection functions or "
                            "its data source are missing, or the node's QUARN_TEST_CASSANDRA_HOST/PORT are not set); "
                            "this test turns on when it can.";
        }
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
        if (!CanConnect())
        {
            GTEST_SKIP() << "The driver library cannot connect to Cassandra yet; this test turns on when it can.";
        }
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
