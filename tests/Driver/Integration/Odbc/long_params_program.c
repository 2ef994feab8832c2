/* Long text and blob parameters and text that is not UTF-8, from a C
   program through the driver manager, in the SQL query mode (QueryMode=0)
   and the default mode (2), in the three orders of calls a program uses:
   bind then SQLExecDirect; bind, SQLPrepare, SQLExecute; SQLPrepare, bind,
   SQLExecute.  In every order a variable-length binding (SQL_VARCHAR,
   SQL_LONGVARCHAR, SQL_WVARCHAR, SQL_VARBINARY) of 100,000 bytes with a
   column size of 10 or 4000 is written whole, and a fixed-length one
   (SQL_CHAR, SQL_WCHAR, SQL_BINARY) of 11 with a size of 10 is refused
   with 22001 naming the parameter, and nothing is written.  A text
   parameter that is not UTF-8 (SQL_C_CHAR bytes, SQL_C_WCHAR with an
   unpaired surrogate, whole or sent at execution) is refused with 22018
   naming the parameter, and nothing is written.  What Cassandra holds is
   read back through a CQL-mode connection.  Exit 77 when no node
   answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

/* Each check fills a Binding from a table row, hands it to execute_in_order on a connection in the
   mode under test, then asks read_back over the separate CQL connection what the row holds, so the
   verdict rests on both the diagnostic and the stored data. make_values has to run before the
   checks, because the long bindings point into the global buffers it fills. Both checks draw row
   ids from one counter owned by main, and both read into the shared g_read, so a result must be
   compared before the next read_back. Failures gather in g_failures, which main turns into the
   exit code. */
#define KEYSPACE "quarn_long_params_c"

enum
{
    LONG_BYTES = 100000,
    /* Room for twice the bytes written, so a stored value longer than the one sent, up to that
       limit, is still read whole and shows up as a wrong length instead of a truncated read. */
    READ_MAX = 2 * LONG_BYTES + 16,
    /* Has to match both the number of Order constants and the entries of ORDER_NAMES: the checks
       count from 0 to ORDERS - 1, cast the counter to Order and use it as the index of the name. */
    ORDERS = 3
};

typedef enum
{
    BIND_EXEC_DIRECT,
    BIND_PREPARE_EXECUTE,
    PREPARE_BIND_EXECUTE
} Order;

static const char* const ORDER_NAMES[ORDERS] = { "bind, SQLExecDirect", "bind, SQLPrepare, SQLExecute",
                                                 "SQLPrepare, bind, SQLExecute" };

/* Copies the first diagnostic record of the handle. out_state needs at least 6 bytes, five for the
   SQLSTATE and one for the terminator, and in_size has to fit an SQLSMALLINT. Both texts start out
   empty, so a handle without a record gives empty strings and not leftovers of an earlier call. */
static void diagnostic(SQLSMALLINT type, SQLHANDLE handle, char* out_state, char* out_message, size_t in_size)
{
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    out_message[0] = '\0';
    SQLGetDiagRec(type, handle, 1, state, &native, (SQLCHAR*)out_message, (SQLSMALLINT)in_size, &length);
    strcpy(out_state, (const char*)state);
}

/* Opens a connection with the query mode appended to the caller's connection string. It does not
   return on failure: the whole program ends with 77, whichever connection it was. The caller owns
   the handle and has to disconnect it before freeing it. */
static SQLHDBC connect_mode(SQLHENV env, const char* in_connection, int in_mode)
{
    char text[1024];
    snprintf(text, sizeof(text), "%s;QueryMode=%d", in_connection, in_mode);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, out, sizeof(out), &length, SQL_DRIVER_NOPROMPT)))
    {
        char state[6];
        char message[512];
        diagnostic(SQL_HANDLE_DBC, dbc, state, message, sizeof(message));
        fprintf(stderr, "SKIP: no node: %s %s\n", state, message);
        exit(77);
    }
    return dbc;
}

/* Runs a setup or cleanup statement that has no parameters and whose result nobody reads.
   SQL_NO_DATA counts as success, since ODBC 3 may return it for a statement that affected no rows. */
static void run(SQLHDBC dbc, const char* in_text)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && (SQL_NO_DATA != rc))
    {
        char state[6];
        char message[512];
        diagnostic(SQL_HANDLE_STMT, stmt, state, message, sizeof(message));
        EXPECT(0, "%s: %s %s", in_text, state, message);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* One parameter as a program binds it. */
typedef struct
{
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    /* The column size passed to SQLBindParameter. For the text types it counts characters and for
       the binary ones bytes, while length below is in bytes for both. */
    SQLULEN size;
    const void* value;
    SQLLEN length; /* bytes, or SQL_DATA_AT_EXEC */
    const void* pieces; /* sent with SQLPutData when the length is SQL_DATA_AT_EXEC */
    SQLLEN piecesLength;
    SQLLEN split; /* when not 0, the bytes sent by a first SQLPutData, the rest by a second */
} Binding;

/* Runs the statement with its parameter 1 (and, for two, parameter 1 an
   integer key and parameter 2 the value) in the given order; the return
   code, and the first diagnostic in out_state and out_message. */
static SQLRETURN execute_in_order(SQLHDBC dbc, Order in_order, const char* in_sql, const SQLINTEGER* in_key,
                                  const Binding* in_value, char* out_state, char* out_message, size_t in_size)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    /* The driver reads the length variables at execution, not when they are bound, so keyLength
       and valueLength have to stay alive until the last SQLParamData. They live at function level
       for that reason, as do the caller's key and value buffers beyond it. */
    SQLLEN keyLength = sizeof(SQLINTEGER);
    SQLLEN valueLength = in_value->length;
    /* Without a key the value is the statement's only marker. With one, the key takes marker 1 and
       the value moves to 2, which is the number the refusal's message must then name. */
    const SQLUSMALLINT valueNumber = (NULL == in_key) ? 1 : 2;
    SQLRETURN rc = SQL_SUCCESS;
    /* Three steps cover all the orders. PREPARE_BIND_EXECUTE prepares at step 0 and binds at 1;
       BIND_PREPARE_EXECUTE binds at 0 and prepares at 1; BIND_EXEC_DIRECT binds at 0 and does
       nothing at 1. Step 2 executes in each. A failed step ends the loop, so a refusal raised as
       early as the bind or the prepare is returned with its own diagnostic. */
    for (int step = 0; step < 3 && SQL_SUCCEEDED(rc); ++step)
    {
        const int prepareNow = ((PREPARE_BIND_EXECUTE == in_order) && (0 == step)) ||
                               ((BIND_PREPARE_EXECUTE == in_order) && (1 == step));
        const int bindNow = ((PREPARE_BIND_EXECUTE == in_order) && (1 == step)) ||
                            ((PREPARE_BIND_EXECUTE != in_order) && (0 == step));
        if (prepareNow)
        {
            rc = SQLPrepare(stmt, (SQLCHAR*)in_sql, SQL_NTS);
        }
        else if (bindNow)
        {
            if (NULL != in_key)
            {
                rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, (SQLPOINTER)in_key,
                                      sizeof(SQLINTEGER), &keyLength);
            }
            if (SQL_SUCCEEDED(rc))
            {
                /* With SQL_DATA_AT_EXEC the length is a negative marker and not a byte count, so
                   it must not be passed on as the size of the buffer. */
                const SQLLEN buffer = (SQL_DATA_AT_EXEC == in_value->length) ? 0 : in_value->length;
                rc = SQLBindParameter(stmt, valueNumber, SQL_PARAM_INPUT, in_value->cType, in_value->sqlType,
                                      in_value->size, 0, (SQLPOINTER)in_value->value, buffer, &valueLength);
            }
        }
        else if (2 == step)
        {
            rc = (BIND_EXEC_DIRECT == in_order) ? SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS) : SQLExecute(stmt);
        }
    }
    /* SQL_NEED_DATA is not a success code, but it can only come from the execution at step 2, so
       the loop was ending anyway. The first SQLParamData asks for the value, SQLPutData delivers
       it, and the second SQLParamData runs the statement and gives its return code. The token goes
       unchecked because the key is bound with a real length, leaving the value as the one
       parameter sent this way. */
    if (SQL_NEED_DATA == rc)
    {
        SQLPOINTER token = NULL;
        rc = SQLParamData(stmt, &token);
        if (SQL_NEED_DATA == rc)
        {
            /* A split of 0 sends everything at once. For the four bytes "ab\xe4\xb8" with a split
               of 3, the first call sends "ab\xe4" and the second the remaining "\xb8", so the cut
               falls inside a character. */
            const SQLLEN first = (0 == in_value->split) ? in_value->piecesLength : in_value->split;
            rc = SQLPutData(stmt, (SQLPOINTER)in_value->pieces, first);
            if (SQL_SUCCEEDED(rc) && (first < in_value->piecesLength))
            {
                rc = SQLPutData(stmt, (SQLPOINTER)((const char*)in_value->pieces + first), in_value->piecesLength - first);
            }
            if (SQL_SUCCEEDED(rc))
            {
                rc = SQLParamData(stmt, &token);
            }
        }
    }
    out_state[0] = '\0';
    out_message[0] = '\0';
    /* SQL_SUCCESS_WITH_INFO is read too: the checks accept plain SQL_SUCCESS alone, and the
       warning's text then appears in their failure message. This has to come before the handle is
       freed, as its diagnostics go with it. */
    if (SQL_SUCCESS != rc)
    {
        diagnostic(SQL_HANDLE_STMT, stmt, out_state, out_message, in_size);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rc;
}

/* The value Cassandra holds in the column of the row, read through the CQL
   connection as the C type given; -1 when the row is missing, -2 when the
   value is NULL. */
static SQLLEN read_back(SQLHDBC cql, const char* in_table, int in_id, const char* in_column, SQLSMALLINT in_cType,
                        char* out_value)
{
    char sql[256];
    snprintf(sql, sizeof(sql), "SELECT %s FROM " KEYSPACE ".%s WHERE id = %d", in_column, in_table, in_id);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, cql, &stmt);
    /* Stays -1 when the SELECT itself fails as well; that case is reported on its own through
       EXPECT. As id is the primary key, a single fetch is enough. */
    SQLLEN result = -1;
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        char state[6];
        char message[512];
        diagnostic(SQL_HANDLE_STMT, stmt, state, message, sizeof(message));
        EXPECT(0, "%s: %s %s", sql, state, message);
    }
    else if (SQL_SUCCEEDED(SQLFetch(stmt)))
    {
        SQLLEN indicator = 0;
        /* out_value has to hold READ_MAX bytes. The indicator becomes the value's length in bytes
           without the terminator, so 100,000 letters give 100000, and a value of length 0 stays
           distinct from a NULL (-2) and from a missing row (-1). */
        rc = SQLGetData(stmt, 1, in_cType, out_value, READ_MAX, &indicator);
        EXPECT(SQL_SUCCESS == rc || SQL_NULL_DATA == indicator, "%s: SQLGetData %d, indicator %ld", sql, (int)rc,
               (long)indicator);
        result = (SQL_NULL_DATA == indicator) ? -2 : indicator;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return result;
}

/* A value of the long table: its binding, the column it goes to, and
   whether it is written whole (variable length) or refused (fixed). */
typedef struct
{
    const char* name;
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    const char* column;
    int fixed;
} LongCase;

/* Text cases go to the text column s and binary ones to the blob column b, since read_back selects
   just the column named here. A new row is picked up through LONG_CASE_COUNT without other
   changes. */
static const LongCase LONG_CASES[] = {
    { "SQL_VARCHAR", SQL_C_CHAR, SQL_VARCHAR, "s", 0 },
    { "SQL_LONGVARCHAR", SQL_C_CHAR, SQL_LONGVARCHAR, "s", 0 },
    { "SQL_WVARCHAR", SQL_C_CHAR, SQL_WVARCHAR, "s", 0 },
    { "SQL_WVARCHAR from SQL_C_WCHAR", SQL_C_WCHAR, SQL_WVARCHAR, "s", 0 },
    { "SQL_VARBINARY", SQL_C_BINARY, SQL_VARBINARY, "b", 0 },
    { "SQL_CHAR", SQL_C_CHAR, SQL_CHAR, "s", 1 },
    { "SQL_WCHAR", SQL_C_WCHAR, SQL_WCHAR, "s", 1 },
    { "SQL_BINARY", SQL_C_BINARY, SQL_BINARY, "b", 1 },
};

enum
{
    LONG_CASE_COUNT = sizeof(LONG_CASES) / sizeof(LONG_CASES[0])
};

static char g_text[LONG_BYTES + 1];
static SQLWCHAR g_wide[LONG_BYTES + 1];
static unsigned char g_bytes[LONG_BYTES];
/* Keeps its old contents when read_back finds no row, so the checks compare the returned length
   before they look at these bytes. */
static char g_read[READ_MAX];

static void make_values(void)
{
    for (int i = 0; i < LONG_BYTES; ++i)
    {
        /* Not periodic in 10 or 4000, so a value cut or shifted reads wrong. */
        g_text[i] = (char)('a' + (i * 7 + i / 26) % 26);
        /* The letters are ASCII, so the wide text becomes the same 100,000 bytes in UTF-8 as
           g_text, and one expected value serves both C types. */
        g_wide[i] = (SQLWCHAR)g_text[i];
        /* Each block of 256 bytes starts one higher than the block before: index 0 gives 0, index
           256 gives 31 * 256 + 1, which is 1 after the mask. Zero bytes occur from the first
           position on, so binary data handled as a terminated string would not match. */
        g_bytes[i] = (unsigned char)((i * 31 + i / 256) & 0xFF);
    }
    g_text[LONG_BYTES] = '\0';
    g_wide[LONG_BYTES] = 0;
}

/* Per order this runs the five variable-length cases with both sizes and the three fixed-length
   ones with size 10, which is 13 statements, or 39 for a mode. Every statement writes to an id of
   its own. */
static void check_long_values(SQLHDBC dbc, SQLHDBC cql, int mode, int* io_id)
{
    static const SQLULEN SIZES[] = { 10, 4000 };
    for (int order = 0; order < ORDERS; ++order)
    {
        for (int k = 0; k < LONG_CASE_COUNT; ++k)
        {
            const LongCase* c = &LONG_CASES[k];
            for (size_t s = 0; s < sizeof(SIZES) / sizeof(SIZES[0]); ++s)
            {
                /* The variable-length types take 100,000 bytes (characters
                   of text), the fixed ones one more than a size of 10. */
                if (c->fixed && (10 != SIZES[s]))
                {
                    continue;
                }
                const SQLLEN count = c->fixed ? 11 : LONG_BYTES;
                Binding binding;
                memset(&binding, 0, sizeof(binding));
                binding.cType = c->cType;
                binding.sqlType = c->sqlType;
                binding.size = SIZES[s];
                binding.value = (SQL_C_WCHAR == c->cType) ? (const void*)g_wide
                                : (SQL_C_BINARY == c->cType) ? (const void*)g_bytes
                                                             : (const void*)g_text;
                /* Lengths are in bytes, so wide text multiplies its characters: with a two-byte
                   SQLWCHAR, 11 characters make 22 bytes, which are still judged against a column
                   size of 10 characters. */
                binding.length = (SQL_C_WCHAR == c->cType) ? count * (SQLLEN)sizeof(SQLWCHAR) : count;
                /* The id is used up even when the insert is refused. An INSERT in Cassandra
                   silently overwrites an existing key, so a reused id could show an earlier case's
                   row where none is expected. */
                const int id = ++*io_id;
                char sql[128];
                snprintf(sql, sizeof(sql), "INSERT INTO " KEYSPACE ".long_values (id, %s) VALUES (%d, ?)", c->column,
                         id);
                char state[6];
                char message[1024];
                const SQLRETURN rc = execute_in_order(dbc, (Order)order, sql, NULL, &binding, state, message,
                                                      sizeof(message));
                /* Wide parameters are read back as SQL_C_CHAR too, because they are stored in the
                   same text column and compared with g_text. */
                const SQLSMALLINT readType = (SQL_C_BINARY == c->cType) ? SQL_C_BINARY : SQL_C_CHAR;
                const SQLLEN held = read_back(cql, "long_values", id, c->column, readType, g_read);
                const void* expected = (SQL_C_BINARY == c->cType) ? (const void*)g_bytes : (const void*)g_text;
                if (c->fixed)
                {
                    /* The space after "parameter 1" keeps a number such as 10 from matching, and
                       ", 10;" ties the message to the column size that was bound. The parameter is
                       number 1 because the id is written into the statement's text. */
                    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "22001") && NULL != strstr(message, "(1732)") &&
                               NULL != strstr(message, "parameter 1 ") && NULL != strstr(message, ", 10;"),
                           "mode %d, %s: %s of 11 with size 10: %d %s %s", mode, ORDER_NAMES[order], c->name, (int)rc,
                           state, message);
                    EXPECT(-1 == held, "mode %d, %s: %s of 11 with size 10 refused, yet the row holds %ld bytes",
                           mode, ORDER_NAMES[order], c->name, (long)held);
                }
                else
                {
                    EXPECT(SQL_SUCCESS == rc, "mode %d, %s: %s of %d with size %lu: %d %s %s", mode,
                           ORDER_NAMES[order], c->name, LONG_BYTES, (unsigned long)SIZES[s], (int)rc, state, message);
                    EXPECT(LONG_BYTES == held && 0 == memcmp(g_read, expected, LONG_BYTES),
                           "mode %d, %s: %s of %d with size %lu: Cassandra holds %ld bytes%s", mode, ORDER_NAMES[order],
                           c->name, LONG_BYTES, (unsigned long)SIZES[s], (long)held,
                           (LONG_BYTES == held) ? ", not the ones written" : "");
                }
            }
        }
    }
}

/* A text parameter that is not UTF-8, or one that is, and what it gives. */
typedef struct
{
    const char* name;
    SQLSMALLINT cType;
    const void* value;
    SQLLEN length; /* bytes; SQL_DATA_AT_EXEC sends the value at execution */
    /* The byte count handed over through SQLPutData. It is read only when length is
       SQL_DATA_AT_EXEC, and is 0 in the other rows. */
    SQLLEN pieceLength;
    SQLLEN split; /* at execution: the bytes of the first of two pieces, or 0 for one piece */
    const char* written; /* the UTF-8 Cassandra holds, or NULL for a refusal */
} TextCase;

/* These arrays have no terminator, so their length has to come from sizeof and never from SQL_NTS. */
static const SQLWCHAR LONE_HIGH[] = { 'a', 0xD800, 'b' };
static const SQLWCHAR LONE_LOW[] = { 0xDC00, 'a' };
static const SQLWCHAR HIGH_AT_END[] = { 'a', 'b', 0xD83D };
/* The pair stands for U+1F600: 0x10000 + (0x3D << 10) + 0x200. In UTF-8 that is f0 9f 98 80, the
   bytes the table expects after the "a". A split of 4 bytes, with a two-byte SQLWCHAR, sends "a"
   and the high half first and the low half alone after it. */
static const SQLWCHAR PAIR[] = { 'a', 0xD83D, 0xDE00 };

static const TextCase TEXT_CASES[] = {
    { "a byte that starts nothing", SQL_C_CHAR, "ab\xff", 3, 0, 0, NULL },
    { "a continuation byte alone", SQL_C_CHAR, "\x80xyz", 4, 0, 0, NULL },
    { "a sequence cut at its end", SQL_C_CHAR, "ab\xe4\xb8", 4, 0, 0, NULL },
    { "an overlong form of '/'", SQL_C_CHAR, "\xc0\xaf", 2, 0, 0, NULL },
    { "a surrogate in UTF-8", SQL_C_CHAR, "a\xed\xa0\x80", 4, 0, 0, NULL },
    { "a code point past U+10FFFF", SQL_C_CHAR, "\xf4\x90\x80\x80", 4, 0, 0, NULL },
    { "a byte that starts nothing, sent at execution", SQL_C_CHAR, "ab\xff", SQL_DATA_AT_EXEC, 3, 0, NULL },
    { "a sequence cut at its end, sent in two pieces", SQL_C_CHAR, "ab\xe4\xb8", SQL_DATA_AT_EXEC, 4, 3, NULL },
    { "a high surrogate alone", SQL_C_WCHAR, LONE_HIGH, sizeof(LONE_HIGH), 0, 0, NULL },
    { "a low surrogate alone", SQL_C_WCHAR, LONE_LOW, sizeof(LONE_LOW), 0, 0, NULL },
    { "a high surrogate at the end", SQL_C_WCHAR, HIGH_AT_END, sizeof(HIGH_AT_END), 0, 0, NULL },
    { "a high surrogate alone, sent at execution", SQL_C_WCHAR, LONE_HIGH, SQL_DATA_AT_EXEC, sizeof(LONE_HIGH), 0,
      NULL },
    { "a high surrogate at the end, sent in two pieces", SQL_C_WCHAR, HIGH_AT_END, SQL_DATA_AT_EXEC,
      sizeof(HIGH_AT_END), 2, NULL },
    { "UTF-8 text", SQL_C_CHAR, "\xc3\xa9t\xc3\xa9 \xe4\xb8\x96\xf0\x9f\x98\x80", 13, 0, 0,
      "\xc3\xa9t\xc3\xa9 \xe4\xb8\x96\xf0\x9f\x98\x80" },
    { "UTF-8 text, sent at execution", SQL_C_CHAR, "\xe4\xb8\x96", SQL_DATA_AT_EXEC, 3, 0, "\xe4\xb8\x96" },
    { "UTF-8 text cut inside a character between two pieces", SQL_C_CHAR, "a\xf0\x9f\x98\x80", SQL_DATA_AT_EXEC, 5,
      3, "a\xf0\x9f\x98\x80" },
    { "UTF-16 text with a pair", SQL_C_WCHAR, PAIR, sizeof(PAIR), 0, 0, "a\xf0\x9f\x98\x80" },
    { "UTF-16 text cut inside a pair between two pieces", SQL_C_WCHAR, PAIR, SQL_DATA_AT_EXEC, sizeof(PAIR), 4,
      "a\xf0\x9f\x98\x80" },
};

enum
{
    TEXT_CASE_COUNT = sizeof(TEXT_CASES) / sizeof(TEXT_CASES[0])
};

/* Here the key is bound as well, so the value is marker 2 and a refusal has to name that number.
   The accepted cases at the end of the table show that valid text passes by the same routes,
   including text whose pieces are invalid taken singly. */
static void check_text_not_utf8(SQLHDBC dbc, SQLHDBC cql, int mode, int* io_id)
{
    static const SQLSMALLINT SQL_TYPES[] = { SQL_VARCHAR, SQL_WVARCHAR };
    const char* const sql = "INSERT INTO " KEYSPACE ".texts (id, s) VALUES (?, ?)";
    for (int order = 0; order < ORDERS; ++order)
    {
        for (int k = 0; k < TEXT_CASE_COUNT; ++k)
        {
            const TextCase* c = &TEXT_CASES[k];
            /* Alternates by position in the table: even rows are bound SQL_VARCHAR, odd ones
               SQL_WVARCHAR. A row keeps its type in every order and mode, and inserting a row in
               the middle switches the type of those after it. */
            const SQLSMALLINT sqlType = SQL_TYPES[k % 2];
            Binding binding;
            memset(&binding, 0, sizeof(binding));
            binding.cType = c->cType;
            binding.sqlType = sqlType;
            binding.size = 4000;
            /* For a value sent at execution the bound pointer is just a token, so it deliberately
               does not point at the data. The real bytes can then arrive through SQLPutData alone. */
            binding.value = (SQL_DATA_AT_EXEC == c->length) ? (const void*)"" : c->value;
            binding.length = c->length;
            binding.pieces = c->value;
            binding.piecesLength = c->pieceLength;
            binding.split = c->split;
            const SQLINTEGER id = ++*io_id;
            char state[6];
            char message[1024];
            const SQLRETURN rc = execute_in_order(dbc, (Order)order, sql, &id, &binding, state, message,
                                                  sizeof(message));
            const SQLLEN held = read_back(cql, "texts", id, "s", SQL_C_CHAR, g_read);
            if (NULL == c->written)
            {
                EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "22018") && NULL != strstr(message, "parameter 2 ") &&
                           NULL == strstr(message, "101003"),
                       "mode %d, %s: %s: %d %s %s", mode, ORDER_NAMES[order], c->name, (int)rc, state, message);
                EXPECT(-1 == held, "mode %d, %s: %s refused, yet the row holds %ld bytes", mode, ORDER_NAMES[order],
                       c->name, (long)held);
            }
            else
            {
                /* strlen suits these texts because none holds a zero byte. The longest is 13
                   bytes: 6 for the first word and the space, 3 for the next character and 4 for
                   the last. */
                const SQLLEN expected = (SQLLEN)strlen(c->written);
                EXPECT(SQL_SUCCESS == rc, "mode %d, %s: %s: %d %s %s", mode, ORDER_NAMES[order], c->name, (int)rc,
                       state, message);
                EXPECT(expected == held && 0 == memcmp(g_read, c->written, (size_t)expected),
                       "mode %d, %s: %s: Cassandra holds %ld bytes", mode, ORDER_NAMES[order], c->name, (long)held);
            }
        }
    }
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    /* The version has to be set before a connection is allocated, as the driver manager refuses
       the allocation otherwise. It also selects the ODBC 3 SQLSTATEs the checks compare with. */
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    make_values();

    SQLHDBC cql = connect_mode(env, connection, 1);
    /* Clears what an interrupted run may have left. Ids start at 1 in every run, so old rows would
       be found where a refusal should leave none. */
    run(cql, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    run(cql, "CREATE KEYSPACE " KEYSPACE " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    run(cql, "CREATE TABLE " KEYSPACE ".long_values (id int PRIMARY KEY, s text, b blob)");
    run(cql, "CREATE TABLE " KEYSPACE ".texts (id int PRIMARY KEY, s text)");

    /* Lives outside the loop so that the second mode continues the numbering: mode 0 uses ids 1 to
       93 (39 long values, 54 texts), and mode 2 goes on from 94. */
    int id = 0;
    static const int MODES[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(MODES) / sizeof(MODES[0]); ++m)
    {
        SQLHDBC dbc = connect_mode(env, connection, MODES[m]);
        check_long_values(dbc, cql, MODES[m], &id);
        check_text_not_utf8(dbc, cql, MODES[m], &id);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }

    run(cql, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    SQLDisconnect(cql);
    SQLFreeHandle(SQL_HANDLE_DBC, cql);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("long variable-length parameters written whole and fixed-length ones held to their size in every "
               "order of calls; text that is not UTF-8 refused before it is sent\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
