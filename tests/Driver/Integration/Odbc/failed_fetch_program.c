/* A fetch after a failed fetch, through libodbc against a node that the
   program freezes (SIGSTOP) part way through a paged result and thaws
   again: the fetch that meets the frozen node fails with HYT00 once the
   query time-out passes, or with HY008 when another thread cancels it, and
   every later SQLFetch on that cursor answers the same failure (after a
   cancel the driver manager may answer HY010 in the driver's place), never
   SQL_NO_DATA (a loop that reads until SQL_NO_DATA would take the rows it
   got for the whole result) and never another state.  In the query modes 0,
   1 and 2, the node frozen before the first fetch and after some rows.

   Arguments: a connection string to the node and the node's process id.
   The node holds the quarn_paging fixture (20,000 rows). */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

enum
{
    ALL_ROWS = 20000
};

static pid_t g_node = 0;

struct Failure
{
    SQLRETURN rc;
    char state[6];
    char text[512];
};

static void fetch_once(SQLHSTMT in_stmt, struct Failure* out_failure)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    out_failure->rc = SQLFetch(in_stmt);
    out_failure->state[0] = '\0';
    out_failure->text[0] = '\0';
    if (SQL_ERROR == out_failure->rc)
    {
        SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, 1, (SQLCHAR*)out_failure->state, &native,
                      (SQLCHAR*)out_failure->text, sizeof(out_failure->text), &length);
    }
}

struct Canceler
{
    SQLHSTMT stmt;
};

static void* cancel_later(void* in_canceler)
{
    const struct timespec pause = {0, 500 * 1000 * 1000};
    nanosleep(&pause, NULL);
    SQLCancel(((struct Canceler*)in_canceler)->stmt);
    return NULL;
}

/* One cursor: in_before rows read, the node frozen, then fetched until a
   fetch fails (a cancel after half a second when in_cancel, else the
   one-second time-out), then fetched twice more; the node thawed. */
static void check_case(const char* in_connection, int in_mode, int in_before, int in_cancel)
{
    char text[1024];
    char what[96];
    snprintf(what, sizeof(what), "mode %d, frozen after %d rows, %s", in_mode, in_before,
             in_cancel ? "canceled" : "timed out");
    snprintf(text, sizeof(text), "%s;QueryMode=%d;RowsPerPage=100", in_connection, in_mode);
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLRETURN rc = SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT);
    EXPECT(SQL_SUCCEEDED(rc), "%s: SQLDriverConnect gave %d", what, (int)rc);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!in_cancel)
    {
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)1, 0);
    }
    rc = SQLExecDirect(stmt, (SQLCHAR*)"SELECT id FROM quarn_paging.items", SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "%s: SQLExecDirect gave %d", what, (int)rc);
    int rows = 0;
    struct Failure failure = {SQL_SUCCESS, "", ""};
    while ((rows < in_before) && SQL_SUCCEEDED(failure.rc))
    {
        fetch_once(stmt, &failure);
        rows += SQL_SUCCEEDED(failure.rc) ? 1 : 0;
    }
    EXPECT(in_before == rows, "%s: %d rows before the freeze (%d %s)", what, rows, (int)failure.rc, failure.state);

    kill(g_node, SIGSTOP);
    pthread_t canceler;
    memset(&canceler, 0, sizeof(canceler));
    struct Canceler canceling = {stmt};
    if (in_cancel)
    {
        pthread_create(&canceler, NULL, cancel_later, &canceling);
    }
    do
    {
        fetch_once(stmt, &failure);
        rows += SQL_SUCCEEDED(failure.rc) ? 1 : 0;
    } while (SQL_SUCCEEDED(failure.rc));
    if (in_cancel)
    {
        pthread_join(canceler, NULL);
    }
    const char* wanted = in_cancel ? "HY008" : "HYT00";
    EXPECT(SQL_ERROR == failure.rc && 0 == strcmp(wanted, failure.state) && rows < ALL_ROWS,
           "%s: after %d rows the fetch gave %d %s %s, not SQL_ERROR %s", what, rows, (int)failure.rc, failure.state,
           failure.text, wanted);
    for (int again = 1; again <= 2; ++again)
    {
        struct Failure later;
        fetch_once(stmt, &later);
        /* unixODBC takes a cancel of a running call for the statement's end
           and answers a later fetch itself, with its own HY010: still a
           failure, never the end of the result. */
        const int managerRefused =
            in_cancel && 0 == strcmp("HY010", later.state) && NULL != strstr(later.text, "[Driver Manager]");
        EXPECT(SQL_ERROR == later.rc &&
                   (managerRefused || (0 == strcmp(failure.state, later.state) && 0 == strcmp(failure.text, later.text))),
               "%s: fetch %d after the failure gave %d %s %s, not %s %s", what, again, (int)later.rc, later.state,
               later.text, failure.state, failure.text);
    }
    kill(g_node, SIGCONT);

    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s CONNECTION-STRING NODE-PID\n", argv[0]);
        return 2;
    }
    g_node = (pid_t)atol(argv[2]);
    const int modes[] = {0, 1, 2};
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        check_case(argv[1], modes[m], 0, 0);
        check_case(argv[1], modes[m], 300, 0);
    }
    check_case(argv[1], 0, 300, 1);
    check_case(argv[1], 1, 300, 1);
    if (0 == g_failures)
    {
        printf("failed fetches: every later fetch repeats the failure\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
