/* The start that the C programs through libodbc share: an ODBC 3
   environment, and a connection by the connection string given that ends
   the program with 77 (skipped) where no driver or node answers. */
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <sql.h>
#include <sqlext.h>

static inline SQLHENV odbc_environment_3(void)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    return env;
}

static inline SQLHDBC odbc_connect_or_skip(SQLHENV in_env, const char* in_connection)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)in_connection, SQL_NTS, NULL, 0, NULL,
                                        SQL_DRIVER_NOPROMPT)))
    {
        printf("SKIP: no driver or node\n");
        exit(77);
    }
    return dbc;
}
