/* Values read into buffers of their own shape through the driver manager,
   in the SQL query mode (QueryMode=0) and the default mode (2), over the
   fixture keyspaces:

   - an exact zero read as SQL_C_NUMERIC has sign 1, whatever negative value
     it was worked out from (ROUND(-0.4, 0), -0.0, 0 * -1.5, a CAST, CEILING
     of a negative half, the negation of a zero column);
   - UCASE, LCASE, UPPER and LOWER of a column's text longer than 16 bytes,
     bound as SQL_C_CHAR into a shorter buffer with a rowset of one row,
     answer 01004 with the value's start and its whole length;
   - an empty text a function makes fits a 1-byte SQL_C_CHAR buffer and a
     2-byte SQL_C_WCHAR buffer with its terminator, SQL_SUCCESS;
   - a CAST of a value that is not text (a blob, an inet) to a shorter
     character type fails 22001, of text cuts it; a length of 0 is refused
     when the statement is prepared; WVARCHAR names the wide type;
   - a marker of a numeric function bound once as text and executed with a
     new value each time answers each value's own number, as the literal of
     its digits and exponent does (never the digits of an earlier value).

   Exit 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

static const char* const ZEROS[] = {
    "SELECT {fn ROUND(-0.4, 0)}",
    "SELECT -0.0",
    "SELECT 0 * -1.5",
    "SELECT CAST(-0.4 AS DECIMAL(5,0))",
    "SELECT {fn CEILING(-0.5)}",
    "SELECT -c_decimal FROM quarn_fixture.all_types WHERE id = 4",
};

static const char* const CASE_MAPS[][2] = {
    { "UCASE", "GRACE@E" },
    { "LCASE", "grace@e" },
    { "UPPER", "GRACE@E" },
    { "LOWER", "grace@e" },
};

static const char* const EMPTY_TEXTS[] = {
    "SELECT {fn LTRIM('')}",
    "SELECT {fn UCASE('')}",
    "SELECT {fn SUBSTRING('abc', 5, 1)}",
    "SELECT {fn CONCAT('', '')}",
};

static SQLHSTMT run(SQLHDBC in_dbc, const char* in_sql, SQLRETURN* out_rc, char* out_state)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    *out_rc = SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    odbc_first_state(SQL_HANDLE_STMT, stmt, out_state);
    return stmt;
}

static void check_zeros(SQLHDBC in_dbc, int in_mode)
{
    for (size_t i = 0; i < sizeof(ZEROS) / sizeof(ZEROS[0]); ++i)
    {
        char state[6];
        SQLRETURN rc = SQL_ERROR;
        SQLHSTMT stmt = run(in_dbc, ZEROS[i], &rc, state);
        SQL_NUMERIC_STRUCT value;
        memset(&value, 0x5A, sizeof(value));
        SQLLEN indicator = 0;
        SQLBindCol(stmt, 1, SQL_C_NUMERIC, &value, sizeof(value), &indicator);
        EXPECT(SQL_SUCCEEDED(rc), "mode %d: %s: execution %d %s", in_mode, ZEROS[i], (int)rc, state);
        rc = SQLFetch(stmt);
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        int zero = 1;
        for (size_t b = 0; b < sizeof(value.val); ++b)
        {
            zero = zero && (0 == value.val[b]);
        }
        EXPECT(SQL_SUCCEEDED(rc) && zero && (1 == value.sign), "mode %d: %s: fetch %d %s, sign %d, zero %d", in_mode,
               ZEROS[i], (int)rc, state, (int)value.sign, zero);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

static void check_case_maps(SQLHDBC in_dbc, int in_mode)
{
    for (size_t i = 0; i < sizeof(CASE_MAPS) / sizeof(CASE_MAPS[0]); ++i)
    {
        char sql[256];
        snprintf(sql, sizeof(sql), "SELECT {fn %s(email)} FROM quarn_demo.customers WHERE customer_id = 3",
                 CASE_MAPS[i][0]);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
        char buffer[8];
        memset(buffer, 0x5A, sizeof(buffer));
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
        EXPECT(SQL_SUCCEEDED(rc), "mode %d: %s: execution %d", in_mode, sql, (int)rc);
        SQLBindCol(stmt, 1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
        rc = SQLFetch(stmt);
        char state[6];
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        EXPECT((SQL_SUCCESS_WITH_INFO == rc) && (0 == strcmp(state, "01004")) &&
                   (0 == memcmp(buffer, CASE_MAPS[i][1], sizeof(buffer))) && (17 == indicator),
               "mode %d: %s: fetch %d %s, '%.7s', length %ld", in_mode, sql, (int)rc, state, buffer, (long)indicator);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

static void check_empty_texts(SQLHDBC in_dbc, int in_mode)
{
    for (size_t i = 0; i < sizeof(EMPTY_TEXTS) / sizeof(EMPTY_TEXTS[0]); ++i)
    {
        for (int wide = 0; wide < 2; ++wide)
        {
            char state[6];
            SQLRETURN rc = SQL_ERROR;
            SQLHSTMT stmt = run(in_dbc, EMPTY_TEXTS[i], &rc, state);
            unsigned char buffer[4];
            memset(buffer, 0x5A, sizeof(buffer));
            SQLLEN indicator = 77;
            const SQLLEN size = wide ? 2 : 1;
            SQLBindCol(stmt, 1, wide ? SQL_C_WCHAR : SQL_C_CHAR, buffer, size, &indicator);
            rc = SQLFetch(stmt);
            odbc_first_state(SQL_HANDLE_STMT, stmt, state);
            EXPECT((SQL_SUCCESS == rc) && (0 == indicator) && (0 == buffer[0]) && (!wide || (0 == buffer[1])) &&
                       (0x5A == buffer[size]),
                   "mode %d: %s into %ld %s bytes: fetch %d %s, length %ld, bytes %02x %02x %02x", in_mode,
                   EMPTY_TEXTS[i], (long)size, wide ? "wide" : "narrow", (int)rc, state, (long)indicator, buffer[0],
                   buffer[1], buffer[2]);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
    }
}

/* The statement's refusal at its execution or its fetch, or the text of
   its one cell. */
static void answer_of(SQLHDBC in_dbc, const char* in_sql, char* out_answer, size_t in_size)
{
    char state[6];
    SQLRETURN rc = SQL_ERROR;
    SQLHSTMT stmt = run(in_dbc, in_sql, &rc, state);
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLFetch(stmt);
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    }
    char text[64] = "";
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof(text), &indicator);
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    }
    if (SQL_SUCCEEDED(rc))
    {
        snprintf(out_answer, in_size, "%s", text);
    }
    else
    {
        snprintf(out_answer, in_size, "ERR:%s", state);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

static void check_casts(SQLHDBC in_dbc, int in_mode)
{
    static const char* const CASES[][2] = {
        { "SELECT CAST(c_blob AS VARCHAR(5)) FROM quarn_fixture.all_types WHERE id = 1", "ERR:22001" },
        { "SELECT CAST(c_inet AS CHAR(5)) FROM quarn_fixture.all_types WHERE id = 1", "ERR:22001" },
        { "SELECT CAST(c_blob AS VARCHAR(8)) FROM quarn_fixture.all_types WHERE id = 1", "CAFEBABE" },
        { "SELECT CAST(c_inet AS VARCHAR(12)) FROM quarn_fixture.all_types WHERE id = 1", "192.168.10.1" },
        { "SELECT CAST(c_varchar AS VARCHAR(7)) FROM quarn_fixture.all_types WHERE id = 1", "varchar" },
        { "SELECT CAST(c_varchar AS VARCHAR(0)) FROM quarn_fixture.all_types WHERE id = 1", "ERR:42000" },
        { "SELECT CAST('abc' AS WVARCHAR(2))", "ab" },
    };
    for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); ++i)
    {
        char answer[96];
        answer_of(in_dbc, CASES[i][0], answer, sizeof(answer));
        EXPECT(0 == strcmp(answer, CASES[i][1]), "mode %d: %s: '%s', not '%s'", in_mode, CASES[i][0], answer,
               CASES[i][1]);
    }
}

static void check_new_values(SQLHDBC in_dbc, int in_mode)
{
    static const char* const VALUES[][2] = {
        { "0.5", ".5" },
        { "0.000000000015", ".000000000015" },
        { "1e30", "1000000000000000000000000000000" },
        { "-7.25", "7.25" },
        { "Infinity", "ERR:22018" },
        { "2", "2" },
    };
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)"SELECT {fn ABS(?)}", SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "mode %d: prepare ABS(?): %d", in_mode, (int)rc);
    char value[64];
    SQLLEN length = SQL_NTS;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, value, sizeof(value), &length);
    for (size_t i = 0; i < sizeof(VALUES) / sizeof(VALUES[0]); ++i)
    {
        snprintf(value, sizeof(value), "%s", VALUES[i][0]);
        char state[6] = "";
        char answer[96] = "";
        rc = SQLExecute(stmt);
        if (SQL_SUCCEEDED(rc))
        {
            rc = SQLFetch(stmt);
        }
        SQLLEN indicator = 0;
        if (SQL_SUCCEEDED(rc))
        {
            rc = SQLGetData(stmt, 1, SQL_C_CHAR, answer, sizeof(answer), &indicator);
        }
        if (!SQL_SUCCEEDED(rc))
        {
            odbc_first_state(SQL_HANDLE_STMT, stmt, state);
            snprintf(answer, sizeof(answer), "ERR:%s", state);
        }
        SQLCloseCursor(stmt);
        EXPECT(0 == strcmp(answer, VALUES[i][1]), "mode %d: ABS(?) executed again with '%s': '%s', not '%s'", in_mode,
               VALUES[i][0], answer, VALUES[i][1]);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = odbc_environment_3();
    const int modes[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        SQLHDBC dbc = odbc_connect_mode(env, connection, modes[m]);
        check_zeros(dbc, modes[m]);
        check_case_maps(dbc, modes[m]);
        check_empty_texts(dbc, modes[m]);
        check_casts(dbc, modes[m]);
        check_new_values(dbc, modes[m]);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("zeros, case maps, empty texts, casts and new text values answer as they should, in modes 0 and 2\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
