/* Doubles and reals read as text through the driver manager read back as
   the same value, bit for bit: rows written through CQL hold a table of
   edge values (the extremes, subnormals, 2^53 and its neighbours, values of
   17 and 9 significant digits, 0.1 and 0.30000000000000004), each read

   - with SQLGetData as SQL_C_CHAR and SQL_C_WCHAR, and bound as SQL_C_CHAR;
   - as CAST(... AS VARCHAR(40)) and {fn CONVERT(..., SQL_VARCHAR)};
   - written as a SQL_C_DOUBLE or SQL_C_FLOAT parameter into a text column
     and read back through CQL;

   and every text no longer than the column's described display size, nor
   than the described column size of the character expressions.

   Argument: the connection string (without QueryMode).  Exit 0, 1 when an
   expectation fails, 77 when no node answers. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

#define KEYSPACE "quarn_float_text"

/* The index of a value is also its row id in table t, and main, check_column, check_expressions
   and check_parameters all rely on that. 4.9406564584124654e-324 is the smallest subnormal and
   2.2250738585072009e-308 the largest, one step below DBL_MIN. */
static const double DOUBLES[] = {
    DBL_MAX, -DBL_MAX, DBL_MIN, 4.9406564584124654e-324, 2.2250738585072009e-308, -1.5e-310,
    9007199254740991.0, 9007199254740992.0, 9007199254740994.0, -9007199254740993.0 /* rounds to 2^53 */,
    0.1, 0.30000000000000004, 1.5e-15, 1.0 / 3.0, 123456789.12345679, 2147483647.5, 2147483648.0,
    1.2345678901234567e-5, -9.8765432109876543e+100, 1e15, 1e16, 0.0, 1e-15, 9.9999999999999998e-16,
};

/* Indexed by row id like DOUBLES. 16777216 is 2^24, from where neighbouring floats lie 2 apart, so
   the next entry is 16777218; 3.40282326e+38f is the float just below FLT_MAX. */
static const float REALS[] = {
    FLT_MAX, -FLT_MAX, FLT_MIN, 1.40129846e-45f, 1.17549421e-38f, 16777216.0f, 16777218.0f, 0.1f, 1.5e-7f,
    0.000123456f, 3.40282326e+38f, 1.0f / 3.0f, 2147483648.0f, 1.23456791e+20f, -7.0f,
};

/* 24 doubles and 15 reals, counted from the tables so that a new value is tested without another
   edit. The cast to int keeps comparisons with the signed loop counters signed. */
#define ROWS ((int)(sizeof(DOUBLES) / sizeof(DOUBLES[0])))
#define REAL_ROWS ((int)(sizeof(REALS) / sizeof(REALS[0])))

/* Whether the text reads back as the value, bit for bit. */
static void expect_double(const char* in_text, double in_value, const char* in_how)
{
    char* end = NULL;
    const double back = strtod(in_text, &end);
    /* strtod gives 0 for an empty text, which would pass for the row holding 0.0 if end were not
       compared with the start. The test of *end refuses trailing characters, and memcmp tells -0.0
       from 0.0, which == does not. */
    EXPECT((end != in_text) && ('\0' == *end) && (0 == memcmp(&back, &in_value, sizeof(double))),
           "%s: %.17g read as '%s'", in_how, in_value, in_text);
}

static void expect_real(const char* in_text, float in_value, const char* in_how)
{
    char* end = NULL;
    /* strtof rounds the decimal text once, straight to float; going through strtod and a cast
       could round twice and land on a neighbour. */
    const float back = strtof(in_text, &end);
    EXPECT((end != in_text) && ('\0' == *end) && (0 == memcmp(&back, &in_value, sizeof(float))),
           "%s: %.9g read as '%s'", in_how, (double)in_value, in_text);
}

/* The value a text column or expression of a statement gives, by
   SQLGetData as SQL_C_CHAR (and the column's described sizes). */
static void text_of(SQLHDBC in_dbc, const char* in_sql, char* out_text, SQLLEN* out_displaySize,
                    SQLULEN* out_columnSize)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    /* Callers pass an uninitialised buffer, so it is terminated here for the strlen and the
       comparisons that follow even when no row is read. */
    out_text[0] = '\0';
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "%s: %d", in_sql, (int)rc);
    SQLColAttribute(stmt, 1, SQL_DESC_DISPLAY_SIZE, NULL, 0, NULL, out_displaySize);
    SQLSMALLINT type = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLDescribeCol(stmt, 1, NULL, 0, NULL, &type, out_columnSize, &digits, &nullable);
    rc = SQLFetch(stmt);
    /* A missing row answers SQL_NO_DATA and fails here. */
    EXPECT(SQL_SUCCESS == rc, "%s: fetch %d", in_sql, (int)rc);
    SQLLEN length = 0;
    /* The size is fixed at 64, so every caller must pass a buffer of at least 64 bytes. A longer
       text would be cut and answer SQL_SUCCESS_WITH_INFO, which the exact comparison with
       SQL_SUCCESS below refuses. */
    rc = SQLGetData(stmt, 1, SQL_C_CHAR, out_text, 64, &length);
    EXPECT(SQL_SUCCESS == rc, "%s: SQLGetData %d", in_sql, (int)rc);
    /* The length counts bytes without the terminator. A null column gives SQL_NULL_DATA, a
       negative length, and fails here too. */
    EXPECT(length == (SQLLEN)strlen(out_text), "%s: length %ld for '%s'", in_sql, (long)length, out_text);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* Each column read as SQL_C_CHAR, SQL_C_WCHAR and bound SQL_C_CHAR. */
static void check_column(SQLHDBC in_dbc, const char* in_column, int in_real)
{
    const int rows = in_real ? REAL_ROWS : ROWS;
    for (int id = 0; id < rows; ++id)
    {
        char sql[160];
        /* The column is selected three times so that each way of reading has a column of its own:
           a second SQLGetData on a column already read to its end would answer SQL_NO_DATA. */
        snprintf(sql, sizeof(sql), "SELECT %s, %s, %s FROM " KEYSPACE ".t WHERE id = %d", in_column, in_column,
                 in_column, id);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
        char bound[64] = "";
        SQLLEN boundLength = 0;
        /* Bound before the fetch, which fills the buffer. Columns 1 and 2 are then read with
           SQLGetData although they lie before a bound column, which a driver has to support
           (SQL_GD_ANY_COLUMN). */
        SQLBindCol(stmt, 3, SQL_C_CHAR, bound, sizeof(bound), &boundLength);
        EXPECT(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS)), "%s", sql);
        /* Starts at 0, so a display size that is never set fails the length check below for any
           text that is not empty. */
        SQLLEN display = 0;
        SQLColAttribute(stmt, 1, SQL_DESC_DISPLAY_SIZE, NULL, 0, NULL, &display);
        EXPECT(SQL_SUCCESS == SQLFetch(stmt), "%s: fetch", sql);
        char text[64] = "";
        SQLLEN length = 0;
        EXPECT(SQL_SUCCESS == SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof(text), &length), "%s: SQLGetData", sql);
        EXPECT((length == (SQLLEN)strlen(text)) && (length <= display), "%s: '%s' length %ld, display size %ld", sql,
               text, (long)length, (long)display);
        SQLWCHAR wide[64];
        SQLLEN wideLength = 0;
        char narrowed[64] = "";
        EXPECT(SQL_SUCCESS == SQLGetData(stmt, 2, SQL_C_WCHAR, wide, sizeof(wide), &wideLength),
               "%s: SQLGetData wide", sql);
        /* wideLength is in bytes: with a two-byte SQLWCHAR, "0.1" gives 6 bytes and 3 units.
           Stopping at 63 leaves the last zero of narrowed in place as its terminator. */
        for (SQLLEN i = 0; (i < wideLength / (SQLLEN)sizeof(SQLWCHAR)) && (i < 63); ++i)
        {
            narrowed[i] = (char)wide[i];
        }
        EXPECT(0 == strcmp(text, narrowed), "%s: wide '%s', narrow '%s'", sql, narrowed, text);
        EXPECT(0 == strcmp(text, bound), "%s: bound '%s', read '%s'", sql, bound, text);
        if (in_real)
        {
            expect_real(text, REALS[id], "SQLGetData");
        }
        else
        {
            expect_double(text, DOUBLES[id], "SQLGetData");
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

/* The character expressions over the column. */
static void check_expressions(SQLHDBC in_dbc, const char* in_column, int in_real)
{
    const int rows = in_real ? REAL_ROWS : ROWS;
    /* Shape 0 is the CAST, shape 1 the CONVERT escape; the expression text also names the failing
       shape in the messages. */
    for (int shape = 0; shape < 2; ++shape)
    {
        char expression[80];
        if (shape == 0)
        {
            snprintf(expression, sizeof(expression), "CAST(%s AS VARCHAR(40))", in_column);
        }
        else
        {
            snprintf(expression, sizeof(expression), "{fn CONVERT(%s, SQL_VARCHAR)}", in_column);
        }
        for (int id = 0; id < rows; ++id)
        {
            char sql[200];
            snprintf(sql, sizeof(sql), "SELECT %s FROM " KEYSPACE ".t WHERE id = %d", expression, id);
            char text[64];
            SQLLEN display = 0;
            SQLULEN size = 0;
            text_of(in_dbc, sql, text, &display, &size);
            EXPECT(strlen(text) <= size, "%s: '%s' longer than its column size %lu", sql, text, (unsigned long)size);
            if (in_real)
            {
                expect_real(text, REALS[id], expression);
            }
            else
            {
                expect_double(text, DOUBLES[id], expression);
            }
        }
    }
}

/* A double or float parameter written into a text column keeps its value. */
static void check_parameters(SQLHDBC in_sql, SQLHDBC in_cql)
{
    /* in_sql is a connection here, not a statement text as in text_of. The rows are written
       through it and read back through in_cql. */
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_sql, &stmt);
    EXPECT(SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)"INSERT INTO " KEYSPACE ".w (id, s) VALUES (?, ?)", SQL_NTS)),
           "prepare the text write");
    /* SQLBindParameter keeps the addresses of these variables and each SQLExecute reads their
       current values, so they must outlive the loop, and assigning id is enough to change the
       first parameter. */
    SQLINTEGER id = 0;
    double d = 0;
    float f = 0;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, NULL);
    for (int i = 0; i < ROWS + REAL_ROWS; ++i)
    {
        id = i;
        /* Ids 0 to 23 take the doubles and 24 to 38 the reals, so id 24 holds REALS[0]. Binding
           parameter 2 again replaces its earlier binding, and the one prepared statement goes from
           double to float at id 24. */
        if (i < ROWS)
        {
            d = DOUBLES[i];
            SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_VARCHAR, 40, 0, &d, 0, NULL);
        }
        else
        {
            f = REALS[i - ROWS];
            SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_FLOAT, SQL_VARCHAR, 40, 0, &f, 0, NULL);
        }
        const SQLRETURN rc = SQLExecute(stmt);
        char state[6] = "";
        /* Read straight after the execute, since the next call on the statement discards its
           diagnostics. */
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        EXPECT(SQL_SUCCESS == rc, "write %d: %d %s", i, (int)rc, state);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    for (int i = 0; i < ROWS + REAL_ROWS; ++i)
    {
        char sql[120];
        snprintf(sql, sizeof(sql), "SELECT s FROM " KEYSPACE ".w WHERE id = %d", i);
        char text[64];
        SQLLEN display = 0;
        SQLULEN size = 0;
        text_of(in_cql, sql, text, &display, &size);
        if (i < ROWS)
        {
            expect_double(text, DOUBLES[i], "double parameter into text");
        }
        else
        {
            expect_real(text, REALS[i - ROWS], "float parameter into text");
        }
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <connection string>\n", argv[0]);
        return 2;
    }
    SQLHENV env = odbc_environment_3();
    SQLHDBC cql = odbc_connect_mode(env, argv[1], 1);
    odbc_fresh_keyspace(cql, KEYSPACE);
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".t (id int PRIMARY KEY, d double, f float)");
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".w (id int PRIMARY KEY, s text)");
    /* Runs to the end of the longer table. Ids 0 to 14 get both columns; ids 15 to 23 get only d,
       and their null f is never read because the checks of f stop at REAL_ROWS. */
    for (int id = 0; id < ROWS || id < REAL_ROWS; ++id)
    {
        char sql[200];
        if (id < REAL_ROWS)
        {
            /* 17 significant digits identify any double and 9 any float, so the literals lose
               nothing on the way in. The 0.0 only fills d if REALS ever outgrows DOUBLES. */
            snprintf(sql, sizeof(sql), "INSERT INTO " KEYSPACE ".t (id, d, f) VALUES (%d, %.17g, %.9g)", id,
                     (id < ROWS) ? DOUBLES[id] : 0.0, (double)REALS[id]);
        }
        else
        {
            snprintf(sql, sizeof(sql), "INSERT INTO " KEYSPACE ".t (id, d) VALUES (%d, %.17g)", id, DOUBLES[id]);
        }
        odbc_run(cql, sql);
    }
    /* Visits modes 0 and 2; mode 1 is the one the cql connection uses to write the rows. The
       character expressions and the parameter writes run under mode 0 alone. */
    for (int mode = 0; mode <= 2; mode += 2)
    {
        SQLHDBC dbc = odbc_connect_mode(env, argv[1], mode);
        check_column(dbc, "d", 0);
        check_column(dbc, "f", 1);
        if (0 == mode)
        {
            check_expressions(dbc, "d", 0);
            check_expressions(dbc, "f", 1);
            check_parameters(dbc, cql);
        }
        /* The connection must be closed first: SQLFreeHandle refuses a handle that is still
           connected. */
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    return odbc_finish(env, cql, KEYSPACE, "doubles and reals read back as themselves");
}
