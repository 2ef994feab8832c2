// The driver object: its properties, the chain of objects it starts, the
// client library's log level and the lines the library's log callback writes.
#include "../../ConnectionTestSupport.h"

#include "Core/Client/CassandraClient.h"
#include "Core/DSI/CODriverUtilities.h"
#include "Product/DSProductHelper.h"
#include "Support/AutoPtr.h"

#include <cass.h>

#include <cstring>
#include <thread>

namespace
{
    using namespace DriverTest;
}

TEST(CODriverTest, NamesTheDriverAndItsEncodings)
{
    // The property numbers are passed as bare integers, and each one has to be read with the
    // getter of its own type: the name and version as wide strings, the two encodings as 16-bit
    // integers.
    Quarn::DSI::IDriver* driver = Driver().m_driver.Get();
    EXPECT_EQ(Quarn::DriverSupport::DSProductHelper::GetDriverName(), driver->GetProperty(3)->GetWStringValue());
    const quarn_wstring productVersion = Quarn::DriverSupport::DSProductHelper::GetVersionNumber();
    // An empty product version is replaced by CO_DEFAULT_DRIVER_VERSION on the expected side, so
    // the check holds whether or not the product helper supplies a version.
    EXPECT_EQ(0 == productVersion.GetLength() ? quarn_wstring(CO_DEFAULT_DRIVER_VERSION) : productVersion,
              driver->GetProperty(5)->GetWStringValue());
    EXPECT_EQ(ENC_UTF8, driver->GetProperty(14)->GetInt16Value());
    EXPECT_EQ(ENC_UTF8, driver->GetProperty(15)->GetInt16Value());
    ASSERT_NE(nullptr, driver->GetDriverLog());
}

TEST(CODriverTest, TheClientLibraryLevelFollowsTheDriverLog)
{
    // Each named level has its own counterpart in the client library. The last row casts a bare 7
    // to LogLevel and expects logging to be disabled, so an unlisted value must not turn output
    // on.
    const std::pair<LogLevel, int> cases[] = {
        {LOG_OFF, CASS_LOG_DISABLED}, {LOG_FATAL, CASS_LOG_CRITICAL}, {LOG_ERROR, CASS_LOG_ERROR},
        {LOG_WARNING, CASS_LOG_WARN}, {LOG_INFO, CASS_LOG_INFO},      {LOG_DEBUG, CASS_LOG_DEBUG},
        {LOG_TRACE, CASS_LOG_TRACE},  {static_cast<LogLevel>(7), CASS_LOG_DISABLED},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, CODriver::ToClientLogLevel(c.first)) << static_cast<int>(c.first);
    }
}

TEST(CODriverTest, ClientLibraryLinesReachTheLogAtTheirLevel)
{
    struct SeverityCase
    {
        CassLogLevel m_severity;
        const char* m_tag;
        const char* m_prefix;
    };
    // Six severities end up under four tags. WARN, DEBUG and TRACE all arrive as DEBUG with the
    // debug prefix, so a client warning is not found under a warning tag.
    const SeverityCase cases[] = {
        {CASS_LOG_CRITICAL, "FATAL", "cpp-driver logged fatal: "},
        {CASS_LOG_ERROR, "ERROR", "cpp-driver logged error: "},
        {CASS_LOG_WARN, "DEBUG", "cpp-driver logged debug: "},
        {CASS_LOG_INFO, "INFO", "cpp-driver logged info: "},
        {CASS_LOG_DEBUG, "DEBUG", "cpp-driver logged debug: "},
        {CASS_LOG_TRACE, "DEBUG", "cpp-driver logged debug: "},
    };
    for (const SeverityCase& c : cases)
    {
        // A fresh logger for each case keeps the count below at one. DEBUG is expected three
        // times, so a shared logger would hold two DEBUG lines by the fifth case.
        LineLogger log;
        CassLogMessage message{};
        message.severity = c.m_severity;
        // The percent sign followed by a space and a letter would be altered if the text were used
        // as a format string. It has to come through unchanged as data.
        std::strcpy(message.message, "a 100% message");
        CassandraClient::CassandraLoggingCallback(&message, &log);
        const std::vector<std::string> lines = log.Lines(c.m_tag);
        // This must stop the test when the count is wrong, because the next line indexes the first
        // element.
        ASSERT_EQ(1u, lines.size()) << c.m_tag;
        EXPECT_EQ(std::string(c.m_prefix) + "a 100% message", lines[0]);
    }
    // A quoted statement that sets a password loses the password.
    LineLogger masked;
    CassLogMessage statement{};
    statement.severity = CASS_LOG_ERROR;
    std::strcpy(statement.message, "Failed: CREATE ROLE r WITH PASSWORD = 'hunter2' AND LOGIN = true");
    CassandraClient::CassandraLoggingCallback(&statement, &masked);
    ASSERT_EQ(1u, masked.Lines("ERROR").size());
    // The two searches belong together: the secret must be gone while the statement around it
    // stays readable. Dropping the whole line would pass the first and fail the second.
    EXPECT_EQ(std::string::npos, masked.Lines("ERROR")[0].find("hunter2")) << masked.Lines("ERROR")[0];
    EXPECT_NE(std::string::npos, masked.Lines("ERROR")[0].find("CREATE ROLE r WITH PASSWORD")) << masked.Lines("ERROR")[0];

    // Without a logger only the low-level trace could take the line: no crash.
    CassLogMessage message{};
    message.severity = CASS_LOG_ERROR;
    CassandraClient::CassandraLoggingCallback(&message, nullptr);
}

TEST(CODriverTest, EachObjectOfTheChainIsNewAndOwnedByTheCaller)
{
    // Declared before the connections, so it is destroyed after them. Locals go in reverse order,
    // and each connection can still hand out its parent environment.
    Quarn::Support::AutoPtr<Quarn::DSI::IEnvironment> environment(Driver().m_driver->CreateEnvironment());
    ASSERT_NE(nullptr, environment);
    EXPECT_NE(Driver().m_environment.Get(), environment.Get());
    Quarn::Support::AutoPtr<Quarn::DSI::IConnection> first(environment->CreateConnection());
    Quarn::Support::AutoPtr<Quarn::DSI::IConnection> second(environment->CreateConnection());
    // The cast checks the concrete type behind the interface and also fails on a null pointer.
    ASSERT_NE(nullptr, dynamic_cast<COConnection*>(first.Get()));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(environment.Get(), first->GetParentEnvironment());
}

TEST(CODriverUtilitiesTest, DefaultCertificatesLieBesideTheLibraryAndAreComputedOnce)
{
    // Each thread writes only its own slot, and the slots are read after both joins, so the test
    // itself adds no data race. Equal addresses show that both threads were given the same string
    // object.
    const quarn_wstring* fromThreads[2] = {nullptr, nullptr};
    std::thread a([&] { fromThreads[0] = &GetDefaultTrustedCertsPath(); });
    std::thread b([&] { fromThreads[1] = &GetDefaultTrustedCertsPath(); });
    a.join();
    b.join();
    EXPECT_EQ(fromThreads[0], fromThreads[1]);
    const std::string path = GetDefaultTrustedCertsPath().GetAsAnsiString(ENC_UTF8);
    // The file name is appended with no separator, so the module directory must already end in
    // one.
    EXPECT_EQ(Quarn::DriverSupport::DSProductHelper::GetModuleDirectory().GetAsAnsiString(ENC_UTF8) + "cacerts.pem",
              path);
    // The product file of the build does not switch the insert warning on.
    EXPECT_FALSE(IsPostInsertWarningEnabled());
}
