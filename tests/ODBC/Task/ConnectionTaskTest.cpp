// Connecting as a task: a connection string posted with one buffer and
// collected with another, the same function polled while another is
// refused, and the attribute call that never runs on a worker.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Connection/ConnectionFixture.h"

using namespace QuarnOdbcTest;

namespace ConnectionTaskTestDetail
{
    // Adds only a polling loop to the connection fixture, whose m_env and m_dbc the test replaces
    // and reuses.
    class ConnectionTaskTest : public ConnectionFixture
    {
    protected:
        // Repeats the whole call, buffers included, because the call that collects the task is the
        // one whose buffer is filled. It gives up after 10000 tries a millisecond apart and then
        // returns SQL_STILL_EXECUTING, so a connect that hangs fails the caller's comparison.
        SQLRETURN PollDriverConnect(Wide& io_input, std::vector<SQLWCHAR>& io_output, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT& out_length)
        {
            SQLRETURN rc = SQL_STILL_EXECUTING;
            for (int i = 0; (i < 10000) && (SQL_STILL_EXECUTING == rc); ++i)
            {
                rc = CC::SQLDriverConnectW(m_dbc, nullptr, io_input.Get(), SQL_NTS, io_output.data(), in_bufferLength,
                                           &out_length, SQL_DRIVER_NOPROMPT);
                if (SQL_STILL_EXECUTING == rc)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            return rc;
        }
    };
}

using namespace ConnectionTaskTestDetail;

TEST_F(ConnectionTaskTest, AConnectionStringIsHandedToTheCollectingCall)
{
    // Asynchronous connection functions belong to ODBC 3.80 applications.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, m_dbc));
    // ODBC sets an environment attribute before any connection is allocated on it, hence the free
    // above and the new connection below.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0));
    m_dbc = AllocConnection(m_env);
    // The attribute's value travels in the pointer argument itself, so the integer is widened to
    // pointer size and cast, not passed by address.
    const SQLPOINTER on = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_ASYNC_DBC_ENABLE_ON));
    ASSERT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, on, 0));
    struct Case
    {
        // Characters offered to the collecting call, terminator included: 11 leaves room for the
        // ten of "DRIVER={Te".
        SQLSMALLINT m_collectBuffer;
        SQLRETURN m_result;
        const char* m_states;
    };
    for (const Case& c : {Case{256, SQL_SUCCESS, ""}, Case{11, SQL_SUCCESS_WITH_INFO, "01004"}})
    {
        Wide input("DRIVER={Test};Host=h;UID=u;PWD=secret");
        std::vector<SQLWCHAR> posted(256, 0);
        SQLSMALLINT length = 0;
        ASSERT_EQ(SQL_STILL_EXECUTING, CC::SQLDriverConnectW(m_dbc, nullptr, input.Get(), SQL_NTS, posted.data(), 256,
                                                             &length, SQL_DRIVER_NOPROMPT));
        // Another function meanwhile, the attribute call included, is refused
        // with HY010, a record of its own that the collecting call does not
        // answer with.
        EXPECT_EQ(SQL_ERROR, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0));
        EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, m_dbc));

        // The filler is not zero, so the terminator found further down must have been written by
        // the collecting call.
        std::vector<SQLWCHAR> collected(256, 0xFFFF);
        EXPECT_EQ(c.m_result, PollDriverConnect(input, collected, c.m_collectBuffer, length));
        // Not the input echoed: PWD now comes before UID and a semicolon ends it, 38 characters in
        // all.
        const std::string whole = "DRIVER={Test};Host=h;PWD=secret;UID=u;";
        EXPECT_EQ(static_cast<SQLSMALLINT>(whole.size()), length) << "the full length";
        // For a buffer of 256 this is min(38, 255) = 38, for one of 11 it is min(38, 10) = 10.
        const size_t shown = std::min<size_t>(whole.size(), static_cast<size_t>(c.m_collectBuffer) - 1);
        EXPECT_EQ(whole.substr(0, shown), N16(collected.data(), shown));
        EXPECT_EQ(0, collected[shown]) << "terminated";
        EXPECT_EQ(c.m_states, States(SQL_HANDLE_DBC, m_dbc));
        EXPECT_EQ(0, posted[0]) << "the posting call's buffer is not written";
        // The disconnect is posted as a task too and has to be collected before the next case can
        // connect on the same handle.
        ASSERT_EQ(SQL_STILL_EXECUTING, CI::SQLDisconnect(m_dbc));
        SQLRETURN rc = SQL_STILL_EXECUTING;
        while (SQL_STILL_EXECUTING == rc)
        {
            rc = CI::SQLDisconnect(m_dbc);
        }
        EXPECT_EQ(SQL_SUCCESS, rc);
    }
    // The attribute call itself runs at once.
    EXPECT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0));
}
