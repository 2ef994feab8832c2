/* Narrow text that is not UTF-8, through the driver manager: a Latin-1
   literal in the SQL text of SQLExecDirect and SQLPrepare, in SQLNativeSql's
   text and in a catalog function's table name is refused with 22018 (1025),
   naming the encoding and the byte offset of the first character that is
   not valid, as a text parameter of the same bytes is with 22018 (1733), in
   the SQL mode (QueryMode=0) and the default mode (2).  The same texts in
   UTF-8 run.

   Argument: the connection string (without QueryMode).  Exit 0, 1 when an
   expectation failed, 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

/* "Grüße" in Latin-1 and in UTF-8. */
#define LATIN1 "Gr\xfc\xdf" "e"
#define UTF8 "Gr\xc3\xbc\xc3\x9f" "e"

typedef struct
{
    char state[6];
    SQLINTEGER native;
    char message[1024];
} Record;

static void first_record(SQLSMALLINT in_type, SQLHANDLE in_handle, Record* out_record)
{
    SQLSMALLINT length = 0;
    out_record->state[0] = '\0';
    out_record->message[0] = '\0';
    out_record->native = 0;
    SQLGetDiagRec(in_type, in_handle, 1, (SQLCHAR*)out_record->state, &out_record->native,
                  (SQLCHAR*)out_record->message, sizeof(out_record->message), &length);
}

/* The call failed with 22018, the native error and the offset named. */
static void expect_refusal(SQLRETURN in_rc, SQLSMALLINT in_type, SQLHANDLE in_handle, SQLINTEGER in_native,
                           const char* in_offset, const char* in_what)
{
    Record record;
    first_record(in_type, in_handle, &record);
    char offset[64];
    snprintf(offset, sizeof(offset), "byte offset %s ", in_offset);
    EXPECT((SQL_ERROR == in_rc) && (0 == strcmp("22018", record.state)) && (in_native == record.native) &&
               (NULL != strstr(record.message, "UTF-8")) && (NULL != strstr(record.message, offset)),
           "%s: %d %s (%d) %s", in_what, (int)in_rc, record.state, (int)record.native, record.message);
}

static void expect_success(SQLRETURN in_rc, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_what)
{
    Record record;
    first_record(in_type, in_handle, &record);
    EXPECT(SQL_SUCCEEDED(in_rc), "%s: %d %s %s", in_what, (int)in_rc, record.state, record.message);
}

static void check_mode(SQLHENV in_env, const char* in_connection, int in_mode)
{
    SQLHDBC dbc = odbc_connect_mode(in_env, in_connection, in_mode);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char what[128];

    static const char* const SQL[2] = { "SELECT '" LATIN1 "' FROM quarn_demo.customers WHERE customer_id = 1",
                                        "SELECT '" UTF8 "' FROM quarn_demo.customers WHERE customer_id = 1" };
    for (int utf8 = 0; utf8 < 2; ++utf8)
    {
        snprintf(what, sizeof(what), "mode %d, %s SQLExecDirect", in_mode, utf8 ? "UTF-8" : "Latin-1");
        SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)SQL[utf8], SQL_NTS);
        if (utf8)
        {
            expect_success(rc, SQL_HANDLE_STMT, stmt, what);
            char value[64] = "";
            SQLLEN indicator = 0;
            rc = SQLFetch(stmt);
            rc = SQL_SUCCEEDED(rc) ? SQLGetData(stmt, 1, SQL_C_CHAR, value, sizeof(value), &indicator) : rc;
            EXPECT(SQL_SUCCEEDED(rc) && (0 == strcmp(UTF8, value)), "%s: [%s]", what, value);
        }
        else
        {
            expect_refusal(rc, SQL_HANDLE_STMT, stmt, 1025, "10", what);
        }
        SQLFreeStmt(stmt, SQL_CLOSE);

        snprintf(what, sizeof(what), "mode %d, %s SQLPrepare", in_mode, utf8 ? "UTF-8" : "Latin-1");
        rc = SQLPrepare(stmt, (SQLCHAR*)SQL[utf8], SQL_NTS);
        if (utf8)
        {
            expect_success(rc, SQL_HANDLE_STMT, stmt, what);
        }
        else
        {
            expect_refusal(rc, SQL_HANDLE_STMT, stmt, 1025, "10", what);
        }

        snprintf(what, sizeof(what), "mode %d, %s SQLNativeSql", in_mode, utf8 ? "UTF-8" : "Latin-1");
        char native[256];
        SQLINTEGER nativeLength = 0;
        rc = SQLNativeSql(dbc, (SQLCHAR*)SQL[utf8], SQL_NTS, (SQLCHAR*)native, sizeof(native), &nativeLength);
        if (utf8)
        {
            expect_success(rc, SQL_HANDLE_DBC, dbc, what);
        }
        else
        {
            expect_refusal(rc, SQL_HANDLE_DBC, dbc, 1025, "10", what);
        }

        snprintf(what, sizeof(what), "mode %d, %s SQLTables", in_mode, utf8 ? "UTF-8" : "Latin-1");
        rc = SQLTables(stmt, NULL, 0, (SQLCHAR*)"quarn_demo", SQL_NTS, (SQLCHAR*)(utf8 ? "t_" UTF8 : "t_" LATIN1),
                       SQL_NTS, NULL, 0);
        if (utf8)
        {
            expect_success(rc, SQL_HANDLE_STMT, stmt, what);
        }
        else
        {
            expect_refusal(rc, SQL_HANDLE_STMT, stmt, 1025, "4", what);
        }
        SQLFreeStmt(stmt, SQL_CLOSE);
    }

    /* The same bytes as a text parameter: refused as the text is. */
    char parameter[] = LATIN1;
    SQLLEN length = SQL_NTS;
    SQLRETURN rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, parameter,
                                    sizeof(parameter), &length);
    rc = SQL_SUCCEEDED(rc) ? SQLExecDirect(stmt, (SQLCHAR*)"SELECT name FROM quarn_demo.customers WHERE name = ?",
                                           SQL_NTS)
                           : rc;
    snprintf(what, sizeof(what), "mode %d, the Latin-1 parameter", in_mode);
    expect_refusal(rc, SQL_HANDLE_STMT, stmt, 1733, "2", what);

    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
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
        printf("narrow text that is not UTF-8 is refused with 22018 and its byte offset\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
