/* The check of the C programs that drive the driver through libodbc: a
   failed expectation is printed and counted in g_failures, and the program
   goes on, so that one run reports every fault it meets.  Also the connect
   in a query mode that ends the program with 77 (skipped) where no node
   answers. */
#pragma once

#include <stdio.h>
#include <stdlib.h>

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
