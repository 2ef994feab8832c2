/* What the C programs that fork beside busy threads share: the driver's
   (or libodbc's) calls looked up in the library they load, a clock, a wait
   for a child that kills it past its bound, and an environment. */
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

/* Resolves ODBC entry points by name from a library the caller has already opened, keeps them in
   one table, and gives forking programs a bounded wait and a ready environment handle. load_odbc
   has to run before make_environment or a direct call through the table, because the pointers are
   null until then. A forked child starts with a copy of the filled table, so it need not look the
   calls up again. The typedefs must match the ODBC prototypes by hand: dlsym returns an untyped
   pointer, and the compiler cannot check the casts. */
typedef SQLRETURN (*AllocHandleFn)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
typedef SQLRETURN (*FreeHandleFn)(SQLSMALLINT, SQLHANDLE);
typedef SQLRETURN (*SetEnvAttrFn)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
typedef SQLRETURN (*GetEnvAttrFn)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);
typedef SQLRETURN (*DriverConnectFn)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                     SQLUSMALLINT);
typedef SQLRETURN (*DisconnectFn)(SQLHDBC);
typedef SQLRETURN (*ExecDirectFn)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
typedef SQLRETURN (*PrepareFn)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
typedef SQLRETURN (*ExecuteFn)(SQLHSTMT);
typedef SQLRETURN (*FetchFn)(SQLHSTMT);
typedef SQLRETURN (*FreeStmtFn)(SQLHSTMT, SQLUSMALLINT);
typedef SQLRETURN (*TablesFn)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                              SQLSMALLINT);
typedef SQLRETURN (*ColumnsFn)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                               SQLSMALLINT);
typedef SQLRETURN (*GetConnectAttrFn)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);
typedef SQLRETURN (*SetConnectAttrFn)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER);
typedef SQLRETURN (*GetInfoFn)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
typedef SQLRETURN (*GetDiagRecFn)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                                  SQLSMALLINT*);
typedef SQLRETURN (*GetDataFn)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
typedef SQLRETURN (*NumResultColsFn)(SQLHSTMT, SQLSMALLINT*);
typedef SQLRETURN (*SetStmtAttrFn)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);

/* Being static, the table exists once in each source file that includes this header, so load_odbc
   fills only the copy of the file that calls it. */
static struct
{
    AllocHandleFn alloc;
    FreeHandleFn free;
    SetEnvAttrFn setEnvAttr;
    GetEnvAttrFn getEnvAttr;
    DriverConnectFn connect;
    DisconnectFn disconnect;
    ExecDirectFn execDirect;
    PrepareFn prepare;
    ExecuteFn execute;
    FetchFn fetch;
    FreeStmtFn freeStmt;
    TablesFn tables;
    ColumnsFn columns;
    GetConnectAttrFn getConnectAttr;
    SetConnectAttrFn setConnectAttr;
    GetInfoFn getInfo;
    GetDiagRecFn getDiagRec;
    GetDataFn getData;
    NumResultColsFn numResultCols;
    SetStmtAttrFn setStmtAttr;
} odbc;

/* Turns a failed lookup into an exit with status 2, so callers can store the result without
   testing it and no null pointer enters the table. */
static inline void* export_of(void* in_library, const char* in_name)
{
    void* symbol = dlsym(in_library, in_name);
    if (NULL == symbol)
    {
        fprintf(stderr, "the library does not export %s\n", in_name);
        exit(2);
    }
    return symbol;
}

/* Looks up every call in the library (the driver or libodbc); ends the program when one is missing. */
static inline void load_odbc(void* in_library)
{
    odbc.alloc = (AllocHandleFn)export_of(in_library, "SQLAllocHandle");
    odbc.free = (FreeHandleFn)export_of(in_library, "SQLFreeHandle");
    odbc.setEnvAttr = (SetEnvAttrFn)export_of(in_library, "SQLSetEnvAttr");
    odbc.getEnvAttr = (GetEnvAttrFn)export_of(in_library, "SQLGetEnvAttr");
    /* The names without a W suffix are the narrow forms, which is why the text parameters of the
       types are SQLCHAR*. */
    odbc.connect = (DriverConnectFn)export_of(in_library, "SQLDriverConnect");
    odbc.disconnect = (DisconnectFn)export_of(in_library, "SQLDisconnect");
    odbc.execDirect = (ExecDirectFn)export_of(in_library, "SQLExecDirect");
    odbc.prepare = (PrepareFn)export_of(in_library, "SQLPrepare");
    odbc.execute = (ExecuteFn)export_of(in_library, "SQLExecute");
    odbc.fetch = (FetchFn)export_of(in_library, "SQLFetch");
    odbc.freeStmt = (FreeStmtFn)export_of(in_library, "SQLFreeStmt");
    odbc.tables = (TablesFn)export_of(in_library, "SQLTables");
    odbc.columns = (ColumnsFn)export_of(in_library, "SQLColumns");
    odbc.getConnectAttr = (GetConnectAttrFn)export_of(in_library, "SQLGetConnectAttr");
    odbc.setConnectAttr = (SetConnectAttrFn)export_of(in_library, "SQLSetConnectAttr");
    odbc.getInfo = (GetInfoFn)export_of(in_library, "SQLGetInfo");
    odbc.getDiagRec = (GetDiagRecFn)export_of(in_library, "SQLGetDiagRec");
    odbc.getData = (GetDataFn)export_of(in_library, "SQLGetData");
    odbc.numResultCols = (NumResultColsFn)export_of(in_library, "SQLNumResultCols");
    odbc.setStmtAttr = (SetStmtAttrFn)export_of(in_library, "SQLSetStmtAttr");
}

/* The monotonic clock does not jump when the wall time is set, so a bound measured with it holds.
   Its start is arbitrary: only the difference of two readings means anything. 12 s and 500000000
   ns give 12.5. */
static inline double now_seconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

/* The child's exit status (128 + the signal that ended it), or -1 when it
   still ran after in_seconds (then it is killed). */
static inline int wait_bounded(pid_t in_child, double in_seconds)
{
    const double started = now_seconds();
    for (;;)
    {
        int status = 0;
        /* WNOHANG makes waitpid return 0 at once while the child runs. Asking before the clock is
           read means that a child which has already ended gives its status even with a bound of 0. */
        if (in_child == waitpid(in_child, &status, WNOHANG))
        {
            /* Without WUNTRACED a stopped child is not reported, so one that did not exit was
               ended by a signal: SIGSEGV, 11, gives 139. */
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (now_seconds() - started > in_seconds)
        {
            kill(in_child, SIGKILL);
            /* SIGKILL cannot be caught or ignored, so this wait may block; it reaps the child,
               which would otherwise stay a zombie. */
            waitpid(in_child, NULL, 0);
            return -1;
        }
        /* Sleeps 2 ms between polls, so the wait does not take processor time from the busy
           threads. */
        usleep(2000);
    }
}

/* The caller owns the handle and releases it with odbc.free; SQL_NULL_HENV reports failure. */
static inline SQLHENV make_environment(void)
{
    SQLHENV env = SQL_NULL_HENV;
    /* The version must be set before a connection handle is allocated on the environment. The ||
       skips that call when the allocation failed. */
    if (!SQL_SUCCEEDED(odbc.alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))
        || !SQL_SUCCEEDED(odbc.setEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0)))
    {
        return SQL_NULL_HENV;
    }
    return env;
}
