/* A statement in asynchronous mode (SQL_ATTR_ASYNC_ENABLE) read to its end
   through libodbc, as an application polls it: each call repeated while it
   answers SQL_STILL_EXECUTING.  unixODBC keeps a statement whose polled
   SQLFetch ended with SQL_NO_DATA in its executing state and answers every
   other call on it with HY010 (SQLCloseCursor, SQLFreeStmt, SQLExecDirect,
   SQLFreeHandle); a fetch that ends with SQL_NO_DATA without a
   SQL_STILL_EXECUTING first leaves it well, and so does SQLFetchScroll
   polled.  The users' guide gives the two ways round it, checked here: the
   loop through SQLFetchScroll(SQL_FETCH_NEXT), and asynchronous execution
   turned off for the SQLFetch loop.  After either, the statement closes
   (SQLCloseCursor or SQLFreeStmt(SQL_CLOSE)), runs again, and its rows read
   again; a statement the driver manager holds so is freed by SQLDisconnect.
   In the SQL mode (0) and the default mode (2), on a result of a few rows and
   on an empty one.

   Argument: a connection string to the node (else the test DSN).  Exit 77
   when no node answers. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

#define QUERY "SELECT customer_id FROM quarn_demo.customers"
#define EMPTY_QUERY "SELECT customer_id FROM quarn_demo.customers WHERE customer_id = -1"

enum
{
    CUSTOMERS = 5,
    POLLS_MAX = 20000
};

/* The SQL_STILL_EXECUTING answers met so far: a loop that met none ran
   synchronously and shows nothing of the asynchronous path. */
static long g_stillExecuting = 0;

static void pause_briefly(void)
{
    const struct timespec wait = {0, 1000000};
    nanosleep(&wait, NULL);
}

static void first_state(SQLSMALLINT in_type, SQLHANDLE in_handle, char* out_state, char* out_text,
                        size_t in_size)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    strcpy(out_state, "-----");
    out_text[0] = '\0';
    SQLGetDiagRec(in_type, in_handle, 1, (SQLCHAR*)out_state, &native, (SQLCHAR*)out_text,
                  (SQLSMALLINT)in_size, &length);
}

/* The calls an application polls, repeated with the same arguments while
   they answer SQL_STILL_EXECUTING. */
enum Call
{
    EXEC_DIRECT,
    FETCH,
    FETCH_SCROLL,
    CLOSE_CURSOR,
    FREE_CLOSE
};

static const char* name_of(enum Call in_call)
{
    static const char* names[] = {"SQLExecDirect", "SQLFetch", "SQLFetchScroll", "SQLCloseCursor",
                                  "SQLFreeStmt(SQL_CLOSE)"};
    return names[in_call];
}

static SQLRETURN call_once(SQLHSTMT in_stmt, enum Call in_call, const char* in_sql)
{
    switch (in_call)
    {
    case EXEC_DIRECT:
        return SQLExecDirect(in_stmt, (SQLCHAR*)in_sql, SQL_NTS);
    case FETCH:
        return SQLFetch(in_stmt);
    case FETCH_SCROLL:
        return SQLFetchScroll(in_stmt, SQL_FETCH_NEXT, 0);
    case CLOSE_CURSOR:
        return SQLCloseCursor(in_stmt);
    case FREE_CLOSE:
        return SQLFreeStmt(in_stmt, SQL_CLOSE);
    }
    return SQL_ERROR;
}

static SQLRETURN polled(SQLHSTMT in_stmt, enum Call in_call, const char* in_sql, const char* in_what)
{
    SQLRETURN rc = SQL_STILL_EXECUTING;
    for (int poll = 0; poll < POLLS_MAX && SQL_STILL_EXECUTING == rc; ++poll)
    {
        rc = call_once(in_stmt, in_call, in_sql);
        if (SQL_STILL_EXECUTING == rc)
        {
            ++g_stillExecuting;
            pause_briefly();
        }
    }
    if (SQL_ERROR == rc)
    {
        char state[6];
        char text[512];
        first_state(SQL_HANDLE_STMT, in_stmt, state, text, sizeof(text));
        fprintf(stderr, "  %s: %s answered SQL_ERROR: %s %s\n", in_what, name_of(in_call), state, text);
    }
    EXPECT(SQL_STILL_EXECUTING != rc, "%s: %s still executing after %d polls", in_what, name_of(in_call),
           POLLS_MAX);
    return rc;
}

static void set_async(SQLHSTMT in_stmt, SQLULEN in_value, const char* in_what)
{
    SQLRETURN rc = SQLSetStmtAttr(in_stmt, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)in_value, 0);
    EXPECT(SQL_SUCCESS == rc, "%s: SQL_ATTR_ASYNC_ENABLE %d answered %d", in_what, (int)in_value, (int)rc);
}

/* Executes in_sql (polled) and reads it to SQL_NO_DATA with in_fetch, with
   asynchronous execution off for the fetch loop when in_syncFetch; the rows
   read, or -1. */
static int read_to_end(SQLHSTMT in_stmt, enum Call in_fetch, int in_syncFetch, const char* in_sql,
                       const char* in_what)
{
    if (!SQL_SUCCEEDED(polled(in_stmt, EXEC_DIRECT, in_sql, in_what)))
    {
        EXPECT(0, "%s: the query did not run", in_what);
        return -1;
    }
    if (in_syncFetch)
    {
        set_async(in_stmt, SQL_ASYNC_ENABLE_OFF, in_what);
    }
    int rows = 0;
    SQLRETURN rc;
    const long before = g_stillExecuting;
    while (SQL_SUCCEEDED(rc = polled(in_stmt, in_fetch, NULL, in_what)))
    {
        ++rows;
    }
    EXPECT(in_syncFetch == (before == g_stillExecuting), "%s: the fetches answered SQL_STILL_EXECUTING %ld times",
           in_what, g_stillExecuting - before);
    EXPECT(SQL_NO_DATA == rc, "%s: the fetch loop ended with %d, not SQL_NO_DATA", in_what, (int)rc);
    return rows;
}

/* The two ways round: the statement read to its end closes, runs again and
   reads the same rows again, twice. */
static void check_way_round(SQLHDBC in_dbc, int in_mode, enum Call in_fetch, enum Call in_close, const char* in_sql,
                            int in_rows)
{
    const int syncFetch = (FETCH == in_fetch);
    char what[256];
    snprintf(what, sizeof(what), "mode %d, %s%s to its end (%d rows), then %s", in_mode, name_of(in_fetch),
             syncFetch ? " with asynchronous execution off" : "", in_rows, name_of(in_close));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    for (int run = 0; run < 3; ++run)
    {
        set_async(stmt, SQL_ASYNC_ENABLE_ON, what);
        const int rows = read_to_end(stmt, in_fetch, syncFetch, in_sql, what);
        EXPECT(in_rows == rows, "%s: run %d read %d rows, not %d", what, run + 1, rows, in_rows);
        const SQLRETURN rc = polled(stmt, in_close, NULL, what);
        EXPECT(SQL_SUCCESS == rc, "%s: the close after run %d answered %d", what, run + 1, (int)rc);
    }
    EXPECT(SQL_SUCCESS == SQLFreeHandle(SQL_HANDLE_STMT, stmt), "%s: SQLFreeHandle refused", what);
}

/* The polled SQLFetch loop itself: what the driver manager answers after it
   is printed (it is unixODBC's to mend); the connection's SQLDisconnect
   frees the statement either way. */
static void note_polled_fetch(SQLHENV in_env, const char* in_connection)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)in_connection, SQL_NTS, NULL, 0, NULL,
                                        SQL_DRIVER_NOPROMPT)))
    {
        EXPECT(0, "the second connect failed");
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return;
    }
    const char* what = "a polled SQLFetch loop";
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    set_async(stmt, SQL_ASYNC_ENABLE_ON, what);
    const int rows = read_to_end(stmt, FETCH, 0, QUERY, what);
    EXPECT(CUSTOMERS == rows, "%s read %d rows, not %d", what, rows, CUSTOMERS);
    const SQLRETURN rc = SQLCloseCursor(stmt);
    char state[6];
    char text[512];
    first_state(SQL_HANDLE_STMT, stmt, state, text, sizeof(text));
    printf("note: after %s, SQLCloseCursor answers %d %s\n", what, (int)rc, (SQL_ERROR == rc) ? state : "");
    EXPECT(SQL_SUCCESS == SQLDisconnect(dbc), "SQLDisconnect after %s refused", what);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

static void check_mode(SQLHENV in_env, const char* in_connection, int in_mode)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    char text[1024];
    SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc);
    snprintf(text, sizeof(text), "%s;QueryMode=%d", in_connection, in_mode);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        char state[6];
        char message[512];
        first_state(SQL_HANDLE_DBC, dbc, state, message, sizeof(message));
        fprintf(stderr, "SKIP: no node (%s %s)\n", state, message);
        exit(77);
    }
    const enum Call fetches[] = {FETCH_SCROLL, FETCH};
    const enum Call closes[] = {CLOSE_CURSOR, FREE_CLOSE};
    for (size_t f = 0; f < sizeof(fetches) / sizeof(fetches[0]); ++f)
    {
        for (size_t c = 0; c < sizeof(closes) / sizeof(closes[0]); ++c)
        {
            check_way_round(dbc, in_mode, fetches[f], closes[c], QUERY, CUSTOMERS);
            check_way_round(dbc, in_mode, fetches[f], closes[c], EMPTY_QUERY, 0);
        }
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (0 == in_mode)
    {
        note_polled_fetch(in_env, text);
    }
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    check_mode(env, connection, 0);
    check_mode(env, connection, 2);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("an asynchronous statement read to its end through SQLFetchScroll, or through SQLFetch with "
               "asynchronous execution off for the loop, closes and runs again\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
