/* An application written in C that closes its handles in an exit handler
   registered at its start, before the driver was loaded: it connects, runs
   SELECT 1 and returns from main.  The handler uses the statement once more
   and frees everything; each call must answer as it would before the exit.
   It prints nothing when all went well; otherwise what failed, on standard
   output, and a status of its own.  Built twice: through unixODBC, and
   linked with the driver library itself. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#define NO_NODE 77

static SQLHENV s_env = SQL_NULL_HENV;
static SQLHDBC s_dbc = SQL_NULL_HDBC;
static SQLHSTMT s_stmt = SQL_NULL_HSTMT;

static void Expect(SQLRETURN in_answer, SQLRETURN in_expected, const char* in_call, int in_status)
{
    if (in_answer != in_expected)
    {
        printf("%s answered %d, not %d\n", in_call, (int)in_answer, (int)in_expected);
        fflush(stdout);
        _exit(in_status);
    }
}

static void CloseAtExit(void)
{
    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLCHAR query[] = "SELECT 1";
    Expect(SQLGetDiagRec(SQL_HANDLE_STMT, s_stmt, 1, state, &native, NULL, 0, &length), SQL_NO_DATA,
           "SQLGetDiagRec", 20);
    Expect(SQLCloseCursor(s_stmt), SQL_SUCCESS, "SQLCloseCursor", 21);
    Expect(SQLExecDirect(s_stmt, query, SQL_NTS), SQL_SUCCESS, "SQLExecDirect at exit", 22);
    Expect(SQLFetch(s_stmt), SQL_SUCCESS, "SQLFetch at exit", 23);
    Expect(SQLFreeHandle(SQL_HANDLE_STMT, s_stmt), SQL_SUCCESS, "SQLFreeHandle(SQL_HANDLE_STMT)", 24);
    Expect(SQLDisconnect(s_dbc), SQL_SUCCESS, "SQLDisconnect", 25);
    Expect(SQLFreeHandle(SQL_HANDLE_DBC, s_dbc), SQL_SUCCESS, "SQLFreeHandle(SQL_HANDLE_DBC)", 26);
    Expect(SQLFreeHandle(SQL_HANDLE_ENV, s_env), SQL_SUCCESS, "SQLFreeHandle(SQL_HANDLE_ENV)", 27);
}

int main(void)
{
    const char* host = getenv("QUARN_TEST_CASSANDRA_HOST");
    const char* port = getenv("QUARN_TEST_CASSANDRA_PORT");
    SQLCHAR text[256];
    SQLCHAR query[] = "SELECT 1";
    if (0 != atexit(&CloseAtExit))
    {
        return 2;
    }
    snprintf((char*)text, sizeof(text), "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=%s;Port=%s",
             (NULL == host) ? "127.0.0.1" : host, (NULL == port) ? "9042" : port);
    Expect(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &s_env), SQL_SUCCESS, "SQLAllocHandle(SQL_HANDLE_ENV)", 10);
    Expect(SQLSetEnvAttr(s_env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0), SQL_SUCCESS, "SQLSetEnvAttr", 11);
    Expect(SQLAllocHandle(SQL_HANDLE_DBC, s_env, &s_dbc), SQL_SUCCESS, "SQLAllocHandle(SQL_HANDLE_DBC)", 12);
    if (!SQL_SUCCEEDED(SQLDriverConnect(s_dbc, NULL, text, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        _exit(NO_NODE);
    }
    Expect(SQLAllocHandle(SQL_HANDLE_STMT, s_dbc, &s_stmt), SQL_SUCCESS, "SQLAllocHandle(SQL_HANDLE_STMT)", 13);
    Expect(SQLExecDirect(s_stmt, query, SQL_NTS), SQL_SUCCESS, "SQLExecDirect", 14);
    Expect(SQLFetch(s_stmt), SQL_SUCCESS, "SQLFetch", 15);
    return 0;
}
