// Allocations on the fetch path of a cursor that is already reading: once
// the first row has been fetched and each column read once, SQLFetch,
// SQLFetchScroll and SQLGetData of fixed-width values allocate nothing while
// they succeed.  The program counts every malloc, calloc and realloc of
// its own thread (operator new included) while a test asks it to.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUARN_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QUARN_COUNT_ALLOCATIONS
#define QUARN_COUNT_ALLOCATIONS 1
#endif

namespace FetchAllocationTestDetail
{
    thread_local long t_allocations = 0;
    thread_local bool t_counting = false;
}

#if QUARN_COUNT_ALLOCATIONS
// The C library's own allocator under the replaced entry points.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(size_t in_size)
{
    FetchAllocationTestDetail::t_allocations += FetchAllocationTestDetail::t_counting ? 1 : 0;
    return __libc_malloc(in_size);
}

extern "C" void* calloc(size_t in_count, size_t in_size)
{
    FetchAllocationTestDetail::t_allocations += FetchAllocationTestDetail::t_counting ? 1 : 0;
    return __libc_calloc(in_count, in_size);
}

extern "C" void* realloc(void* in_memory, size_t in_size)
{
    FetchAllocationTestDetail::t_allocations += FetchAllocationTestDetail::t_counting ? 1 : 0;
    return __libc_realloc(in_memory, in_size);
}

extern "C" void free(void* in_memory)
{
    __libc_free(in_memory);
}
#endif

using namespace QuarnOdbcTest;

namespace FetchAllocationTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;

    /// The allocations of this thread from construction to Count().
    class AllocationCount
    {
    public:
        AllocationCount() : m_start(t_allocations) { t_counting = true; }
        ~AllocationCount() { t_counting = false; }
        long Count() const { return t_allocations - m_start; }

    private:
        long m_start;
    };

    class FetchAllocationTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            if (!QUARN_COUNT_ALLOCATIONS)
            {
                GTEST_SKIP() << "a sanitizer owns the allocator";
            }
            ConnectionFixture::SetUp();
            // The driver started again with logging off, as it is by default:
            // a log line allocates.
            FreeEnv(m_env);
            UseSettings("LogLevel=0\n");
            m_env = AllocEnv();
            ASSERT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            m_dbc = AllocConnection(m_env);
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        SQLRETURN ExecDirect(const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW(m_stmt, text.Get(), SQL_NTS);
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };

    /// One way of reading the id column (INTEGER, row n holds n).
    struct IdTarget
    {
        const char* m_name;
        SQLSMALLINT m_cType;
        // The value read, as a number.
        long long (*m_read)(const unsigned char* in_buffer);
    };

    template <typename T>
    long long ReadAs(const unsigned char* in_buffer)
    {
        T value;
        std::memcpy(&value, in_buffer, sizeof(T));
        return static_cast<long long>(value);
    }

    const IdTarget ID_TARGETS[] = {
        {"SQL_C_SLONG", SQL_C_SLONG, &ReadAs<SQLINTEGER>},
        {"SQL_C_SBIGINT", SQL_C_SBIGINT, &ReadAs<SQLBIGINT>},
        {"SQL_C_SSHORT", SQL_C_SSHORT, &ReadAs<SQLSMALLINT>},
        {"SQL_C_DOUBLE", SQL_C_DOUBLE, &ReadAs<SQLDOUBLE>},
        {"SQL_C_DEFAULT", SQL_C_DEFAULT, &ReadAs<SQLINTEGER>},
    };
}

using namespace FetchAllocationTestDetail;

TEST_F(FetchAllocationTest, FetchAndGetDataOfFixedWidthValuesAllocateNothing)
{
    for (const IdTarget& target : ID_TARGETS)
    {
        SCOPED_TRACE(target.m_name);
        ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:40"));
        unsigned char buffer[16] = {};
        SQLLEN indicator = 0;
        // The first row makes the converters.
        ASSERT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
        ASSERT_EQ(SQL_SUCCESS, CS::SQLGetData(m_stmt, 1, target.m_cType, buffer, sizeof(buffer), &indicator));
        for (SQLINTEGER row = 2; row <= 40; ++row)
        {
            long allocations = 0;
            SQLRETURN fetched = SQL_ERROR, read = SQL_ERROR;
            {
                AllocationCount count;
                // Every other row through SQLFetchScroll.
                fetched = (0 == row % 2) ? CS::SQLFetch(m_stmt) : CS::SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0);
                read = CS::SQLGetData(m_stmt, 1, target.m_cType, buffer, sizeof(buffer), &indicator);
                allocations = count.Count();
            }
            ASSERT_EQ(SQL_SUCCESS, fetched) << "row " << row;
            ASSERT_EQ(SQL_SUCCESS, read) << "row " << row;
            EXPECT_EQ(row, target.m_read(buffer));
            EXPECT_EQ(0, allocations) << "row " << row;
        }
        EXPECT_EQ(SQL_NO_DATA, CS::SQLFetch(m_stmt));
        ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    }
}
