/* A program whose main thread ends with pthread_exit once its work is done
   and every handle freed: the process must end then, as it does without
   the driver.  The work is two rounds, each an environment, a connection,
   a SELECT read to its end and every handle freed again: the second round
   starts what the first one's last free stopped.  In the shape "main" main
   does the work; in "thread" a thread does it and main joins it.

   The library given is the driver itself or unixODBC's libodbc (then the
   connection string names the driver).  Answers 1 when a round fails and
   77 when no node answers; otherwise it does not return. */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "fork_program_support.h"

static const char* g_connection;
static int g_status = 1;

static int round_of_work(void)
{
    SQLHENV env = make_environment();
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if ((SQL_NULL_HENV == env) || !SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_DBC, env, &dbc)))
    {
        return 1;
    }
    if (!SQL_SUCCEEDED(odbc.connect(dbc, NULL, (SQLCHAR*)g_connection, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        return 77;
    }
    int rows = 0;
    SQLRETURN rc = odbc.alloc(SQL_HANDLE_STMT, dbc, &stmt);
    if (SQL_SUCCEEDED(rc))
    {
        rc = odbc.execDirect(stmt, (SQLCHAR*)"SELECT sku FROM quarn_demo.products", SQL_NTS);
    }
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = odbc.fetch(stmt)))
    {
        ++rows;
    }
    const int read = (SQL_NO_DATA == rc) && (rows > 0);
    const int freed = SQL_SUCCEEDED(odbc.free(SQL_HANDLE_STMT, stmt)) && SQL_SUCCEEDED(odbc.disconnect(dbc))
                      && SQL_SUCCEEDED(odbc.free(SQL_HANDLE_DBC, dbc)) && SQL_SUCCEEDED(odbc.free(SQL_HANDLE_ENV, env));
    return (read && freed) ? 0 : 1;
}

static void* work(void* in_argument)
{
    (void)in_argument;
    g_status = round_of_work();
    if (0 == g_status)
    {
        g_status = round_of_work();
    }
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s <library> <connection string> main|thread\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
    {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    load_odbc(library);
    g_connection = argv[2];
    if (0 == strcmp(argv[3], "thread"))
    {
        pthread_t worker;
        pthread_create(&worker, NULL, &work, NULL);
        pthread_join(worker, NULL);
    }
    else
    {
        work(NULL);
    }
    if (0 != g_status)
    {
        printf("%s\n", (77 == g_status) ? "SKIP: no node answers" : "a round failed");
        return g_status;
    }
    printf("two rounds done, every handle freed; main ends with pthread_exit\n");
    fflush(stdout);
    pthread_exit(NULL);
}
