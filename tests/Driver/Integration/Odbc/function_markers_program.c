/* Scalar functions over a parameter marker against the same call with the
   value written in, through the driver manager in the SQL query mode
   (QueryMode=0) and the default mode (2).  Each row of the table below is
   a statement with a marker, the statement with the literal the marker
   stands for, the C and SQL types the marker is bound with and its value:
   the literal runs with SQLExecDirect; the marker is bound and run with
   SQLExecDirect, then prepared once and executed twice.  Every run must
   give the literal's answer, value for value as the application reads them
   as text (numbers compared as numbers), or, where the literal is refused,
   the same SQLSTATE and native code.  Where a row names the answer, the
   literal must give it too: a fault both take alike is a fault.

   Each row runs in a process of its own, so that a row that ends its
   process (a read of freed memory under the sanitizer, a crash) is
   reported with its statement and the others still run.  Exit 77 when no
   node answers. */
#define _POSIX_C_SOURCE 200809L

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_child.h"
#include "odbc_expect.h"

enum
{
    TEXT_MAX = 256,
    ANSWER_MAX = 1024,
    NO_NODE = 77
};

/* The bindings a client gives a value: an integer, a big integer, a
   double, a decimal as text and as SQL_NUMERIC_STRUCT, text, wide text,
   and NULL (as the INTEGER SQLDescribeParam reports where nothing types
   the marker). */
typedef enum
{
    B_INTEGER,
    B_BIGINT,
    B_DOUBLE,
    B_DECIMAL_TEXT,
    B_NUMERIC_STRUCT,
    B_TEXT,
    B_WIDE_TEXT,
    B_NULL
} Binding;

static const char* const BINDING_NAMES[] = { "SQL_C_SLONG as INTEGER",      "SQL_C_SBIGINT as BIGINT",
                                             "SQL_C_DOUBLE as DOUBLE",      "SQL_C_CHAR as DECIMAL",
                                             "SQL_C_NUMERIC as NUMERIC",    "SQL_C_CHAR as VARCHAR(40)",
                                             "SQL_C_WCHAR as WVARCHAR(40)", "NULL as INTEGER" };

/* A row: the statement with '?' for the marker, the statement with the
   value written in, the binding, the value as text, and the answer the
   literal must give (NULL: whatever it gives; "ERR:state:native" for a
   refusal; cells joined by '|'). */
typedef struct
{
    const char* marker;
    const char* literal;
    Binding binding;
    const char* value;
    const char* answer;
} Row;

#define NOT_AN_INTEGER "ERR:22018:4218"
#define TS "{ts '2024-02-28 10:00:00'}"

static const Row ROWS[] = {
    /* SIGN reads its argument in the type of its result, a marker's too. */
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(-7)}", B_INTEGER, "-7", "-1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(0)}", B_INTEGER, "0", "0" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(9)}", B_BIGINT, "9", "1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(-2.5)}", B_DECIMAL_TEXT, "-2.5", "-1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(-2.5)}", B_NUMERIC_STRUCT, "-2.5", "-1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(CAST(-2.5 AS DOUBLE))}", B_DOUBLE, "-2.5", "-1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN('-2.5')}", B_TEXT, "-2.5", "-1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN(NULL)}", B_NULL, NULL, "NULL" },
    { "SELECT {fn ABS(?)}, {fn CEILING(?)}, {fn FLOOR(?)}",
      "SELECT {fn ABS(-2.5)}, {fn CEILING(-2.5)}, {fn FLOOR(-2.5)}", B_DECIMAL_TEXT, "-2.5", "2.5|-2|-3" },
    /* Text, bound or written in, is the number of its own digits and
       exponent: no cut at ten fraction digits, an exponent read exactly;
       text that writes no number (an infinity too) is refused 22018. */
    { "SELECT {fn ABS(?)}", "SELECT {fn ABS('0.000000000015')}", B_TEXT, "0.000000000015", "0.000000000015" },
    { "SELECT {fn ABS(?)}", "SELECT {fn ABS('0.000000000015')}", B_WIDE_TEXT, "0.000000000015", "0.000000000015" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN('0.00000000000001')}", B_TEXT, "0.00000000000001", "1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN('-1e-30')}", B_WIDE_TEXT, "-1e-30", "-1" },
    { "SELECT {fn ROUND(?, 12)}", "SELECT {fn ROUND('0.123456789012345', 12)}", B_TEXT, "0.123456789012345",
      "0.123456789012" },
    { "SELECT {fn TRUNCATE(?, 11)}", "SELECT {fn TRUNCATE('0.123456789012', 11)}", B_WIDE_TEXT, "0.123456789012",
      "0.12345678901" },
    { "SELECT {fn ABS(?)}", "SELECT {fn ABS('1e30')}", B_TEXT, "1e30", "1000000000000000000000000000000" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND('9999999999999999999999999999.5', 0)}", B_TEXT,
      "9999999999999999999999999999.5", "10000000000000000000000000000" },
    { "SELECT {fn CEILING(?)}, {fn FLOOR(?)}", "SELECT {fn CEILING('-1e-20')}, {fn FLOOR('-1e-20')}", B_WIDE_TEXT,
      "-1e-20", "0|-1" },
    { "SELECT {fn MOD(?, 2)}", "SELECT {fn MOD('7.000000000001', 2)}", B_TEXT, "7.000000000001", "1.000000000001" },
    { "SELECT {fn ABS(?)}", "SELECT {fn ABS('Infinity')}", B_TEXT, "Infinity", "ERR:22018:3054" },
    { "SELECT {fn ABS(?)}", "SELECT {fn ABS('-inf')}", B_WIDE_TEXT, "-inf", "ERR:22018:3054" },
    { "SELECT CAST(? AS DECIMAL(10,2))", "SELECT CAST('Infinity' AS DECIMAL(10,2))", B_TEXT, "Infinity",
      "ERR:22018:3054" },
    { "SELECT CAST(? AS DECIMAL(10,2))", "SELECT CAST('NaN' AS DECIMAL(10,2))", B_WIDE_TEXT, "NaN", "ERR:22018:3054" },
    /* ROUND of an integer type has room for a carry past its end; a double
       cast to one is cut toward zero before its range is tested. */
    { "SELECT {fn ROUND(CAST(? AS TINYINT), -1)}", "SELECT {fn ROUND(CAST(127 AS TINYINT), -1)}", B_INTEGER, "127",
      "130" },
    { "SELECT {fn ROUND(CAST(? AS INTEGER), -1)}", "SELECT {fn ROUND(CAST(2147483647 AS INTEGER), -1)}", B_BIGINT,
      "2147483647", "2147483650" },
    { "SELECT CAST(? AS TINYINT)", "SELECT CAST(CAST(127.5 AS DOUBLE) AS TINYINT)", B_DOUBLE, "127.5", "127" },
    { "SELECT CAST(? AS SMALLINT)", "SELECT CAST(CAST(-32768.9 AS DOUBLE) AS SMALLINT)", B_DOUBLE, "-32768.9",
      "-32768" },
    { "SELECT {fn CONVERT(?, SQL_INTEGER)}", "SELECT {fn CONVERT(CAST(2147483647.5 AS DOUBLE), SQL_INTEGER)}",
      B_DOUBLE, "2147483647.5", "2147483647" },
    /* ROUND of a decimal marker is exact, as of the decimal literal; every
       type rounds halves away from zero, TRUNCATE cuts toward zero. */
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(-2.5, 0)}", B_DECIMAL_TEXT, "-2.5", "-3" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(-2.5, 0)}", B_NUMERIC_STRUCT, "-2.5", "-3" },
    { "SELECT {fn ROUND(?, 1)}", "SELECT {fn ROUND(-2.55, 1)}", B_DECIMAL_TEXT, "-2.55", "-2.6" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(CAST(-2.5 AS DOUBLE), 0)}", B_DOUBLE, "-2.5", "-3" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(CAST(-0.5 AS DOUBLE), 0)}", B_DOUBLE, "-0.5", "-1" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(CAST(1.5 AS DOUBLE), 0)}", B_DOUBLE, "1.5", "2" },
    { "SELECT {fn ROUND(?, 2)}", "SELECT {fn ROUND(CAST(2.567 AS DOUBLE), 2)}", B_DOUBLE, "2.567", "2.57" },
    { "SELECT {fn ROUND(?, -1)}", "SELECT {fn ROUND(CAST(-25 AS DOUBLE), -1)}", B_DOUBLE, "-25", "-30" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND('-2.5', 0)}", B_TEXT, "-2.5", "-3" },
    { "SELECT {fn ROUND(?, -1)}", "SELECT {fn ROUND(-25, -1)}", B_INTEGER, "-25", "-30" },
    { "SELECT {fn ROUND(?, -1)}", "SELECT {fn ROUND(25, -1)}", B_BIGINT, "25", "30" },
    { "SELECT {fn TRUNCATE(?, 0)}", "SELECT {fn TRUNCATE(CAST(-2.7 AS DOUBLE), 0)}", B_DOUBLE, "-2.7", "-2" },
    { "SELECT {fn TRUNCATE(?, 1)}", "SELECT {fn TRUNCATE(-2.55, 1)}", B_DECIMAL_TEXT, "-2.55", "-2.5" },
    { "SELECT {fn TRUNCATE(?, -1)}", "SELECT {fn TRUNCATE(-25, -1)}", B_INTEGER, "-25", "-20" },
    /* Halves and carries: ROUND, CEILING and FLOOR carry into a new digit,
       and text and decimals stay exact to their last digit. */
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(9.5, 0)}", B_DECIMAL_TEXT, "9.5", "10" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND('-9.5', 0)}", B_TEXT, "-9.5", "-10" },
    { "SELECT {fn ROUND(?, 1)}", "SELECT {fn ROUND(0.95, 1)}", B_NUMERIC_STRUCT, "0.95", "1" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND(99.5, 0)}", B_DECIMAL_TEXT, "99.5", "100" },
    { "SELECT {fn CEILING(?)}", "SELECT {fn CEILING('99.99')}", B_TEXT, "99.99", "100" },
    { "SELECT {fn FLOOR(?)}", "SELECT {fn FLOOR(-0.5)}", B_DECIMAL_TEXT, "-0.5", "-1" },
    { "SELECT {fn SIGN(?)}", "SELECT {fn SIGN('-0.25')}", B_TEXT, "-0.25", "-1" },
    { "SELECT {fn TRUNCATE(?, 2)}", "SELECT {fn TRUNCATE('0.29', 2)}", B_TEXT, "0.29", "0.29" },
    { "SELECT {fn TRUNCATE(?, 2)}", "SELECT {fn TRUNCATE(0.29, 2)}", B_DECIMAL_TEXT, "0.29", "0.29" },
    { "SELECT {fn ROUND(?, 2)}", "SELECT {fn ROUND('1.005', 2)}", B_TEXT, "1.005", "1.01" },
    { "SELECT {fn ROUND(?, 0)}", "SELECT {fn ROUND('12345678901234567890.5', 0)}", B_TEXT,
      "12345678901234567890.5", "12345678901234567891" },
    { "SELECT {fn MOD(?, 3)}", "SELECT {fn MOD('12345678901234567890.5', 3)}", B_TEXT, "12345678901234567890.5",
      "0.5" },
    { "SELECT {fn MOD(?, 3)}", "SELECT {fn MOD(12345678901234567890.5, 3)}", B_DECIMAL_TEXT,
      "12345678901234567890.5", "0.5" },
    /* A bare DECIMAL of a double or a text keeps its fraction. */
    { "SELECT CAST(? AS DECIMAL)", "SELECT CAST(123.456E0 AS DECIMAL)", B_DOUBLE, "123.456", "123.456" },
    { "SELECT {fn CONVERT(?, SQL_NUMERIC)}", "SELECT {fn CONVERT(123.456E0, SQL_NUMERIC)}", B_DOUBLE, "123.456",
      "123.456" },
    { "SELECT CAST(? AS DECIMAL)", "SELECT CAST('12.5' AS DECIMAL)", B_TEXT, "12.5", "12.5" },
    /* MOD keeps the dividend's sign in every type. */
    { "SELECT {fn MOD(?, 2)}", "SELECT {fn MOD(7.5, 2)}", B_DECIMAL_TEXT, "7.5", "1.5" },
    { "SELECT {fn MOD(?, 2)}", "SELECT {fn MOD(CAST(-7.5 AS DOUBLE), 2)}", B_DOUBLE, "-7.5", "-1.5" },
    { "SELECT {fn MOD(?, 2)}", "SELECT {fn MOD(-7, 2)}", B_INTEGER, "-7", "-1" },
    { "SELECT {fn MOD(?, ?)}", "SELECT {fn MOD(7.5, 7.5)}", B_DECIMAL_TEXT, "7.5", "0" },
    /* Where a function takes an integer written in, a marker that holds
       no integer is refused as the literal is, whatever it is bound as. */
    { "SELECT {fn POWER(2, ?)}", "SELECT {fn POWER(2, 0.5)}", B_DOUBLE, "0.5", NOT_AN_INTEGER },
    { "SELECT {fn POWER(2, ?)}", "SELECT {fn POWER(2, 0.5)}", B_DECIMAL_TEXT, "0.5", NOT_AN_INTEGER },
    { "SELECT {fn POWER(2, ?)}", "SELECT {fn POWER(2, 0.5)}", B_NUMERIC_STRUCT, "0.5", NOT_AN_INTEGER },
    { "SELECT {fn POWER(2, ?)}", "SELECT {fn POWER(2, 3)}", B_INTEGER, "3", "8" },
    { "SELECT {fn POWER(?, 0.5)}", "SELECT {fn POWER(2, 0.5)}", B_INTEGER, "2", NOT_AN_INTEGER },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', 2.7)}", B_DOUBLE, "2.7", NOT_AN_INTEGER },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', '2.7')}", B_TEXT, "2.7", NOT_AN_INTEGER },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', '2.7')}", B_WIDE_TEXT, "2.7", NOT_AN_INTEGER },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', 'x')}", B_TEXT, "x", NOT_AN_INTEGER },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', 3000000000)}", B_BIGINT, "3000000000",
      NOT_AN_INTEGER },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', 2)}", B_TEXT, "2", "abab" },
    { "SELECT {fn REPEAT('ab', ?)}", "SELECT {fn REPEAT('ab', NULL)}", B_NULL, NULL, "NULL" },
    { "SELECT {fn SPACE(?)}", "SELECT {fn SPACE(1.5)}", B_DOUBLE, "1.5", NOT_AN_INTEGER },
    { "SELECT {fn CHAR(?)}", "SELECT {fn CHAR(65.5)}", B_DECIMAL_TEXT, "65.5", NOT_AN_INTEGER },
    { "SELECT {fn CHAR(?)}", "SELECT {fn CHAR(65)}", B_INTEGER, "65", "A" },
    { "SELECT {fn RAND(?)}", "SELECT {fn RAND(1.5)}", B_DOUBLE, "1.5", NOT_AN_INTEGER },
    { "SELECT {fn ROUND(2.567, ?)}", "SELECT {fn ROUND(2.567, 1.5)}", B_DOUBLE, "1.5", NOT_AN_INTEGER },
    { "SELECT {fn ROUND(2.567, ?)}", "SELECT {fn ROUND(2.567, 1)}", B_INTEGER, "1", "2.6" },
    { "SELECT {fn TRUNCATE(2.567, ?)}", "SELECT {fn TRUNCATE(2.567, 1.5)}", B_DECIMAL_TEXT, "1.5", NOT_AN_INTEGER },
    { "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, ?, " TS ")}", "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1.5, " TS ")}",
      B_DOUBLE, "1.5", NOT_AN_INTEGER },
    { "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, ?, " TS ")}", "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1.5, " TS ")}",
      B_NUMERIC_STRUCT, "1.5", NOT_AN_INTEGER },
    { "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, ?, " TS ")}", "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1, " TS ")}",
      B_INTEGER, "1", "2024-02-29 10:00:00" },
    /* The arguments a literal is not read from keep the conversion's rule:
       the length of LEFT takes 1.5 as 1, written in or bound. */
    { "SELECT {fn LEFT('abc', ?)}", "SELECT {fn LEFT('abc', 1.5)}", B_DECIMAL_TEXT, "1.5", NULL },
    /* CAST and CONVERT of a decimal marker keep the decimal's digits, as of
       the decimal literal. */
    { "SELECT CAST(? AS DECIMAL)", "SELECT CAST(1.5 AS DECIMAL)", B_DECIMAL_TEXT, "1.5", NULL },
    { "SELECT {fn CONVERT(?, SQL_DECIMAL)}", "SELECT {fn CONVERT(1.5, SQL_DECIMAL)}", B_NUMERIC_STRUCT, "1.5",
      NULL },
};

enum
{
    ROW_COUNT = sizeof(ROWS) / sizeof(ROWS[0])
};

/* ---- binding ---- */

typedef union
{
    char text[TEXT_MAX];
    SQLWCHAR wide[TEXT_MAX];
    SQL_NUMERIC_STRUCT numeric;
    SQLDOUBLE real64;
    SQLINTEGER int32;
    SQLBIGINT int64;
} Value;

/* The digits of a decimal text: precision and scale. */
static void decimal_shape(const char* text, SQLSMALLINT* precision, SQLSMALLINT* scale)
{
    int digits = 0;
    int after = 0;
    int seen_dot = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if ('.' == *p)
        {
            seen_dot = 1;
        }
        else if ((*p >= '0') && (*p <= '9'))
        {
            ++digits;
            after += seen_dot;
        }
    }
    *precision = (SQLSMALLINT)digits;
    *scale = (SQLSMALLINT)after;
}

/* The value of the row in the binding's C buffer; its length. */
static SQLLEN fill_value(const Row* row, Value* out)
{
    memset(out, 0, sizeof(*out));
    switch (row->binding)
    {
        case B_INTEGER:
            out->int32 = (SQLINTEGER)strtol(row->value, NULL, 10);
            return sizeof(SQLINTEGER);
        case B_BIGINT:
            out->int64 = (SQLBIGINT)strtoll(row->value, NULL, 10);
            return sizeof(SQLBIGINT);
        case B_DOUBLE:
            out->real64 = strtod(row->value, NULL);
            return sizeof(SQLDOUBLE);
        case B_DECIMAL_TEXT:
        case B_TEXT:
            snprintf(out->text, sizeof(out->text), "%s", row->value);
            return SQL_NTS;
        case B_WIDE_TEXT:
        {
            size_t n = 0;
            for (const char* p = row->value; *p != '\0'; ++p)
            {
                out->wide[n++] = (SQLWCHAR)(unsigned char)*p;
            }
            return (SQLLEN)(n * sizeof(SQLWCHAR));
        }
        case B_NUMERIC_STRUCT:
        {
            SQLSMALLINT precision = 0;
            SQLSMALLINT scale = 0;
            decimal_shape(row->value, &precision, &scale);
            uint64_t digits = 0;
            for (const char* p = row->value; *p != '\0'; ++p)
            {
                if ((*p >= '0') && (*p <= '9'))
                {
                    digits = digits * 10 + (uint64_t)(*p - '0');
                }
            }
            out->numeric.precision = (SQLCHAR)precision;
            out->numeric.scale = (SQLSCHAR)scale;
            out->numeric.sign = ('-' == row->value[0]) ? 0 : 1;
            for (int i = 0; i < 8; ++i)
            {
                out->numeric.val[i] = (SQLCHAR)(digits >> (8 * i));
            }
            return sizeof(SQL_NUMERIC_STRUCT);
        }
        case B_NULL:
            return SQL_NULL_DATA;
    }
    return 0;
}

/* Binds every marker of the statement to the row's value. */
static SQLRETURN bind_markers(SQLHSTMT stmt, const Row* row, int markers, Value* value, SQLLEN* length)
{
    SQLSMALLINT precision = 0;
    SQLSMALLINT scale = 0;
    if (NULL != row->value)
    {
        decimal_shape(row->value, &precision, &scale);
    }
    SQLSMALLINT c_type = SQL_C_SLONG;
    SQLSMALLINT sql_type = SQL_INTEGER;
    SQLULEN size = 10;
    SQLSMALLINT digits = 0;
    switch (row->binding)
    {
        case B_INTEGER:
        case B_NULL:
            break;
        case B_BIGINT:
            c_type = SQL_C_SBIGINT;
            sql_type = SQL_BIGINT;
            size = 19;
            break;
        case B_DOUBLE:
            c_type = SQL_C_DOUBLE;
            sql_type = SQL_DOUBLE;
            size = 15;
            break;
        case B_DECIMAL_TEXT:
        case B_NUMERIC_STRUCT:
            c_type = (B_DECIMAL_TEXT == row->binding) ? SQL_C_CHAR : SQL_C_NUMERIC;
            sql_type = (B_DECIMAL_TEXT == row->binding) ? SQL_DECIMAL : SQL_NUMERIC;
            size = (SQLULEN)precision;
            digits = scale;
            break;
        case B_TEXT:
            c_type = SQL_C_CHAR;
            sql_type = SQL_VARCHAR;
            size = 40;
            break;
        case B_WIDE_TEXT:
            c_type = SQL_C_WCHAR;
            sql_type = SQL_WVARCHAR;
            size = 40;
            break;
    }
    for (int m = 1; m <= markers; ++m)
    {
        SQLRETURN rc = SQLBindParameter(stmt, (SQLUSMALLINT)m, SQL_PARAM_INPUT, c_type, sql_type, size, digits, value,
                                        sizeof(*value), length);
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
        if (SQL_C_NUMERIC == c_type)
        {
            /* SQL_C_NUMERIC takes its precision and scale from the
               descriptor, as applications set them. */
            SQLHDESC apd = SQL_NULL_HDESC;
            SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
            SQLSetDescField(apd, (SQLSMALLINT)m, SQL_DESC_PRECISION, (SQLPOINTER)(intptr_t)precision, 0);
            SQLSetDescField(apd, (SQLSMALLINT)m, SQL_DESC_SCALE, (SQLPOINTER)(intptr_t)scale, 0);
            SQLSetDescField(apd, (SQLSMALLINT)m, SQL_DESC_DATA_PTR, value, 0);
        }
    }
    return SQL_SUCCESS;
}

/* ---- answers ---- */

/* Whether the cell is a plain decimal text ("-12.50", ".5"). */
static int is_plain_decimal(const char* cell)
{
    const char* p = ('-' == cell[0]) ? cell + 1 : cell;
    int digits = 0;
    int points = 0;
    for (; '\0' != *p; ++p)
    {
        if (('0' <= *p) && (*p <= '9'))
        {
            ++digits;
        }
        else if (('.' == *p) && (0 == points++))
        {
        }
        else
        {
            return 0;
        }
    }
    return digits > 0;
}

/* A number in one spelling ("-3.0", "-3", "-3.0000" are -3), anything else
   as it is. A plain decimal keeps every digit ("0.29", never 0.28999...,
   and 20 digits are 20), one of exponent form is taken at 15 digits. */
static void normalize_cell(char* cell)
{
    char* end = NULL;
    if ('\0' == cell[0])
    {
        return;
    }
    if (is_plain_decimal(cell))
    {
        char digits[TEXT_MAX];
        const int negative = ('-' == cell[0]);
        const char* p = negative ? cell + 1 : cell;
        while (('0' == p[0]) && ('\0' != p[1]) && ('.' != p[1]))
        {
            ++p;
        }
        snprintf(digits, sizeof(digits), "%s%s", ('.' == p[0]) ? "0" : "", p);
        char* point = strchr(digits, '.');
        if (NULL != point)
        {
            size_t length = strlen(digits);
            while ('0' == digits[length - 1])
            {
                digits[--length] = '\0';
            }
            if ('.' == digits[length - 1])
            {
                digits[--length] = '\0';
            }
        }
        const int zero = (0 == strcmp(digits, "0"));
        snprintf(cell, TEXT_MAX, "%s%s", (negative && !zero) ? "-" : "", digits);
        return;
    }
    const double number = strtod(cell, &end);
    if ((NULL != end) && ('\0' == *end) && (end != cell))
    {
        snprintf(cell, TEXT_MAX, "%.15g", (0.0 == number) ? 0.0 : number);
    }
}

/* The refusal of the last call on the handle as "ERR:state:native". */
static void read_refusal(SQLSMALLINT kind, SQLHANDLE handle, char* out)
{
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[512];
    SQLSMALLINT length = 0;
    SQLGetDiagRec(kind, handle, 1, state, &native, message, sizeof(message), &length);
    snprintf(out, ANSWER_MAX, "ERR:%s:%d", (const char*)state, (int)native);
}

/* The rows of the executed statement, cells joined by '|' and rows by ';',
   or the refusal a fetch or a read met. */
static void read_answer(SQLHSTMT stmt, char* out)
{
    SQLSMALLINT columns = 0;
    out[0] = '\0';
    SQLNumResultCols(stmt, &columns);
    SQLRETURN rc;
    int rows = 0;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt)))
    {
        if (rows++ > 0)
        {
            strncat(out, ";", ANSWER_MAX - strlen(out) - 1);
        }
        for (SQLSMALLINT c = 1; c <= columns; ++c)
        {
            char cell[TEXT_MAX];
            SQLLEN indicator = 0;
            if (!SQL_SUCCEEDED(SQLGetData(stmt, (SQLUSMALLINT)c, SQL_C_CHAR, cell, sizeof(cell), &indicator)))
            {
                read_refusal(SQL_HANDLE_STMT, stmt, out);
                return;
            }
            if (SQL_NULL_DATA == indicator)
            {
                strcpy(cell, "NULL");
            }
            normalize_cell(cell);
            if (c > 1)
            {
                strncat(out, "|", ANSWER_MAX - strlen(out) - 1);
            }
            strncat(out, cell, ANSWER_MAX - strlen(out) - 1);
        }
    }
    if (SQL_NO_DATA != rc)
    {
        read_refusal(SQL_HANDLE_STMT, stmt, out);
    }
}

static int count_markers(const char* text)
{
    int markers = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        markers += ('?' == *p);
    }
    return markers;
}

/* The four answers of a row: the literal, the marker through
   SQLExecDirect, and two executions of the prepared marker. */
static void run_row(SQLHDBC dbc, const Row* row, char answers[4][ANSWER_MAX])
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Value value;
    SQLLEN length = 0;
    const int markers = count_markers(row->marker);

    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)row->literal, SQL_NTS)))
    {
        read_answer(stmt, answers[0]);
    }
    else
    {
        read_refusal(SQL_HANDLE_STMT, stmt, answers[0]);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    length = fill_value(row, &value);
    if (!SQL_SUCCEEDED(bind_markers(stmt, row, markers, &value, &length)))
    {
        read_refusal(SQL_HANDLE_STMT, stmt, answers[1]);
    }
    else if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)row->marker, SQL_NTS)))
    {
        read_answer(stmt, answers[1]);
    }
    else
    {
        read_refusal(SQL_HANDLE_STMT, stmt, answers[1]);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)row->marker, SQL_NTS)))
    {
        read_refusal(SQL_HANDLE_STMT, stmt, answers[2]);
        strcpy(answers[3], answers[2]);
    }
    else if (!SQL_SUCCEEDED(bind_markers(stmt, row, markers, &value, &length)))
    {
        read_refusal(SQL_HANDLE_STMT, stmt, answers[2]);
        strcpy(answers[3], answers[2]);
    }
    else
    {
        for (int run = 2; run <= 3; ++run)
        {
            if (SQL_SUCCEEDED(SQLExecute(stmt)))
            {
                read_answer(stmt, answers[run]);
            }
            else
            {
                read_refusal(SQL_HANDLE_STMT, stmt, answers[run]);
            }
            SQLFreeStmt(stmt, SQL_CLOSE);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

typedef struct
{
    const char* connection;
    int mode;
    const Row* row;
} RowRun;

/* The child of a row: connects in the mode and writes the four answers,
   one a line. */
static int row_child(const void* in_run, int out_fd)
{
    const char* connection = ((const RowRun*)in_run)->connection;
    const int mode = ((const RowRun*)in_run)->mode;
    const Row* row = ((const RowRun*)in_run)->row;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    char text[1024];
    char answers[4][ANSWER_MAX];
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    snprintf(text, sizeof(text), "%s;QueryMode=%d", connection, mode);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        return NO_NODE;
    }
    memset(answers, 0, sizeof(answers));
    run_row(dbc, row, answers);
    FILE* out = fdopen(out_fd, "w");
    for (int i = 0; i < 4; ++i)
    {
        fprintf(out, "%s\n", answers[i]);
    }
    fclose(out);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}

/* Runs a row in a child and checks its answers; false when no node answers. */
static int check_row(const char* connection, int mode, const Row* row)
{
    static const char* const RUNS[4] = { "the literal", "the marker by SQLExecDirect",
                                         "the prepared marker's first execution",
                                         "the prepared marker's second execution" };
    const RowRun run = { connection, mode, row };
    FILE* in = NULL;
    const pid_t child = odbc_fork_child(row_child, &run, &in);
    char answers[4][ANSWER_MAX + 2];
    int read = 0;
    while ((read < 4) && (NULL != fgets(answers[read], sizeof(answers[read]), in)))
    {
        answers[read][strcspn(answers[read], "\n")] = '\0';
        ++read;
    }
    fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && (NO_NODE == WEXITSTATUS(status)))
    {
        return 0;
    }
    const char* bound = BINDING_NAMES[row->binding];
    if ((read < 4) || !WIFEXITED(status) || (0 != WEXITSTATUS(status)))
    {
        EXPECT(0, "mode %d: %s bound %s with %s ended its process (signal %d, exit %d)", mode, row->marker, bound,
               row->value ? row->value : "NULL", WIFSIGNALED(status) ? WTERMSIG(status) : 0,
               WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    if (NULL != row->answer)
    {
        EXPECT(0 == strcmp(answers[0], row->answer), "mode %d: %s answers [%s], expected [%s]", mode, row->literal,
               answers[0], row->answer);
    }
    for (int run = 1; run < 4; ++run)
    {
        EXPECT(0 == strcmp(answers[run], answers[0]),
               "mode %d: %s bound %s with %s: %s answers [%s], %s (%s) [%s]", mode, row->marker, bound,
               row->value ? row->value : "NULL", RUNS[run], answers[run], RUNS[0], row->literal, answers[0]);
    }
    return 1;
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    const int modes[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        for (int i = 0; i < ROW_COUNT; ++i)
        {
            if (!check_row(connection, modes[m], &ROWS[i]))
            {
                fprintf(stderr, "SKIP: no node answers\n");
                return NO_NODE;
            }
        }
    }
    if (0 == g_failures)
    {
        printf("%d calls over a marker answer as their literals, in modes 0 and 2\n", ROW_COUNT);
    }
    return (0 == g_failures) ? 0 : 1;
}
