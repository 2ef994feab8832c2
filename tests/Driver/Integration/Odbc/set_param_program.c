/* The ODBC 1 call SQLSetParam through the driver manager, which turns it
   into SQLBindParameter with SQL_PARAM_INPUT_OUTPUT and a BufferLength of
   SQL_SETPARAM_VALUE_MAX (-1): a key, a short and a text bound so are
   written by an INSERT and found again by SELECTs over the same markers, in
   the SQL mode (QueryMode=0) and the default mode (2).  The text is bound
   once with a length of SQL_NTS and once with no length at all (NUL
   terminated).  The values, their lengths and the bytes around them are
   the same after every execution: a statement without output parameters
   writes nothing back into an input/output buffer.  SQLBindParameter with
   -1 binds the same way; -2 keeps its refusal (HY090) and leaves the marker
   unbound (07002).

   Argument: the connection string (without QueryMode).  Exit 0, 1 when an
   expectation failed, 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

#define KEYSPACE "quarn_set_param"

enum
{
    GUARD = 0x5A,
    BUFFER_BYTES = 64,
    SHORT_AT = 8,
    TEXT_AT = 24
};

static const char TEXT[] = "Gr\xc3\xbc\xc3\x9f" "e";

static void first_state(SQLHSTMT in_statement, char* out_state, char* out_message, size_t in_size)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    out_state[0] = '\0';
    out_message[0] = '\0';
    SQLGetDiagRec(SQL_HANDLE_STMT, in_statement, 1, (SQLCHAR*)out_state, &native, (SQLCHAR*)out_message,
                  (SQLSMALLINT)in_size, &length);
}

static void run(SQLHDBC in_dbc, const char* in_sql)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        char state[6];
        char message[512];
        first_state(stmt, state, message, sizeof(message));
        EXPECT(0, "%s: %s %s", in_sql, state, message);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* The application's memory: a short and a text inside guard bytes. */
typedef struct
{
    unsigned char bytes[BUFFER_BYTES];
    SQLINTEGER id;
    SQLLEN textLength;
} Buffers;

static void fill(Buffers* out_buffers, SQLINTEGER in_id, SQLSMALLINT in_short)
{
    memset(out_buffers->bytes, GUARD, sizeof(out_buffers->bytes));
    memcpy(out_buffers->bytes + SHORT_AT, &in_short, sizeof(in_short));
    memcpy(out_buffers->bytes + TEXT_AT, TEXT, sizeof(TEXT));
    out_buffers->id = in_id;
    out_buffers->textLength = SQL_NTS;
}

static void expect_untouched(const Buffers* in_buffers, const Buffers* in_before, const char* in_what)
{
    EXPECT(0 == memcmp(in_buffers->bytes, in_before->bytes, sizeof(in_buffers->bytes)),
           "%s: the bound short, the text or the bytes around them changed", in_what);
    EXPECT(in_buffers->id == in_before->id, "%s: the bound key is now %d", in_what, (int)in_buffers->id);
    EXPECT(in_buffers->textLength == in_before->textLength, "%s: the text's length is now %ld", in_what,
           (long)in_buffers->textLength);
}

/* Executes and answers the rows' columns joined by '|', rows by ';', or the
   SQLSTATE of the failure. */
static void execute(SQLHSTMT in_statement, const char* in_sql, char* out_text, size_t in_size)
{
    out_text[0] = '\0';
    SQLRETURN rc = SQLExecDirect(in_statement, (SQLCHAR*)in_sql, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        char message[512];
        first_state(in_statement, out_text, message, sizeof(message));
        fprintf(stderr, "  %s: %s %s\n", in_sql, out_text, message);
        SQLFreeStmt(in_statement, SQL_CLOSE);
        return;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(in_statement, &columns);
    while ((0 < columns) && SQL_SUCCEEDED(SQLFetch(in_statement)))
    {
        if ('\0' != out_text[0])
        {
            strncat(out_text, ";", in_size - strlen(out_text) - 1);
        }
        for (SQLSMALLINT c = 1; c <= columns; ++c)
        {
            char value[128];
            SQLLEN indicator = 0;
            SQLGetData(in_statement, (SQLUSMALLINT)c, SQL_C_CHAR, value, sizeof(value), &indicator);
            strncat(out_text, (1 == c) ? "" : "|", in_size - strlen(out_text) - 1);
            strncat(out_text, (SQL_NULL_DATA == indicator) ? "NULL" : value, in_size - strlen(out_text) - 1);
        }
    }
    SQLFreeStmt(in_statement, SQL_CLOSE);
}

/* The key, the short and the text bound with SQLSetParam; the text with a
   length of SQL_NTS or none. */
static void set_params(SQLHSTMT in_statement, Buffers* io_buffers, int in_textLength)
{
    SQLRETURN rc = SQLSetParam(in_statement, 1, SQL_C_SLONG, SQL_INTEGER, 0, 0, &io_buffers->id, NULL);
    EXPECT(SQL_SUCCESS == rc, "SQLSetParam of the key: %d", (int)rc);
    rc = SQLSetParam(in_statement, 2, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, io_buffers->bytes + SHORT_AT, NULL);
    EXPECT(SQL_SUCCESS == rc, "SQLSetParam of the short: %d", (int)rc);
    rc = SQLSetParam(in_statement, 3, SQL_C_CHAR, SQL_VARCHAR, 20, 0, io_buffers->bytes + TEXT_AT,
                     in_textLength ? &io_buffers->textLength : NULL);
    EXPECT(SQL_SUCCESS == rc, "SQLSetParam of the text: %d", (int)rc);
}

static void check_mode(SQLHENV in_env, const char* in_connection, int in_mode)
{
    SQLHDBC dbc = odbc_connect_mode(in_env, in_connection, in_mode);
    for (int textLength = 0; textLength < 2; ++textLength)
    {
        const SQLINTEGER id = in_mode * 10 + textLength;
        const SQLSMALLINT value = (SQLSMALLINT)(-12345 + id);
        char what[128];
        char got[512];
        char expected[512];
        snprintf(expected, sizeof(expected), "%d|%s", (int)value, TEXT);

        Buffers buffers;
        fill(&buffers, id, value);
        Buffers before = buffers;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        set_params(stmt, &buffers, textLength);
        snprintf(what, sizeof(what), "mode %d, text %s, INSERT", in_mode, textLength ? "SQL_NTS" : "unmeasured");
        execute(stmt, "INSERT INTO " KEYSPACE ".t (id, s, name) VALUES (?, ?, ?)", got, sizeof(got));
        EXPECT('\0' == got[0], "%s: %s", what, got);
        expect_untouched(&buffers, &before, what);

        /* The same three markers in a query, then the row read back by key
           alone (markers to spare are allowed: they are bound, not used). */
        snprintf(what, sizeof(what), "mode %d, text %s, SELECT", in_mode, textLength ? "SQL_NTS" : "unmeasured");
        execute(stmt, "SELECT s, name FROM " KEYSPACE ".t WHERE id = ? AND s = ? AND name = ?", got,
                sizeof(got));
        EXPECT(0 == strcmp(expected, got), "%s: [%s], not [%s]", what, got, expected);
        expect_untouched(&buffers, &before, what);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

    /* SQLBindParameter with -1 is SQLSetParam's binding; any other negative
       length is refused and leaves the marker unbound. */
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLINTEGER id = in_mode * 10;
    SQLLEN idLength = 0;
    char got[512];
    char message[512];
    SQLRETURN rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id,
                                    SQL_SETPARAM_VALUE_MAX, &idLength);
    EXPECT(SQL_SUCCESS == rc, "mode %d: SQLBindParameter with BufferLength -1: %d", in_mode, (int)rc);
    execute(stmt, "SELECT id FROM " KEYSPACE ".t WHERE id = ?", got, sizeof(got));
    snprintf(message, sizeof(message), "%d", (int)id);
    EXPECT(0 == strcmp(message, got), "mode %d: BufferLength -1: [%s]", in_mode, got);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, -2, &idLength);
    first_state(stmt, got, message, sizeof(message));
    EXPECT((SQL_ERROR == rc) && (0 == strcmp("HY090", got)), "mode %d: BufferLength -2: %d %s", in_mode, (int)rc,
           got);
    execute(stmt, "SELECT id FROM " KEYSPACE ".t WHERE id = ?", got, sizeof(got));
    EXPECT(0 == strcmp("07002", got), "mode %d: after BufferLength -2: [%s]", in_mode, got);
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

    SQLHDBC cql = odbc_connect_mode(env, connection, 1);
    run(cql, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    run(cql, "CREATE KEYSPACE " KEYSPACE " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    run(cql, "CREATE TABLE " KEYSPACE ".t (id int PRIMARY KEY, s smallint, name text)");
    check_mode(env, connection, 0);
    check_mode(env, connection, 2);
    run(cql, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    SQLDisconnect(cql);
    SQLFreeHandle(SQL_HANDLE_DBC, cql);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("SQLSetParam binds a key, a short and a text that an INSERT and a SELECT use\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
