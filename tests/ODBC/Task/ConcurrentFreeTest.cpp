// Freeing and disconnecting while another thread is inside a call, over the
// test data store: a disconnect queued behind one execution while another
// execution waits too ends (refused while a statement is in its call, then
// done), a free of a statement or connection that a call on another thread
// uses is refused and leaves the handle working, and statements allocated
// and used on one thread while another disconnects are either freed with
// the connection (their handles then invalid) or work, never used freed;
// values read on another thread hold their statement against a free or a
// disconnect as every other call does, and a value read beside another
// thread's execution on the same statement is refused with its record.
#include <chrono>
#include <string>
#include <thread>

#include "Connection/ConnectionFixture.h"
#include "DeadlockWatch.h"
#include "Latch.h"
#include "ODBC/CInterface/CInterfaceStatement.h"

using namespace QuarnOdbcTest;

namespace ConcurrentFreeTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;

    class ConcurrentFreeTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            Gate().m_blocked = false;
            Gate().m_released = false;
            ASSERT_EQ(SQL_SUCCESS, Open());
        }

        void TearDown() override
        {
            Release();
            ConnectionFixture::TearDown();
        }

        SQLRETURN Open()
        {
            return DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512);
        }

        SQLHANDLE NewStatement()
        {
            SQLHANDLE statement = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement));
            return statement;
        }

        static SQLRETURN ExecDirect(SQLHANDLE in_statement, const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW(in_statement, text.Get(), SQL_NTS);
        }

        static void WaitForBlocked() { ASSERT_TRUE(WaitForBlockedExecution()); }
        static void Release() { ReleaseBlockedExecution(); }

        /// A disconnect, refused with HY010 while a call runs on a statement.
        SQLRETURN Disconnect()
        {
            const SQLRETURN rc = CI::SQLDisconnect(m_dbc);
            if (SQL_SUCCESS != rc)
            {
                EXPECT_EQ(SQL_ERROR, rc);
                EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, m_dbc));
            }
            return rc;
        }
    };
}

using namespace ConcurrentFreeTestDetail;

// The execution that blocks holds the connection's lock for as long as it
// blocks (as one that waits on a silent node does): a disconnect beside it
// is refused with HY010 at once rather than after the execution, and a
// second execution that waits for the lock meanwhile runs once it is free.
TEST_F(ConcurrentFreeTest, ADisconnectBesideABlockedExecutionIsRefusedAtOnceAndNeverDeadlocks)
{
    const SQLHANDLE blocking = NewStatement();
    const SQLHANDLE waiting = NewStatement();
    QuarnTest::RunWithin("a disconnect between two executions", [&] {
        SQLRETURN blocked = SQL_SUCCESS;
        SQLRETURN executed = SQL_STILL_EXECUTING;
        std::thread first([&] { blocked = ExecDirect(blocking, "BLOCK"); });
        WaitForBlocked();
        EXPECT_EQ(SQL_ERROR, Disconnect()) << "while the execution still blocks";
        std::thread second([&] { executed = ExecDirect(waiting, "COUNT:1"); });
        EXPECT_EQ(SQL_ERROR, Disconnect()) << "while an execution waits for the connection";
        Release();
        first.join();
        second.join();
        EXPECT_EQ(SQL_ERROR, blocked) << "ended as cancelled";
        EXPECT_EQ(SQL_SUCCESS, executed);
        EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc)) << "once no call runs";
    });
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_INVALID_HANDLE, CS::SQLNumResultCols(waiting, &columns)) << "freed with the disconnect";
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_STMT, blocking));
}

TEST_F(ConcurrentFreeTest, AHandleInACallOnAnotherThreadIsNotFreed)
{
    const SQLHANDLE statement = NewStatement();
    SQLHANDLE ird = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(statement, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr));
    QuarnTest::RunWithin("frees beside a blocked execution", [&] {
        SQLRETURN blocked = SQL_SUCCESS;
        std::thread executing([&] { blocked = ExecDirect(statement, "BLOCK"); });
        WaitForBlocked();
        EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ("HY010", States(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_DBC, m_dbc)) << "its statement is in a call";
        EXPECT_EQ("HY010", States(SQL_HANDLE_DBC, m_dbc)) << "on the handle the free was given";
        Release();
        executing.join();
        EXPECT_EQ(SQL_ERROR, blocked);
    });
    EXPECT_EQ(SQL_SUCCESS, ExecDirect(statement, "COUNT:2")) << "the refused frees left it working";
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, statement));
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_INVALID_HANDLE, CS::SQLNumResultCols(statement, &columns));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_DESC, ird)) << "its descriptor went with it";
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, m_dbc));
    m_dbc = SQL_NULL_HANDLE;
}

// A value read and a free meet the execution that blocks on another thread
// (as a driver manager that passes calls straight through lets them):
// refused at once with HY010 as the record the diagnostic functions read
// meanwhile, not waited for; the refusal's record is its own, so the
// execution's warning from before the refusal is still its record when it
// ends, with no HY010 among them; and the statement reads its values once
// the execution has ended.
TEST_F(ConcurrentFreeTest, AValueReadBesideABlockedExecutionIsRefusedWithItsRecord)
{
    const SQLHANDLE statement = NewStatement();
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    QuarnTest::RunWithin("a value read beside a blocked execution", [&] {
        SQLRETURN blocked = SQL_SUCCESS;
        std::thread executing([&] { blocked = ExecDirect(statement, "WARN BLOCK"); });
        WaitForBlocked();
        for (int read = 0; read < 2; ++read)
        {
            EXPECT_EQ(SQL_ERROR, CS::SQLGetData(statement, 1, SQL_C_SLONG, &value, 0, &indicator)) << read;
            EXPECT_EQ("HY010", States(SQL_HANDLE_STMT, statement)) << "one record, also when refused again";
        }
        EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ("HY010", States(SQL_HANDLE_STMT, statement)) << "the free's refusal, one record";
        Release();
        executing.join();
        EXPECT_EQ(SQL_ERROR, blocked);
        const std::string records = States(SQL_HANDLE_STMT, statement);
        EXPECT_NE(std::string::npos, records.find("01000")) << "the execution's warning stays: " << records;
        EXPECT_EQ(std::string::npos, records.find("HY010")) << "no refusal among its records: " << records;
    });
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(statement, "ROWS:2"));
    EXPECT_EQ("", States(SQL_HANDLE_STMT, statement)) << "the refusal's record went with the next call";
    ASSERT_EQ(SQL_SUCCESS, CS::SQLFetch(statement));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetData(statement, 1, SQL_C_SLONG, &value, 0, &indicator));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, statement));
}

// One thread allocates a statement, reads its descriptors (as the driver
// manager does after every allocation) and runs it, while another
// disconnects a moment later and connects again: each call either works or
// finds its handle gone, and every disconnect ends.
TEST_F(ConcurrentFreeTest, StatementsUsedWhileAnotherThreadDisconnectsAreNeverUsedFreed)
{
    QuarnTest::RunWithin("statements against disconnects", [&] {
        for (int round = 0; round < 200; ++round)
        {
            std::thread user([&] {
                SQLHANDLE statement = SQL_NULL_HANDLE;
                const SQLRETURN allocated = CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement);
                if (SQL_SUCCESS != allocated)
                {
                    EXPECT_EQ(SQL_ERROR, allocated);
                    return;
                }
                SQLHANDLE ard = SQL_NULL_HANDLE;
                const SQLRETURN read = CS::SQLGetStmtAttrW(statement, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr);
                EXPECT_TRUE((SQL_SUCCESS == read) || (SQL_INVALID_HANDLE == read)) << read;
                const SQLRETURN executed = ExecDirect(statement, "ROWS:2");
                EXPECT_TRUE((SQL_SUCCESS == executed) || (SQL_INVALID_HANDLE == executed)) << executed;
                while (SQL_SUCCESS == CS::SQLFetch(statement))
                {
                }
            });
            std::this_thread::sleep_for(std::chrono::microseconds(round % 4 * 500));
            while (SQL_SUCCESS != Disconnect())
            {
                std::this_thread::yield();
            }
            user.join();
            ASSERT_EQ(SQL_SUCCESS, Open());
        }
    });
}

// The reading thread is the statement's first reader of values, so its
// reads hold the statement through its own slot: a free or a disconnect on
// this thread waits for the read it meets or is refused, never takes the
// statement from under it, and once it is done the reads answer
// SQL_INVALID_HANDLE.
TEST_F(ConcurrentFreeTest, ValueReadsOnAnotherThreadHoldTheirStatementAgainstAFreeOrADisconnect)
{
    QuarnTest::RunWithin("value reads against frees", [&] {
        for (const bool disconnect : {false, true})
        {
            SCOPED_TRACE(disconnect ? "disconnect" : "free");
            for (int round = 0; round < 100; ++round)
            {
                SQLHANDLE statement = NewStatement();
                ASSERT_EQ(SQL_SUCCESS, ExecDirect(statement, "ROWS:2"));
                ASSERT_EQ(SQL_SUCCESS, CS::SQLFetch(statement));
                QuarnTest::Latch reading;
                std::thread reader([&] {
                    SQLINTEGER value = 0;
                    SQLLEN indicator = 0;
                    for (bool first = true;; first = false)
                    {
                        const SQLRETURN rc = CS::SQLGetData(statement, 1, SQL_C_SLONG, &value, 0, &indicator);
                        if (first)
                        {
                            reading.Open();
                        }
                        if (SQL_INVALID_HANDLE == rc)
                        {
                            return;
                        }
                        EXPECT_TRUE(SQL_SUCCEEDED(rc) || (SQL_NO_DATA == rc)) << rc;
                    }
                });
                reading.Wait();
                if (disconnect)
                {
                    while (SQL_SUCCESS != Disconnect())
                    {
                        std::this_thread::yield();
                    }
                }
                else
                {
                    for (SQLRETURN rc; SQL_SUCCESS != (rc = CI::SQLFreeHandle(SQL_HANDLE_STMT, statement));)
                    {
                        ASSERT_EQ(SQL_ERROR, rc);
                        std::this_thread::yield();
                    }
                }
                reader.join();
                if (disconnect)
                {
                    ASSERT_EQ(SQL_SUCCESS, Open());
                }
            }
        }
    });
}
