/* A plain C application of the driver manager: connects with a connection
   string, asks what the server is, disconnects.  Exit 77 skips while the
   library has no connect entry point. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

static void print_diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6];
    SQLCHAR text[512];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, text, sizeof(text), &length)); ++i)
    {
        fprintf(stderr, "%s %d %s\n", state, (int)native, text);
    }
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s <driver library> <connection string>\n", argv[0]);
        return 2;
    }
    /* The library is opened only to look for the symbol; the ODBC calls below go to the driver
       manager this program is linked with. RTLD_LOCAL keeps the driver's exports of the same names
       out of the global scope. */
    void* library = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    /* The NULL test has to come first: dlsym on a null handle can search the program's default
       scope and find the driver manager's own SQLDriverConnectW. */
    if ((NULL == library) || (NULL == dlsym(library, "SQLDriverConnectW")))
    {
        printf("SKIP: the driver library does not export SQLDriverConnectW yet\n");
        return 77;
    }

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, NULL, (SQLCHAR*)argv[2], SQL_NTS, out, sizeof(out), &outLength,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
    {
        print_diagnostics(SQL_HANDLE_DBC, dbc);
        return 1;
    }
    /* Both buffers start empty, so an SQLGetInfo that fails and writes nothing ends in exit code 1
       at the last line. */
    char name[64] = {0};
    char version[64] = {0};
    SQLSMALLINT length = 0;
    SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof(name), &length);
    SQLGetInfo(dbc, SQL_DBMS_VER, version, sizeof(version), &length);
    printf("DBMS %s %s\n", name, version);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    /* The name must match exactly, while any version text will do as long as there is one. */
    return ((0 == strcmp(name, "Cassandra")) && ('\0' != version[0])) ? 0 : 1;
}
