/* Doubles, reals and intervals read through the driver manager as text into
   buffers too short for them, and intervals read into SQL_INTERVAL_STRUCT,
   in the SQL query mode (QueryMode=0) and the default mode (2):

   - each value read with SQLGetData and with SQLBindCol as SQL_C_CHAR and
     SQL_C_WCHAR into every buffer from 1 byte to a byte past its whole text
     and terminator: a short buffer loses only fraction digits (of the
     mantissa, the exponent kept whole: 1e-020 for 1.5e-020), with 01004 and
     the whole text's length; where the digits before the point, the
     exponent or an interval's whole fields do not fit, 22003; never a byte
     past the buffer;
   - an interval's fraction in SQL_C_INTERVAL_SECOND is in the seconds
     precision of the application's descriptor (6 for SQLGetData and by
     default for SQLBindCol, the ARD's SQL_DESC_PRECISION when it is set),
     whatever the column's, with 01S07 where digits are cut.

   Exit 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

/* How a text reads into buffers too short for it. A step holds from its
   room (the characters before the terminator) up to the next step's room;
   the first starts at room 0. */
enum cut_kind
{
    REFUSED,  /* 22003 */
    PREFIX,   /* the first room characters of the whole text, 01004 */
    MANTISSA, /* the exponent kept after the mantissa's first characters, a
                 point left last dropped, 01004 */
    TEXT,     /* the step's text, 01004 */
    WHOLE     /* the whole text, SQL_SUCCESS */
};

struct cut_step
{
    int room;
    enum cut_kind kind;
    const char* text;
};

struct cut_case
{
    const char* sql;
    const char* whole;
    struct cut_step steps[6];
    int count;
};

static const struct cut_case CASES[] = {
    { "SELECT CAST(1.5E-20 AS DOUBLE)", "1.5e-020", { { 0, REFUSED, NULL }, { 6, TEXT, "1e-020" }, { 8, WHOLE, NULL } }, 3 },
    { "SELECT CAST(-1.5E-20 AS DOUBLE)",
      "-1.5e-020",
      { { 0, REFUSED, NULL }, { 7, TEXT, "-1e-020" }, { 9, WHOLE, NULL } },
      3 },
    { "SELECT CAST(9007199254740992 AS DOUBLE)",
      "9.007199254740992e+015",
      { { 0, REFUSED, NULL }, { 6, TEXT, "9e+015" }, { 8, MANTISSA, NULL }, { 22, WHOLE, NULL } },
      4 },
    { "SELECT CAST(-1.23456789012345E-100 AS DOUBLE)",
      "-1.23456789012345e-100",
      { { 0, REFUSED, NULL }, { 7, TEXT, "-1e-100" }, { 9, MANTISSA, NULL }, { 15, TEXT, "-1.2345678e-100" },
        { 16, MANTISSA, NULL }, { 22, WHOLE, NULL } },
      6 },
    { "SELECT CAST(123.456 AS DOUBLE)", "123.456", { { 0, REFUSED, NULL }, { 3, PREFIX, NULL }, { 7, WHOLE, NULL } }, 3 },
    { "SELECT CAST(-2.5E-10 AS DOUBLE)",
      "-0.00000000025",
      { { 0, REFUSED, NULL }, { 2, PREFIX, NULL }, { 14, WHOLE, NULL } },
      3 },
    /* Columns: the smallest double and real a node holds, the lowest double. */
    { "SELECT d FROM quarn_fixture.floats WHERE id = 5",
      "5e-324",
      { { 0, REFUSED, NULL }, { 6, WHOLE, NULL } },
      2 },
    { "SELECT f FROM quarn_fixture.floats WHERE id = 5",
      "1e-045",
      { { 0, REFUSED, NULL }, { 6, WHOLE, NULL } },
      2 },
    { "SELECT c_double FROM quarn_fixture.all_types WHERE id = 2",
      "-1.7976931348623157e+308",
      { { 0, REFUSED, NULL }, { 7, TEXT, "-1e+308" }, { 9, MANTISSA, NULL }, { 24, WHOLE, NULL } },
      4 },
    { "SELECT CAST(2.5E-30 AS REAL)", "2.5e-030", { { 0, REFUSED, NULL }, { 6, TEXT, "2e-030" }, { 8, WHOLE, NULL } }, 3 },
    { "SELECT CAST(-2.5E-10 AS REAL)",
      "-2.5e-010",
      { { 0, REFUSED, NULL }, { 7, TEXT, "-2e-010" }, { 9, WHOLE, NULL } },
      3 },
    { "SELECT CAST(1.17549435E-38 AS REAL)",
      "1.1754944e-038",
      { { 0, REFUSED, NULL }, { 6, TEXT, "1e-038" }, { 8, MANTISSA, NULL }, { 13, TEXT, "1.175494e-038" },
        { 14, WHOLE, NULL } },
      5 },
    { "SELECT CAST('1.5' AS INTERVAL SECOND(2,3))",
      "1.500",
      { { 0, REFUSED, NULL }, { 1, PREFIX, NULL }, { 5, WHOLE, NULL } },
      3 },
    { "SELECT CAST('-1.5' AS INTERVAL SECOND(2,3))",
      "-1.500",
      { { 0, REFUSED, NULL }, { 2, PREFIX, NULL }, { 6, WHOLE, NULL } },
      3 },
    { "SELECT CAST('1 02:03:04.5' AS INTERVAL DAY(3) TO SECOND(1))",
      "1 02:03:04.5",
      { { 0, REFUSED, NULL }, { 10, PREFIX, NULL }, { 12, WHOLE, NULL } },
      3 },
    { "SELECT CAST('2-03' AS INTERVAL YEAR TO MONTH)", "2-03", { { 0, REFUSED, NULL }, { 4, WHOLE, NULL } }, 2 },
};

/* What a room keeps into out_kept; returns the step's kind. */
static enum cut_kind kept_text(const struct cut_case* in_case, int in_room, char* out_kept)
{
    const struct cut_step* step = &in_case->steps[0];
    for (int i = 0; i < in_case->count; ++i)
    {
        if (in_case->steps[i].room <= in_room)
        {
            step = &in_case->steps[i];
        }
    }
    const char* whole = in_case->whole;
    switch (step->kind)
    {
    case REFUSED:
        out_kept[0] = '\0';
        break;
    case PREFIX:
        snprintf(out_kept, 64, "%.*s", in_room, whole);
        break;
    case MANTISSA:
    {
        const char* exponent = strchr(whole, 'e');
        int mantissa = in_room - (int)strlen(exponent);
        if ('.' == whole[mantissa - 1])
        {
            --mantissa;
        }
        snprintf(out_kept, 64, "%.*s%s", mantissa, whole, exponent);
        break;
    }
    case TEXT:
        snprintf(out_kept, 64, "%s", step->text);
        break;
    case WHOLE:
        snprintf(out_kept, 64, "%s", whole);
        break;
    }
    return step->kind;
}

#define SENTINEL 0x5A

/* One read of the case's value into a buffer of in_bytes, by SQLGetData or
   a bound column, narrow or wide, checked against the steps. */
static void check_read(SQLHSTMT in_stmt, const struct cut_case* in_case, int in_mode, int in_bound, int in_wide,
                       SQLLEN in_bytes)
{
    const SQLLEN width = in_wide ? (SQLLEN)sizeof(SQLWCHAR) : 1;
    const SQLSMALLINT cType = in_wide ? SQL_C_WCHAR : SQL_C_CHAR;
    unsigned char buffer[256];
    memset(buffer, SENTINEL, sizeof(buffer));
    SQLLEN indicator = -77;
    char state[6] = "";
    const SQLRETURN rc = odbc_read_first_value(in_stmt, in_bound, cType, buffer, in_bytes, &indicator, state);

    char kept[64];
    const enum cut_kind kind = kept_text(in_case, (int)(in_bytes / width) - 1, kept);
    const SQLLEN whole = width * (SQLLEN)strlen(in_case->whole);
    char label[200];
    snprintf(label, sizeof(label), "mode %d: %s %s as %s into %ld bytes", in_mode, in_case->sql,
             in_bound ? "bound" : "read by SQLGetData", in_wide ? "SQL_C_WCHAR" : "SQL_C_CHAR", (long)in_bytes);
    SQLLEN untouchedFrom = 0;
    if (REFUSED == kind)
    {
        EXPECT((SQL_ERROR == rc) && (0 == strcmp(state, "22003")), "%s: %d %s, not 22003", label, (int)rc, state);
    }
    else
    {
        const SQLRETURN expected = (WHOLE == kind) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
        EXPECT((expected == rc) && ((WHOLE == kind) || (0 == strcmp(state, "01004"))) && (whole == indicator),
               "%s: %d %s, length %ld, not %d %s, length %ld", label, (int)rc, state, (long)indicator, (int)expected,
               (WHOLE == kind) ? "" : "01004", (long)whole);
        char written[64] = "";
        size_t count = 0;
        int wideZeros = 1;
        for (SQLLEN at = 0; (at + width <= in_bytes) && (0 != buffer[at]) && (count + 1 < sizeof(written));
             at += width)
        {
            written[count++] = (char)buffer[at];
            wideZeros = wideZeros && (!in_wide || (0 == buffer[at + 1]));
        }
        written[count] = '\0';
        untouchedFrom = width * (SQLLEN)(count + 1);
        EXPECT((0 == strcmp(written, kept)) && wideZeros && (untouchedFrom <= in_bytes), "%s: '%s', not '%s'", label,
               written, kept);
    }
    for (SQLLEN at = untouchedFrom; at < (SQLLEN)sizeof(buffer); ++at)
    {
        if (SENTINEL != buffer[at])
        {
            EXPECT(0, "%s: byte %ld written", label, (long)at);
            break;
        }
    }
}

static void check_cuts(SQLHDBC in_dbc, int in_mode)
{
    for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); ++i)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
        const SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)CASES[i].sql, SQL_NTS);
        EXPECT(SQL_SUCCEEDED(rc), "mode %d: prepare %s: %d", in_mode, CASES[i].sql, (int)rc);
        const SQLLEN characters = (SQLLEN)strlen(CASES[i].whole);
        for (int wide = 0; wide < 2; ++wide)
        {
            const SQLLEN width = wide ? (SQLLEN)sizeof(SQLWCHAR) : 1;
            for (SQLLEN bytes = 1; bytes <= width * (characters + 1) + 1; ++bytes)
            {
                check_read(stmt, &CASES[i], in_mode, 0, wide, bytes);
                check_read(stmt, &CASES[i], in_mode, 1, wide, bytes);
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

enum interval_read
{
    GET_DATA,     /* SQLGetData of SQL_C_INTERVAL_SECOND */
    GET_ARD_TYPE, /* SQLGetData of SQL_ARD_TYPE, the ARD's record of the type and precision */
    BOUND         /* SQLBindCol, the ARD's precision set unless it is 6 */
};

/* The interval read as SQL_C_INTERVAL_SECOND, the ARD's seconds precision
   in_precision where the read takes it. */
static void check_fraction(SQLHDBC in_dbc, int in_mode, const char* in_sql, enum interval_read in_read,
                           int in_precision, SQLUINTEGER in_fraction, const char* in_state)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    SQLHDESC ard = SQL_NULL_HDESC;
    SQLGetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, NULL);
    SQL_INTERVAL_STRUCT value;
    memset(&value, 0x11, sizeof(value));
    SQLLEN indicator = 0;
    char state[6] = "";
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    if (BOUND == in_read)
    {
        SQLBindCol(stmt, 1, SQL_C_INTERVAL_SECOND, &value, sizeof(value), &indicator);
        if (6 != in_precision)
        {
            SQLSetDescField(ard, 1, SQL_DESC_PRECISION, (SQLPOINTER)(SQLLEN)in_precision, 0);
            SQLSetDescField(ard, 1, SQL_DESC_DATA_PTR, &value, 0);
        }
    }
    else if (GET_ARD_TYPE == in_read)
    {
        SQLSetDescField(ard, 1, SQL_DESC_CONCISE_TYPE, (SQLPOINTER)(SQLLEN)SQL_C_INTERVAL_SECOND, 0);
        SQLSetDescField(ard, 1, SQL_DESC_PRECISION, (SQLPOINTER)(SQLLEN)in_precision, 0);
    }
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLFetch(stmt);
    }
    if ((BOUND != in_read) && SQL_SUCCEEDED(rc))
    {
        rc = SQLGetData(stmt, 1, (GET_DATA == in_read) ? SQL_C_INTERVAL_SECOND : SQL_ARD_TYPE, &value, sizeof(value),
                        &indicator);
    }
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    const SQLRETURN expected = ('\0' == in_state[0]) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
    static const char* const READS[] = { "read by SQLGetData", "read by SQLGetData(SQL_ARD_TYPE)", "bound" };
    EXPECT((expected == rc) && ((SQL_SUCCESS == rc) || (0 == strcmp(state, in_state))) &&
               (SQL_IS_SECOND == value.interval_type) && (1 == value.intval.day_second.second) &&
               (in_fraction == value.intval.day_second.fraction),
           "mode %d: %s %s at precision %d: %d %s, second %lu fraction %lu, not %d %s, second 1 fraction %lu",
           in_mode, in_sql, READS[in_read], in_precision, (int)rc, state,
           (unsigned long)value.intval.day_second.second, (unsigned long)value.intval.day_second.fraction,
           (int)expected, in_state, (unsigned long)in_fraction);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

static void check_fractions(SQLHDBC in_dbc, int in_mode)
{
    static const char* const HALF = "SELECT CAST('1.5' AS INTERVAL SECOND)";
    static const char* const HALF_AT_3 = "SELECT CAST('1.5' AS INTERVAL SECOND(2,3))";
    static const char* const NINE_DIGITS = "SELECT CAST('1.123456789' AS INTERVAL SECOND(2,9))";
    const struct
    {
        const char* sql;
        enum interval_read read;
        int precision;
        SQLUINTEGER fraction;
        const char* state;
    } cases[] = {
        { HALF, GET_DATA, 6, 500000, "" },
        { HALF_AT_3, GET_DATA, 6, 500000, "" },
        { NINE_DIGITS, GET_DATA, 6, 123456, "01S07" },
        { HALF, GET_ARD_TYPE, 3, 500, "" },
        { HALF, BOUND, 6, 500000, "" },
        { HALF_AT_3, BOUND, 6, 500000, "" },
        { HALF, BOUND, 3, 500, "" },
        { HALF_AT_3, BOUND, 3, 500, "" },
        { HALF, BOUND, 9, 500000000, "" },
        { HALF, BOUND, 0, 0, "01S07" },
        { NINE_DIGITS, BOUND, 3, 123, "01S07" },
        { NINE_DIGITS, BOUND, 9, 123456789, "" },
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        check_fraction(in_dbc, in_mode, cases[i].sql, cases[i].read, cases[i].precision, cases[i].fraction,
                       cases[i].state);
    }
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = odbc_environment_3();
    const int modes[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        SQLHDBC dbc = odbc_connect_mode(env, connection, modes[m]);
        check_cuts(dbc, modes[m]);
        check_fractions(dbc, modes[m]);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("doubles, reals and intervals read as text into every short buffer and interval fractions answer as "
               "they should, in modes 0 and 2\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
