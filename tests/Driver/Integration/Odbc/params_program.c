/* Parameter values bound with C types through the driver manager, in the SQL
   query mode (QueryMode=0) and the default mode (2): the customer key as
   SQL_C_SLONG, as text and as NULL; a name outside the basic plane as
   SQL_C_WCHAR; an IN list over three markers; and the integer columns of
   the fixture table against every integer C type, each execution giving the
   rows of the same question with the value written in.  A value beyond the
   parameter's type gives 22003, text beyond its column size 22001.  Exit 77
   when no node answers. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

static int g_failures = 0;

#define EXPECT(condition, ...)                     \
    do                                             \
    {                                              \
        if (!(condition))                          \
        {                                          \
            fprintf(stderr, "FAIL: " __VA_ARGS__); \
            fprintf(stderr, "\n");                 \
            ++g_failures;                          \
        }                                          \
    } while (0)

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
    if (!SQL_SUCCEEDED(SQLExecute(stmt)))
    {
        first_state(stmt, out->state);
        SQLFreeStmt(stmt, SQL_CLOSE);
        return;
    }
    char value[TEXT_MAX];
    SQLLEN indicator = 0;
    SQLBindCol(stmt, 1, SQL_C_CHAR, value, sizeof(value), &indicator);
    while (SQL_SUCCEEDED(SQLFetch(stmt)))
    {
        if (out->text[0] != '\0')
        {
            strcat(out->text, "|");
        }
        strncat(out->text, (SQL_NULL_DATA == indicator) ? "NULL" : value, TEXT_MAX - 1);
    }
    SQLFreeStmt(stmt, SQL_UNBIND);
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
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, six, sizeof(six), &six_length);
    execute(stmt, &got);
    EXPECT(0 == strcmp(got.state, "22001"), "mode %d: six bytes in VARCHAR(1): [%s] %s", mode, got.text, got.state);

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
