/* A read that fails before its first row fails in SQLExecute, and in
   SQLExecDirect, through libodbc in the query modes 0 and 2: a SELECT
   prepared and executed once, its table then dropped through a CQL-mode
   connection, executed again; SQLExecute answers SQL_ERROR with the node's
   42S02, where it once answered success and left the failure to the first
   SQLFetch (which an application reading until SQL_NO_DATA takes for an
   empty result).  The same text through SQLExecDirect fails there too.

   Argument: a connection string to the node, and the keyspace to make the
   tables in (made by the caller). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

static SQLRETURN run(SQLHDBC in_dbc, const char* in_text)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_text, SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rc;
}

/* The rows a fetch loop reads until it ends, and how it ended. */
static int fetch_all(SQLHSTMT in_stmt, SQLRETURN* out_end)
{
    int rows = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(in_stmt)))
    {
        ++rows;
    }
    *out_end = rc;
    return rows;
}

static void check_mode(SQLHENV in_env, SQLHDBC in_cql, const char* in_connection, const char* in_keyspace, int in_mode)
{
    char text[512];
    char state[6];
    snprintf(text, sizeof(text), "CREATE TABLE %s.c_mode%d (k int PRIMARY KEY, v text)", in_keyspace, in_mode);
    EXPECT(SQL_SUCCEEDED(run(in_cql, text)), "mode %d: CREATE TABLE", in_mode);
    snprintf(text, sizeof(text), "INSERT INTO %s.c_mode%d (k, v) VALUES (1, 'one')", in_keyspace, in_mode);
    EXPECT(SQL_SUCCEEDED(run(in_cql, text)), "mode %d: INSERT", in_mode);

    SQLHDBC dbc = odbc_connect_mode(in_env, in_connection, in_mode);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char select[256];
    snprintf(select, sizeof(select), "SELECT k, v FROM %s.c_mode%d WHERE k = 1", in_keyspace, in_mode);
    EXPECT(SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)select, SQL_NTS)), "mode %d: SQLPrepare", in_mode);
    SQLRETURN end = SQL_SUCCESS;
    EXPECT(SQL_SUCCEEDED(SQLExecute(stmt)), "mode %d: first SQLExecute", in_mode);
    EXPECT(1 == fetch_all(stmt, &end) && SQL_NO_DATA == end, "mode %d: the row before the drop", in_mode);
    SQLCloseCursor(stmt);

    snprintf(text, sizeof(text), "DROP TABLE %s.c_mode%d", in_keyspace, in_mode);
    EXPECT(SQL_SUCCEEDED(run(in_cql, text)), "mode %d: DROP TABLE", in_mode);

    SQLRETURN rc = SQLExecute(stmt);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "42S02"),
           "mode %d: SQLExecute of the read of a dropped table answered %d (%s), not SQL_ERROR (42S02)", in_mode, (int)rc,
           state);
    if (SQL_SUCCEEDED(rc))
    {
        const int rows = fetch_all(stmt, &end);
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        fprintf(stderr, "mode %d: the fetches then read %d rows and ended with %d (%s)\n", in_mode, rows, (int)end, state);
        SQLCloseCursor(stmt);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    rc = SQLExecDirect(stmt, (SQLCHAR*)select, SQL_NTS);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "42S02"),
           "mode %d: SQLExecDirect of the read of a dropped table answered %d (%s), not SQL_ERROR (42S02)", in_mode,
           (int)rc, state);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s <connection string> <keyspace>\n", argv[0]);
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLHDBC cql = odbc_connect_mode(env, argv[1], 1);
    const int modes[] = {0, 2};
    for (size_t i = 0; i < sizeof(modes) / sizeof(modes[0]); ++i)
    {
        check_mode(env, cql, argv[1], argv[2], modes[i]);
    }
    SQLDisconnect(cql);
    SQLFreeHandle(SQL_HANDLE_DBC, cql);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (g_failures > 0)
    {
        fprintf(stderr, "%d failures\n", g_failures);
        return 1;
    }
    printf("ok\n");
    return 0;
}
