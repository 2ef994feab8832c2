// The exported functions in process: the driver-state gate, the first
// environment starting the library and the last one stopping it, handle
// allocation and freeing with their refusals, handle values with and
// without validation, start and end events, and floating-point masking.
#include <fenv.h>

#include <atomic>
#include <thread>

#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBCTestFixture.h"

using namespace QuarnOdbcTest;
namespace CC = Quarn::ODBC::CInterfaceConnection;

namespace CInterfaceTestDetail
{
    class CInterfaceTest : public OdbcFixture
    {
    };

    // Makes a handle from a plain number, either an invented one the driver has not handed out or
    // the value expected from the generated numbering.
    SQLHANDLE H(quarn_unsigned_native in_value)
    {
        return reinterpret_cast<SQLHANDLE>(in_value);
    }

    // Set by RecordMasks from inside a driver call. The value -1 means that no start event has
    // arrived; fegetexcept gives 0 when nothing is trapped, so the two cannot be confused.
    int g_exceptsDuringCall = -1;

    // Runs while the driver is in the middle of a call, and so sees the floating-point traps as
    // data source code would see them. Only the environment start event counts, which is the one
    // raised when a connection is allocated.
    void RecordMasks(quarn_int32 in_event, quarn_signed_native)
    {
        if (EVENT_START_ENV == in_event)
        {
            g_exceptsDuringCall = fegetexcept();
        }
    }
}

using namespace CInterfaceTestDetail;

TEST_F(CInterfaceTest, EveryCallButAnEnvironmentAllocationWaitsForTheFirstEnvironment)
{
    ASSERT_EQ(CI::DRIVER_NOT_INITIALIZED, CI::GetDriverState());
    // A driver that has not yet run and one that has stopped both report DRIVER_NOT_INITIALIZED,
    // so the state alone cannot tell them apart. They answer differently, though: SQL_ERROR before
    // the first start, SQL_INVALID_HANDLE after the stop.
    if (CI::IsStoppedAfterUse())
    {
        // Run after other tests in one process: the stopped driver now answers every handle as invalid.
        GTEST_SKIP() << "the driver ran earlier in this process";
    }
    SQLHANDLE handle = H(99);
    struct Case
    {
        // The name as it appears in the message on stderr, which for SQLFreeHandle carries a
        // suffix.
        const char* m_name;
        std::function<SQLRETURN()> m_call;
    };
    const std::vector<Case> cases = {
        {"SQLAllocHandle", [&] { return CI::SQLAllocHandle(SQL_HANDLE_DBC, H(1), &handle); }},
        {"SQLGetDiagRecW", [] { return CI::SQLGetDiagRecW(SQL_HANDLE_ENV, H(1), 1, nullptr, nullptr, nullptr, 0, nullptr); }},
        {"SQLGetEnvAttr", [] { return CI::SQLGetEnvAttr(H(1), SQL_ATTR_ODBC_VERSION, nullptr, 0, nullptr); }},
        {"SQLEndTran", [] { return CI::SQLEndTran(SQL_HANDLE_ENV, H(1), SQL_COMMIT); }},
        {"SQLFreeHandle_IMPL", [] { return CI::SQLFreeHandle(SQL_HANDLE_ENV, H(1)); }},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        // SQL_ERROR, not SQL_INVALID_HANDLE, although H(1) names nothing: the state of the driver
        // is checked before the handle. With no object to hold a diagnostic record, the reason
        // goes to stderr.
        EXPECT_EQ(SQL_ERROR, c.m_call()) << c.m_name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(std::string(c.m_name) + ":")) << err;
        EXPECT_NE(std::string::npos, err.find("Driver not yet initialized!\n")) << err;
    }
    EXPECT_EQ(H(99), handle) << "a refused call touches no argument";

    const SQLHANDLE environment = AllocEnv();
    EXPECT_NE(nullptr, environment);
    EXPECT_EQ(CI::DRIVER_INITIALIZED, CI::GetDriverState());
    EXPECT_NE(std::string::npos, DriverLogText().find("Allocating environment handle.")) << DriverLogText();
}

TEST_F(CInterfaceTest, FreeingTheLastEnvironmentStopsTheLibraryAndAStaleHandleIsInvalid)
{
    const SQLHANDLE first = AllocEnv();
    const SQLHANDLE second = AllocEnv();
    FreeEnv(first);
    // The library runs as long as one environment is left, so the first free changes nothing and
    // only the second one stops it.
    EXPECT_EQ(CI::DRIVER_INITIALIZED, CI::GetDriverState());
    EXPECT_TRUE(Quarn::ODBC::Driver::HasInstance());
    FreeEnv(second);
    EXPECT_EQ(CI::DRIVER_NOT_INITIALIZED, CI::GetDriverState());
    EXPECT_FALSE(Quarn::ODBC::Driver::HasInstance());

    // Every handle is gone with the last environment: the stopped driver
    // answers them as invalid and writes nothing to the application's stderr.
    testing::internal::CaptureStderr();
    SQLHANDLE out = H(77);
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLGetDiagRecW(SQL_HANDLE_ENV, second, 1, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLAllocHandle(SQL_HANDLE_DBC, second, &out));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_ENV, second));
    // The stopped driver leaves the output argument alone. A running driver sets it to null when
    // it refuses an allocation, as AllocationRefusals shows.
    EXPECT_EQ(H(77), out);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    // A new start from scratch.
    AllocEnv();
    EXPECT_EQ(CI::DRIVER_INITIALIZED, CI::GetDriverState());
}

TEST_F(CInterfaceTest, AllocationRefusals)
{
    const SQLHANDLE environment = AllocEnv();
    SQLHANDLE out = H(77);
    // An environment has no parent, so the input handle must be null. The refusal still overwrites
    // the output, here 77, with null, so the caller is not left with an old value that looks like
    // a handle.
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLAllocHandle(SQL_HANDLE_ENV, environment, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_NE(std::string::npos, DriverLogText().find("Invalid non-null handle."));

    out = H(77);
    // The handle types of ODBC run from 1 (environment) to 4 (descriptor), so 5 is none of them.
    // The refusal leaves no record on the environment.
    EXPECT_EQ(SQL_ERROR, CI::SQLAllocHandle(5, environment, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ("", States(SQL_HANDLE_ENV, environment));

    // A statement needs an open connection; the connection says so.
    const SQLHANDLE connection = AllocConnection(environment);
    out = H(77);
    EXPECT_EQ(SQL_ERROR, CI::SQLAllocHandle(SQL_HANDLE_STMT, connection, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ("08003", States(SQL_HANDLE_DBC, connection));

    EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(5, environment));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

TEST_F(CInterfaceTest, GeneratedHandlesAreSmallReusedAndCheckedByKind)
{
    // The settings are written before the environment is allocated, because that allocation starts
    // the driver.
    UseSettings("EnableODBCHandleValidation=1\n");
    const SQLHANDLE environment = AllocEnv();
    EXPECT_EQ(H(1), environment);
    const SQLHANDLE connection = AllocConnection(environment);
    // One numbering serves all kinds of handle: the environment took 1, so the connection gets 2.
    EXPECT_EQ(H(2), connection);

    // Handles of the wrong kind or never handed out name nothing.
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_STMT, connection));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_DESC, connection));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_DBC, environment));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_ENV, H(12345)));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLGetDiagRecW(SQL_HANDLE_STMT, connection, 1, nullptr, nullptr, nullptr, 0, nullptr));
    // The right kind of handle reaches the connection. SQL_NO_DATA says it has no records, so the
    // refused calls above left nothing on it.
    EXPECT_EQ(SQL_NO_DATA, CI::SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, nullptr, nullptr, nullptr, 0, nullptr));

    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_INVALID_HANDLE, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
    // The freed number 2 is handed out again before a new one, 3, is used. A stale handle may
    // therefore come to name a newer object of the same kind.
    EXPECT_EQ(H(2), AllocConnection(environment));
    EXPECT_EQ(H(3), AllocConnection(environment));

    FreeEnv(environment);
    UseSettings("EnableODBCHandleValidation=1\n");
    EXPECT_EQ(H(1), AllocEnv());
}

TEST_F(CInterfaceTest, WithoutValidationAHandleIsItsObject)
{
    const SQLHANDLE environment = AllocEnv();
    Quarn::ODBC::Environment* object = Quarn::ODBC::Driver::GetInstanceUnlocked()->GetEnvironment(environment);
    // The handle is the address of the ObjectWithHandle part of the object. The cast is needed
    // because a base class part may lie at a different address from the whole object, and a
    // comparison of untyped pointers would not adjust for that.
    EXPECT_EQ(static_cast<Quarn::ODBC::ObjectWithHandle*>(object), environment);
    EXPECT_EQ(environment, object->GetHandle());
    // The bound is 2147483647. Generated numbers start at 1 and stay far below it, while the test
    // expects a 64-bit address to lie above.
    EXPECT_GT(reinterpret_cast<quarn_unsigned_native>(environment), 4294967295ULL / 2)
        << "an address, not a generated number";
}

TEST_F(CInterfaceTest, TheDataSourceHearsTheStartAndEndOfEachFunction)
{
    Events().m_enabled = true; // the handler is taken when the driver starts
    const SQLHANDLE environment = AllocEnv();
    Quarn::ODBC::Environment* object = Quarn::ODBC::Driver::GetInstanceUnlocked()->GetEnvironment(environment);
    // Drops the events of the environment's own allocation, so that the counts below cover one
    // call each.
    Events().m_events.clear();
    const SQLHANDLE connection = AllocConnection(environment);
    ASSERT_EQ(2u, Events().m_events.size());
    EXPECT_EQ(EVENT_START_ENV, Events().m_events[0].first);
    // The two events carry different values: the start event the address of the data source's
    // object, the end event the ODBC number of the function.
    EXPECT_EQ(reinterpret_cast<quarn_signed_native>(object->GetDSIEnvironment()), Events().m_events[0].second);
    EXPECT_EQ(std::make_pair(EVENT_END, static_cast<quarn_signed_native>(SQL_API_SQLALLOCHANDLE)),
              Events().m_events[1]);

    Events().m_events.clear();
    EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
    ASSERT_EQ(2u, Events().m_events.size());
    // Freeing starts with a connection event, as the call is made on the connection; allocating
    // one is a call on the environment.
    EXPECT_EQ(EVENT_START_CONNECTION, Events().m_events[0].first);
    EXPECT_EQ(std::make_pair(EVENT_END, static_cast<quarn_signed_native>(SQL_API_SQLFREEHANDLE)),
              Events().m_events[1]);

    // The diagnostic functions raise no events.
    Events().m_events.clear();
    CI::SQLGetDiagRecW(SQL_HANDLE_ENV, environment, 1, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(Events().m_events.empty());
}

TEST_F(CInterfaceTest, FloatingPointExceptionsAreMaskedForTheCallAndRestoredAfterIt)
{
    struct Case
    {
        const char* m_settings;
        bool m_masked;
    };
    // Masking is the default: no setting and 0 behave alike, and only 1 leaves the caller's traps
    // in force during the call.
    for (const Case& c : {Case{"", true}, Case{"SkipFPExceptionDisable=0\n", true},
                          Case{"SkipFPExceptionDisable=1\n", false}})
    {
        UseSettings(c.m_settings);
        Events().m_enabled = true;
        SetEventRecorder(&RecordMasks);
        const SQLHANDLE again = AllocEnv();

        // Flags left from earlier arithmetic are cleared before the trap is switched on, so that
        // the check for raised flags after the call sees only what came later.
        feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(FE_DIVBYZERO);
        // Reset after the environment exists, so that the value read below can only come from the
        // allocation of the connection.
        g_exceptsDuringCall = -1;
        SQLHANDLE connection = AllocConnection(again);
        EXPECT_EQ(c.m_masked ? 0 : FE_DIVBYZERO, g_exceptsDuringCall) << c.m_settings;
        EXPECT_EQ(FE_DIVBYZERO, fegetexcept()) << c.m_settings;
        EXPECT_EQ(0, fetestexcept(FE_ALL_EXCEPT));
        // The trap is switched off again for the second half of the round, and so that later code
        // does not run with it.
        fedisableexcept(FE_ALL_EXCEPT);

        // A caller that masks everything already is left alone.
        g_exceptsDuringCall = -1;
        CI::SQLFreeHandle(SQL_HANDLE_DBC, connection);
        // The free above raises a connection event, which RecordMasks ignores; this allocation
        // raises the environment event. A result of 0 and not -1 shows that it did arrive.
        connection = AllocConnection(again);
        EXPECT_EQ(0, g_exceptsDuringCall);
        EXPECT_EQ(0, fegetexcept());
        // The recorder outlives the round, so the usual one is put back. Freeing the environment
        // then lets the next round start a driver with its own settings.
        SetEventRecorder(&RecordEvent);
        Events().m_enabled = false;
        FreeEnv(again);
    }
}

TEST_F(CInterfaceTest, AnEnvironmentWithAConnectionIsNotFreedAndTheConnectionStillWorks)
{
    // Handles are addresses with "0" and generated numbers with "1". The refusal must leave both
    // forms working.
    for (const char* validation : {"0", "1"})
    {
        SCOPED_TRACE(std::string("EnableODBCHandleValidation=") + validation);
        UseSettings(std::string("EnableODBCHandleValidation=") + validation + "\n");
        const SQLHANDLE environment = AllocEnv();
        const SQLHANDLE connection = AllocConnection(environment);
        EXPECT_EQ(SQL_ERROR, CI::SQLFreeHandle(SQL_HANDLE_ENV, environment));
        EXPECT_EQ("HY010", States(SQL_HANDLE_ENV, environment));
        EXPECT_EQ(CI::DRIVER_INITIALIZED, CI::GetDriverState());

        // The connection and its environment are as they were.
        SQLUINTEGER timeout = 0;
        // An integer attribute is set by passing the number itself in the pointer argument, but
        // read back through the address of a variable.
        EXPECT_EQ(SQL_SUCCESS, CC::SQLSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(7), 0));
        EXPECT_EQ(SQL_SUCCESS, CC::SQLGetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT, &timeout, 0, nullptr));
        EXPECT_EQ(7u, timeout);
        SQLHANDLE second = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_DBC, environment, &second));
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, second));
        // The connection goes first; with it still there the environment would be refused again
        // with HY010. The last free stops the driver, so the next round starts one with the other
        // setting.
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
        FreeEnv(environment);
        EXPECT_EQ(CI::DRIVER_NOT_INITIALIZED, CI::GetDriverState());
    }
}

TEST_F(CInterfaceTest, ThreadsStartingAndStoppingTheLibraryTogether)
{
    // Every thread's last free may stop the library while another starts it.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Each of the four threads does 25 full rounds and only counts its failures; the count is
        // checked after all have been joined.
        threads.emplace_back([&failures] {
            for (int i = 0; i < 25; ++i)
            {
                SQLHANDLE environment = SQL_NULL_HANDLE;
                SQLHANDLE connection = SQL_NULL_HANDLE;
                // The order is fixed: the connection needs the environment and must be freed
                // before it. The first step that fails ends the chain, so a round adds at most one
                // failure.
                if (SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)
                    || SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)
                    || SQL_SUCCESS != CI::SQLFreeHandle(SQL_HANDLE_DBC, connection)
                    || SQL_SUCCESS != CI::SQLFreeHandle(SQL_HANDLE_ENV, environment))
                {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
    // Each successful round frees what it allocated, so whichever thread frees the last
    // environment must leave the driver stopped.
    EXPECT_EQ(CI::DRIVER_NOT_INITIALIZED, CI::GetDriverState());
}
