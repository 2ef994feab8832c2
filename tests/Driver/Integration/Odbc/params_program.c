/* Parameter values bound with C types through the driver manager, in the SQL
   query mode (QueryMode=0) and the default mode (2): the customer key as
   SQL_C_SLONG, as text and as NULL; a name outside the basic plane as
   SQL_C_WCHAR; an IN list over three markers; and the integer columns of
   the fixture table against every integer C type, each execution giving the
   rows of the same question with the value written in.  A value beyond the
   parameter's type gives 22003 (a NUMERIC one keeps every digit, whatever
   its bound precision, and compares by value), text beyond the column size (in
   characters) of a fixed-length CHAR binding 22001 (a VARCHAR binding
   describes the value and runs); an integer column fetched as C INTERVAL MINUTE TO
   SECOND fails once with 07006, as C INTERVAL MINUTE it arrives.  Text
   and wide text into dates, times, timestamps, GUIDs, decimals, bits,
   integers and blobs (escape forms included), C NUMERIC structures bound as
   pyodbc's fast executemany binds them (descriptor fields, an array of
   sets) and C BINARY give the rows of the values written in, and the
   refused texts their SQLSTATEs.  C timestamps under both codes into DATE,
   TIME, TIMESTAMP and text markers find the rows of the literals; month 13
   gives 22007, a time part into DATE and digits beyond the marker's decimal
   digits 22008, a text longer than VARCHAR(10) 22001, and a C DOUBLE NaN
   into INTEGER 22003.  Each of the thirteen C interval types into VARCHAR,
   the single-field ones into INTEGER, and each into its own interval
   marker, whose leading precision the column size sets, give the text of
   the interval and the rows of the interval written in; a field out of its
   range gives 22015, a too wide leading field 22015, an integer beyond
   INTEGER 22003, a text beyond its VARCHAR 22001 and a second's dropped
   fraction 01S07.  A DECIMAL or NUMERIC marker of column size 0, or of
   more decimal digits than its column size, is refused at
   SQLBindParameter with HY104 whatever the C type.  Exit 77 when no node
   answers. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

enum
{
    ROWS_MAX = 16,
    TEXT_MAX = 256
};

/* The rows of one execution, each its first column as text, joined by '|'. */
typedef struct
{
    char text[ROWS_MAX * TEXT_MAX];
    char state[6];
} Outcome;

static void first_state(SQLHSTMT stmt, char* out_state)
{
    SQLINTEGER native = 0;
    SQLCHAR message[512];
    SQLSMALLINT length = 0;
    out_state[0] = '\0';
    SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, (SQLCHAR*)out_state, &native, message, sizeof(message), &length);
}

/* Executes the prepared statement and collects its rows. */
static void execute(SQLHSTMT stmt, Outcome* out)
{
    out->text[0] = '\0';
    out->state[0] = '\0';
    const SQLRETURN rc = SQLExecute(stmt);
    if (!SQL_SUCCEEDED(rc))
    {
        first_state(stmt, out->state);
        SQLFreeStmt(stmt, SQL_CLOSE);
        return;
    }
    if (SQL_SUCCESS_WITH_INFO == rc)
    {
        first_state(stmt, out->state);
    }
    char value[TEXT_MAX];
    SQLLEN indicator = 0;
    /* The rows of every parameter set, the sets joined by ';'. */
    int set = 0;
    do
    {
        if (set++ > 0)
        {
            strcat(out->text, ";");
        }
        SQLBindCol(stmt, 1, SQL_C_CHAR, value, sizeof(value), &indicator);
        int first = 1;
        SQLRETURN fetched;
        while (SQL_SUCCEEDED(fetched = SQLFetch(stmt)))
        {
            if (!first)
            {
                strcat(out->text, "|");
            }
            first = 0;
            strncat(out->text, (SQL_NULL_DATA == indicator) ? "NULL" : value, TEXT_MAX - 1);
        }
        /* A row that fails to come back is a failure, not the end. */
        if ((SQL_NO_DATA != fetched) && ('\0' == out->state[0]))
        {
            first_state(stmt, out->state);
        }
        SQLFreeStmt(stmt, SQL_UNBIND);
    } while (SQL_SUCCEEDED(SQLMoreResults(stmt)));
    SQLFreeStmt(stmt, SQL_CLOSE);
}

static void prepare(SQLHSTMT stmt, const char* text)
{
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)text, SQL_NTS)))
    {
        char state[6];
        first_state(stmt, state);
        EXPECT(0, "SQLPrepare of %s: %s", text, state);
    }
}

/* The rows of a statement without markers. */
static void literal(SQLHSTMT stmt, const char* text, Outcome* out)
{
    prepare(stmt, text);
    execute(stmt, out);
    EXPECT(out->state[0] == '\0', "%s: %s", text, out->state);
}

typedef struct
{
    const char* name;
    SQLSMALLINT type;
    int size;
    int is_signed;
} CType;

static const CType C_TYPES[] = {
    { "SQL_C_STINYINT", SQL_C_STINYINT, 1, 1 }, { "SQL_C_UTINYINT", SQL_C_UTINYINT, 1, 0 },
    { "SQL_C_TINYINT", SQL_C_TINYINT, 1, 1 },   { "SQL_C_SSHORT", SQL_C_SSHORT, 2, 1 },
    { "SQL_C_USHORT", SQL_C_USHORT, 2, 0 },     { "SQL_C_SHORT", SQL_C_SHORT, 2, 1 },
    { "SQL_C_SLONG", SQL_C_SLONG, 4, 1 },       { "SQL_C_ULONG", SQL_C_ULONG, 4, 0 },
    { "SQL_C_LONG", SQL_C_LONG, 4, 1 },         { "SQL_C_SBIGINT", SQL_C_SBIGINT, 8, 1 },
    { "SQL_C_UBIGINT", SQL_C_UBIGINT, 8, 0 },
};

/* Whether the C type holds the value; its bytes into out_bytes. */
static int fits(const CType* c, int64_t value, unsigned char* out_bytes)
{
    const int bits = 8 * c->size;
    if (c->is_signed)
    {
        if (bits < 64 && (value < -(INT64_C(1) << (bits - 1)) || value >= (INT64_C(1) << (bits - 1))))
        {
            return 0;
        }
    }
    else if (value < 0 || (bits < 64 && value >= (INT64_C(1) << bits)))
    {
        return 0;
    }
    /* Little-endian: the low bytes of the value are the narrower type's. */
    memcpy(out_bytes, &value, (size_t)c->size);
    return 1;
}

typedef struct
{
    const char* column;
    SQLSMALLINT sql_type;
    int64_t values[4]; /* rows 1 to 4: ordinary, minimum, maximum, zero */
} Column;

static const Column COLUMNS[] = {
    { "c_int", SQL_INTEGER, { 42, INT32_MIN, INT32_MAX, 0 } },
    { "c_bigint", SQL_BIGINT, { INT64_C(1234567890123), INT64_MIN, INT64_MAX, 0 } },
    { "c_smallint", SQL_SMALLINT, { 1234, -32768, 32767, 0 } },
    { "c_tinyint", SQL_TINYINT, { 7, -128, 127, 0 } },
};


/* A text case: the column (or a whole question with its marker), its SQL
   type and size, the value as text, the same question with the value
   written in (a condition, a whole question, or NULL: the rows are given),
   the rows or the SQLSTATE wanted.  The engine compares no binary values,
   so a blob parameter comes back through the select list, beside the
   column's own value. */
typedef struct
{
    const char* column;
    SQLSMALLINT sql_type;
    SQLULEN column_size;
    SQLSMALLINT digits;
    const char* value;
    const char* literal;
    const char* rows;
    const char* state;
} TextCase;

#define BLOB_BACK "SELECT ? FROM quarn_fixture.all_types WHERE id = 1"
/* Rows 2 and 3 hold dates beyond year 9999, which a filter on c_date cannot
   read, so the date questions keep to the other rows. */
#define DATE_ROWS "id IN (1, 4) AND c_date"
#define BLOB_COLUMN "SELECT c_blob FROM quarn_fixture.all_types WHERE id = 1"

static const TextCase TEXT_CASES[] = {
    { DATE_ROWS, SQL_TYPE_DATE, 10, 0, "2024-02-29", DATE_ROWS " = {d '2024-02-29'}", "1", "" },
    { DATE_ROWS, SQL_TYPE_DATE, 10, 0, "{d '2024-02-29'}", DATE_ROWS " = {d '2024-02-29'}", "1", "" },
    { DATE_ROWS, SQL_TYPE_DATE, 10, 0, "{ts '2024-02-29 00:00:00'}", DATE_ROWS " = {d '2024-02-29'}", "1", "" },
    { "c_time", SQL_TYPE_TIME, 8, 0, "12:00:00", "c_time = {t '12:00:00'}", "4", "" },
    { "c_time", SQL_TYPE_TIME, 8, 0, "{t '12:00:00'}", "c_time = {t '12:00:00'}", "4", "" },
    { "c_timestamp", SQL_TYPE_TIMESTAMP, 23, 3, "2024-02-29 13:45:30.123",
      "c_timestamp = {ts '2024-02-29 13:45:30.123'}", "1", "" },
    { "c_timestamp", SQL_TYPE_TIMESTAMP, 23, 3, "{ts '2024-02-29 13:45:30.123'}",
      "c_timestamp = {ts '2024-02-29 13:45:30.123'}", "1", "" },
    { "c_uuid", SQL_GUID, 36, 0, "123e4567-e89b-12d3-a456-426614174000", NULL, "1", "" },
    { "c_uuid", SQL_GUID, 36, 0, "{guid '123e4567-e89b-12d3-a456-426614174000'}", NULL, "1", "" },
    { "c_decimal", SQL_DECIMAL, 38, 10, " 12345.6789 ", "c_decimal = 12345.6789", "1", "" },
    { "c_decimal", SQL_DECIMAL, 38, 10, "-0.000001", "c_decimal = -0.000001", "", "" },
    { "c_boolean", SQL_BIT, 1, 0, "1", "c_boolean = 1", "1|3", "" },
    { "c_int", SQL_INTEGER, 10, 0, "42", "c_int = 42", "1", "" },
    { "c_bigint", SQL_BIGINT, 19, 0, "1234567890123", "c_bigint = 1234567890123", "1", "" },
    { "c_smallint", SQL_SMALLINT, 5, 0, "-32768", "c_smallint = -32768", "2", "" },
    { "c_tinyint", SQL_TINYINT, 3, 0, "7", "c_tinyint = 7", "1", "" },
    { BLOB_BACK, SQL_VARBINARY, 8, 0, "CAFEBABE", BLOB_COLUMN, "CAFEBABE", "" },
    { BLOB_BACK, SQL_VARBINARY, 8, 0, "0xcafebabe", BLOB_COLUMN, "CAFEBABE", "" },
    { "c_int", SQL_INTEGER, 10, 0, "abc", NULL, "", "22018" },
    { "c_int", SQL_INTEGER, 10, 0, "12.5", NULL, "", "22001" },
    { "c_tinyint", SQL_TINYINT, 3, 0, "300", NULL, "", "22003" },
    { "c_double", SQL_DOUBLE, 15, 0, "1e400", NULL, "", "22003" },
    { DATE_ROWS, SQL_TYPE_DATE, 10, 0, "2024-02-29 10:00:00", NULL, "", "22008" },
    { DATE_ROWS, SQL_TYPE_DATE, 10, 0, "2023-02-29", NULL, "", "22018" },
    { "c_uuid", SQL_GUID, 36, 0, "123e4567-e89b-12d3-a456", NULL, "", "22003" },
    { BLOB_BACK, SQL_VARBINARY, 2, 0, "CAFEBABE", NULL, "", "22001" },
    { BLOB_BACK, SQL_VARBINARY, 8, 0, "CAFEBAB", NULL, "", "22018" },
    { "c_boolean", SQL_BIT, 1, 0, "0.5", "c_boolean = 0", "2|4", "01S07" },
};

/* The rows sorted, so that the engine's order does not matter. */
static void sort_rows(char* io_text)
{
    char* parts[ROWS_MAX];
    int count = 0;
    for (char* part = strtok(io_text, "|"); part != NULL && count < ROWS_MAX; part = strtok(NULL, "|"))
    {
        parts[count++] = part;
    }
    for (int i = 1; i < count; ++i)
    {
        for (int j = i; j > 0 && strcmp(parts[j - 1], parts[j]) > 0; --j)
        {
            char* swap = parts[j];
            parts[j] = parts[j - 1];
            parts[j - 1] = swap;
        }
    }
    char sorted[ROWS_MAX * TEXT_MAX] = "";
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            strcat(sorted, "|");
        }
        strcat(sorted, parts[i]);
    }
    strcpy(io_text, sorted);
}

/* Text and wide text into every kind of column, and C NUMERIC and C BINARY. */
static void check_conversions(SQLHSTMT stmt, int mode)
{
    char text[512];
    Outcome got;
    Outcome want;
    for (size_t i = 0; i < sizeof(TEXT_CASES) / sizeof(TEXT_CASES[0]); ++i)
    {
        const TextCase* c = &TEXT_CASES[i];
        const int whole = (0 == strncmp(c->column, "SELECT", 6));
        if (NULL != c->literal)
        {
            if (0 == strncmp(c->literal, "SELECT", 6))
            {
                snprintf(text, sizeof(text), "%s", c->literal);
            }
            else
            {
                snprintf(text, sizeof(text), "SELECT id FROM quarn_fixture.all_types WHERE %s", c->literal);
            }
            literal(stmt, text, &want);
            sort_rows(want.text);
            EXPECT(0 == strcmp(want.text, c->rows), "mode %d: %s: [%s], not [%s]", mode, text, want.text, c->rows);
        }
        if (whole)
        {
            snprintf(text, sizeof(text), "%s", c->column);
        }
        else
        {
            snprintf(text, sizeof(text), "SELECT id FROM quarn_fixture.all_types WHERE %s = ?", c->column);
        }
        for (int wide = 0; wide < 2; ++wide)
        {
            SQLWCHAR wide_value[TEXT_MAX];
            const size_t count = strlen(c->value);
            for (size_t k = 0; k <= count; ++k)
            {
                wide_value[k] = (SQLWCHAR)(unsigned char)c->value[k];
            }
            SQLLEN length = wide ? (SQLLEN)(count * sizeof(SQLWCHAR)) : SQL_NTS;
            prepare(stmt, text);
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, wide ? SQL_C_WCHAR : SQL_C_CHAR, c->sql_type, c->column_size,
                             c->digits, wide ? (SQLPOINTER)wide_value : (SQLPOINTER)c->value, 0, &length);
            execute(stmt, &got);
            sort_rows(got.text);
            EXPECT(0 == strcmp(got.text, c->rows) && 0 == strcmp(got.state, c->state),
                   "mode %d: %s = '%s' as %s: [%s] %s, not [%s] %s", mode, c->column, c->value,
                   wide ? "SQL_C_WCHAR" : "SQL_C_CHAR", got.text, got.state, c->rows, c->state);
        }
    }

    /* C NUMERIC as pyodbc's fast executemany binds it: SQLBindParameter, then
       the descriptor's type, precision, scale and data pointer, for an array
       of three sets. */
    SQL_NUMERIC_STRUCT numbers[3];
    memset(numbers, 0, sizeof(numbers));
    const uint64_t magnitudes[3] = { 123456789, 0, 5000 }; /* 12345.6789, 0, 0.5 at scale 4 */
    for (int i = 0; i < 3; ++i)
    {
        numbers[i].precision = 10;
        numbers[i].scale = 4;
        numbers[i].sign = 1;
        memcpy(numbers[i].val, &magnitudes[i], sizeof(magnitudes[i]));
    }
    SQLLEN number_lengths[3] = { sizeof(SQL_NUMERIC_STRUCT), sizeof(SQL_NUMERIC_STRUCT), sizeof(SQL_NUMERIC_STRUCT) };
    SQLUSMALLINT statuses[3] = { 9, 9, 9 };
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_decimal = ?");
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)3, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 10, 4, numbers, sizeof(SQL_NUMERIC_STRUCT),
                     number_lengths);
    SQLHDESC apd = SQL_NULL_HDESC;
    SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
    SQLSetDescField(apd, 1, SQL_DESC_TYPE, (SQLPOINTER)SQL_C_NUMERIC, 0);
    SQLSetDescField(apd, 1, SQL_DESC_PRECISION, (SQLPOINTER)10, 0);
    SQLSetDescField(apd, 1, SQL_DESC_SCALE, (SQLPOINTER)4, 0);
    SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, numbers, 0);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "1;4;") && got.state[0] == '\0',
           "mode %d: three C NUMERIC sets into DECIMAL: [%s] %s, not [1;4;]", mode, got.text, got.state);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, NULL, 0);

    /* The same value written in, at the scale of orders.total. */
    literal(stmt, "SELECT order_id FROM quarn_demo.orders WHERE total = 21.25", &want);
    SQL_NUMERIC_STRUCT total;
    memset(&total, 0, sizeof(total));
    total.sign = 1;
    total.val[0] = 0x4d; /* 2125 */
    total.val[1] = 0x08;
    SQLLEN total_length = sizeof(total);
    prepare(stmt, "SELECT order_id FROM quarn_demo.orders WHERE total = ?");
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 10, 2, &total, sizeof(total), &total_length);
    SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
    SQLSetDescField(apd, 1, SQL_DESC_TYPE, (SQLPOINTER)SQL_C_NUMERIC, 0);
    SQLSetDescField(apd, 1, SQL_DESC_PRECISION, (SQLPOINTER)4, 0);
    SQLSetDescField(apd, 1, SQL_DESC_SCALE, (SQLPOINTER)2, 0);
    SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, &total, 0);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, want.text) && want.text[0] != '\0',
           "mode %d: total = 21.25 as C NUMERIC: [%s] %s, not [%s]", mode, got.text, got.state, want.text);

    /* 10^12 bound as NUMERIC(10,0) keeps every digit, whatever the bound
       precision: compared by value it matches no row and fails nothing;
       2.5 into INTEGER drops a fraction. */
    SQL_NUMERIC_STRUCT trillion;
    memset(&trillion, 0, sizeof(trillion));
    trillion.sign = 1;
    const uint64_t trillion_magnitude = UINT64_C(1000000000000);
    memcpy(trillion.val, &trillion_magnitude, sizeof(trillion_magnitude));
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_decimal = ?");
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_NUMERIC, 10, 0, &trillion, sizeof(trillion),
                     &total_length);
    SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
    SQLSetDescField(apd, 1, SQL_DESC_PRECISION, (SQLPOINTER)5, 0);
    SQLSetDescField(apd, 1, SQL_DESC_SCALE, (SQLPOINTER)0, 0);
    SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, &trillion, 0);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "") && got.state[0] == '\0', "mode %d: 10^12 as NUMERIC(10,0): [%s] %s", mode,
           got.text, got.state);
    SQL_NUMERIC_STRUCT two_and_half;
    memset(&two_and_half, 0, sizeof(two_and_half));
    two_and_half.sign = 1;
    two_and_half.val[0] = 25;
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_int = ?");
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_INTEGER, 0, 0, &two_and_half, sizeof(two_and_half),
                     &total_length);
    SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
    SQLSetDescField(apd, 1, SQL_DESC_PRECISION, (SQLPOINTER)2, 0);
    SQLSetDescField(apd, 1, SQL_DESC_SCALE, (SQLPOINTER)1, 0);
    SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, &two_and_half, 0);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "01S07") && got.text[0] == '\0', "mode %d: 2.5 into INTEGER: [%s] %s", mode,
           got.text, got.state);

    /* A DECIMAL or NUMERIC marker's column size is its precision, at least
       one digit, and its decimal digits its scale, at most the precision:
       SQLBindParameter refuses other sizes with HY104, whatever the C type,
       and the value bound before stays bound. */
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_decimal = ?");
    char decimal_text[] = "12345.6789";
    SQLLEN decimal_text_length = SQL_NTS;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 9, 4, decimal_text, sizeof(decimal_text),
                     &decimal_text_length);
    const struct
    {
        SQLSMALLINT c_type;
        SQLSMALLINT sql_type;
        SQLULEN size;
        SQLSMALLINT digits;
    } sizes[] = {
        { SQL_C_NUMERIC, SQL_DECIMAL, 0, 0 }, { SQL_C_CHAR, SQL_DECIMAL, 0, 0 }, { SQL_C_CHAR, SQL_NUMERIC, 0, 0 },
        { SQL_C_WCHAR, SQL_DECIMAL, 0, 0 },   { SQL_C_SLONG, SQL_DECIMAL, 0, 0 }, { SQL_C_CHAR, SQL_DECIMAL, 2, 3 },
        { SQL_C_NUMERIC, SQL_NUMERIC, 4, 5 }, { SQL_C_CHAR, SQL_DECIMAL, 4, -1 },
    };
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i)
    {
        const SQLRETURN bound = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, sizes[i].c_type, sizes[i].sql_type,
                                                 sizes[i].size, sizes[i].digits, &total, sizeof(total), &total_length);
        char bind_state[6];
        first_state(stmt, bind_state);
        EXPECT((SQL_ERROR == bound) && (0 == strcmp(bind_state, "HY104")),
               "mode %d: C type %d into SQL type %d of size %lu and digits %d: %d %s, not HY104", mode,
               sizes[i].c_type, sizes[i].sql_type, (unsigned long)sizes[i].size, sizes[i].digits, bound, bind_state);
    }
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "1"), "mode %d: 12345.6789 bound before the refused sizes: [%s] %s", mode, got.text,
           got.state);

    /* C BINARY beside the blob column, empty too, and an image of the wrong size. */
    unsigned char blob[4] = { 0xca, 0xfe, 0xba, 0xbe };
    SQLLEN blob_length = sizeof(blob);
    prepare(stmt, BLOB_BACK);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 8, 0, blob, sizeof(blob), &blob_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "CAFEBABE"), "mode %d: 0xcafebabe as C BINARY: [%s] %s", mode, got.text, got.state);
    blob_length = 0;
    literal(stmt, "SELECT c_blob FROM quarn_fixture.all_types WHERE id = 4", &want);
    prepare(stmt, "SELECT ? FROM quarn_fixture.all_types WHERE id = 4");
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 8, 0, blob, sizeof(blob), &blob_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, want.text), "mode %d: an empty C BINARY: [%s] %s, not [%s]", mode, got.text,
           got.state, want.text);
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_int = ?");
    SQLLEN three = 3;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_INTEGER, 0, 0, blob, sizeof(blob), &three);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "22003"), "mode %d: three bytes as an INTEGER: [%s] %s", mode, got.text, got.state);
    SQLINTEGER forty_two = 42;
    SQLLEN four = 4;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_INTEGER, 0, 0, &forty_two, 4, &four);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "1"), "mode %d: 42 as four bytes: [%s] %s", mode, got.text, got.state);
}

/* A C timestamp case: the question with its marker, the marker's SQL type,
   size and decimal digits, the value, and the rows or the SQLSTATE wanted;
   a literal question that must give the same rows, when there is one. */
typedef struct
{
    const char* question;
    SQLSMALLINT sql_type;
    SQLULEN column_size;
    SQLSMALLINT digits;
    SQL_TIMESTAMP_STRUCT value;
    const char* literal;
    const char* rows;
    const char* state;
} StampCase;

#define BY_ID(condition) "SELECT id FROM quarn_fixture.all_types WHERE " condition
#define STAMP_BACK "SELECT ? FROM quarn_fixture.all_types WHERE id = 1"

static const StampCase STAMP_CASES[] = {
    { BY_ID("c_timestamp = ?"), SQL_TYPE_TIMESTAMP, 23, 3, { 2024, 2, 29, 13, 45, 30, 123000000 },
      BY_ID("c_timestamp = {ts '2024-02-29 13:45:30.123'}"), "1", "" },
    { BY_ID("c_timestamp < ?"), SQL_TYPE_TIMESTAMP, 19, 0, { 1970, 1, 1, 0, 0, 0, 0 },
      BY_ID("c_timestamp < {ts '1970-01-01 00:00:00'}"), "2|4", "" },
    { BY_ID(DATE_ROWS " = ?"), SQL_TYPE_DATE, 10, 0, { 2024, 2, 29, 0, 0, 0, 0 },
      BY_ID(DATE_ROWS " = {d '2024-02-29'}"), "1", "" },
    { BY_ID("c_time = ?"), SQL_TYPE_TIME, 8, 0, { 2024, 2, 29, 12, 0, 0, 0 }, BY_ID("c_time = {t '12:00:00'}"), "4",
      "" },
    { STAMP_BACK, SQL_VARCHAR, 30, 0, { 2024, 2, 29, 13, 45, 30, 0 }, NULL, "2024-02-29 13:45:30", "" },
    { STAMP_BACK, SQL_WVARCHAR, 30, 0, { -5, 2, 29, 13, 45, 30, 0 }, NULL, "-0005-02-29 13:45:30", "" },
    { BY_ID("c_timestamp = ?"), SQL_TYPE_TIMESTAMP, 23, 3, { 2024, 13, 1, 0, 0, 0, 0 }, NULL, "", "22007" },
    { BY_ID(DATE_ROWS " = ?"), SQL_TYPE_DATE, 10, 0, { 2024, 2, 30, 0, 0, 0, 0 }, NULL, "", "22007" },
    { BY_ID(DATE_ROWS " = ?"), SQL_TYPE_DATE, 10, 0, { 2024, 2, 29, 10, 0, 0, 0 }, NULL, "", "22008" },
    { BY_ID("c_timestamp = ?"), SQL_TYPE_TIMESTAMP, 23, 3, { 2024, 2, 29, 13, 45, 30, 123456789 }, NULL, "",
      "22008" },
    { BY_ID("c_time = ?"), SQL_TYPE_TIME, 8, 0, { 2024, 2, 29, 12, 0, 0, 500000000 }, NULL, "", "22008" },
    { STAMP_BACK, SQL_VARCHAR, 10, 0, { 2024, 2, 29, 13, 45, 30, 0 }, NULL, "", "22001" },
};

/* C timestamps under the new and the old code into every date-time and text
   marker, and a NaN into an integer. */
static void check_datetimes(SQLHSTMT stmt, int mode)
{
    static const SQLSMALLINT codes[2] = { SQL_C_TYPE_TIMESTAMP, SQL_C_TIMESTAMP };
    Outcome got;
    Outcome want;
    for (size_t i = 0; i < sizeof(STAMP_CASES) / sizeof(STAMP_CASES[0]); ++i)
    {
        const StampCase* c = &STAMP_CASES[i];
        if (NULL != c->literal)
        {
            literal(stmt, c->literal, &want);
            sort_rows(want.text);
            EXPECT(0 == strcmp(want.text, c->rows), "mode %d: %s: [%s], not [%s]", mode, c->literal, want.text,
                   c->rows);
        }
        for (int k = 0; k < 2; ++k)
        {
            SQL_TIMESTAMP_STRUCT value = c->value;
            SQLLEN length = sizeof(value);
            prepare(stmt, c->question);
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, codes[k], c->sql_type, c->column_size, c->digits, &value,
                             sizeof(value), &length);
            execute(stmt, &got);
            sort_rows(got.text);
            EXPECT(0 == strcmp(got.text, c->rows) && 0 == strcmp(got.state, c->state),
                   "mode %d: case %d as C type %d: %s: [%s] %s, not [%s] %s", mode, (int)i, (int)codes[k],
                   c->question, got.text, got.state, c->rows, c->state);
        }
    }

    /* A C DATE and a C TIME into their own markers. */
    SQL_DATE_STRUCT date = { 2024, 2, 29 };
    SQLLEN date_length = sizeof(date);
    prepare(stmt, BY_ID(DATE_ROWS " = ?"));
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &date, sizeof(date),
                     &date_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "1") && got.state[0] == '\0', "mode %d: C DATE 2024-02-29: [%s] %s", mode, got.text,
           got.state);
    SQL_TIME_STRUCT time = { 12, 0, 0 };
    SQLLEN time_length = sizeof(time);
    literal(stmt, BY_ID("c_time > {t '12:00:00'}"), &want);
    sort_rows(want.text);
    prepare(stmt, BY_ID("c_time > ?"));
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, &time, sizeof(time),
                     &time_length);
    execute(stmt, &got);
    sort_rows(got.text);
    EXPECT(0 == strcmp(got.text, want.text) && want.text[0] != '\0', "mode %d: C TIME > 12:00:00: [%s] %s, not [%s]",
           mode, got.text, got.state, want.text);

    double nan = NAN;
    SQLLEN nan_length = sizeof(nan);
    prepare(stmt, BY_ID("c_int = ?"));
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_INTEGER, 0, 0, &nan, sizeof(nan), &nan_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "22003"), "mode %d: NaN as an INTEGER: [%s] %s", mode, got.text, got.state);
}

/* A C interval case: the C type, the value (sign, then the fields from the
   year or day on), the SQL interval of the same fields with the column size
   and decimal digits of its marker, the interval literal, and the text the
   value has in VARCHAR(40); the INTEGER it gives (NULL for the multi-field
   types). */
typedef struct
{
    SQLSMALLINT c_type;
    SQLSMALLINT sign;
    SQLUINTEGER fields[5];
    SQLSMALLINT sql_type;
    SQLULEN column_size;
    SQLSMALLINT digits;
    const char* literal;
    const char* text;
    const char* integer;
} IntervalCase;

static const IntervalCase INTERVAL_CASES[] = {
    { SQL_C_INTERVAL_YEAR, 0, { 5 }, SQL_INTERVAL_YEAR, 2, 0, "INTERVAL '5' YEAR", "5", "5" },
    { SQL_C_INTERVAL_MONTH, 1, { 0, 14 }, SQL_INTERVAL_MONTH, 2, 0, "INTERVAL -'14' MONTH", "-14", "-14" },
    { SQL_C_INTERVAL_DAY, 1, { 7 }, SQL_INTERVAL_DAY, 2, 0, "INTERVAL -'7' DAY", "-7", "-7" },
    { SQL_C_INTERVAL_HOUR, 0, { 0, 25 }, SQL_INTERVAL_HOUR, 2, 0, "INTERVAL '25' HOUR", "25", "25" },
    { SQL_C_INTERVAL_MINUTE, 0, { 0, 0, 90 }, SQL_INTERVAL_MINUTE, 2, 0, "INTERVAL '90' MINUTE", "90", "90" },
    { SQL_C_INTERVAL_SECOND, 0, { 0, 0, 0, 12, 0 }, SQL_INTERVAL_SECOND, 9, 6, "INTERVAL '12.000000' SECOND(2, 6)",
      "12.000000", "12" },
    { SQL_C_INTERVAL_YEAR_TO_MONTH, 0, { 3, 7 }, SQL_INTERVAL_YEAR_TO_MONTH, 5, 0, "INTERVAL '3-07' YEAR TO MONTH",
      "3-07", NULL },
    { SQL_C_INTERVAL_DAY_TO_HOUR, 0, { 3, 4 }, SQL_INTERVAL_DAY_TO_HOUR, 5, 0, "INTERVAL '3 04' DAY TO HOUR",
      "3 04", NULL },
    { SQL_C_INTERVAL_DAY_TO_MINUTE, 1, { 3, 4, 5 }, SQL_INTERVAL_DAY_TO_MINUTE, 8, 0,
      "INTERVAL -'3 04:05' DAY TO MINUTE", "-3 04:05", NULL },
    { SQL_C_INTERVAL_DAY_TO_SECOND, 0, { 3, 4, 5, 6, 7 }, SQL_INTERVAL_DAY_TO_SECOND, 18, 6,
      "INTERVAL '3 04:05:06.000007' DAY TO SECOND(6)", "3 04:05:06.000007", NULL },
    { SQL_C_INTERVAL_HOUR_TO_MINUTE, 0, { 0, 10, 30 }, SQL_INTERVAL_HOUR_TO_MINUTE, 5, 0,
      "INTERVAL '10:30' HOUR TO MINUTE", "10:30", NULL },
    { SQL_C_INTERVAL_HOUR_TO_SECOND, 0, { 0, 1, 2, 3, 4 }, SQL_INTERVAL_HOUR_TO_SECOND, 15, 6,
      "INTERVAL '1:02:03.000004' HOUR TO SECOND(6)", "1:02:03.000004", NULL },
    { SQL_C_INTERVAL_MINUTE_TO_SECOND, 0, { 0, 0, 90, 15, 5 }, SQL_INTERVAL_MINUTE_TO_SECOND, 12, 6,
      "INTERVAL '90:15.000005' MINUTE TO SECOND(6)", "90:15.000005", NULL },
};

#define ON_CUSTOMER_1 " FROM quarn_demo.customers WHERE customer_id = 1"

static SQL_INTERVAL_STRUCT interval_of(SQLSMALLINT sign, const SQLUINTEGER* fields)
{
    SQL_INTERVAL_STRUCT value;
    memset(&value, 0, sizeof(value));
    value.interval_sign = sign;
    value.intval.day_second.day = fields[0];
    value.intval.day_second.hour = fields[1];
    value.intval.day_second.minute = fields[2];
    value.intval.day_second.second = fields[3];
    value.intval.day_second.fraction = fields[4];
    return value;
}

/* One C interval bound as the only marker of the question. */
static void bind_interval(SQLHSTMT stmt, const char* question, SQLSMALLINT c_type, SQL_INTERVAL_STRUCT* value,
                          SQLSMALLINT sql_type, SQLULEN column_size, SQLSMALLINT digits, SQLLEN* length, Outcome* out)
{
    *length = sizeof(*value);
    prepare(stmt, question);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, c_type, sql_type, column_size, digits, value, sizeof(*value), length);
    execute(stmt, out);
}

/* The thirteen C interval types into text, integers and their own intervals. */
static void check_intervals(SQLHSTMT stmt, int mode)
{
    char text[512];
    Outcome got;
    Outcome want;
    SQLLEN length = 0;
    for (size_t i = 0; i < sizeof(INTERVAL_CASES) / sizeof(INTERVAL_CASES[0]); ++i)
    {
        const IntervalCase* c = &INTERVAL_CASES[i];
        SQL_INTERVAL_STRUCT value = interval_of(c->sign, c->fields);
        bind_interval(stmt, "SELECT CAST(? AS VARCHAR(40))" ON_CUSTOMER_1, c->c_type, &value, SQL_VARCHAR, 40, 0,
                      &length, &got);
        EXPECT(0 == strcmp(got.text, c->text) && got.state[0] == '\0', "mode %d: C type %d into VARCHAR: [%s] %s, not [%s]",
               mode, (int)c->c_type, got.text, got.state, c->text);
        if (NULL != c->integer)
        {
            snprintf(text, sizeof(text), "SELECT CAST(%s AS INTEGER)" ON_CUSTOMER_1, c->integer);
            literal(stmt, text, &want);
            bind_interval(stmt, "SELECT CAST(? AS INTEGER)" ON_CUSTOMER_1, c->c_type, &value, SQL_INTEGER, 0, 0,
                          &length, &got);
            EXPECT(0 == strcmp(got.text, want.text) && 0 == strcmp(want.text, c->integer) && got.state[0] == '\0',
                   "mode %d: C type %d into INTEGER: [%s] %s, not [%s]", mode, (int)c->c_type, got.text, got.state,
                   want.text);
        }
        snprintf(text, sizeof(text), "SELECT %s" ON_CUSTOMER_1, c->literal);
        literal(stmt, text, &want);
        bind_interval(stmt, "SELECT ?" ON_CUSTOMER_1, c->c_type, &value, c->sql_type, c->column_size, c->digits,
                      &length, &got);
        EXPECT(0 == strcmp(got.text, want.text) && want.text[0] != '\0' && got.state[0] == '\0',
               "mode %d: C type %d into its own interval: [%s] %s, not [%s] of %s", mode, (int)c->c_type, got.text,
               got.state, want.text, c->literal);
    }

    /* The marker's column size sets its leading precision: 150 days need 3. */
    literal(stmt, "SELECT INTERVAL '150' DAY(3)" ON_CUSTOMER_1, &want);
    const SQLUINTEGER days[5] = { 150 };
    SQL_INTERVAL_STRUCT value = interval_of(0, days);
    bind_interval(stmt, "SELECT ?" ON_CUSTOMER_1, SQL_C_INTERVAL_DAY, &value, SQL_INTERVAL_DAY, 3, 0, &length, &got);
    EXPECT(0 == strcmp(got.text, want.text) && want.text[0] != '\0',
           "mode %d: 150 days as INTERVAL DAY(3): [%s] %s, not [%s]", mode, got.text, got.state, want.text);
    bind_interval(stmt, "SELECT ?" ON_CUSTOMER_1, SQL_C_INTERVAL_DAY, &value, SQL_INTERVAL_DAY, 2, 0, &length, &got);
    EXPECT(0 == strcmp(got.state, "22015"), "mode %d: 150 days as INTERVAL DAY(2): [%s] %s", mode, got.text,
           got.state);
    SQLINTEGER count = 150;
    SQLLEN count_length = sizeof(count);
    prepare(stmt, "SELECT ?" ON_CUSTOMER_1);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTERVAL_DAY, 3, 0, &count, 0, &count_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, want.text) && got.state[0] == '\0',
           "mode %d: SQL_C_SLONG 150 as INTERVAL DAY(3): [%s] %s, not [%s]", mode, got.text, got.state, want.text);

    /* An hour of 30 after the day is no interval: refused into every target. */
    const SQLUINTEGER thirty[5] = { 1, 30 };
    value = interval_of(0, thirty);
    bind_interval(stmt, "SELECT ?" ON_CUSTOMER_1, SQL_C_INTERVAL_DAY_TO_HOUR, &value, SQL_INTERVAL_DAY_TO_HOUR, 5, 0,
                  &length, &got);
    EXPECT(0 == strcmp(got.state, "22015"), "mode %d: 1 day 30 hours as an interval: [%s] %s", mode, got.text,
           got.state);
    bind_interval(stmt, "SELECT CAST(? AS VARCHAR(40))" ON_CUSTOMER_1, SQL_C_INTERVAL_DAY_TO_HOUR, &value, SQL_VARCHAR,
                  40, 0, &length, &got);
    EXPECT(0 == strcmp(got.state, "22015"), "mode %d: 1 day 30 hours as text: [%s] %s", mode, got.text, got.state);

    /* Beyond INTEGER, beyond the VARCHAR, and a second's fraction dropped. */
    const SQLUINTEGER many[5] = { 0, 3000000000u };
    value = interval_of(0, many);
    bind_interval(stmt, "SELECT CAST(? AS INTEGER)" ON_CUSTOMER_1, SQL_C_INTERVAL_MONTH, &value, SQL_INTEGER, 0, 0,
                  &length, &got);
    EXPECT(0 == strcmp(got.state, "22003"), "mode %d: 3e9 months as an INTEGER: [%s] %s", mode, got.text, got.state);
    const SQLUINTEGER stamp[5] = { 3, 4, 5, 6, 7 };
    value = interval_of(0, stamp);
    bind_interval(stmt, "SELECT CAST(? AS VARCHAR(40))" ON_CUSTOMER_1, SQL_C_INTERVAL_DAY_TO_SECOND, &value,
                  SQL_VARCHAR, 5, 0, &length, &got);
    EXPECT(0 == strcmp(got.state, "22001"), "mode %d: a day to second in VARCHAR(5): [%s] %s", mode, got.text,
           got.state);
    const SQLUINTEGER half[5] = { 0, 0, 0, 12, 500000 };
    value = interval_of(0, half);
    bind_interval(stmt, "SELECT CAST(? AS INTEGER)" ON_CUSTOMER_1, SQL_C_INTERVAL_SECOND, &value, SQL_INTEGER, 0, 0,
                  &length, &got);
    EXPECT(0 == strcmp(got.text, "12") && 0 == strcmp(got.state, "01S07"), "mode %d: 12.5 s as an INTEGER: [%s] %s",
           mode, got.text, got.state);
}

/* An integer column bound as C INTERVAL MINUTE TO SECOND: the conversion
   does not exist, so the first fetch fails once with 07006 (not 22015 for
   the value); as C INTERVAL MINUTE the value arrives. */
static void check_int_into_intervals(SQLHSTMT stmt, int mode)
{
    static const char* const question = "SELECT customer_id" ON_CUSTOMER_1;
    SQL_INTERVAL_STRUCT value;
    SQLLEN indicator = 0;
    char state[6];
    memset(&value, 0, sizeof(value));
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)question, SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "mode %d: %s: %d", mode, question, (int)rc);
    SQLBindCol(stmt, 1, SQL_C_INTERVAL_MINUTE_TO_SECOND, &value, sizeof(value), &indicator);
    rc = SQLFetch(stmt);
    first_state(stmt, state);
    SQLLEN records = 0;
    SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_NUMBER, &records, 0, NULL);
    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "07006") && 1 == records,
           "mode %d: an int as C INTERVAL MINUTE TO SECOND: %d %s, %ld records", mode, (int)rc, state, (long)records);
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_UNBIND);

    rc = SQLExecDirect(stmt, (SQLCHAR*)question, SQL_NTS);
    SQLBindCol(stmt, 1, SQL_C_INTERVAL_MINUTE, &value, sizeof(value), &indicator);
    rc = SQLFetch(stmt);
    EXPECT(SQL_SUCCEEDED(rc) && 1 == value.intval.day_second.minute,
           "mode %d: an int as C INTERVAL MINUTE: %d, minute %u", mode, (int)rc,
           (unsigned)value.intval.day_second.minute);
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_UNBIND);
}

static void check_mode(SQLHENV env, const char* connection, int mode)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    char text[512];
    Outcome got;
    Outcome want;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    snprintf(text, sizeof(text), "%s;QueryMode=%d", connection, mode);
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, out, sizeof(out), &length,
                                        SQL_DRIVER_NOPROMPT)))
    {
        fprintf(stderr, "SKIP: no node\n");
        exit(77);
    }
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);

    /* The customer key as a 32-bit integer, as text and as NULL. */
    const char* key_filter = "SELECT name FROM quarn_demo.customers WHERE customer_id = ?";
    literal(stmt, "SELECT name FROM quarn_demo.customers WHERE customer_id = 3", &want);
    EXPECT(want.text[0] != '\0', "mode %d: customer 3 has no name", mode);
    SQLINTEGER key = 3;
    SQLLEN key_length = sizeof(key);
    prepare(stmt, key_filter);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, &key_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, want.text), "mode %d: key 3 as SQL_C_SLONG: [%s] %s, not [%s]", mode, got.text,
           got.state, want.text);
    key_length = SQL_NULL_DATA;
    execute(stmt, &got);
    EXPECT(got.text[0] == '\0' && got.state[0] == '\0', "mode %d: a NULL key: [%s] %s", mode, got.text, got.state);
    char key_text[] = "3";
    SQLLEN text_length = SQL_NTS;
    prepare(stmt, key_filter);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, key_text, sizeof(key_text),
                     &text_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, want.text), "mode %d: key \"3\" as SQL_C_CHAR: [%s] %s", mode, got.text,
           got.state);

    /* Text outside the basic plane, as UTF-16 code units. */
    SQLWCHAR wide[] = { 0xD83D, 0xDE00, ' ', 0xD834, 0xDD1E, ' ', 0xD841, 0xDF0E, 0 };
    SQLLEN wide_length = (SQLLEN)(sizeof(wide) - sizeof(SQLWCHAR));
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_text = ?");
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 8, 0, wide, sizeof(wide), &wide_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, "3"), "mode %d: text outside the basic plane: [%s] %s", mode, got.text, got.state);

    /* IN over three markers. */
    SQLINTEGER keys[3] = { 1, 3, 5 };
    SQLLEN key_lengths[3] = { 4, 4, 4 };
    literal(stmt, "SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (1, 3, 5)", &want);
    prepare(stmt, "SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (?, ?, ?)");
    for (SQLUSMALLINT i = 0; i < 3; ++i)
    {
        SQLBindParameter(stmt, (SQLUSMALLINT)(i + 1), SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &keys[i], 0,
                         &key_lengths[i]);
    }
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.text, want.text), "mode %d: IN (?, ?, ?): [%s] %s, not [%s]", mode, got.text, got.state,
           want.text);

    /* Every integer column against every integer C type that holds the value. */
    int compared = 0;
    for (size_t c = 0; c < sizeof(COLUMNS) / sizeof(COLUMNS[0]); ++c)
    {
        for (int row = 0; row < 4; ++row)
        {
            const int64_t value = COLUMNS[c].values[row];
            snprintf(text, sizeof(text), "SELECT id FROM quarn_fixture.all_types WHERE %s = %lld",
                     COLUMNS[c].column, (long long)value);
            literal(stmt, text, &want);
            char row_text[4];
            snprintf(row_text, sizeof(row_text), "%d", row + 1);
            EXPECT(0 == strcmp(want.text, row_text), "mode %d: %s with the value written in: [%s]", mode, text,
                   want.text);
            snprintf(text, sizeof(text), "SELECT id FROM quarn_fixture.all_types WHERE %s = ?", COLUMNS[c].column);
            for (size_t t = 0; t < sizeof(C_TYPES) / sizeof(C_TYPES[0]); ++t)
            {
                unsigned char bytes[8];
                if (!fits(&C_TYPES[t], value, bytes))
                {
                    continue;
                }
                SQLLEN size = C_TYPES[t].size;
                prepare(stmt, text);
                SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, C_TYPES[t].type, COLUMNS[c].sql_type, 0, 0, bytes, 0,
                                 &size);
                execute(stmt, &got);
                ++compared;
                EXPECT(0 == strcmp(got.text, want.text), "mode %d: %s = %lld as %s: [%s] %s, not [%s]", mode,
                       COLUMNS[c].column, (long long)value, C_TYPES[t].name, got.text, got.state, want.text);
            }
        }
    }

    /* Out of the parameter's range, and beyond its column size. */
    int64_t big = INT64_C(1) << 40;
    SQLLEN big_length = sizeof(big);
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_int = ?");
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &big, 0, &big_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "22003"), "mode %d: 2^40 as an INTEGER: [%s] %s", mode, got.text, got.state);
    char six[] = "abcdef";
    SQLLEN six_length = 6;
    prepare(stmt, "SELECT id FROM quarn_fixture.all_types WHERE c_text = ?");
    /* A VARCHAR binding describes the value (the text column bounds no
       length): six bytes in VARCHAR(1) run; a fixed-length CHAR binding keeps
       its size. */
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, six, sizeof(six), &six_length);
    execute(stmt, &got);
    EXPECT('\0' == got.state[0], "mode %d: six bytes in VARCHAR(1): [%s] %s", mode, got.text, got.state);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 1, 0, six, sizeof(six), &six_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "22001"), "mode %d: six bytes in CHAR(1): [%s] %s", mode, got.text, got.state);
    /* The column size counts characters: three of them do not fit CHAR(2)
       though far within its bytes; two characters of two bytes each do. */
    char three[] = "abc";
    SQLLEN three_length = 3;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 2, 0, three, sizeof(three), &three_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "22001"), "mode %d: three characters in CHAR(2): [%s] %s", mode, got.text,
           got.state);
    char two[] = "\xc3\xa9\xc3\xa9";
    SQLLEN two_length = 4;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 2, 0, two, sizeof(two), &two_length);
    execute(stmt, &got);
    EXPECT('\0' == got.state[0], "mode %d: two characters of two bytes in CHAR(2): [%s] %s", mode, got.text,
           got.state);

    check_int_into_intervals(stmt, mode);
    check_conversions(stmt, mode);
    check_datetimes(stmt, mode);
    check_intervals(stmt, mode);

    printf("mode %d: %d integer parameters compared\n", mode, compared);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1]
                                        : "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=127.0.0.1;Port=9042";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    check_mode(env, connection, 0);
    check_mode(env, connection, 2);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("parameters with C types agree with the values written in\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
