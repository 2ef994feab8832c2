/* Decimal text parameters bound as SQL_DECIMAL(38,10) and SQL_NUMERIC(38,10)
   (the type SQLDescribeParam gives a decimal column, and the one PHP and
   node bind) written into a Cassandra decimal column through the driver
   manager, in the three orders of calls: bind then SQLExecDirect, bind then
   SQLPrepare then SQLExecute, SQLPrepare then bind then SQLExecute.

   Arguments: the connection string, the table (keyspace.table with columns
   id int and d decimal), the first id, then the values.  Each value is
   written once per type and order under the next id; every write must
   succeed without a diagnostic (no 01S07, no 22003).  Stdout gets one line
   "id value" per write, for the caller to read back through CQL.  Exit 0,
   1 when a write failed, 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

static void PrintDiagnostics(SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what)
{
    SQLCHAR state[6];
    SQLCHAR text[512];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, record, state, &native, text, sizeof(text), &length));
         ++record)
    {
        fprintf(stderr, "  %s: %s (%d) %s\n", in_what, (const char*)state, (int)native, (const char*)text);
    }
}

/* One call's answer: SQL_SUCCESS is the only one accepted. */
static int Check(SQLRETURN in_rc, SQLHSTMT in_statement, const char* in_what)
{
    if (SQL_SUCCESS == in_rc)
    {
        return 1;
    }
    fprintf(stderr, "FAIL: %s returns %d\n", in_what, (int)in_rc);
    PrintDiagnostics(SQL_HANDLE_STMT, in_statement, in_what);
    ++g_failures;
    return 0;
}

typedef enum
{
    BIND_EXEC_DIRECT,
    BIND_PREPARE_EXECUTE,
    PREPARE_BIND_EXECUTE
} Order;

static const char* const ORDER_NAMES[] = { "bind, SQLExecDirect", "bind, SQLPrepare, SQLExecute",
                                           "SQLPrepare, bind, SQLExecute" };

static void Write(SQLHDBC in_connection, const char* in_table, SQLINTEGER in_id, const char* in_value,
                  SQLSMALLINT in_sqlType, Order in_order)
{
    char sql[256];
    snprintf(sql, sizeof(sql), "INSERT INTO %s (id, d) VALUES (?, ?)", in_table);
    char what[256];
    snprintf(what, sizeof(what), "%s %s as %s, %s", in_table, in_value,
             (SQL_DECIMAL == in_sqlType) ? "SQL_DECIMAL(38,10)" : "SQL_NUMERIC(38,10)", ORDER_NAMES[in_order]);

    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement)))
    {
        EXPECT(0, "%s: no statement handle", what);
        return;
    }
    SQLINTEGER id = in_id;
    SQLLEN idLength = 0;
    SQLCHAR value[200];
    snprintf((char*)value, sizeof(value), "%s", in_value);
    SQLLEN valueLength = SQL_NTS;
    int ok = 1;
    if (PREPARE_BIND_EXECUTE == in_order)
    {
        ok = Check(SQLPrepare(statement, (SQLCHAR*)sql, SQL_NTS), statement, what);
    }
    ok = ok && Check(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idLength),
                     statement, what);
    ok = ok && Check(SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, in_sqlType, 38, 10, value,
                                      sizeof(value), &valueLength),
                     statement, what);
    if (ok)
    {
        switch (in_order)
        {
            case BIND_EXEC_DIRECT:
                ok = Check(SQLExecDirect(statement, (SQLCHAR*)sql, SQL_NTS), statement, what);
                break;
            case BIND_PREPARE_EXECUTE:
                ok = Check(SQLPrepare(statement, (SQLCHAR*)sql, SQL_NTS), statement, what) &&
                     Check(SQLExecute(statement), statement, what);
                break;
            case PREPARE_BIND_EXECUTE:
                ok = Check(SQLExecute(statement), statement, what);
                break;
        }
    }
    if (ok)
    {
        printf("%d %s\n", (int)in_id, in_value);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s connection-string table first-id value...\n", argv[0]);
        return 2;
    }
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    if (!SQL_SUCCEEDED(SQLDriverConnect(connection, NULL, (SQLCHAR*)argv[1], SQL_NTS, NULL, 0, NULL,
                                        SQL_DRIVER_NOPROMPT)))
    {
        PrintDiagnostics(SQL_HANDLE_DBC, connection, "connect");
        printf("SKIP: no driver or node\n");
        return 77;
    }
    SQLINTEGER id = (SQLINTEGER)atoi(argv[3]);
    static const SQLSMALLINT TYPES[] = { SQL_DECIMAL, SQL_NUMERIC };
    for (int v = 4; v < argc; ++v)
    {
        for (size_t t = 0; t < sizeof(TYPES) / sizeof(TYPES[0]); ++t)
        {
            for (int order = BIND_EXEC_DIRECT; order <= PREPARE_BIND_EXECUTE; ++order)
            {
                Write(connection, argv[2], id++, argv[v], TYPES[t], (Order)order);
            }
        }
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return (0 == g_failures) ? 0 : 1;
}
