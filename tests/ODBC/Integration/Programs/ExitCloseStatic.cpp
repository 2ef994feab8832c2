// An application whose static object holds an environment, a connection
// and a statement, and closes them in its destructor, which exit() runs:
// the object was made before main and before the driver had made any of
// its own.  Every call of the destructor must answer as it would before
// the exit, and its lines reach the connection's log (in the folder
// QUARN_EXIT_CLOSE_LOG_FOLDER names, when it is set).  It prints nothing
// when all went well; otherwise what failed,
// on standard output, and a status of its own.  Built twice: through
// unixODBC, and linked with the driver library itself.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

namespace
{
    constexpr int NO_NODE = 77;

    void Expect(SQLRETURN in_answer, SQLRETURN in_expected, const char* in_call, int in_status)
    {
        if (in_answer != in_expected)
        {
            std::printf("%s answered %d, not %d\n", in_call, static_cast<int>(in_answer),
                        static_cast<int>(in_expected));
            std::fflush(stdout);
            ::_exit(in_status);
        }
    }

    class HeldConnection
    {
    public:
        void Open()
        {
            const char* host = std::getenv("QUARN_TEST_CASSANDRA_HOST");
            const char* port = std::getenv("QUARN_TEST_CASSANDRA_PORT");
            std::string text = std::string("DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=")
                             + ((nullptr == host) ? "127.0.0.1" : host) + ";Port=" + ((nullptr == port) ? "9042" : port);
            // The connection's log at trace in the folder the test names.
            if (const char* logs = std::getenv("QUARN_EXIT_CLOSE_LOG_FOLDER"))
            {
                text += std::string(";LogLevel=6;LogPath=") + logs;
            }
            Expect(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), SQL_SUCCESS, "SQLAllocHandle(SQL_HANDLE_ENV)",
                   10);
            Expect(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                   SQL_SUCCESS, "SQLSetEnvAttr", 11);
            Expect(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_SUCCESS, "SQLAllocHandle(SQL_HANDLE_DBC)", 12);
            if (!SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            {
                ::_exit(NO_NODE);
            }
            Expect(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt), SQL_SUCCESS, "SQLAllocHandle(SQL_HANDLE_STMT)", 13);
        }

        void Query(int in_status)
        {
            SQLCHAR query[] = "SELECT 1";
            Expect(SQLExecDirect(m_stmt, query, SQL_NTS), SQL_SUCCESS, "SQLExecDirect", in_status);
            Expect(SQLFetch(m_stmt), SQL_SUCCESS, "SQLFetch", in_status + 1);
            Expect(SQLCloseCursor(m_stmt), SQL_SUCCESS, "SQLCloseCursor", in_status + 2);
        }

        ~HeldConnection()
        {
            if (SQL_NULL_HANDLE == m_env)
            {
                return;
            }
            Query(20);
            Expect(SQLFreeHandle(SQL_HANDLE_STMT, m_stmt), SQL_SUCCESS, "SQLFreeHandle(SQL_HANDLE_STMT)", 24);
            Expect(SQLDisconnect(m_dbc), SQL_SUCCESS, "SQLDisconnect", 25);
            Expect(SQLFreeHandle(SQL_HANDLE_DBC, m_dbc), SQL_SUCCESS, "SQLFreeHandle(SQL_HANDLE_DBC)", 26);
            Expect(SQLFreeHandle(SQL_HANDLE_ENV, m_env), SQL_SUCCESS, "SQLFreeHandle(SQL_HANDLE_ENV)", 27);
        }

    private:
        SQLHANDLE m_env = SQL_NULL_HANDLE;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };

    HeldConnection g_held;
}

int main()
{
    g_held.Open();
    g_held.Query(14);
    std::exit(0);
}
