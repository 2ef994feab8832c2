/* Markers under MAX, MIN and scalar sub-queries, in the arms of a UNION and
   in comparisons, through the driver manager in the SQL query mode
   (QueryMode=0) and the default mode (2).  Each statement runs with its
   markers bound as an integer, a double, a decimal (as text and as
   SQL_NUMERIC_STRUCT), a text, a wide text, a date, a timestamp and NULL
   (bound as text and as a date), once prepared and executed and once by
   SQLExecDirect, and answers what the same statement answers with the
   value written as a literal: the same rows, or a refusal of the same
   SQLSTATE.  After each execution every character column is described at
   least as long as the longest value it returned.  A second table checks
   that SQLDescribeParam describes a marker beside a character literal, or
   under a CAST to a character type, as variable-length text no shorter than
   a text column's marker, and one under a CAST to another type as that
   type.  Exit 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

enum
{
    TEXT_MAX = 512,
    ROWS_MAX = 8
};

#define FROM_ROW " FROM quarn_fixture.all_types WHERE id = 1"

typedef enum
{
    B_INTEGER,
    B_DOUBLE,
    B_DECIMAL_TEXT,
    B_NUMERIC_STRUCT,
    B_TEXT,
    B_WIDE_TEXT,
    B_DATE,
    B_TIMESTAMP,
    B_NULL_TEXT,
    B_NULL_DATE,
    BINDINGS
} Binding;

/* The name of each binding and the literal that stands for its value.  The
   date and the timestamp are those of the fixture's row 1, so that a
   comparison with its columns finds it; the text is longer than any literal
   beside it, so that a description cut to the literal's length shows. */
static const char* const BINDING_NAMES[BINDINGS] = {
    "integer", "double", "decimal text", "numeric struct", "text",
    "wide text", "date", "timestamp", "NULL as text", "NULL as date"
};
static const char* const LITERALS[BINDINGS] = {
    "7", "CAST(1.5 AS DOUBLE)", "2.25", "2.25", "'abcdefghijklmn'",
    "'abcdefghijklmn'", "{d '2024-02-29'}", "{ts '2024-02-29 13:45:30.123'}", "NULL", "NULL"
};

static const char* const STATEMENTS[] = {
    "SELECT MAX(?)" FROM_ROW " UNION ALL SELECT c_text" FROM_ROW,
    "SELECT c_text" FROM_ROW " UNION ALL SELECT MIN(?)" FROM_ROW,
    "SELECT COALESCE(MAX(?), 'x')" FROM_ROW " UNION ALL SELECT c_text" FROM_ROW,
    "SELECT (SELECT ?) UNION ALL SELECT c_text" FROM_ROW,
    "SELECT MAX(?)" FROM_ROW " UNION ALL SELECT c_date" FROM_ROW,
    "SELECT (SELECT ?) UNION ALL SELECT c_timestamp" FROM_ROW,
    "SELECT (SELECT MAX(?)" FROM_ROW ") UNION ALL SELECT c_int" FROM_ROW,
    "SELECT id FROM quarn_fixture.all_types WHERE c_timestamp = (SELECT MAX(?)" FROM_ROW ")",
    "SELECT id FROM quarn_fixture.all_types WHERE c_date = (SELECT ?)",
    "SELECT ?" FROM_ROW " UNION SELECT c_int" FROM_ROW " ORDER BY 1",
    "SELECT 2 UNION ALL SELECT ?",
    "SELECT c_int" FROM_ROW " UNION ALL SELECT ?",
    "SELECT ? UNION SELECT ?",
    "SELECT 'foo' UNION ALL SELECT ?",
    "SELECT id, ?" FROM_ROW " UNION ALL SELECT id, c_text" FROM_ROW,
    "SELECT COALESCE(?, 7)",
    "SELECT COALESCE(?, 'x')",
    "SELECT COALESCE(MAX(?), 'x')" FROM_ROW,
};

/* The column size text is bound with: the value's length, as pyodbc binds,
   and for the checks of the descriptions after an execution less than it,
   as an application that binds every text with one size does. */
static SQLULEN g_textColumnSize = 14;

typedef struct
{
    SQLINTEGER integer;
    SQLDOUBLE real;
    SQLCHAR text[32];
    SQL_NUMERIC_STRUCT numeric;
    SQLWCHAR wide[32];
    SQL_DATE_STRUCT date;
    SQL_TIMESTAMP_STRUCT timestamp;
    SQLLEN length;
} Value;

static SQLRETURN bind_value(SQLHSTMT stmt, SQLUSMALLINT number, Binding binding, Value* value)
{
    static const char text[] = "abcdefghijklmn";
    memset(value, 0, sizeof(*value));
    switch (binding)
    {
        case B_INTEGER:
            value->integer = 7;
            value->length = sizeof(value->integer);
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &value->integer, 0,
                                    &value->length);
        case B_DOUBLE:
            value->real = 1.5;
            value->length = sizeof(value->real);
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &value->real, 0,
                                    &value->length);
        case B_DECIMAL_TEXT:
            strcpy((char*)value->text, "2.25");
            value->length = SQL_NTS;
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 3, 2, value->text,
                                    sizeof(value->text), &value->length);
        case B_NUMERIC_STRUCT:
            return odbc_bind_numeric_2_25(stmt, number, &value->numeric, &value->length);
        case B_TEXT:
            strcpy((char*)value->text, text);
            value->length = SQL_NTS;
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, g_textColumnSize, 0,
                                    value->text, sizeof(value->text), &value->length);
        case B_WIDE_TEXT:
            for (size_t i = 0; i < sizeof(text) - 1; ++i)
            {
                value->wide[i] = (SQLWCHAR)text[i];
            }
            value->length = (SQLLEN)((sizeof(text) - 1) * sizeof(SQLWCHAR));
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, g_textColumnSize, 0,
                                    value->wide, sizeof(value->wide), &value->length);
        case B_DATE:
            value->date.year = 2024;
            value->date.month = 2;
            value->date.day = 29;
            value->length = sizeof(value->date);
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &value->date,
                                    0, &value->length);
        case B_TIMESTAMP:
            value->timestamp.year = 2024;
            value->timestamp.month = 2;
            value->timestamp.day = 29;
            value->timestamp.hour = 13;
            value->timestamp.minute = 45;
            value->timestamp.second = 30;
            value->timestamp.fraction = 123000000;
            value->length = sizeof(value->timestamp);
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                    &value->timestamp, 0, &value->length);
        case B_NULL_TEXT:
            value->length = SQL_NULL_DATA;
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, value->text,
                                    sizeof(value->text), &value->length);
        case B_NULL_DATE:
            value->length = SQL_NULL_DATA;
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &value->date,
                                    0, &value->length);
        default:
            return SQL_ERROR;
    }
}

static int compare_texts(const void* in_left, const void* in_right)
{
    return strcmp((const char*)in_left, (const char*)in_right);
}

/* The rows of the statement's result (columns joined by ',', rows sorted and
   joined by ';'), or "ERR:" and the SQLSTATE of the call that failed.  Each
   character column's description after the execution is checked against
   the values it returned. */
static void read_answer(SQLHSTMT stmt, const char* in_what, char* out_answer)
{
    char rows[ROWS_MAX][TEXT_MAX];
    char state[6];
    int count = 0;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    SQLRETURN rc = SQL_SUCCESS;
    while ((count < ROWS_MAX) && SQL_SUCCEEDED(rc = SQLFetch(stmt)))
    {
        rows[count][0] = '\0';
        for (SQLSMALLINT c = 1; (c <= columns) && SQL_SUCCEEDED(rc); ++c)
        {
            char cell[TEXT_MAX];
            SQLLEN length = 0;
            rc = SQLGetData(stmt, (SQLUSMALLINT)c, SQL_C_CHAR, cell, sizeof(cell), &length);
            if (!SQL_SUCCEEDED(rc))
            {
                break;
            }
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLDescribeCol(stmt, (SQLUSMALLINT)c, NULL, 0, NULL, &type, &size, NULL, NULL);
            const int character = (SQL_CHAR == type) || (SQL_VARCHAR == type) || (SQL_WCHAR == type) ||
                                  (SQL_WVARCHAR == type);
            EXPECT(!character || (SQL_NULL_DATA == length) || (strlen(cell) <= size),
                   "%s: column %d described with size %lu returned %zu characters", in_what, (int)c,
                   (unsigned long)size, strlen(cell));
            snprintf(rows[count] + strlen(rows[count]), TEXT_MAX - strlen(rows[count]), "%s%s", (1 == c) ? "" : ",",
                     (SQL_NULL_DATA == length) ? "NULL" : cell);
        }
        ++count;
    }
    if (!SQL_SUCCEEDED(rc) && (SQL_NO_DATA != rc))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        snprintf(out_answer, TEXT_MAX, "ERR:%s", state);
        return;
    }
    qsort(rows, (size_t)count, sizeof(rows[0]), compare_texts);
    out_answer[0] = '\0';
    for (int i = 0; i < count; ++i)
    {
        snprintf(out_answer + strlen(out_answer), TEXT_MAX - strlen(out_answer), "%s%s", (0 == i) ? "" : ";",
                 rows[i]);
    }
}

static void close_statement(SQLHSTMT stmt)
{
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

/* The statement with each marker replaced by the literal. */
static void literal_form(const char* in_sql, const char* in_literal, char* out_sql, size_t in_size)
{
    size_t used = 0;
    for (const char* c = in_sql; ('\0' != *c) && (used + 1 < in_size); ++c)
    {
        if ('?' == *c)
        {
            used += (size_t)snprintf(out_sql + used, in_size - used, "%s", in_literal);
        }
        else
        {
            out_sql[used++] = *c;
        }
    }
    out_sql[(used < in_size) ? used : in_size - 1] = '\0';
}

/* One execution of the statement with every marker bound alike: prepared
   and executed, or executed directly. */
static void run_marked(SQLHSTMT stmt, const char* in_sql, Binding binding, int in_direct, const char* in_what,
                       char* out_answer)
{
    Value values[2];
    char state[6];
    SQLSMALLINT markers = 0;
    for (const char* c = in_sql; '\0' != *c; ++c)
    {
        markers += ('?' == *c) ? 1 : 0;
    }
    SQLRETURN rc = SQL_SUCCESS;
    for (SQLSMALLINT i = 0; (i < markers) && (i < 2) && SQL_SUCCEEDED(rc); ++i)
    {
        rc = bind_value(stmt, (SQLUSMALLINT)(i + 1), binding, &values[i]);
    }
    if (SQL_SUCCEEDED(rc))
    {
        rc = in_direct ? SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS) : SQLPrepare(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    }
    if (SQL_SUCCEEDED(rc) && !in_direct)
    {
        rc = SQLExecute(stmt);
    }
    if (SQL_SUCCEEDED(rc))
    {
        read_answer(stmt, in_what, out_answer);
    }
    else
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        snprintf(out_answer, TEXT_MAX, "ERR:%s", state);
    }
    close_statement(stmt);
}

static void check_statement(SQLHSTMT stmt, int mode, const char* in_sql)
{
    for (int b = 0; b < BINDINGS; ++b)
    {
        char literal[1024];
        char expected[TEXT_MAX];
        char what[1400];
        literal_form(in_sql, LITERALS[b], literal, sizeof(literal));
        snprintf(what, sizeof(what), "mode %d: %s", mode, literal);
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)literal, SQL_NTS)))
        {
            read_answer(stmt, what, expected);
        }
        else
        {
            char state[6];
            odbc_first_state(SQL_HANDLE_STMT, stmt, state);
            snprintf(expected, sizeof(expected), "ERR:%s", state);
        }
        close_statement(stmt);
        for (int direct = 0; direct < 2; ++direct)
        {
            char answer[TEXT_MAX];
            snprintf(what, sizeof(what), "mode %d: %s bound as %s (%s)", mode, in_sql, BINDING_NAMES[b],
                     direct ? "SQLExecDirect" : "SQLPrepare, SQLExecute");
            run_marked(stmt, in_sql, (Binding)b, direct, what, answer);
            /* Text where the statement computes with a number is read as the
               number it writes, and this text writes none: 22018 where the
               character literal's types do not combine. */
            const int text = (B_TEXT == b) || (B_WIDE_TEXT == b);
            const int not_a_number =
                text && (0 == strcmp(expected, "ERR:42000")) && (0 == strcmp(answer, "ERR:22018"));
            EXPECT(not_a_number || (0 == strcmp(answer, expected)), "%s: [%s], the literal [%s]", what, answer,
                   expected);
        }
    }
}

/* Text bound with a column size shorter than the value, where a marker of
   a character type takes it whole: the result column is described at least
   as long as the value after the execution (read_answer checks it). */
static const char* const WIDENED[] = {
    "SELECT 'foo' UNION ALL SELECT ?",
    "SELECT COALESCE(?, 'x')",
    "SELECT COALESCE(MAX(?), 'x')" FROM_ROW,
    "SELECT c_text" FROM_ROW " UNION ALL SELECT ?",
};

static void check_widened(SQLHSTMT stmt, int mode)
{
    g_textColumnSize = 3;
    for (size_t i = 0; i < sizeof(WIDENED) / sizeof(WIDENED[0]); ++i)
    {
        for (int b = B_TEXT; b <= B_WIDE_TEXT; ++b)
        {
            for (int direct = 0; direct < 2; ++direct)
            {
                char answer[TEXT_MAX];
                char what[1024];
                snprintf(what, sizeof(what), "mode %d: %s bound as %s of column size 3 (%s)", mode, WIDENED[i],
                         BINDING_NAMES[b], direct ? "SQLExecDirect" : "SQLPrepare, SQLExecute");
                run_marked(stmt, WIDENED[i], (Binding)b, direct, what, answer);
                EXPECT(NULL != strstr(answer, "abcdefghijklmn"), "%s: [%s]", what, answer);
            }
        }
    }
    g_textColumnSize = 14;
}

/* Statements whose marker meets a character literal or a CAST to text:
   described as variable-length text, no shorter than a text column's. */
static const char* const TEXT_DESCRIBED[] = {
    "SELECT id FROM quarn_fixture.all_types WHERE c_text IN (?, 'row1')",
    "SELECT COALESCE(?, 'x')",
    "SELECT 'x' || ?",
    "INSERT INTO quarn_fixture.all_types (id, c_text) SELECT 9, COALESCE(?, 'dflt')",
    "SELECT CAST(? AS VARCHAR(20))",
    "SELECT 'foo' UNION ALL SELECT ?",
    "SELECT CASE WHEN id = 1 THEN ? ELSE 'no' END FROM quarn_fixture.all_types",
    "SELECT COALESCE(MAX(?), 'x') FROM quarn_fixture.all_types",
};

/* A marker under a CAST to another type is described as that type. */
static const struct
{
    const char* sql;
    SQLSMALLINT type;
    SQLULEN size;
    SQLSMALLINT digits;
} CAST_DESCRIBED[] = {
    { "SELECT CAST(? AS INTEGER)", SQL_INTEGER, 10, 0 },
    { "SELECT CAST(? AS DECIMAL(10,3))", SQL_DECIMAL, 10, 3 },
    { "SELECT CAST(? AS DATE)", SQL_TYPE_DATE, 10, 0 },
    { "SELECT {fn CONVERT(?, SQL_INTEGER)}", SQL_INTEGER, 10, 0 },
};

static int describe(SQLHSTMT stmt, const char* in_sql, SQLSMALLINT* out_type, SQLULEN* out_size, SQLSMALLINT* out_digits)
{
    SQLSMALLINT nullable = 0;
    const int ok = SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)in_sql, SQL_NTS)) &&
                   SQL_SUCCEEDED(SQLDescribeParam(stmt, 1, out_type, out_size, out_digits, &nullable));
    if (!ok)
    {
        char state[6];
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        EXPECT(0, "%s: not described (%s)", in_sql, state);
    }
    close_statement(stmt);
    return ok;
}

static void check_descriptions(SQLHSTMT stmt, int mode)
{
    SQLSMALLINT type = 0;
    SQLSMALLINT digits = 0;
    SQLULEN textColumn = 0;
    if (!describe(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_text = ?", &type, &textColumn, &digits))
    {
        return;
    }
    for (size_t i = 0; i < sizeof(TEXT_DESCRIBED) / sizeof(TEXT_DESCRIBED[0]); ++i)
    {
        SQLULEN size = 0;
        if (describe(stmt, TEXT_DESCRIBED[i], &type, &size, &digits))
        {
            EXPECT(((SQL_VARCHAR == type) || (SQL_WVARCHAR == type) || (SQL_LONGVARCHAR == type) ||
                    (SQL_WLONGVARCHAR == type)) &&
                       (size >= textColumn),
                   "mode %d: %s: described as type %d of size %lu, a text column's marker %lu", mode,
                   TEXT_DESCRIBED[i], (int)type, (unsigned long)size, (unsigned long)textColumn);
        }
    }
    for (size_t i = 0; i < sizeof(CAST_DESCRIBED) / sizeof(CAST_DESCRIBED[0]); ++i)
    {
        SQLULEN size = 0;
        if (describe(stmt, CAST_DESCRIBED[i].sql, &type, &size, &digits))
        {
            EXPECT((CAST_DESCRIBED[i].type == type) && (CAST_DESCRIBED[i].size == size) &&
                       (CAST_DESCRIBED[i].digits == digits),
                   "mode %d: %s: described as type %d (%lu, %d)", mode, CAST_DESCRIBED[i].sql, (int)type,
                   (unsigned long)size, (int)digits);
        }
    }
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    const int modes[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        SQLHDBC dbc = odbc_connect_mode(env, connection, modes[m]);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        for (size_t i = 0; i < sizeof(STATEMENTS) / sizeof(STATEMENTS[0]); ++i)
        {
            check_statement(stmt, modes[m], STATEMENTS[i]);
        }
        check_widened(stmt, modes[m]);
        check_descriptions(stmt, modes[m]);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("every marker under an aggregate, a sub-query or a UNION answers as its literal\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
