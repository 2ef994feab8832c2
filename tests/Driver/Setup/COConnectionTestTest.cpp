// The connection test over a fake of the six functions it calls: the report
// of a success and of a failure with its diagnostics, which answers count as
// a success, the order in which handles are freed, and the test's string.
#include <gtest/gtest.h>

#include <cstring>

#include "../../DriverSupport/DSNSetupTestObjects.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "Setup/COConnectionTest.h"
#include "Support/AutoPtr.h"

namespace QuarnDriverSetupTest
{
    using namespace QuarnDriverSupportTest;
    using namespace Quarn::ZizedovirIROZ;

    /// Answers what the test sets and records each call.
    class FakeConnectionCalls : public COConnectionCalls
    {
    public:
        // Any type other than the environment is recorded as "AllocDbc". The handle is filled in
        // even when the answer set by the test is a failure, so the caller holds a non-null handle
        // after a failed allocation.
        SQLRETURN AllocHandle(SQLSMALLINT in_type, SQLHANDLE, SQLHANDLE* out_handle) override
        {
            m_calls.push_back((SQL_HANDLE_ENV == in_type) ? "AllocEnv" : "AllocDbc");
            *out_handle = (SQL_HANDLE_ENV == in_type) ? &m_env : &m_dbc;
            return (SQL_HANDLE_ENV == in_type) ? m_allocEnv : m_allocDbc;
        }
        SQLRETURN SetEnvAttr(SQLHENV, SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER) override
        {
            m_calls.push_back("SetEnvAttr");
            EXPECT_EQ(SQL_ATTR_ODBC_VERSION, in_attribute);
            // ODBC passes an integer attribute inside the pointer argument itself, so the cast
            // back yields the number and nothing is dereferenced.
            EXPECT_EQ(SQL_OV_ODBC3, reinterpret_cast<SQLLEN>(in_value));
            return m_setEnvAttr;
        }
        SQLRETURN DriverConnectW(SQLHDBC in_dbc, SQLHWND in_window, SQLWCHAR* in_text, SQLSMALLINT in_length,
                                 SQLWCHAR*, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                                 SQLUSMALLINT in_completion) override
        {
            m_calls.push_back("DriverConnectW");
            EXPECT_EQ(&m_dbc, in_dbc);
            EXPECT_EQ(nullptr, in_window);
            EXPECT_EQ(SQL_NTS, in_length);
            EXPECT_EQ(1024, in_bufferLength);
            EXPECT_EQ(nullptr, out_length);
            EXPECT_EQ(SQL_DRIVER_NOPROMPT, in_completion);
            // The text arrives with SQL_NTS instead of a length, so its units are counted up to
            // the terminating zero.
            std::size_t length = 0;
            while (0 != in_text[length])
            {
                ++length;
            }
            m_connectionString = N(quarn_wstring(reinterpret_cast<const char16_t*>(in_text),
                                                 static_cast<quarn_int32>(length)));
            return m_connect;
        }
        // Leaves no entry in m_calls, so the expected call lists stay the same however many
        // diagnostic records are read.
        SQLRETURN GetDiagRecW(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLSMALLINT in_record, SQLWCHAR* out_state,
                              SQLINTEGER*, SQLWCHAR* out_message, SQLSMALLINT in_bufferLength,
                              SQLSMALLINT*) override
        {
            EXPECT_EQ(SQL_HANDLE_DBC, in_type);
            EXPECT_EQ(&m_dbc, in_handle);
            EXPECT_EQ(1024, in_bufferLength);
            // ODBC numbers diagnostic records from 1. With two entries in m_records, records 1 and
            // 2 read indexes 0 and 1, and record 3 gets SQL_NO_DATA, which tells the caller to
            // stop. With no entries, the first request already gets it.
            if (in_record > static_cast<SQLSMALLINT>(m_records.size()))
            {
                return SQL_NO_DATA;
            }
            Copy(m_records[in_record - 1].first, out_state);
            Copy(m_records[in_record - 1].second, out_message);
            return SQL_SUCCESS;
        }
        SQLRETURN Disconnect(SQLHDBC) override
        {
            m_calls.push_back("Disconnect");
            return SQL_SUCCESS;
        }
        SQLRETURN FreeHandle(SQLSMALLINT in_type, SQLHANDLE) override
        {
            m_calls.push_back((SQL_HANDLE_ENV == in_type) ? "FreeEnv" : "FreeDbc");
            return SQL_SUCCESS;
        }

        static void Copy(const std::string& in_text, SQLWCHAR* out_text)
        {
            const std::u16string wide = W(in_text).GetAsPlatformWString();
            // The extra unit copies the terminator. The target must have room for it: a state such
            // as "08001" takes six units.
            std::memcpy(out_text, wide.c_str(), (wide.size() + 1) * sizeof(SQLWCHAR));
        }

        // Only the addresses of these two members matter. They serve as distinct non-null handles,
        // and the connect and diagnostic calls check that they receive the address of m_dbc.
        int m_env = 0;
        int m_dbc = 0;
        SQLRETURN m_allocEnv = SQL_SUCCESS;
        SQLRETURN m_allocDbc = SQL_SUCCESS;
        SQLRETURN m_setEnvAttr = SQL_SUCCESS;
        SQLRETURN m_connect = SQL_SUCCESS;
        // State and message of each diagnostic record, in the order they are handed out.
        std::vector<std::pair<std::string, std::string>> m_records;
        // Grows over the life of the fake and is not cleared between runs.
        std::vector<std::string> m_calls;
        std::string m_connectionString;
    };

    class COConnectionTestTest : public DSNSetupTest
    {
    protected:
        // Each run uses the same fake, so the recorded calls add up, while m_connectionString
        // holds the text of the latest connect.
        std::string Run(const std::string& in_typedPassword = "")
        {
            return N(RunConnectionTest(m_calls, m_configuration, W(in_typedPassword)));
        }

        FakeConnectionCalls m_calls;
        CODSNConfiguration m_configuration{W("Quarn Test"), nullptr, DS_REQUEST_ADD};
    };

    TEST_F(COConnectionTestTest, ASuccessfulConnectionReportsEachStep)
    {
        EXPECT_EQ("Driver Version: V1.2.3\r\n\r\n"
                  "Running connectivity tests...\r\n\r\n"
                  "Attempting connection\r\n"
                  "Connection established\r\n"
                  "Disconnecting from server\r\n"
                  "\r\nTESTS COMPLETED SUCCESSFULLY!\r\n",
                  Run());
        // Handles are released in the reverse order of their creation: disconnect first, then the
        // connection, then the environment. This comparison has to come before the second run
        // below, which appends to the same list.
        EXPECT_EQ((std::vector<std::string>{"AllocEnv", "SetEnvAttr", "AllocDbc", "DriverConnectW", "Disconnect",
                                            "FreeDbc", "FreeEnv"}),
                  m_calls.m_calls);

        // At the connect itself, success with info still counts as a success, unlike in the steps
        // before it.
        m_calls.m_connect = SQL_SUCCESS_WITH_INFO;
        EXPECT_NE(std::string::npos, Run().find("TESTS COMPLETED SUCCESSFULLY!"));
    }

    TEST_F(COConnectionTestTest, AFailedConnectionListsEveryDiagnosticRecord)
    {
        // With this setting the report shows V2.7.7.1009 in place of the V1.2.3 seen in the test
        // above.
        UseProductValues("");
        m_calls.m_connect = SQL_ERROR;
        m_calls.m_records = {{"08001", "[Quarn] No host reachable"}, {"HY000", "second"}};
        // State and message are joined without a separator, so "HY000" and "second" read as
        // "HY000second". Both records must appear, in their order, before the closing line.
        EXPECT_EQ("Driver Version: V2.7.7.1009\r\n\r\n"
                  "Running connectivity tests...\r\n\r\n"
                  "Attempting connection\r\n"
                  "Failed to establish connection\r\n"
                  "SQLSTATE: 08001[Quarn] No host reachable\r\n"
                  "SQLSTATE: HY000second\r\n"
                  "\r\nTESTS COMPLETED WITH ERROR.\r\n",
                  Run());
        // The environment is still released last when the connect fails.
        EXPECT_EQ("FreeEnv", m_calls.m_calls.back());
    }

    TEST_F(COConnectionTestTest, AnythingButSuccessBeforeTheConnectEndsTheChain)
    {
        // Each row gives the three answers and the calls they must lead to. In the third row the
        // connection handle exists although its allocation did not return plain success, so it is
        // disconnected and freed without DriverConnectW having been called.
        const struct
        {
            SQLRETURN m_allocEnv;
            SQLRETURN m_setEnvAttr;
            SQLRETURN m_allocDbc;
            std::vector<std::string> m_calls;
        } cases[] = {
            {SQL_ERROR, SQL_SUCCESS, SQL_SUCCESS, {"AllocEnv", "FreeEnv"}},
            {SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_SUCCESS, {"AllocEnv", "SetEnvAttr", "FreeEnv"}},
            {SQL_SUCCESS, SQL_SUCCESS, SQL_SUCCESS_WITH_INFO,
             {"AllocEnv", "SetEnvAttr", "AllocDbc", "Disconnect", "FreeDbc", "FreeEnv"}},
        };
        for (const auto& c : cases)
        {
            // A new fake for each row starts with an empty call list, so one row's calls cannot
            // leak into the next comparison.
            FakeConnectionCalls calls;
            calls.m_allocEnv = c.m_allocEnv;
            calls.m_setEnvAttr = c.m_setEnvAttr;
            calls.m_allocDbc = c.m_allocDbc;
            const std::string report = N(RunConnectionTest(calls, m_configuration, W("")));
            EXPECT_NE(std::string::npos, report.find("TESTS COMPLETED WITH ERROR."));
            EXPECT_EQ(c.m_calls, calls.m_calls);
        }
    }

    TEST_F(COConnectionTestTest, TheTypedPasswordIsOneBracedProtectedValue)
    {
        m_configuration.LoadDefaults();
        // The name is set only to show that it does not reach the connection string.
        m_configuration.SetDSN(W("Left Out"));
        m_configuration.SetHost(W("10.0.0.1"));
        // A run without a typed password must not add ENCRYPTED_PWD at all, as checked below.
        Run();
        EXPECT_EQ(0u, m_calls.m_connectionString.find("Driver={Quarn Test};"));
        EXPECT_NE(std::string::npos, m_calls.m_connectionString.find(";Host={10.0.0.1};"));
        EXPECT_EQ(std::string::npos, m_calls.m_connectionString.find("Left Out"));
        EXPECT_EQ(std::string::npos, m_calls.m_connectionString.find("ENCRYPTED_PWD"));

        // These characters have a meaning of their own in a connection string: a raw "}" could
        // close the braced value early and ";" could start a new key.
        const std::string typed = "p}w;x={y";
        Run(typed);
        // A reference, not a copy: another run would change the text behind it.
        const std::string& text = m_calls.m_connectionString;
        EXPECT_EQ(std::string::npos, text.find(typed));
        const std::string::size_type at = text.rfind(";ENCRYPTED_PWD={");
        ASSERT_NE(std::string::npos, at);
        // The protected password must be the last value, because the substring below takes the
        // final character for its closing brace.
        ASSERT_EQ('}', text.back());
        // The marker ";ENCRYPTED_PWD={" is 16 characters long, and 17 adds the closing brace. With
        // the marker at 30 and a value of 8 characters, the text has 55, and 55 - 30 - 17 gives 8.
        const std::string stored = text.substr(at + 16, text.size() - at - 17);
        // Recovering the password checks the round trip without tying the test to the form of the
        // protected text.
        EXPECT_EQ(typed, N(Quarn::DriverSupport::DSEncryptionUtils::RecoverPassword(W(stored))));
    }

    TEST_F(COConnectionTestTest, TheLibraryWithoutItsOwnEntryPointsFindsNone)
    {
        // This test program holds the code but exports no ODBC function of its own.
        const Quarn::Support::AutoPtr<COConnectionCalls> calls = COConnectionCalls::FromThisLibrary();
        // An incomplete set of functions must still yield a report that ends in an error.
        EXPECT_FALSE(calls->IsComplete());
        EXPECT_NE(std::string::npos,
                  N(RunConnectionTest(*calls, m_configuration, W(""))).find("TESTS COMPLETED WITH ERROR."));
    }
}
