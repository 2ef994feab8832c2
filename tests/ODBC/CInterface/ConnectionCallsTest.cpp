// The connection calls the library answers before a connection opens:
// SQLGetFunctions (the driver manager answers it itself for applications)
// with its ODBC 3 bitmap, ODBC 2 table, single functions and a bad handle;
// and SQLEndTran and SQLDisconnect, which run as task-capable calls.
#include <chrono>
#include <thread>

#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBCTestFixture.h"

using namespace QuarnOdbcTest;

namespace ConnectionCallsTestDetail
{
    class ConnectionCallsTest : public OdbcFixture
    {
    };

    // The macro finds an id's word with id >> 4 and its bit with id & 15, so the array has to be
    // the ODBC 3 bitmap and not the ODBC 2 table, which holds one element per id.
    bool Bit(const SQLUSMALLINT* in_bitmap, SQLUSMALLINT in_id)
    {
        return SQL_FUNC_EXISTS(in_bitmap, in_id);
    }
}

using namespace ConnectionCallsTestDetail;

TEST_F(ConnectionCallsTest, AllFunctionsInBothForms)
{
    const SQLHANDLE connection = AllocConnection(AllocEnv());
    // The extra last element holds a marker that the call must leave alone, so a write of one word
    // too many shows up.
    SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE + 1];
    bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = 0xABCD;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLGetFunctions(connection, SQL_API_ODBC3_ALL_FUNCTIONS, bitmap));
    EXPECT_EQ(0xABCD, bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE]) << "nothing past the bitmap";
    // The id is 1550, so its word is 1550 >> 4 = 96 and its bit is 1550 & 15 = 14. The position is
    // spelled out here, which checks the layout without relying on the macro.
    EXPECT_EQ(1 << 14, bitmap[SQL_API_SQLCANCELHANDLE >> 4] & (1 << 14)) << "SQLCancelHandle";
    for (SQLUSMALLINT id : {SQL_API_SQLALLOCHANDLE, SQL_API_SQLEXECDIRECT, SQL_API_SQLGETDIAGREC, SQL_API_SQLTABLES,
                            SQL_API_SQLFETCHSCROLL, SQL_API_SQLDRIVERCONNECT})
    {
        EXPECT_TRUE(Bit(bitmap, id)) << id;
    }
    // The ODBC 2 functions in this list are clear in the bitmap, yet the table below reports ids
    // 1, 10 and 23 (SQLAllocConnect, SQLError, SQLTransact) as supported.
    for (SQLUSMALLINT id : {SQL_API_SQLALLOCCONNECT, SQL_API_SQLSETPOS, SQL_API_SQLBULKOPERATIONS,
                            SQL_API_SQLTRANSACT, SQL_API_SQLERROR})
    {
        EXPECT_FALSE(Bit(bitmap, id)) << id;
    }

    // One element per id from 0 to 99, then the marker at index 100.
    SQLUSMALLINT table[101];
    table[100] = 0xABCD;
    ASSERT_EQ(SQL_SUCCESS, CI::SQLGetFunctions(connection, SQL_API_ALL_FUNCTIONS, table));
    EXPECT_EQ(0xABCD, table[100]);
    for (SQLUSMALLINT id : {1, 2, 3, 10, 23, 4, 72})
    {
        EXPECT_EQ(SQL_TRUE, table[id]) << id;
    }
    for (SQLUSMALLINT id : {0, 24, 68, 99})
    {
        EXPECT_EQ(SQL_FALSE, table[id]) << id;
    }
}

TEST_F(ConnectionCallsTest, OneFunctionAtATime)
{
    const SQLHANDLE connection = AllocConnection(AllocEnv());
    // SQLTransact counts as supported when asked for by itself, unlike in the bitmap. 4242 lies
    // past the 250 * 16 = 4000 ids a bitmap can hold, and still gets SQL_SUCCESS with SQL_FALSE.
    const std::vector<std::pair<SQLUSMALLINT, SQLUSMALLINT>> cases = {
        {SQL_API_SQLENDTRAN, SQL_TRUE},   {SQL_API_SQLCANCELHANDLE, SQL_TRUE}, {SQL_API_SQLTRANSACT, SQL_TRUE},
        {SQL_API_SQLSETPARAM, SQL_TRUE},  {SQL_API_SQLSETPOS, SQL_FALSE},      {SQL_API_SQLBULKOPERATIONS, SQL_FALSE},
        {4242, SQL_FALSE}};
    for (const auto& [id, expected] : cases)
    {
        // 77 is neither SQL_TRUE nor SQL_FALSE, so an answer that was never written fails the
        // comparison.
        SQLUSMALLINT supported = 77;
        EXPECT_EQ(SQL_SUCCESS, CI::SQLGetFunctions(connection, id, &supported));
        EXPECT_EQ(expected, supported) << id;
    }
    EXPECT_EQ(SQL_ERROR, CI::SQLGetFunctions(connection, SQL_API_SQLENDTRAN, nullptr));
    EXPECT_EQ("HY009", States(SQL_HANDLE_DBC, connection));
}

TEST_F(ConnectionCallsTest, ABadHandleZeroesTheAnswer)
{
    UseSettings("EnableODBCHandleValidation=1\n");
    const SQLHANDLE env = AllocEnv();
    SQLUSMALLINT supported = 77;
    // A live handle of the wrong kind: an environment where a connection is expected. The output
    // must be overwritten even though the call fails.
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLGetFunctions(env, SQL_API_SQLENDTRAN, &supported));
    EXPECT_EQ(0, supported);
}

TEST_F(ConnectionCallsTest, AConnectionsTransactionEndRunsAsATask)
{
    const SQLHANDLE connection = AllocConnection(AllocEnv());
    EXPECT_EQ(SQL_ERROR, CI::SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT));
    EXPECT_EQ("08003", States(SQL_HANDLE_DBC, connection));

    // From here on the call may return SQL_STILL_EXECUTING, and the same call is repeated to
    // collect the result.
    Quarn::ODBC::Driver::GetInstanceUnlocked()->GetConnection(connection)->SetExecutionModeAtomic(true);
    SQLRETURN rc = CI::SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
    // Bounds the wait to 5000 polls at least 1 ms apart; if the task never finishes, rc stays
    // SQL_STILL_EXECUTING and the check after the loop fails.
    for (int i = 0; i < 5000 && SQL_STILL_EXECUTING == rc; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rc = CI::SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
    }
    EXPECT_EQ(SQL_ERROR, rc);
    EXPECT_EQ("08003", States(SQL_HANDLE_DBC, connection));
}

TEST_F(ConnectionCallsTest, ANeverConnectedConnectionCannotDisconnect)
{
    const SQLHANDLE connection = AllocConnection(AllocEnv());
    EXPECT_EQ(SQL_ERROR, CI::SQLDisconnect(connection));
    EXPECT_EQ("08003", States(SQL_HANDLE_DBC, connection));
}
