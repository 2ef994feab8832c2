/* Children forked beside threads that hold locks of the C library and of
   the driver inside driver calls.  The library given is the driver itself
   or unixODBC's libodbc (then the connection string names the driver);
   both export the same calls.

   Shapes:
   - "busy": 8 threads, each on a connection of its own, loop on SQLGetInfo
     (the connection string turns the log on: every call writes its lines,
     each with a time stamp, to a file or to the system log) while the main
     thread forks every 20 ms; each child connects on its own, reads a
     table and ends.
   - "connect": 8 threads connect and disconnect in a loop (the connection
     string names the host, localhost, which goes through the resolver),
     the children as above.
   - "records": 8 threads, each on a connection of its own, post records
     of every kind in a loop (the engine's refusal of a text it cannot
     parse, a table that does not exist, a value cut short, an attribute's
     value out of range) while the main thread forks; each child posts
     records of its own first (a statement its parent made, refused in the
     child, and a value cut short) and ends.
   - "prepared": a child executes the four statements its parent prepared
     on a connection of its own (a SELECT run once and one never run, an
     INSERT run once and one never run): each answers 08S01 (101138) first.
   - "slowini": the driver loaded directly, a DSN whose odbc.ini takes a
     second for every open (the test's LD_PRELOAD shim): a thread connects
     with the DSN, another forks 1.5 s later, a third calls SQLGetEnvAttr
     at 1.8 s; the fork and the call each end within 1.5 s.

   - "stalled": the driver loaded directly, a host name whose look-up takes
     20 s (the shim again): a connect under a login time-out of 2 s ends
     with HYT00 within 4 s, whatever the session's thread still waits on.
   - "stalledfork": the same look-up taking 10 s: a thread connects to that
     host, another forks 1.5 s later, a third calls SQLGetEnvAttr at 1.8 s;
     the fork waits for the look-up, the call ends within 2 s.
   - "stalledlog": the driver loaded directly, a connection log whose first
     write to its file takes 10 s (the shim again): a thread connects with
     the log at trace, another forks 1.5 s later, a third calls
     SQLGetEnvAttr at 1.8 s; the fork and the call each end within 2 s.

   A child still running after CHILD_SECONDS is killed and named, with the
   library whose memory holds the lock word it waits on and its threads'
   stacks (when gdb may attach); one that waits on
   a lock inside unixODBC's own libraries (which a parent thread held and
   the driver cannot free) is counted apart.  Answers 0 when none hung or
   failed, 1 otherwise, 77 when no node answers.

   Arguments: library, connection string, shape, children (busy, connect). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "fork_program_support.h"

#define THREADS 8
#define IN_FLIGHT 6
#define CHILD_SECONDS 60
/* A child this long inside a lock of unixODBC's is counted apart. */
#define UNIXODBC_SECONDS 10
#define TABLE "quarn_demo.products"
#define ROWS 6


static const char* g_connection;
static atomic_int g_stop;
static atomic_long g_calls;

static void print_record(const char* in_what, SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    SQLCHAR state[6] = "";
    SQLCHAR text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    odbc.getDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
    fprintf(stderr, "%s: %s (%d) %s\n", in_what, (const char*)state, (int)native, (const char*)text);
}

static SQLHDBC connect_on(SQLHENV in_env)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_DBC, in_env, &dbc)))
    {
        return SQL_NULL_HDBC;
    }
    if (!SQL_SUCCEEDED(odbc.connect(dbc, NULL, (SQLCHAR*)g_connection, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        print_record("connect", SQL_HANDLE_DBC, dbc);
        odbc.free(SQL_HANDLE_DBC, dbc);
        return SQL_NULL_HDBC;
    }
    return dbc;
}

static int count_rows(SQLHDBC in_dbc)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, in_dbc, &stmt)))
    {
        return -1;
    }
    int rows = -1;
    SQLRETURN rc = odbc.execDirect(stmt, (SQLCHAR*)"SELECT sku, name FROM " TABLE, SQL_NTS);
    if (SQL_SUCCEEDED(rc))
    {
        rows = 0;
        while (SQL_SUCCEEDED(rc = odbc.fetch(stmt)))
        {
            ++rows;
        }
        rows = (SQL_NO_DATA == rc) ? rows : -1;
    }
    odbc.free(SQL_HANDLE_STMT, stmt);
    return rows;
}

/* ---- children, bounded ------------------------------------------------------ */

/* The file of the mapping of in_pid that holds in_address ("" for none, or
   an anonymous one right after a library's, named after it). */
static void mapping_of(pid_t in_pid, unsigned long in_address, char* out_name, size_t in_size)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/maps", (int)in_pid);
    FILE* maps = fopen(path, "r");
    snprintf(out_name, in_size, "%s", "an unknown mapping");
    if (NULL == maps)
    {
        return;
    }
    char line[512];
    char previous[256] = "";
    while (NULL != fgets(line, sizeof(line), maps))
    {
        unsigned long start = 0;
        unsigned long end = 0;
        char file[256] = "";
        if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %255s", &start, &end, file) < 2)
        {
            continue;
        }
        if ((in_address >= start) && (in_address < end))
        {
            snprintf(out_name, in_size, "%s", ('\0' != file[0]) ? file
                                              : ('\0' != previous[0]) ? previous : "an anonymous mapping");
            break;
        }
        snprintf(previous, sizeof(previous), "%s", file);
    }
    fclose(maps);
}

/* Where a stalled child waits: the library of the futex word it sleeps
   on, in out_where; whether that is one of unixODBC's. */
static int waits_in_unixodbc(pid_t in_pid, char* out_where, size_t in_size)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/syscall", (int)in_pid);
    snprintf(out_where, in_size, "%s", "no futex");
    FILE* call = fopen(path, "r");
    if (NULL == call)
    {
        return 0;
    }
    long number = -1;
    unsigned long word = 0;
    const int read = fscanf(call, "%ld %lx", &number, &word);
    fclose(call);
    if ((2 != read) || (202 != number))
    {
        return 0;
    }
    mapping_of(in_pid, word, out_where, in_size);
    return (NULL != strstr(out_where, "/libodbc.so")) || (NULL != strstr(out_where, "/libodbcinst.so"));
}

/* The stacks of a hung child's threads on stderr, while it still waits
   (gdb, if there is one and may attach; bounded). */
static void print_stacks(pid_t in_pid)
{
    char command[256];
    snprintf(command, sizeof(command),
             "command -v gdb >/dev/null && timeout -s KILL 60 gdb -p %d -batch -nx -ex 'thread apply all bt' "
             "</dev/null 1>&2 2>/dev/null",
             (int)in_pid);
    fflush(NULL);
    if (0 != system(command))
    {
        fprintf(stderr, "(no stacks of pid %d: gdb is missing or may not attach)\n", (int)in_pid);
    }
}

struct Child
{
    pid_t pid;
    int number;
    double started;
};

struct Tally
{
    int hung;
    int unixodbc;
    int failed;
};

static void reap(struct Child* io_children, int* io_running, int in_block, struct Tally* io_tally)
{
    for (;;)
    {
        for (int i = 0; i < *io_running;)
        {
            int status = 0;
            struct Child* child = &io_children[i];
            int ended = waitpid(child->pid, &status, WNOHANG) == child->pid;
            const double running = now_seconds() - child->started;
            char where[256] = "";
            if (!ended && (running > UNIXODBC_SECONDS) && waits_in_unixodbc(child->pid, where, sizeof(where)))
            {
                kill(child->pid, SIGKILL);
                waitpid(child->pid, NULL, 0);
                printf("child %d (pid %d) waited on a lock of unixODBC's (%s)\n", child->number, (int)child->pid,
                       where);
                ++io_tally->unixodbc;
                ended = 1;
            }
            else if (!ended && (running > CHILD_SECONDS))
            {
                waits_in_unixodbc(child->pid, where, sizeof(where));
                fprintf(stderr, "child %d (pid %d) still runs after %d s; its threads' stacks:\n", child->number,
                        (int)child->pid, CHILD_SECONDS);
                print_stacks(child->pid);
                kill(child->pid, SIGKILL);
                waitpid(child->pid, NULL, 0);
                fprintf(stderr, "child %d (pid %d) hung: still running after %d s, waiting on a lock in %s\n",
                        child->number, (int)child->pid, CHILD_SECONDS, where);
                ++io_tally->hung;
                ended = 1;
            }
            else if (ended && !(WIFEXITED(status) && (0 == WEXITSTATUS(status))))
            {
                fprintf(stderr, "child %d (pid %d) ended with status %d\n", child->number, (int)child->pid, status);
                ++io_tally->failed;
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

/* ---- busy and connect ------------------------------------------------------- */

struct Busy
{
    SQLHENV env;
    SQLHDBC dbc;
    int connects;
};

static void* busy_thread(void* in_argument)
{
    const struct Busy* busy = (const struct Busy*)in_argument;
    while (!atomic_load(&g_stop))
    {
        int ok = 1;
        if (busy->connects)
        {
            SQLHDBC dbc = connect_on(busy->env);
            ok = SQL_NULL_HDBC != dbc;
            if (ok)
            {
                odbc.disconnect(dbc);
                odbc.free(SQL_HANDLE_DBC, dbc);
            }
        }
        else
        {
            char name[64];
            SQLSMALLINT length = 0;
            ok = SQL_SUCCEEDED(odbc.getInfo(busy->dbc, SQL_DBMS_NAME, name, sizeof(name), &length));
        }
        if (!ok)
        {
            fprintf(stderr, "a busy thread's call failed\n");
            exit(3);
        }
        atomic_fetch_add(&g_calls, 1);
    }
    return NULL;
}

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
    char name[64];
    SQLSMALLINT length = 0;
    const int info = SQL_SUCCEEDED(odbc.getInfo(dbc, SQL_DBMS_NAME, name, sizeof(name), &length));
    const int rows = count_rows(dbc);
    odbc.disconnect(dbc);
    odbc.free(SQL_HANDLE_DBC, dbc);
    odbc.free(SQL_HANDLE_ENV, env);
    return (info && (ROWS == rows)) ? 0 : 12;
}

static int busy_children(int in_connects, int in_children)
{
    SQLHENV env = make_environment();
    struct Busy busy[THREADS];
    pthread_t threads[THREADS];
    for (int i = 0; i < THREADS; ++i)
    {
        busy[i].env = env;
        busy[i].connects = in_connects;
        busy[i].dbc = connect_on(env);
        if (SQL_NULL_HDBC == busy[i].dbc)
        {
            printf("SKIP: no node answers\n");
            return 77;
        }
    }
    for (int i = 0; i < THREADS; ++i)
    {
        pthread_create(&threads[i], NULL, &busy_thread, &busy[i]);
    }
    struct Child running[IN_FLIGHT];
    int inFlight = 0;
    struct Tally tally = {0, 0, 0};
    unsigned seed = (unsigned)getpid();
    int forked = 0;
    const double started = now_seconds();
    /* No more children once one hung: the test has failed already. */
    for (; (forked < in_children) && (0 == tally.hung); ++forked)
    {
        reap(running, &inFlight, 1, &tally);
        fflush(NULL);
        const pid_t child = fork();
        if (0 == child)
        {
            _exit(child_reads());
        }
        running[inFlight].pid = child;
        running[inFlight].number = forked + 1;
        running[inFlight].started = now_seconds();
        ++inFlight;
        usleep(20000 + (unsigned)(rand_r(&seed) % 5000));
    }
    while (inFlight > 0)
    {
        reap(running, &inFlight, 0, &tally);
        usleep(2000);
    }
    atomic_store(&g_stop, 1);
    for (int i = 0; i < THREADS; ++i)
    {
        pthread_join(threads[i], NULL);
        odbc.disconnect(busy[i].dbc);
        odbc.free(SQL_HANDLE_DBC, busy[i].dbc);
    }
    odbc.free(SQL_HANDLE_ENV, env);
    const long calls = atomic_load(&g_calls);
    printf("%d children beside %d threads %s in %.1f s: %d hung, %d waited on unixODBC's own locks, %d failed; "
           "the threads made %ld calls\n",
           forked, THREADS, in_connects ? "connecting" : "calling SQLGetInfo", now_seconds() - started, tally.hung,
           tally.unixodbc, tally.failed, calls);
    return ((0 == tally.hung) && (0 == tally.failed) && (calls > 0)) ? 0 : 1;
}

/* ---- records ---------------------------------------------------------------- */

/* Whether the call answered in_rc with a first record of in_state. */
static int posted(const char* in_what, SQLRETURN in_got, SQLRETURN in_rc, SQLSMALLINT in_type, SQLHANDLE in_handle,
                  const char* in_state)
{
    SQLCHAR state[6] = "";
    SQLCHAR text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    odbc.getDiagRec(in_type, in_handle, 1, state, &native, text, sizeof(text), &length);
    if ((in_got == in_rc) && ((NULL == in_state) ? ('\0' != state[0]) : (0 == strcmp((const char*)state, in_state)))
        && (length > 0))
    {
        return 1;
    }
    fprintf(stderr, "%s: %d, record 1 %s (%d) %s\n", in_what, (int)in_got, (const char*)state, (int)native,
            (const char*)text);
    return 0;
}

static _Thread_local unsigned g_rounds;

/* One round of records of every kind on a statement and its connection. */
static int post_records(SQLHDBC in_dbc, SQLHSTMT in_stmt)
{
    char name[2];
    SQLSMALLINT length = 0;
    int ok = posted("a text the engine cannot parse",
                    odbc.execDirect(in_stmt, (SQLCHAR*)"SELECT FROM WHERE", SQL_NTS), SQL_ERROR, SQL_HANDLE_STMT,
                    in_stmt, NULL);
    /* The one that asks the node, now and then: the others are posted in
       the process, so that a thread is inside a lookup of its message
       text as often as can be. */
    if (0 == (++g_rounds % 32))
    {
        ok &= posted("a table that does not exist",
                     odbc.execDirect(in_stmt, (SQLCHAR*)"SELECT * FROM quarn_demo.no_such_table_here", SQL_NTS),
                     SQL_ERROR, SQL_HANDLE_STMT, in_stmt, NULL);
    }
    ok &= posted("a name cut short", odbc.getInfo(in_dbc, SQL_DBMS_NAME, name, sizeof(name), &length),
                 SQL_SUCCESS_WITH_INFO, SQL_HANDLE_DBC, in_dbc, "01004");
    ok &= posted("a concurrency out of range",
                 odbc.setStmtAttr(in_stmt, SQL_ATTR_CONCURRENCY, (SQLPOINTER)(SQLULEN)99, 0), SQL_ERROR,
                 SQL_HANDLE_STMT, in_stmt, NULL);
    return ok;
}

struct Poster
{
    SQLHDBC dbc;
    SQLHSTMT stmt;
};

static void* posting_thread(void* in_argument)
{
    const struct Poster* poster = (const struct Poster*)in_argument;
    while (!atomic_load(&g_stop))
    {
        if (!post_records(poster->dbc, poster->stmt))
        {
            fprintf(stderr, "a posting thread's record was not the one expected\n");
            exit(3);
        }
        atomic_fetch_add(&g_calls, 1);
    }
    return NULL;
}

/* A child's first calls: its parent's statement refused in the child, and a value cut short. */
static int child_posts(SQLHDBC in_dbc, SQLHSTMT in_stmt)
{
    char name[2];
    SQLSMALLINT length = 0;
    int ok = posted("a parent's statement in a child",
                    odbc.execDirect(in_stmt, (SQLCHAR*)"SELECT sku FROM " TABLE, SQL_NTS), SQL_ERROR,
                    SQL_HANDLE_STMT, in_stmt, NULL);
    ok &= posted("a name cut short in a child", odbc.getInfo(in_dbc, SQL_DBMS_NAME, name, sizeof(name), &length),
                 SQL_SUCCESS_WITH_INFO, SQL_HANDLE_DBC, in_dbc, "01004");
    return ok ? 0 : 13;
}

static int records_children(int in_children)
{
    SQLHENV env = make_environment();
    struct Poster posters[THREADS];
    pthread_t threads[THREADS];
    SQLHDBC own = connect_on(env);
    SQLHSTMT ownStmt = SQL_NULL_HSTMT;
    if ((SQL_NULL_HDBC == own) || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, own, &ownStmt)))
    {
        printf("SKIP: no node answers\n");
        return 77;
    }
    for (int i = 0; i < THREADS; ++i)
    {
        posters[i].dbc = connect_on(env);
        if ((SQL_NULL_HDBC == posters[i].dbc)
            || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, posters[i].dbc, &posters[i].stmt)))
        {
            printf("SKIP: no node answers\n");
            return 77;
        }
    }
    for (int i = 0; i < THREADS; ++i)
    {
        pthread_create(&threads[i], NULL, &posting_thread, &posters[i]);
    }
    struct Child running[IN_FLIGHT];
    int inFlight = 0;
    struct Tally tally = {0, 0, 0};
    unsigned seed = (unsigned)getpid();
    int forked = 0;
    const double started = now_seconds();
    for (; (forked < in_children) && (0 == tally.hung); ++forked)
    {
        reap(running, &inFlight, 1, &tally);
        fflush(NULL);
        const pid_t child = fork();
        if (0 == child)
        {
            _exit(child_posts(own, ownStmt));
        }
        running[inFlight].pid = child;
        running[inFlight].number = forked + 1;
        running[inFlight].started = now_seconds();
        ++inFlight;
        usleep(2000 + (unsigned)(rand_r(&seed) % 3000));
    }
    while (inFlight > 0)
    {
        reap(running, &inFlight, 0, &tally);
        usleep(2000);
    }
    atomic_store(&g_stop, 1);
    for (int i = 0; i < THREADS; ++i)
    {
        pthread_join(threads[i], NULL);
        odbc.free(SQL_HANDLE_STMT, posters[i].stmt);
        odbc.disconnect(posters[i].dbc);
        odbc.free(SQL_HANDLE_DBC, posters[i].dbc);
    }
    odbc.free(SQL_HANDLE_STMT, ownStmt);
    odbc.disconnect(own);
    odbc.free(SQL_HANDLE_DBC, own);
    odbc.free(SQL_HANDLE_ENV, env);
    const long rounds = atomic_load(&g_calls);
    printf("%d children posting records beside %d threads posting records in %.1f s: %d hung, %d waited on "
           "unixODBC's own locks, %d failed; the threads posted %ld rounds\n",
           forked, THREADS, now_seconds() - started, tally.hung, tally.unixodbc, tally.failed, rounds);
    return ((0 == tally.hung) && (0 == tally.failed) && (rounds > 0)) ? 0 : 1;
}

/* ---- prepared --------------------------------------------------------------- */

#define PREPARED_KEYSPACE "quarn_fork_beside"
#define PREPARED_TABLE PREPARED_KEYSPACE ".prepared"

struct Prepared
{
    const char* name;
    const char* text;
    int runOnce;
    SQLHDBC dbc;
    SQLHSTMT stmt;
};

static int refused_first(const char* in_name, SQLHSTMT in_stmt)
{
    const SQLRETURN rc = odbc.execute(in_stmt);
    SQLCHAR state[6] = "";
    SQLCHAR text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    odbc.getDiagRec(SQL_HANDLE_STMT, in_stmt, 1, state, &native, text, sizeof(text), &length);
    if ((SQL_ERROR == rc) && (0 == strcmp((const char*)state, "08S01")) && (101138 == native))
    {
        return 1;
    }
    fprintf(stderr, "SQLExecute of %s in a child: %d, record 1 %s (%d) %s\n", in_name, (int)rc, (const char*)state,
            (int)native, (const char*)text);
    return 0;
}

/* The keyspace and table of the test's own, made in CQL whatever the mode. */
static int make_prepared_table(SQLHENV in_env)
{
    const char* mode = g_connection;
    char cql[2048];
    snprintf(cql, sizeof(cql), "%s", g_connection);
    char* named = strstr(cql, "QueryMode=");
    if (NULL != named)
    {
        named[strlen("QueryMode=")] = '1';
    }
    g_connection = cql;
    SQLHDBC dbc = connect_on(in_env);
    g_connection = mode;
    if (SQL_NULL_HDBC == dbc)
    {
        return 0;
    }
    const char* const texts[] = {
        "CREATE KEYSPACE IF NOT EXISTS " PREPARED_KEYSPACE
        " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}",
        "CREATE TABLE IF NOT EXISTS " PREPARED_TABLE " (id int PRIMARY KEY, v text)",
    };
    int ok = 1;
    for (size_t i = 0; ok && (i < sizeof(texts) / sizeof(texts[0])); ++i)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        odbc.alloc(SQL_HANDLE_STMT, dbc, &stmt);
        ok = SQL_SUCCEEDED(odbc.execDirect(stmt, (SQLCHAR*)texts[i], SQL_NTS));
        if (!ok)
        {
            print_record(texts[i], SQL_HANDLE_STMT, stmt);
        }
        odbc.free(SQL_HANDLE_STMT, stmt);
    }
    odbc.disconnect(dbc);
    odbc.free(SQL_HANDLE_DBC, dbc);
    return ok;
}

/* Each statement on a connection of its own, so that what one of them read
   of the table in the parent (a run) helps no other in the child. */
static int prepared_in_child(void)
{
    SQLHENV env = make_environment();
    if ((SQL_NULL_HENV == env) || !make_prepared_table(env))
    {
        printf("SKIP: no node answers\n");
        return 77;
    }
    struct Prepared statements[] = {
        {"a SELECT run once", "SELECT id, v FROM " PREPARED_TABLE " WHERE id = 1", 1, SQL_NULL_HDBC, SQL_NULL_HSTMT},
        {"a SELECT never run", "SELECT id, v FROM " PREPARED_TABLE " WHERE id = 1", 0, SQL_NULL_HDBC, SQL_NULL_HSTMT},
        {"an INSERT run once", "INSERT INTO " PREPARED_TABLE " (id, v) VALUES (1, 'a')", 1, SQL_NULL_HDBC,
         SQL_NULL_HSTMT},
        {"an INSERT never run", "INSERT INTO " PREPARED_TABLE " (id, v) VALUES (2, 'b')", 0, SQL_NULL_HDBC,
         SQL_NULL_HSTMT},
    };
    const int count = (int)(sizeof(statements) / sizeof(statements[0]));
    for (int i = 0; i < count; ++i)
    {
        struct Prepared* p = &statements[i];
        p->dbc = connect_on(env);
        if ((SQL_NULL_HDBC == p->dbc) || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_STMT, p->dbc, &p->stmt))
            || !SQL_SUCCEEDED(odbc.prepare(p->stmt, (SQLCHAR*)p->text, SQL_NTS)))
        {
            print_record(p->name, SQL_HANDLE_STMT, p->stmt);
            return 1;
        }
        if (p->runOnce)
        {
            if (!SQL_SUCCEEDED(odbc.execute(p->stmt)))
            {
                print_record(p->name, SQL_HANDLE_STMT, p->stmt);
                return 1;
            }
            while (SQL_SUCCEEDED(odbc.fetch(p->stmt)))
            {
            }
            odbc.freeStmt(p->stmt, SQL_CLOSE);
        }
    }
    fflush(NULL);
    const pid_t child = fork();
    if (0 == child)
    {
        int ok = 1;
        for (int i = 0; i < count; ++i)
        {
            ok &= refused_first(statements[i].name, statements[i].stmt);
        }
        _exit(ok ? 0 : 1);
    }
    const int status = wait_bounded(child, CHILD_SECONDS);
    if (-1 == status)
    {
        fprintf(stderr, "the child still ran after %d s\n", CHILD_SECONDS);
    }
    printf("the parent's four prepared statements in a child: %s\n",
           (0 == status) ? "each answered 08S01 (101138)" : "failed");
    for (int i = 0; i < count; ++i)
    {
        odbc.free(SQL_HANDLE_STMT, statements[i].stmt);
        odbc.disconnect(statements[i].dbc);
        odbc.free(SQL_HANDLE_DBC, statements[i].dbc);
    }
    odbc.free(SQL_HANDLE_ENV, env);
    return (0 == status) ? 0 : 1;
}

/* ---- slowini ---------------------------------------------------------------- */

static SQLHENV g_slowEnv;
static double g_origin;
static double g_forkTook = -1;
static double g_callTook = -1;
static atomic_int g_connectDone;

static void sleep_until(double in_offset)
{
    const double left = g_origin + in_offset - now_seconds();
    if (left > 0)
    {
        usleep((useconds_t)(left * 1e6));
    }
}

static void* slow_connect(void* in_argument)
{
    (void)in_argument;
    SQLHDBC dbc = connect_on(g_slowEnv);
    if (SQL_NULL_HDBC != dbc)
    {
        odbc.disconnect(dbc);
        odbc.free(SQL_HANDLE_DBC, dbc);
    }
    atomic_store(&g_connectDone, (SQL_NULL_HDBC != dbc) ? 1 : 2);
    return NULL;
}

static void* slow_fork(void* in_argument)
{
    (void)in_argument;
    sleep_until(1.5);
    const double started = now_seconds();
    fflush(NULL);
    const pid_t child = fork();
    if (0 == child)
    {
        _exit(0);
    }
    g_forkTook = now_seconds() - started;
    wait_bounded(child, CHILD_SECONDS);
    return NULL;
}

static void* slow_call(void* in_argument)
{
    (void)in_argument;
    sleep_until(1.8);
    const double started = now_seconds();
    SQLINTEGER version = 0;
    odbc.getEnvAttr(g_slowEnv, SQL_ATTR_ODBC_VERSION, &version, 0, NULL);
    g_callTook = now_seconds() - started;
    return NULL;
}

/* A connect on one thread, a fork at 1.5 s on another and a call at 1.8 s
   on a third, from now on; back when all three have ended. */
static void connect_fork_and_call(void* (*in_connect)(void*))
{
    g_origin = now_seconds();
    pthread_t connecting;
    pthread_t forking;
    pthread_t calling;
    pthread_create(&connecting, NULL, in_connect, NULL);
    pthread_create(&forking, NULL, &slow_fork, NULL);
    pthread_create(&calling, NULL, &slow_call, NULL);
    pthread_join(forking, NULL);
    pthread_join(calling, NULL);
    pthread_join(connecting, NULL);
}

static int slow_ini(void)
{
    g_slowEnv = make_environment();
    connect_fork_and_call(&slow_connect);
    const double connectTook = now_seconds() - g_origin;
    printf("beside a connect whose settings file takes a second an open (%.1f s in all, %s): the fork took %.2f s, "
           "SQLGetEnvAttr %.2f s\n",
           connectTook, (1 == atomic_load(&g_connectDone)) ? "connected" : "failed", g_forkTook, g_callTook);
    odbc.free(SQL_HANDLE_ENV, g_slowEnv);
    if (2 == atomic_load(&g_connectDone))
    {
        printf("SKIP: no node answers\n");
        return 77;
    }
    /* The connect must still have been reading when the fork came. */
    if (connectTook < 2.5)
    {
        fprintf(stderr, "the connect read its settings in %.1f s: the opens were not slow\n", connectTook);
        return 1;
    }
    return ((g_forkTook >= 0) && (g_forkTook <= 1.5) && (g_callTook >= 0) && (g_callTook <= 1.5)) ? 0 : 1;
}

/* ---- stalled ---------------------------------------------------------------- */

static int stalled_connect(void)
{
    SQLHENV env = make_environment();
    SQLHDBC dbc = SQL_NULL_HDBC;
    if ((SQL_NULL_HENV == env) || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_DBC, env, &dbc))
        || !SQL_SUCCEEDED(odbc.setConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, (SQLPOINTER)2, 0)))
    {
        return 1;
    }
    const double started = now_seconds();
    const SQLRETURN rc =
        odbc.connect(dbc, NULL, (SQLCHAR*)g_connection, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT);
    const double took = now_seconds() - started;
    SQLCHAR state[6] = "";
    SQLCHAR text[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    odbc.getDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, text, sizeof(text), &length);
    printf("a connect to a host whose look-up does not answer, under a login time-out of 2 s: %d after %.1f s, %s %s\n",
           (int)rc, took, (const char*)state, (const char*)text);
    return ((SQL_ERROR == rc) && (0 == strcmp((const char*)state, "HYT00")) && (took <= 4.0)) ? 0 : 1;
}

/* ---- stalledfork ------------------------------------------------------------ */

static void* stalled_fork_connect(void* in_argument)
{
    (void)in_argument;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_DBC, g_slowEnv, &dbc)))
    {
        odbc.connect(dbc, NULL, (SQLCHAR*)g_connection, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT);
        odbc.free(SQL_HANDLE_DBC, dbc);
    }
    atomic_store(&g_connectDone, 1);
    return NULL;
}

/* A fork beside a connect whose look-up stalls waits for that look-up, and
   holds nothing meanwhile that another thread's call needs. */
static int stalled_fork(void)
{
    g_slowEnv = make_environment();
    if (SQL_NULL_HENV == g_slowEnv)
    {
        return 1;
    }
    connect_fork_and_call(&stalled_fork_connect);
    printf("beside a connect whose look-up stalls (%.1f s in all): the fork took %.2f s, SQLGetEnvAttr %.2f s\n",
           now_seconds() - g_origin, g_forkTook, g_callTook);
    odbc.free(SQL_HANDLE_ENV, g_slowEnv);
    return ((g_forkTook >= 0) && (g_callTook >= 0) && (g_callTook <= 2.0)) ? 0 : 1;
}

/* ---- stalledlog ------------------------------------------------------------- */

/* A fork and another thread's call beside a log line whose write stalls: the
   write holds no lock that either waits for. */
static int stalled_log(void)
{
    g_slowEnv = make_environment();
    if (SQL_NULL_HENV == g_slowEnv)
    {
        return 1;
    }
    connect_fork_and_call(&stalled_fork_connect);
    const double connectTook = now_seconds() - g_origin;
    printf("beside a connect whose log's first write stalls (%.1f s in all): the fork took %.2f s, "
           "SQLGetEnvAttr %.2f s\n",
           connectTook, g_forkTook, g_callTook);
    odbc.free(SQL_HANDLE_ENV, g_slowEnv);
    /* The write must still have been waiting when the fork came. */
    if (connectTook < 5.0)
    {
        fprintf(stderr, "the connect ended in %.1f s: its log's write did not stall\n", connectTook);
        return 1;
    }
    return ((g_forkTook >= 0) && (g_forkTook <= 2.0) && (g_callTook >= 0) && (g_callTook <= 2.0)) ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s <library> <connection string> busy|connect|records|prepared|slowini [children]\n",
                argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
    {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    g_connection = argv[2];
    const char* shape = argv[3];
    const int children = (argc > 4) ? atoi(argv[4]) : 300;
    load_odbc(library);
    if (0 == strcmp(shape, "busy"))
    {
        return busy_children(0, children);
    }
    if (0 == strcmp(shape, "connect"))
    {
        return busy_children(1, children);
    }
    if (0 == strcmp(shape, "records"))
    {
        return records_children(children);
    }
    if (0 == strcmp(shape, "prepared"))
    {
        return prepared_in_child();
    }
    if (0 == strcmp(shape, "slowini"))
    {
        return slow_ini();
    }
    if (0 == strcmp(shape, "stalledfork"))
    {
        return stalled_fork();
    }
    if (0 == strcmp(shape, "stalledlog"))
    {
        return stalled_log();
    }
    if (0 == strcmp(shape, "stalled"))
    {
        /* Not exit: the library's teardown would wait for the look-up. */
        const int status = stalled_connect();
        fflush(NULL);
        _exit(status);
    }
    fprintf(stderr, "unknown shape %s\n", shape);
    return 2;
}
