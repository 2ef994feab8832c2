/* Children forked beside busy threads, the driver loaded directly: four
   threads of the parent loop on statements, catalog calls, prepares and
   SQLGetInfo, each on a connection of its own, while the main thread forks
   every 20 to 50 ms; each child makes an environment of its own, connects,
   reads a table of a known number of rows and ends.  A fork copies only
   the forking thread, so a lock that another thread held at that moment
   stays held in the child for ever unless the driver saw to it.

   A fifth thread connects and disconnects with the DRIVER= string (the
   driver reads odbcinst.ini through libodbcinst for it).

   Afterwards the parent forks while a thread loops on one statement of its
   own, until a child meets that thread inside a call on it: the child
   connects through the parent's environment, and the statement answers
   SQL_INVALID_HANDLE at once.  Then a thread is held inside a value read
   (SQLGetData) and inside a counted call (SQLNumResultCols) for each of
   60 forks a shape: the buffer the call writes is a page the thread's
   fault handler keeps it waiting on until the fork is done.  Each child's
   SQLGetData and SQLFreeHandle on that statement answer SQL_INVALID_HANDLE
   at once.  Last, a child runs a statement the node takes minutes over
   under a query time-out of 1 s on an environment and connection of its
   own, after the parent's watch over time-outs has run: HYT00 within 2 s
   (or as soon as the parent's under the same load).  And a child reads
   the table with asynchronous execution on a connection of its own, after
   the parent's worker for asynchronous calls has run and waits for more.

   And a child uses a connection the parent made and a statement it
   prepared: SQLExecute, SQLExecDirect, SQLTables and SQLColumns fail with
   the one record that says the session was made in another process
   first; SQLGetInfo, SQLGetConnectAttr and the frees answer, and
   SQL_ATTR_CONNECTION_DEAD says the connection is dead there.

   Arguments: the driver library, a connection string to the node, the
   number of children.  Every child is bounded by a generous time-out only
   to end a hang; the program answers 0 when none hung and each read its
   rows, 1 otherwise, 77 when no node answers. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "fork_program_support.h"

#define ROWS 6
#define TABLE "quarn_demo.products"
#define CHILD_SECONDS 60
#define IN_FLIGHT 6
/* Children forked beside a thread held inside each shape of call. */
#define HELD_FORKS 60


static const char* g_connection;
static atomic_int g_stop;
static atomic_long g_calls;

static SQLHDBC connect_with(SQLHENV in_env, const char* in_connection)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_DBC, in_env, &dbc)))
    {
        return SQL_NULL_HDBC;
    }
    if (!SQL_SUCCEEDED(odbc.connect(dbc, NULL, (SQLCHAR*)in_connection, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        SQLCHAR state[6] = "";
        SQLCHAR text[512] = "";
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        odbc.getDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, text, sizeof(text), &length);
        fprintf(stderr, "connect: %s %s\n", state, text);
        odbc.free(SQL_HANDLE_DBC, dbc);
        return SQL_NULL_HDBC;
    }
    return dbc;
}

static SQLHDBC connect_on(SQLHENV in_env)
{
    return connect_with(in_env, g_connection);
}

/* The rows of the table read on a statement of in_dbc; -1 when a call failed. */
static int count_rows(SQLHDBC in_dbc, int in_prepared)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, in_dbc, &stmt)))
    {
        return -1;
    }
    SQLCHAR text[] = "SELECT sku, name FROM " TABLE;
    SQLRETURN rc = in_prepared ? odbc.prepare(stmt, text, SQL_NTS) : odbc.execDirect(stmt, text, SQL_NTS);
    if (in_prepared && SQL_SUCCEEDED(rc))
    {
        rc = odbc.execute(stmt);
    }
    int rows = -1;
    if (SQL_SUCCEEDED(rc))
    {
        rows = 0;
        while (SQL_SUCCEEDED(rc = odbc.fetch(stmt)))
        {
            ++rows;
        }
        if (SQL_NO_DATA != rc)
        {
            rows = -1;
        }
    }
    odbc.free(SQL_HANDLE_STMT, stmt);
    return rows;
}

enum Work
{
    WORK_STATEMENTS,
    WORK_TABLES,
    WORK_PREPARES,
    WORK_INFO,
    WORK_CONNECTS,
    WORK_KINDS
};

struct Busy
{
    SQLHENV env;
    SQLHDBC dbc;
    enum Work work;
};

static void* busy_thread(void* in_argument)
{
    const struct Busy* busy = (const struct Busy*)in_argument;
    while (!atomic_load(&g_stop))
    {
        int ok = 1;
        switch (busy->work)
        {
            case WORK_STATEMENTS:
                ok = ROWS == count_rows(busy->dbc, 0);
                break;
            case WORK_PREPARES:
                ok = ROWS == count_rows(busy->dbc, 1);
                break;
            case WORK_TABLES:
            {
                SQLHSTMT stmt = SQL_NULL_HSTMT;
                ok = SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, busy->dbc, &stmt))
                     && SQL_SUCCEEDED(odbc.tables(stmt, NULL, 0, (SQLCHAR*)"quarn_demo", SQL_NTS, NULL, 0, NULL, 0));
                while (ok && SQL_SUCCEEDED(odbc.fetch(stmt)))
                {
                }
                odbc.free(SQL_HANDLE_STMT, stmt);
                break;
            }
            case WORK_INFO:
            {
                char name[64];
                SQLSMALLINT length = 0;
                ok = SQL_SUCCEEDED(odbc.getInfo(busy->dbc, SQL_DBMS_NAME, name, sizeof(name), &length));
                break;
            }
            case WORK_CONNECTS:
            {
                /* On the environment of the thread's own connection. */
                SQLHDBC dbc = connect_on(busy->env);
                ok = SQL_NULL_HDBC != dbc;
                if (ok)
                {
                    odbc.disconnect(dbc);
                    odbc.free(SQL_HANDLE_DBC, dbc);
                }
                break;
            }
            case WORK_KINDS:
                break;
        }
        if (!ok)
        {
            fprintf(stderr, "a busy thread's call failed (work %d)\n", (int)busy->work);
            exit(3);
        }
        atomic_fetch_add(&g_calls, 1);
    }
    return NULL;
}

/* A child's whole life: an environment and a connection of its own, the table read. */
static int child_reads(void)
{
    SQLHENV env = make_environment();
    if (SQL_NULL_HENV == env)
    {
        return 10;
    }
    SQLHDBC dbc = connect_on(env);
    if (SQL_NULL_HDBC == dbc)
    {
        return 11;
    }
    const int rows = count_rows(dbc, 0);
    odbc.disconnect(dbc);
    odbc.free(SQL_HANDLE_DBC, dbc);
    odbc.free(SQL_HANDLE_ENV, env);
    return (ROWS == rows) ? 0 : 12;
}

struct Child
{
    pid_t pid;
    double started;
};

/* Reaps what ended of in_children; kills those past the bound.  Counts into the totals. */
static void reap(struct Child* io_children, int* io_running, int in_block, int* io_hung, int* io_failed)
{
    for (;;)
    {
        for (int i = 0; i < *io_running;)
        {
            int status = 0;
            const pid_t done = waitpid(io_children[i].pid, &status, WNOHANG);
            int ended = done == io_children[i].pid;
            if (!ended && (now_seconds() - io_children[i].started > CHILD_SECONDS))
            {
                kill(io_children[i].pid, SIGKILL);
                waitpid(io_children[i].pid, NULL, 0);
                fprintf(stderr, "child %d hung\n", (int)io_children[i].pid);
                ++*io_hung;
                ended = 1;
            }
            else if (ended && !(WIFEXITED(status) && (0 == WEXITSTATUS(status))))
            {
                fprintf(stderr, "child %d ended with status %d\n", (int)io_children[i].pid, status);
                ++*io_failed;
            }
            if (ended)
            {
                io_children[i] = io_children[--*io_running];
            }
            else
            {
                ++i;
            }
        }
        if (!in_block || (*io_running < IN_FLIGHT))
        {
            return;
        }
        usleep(2000);
    }
}

/* A child forked while a thread of the parent loops on in_busy: the child
   connects through the parent's environment, and the parent's statement
   answers at once rather than waiting: SQL_INVALID_HANDLE (exit 0) when the
   thread was inside a call on it at the fork, an error of the parent's
   session otherwise (exit 1). */
static int busy_handle_child(SQLHENV in_env, SQLHSTMT in_busy)
{
    SQLHDBC dbc = connect_on(in_env);
    if (SQL_NULL_HDBC == dbc)
    {
        return 20;
    }
    const int rows = count_rows(dbc, 0);
    odbc.disconnect(dbc);
    odbc.free(SQL_HANDLE_DBC, dbc);
    if (ROWS != rows)
    {
        return 21;
    }
    const SQLRETURN rc = odbc.execDirect(in_busy, (SQLCHAR*)"SELECT sku FROM " TABLE, SQL_NTS);
    if (SQL_INVALID_HANDLE == rc)
    {
        return 0;
    }
    return SQL_SUCCEEDED(rc) ? 22 : 1;
}

struct Looper
{
    SQLHSTMT stmt;
};

static void* statement_looper(void* in_argument)
{
    const struct Looper* looper = (const struct Looper*)in_argument;
    while (!atomic_load(&g_stop))
    {
        if (SQL_SUCCEEDED(odbc.execDirect(looper->stmt, (SQLCHAR*)"SELECT sku, name FROM " TABLE, SQL_NTS)))
        {
            while (SQL_SUCCEEDED(odbc.fetch(looper->stmt)))
            {
            }
        }
        odbc.freeStmt(looper->stmt, SQL_CLOSE);
    }
    return NULL;
}

/* Whether the call failed with the record of a session made in another
   process first; says what it did otherwise. */
static int refused_plainly(const char* in_call, SQLRETURN in_rc, SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    SQLCHAR state[6] = "";
    SQLCHAR text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_ERROR == in_rc)
    {
        odbc.getDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
        if ((0 == strcmp((const char*)state, "08S01")) && (101138 == native)
            && (NULL != strstr((const char*)text, "made in another process")))
        {
            return 1;
        }
    }
    fprintf(stderr, "%s on the parent's connection in a child: %d, record 1 %s (%d) %s\n", in_call, (int)in_rc,
            (const char*)state, (int)native, (const char*)text);
    return 0;
}

/* In a child: the parent's connection and its prepared statement. */
static int inherited_child(SQLHDBC in_dbc, SQLHSTMT in_prepared)
{
    int ok = refused_plainly("SQLExecute", odbc.execute(in_prepared), SQL_HANDLE_STMT, in_prepared);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, in_dbc, &stmt)))
    {
        return 30;
    }
    ok &= refused_plainly("SQLExecDirect", odbc.execDirect(stmt, (SQLCHAR*)"SELECT sku FROM " TABLE, SQL_NTS),
                          SQL_HANDLE_STMT, stmt);
    ok &= refused_plainly("SQLTables",
                          odbc.tables(stmt, NULL, 0, (SQLCHAR*)"quarn_demo", SQL_NTS, (SQLCHAR*)"products", SQL_NTS,
                                      NULL, 0),
                          SQL_HANDLE_STMT, stmt);
    ok &= refused_plainly("SQLColumns",
                          odbc.columns(stmt, NULL, 0, (SQLCHAR*)"quarn_demo", SQL_NTS, (SQLCHAR*)"products", SQL_NTS,
                                       NULL, 0),
                          SQL_HANDLE_STMT, stmt);
    char name[64] = "";
    SQLSMALLINT length = 0;
    SQLUINTEGER autocommit = 0;
    if (!SQL_SUCCEEDED(odbc.getInfo(in_dbc, SQL_DBMS_NAME, name, sizeof(name), &length))
        || !SQL_SUCCEEDED(odbc.getConnectAttr(in_dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, NULL)))
    {
        fprintf(stderr, "SQLGetInfo or SQLGetConnectAttr failed on the parent's connection in a child\n");
        ok = 0;
    }
    /* a pool that asks before it hands a connection out must hear that this one is of no use here */
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(odbc.getConnectAttr(in_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, NULL)) || (SQL_CD_TRUE != dead))
    {
        fprintf(stderr, "SQL_ATTR_CONNECTION_DEAD of the parent's connection in a child is %u, not SQL_CD_TRUE\n",
                (unsigned)dead);
        ok = 0;
    }
    if (!SQL_SUCCEEDED(odbc.free(SQL_HANDLE_STMT, stmt)) || !SQL_SUCCEEDED(odbc.free(SQL_HANDLE_STMT, in_prepared))
        || !SQL_SUCCEEDED(odbc.disconnect(in_dbc)) || !SQL_SUCCEEDED(odbc.free(SQL_HANDLE_DBC, in_dbc)))
    {
        fprintf(stderr, "a free of the parent's handles failed in a child\n");
        ok = 0;
    }
    return ok ? 0 : 31;
}

/* The buffer a held call writes: a page the holder makes read-only before
   each call, so that the call's first write of it faults; the handler
   tells the main thread and keeps the holder there, inside the call, until
   the fork is done. */
static char* g_page;
static size_t g_pageSize;
static sem_t g_inside;
static sem_t g_go;
static atomic_int g_holderStop;

static void on_fault(int in_signal, siginfo_t* in_info, void* in_context)
{
    (void)in_context;
    const char* address = (const char*)in_info->si_addr;
    if ((NULL == g_page) || (address < g_page) || (address >= g_page + g_pageSize))
    {
        /* A fault of its own: the default action once the write runs again. */
        signal(in_signal, SIG_DFL);
        return;
    }
    sem_post(&g_inside);
    while (0 != sem_wait(&g_go))
    {
    }
    mprotect(g_page, g_pageSize, PROT_READ | PROT_WRITE);
}

enum Held
{
    HELD_VALUE_READ,
    HELD_COUNTED_CALL
};

struct Holder
{
    SQLHSTMT stmt;
    enum Held held;
};

static void* holder_thread(void* in_argument)
{
    const struct Holder* holder = (const struct Holder*)in_argument;
    while (!atomic_load(&g_holderStop))
    {
        if (HELD_VALUE_READ == holder->held)
        {
            /* A row to read, the statement run again after its last. */
            SQLRETURN rc = odbc.fetch(holder->stmt);
            if (SQL_NO_DATA == rc)
            {
                odbc.freeStmt(holder->stmt, SQL_CLOSE);
                rc = odbc.execDirect(holder->stmt, (SQLCHAR*)"SELECT sku, name FROM " TABLE, SQL_NTS);
                rc = SQL_SUCCEEDED(rc) ? odbc.fetch(holder->stmt) : rc;
            }
            if (!SQL_SUCCEEDED(rc))
            {
                fprintf(stderr, "the holder's fetch failed (%d)\n", (int)rc);
                exit(4);
            }
            SQLLEN length = 0;
            mprotect(g_page, g_pageSize, PROT_READ);
            odbc.getData(holder->stmt, 2, SQL_C_CHAR, g_page, 64, &length);
        }
        else
        {
            mprotect(g_page, g_pageSize, PROT_READ);
            odbc.numResultCols(holder->stmt, (SQLSMALLINT*)(void*)g_page);
        }
    }
    return NULL;
}

/* A child forked while the holder was inside a call on in_stmt: both of its
   calls on the statement answer SQL_INVALID_HANDLE at once (exit 0). */
static int held_child(SQLHSTMT in_stmt)
{
    char value[64];
    SQLLEN length = 0;
    const SQLRETURN read = odbc.getData(in_stmt, 2, SQL_C_CHAR, value, sizeof(value), &length);
    const SQLRETURN freed = odbc.free(SQL_HANDLE_STMT, in_stmt);
    if ((SQL_INVALID_HANDLE == read) && (SQL_INVALID_HANDLE == freed))
    {
        return 0;
    }
    fprintf(stderr, "the statement a parent thread was inside answered %d to SQLGetData, %d to SQLFreeHandle\n",
            (int)read, (int)freed);
    return 30;
}

/* in_forks children, each forked while the holder is inside the shape's call
   on a statement of in_dbc; 0 when none hung and each answered. */
static int held_call_children(SQLHDBC in_dbc, enum Held in_held, int in_forks)
{
    const char* const name = (HELD_VALUE_READ == in_held) ? "SQLGetData" : "SQLNumResultCols";
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, in_dbc, &stmt))
        || !SQL_SUCCEEDED(odbc.execDirect(stmt, (SQLCHAR*)"SELECT sku, name FROM " TABLE, SQL_NTS)))
    {
        fprintf(stderr, "%s: the statement could not be run\n", name);
        return 1;
    }
    sem_init(&g_inside, 0, 0);
    sem_init(&g_go, 0, 0);
    atomic_store(&g_holderStop, 0);
    struct Holder holder = {stmt, in_held};
    pthread_t thread;
    pthread_create(&thread, NULL, &holder_thread, &holder);
    int hung = 0;
    int failed = 0;
    int forked = 0;
    while ((forked < in_forks) && (0 == hung))
    {
        struct timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += CHILD_SECONDS;
        if (0 != sem_timedwait(&g_inside, &until))
        {
            fprintf(stderr, "%s: the holder never wrote its buffer\n", name);
            ++failed;
            break;
        }
        fflush(NULL);
        const pid_t child = fork();
        if (0 == child)
        {
            _exit(held_child(stmt));
        }
        ++forked;
        sem_post(&g_go);
        const int status = wait_bounded(child, CHILD_SECONDS);
        if (-1 == status)
        {
            fprintf(stderr, "%s: child %d still waited after %d s on the statement a parent thread was inside\n",
                    name, (int)child, CHILD_SECONDS);
            ++hung;
        }
        else if (0 != status)
        {
            ++failed;
        }
    }
    atomic_store(&g_holderStop, 1);
    /* Frees the holder should it have begun another call meanwhile. */
    sem_post(&g_go);
    pthread_join(thread, NULL);
    odbc.free(SQL_HANDLE_STMT, stmt);
    printf("%d children forked while a thread was inside %s: %d hung, %d failed\n", forked, name, hung, failed);
    return ((0 == hung) && (0 == failed) && (in_forks == forked)) ? 0 : 1;
}

/* Pairs every row of a table of 20,000 with every other and keeps none:
   the engine (SQL mode) takes minutes over it. */
#define SLOW_QUERY "SELECT a.id FROM quarn_paging.items a CROSS JOIN quarn_paging.items b WHERE a.bucket + b.bucket = -1"

/* The slow query under a query time-out of 1 s on a connection of in_env:
   the seconds until it failed, its SQLSTATE in out_state ("" when it did not). */
static double slow_query_timed(SQLHENV in_env, char* out_state)
{
    out_state[0] = '\0';
    char connection[1024];
    snprintf(connection, sizeof(connection), "%s;QueryMode=0", g_connection);
    SQLHDBC dbc = connect_with(in_env, connection);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if ((SQL_NULL_HDBC == dbc) || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, dbc, &stmt))
        || !SQL_SUCCEEDED(odbc.setStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)1, 0)))
    {
        strcpy(out_state, "none");
        return -1.0;
    }
    const double started = now_seconds();
    SQLRETURN rc = odbc.execDirect(stmt, (SQLCHAR*)SLOW_QUERY, SQL_NTS);
    while (SQL_SUCCEEDED(rc))
    {
        rc = odbc.fetch(stmt);
    }
    const double took = now_seconds() - started;
    if (SQL_ERROR == rc)
    {
        SQLINTEGER native = 0;
        SQLCHAR text[512] = "";
        SQLSMALLINT length = 0;
        odbc.getDiagRec(SQL_HANDLE_STMT, stmt, 1, (SQLCHAR*)out_state, &native, text, sizeof(text), &length);
    }
    odbc.free(SQL_HANDLE_STMT, stmt);
    odbc.disconnect(dbc);
    odbc.free(SQL_HANDLE_DBC, dbc);
    return took;
}

/* The parent's slow query times out (its watch thread runs from then on);
   a child's on an environment of its own does too, as soon. */
static int child_query_timeout(void)
{
    char state[6] = "";
    const double parentTook = slow_query_timed(make_environment(), state);
    printf("the parent's query under a time-out of 1 s: %s after %.2f s\n", state, parentTook);
    if (0 != strcmp("HYT00", state))
    {
        return 1;
    }
    /* Within 2 s, or as soon as the parent under the same load. */
    const double bound = (parentTook + 1.0 > 2.0) ? parentTook + 1.0 : 2.0;
    fflush(NULL);
    const pid_t child = fork();
    if (0 == child)
    {
        char childState[6] = "";
        const double took = slow_query_timed(make_environment(), childState);
        printf("the child's query under a time-out of 1 s: %s after %.2f s (bound %.2f s)\n", childState, took, bound);
        fflush(NULL);
        _exit(((0 == strcmp("HYT00", childState)) && (took <= bound)) ? 0 : 1);
    }
    const int status = wait_bounded(child, CHILD_SECONDS);
    if (-1 == status)
    {
        fprintf(stderr, "the child's query under a time-out of 1 s still ran after %d s\n", CHILD_SECONDS);
    }
    return (0 == status) ? 0 : 1;
}

/* The table read with asynchronous execution on a connection of in_env:
   its row count, -1 when a call failed, -2 when it still ran after the bound. */
static int async_rows(SQLHENV in_env)
{
    SQLHDBC dbc = connect_on(in_env);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if ((SQL_NULL_HDBC == dbc) || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, dbc, &stmt))
        || !SQL_SUCCEEDED(odbc.setStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE, (SQLPOINTER)SQL_ASYNC_ENABLE_ON, 0)))
    {
        return -1;
    }
    const double started = now_seconds();
    int rows = 0;
    SQLRETURN rc = SQL_STILL_EXECUTING;
    while ((SQL_STILL_EXECUTING == rc) && (now_seconds() - started < CHILD_SECONDS / 2))
    {
        rc = odbc.execDirect(stmt, (SQLCHAR*)"SELECT sku, name FROM " TABLE, SQL_NTS);
    }
    while (SQL_SUCCEEDED(rc) || ((SQL_STILL_EXECUTING == rc) && (now_seconds() - started < CHILD_SECONDS / 2)))
    {
        rc = odbc.fetch(stmt);
        rows += SQL_SUCCEEDED(rc) ? 1 : 0;
    }
    odbc.free(SQL_HANDLE_STMT, stmt);
    odbc.disconnect(dbc);
    odbc.free(SQL_HANDLE_DBC, dbc);
    return (SQL_STILL_EXECUTING == rc) ? -2 : ((SQL_NO_DATA == rc) ? rows : -1);
}

/* The parent reads the table asynchronously (a worker of its own runs the
   statement, and waits for more work after it); a child forked then does
   the same on an environment of its own, on a worker of its own. */
static int child_async(void)
{
    const int parentRows = async_rows(make_environment());
    if (ROWS != parentRows)
    {
        fprintf(stderr, "the parent's asynchronous read answered %d\n", parentRows);
        return 1;
    }
    fflush(NULL);
    const pid_t child = fork();
    if (0 == child)
    {
        const int rows = async_rows(make_environment());
        if (ROWS != rows)
        {
            fprintf(stderr, "the child's asynchronous read answered %d%s\n", rows,
                    (-2 == rows) ? " (still executing after the bound)" : "");
        }
        _exit((ROWS == rows) ? 0 : 1);
    }
    const int status = wait_bounded(child, CHILD_SECONDS);
    if (-1 == status)
    {
        fprintf(stderr, "the child's asynchronous read still ran after %d s\n", CHILD_SECONDS);
    }
    printf("a child's asynchronous read: %s\n", (0 == status) ? "read the table" : "failed");
    return (0 == status) ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s <driver library> <connection string> <children>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
    {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    g_connection = argv[2];
    const int children = atoi(argv[3]);
    load_odbc(library);

    SQLHENV env = make_environment();
    struct Busy busy[WORK_KINDS];
    pthread_t threads[WORK_KINDS];
    for (int i = 0; i < WORK_KINDS; ++i)
    {
        busy[i].work = (enum Work)i;
        busy[i].env = env;
        busy[i].dbc = connect_on(env);
        if (SQL_NULL_HDBC == busy[i].dbc)
        {
            printf("SKIP: no node answers\n");
            return 77;
        }
    }
    for (int i = 0; i < WORK_KINDS; ++i)
    {
        pthread_create(&threads[i], NULL, &busy_thread, &busy[i]);
    }

    struct Child running[IN_FLIGHT];
    int inFlight = 0;
    int hung = 0;
    int failed = 0;
    unsigned seed = (unsigned)getpid();
    /* No more children once one hung: the test has failed, and a driver that
       hangs them all would outlast any bound of the run. */
    int forked = 0;
    for (; (forked < children) && (0 == hung); ++forked)
    {
        reap(running, &inFlight, 1, &hung, &failed);
        fflush(NULL);
        const pid_t child = fork();
        if (0 == child)
        {
            _exit(child_reads());
        }
        running[inFlight].pid = child;
        running[inFlight].started = now_seconds();
        ++inFlight;
        usleep(20000 + (unsigned)(rand_r(&seed) % 30000));
    }
    while (inFlight > 0)
    {
        reap(running, &inFlight, 0, &hung, &failed);
        usleep(2000);
    }
    const long calls = atomic_load(&g_calls);
    printf("%d children: %d hung, %d failed; the busy threads made %ld calls\n", forked, hung, failed, calls);

    /* A statement inside a call of another thread at the fork. */
    SQLHSTMT looping = SQL_NULL_HSTMT;
    odbc.alloc(SQL_HANDLE_STMT, busy[0].dbc, &looping);
    struct Looper looper = {looping};
    atomic_store(&g_stop, 0);
    pthread_t looperThread;
    pthread_create(&looperThread, NULL, &statement_looper, &looper);
    /* The thread is inside a call nearly all the time; forks go on until a
       child met it there, at most 100. */
    int busyHandleStatus = 1;
    int busyForks = 0;
    while ((1 == busyHandleStatus) && (busyForks < 100))
    {
        usleep(5000);
        fflush(NULL);
        const pid_t child = fork();
        if (0 == child)
        {
            _exit(busy_handle_child(env, looping));
        }
        ++busyForks;
        busyHandleStatus = wait_bounded(child, CHILD_SECONDS);
    }
    atomic_store(&g_stop, 1);
    pthread_join(looperThread, NULL);
    for (int i = 0; i < WORK_KINDS; ++i)
    {
        pthread_join(threads[i], NULL);
    }
    printf("children beside a statement in a call: %s after %d forks (status %d)\n",
           (0 == busyHandleStatus) ? "the statement answered SQL_INVALID_HANDLE" : "failed", busyForks,
           busyHandleStatus);
    odbc.free(SQL_HANDLE_STMT, looping);

    /* A connection and a prepared statement of the parent's, used in a child. */
    SQLHSTMT prepared = SQL_NULL_HSTMT;
    int inheritedStatus = 32;
    if (SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, busy[1].dbc, &prepared))
        && SQL_SUCCEEDED(odbc.prepare(prepared, (SQLCHAR*)"SELECT sku, name FROM " TABLE, SQL_NTS)))
    {
        fflush(NULL);
        const pid_t child = fork();
        if (0 == child)
        {
            _exit(inherited_child(busy[1].dbc, prepared));
        }
        inheritedStatus = wait_bounded(child, CHILD_SECONDS);
    }
    odbc.free(SQL_HANDLE_STMT, prepared);
    printf("a child on its parent's connection: %s (status %d)\n",
           (0 == inheritedStatus) ? "refused plainly, SQLGetInfo and the frees answered" : "failed", inheritedStatus);

    g_pageSize = (size_t)sysconf(_SC_PAGESIZE);
    g_page = mmap(NULL, g_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    struct sigaction fault;
    memset(&fault, 0, sizeof(fault));
    fault.sa_sigaction = &on_fault;
    fault.sa_flags = SA_SIGINFO;
    sigemptyset(&fault.sa_mask);
    sigaction(SIGSEGV, &fault, NULL);
    const int heldValueRead = held_call_children(busy[0].dbc, HELD_VALUE_READ, HELD_FORKS);
    const int heldCountedCall = held_call_children(busy[0].dbc, HELD_COUNTED_CALL, HELD_FORKS);
    const int timeout = child_query_timeout();
    const int async = child_async();

    for (int i = 0; i < WORK_KINDS; ++i)
    {
        odbc.disconnect(busy[i].dbc);
        odbc.free(SQL_HANDLE_DBC, busy[i].dbc);
    }
    odbc.free(SQL_HANDLE_ENV, env);
    return ((0 == hung) && (0 == failed) && (calls > 0) && (0 == busyHandleStatus) && (0 == inheritedStatus)
            && (0 == heldValueRead) && (0 == heldCountedCall) && (0 == timeout) && (0 == async))
               ? 0
               : 1;
}
