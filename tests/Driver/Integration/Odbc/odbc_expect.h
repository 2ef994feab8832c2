/* The check of the C programs that drive the driver through libodbc: a
   failed expectation is printed and counted in g_failures, and the program
   goes on, so that one run reports every fault it meets.  Also the connect
   in a query mode that ends the program with 77 (skipped) where no node
   answers. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

static int g_failures = 0;

#define EXPECT(condition, ...)                     \
    do                                             \
    {                                              \
        if (!(condition))                          \
        {                                          \
            fprintf(stderr, "FAIL: " __VA_ARGS__); \
            fprintf(stderr, "\n");                 \
            ++g_failures;                          \
        }                                          \
    } while (0)

/* The SQLSTATE of a handle's first diagnostic record, empty without one. */
static inline void odbc_first_state(SQLSMALLINT in_kind, SQLHANDLE in_handle, char* out_state)
{
    SQLINTEGER native = 0;
    SQLCHAR message[512];
    SQLSMALLINT length = 0;
    out_state[0] = '\0';
    SQLGetDiagRec(in_kind, in_handle, 1, (SQLCHAR*)out_state, &native, message, sizeof(message), &length);
}

/* Executes the prepared statement and reads its first row's first column
   as in_cType into out_buffer of in_bytes, by a column bound before the
   fetch (in_bound) or by SQLGetData after it; the answer of the last call
   made, the first record's SQLSTATE in out_state, and the statement
   unbound and closed after. */
static inline SQLRETURN odbc_read_first_value(SQLHSTMT in_stmt, int in_bound, SQLSMALLINT in_cType, void* out_buffer,
                                              SQLLEN in_bytes, SQLLEN* out_indicator, char* out_state)
{
    SQLRETURN rc = SQLExecute(in_stmt);
    if (in_bound)
    {
        SQLBindCol(in_stmt, 1, in_cType, out_buffer, in_bytes, out_indicator);
    }
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLFetch(in_stmt);
    }
    if (!in_bound && SQL_SUCCEEDED(rc))
    {
        rc = SQLGetData(in_stmt, 1, in_cType, out_buffer, in_bytes, out_indicator);
    }
    odbc_first_state(SQL_HANDLE_STMT, in_stmt, out_state);
    SQLFreeStmt(in_stmt, SQL_UNBIND);
    SQLCloseCursor(in_stmt);
    return rc;
}

/* Binds parameter in_number as the SQL_NUMERIC_STRUCT of 2.25 (precision
   3, scale 2), the precision and scale set in the descriptor too, as
   applications set them. */
static inline SQLRETURN odbc_bind_numeric_2_25(SQLHSTMT in_stmt, SQLUSMALLINT in_number, SQL_NUMERIC_STRUCT* out_value,
                                               SQLLEN* out_length)
{
    memset(out_value, 0, sizeof(*out_value));
    out_value->precision = 3;
    out_value->scale = 2;
    out_value->sign = 1;
    out_value->val[0] = 225;
    *out_length = sizeof(*out_value);
    const SQLRETURN rc = SQLBindParameter(in_stmt, in_number, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_NUMERIC, 3, 2, out_value,
                                          sizeof(*out_value), out_length);
    SQLHDESC apd = SQL_NULL_HDESC;
    SQLGetStmtAttr(in_stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
    SQLSetDescField(apd, in_number, SQL_DESC_PRECISION, (SQLPOINTER)3, 0);
    SQLSetDescField(apd, in_number, SQL_DESC_SCALE, (SQLPOINTER)2, 0);
    SQLSetDescField(apd, in_number, SQL_DESC_DATA_PTR, out_value, 0);
    return rc;
}

/* A connection by the connection string with QueryMode=in_mode added. */
static inline SQLHDBC odbc_connect_mode(SQLHENV in_env, const char* in_connection, int in_mode)
{
    char text[1024];
    snprintf(text, sizeof(text), "%s;QueryMode=%d", in_connection, in_mode);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        fprintf(stderr, "SKIP: no node answers (%s)\n", text);
        exit(77);
    }
    return dbc;
}

/* Runs a statement that must succeed, by SQLExecDirect on a statement of
   its own. */
static inline void odbc_run(SQLHDBC in_dbc, const char* in_sql)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    char state[6] = "";
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_SUCCEEDED(rc), "%s: %d %s", in_sql, (int)rc, state);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* A keyspace of the test's own, made afresh through a CQL connection. */
static inline void odbc_fresh_keyspace(SQLHDBC in_cql, const char* in_keyspace)
{
    char sql[256];
    snprintf(sql, sizeof(sql), "DROP KEYSPACE IF EXISTS %s", in_keyspace);
    odbc_run(in_cql, sql);
    snprintf(sql, sizeof(sql),
             "CREATE KEYSPACE %s WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}", in_keyspace);
    odbc_run(in_cql, sql);
}

/* The end of a program with a keyspace of its own: the keyspace dropped
   through the CQL connection, the handles freed, and the exit code (1 when
   an expectation failed, else 0 with in_success printed). */
static inline int odbc_finish(SQLHENV in_env, SQLHDBC in_cql, const char* in_keyspace, const char* in_success)
{
    char sql[256];
    snprintf(sql, sizeof(sql), "DROP KEYSPACE IF EXISTS %s", in_keyspace);
    odbc_run(in_cql, sql);
    SQLDisconnect(in_cql);
    SQLFreeHandle(SQL_HANDLE_DBC, in_cql);
    SQLFreeHandle(SQL_HANDLE_ENV, in_env);
    if (0 != g_failures)
    {
        fprintf(stderr, "%d expectation(s) failed\n", g_failures);
        return 1;
    }
    printf("%s\n", in_success);
    return 0;
}
