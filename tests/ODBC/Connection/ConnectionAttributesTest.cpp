// Connection attributes, information values from their four sources, the
// state rules around them, and transactions.
#include <cstring>

#include "Connection/ConnectionFixture.h"
#include "ODBC/Connection/InfoTypes.h"

using namespace QuarnOdbcTest;

namespace ConnectionAttributesTestDetail
{
    // Both accessors take an optional connection, and a null handle selects the fixture's m_dbc,
    // so tests with one connection never name it. Numbers travel as a native-width integer inside
    // the pointer argument. Each helper hands back the raw return code, so a test can check a
    // refusal as easily as a success.
    class ConnectionAttributesTest : public ConnectionFixture
    {
    protected:
        // The assertion leaves this helper alone, not the calling test. After a failed connect the
        // test body goes on with an unconnected handle, and later failures follow from this one.
        void Open(SQLHANDLE in_connection)
        {
            ASSERT_EQ(SQL_SUCCESS, DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT,
                                                 nullptr, 512, nullptr, in_connection));
        }

        // The attribute value itself is passed in the pointer argument, not the address of a
        // variable. SQL_IS_UINTEGER marks it as an integer for the driver.
        SQLRETURN Set(SQLINTEGER in_attribute, quarn_unsigned_native in_value, SQLHANDLE in_connection = nullptr)
        {
            return CC::SQLSetConnectAttrW(nullptr == in_connection ? m_dbc : in_connection, in_attribute,
                                          reinterpret_cast<SQLPOINTER>(in_value), SQL_IS_UINTEGER);
        }

        SQLRETURN GetNumber(SQLINTEGER in_attribute, SQLULEN& out_value, SQLHANDLE in_connection = nullptr)
        {
            // A recognizable start value makes a getter that succeeds without writing show up as
            // 0xDEADBEEF instead of passing as 0 or 1.
            out_value = 0xDEADBEEF;
            return CC::SQLGetConnectAttrW(nullptr == in_connection ? m_dbc : in_connection, in_attribute, &out_value,
                                          0, nullptr);
        }
    };
}

using namespace ConnectionAttributesTestDetail;

TEST_F(ConnectionAttributesTest, AttributeRulesBeforeAndAfterConnecting)
{
    SQLULEN value = 0;
    // Not connected: the data store's defaults answer.
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_AUTOCOMMIT, value));
    // The mask compares the low 32 bits, because this attribute is a 32-bit value read into a
    // buffer of native width.
    EXPECT_EQ(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON), value & 0xFFFFFFFFu);
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_METADATA_ID, value));
    EXPECT_EQ(0u, value & 0xFFFFFFFFu);

    // The rows run in order on one unconnected handle and build on each other. "metadata id"
    // leaves SQL_ATTR_METADATA_ID at 1, and the later row that sets 116 to 1 puts it back, which
    // the checks after the loop rely on. A new row that changes an attribute belongs before that
    // reset, or its effect lasts into those checks.
    const struct
    {
        const char* m_name;
        SQLINTEGER m_attribute;
        quarn_unsigned_native m_value;
        SQLRETURN m_result;
        // The expected SQLSTATE text as States returns it; an empty string means the call left no
        // diagnostic record.
        const char* m_states;
    } sets[] = {
        {"read-only", SQL_ATTR_AUTO_IPD, 1, SQL_ERROR, "HY092"},
        {"async enable out of range", SQL_ATTR_ASYNC_ENABLE, 2, SQL_ERROR, "HY024"},
        {"metadata id out of range", SQL_ATTR_METADATA_ID, 7, SQL_ERROR, "HY024"},
        {"metadata id", SQL_ATTR_METADATA_ID, 1, SQL_SUCCESS, ""},
        {"unknown id", 99999, 1, SQL_ERROR, "HY092"},
        {"statement descriptor under ODBC 3", SQL_ATTR_APP_ROW_DESC, 0, SQL_ERROR, "HY092"},
        {"cursor type refused by statements", SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, SQL_SUCCESS_WITH_INFO,
         "01S02"},
        {"query timeout kept for statements", SQL_ATTR_QUERY_TIMEOUT, 0, SQL_SUCCESS, ""},
        {"reset with no statements", 116, 1, SQL_SUCCESS, ""},
        {"reset only with 1", 116, 0, SQL_ERROR, "HY024"},
        {"translation before connecting", SQL_ATTR_TRANSLATE_OPTION, 1, SQL_ERROR, "08003"},
    };
    for (const auto& c : sets)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_result, Set(c.m_attribute, c.m_value));
        // The diagnostics are read right after the call they belong to, since the next ODBC call
        // on the same handle replaces them.
        EXPECT_EQ(c.m_states, States(SQL_HANDLE_DBC, m_dbc));
    }
    // The reset put the connection's own attributes back.
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_METADATA_ID, value));
    EXPECT_EQ(0u, value & 0xFFFFFFFFu);
    // Attribute 116 can be set but not read. The failure must name the attribute in its message,
    // so the first record's text is searched for the name and not just for a state.
    EXPECT_EQ(SQL_ERROR, GetNumber(116, value));
    EXPECT_NE(std::string::npos, Records(SQL_HANDLE_DBC, m_dbc)[0].m_text.find("SQL_ATTR_RESET_CONNECTION"));
    // SQL_ATTR_ASYNC_ENABLE is a native integer: all 8 bytes are written.
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_ASYNC_ENABLE, value));
    EXPECT_EQ(0u, value);

    Open(m_dbc);
    // The packet size has to be chosen before the connection is made. Once connected, the set is
    // refused with HY011, while the isolation level below may still be changed because no
    // transaction is open.
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_PACKET_SIZE, 4096));
    EXPECT_EQ("HY011", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_COMMITTED));
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_AUTOCOMMIT, value));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON), value & 0xFFFFFFFFu);
    // Without transactions on a read-only data source, turning auto-commit
    // off succeeds and changes nothing.
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_AUTOCOMMIT, value));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON), value & 0xFFFFFFFFu);
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectionAttributesTest, SettingAnAttributeWaitsForStatementsInAsyncOrNeedData)
{
    // The statement notifications are called directly on the connection object, so no statement
    // has to be brought into asynchronous execution or need-data. Each start is paired with its
    // finish, and the last Set succeeds only if both conditions were fully undone.
    Quarn::ODBC::Connection& connection = Object(m_dbc);
    connection.OnChildStatementStartAsync();
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_METADATA_ID, 1));
    EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, m_dbc));
    connection.OnChildStatementFinishAsync();
    connection.OnChildStatementEnteringNeedData();
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_METADATA_ID, 1));
    connection.OnChildStatementExitingNeedData();
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_METADATA_ID, 1));
}

TEST_F(ConnectionAttributesTest, InformationFromItsFourSources)
{
    // Before connecting: the connection state answers these two itself.
    SQLUINTEGER number = 77;
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetInfoW(m_dbc, SQL_ASYNC_NOTIFICATION, &number, 0, &length));
    // The variable started at 77, so a 0 here was written by the call. The length of 4 below is
    // the size of the 32-bit answer.
    EXPECT_EQ(0u, number);
    EXPECT_EQ(4, length);

    Open(m_dbc);
    // The data store driver, the connection's own values, the data store connection.
    EXPECT_EQ("03.80", InfoText(SQL_DRIVER_ODBC_VER));
    EXPECT_EQ("N", InfoText(SQL_NEED_LONG_DATA_LEN));
    SQLRETURN rc = SQL_ERROR;
    // The name depends on the data store, so the return code is checked and the text is kept for
    // the truncation test below.
    const std::string dbms = InfoText(SQL_DBMS_NAME, &rc);
    EXPECT_EQ(SQL_SUCCESS, rc);
    // The data store environment.
    SQLUSMALLINT small = 99;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetInfoW(m_dbc, SQL_MAX_DRIVER_CONNECTIONS, &small, 0, &length));
    // This information type answers with 16 bits, hence a length of 2 and a SQLUSMALLINT target.
    // The start value 99 does not affect the length check.
    EXPECT_EQ(2, length);
    SQLINTEGER lockTypes = 0;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetInfoW(m_dbc, SQL_LOCK_TYPES, &lockTypes, 0, &length));
    EXPECT_EQ(2, lockTypes);

    // No value, or no information type at all.
    for (SQLUSMALLINT type : {SQLUSMALLINT(10006), SQLUSMALLINT(SQL_DRIVER_HDBC)})
    {
        // The wide call rejects both types with HY096, even though SQL_DRIVER_HDBC is a defined
        // type with a native integer kind.
        EXPECT_EQ(SQL_ERROR, CC::SQLGetInfoW(m_dbc, type, &number, 0, &length));
        EXPECT_EQ("HY096", States(SQL_HANDLE_DBC, m_dbc));
    }
    // The narrow entry point reports the same unknown type with a different state, HY000, so the
    // two forms cannot share one expectation.
    EXPECT_EQ(SQL_ERROR, CC::SQLGetInfo(m_dbc, 10006, &number, 0, &length));
    EXPECT_EQ("HY000", States(SQL_HANDLE_DBC, m_dbc));

    // The narrow form cuts text with 01004 and the full length.
    if (dbms.size() > 3)
    {
        // Four bytes leave room for three characters and the terminator. A name "ABCDE" would come
        // back as "ABC" with a length of 5. The surrounding size test skips names that would fit
        // without a cut.
        char cut[4] = {};
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CC::SQLGetInfo(m_dbc, SQL_DBMS_NAME, cut, sizeof(cut), &length));
        EXPECT_EQ("01004", States(SQL_HANDLE_DBC, m_dbc));
        EXPECT_EQ(static_cast<SQLSMALLINT>(dbms.size()), length);
        EXPECT_EQ(dbms.substr(0, 3), std::string(cut));
    }
    // A wide text cut: the length in bytes of the whole answer.
    SQLWCHAR wide[2] = {};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CC::SQLGetInfoW(m_dbc, SQL_DRIVER_ODBC_VER, wide, sizeof(wide), &length));
    // The buffer holds one character and a terminator, but the length describes the full "03.80":
    // five characters of two bytes each give 10.
    EXPECT_EQ(10, length);
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectionAttributesTest, InfoTypeKindsAndNames)
{
    using Quarn::ODBC::InfoTypes;
    // One type is taken from each kind of answer: wide text, 16-bit, 32-bit and native integer.
    // The kind decides how wide the answer is, which matches the lengths of 2 and 4 checked in the
    // previous test.
    EXPECT_EQ(Quarn::Support::ATTR_WSTRING, InfoTypes::GetInfoSqlType(SQL_DBMS_NAME));
    EXPECT_EQ(Quarn::Support::ATTR_UINT16, InfoTypes::GetInfoSqlType(SQL_TXN_CAPABLE));
    EXPECT_EQ(Quarn::Support::ATTR_UINT32, InfoTypes::GetInfoSqlType(SQL_ASYNC_MODE));
    EXPECT_EQ(Quarn::Support::ATTR_UINT_NATIVE, InfoTypes::GetInfoSqlType(SQL_DRIVER_HDBC));
    // The two lookups treat an unknown type differently: asking for its kind throws, while asking
    // for its name returns a fixed text.
    EXPECT_THROW(InfoTypes::GetInfoSqlType(174), Quarn::Support::ErrorException);
    EXPECT_STREQ("SQL_OWNER_TERM", InfoTypes::GetInfoTypeName(39));
    EXPECT_STREQ("SQL_DBMS_NAME", InfoTypes::GetInfoTypeName(SQL_DBMS_NAME));
    EXPECT_STREQ("Unknown InfoType", InfoTypes::GetInfoTypeName(9999));
}

TEST_F(ConnectionAttributesTest, ADelayedAutoCommitRequestIsAppliedOnceAndYieldsToAnExplicitSetting)
{
    // Transactions come with the connection: before it, turning auto-commit
    // off is refused and remembered.
    StoreConfig().m_transactions = true;
    // The call fails, yet it has a lasting effect: the request is stored and carried out by the
    // following Open. A caller cannot take the error to mean that nothing changed.
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ("HYC00", States(SQL_HANDLE_DBC, m_dbc));
    Open(m_dbc);
    SQLULEN value = 0;
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_AUTOCOMMIT, value));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF), value & 0xFFFFFFFFu);
    // The attribute and the transaction manager are checked separately, because a stored attribute
    // alone would not show that the manager really switched.
    EXPECT_FALSE(Object(m_dbc).GetTransactionManager().IsAutoCommit());

    // The application turns it on again; a reconnect keeps its choice.
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    // If the remembered request survived its first use, this second connect would turn auto-commit
    // off again and override the explicit setting.
    Open(m_dbc);
    EXPECT_EQ(SQL_SUCCESS, GetNumber(SQL_ATTR_AUTOCOMMIT, value));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON), value & 0xFFFFFFFFu);
    EXPECT_TRUE(Object(m_dbc).GetTransactionManager().IsAutoCommit());
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectionAttributesTest, TransactionsOnAConnection)
{
    StoreConfig().m_transactions = true;
    Open(m_dbc);
    // This reference is used again after a disconnect and a second Open, so the test relies on the
    // manager belonging to the connection object and not to one session.
    Quarn::ODBC::ConnectionTransactionManager& transactions = Object(m_dbc).GetTransactionManager();
    // No transaction: nothing reaches the data store.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
    EXPECT_EQ(0, StoreConfig().m_commits);
    // Auto-commit on: a begin does nothing.
    EXPECT_TRUE(transactions.BeginTransaction(nullptr));
    // BeginTransaction returned true although it opened nothing, so its result tells success and
    // IsInTransaction tells whether a transaction exists.
    EXPECT_FALSE(transactions.IsInTransaction());

    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_TRUE(transactions.BeginTransaction(nullptr));
    EXPECT_TRUE(transactions.IsInTransaction());
    // C6: disconnecting is refused while the transaction is open.
    EXPECT_EQ(SQL_ERROR, CI::SQLDisconnect(m_dbc));
    EXPECT_EQ("25000", States(SQL_HANDLE_DBC, m_dbc));
    // The isolation level is fixed while a transaction is open, and the refusal is HY011. The same
    // attribute was accepted on a connected handle without a transaction in the first test.
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_TXN_ISOLATION, SQL_TXN_SERIALIZABLE));
    EXPECT_EQ("HY011", States(SQL_HANDLE_DBC, m_dbc));

    // A failed commit leaves the transaction open but suspended; disconnect is then allowed.
    StoreConfig().m_failNextCommit = true;
    EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
    EXPECT_TRUE(transactions.IsSuspended());
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    // The first disconnect already ended the connection, so a second one has nothing to close and
    // fails.
    EXPECT_EQ(SQL_ERROR, CI::SQLDisconnect(m_dbc));

    // Turning auto-commit on inside a transaction commits it first.
    Open(m_dbc);
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    EXPECT_TRUE(transactions.BeginTransaction(nullptr));
    // The counter is compared with a baseline, not with a fixed number, because the earlier failed
    // commit may have been counted too.
    const int commits = StoreConfig().m_commits;
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    EXPECT_EQ(commits + 1, StoreConfig().m_commits);
    EXPECT_FALSE(transactions.IsInTransaction());
    // The completion type must be SQL_COMMIT or SQL_ROLLBACK; 7 is neither and gives HY012.
    EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_DBC, m_dbc, 7));
    EXPECT_EQ("HY012", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectionAttributesTest, AnEnvironmentsCommitReachesEveryConnectionAndReportsAFailure)
{
    StoreConfig().m_transactions = true;
    // Both connections must belong to m_env, since the commit further down is issued on the
    // environment handle and reaches its connections.
    const SQLHANDLE second = AllocConnection(m_env);
    for (SQLHANDLE connection : {m_dbc, second})
    {
        Open(connection);
        EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, connection));
    }
    // The data store reports SQL_MULTIPLE_ACTIVE_TXN "Y": both begin.
    Quarn::ODBC::ConnectionTransactionManager& first = Object(m_dbc).GetTransactionManager();
    Quarn::ODBC::ConnectionTransactionManager& other = Object(second).GetTransactionManager();
    // With support for a single active transaction the second begin could not be expected to
    // succeed, so the test stops here instead of misreading later results.
    ASSERT_TRUE(Object(second).SupportsMultipleActiveTransactions());
    EXPECT_TRUE(first.BeginTransaction(nullptr));
    EXPECT_TRUE(other.BeginTransaction(nullptr));
    // The first connection's commit fails: the second is still committed,
    // and the environment reports the failure.
    StoreConfig().m_failNextCommit = true;
    StoreConfig().m_commits = 0;
    EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_ENV, m_env, SQL_COMMIT));
    // The count of 2 includes the failed attempt: one call for the first connection and one for
    // the second. The failure setting affects one commit, so the second goes through and leaves
    // its transaction closed.
    EXPECT_EQ(2, StoreConfig().m_commits);
    EXPECT_TRUE(first.IsInTransaction());
    EXPECT_FALSE(other.IsInTransaction());
}
