// Environment attributes and states through the exported functions: the
// ODBC version first, no attribute change while connections exist, unknown
// and read-only attributes, string attributes with truncation, the ODBC 2
// forms of SQLSTATEs and the transaction end on all connections.
#include "ODBCTestFixture.h"

using namespace QuarnOdbcTest;

namespace EnvironmentTestDetail
{
    // Gives the tests short calls for integer attributes; both helpers go through the exported
    // functions, so each value takes the path an application's call would.
    class EnvironmentTest : public OdbcFixture
    {
    protected:
        // The integer itself travels in the pointer argument, as ODBC passes integer attributes,
        // so nothing is dereferenced. The return code goes back unchecked because many tests
        // expect a refusal.
        SQLRETURN SetInt(SQLHANDLE in_env, SQLINTEGER in_attribute, quarn_signed_native in_value)
        {
            return CI::SQLSetEnvAttr(in_env, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
        }

        // A return code other than in_expected is recorded as a failure but does not stop the
        // test. The value comes back even when the call was expected to find nothing.
        SQLINTEGER GetInt(SQLHANDLE in_env, SQLINTEGER in_attribute, SQLRETURN in_expected = SQL_SUCCESS)
        {
            // No attribute read here has this value, so a call that reports success without
            // writing its output fails the caller's comparison.
            SQLINTEGER value = -12345;
            SQLINTEGER length = 0;
            EXPECT_EQ(in_expected, CI::SQLGetEnvAttr(in_env, in_attribute, &value, 0, &length)) << in_attribute;
            return value;
        }
    };
}

using namespace EnvironmentTestDetail;

TEST_F(EnvironmentTest, TheVersionComesFirst)
{
    // The version can be read before it is set and already reads as ODBC 3, yet that default does
    // not count as a version chosen: the calls below are still refused.
    const SQLHANDLE env = AllocEnv();
    EXPECT_EQ(SQL_OV_ODBC3, GetInt(env, SQL_ATTR_ODBC_VERSION));

    struct Case
    {
        const char* m_name;
        std::function<SQLRETURN()> m_call;
    };
    // Kept as callables so that one can be repeated after the refused version. The gets leave v
    // unread, as only their return code matters.
    const std::vector<Case> before = {
        {"get output NTS", [&] { SQLINTEGER v; return CI::SQLGetEnvAttr(env, SQL_ATTR_OUTPUT_NTS, &v, 0, nullptr); }},
        {"get pooling", [&] { SQLUINTEGER v; return CI::SQLGetEnvAttr(env, SQL_ATTR_CONNECTION_POOLING, &v, 0, nullptr); }},
        {"set output NTS", [&] { return SetInt(env, SQL_ATTR_OUTPUT_NTS, SQL_TRUE); }},
        {"set pooling", [&] { return SetInt(env, SQL_ATTR_CONNECTION_POOLING, SQL_CP_OFF); }},
    };
    for (const Case& c : before)
    {
        EXPECT_EQ(SQL_ERROR, c.m_call()) << c.m_name;
        EXPECT_EQ("HY010", States(SQL_HANDLE_ENV, env)) << c.m_name;
    }

    // A refused version changes nothing, and the rule still holds.
    EXPECT_EQ(SQL_ERROR, SetInt(env, SQL_ATTR_ODBC_VERSION, 4));
    // Read before the next call on the environment, since an ODBC call on a handle replaces the
    // records of the one before.
    const std::vector<DiagRecordView> records = Records(SQL_HANDLE_ENV, env);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY024", records[0].m_state);
    EXPECT_NE(std::string::npos, records[0].m_text.find("Invalid attribute value.")) << records[0].m_text;
    EXPECT_EQ(1003, records[0].m_native);
    EXPECT_EQ(SQL_OV_ODBC3, GetInt(env, SQL_ATTR_ODBC_VERSION));
    // Repeats the get of output NTS: still an error, so the refused 4 did not count as setting a
    // version.
    EXPECT_EQ(SQL_ERROR, before[0].m_call());

    EXPECT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3_80));
    EXPECT_EQ(SQL_OV_ODBC3_80, GetInt(env, SQL_ATTR_ODBC_VERSION));
    EXPECT_EQ(SQL_TRUE, GetInt(env, SQL_ATTR_OUTPUT_NTS));
    EXPECT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_CONNECTION_POOLING, SQL_CP_ONE_PER_DRIVER));
    // The SQL_CP constants are unsigned while GetInt returns a signed value; the cast keeps the
    // comparison between like types.
    EXPECT_EQ(static_cast<SQLINTEGER>(SQL_CP_ONE_PER_DRIVER), GetInt(env, SQL_ATTR_CONNECTION_POOLING));
    EXPECT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_CP_MATCH, SQL_CP_RELAXED_MATCH));
    EXPECT_EQ(static_cast<SQLINTEGER>(SQL_CP_RELAXED_MATCH), GetInt(env, SQL_ATTR_CP_MATCH));
    EXPECT_EQ(1, GetInt(env, 1065)) << "UTF-16 driver manager";
}

TEST_F(EnvironmentTest, UnknownAndReadOnlyAttributes)
{
    const SQLHANDLE env = AllocEnv();
    ASSERT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    // Reading an unknown attribute gives SQL_NO_DATA and leaves no record, whereas setting the
    // same one below is an error with a record.
    GetInt(env, 4242, SQL_NO_DATA);
    EXPECT_EQ("", States(SQL_HANDLE_ENV, env));
    // 1065 can be read but not set, and is refused with the same state and text as the wholly
    // unknown 4242.
    for (SQLINTEGER attribute : {4242, 1065})
    {
        EXPECT_EQ(SQL_ERROR, SetInt(env, attribute, 1)) << attribute;
        const std::vector<DiagRecordView> records = Records(SQL_HANDLE_ENV, env);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ("HY000", records[0].m_state);
        EXPECT_NE(std::string::npos, records[0].m_text.find("not an environment attribute")) << records[0].m_text;
    }
}

TEST_F(EnvironmentTest, AStringAttributeIsCutWithAWarningAndItsFullLength)
{
    const SQLHANDLE env = AllocEnv();
    ASSERT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    const std::u16string key = u"application-key";
    ASSERT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(env, 203, const_cast<char16_t*>(key.c_str()), SQL_NTS));

    SQLWCHAR buffer[64] = {};
    SQLINTEGER length = 0;
    // Sizes and lengths are in bytes, not characters: the 15 characters of the key are reported as
    // 30, without the terminator.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLGetEnvAttr(env, 203, buffer, sizeof(buffer), &length));
    EXPECT_EQ("application-key", N16(buffer, key.size()));
    EXPECT_EQ(static_cast<SQLINTEGER>(2 * key.size()), length);

    // Eight bytes hold four UTF-16 units: "app" and its terminator. The length is still the full
    // 30, which tells a caller how large a buffer to retry with.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CI::SQLGetEnvAttr(env, 203, buffer, 8, &length));
    EXPECT_EQ("app", N16(buffer, 3));
    // The previous call left an 'l' here, so a zero shows that the cut text was terminated by this
    // call.
    EXPECT_EQ(0, buffer[3]);
    EXPECT_EQ(static_cast<SQLINTEGER>(2 * key.size()), length);
    EXPECT_EQ("01004", States(SQL_HANDLE_ENV, env));
}

TEST_F(EnvironmentTest, ConnectionsFreezeTheAttributesUntilTheLastIsFreed)
{
    const SQLHANDLE env = AllocEnv();
    ASSERT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    const SQLHANDLE first = AllocConnection(env);
    const SQLHANDLE second = AllocConnection(env);
    // The value is the one already set, so it is the existing connection that refuses the call,
    // not the value.
    EXPECT_EQ(SQL_ERROR, SetInt(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    EXPECT_EQ("HY010", States(SQL_HANDLE_ENV, env));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, first));
    // One of two connections is left, and it still blocks an attribute other than the version.
    EXPECT_EQ(SQL_ERROR, SetInt(env, SQL_ATTR_CP_MATCH, SQL_CP_STRICT_MATCH));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, second));
    EXPECT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_CP_MATCH, SQL_CP_STRICT_MATCH));
}

TEST_F(EnvironmentTest, TransactionEndsOnTheEnvironment)
{
    const SQLHANDLE env = AllocEnv();
    ASSERT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_ENV, env, SQL_COMMIT));
    EXPECT_EQ("", States(SQL_HANDLE_ENV, env)) << "no connection, no record";

    const SQLHANDLE connection = AllocConnection(env);
    // SQL_COMMIT is 0 and SQL_ROLLBACK is 1, so 2 is no completion type. With a connection
    // present, the error now carries a record, unlike the one above.
    EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_ENV, env, 2));
    EXPECT_EQ("HY012", States(SQL_HANDLE_ENV, env));
    // No connection has a transaction in progress, so there is nothing to end.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLEndTran(SQL_HANDLE_ENV, env, SQL_ROLLBACK));
    // Ending a transaction is defined for environments and connections only, so a statement type
    // gives SQL_INVALID_HANDLE even though the handle is live.
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLEndTran(SQL_HANDLE_STMT, connection, SQL_COMMIT));
}

TEST_F(EnvironmentTest, AnOdbc2EnvironmentReportsOdbc2States)
{
    struct Case
    {
        SQLINTEGER m_version;
        const char* m_envState;
    };
    // Each version gets its own environment, because the version is frozen once the connection
    // exists.
    for (const Case& c : {Case{SQL_OV_ODBC2, "S1012"}, Case{SQL_OV_ODBC3, "HY012"}, Case{SQL_OV_ODBC3_80, "HY012"}})
    {
        const SQLHANDLE env = AllocEnv();
        ASSERT_EQ(SQL_SUCCESS, SetInt(env, SQL_ATTR_ODBC_VERSION, c.m_version));
        const SQLHANDLE connection = AllocConnection(env);
        EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_ENV, env, 7));
        EXPECT_EQ(c.m_envState, States(SQL_HANDLE_ENV, env)) << c.m_version;
        EXPECT_EQ(SQL_ERROR, SetInt(env, SQL_ATTR_ODBC_VERSION, c.m_version));
        // Same refusal, two spellings: the connection blocks the change, reported as S1010 under
        // ODBC 2 and HY010 otherwise.
        EXPECT_EQ(SQL_OV_ODBC2 == c.m_version ? "S1010" : "HY010", States(SQL_HANDLE_ENV, env));
        // The connection goes first, since ODBC does not free an environment that still has one.
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
        FreeEnv(env);
    }
}
