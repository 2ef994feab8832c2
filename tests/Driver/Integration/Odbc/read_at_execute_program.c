/* A read that fails before its first row fails in SQLExecute, and in
   SQLExecDirect, through libodbc in the query modes 0, 1 and 2: a SELECT
   prepared (and executed once, or not), its table then dropped through a
   CQL-mode connection, executed; SQLExecute answers SQL_ERROR with the
   node's 42S02, where in modes 0 and 2 it once answered success and left
   the failure to the first SQLFetch (which an application reading until
   SQL_NO_DATA takes for an empty result), and in mode 1 the first execution
   answered the rows its prepare had read.  The same text through
   SQLExecDirect fails there too.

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

/* A SELECT prepared on a table of its own, executed once before the drop
   when in_executedBefore, then its table dropped and the SELECT executed:
   SQLExecute fails with 42S02, and so does SQLExecDirect of the text. */
static void check_case(SQLHENV in_env, SQLHDBC in_cql, const char* in_connection, const char* in_keyspace, int in_mode,
                       int in_executedBefore)
{
    char table[128];
    char text[512];
    char state[6];
    char what[96];
    snprintf(table, sizeof(table), "%s.c_mode%d_%d", in_keyspace, in_mode, in_executedBefore);
    snprintf(what, sizeof(what), "mode %d, %s", in_mode,
             in_executedBefore ? "executed before the drop" : "dropped before its first execution");
    snprintf(text, sizeof(text), "CREATE TABLE %s (k int PRIMARY KEY, v text)", table);
    EXPECT(SQL_SUCCEEDED(run(in_cql, text)), "%s: CREATE TABLE", what);
    snprintf(text, sizeof(text), "INSERT INTO %s (k, v) VALUES (1, 'one')", table);
    EXPECT(SQL_SUCCEEDED(run(in_cql, text)), "%s: INSERT", what);

    SQLHDBC dbc = odbc_connect_mode(in_env, in_connection, in_mode);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char select[256];
    snprintf(select, sizeof(select), "SELECT k, v FROM %s WHERE k = 1", table);
    EXPECT(SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)select, SQL_NTS)), "%s: SQLPrepare", what);
    SQLRETURN end = SQL_SUCCESS;
    if (in_executedBefore)
    {
        EXPECT(SQL_SUCCEEDED(SQLExecute(stmt)), "%s: first SQLExecute", what);
        EXPECT(1 == fetch_all(stmt, &end) && SQL_NO_DATA == end, "%s: the row before the drop", what);
        SQLCloseCursor(stmt);
    }

    snprintf(text, sizeof(text), "DROP TABLE %s", table);
    EXPECT(SQL_SUCCEEDED(run(in_cql, text)), "%s: DROP TABLE", what);

    SQLRETURN rc = SQLExecute(stmt);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "42S02"),
           "%s: SQLExecute of the read of a dropped table answered %d (%s), not SQL_ERROR (42S02)", what, (int)rc, state);
    if (SQL_SUCCEEDED(rc))
    {
        const int rows = fetch_all(stmt, &end);
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        fprintf(stderr, "%s: the fetches then read %d rows and ended with %d (%s)\n", what, rows, (int)end, state);
        SQLCloseCursor(stmt);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    rc = SQLExecDirect(stmt, (SQLCHAR*)select, SQL_NTS);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "42S02"),
           "%s: SQLExecDirect of the read of a dropped table answered %d (%s), not SQL_ERROR (42S02)", what, (int)rc,
           state);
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
    for (int mode = 0; mode <= 2; ++mode)
    {
        check_case(env, cql, argv[1], argv[2], mode, 1);
        check_case(env, cql, argv[1], argv[2], mode, 0);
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
