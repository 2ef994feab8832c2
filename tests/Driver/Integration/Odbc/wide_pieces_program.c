/* Wide text cut into pieces and into small buffers, through the driver
   manager, in the SQL mode (QueryMode=0) and the default mode (2).

   Texts of 1 to 5,000 characters, generated from a seed per key, mix ASCII,
   two- and three-byte UTF-8 characters and supplementary characters (a
   surrogate pair in UTF-16), so that pairs fall at every offset modulo each
   piece; one set puts a pair at every offset of a 4,096-byte piece.  Each
   is written with a SQL_C_WCHAR parameter and read back:
   - with SQLGetData into SQL_C_WCHAR pieces of 4, 6, 8 and 4,096 bytes:
     every piece but the last holds exactly BufferLength / 2 - 1 units (a
     pair split between two pieces if it falls there), answers 01004 and the
     length of the rest; the pieces put together are the text; and the read
     ends within the length over the piece plus one calls (a loop past that
     bound fails the test instead of hanging it);
   - with SQLBindCol into SQL_C_WCHAR buffers of the same sizes and of the
     whole text: the first units that fit, the whole length, 01004.
   The wide name and message calls cut at a pair fill their buffers too:
   SQLDescribeColW and SQLColAttributeW of an alias, SQLGetDiagRecW of a
   message and SQLNativeSqlW of a statement that hold supplementary
   characters.

   Argument: the connection string (without QueryMode).  Exit 0, 1 when an
   expectation failed, 77 when no node answers.  The table lives in a
   keyspace of the test's own, made and dropped here. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

#define KEYSPACE "quarn_wide_pieces"
/* Keys below SWEEP put a pair at unit k: every offset of a 4,096-byte piece. */
#define SWEEP 2047
/* Keys from RANDOM on hold texts of every length class up to MAX_CHARS. */
#define RANDOM 3000
#define RANDOM_COUNT 80
#define MAX_CHARS 5000
#define MAX_UNITS (2 * MAX_CHARS)

typedef struct
{
    SQLWCHAR units[MAX_UNITS + 1];
    int count;
} Text;

static unsigned int next_random(unsigned int* io_state)
{
    *io_state ^= *io_state << 13;
    *io_state ^= *io_state >> 17;
    *io_state ^= *io_state << 5;
    return *io_state;
}

/* One character of the mix: ASCII, U+00E4, U+20AC, U+1F600 or U+1D11E. */
static void add_character(Text* io_text, unsigned int in_pick)
{
    switch (in_pick % 8)
    {
        case 0:
            io_text->units[io_text->count++] = 0x00E4;
            break;
        case 1:
            io_text->units[io_text->count++] = 0x20AC;
            break;
        case 2:
        case 3:
            io_text->units[io_text->count++] = 0xD83D;
            io_text->units[io_text->count++] = 0xDE00;
            break;
        case 4:
            io_text->units[io_text->count++] = 0xD834;
            io_text->units[io_text->count++] = 0xDD1E;
            break;
        default:
            io_text->units[io_text->count++] = (SQLWCHAR)('a' + in_pick % 26);
            break;
    }
}

/* The text of a key, the same on every call. */
static void make_text(int in_key, Text* out_text)
{
    unsigned int state = 2654435761u * (unsigned int)(in_key + 1);
    out_text->count = 0;
    if (in_key < SWEEP)
    {
        /* in_key units of one-unit characters, a pair, then a tail. */
        while (out_text->count < in_key)
        {
            const unsigned int pick = next_random(&state);
            add_character(out_text, (pick % 8 < 2) ? pick % 8 : 5 + pick % 3);
        }
        out_text->units[out_text->count++] = 0xD83D;
        out_text->units[out_text->count++] = 0xDE00;
        const int tail = (int)(next_random(&state) % 700);
        for (int i = 0; i < tail; ++i)
        {
            add_character(out_text, next_random(&state));
        }
    }
    else
    {
        /* Lengths from 1 to MAX_CHARS characters, the ends included. */
        const int i = in_key - RANDOM;
        const int chars = (0 == i) ? 1 : (1 == i) ? MAX_CHARS : 1 + (i * i * 37 + i * 11) % MAX_CHARS;
        for (int c = 0; c < chars; ++c)
        {
            add_character(out_text, next_random(&state));
        }
    }
    out_text->units[out_text->count] = 0;
}

static int is_key(int in_key)
{
    return ((0 <= in_key) && (in_key < SWEEP)) || ((RANDOM <= in_key) && (in_key < RANDOM + RANDOM_COUNT));
}

static void state_of(SQLSMALLINT in_type, SQLHANDLE in_handle, char* out_state, char* out_message, int in_size)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    out_state[0] = '\0';
    out_message[0] = '\0';
    SQLGetDiagRec(in_type, in_handle, 1, (SQLCHAR*)out_state, &native, (SQLCHAR*)out_message, (SQLSMALLINT)in_size,
                  &length);
}

static int run(SQLHSTMT in_stmt, const char* in_sql)
{
    SQLRETURN rc = SQLExecDirect(in_stmt, (SQLCHAR*)in_sql, SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && (SQL_NO_DATA != rc))
    {
        char state[6], message[512];
        state_of(SQL_HANDLE_STMT, in_stmt, state, message, sizeof(message));
        EXPECT(0, "%s: %s %s", in_sql, state, message);
        return 0;
    }
    return 1;
}

static void write_texts(SQLHDBC in_dbc)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    run(stmt, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    run(stmt, "CREATE KEYSPACE " KEYSPACE " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    run(stmt, "CREATE TABLE " KEYSPACE ".t (k int PRIMARY KEY, s text)");
    static Text text;
    SQLINTEGER key = 0;
    SQLLEN keyLength = 0, textLength = 0;
    SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)"INSERT INTO " KEYSPACE ".t (k, s) VALUES (?, ?)", SQL_NTS);
    rc = SQL_SUCCEEDED(rc) ? SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0,
                                              &keyLength)
                           : rc;
    rc = SQL_SUCCEEDED(rc) ? SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, MAX_UNITS, 0,
                                              text.units, sizeof(text.units), &textLength)
                           : rc;
    for (key = 0; SQL_SUCCEEDED(rc) && (key < RANDOM + RANDOM_COUNT); ++key)
    {
        if (!is_key(key))
        {
            continue;
        }
        make_text(key, &text);
        textLength = (SQLLEN)(text.count * sizeof(SQLWCHAR));
        rc = SQLExecute(stmt);
    }
    if (!SQL_SUCCEEDED(rc))
    {
        char state[6], message[512];
        state_of(SQL_HANDLE_STMT, stmt, state, message, sizeof(message));
        EXPECT(0, "writing key %d: %s %s", (int)key, state, message);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* Reads column 2 of the current row in pieces of in_piece bytes and checks
   each piece against the text; answers the calls made. */
static int read_pieces(SQLHSTMT in_stmt, const Text* in_text, int in_piece, const char* in_what)
{
    static SQLWCHAR buffer[4096 / sizeof(SQLWCHAR) + 8];
    const int room = in_piece / 2 - 1;
    /* One call a piece and the one that answers SQL_NO_DATA. */
    const int bound = (in_text->count + room - 1) / room + 1;
    int offset = 0;
    int calls = 0;
    for (;;)
    {
        if (calls >= bound)
        {
            EXPECT(0, "%s: more than %d calls for %d units, still at unit %d", in_what, bound, in_text->count, offset);
            return calls;
        }
        SQLLEN indicator = 0;
        memset(buffer, 0xEE, (size_t)in_piece + 2);
        const SQLRETURN rc = SQLGetData(in_stmt, 2, SQL_C_WCHAR, buffer, in_piece, &indicator);
        ++calls;
        if (SQL_NO_DATA == rc)
        {
            EXPECT(offset == in_text->count, "%s: the data ended at unit %d of %d", in_what, offset, in_text->count);
            return calls;
        }
        const int rest = in_text->count - offset;
        if (!SQL_SUCCEEDED(rc) || (indicator != (SQLLEN)(rest * 2)))
        {
            char state[6], message[512];
            state_of(SQL_HANDLE_STMT, in_stmt, state, message, sizeof(message));
            EXPECT(0, "%s: at unit %d, rc %d, indicator %ld for %d units left: %s %s", in_what, offset, (int)rc,
                   (long)indicator, rest, state, message);
            return calls;
        }
        const int expected = (rest > room) ? room : rest;
        const int terminated = (0 == buffer[expected]) && ((unsigned char)0xEE == ((unsigned char*)buffer)[in_piece]);
        if ((0 != memcmp(buffer, in_text->units + offset, (size_t)expected * sizeof(SQLWCHAR))) || !terminated)
        {
            EXPECT(0, "%s: the piece at unit %d does not hold units %d to %d and a terminator", in_what, offset, offset,
                   offset + expected);
            return calls;
        }
        if (rest > room)
        {
            char state[6], message[512];
            state_of(SQL_HANDLE_STMT, in_stmt, state, message, sizeof(message));
            EXPECT((SQL_SUCCESS_WITH_INFO == rc) && (0 == strcmp("01004", state)), "%s: at unit %d: rc %d %s", in_what,
                   offset, (int)rc, state);
        }
        else
        {
            EXPECT(SQL_SUCCESS == rc, "%s: the last piece answers %d", in_what, (int)rc);
        }
        offset += expected;
    }
}

/* Every row read with SQLGetData in pieces of in_piece bytes: the sweep
   rows only for the large piece (they are there for its offsets). */
static void check_get_data(SQLHSTMT in_stmt, int in_mode, int in_piece)
{
    static Text text;
    char what[128];
    if (!run(in_stmt, "SELECT k, s FROM " KEYSPACE ".t"))
    {
        return;
    }
    int rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(in_stmt)))
    {
        SQLINTEGER key = -1;
        SQLLEN indicator = 0;
        SQLGetData(in_stmt, 1, SQL_C_SLONG, &key, 0, &indicator);
        ++rows;
        if (!is_key(key) || ((key < SWEEP) && (in_piece < 4096)))
        {
            continue;
        }
        make_text(key, &text);
        snprintf(what, sizeof(what), "mode %d, SQLGetData in pieces of %d, key %d", in_mode, in_piece, (int)key);
        read_pieces(in_stmt, &text, in_piece, what);
    }
    EXPECT(SWEEP + RANDOM_COUNT == rows, "mode %d: %d rows", in_mode, rows);
    SQLFreeStmt(in_stmt, SQL_CLOSE);
}

/* Every row fetched into a bound SQL_C_WCHAR buffer of in_size bytes. */
static void check_bound(SQLHSTMT in_stmt, int in_mode, int in_size)
{
    static Text text;
    static SQLWCHAR buffer[MAX_UNITS + 8];
    SQLINTEGER key = -1;
    SQLLEN keyIndicator = 0, indicator = 0;
    if (!run(in_stmt, "SELECT k, s FROM " KEYSPACE ".t"))
    {
        return;
    }
    SQLBindCol(in_stmt, 1, SQL_C_SLONG, &key, 0, &keyIndicator);
    SQLBindCol(in_stmt, 2, SQL_C_WCHAR, buffer, in_size, &indicator);
    const int room = in_size / 2 - 1;
    for (;;)
    {
        memset(buffer, 0xEE, (size_t)in_size + 2);
        const SQLRETURN rc = SQLFetch(in_stmt);
        if (!SQL_SUCCEEDED(rc))
        {
            break;
        }
        if (!is_key(key))
        {
            continue;
        }
        make_text(key, &text);
        const int expected = (text.count > room) ? room : text.count;
        char state[6] = "", message[512] = "";
        if (SQL_SUCCESS_WITH_INFO == rc)
        {
            state_of(SQL_HANDLE_STMT, in_stmt, state, message, sizeof(message));
        }
        const int warned = (SQL_SUCCESS_WITH_INFO == rc) && (0 == strcmp("01004", state));
        EXPECT((indicator == (SQLLEN)(2 * text.count)) && (0 == buffer[expected]) &&
                   (0 == memcmp(buffer, text.units, (size_t)expected * sizeof(SQLWCHAR))) &&
                   (warned == (text.count > room)) && ((unsigned char)0xEE == ((unsigned char*)buffer)[in_size]),
               "mode %d, bound buffer of %d bytes, key %d (%d units): rc %d %s, indicator %ld", in_mode, in_size,
               (int)key, text.count, (int)rc, state, (long)indicator);
    }
    SQLFreeStmt(in_stmt, SQL_CLOSE);
    SQLFreeStmt(in_stmt, SQL_UNBIND);
}

/* A wide output of in_full units cut into in_chars characters of room:
   the first in_chars - 1 units, whatever they split, and the whole length. */
static void expect_cut(const SQLWCHAR* in_full, int in_fullCount, const SQLWCHAR* in_got, int in_chars,
                       SQLRETURN in_rc, long in_length, const char* in_what)
{
    const int expected = (in_fullCount < in_chars - 1) ? in_fullCount : in_chars - 1;
    const int truncated = in_fullCount > in_chars - 1;
    EXPECT((in_length == in_fullCount) && (0 == memcmp(in_got, in_full, (size_t)expected * sizeof(SQLWCHAR))) &&
               (0 == in_got[expected]) && (in_rc == (truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS)),
           "%s, room for %d units: rc %d, length %ld of %d, unit %d is %04X", in_what, in_chars - 1, (int)in_rc,
           in_length, in_fullCount, expected, (unsigned)in_got[expected]);
}

static int unit_count(const SQLWCHAR* in_text)
{
    int count = 0;
    while (0 != in_text[count])
    {
        ++count;
    }
    return count;
}

static void check_names_and_messages(SQLHDBC in_dbc, SQLHSTMT in_stmt, int in_mode)
{
    char what[128];
    SQLWCHAR got[512];
    /* SELECT s AS "a<U+1F600>X" ... */
    static const SQLWCHAR select[] = { 'S', 'E', 'L', 'E', 'C', 'T', ' ', 's', ' ', 'A', 'S', ' ', '"', 'a', 0xD83D,
                                       0xDE00, 'X', '"', ' ', 'F', 'R', 'O', 'M', ' ', 'q', 'u', 'a', 'r', 'n', '_',
                                       'w', 'i', 'd', 'e', '_', 'p', 'i', 'e', 'c', 'e', 's', '.', 't', ' ', 'W', 'H',
                                       'E', 'R', 'E', ' ', 'k', ' ', '=', ' ', '3', '0', '0', '0', 0 };
    static const SQLWCHAR alias[] = { 'a', 0xD83D, 0xDE00, 'X', 0 };
    SQLRETURN rc = SQLExecDirectW(in_stmt, (SQLWCHAR*)select, SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "mode %d: the SELECT with a wide alias answers %d", in_mode, (int)rc);
    for (int chars = 1; SQL_SUCCEEDED(rc) && (chars <= 6); ++chars)
    {
        SQLSMALLINT length = -1, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        memset(got, 0xEE, sizeof(got));
        const SQLRETURN described =
            SQLDescribeColW(in_stmt, 1, got, (SQLSMALLINT)chars, &length, &type, &size, &digits, &nullable);
        snprintf(what, sizeof(what), "mode %d, SQLDescribeColW", in_mode);
        expect_cut(alias, 4, got, chars, described, length, what);
        /* SQLColAttributeW counts bytes; an odd count holds its whole units. */
        for (int bytes = 2 * chars; bytes <= 2 * chars + 1; ++bytes)
        {
            memset(got, 0xEE, sizeof(got));
            length = -1;
            const SQLRETURN label = SQLColAttributeW(in_stmt, 1, SQL_DESC_LABEL, got, (SQLSMALLINT)bytes, &length, NULL);
            snprintf(what, sizeof(what), "mode %d, SQLColAttributeW of %d bytes", in_mode, bytes);
            expect_cut(alias, 4, got, chars, label, length / 2, what);
        }
    }
    SQLFreeStmt(in_stmt, SQL_CLOSE);

    /* A syntax error that quotes supplementary characters. */
    static const SQLWCHAR faulty[] = { 'S', 'E', 'L', 'E', 'C', 'T', ' ', 0xD83D, 0xDE00, 0xD834, 0xDD1E,
                                       0xD83D, 0xDE00, ' ', 'F', 'R', 'O', 'M', 0 };
    rc = SQLExecDirectW(in_stmt, (SQLWCHAR*)faulty, SQL_NTS);
    EXPECT(SQL_ERROR == rc, "mode %d: the faulty statement answers %d", in_mode, (int)rc);
    SQLWCHAR message[1024], state[6];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    rc = SQLGetDiagRecW(SQL_HANDLE_STMT, in_stmt, 1, state, &native, message, 1024, &length);
    const int count = unit_count(message);
    int lead = 0;
    while ((lead < count) && (0xD83D != message[lead]))
    {
        ++lead;
    }
    EXPECT(SQL_SUCCEEDED(rc) && (lead < count) && (length == count),
           "mode %d: a message of %d units (length %d) with its first pair at %d (rc %d)", in_mode, count, (int)length,
           lead, (int)rc);
    for (int chars = lead; SQL_SUCCEEDED(rc) && (lead < count) && (chars <= lead + 3); ++chars)
    {
        memset(got, 0xEE, sizeof(got));
        SQLSMALLINT cut = -1;
        const SQLRETURN read = SQLGetDiagRecW(SQL_HANDLE_STMT, in_stmt, 1, state, &native, got, (SQLSMALLINT)chars, &cut);
        snprintf(what, sizeof(what), "mode %d, SQLGetDiagRecW", in_mode);
        expect_cut(message, count, got, chars, read, cut, what);
    }

    /* SQLNativeSqlW of a statement that holds pairs. */
    static const SQLWCHAR native_in[] = { 'S', 'E', 'L', 'E', 'C', 'T', ' ', '\'', 0xD83D, 0xDE00, 0xD83D, 0xDE00,
                                          'x', '\'', 0 };
    SQLWCHAR whole[64];
    SQLINTEGER wholeLength = 0;
    rc = SQLNativeSqlW(in_dbc, (SQLWCHAR*)native_in, SQL_NTS, whole, 64, &wholeLength);
    EXPECT(SQL_SUCCESS == rc, "mode %d: SQLNativeSqlW answers %d", in_mode, (int)rc);
    for (int chars = 8; (SQL_SUCCESS == rc) && (chars <= 13); ++chars)
    {
        memset(got, 0xEE, sizeof(got));
        SQLINTEGER cut = -1;
        const SQLRETURN read = SQLNativeSqlW(in_dbc, (SQLWCHAR*)native_in, SQL_NTS, got, chars, &cut);
        snprintf(what, sizeof(what), "mode %d, SQLNativeSqlW", in_mode);
        expect_cut(whole, (int)wholeLength, got, chars, read, cut, what);
    }
}

/* A connection through SQLDriverConnectW, as wide clients make it: unixODBC
   then asks the driver for the wide forms of its diagnostics, where after a
   narrow connect it widens the narrow ones byte by byte itself. */
static SQLHDBC connect_wide(SQLHENV in_env, const char* in_connection, int in_mode)
{
    char text[1024];
    SQLWCHAR wide[1024];
    const int length = snprintf(text, sizeof(text), "%s;QueryMode=%d", in_connection, in_mode);
    for (int i = 0; i <= length; ++i)
    {
        wide[i] = (SQLWCHAR)(unsigned char)text[i];
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc);
    if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, NULL, wide, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        fprintf(stderr, "SKIP: no node answers (%s)\n", text);
        exit(77);
    }
    return dbc;
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);

    SQLHDBC writer = odbc_connect_mode(env, connection, 2);
    write_texts(writer);
    static const int pieces[] = { 4, 6, 8, 4096 };
    for (int mode = 0; mode <= 2; mode += 2)
    {
        SQLHDBC dbc = connect_wide(env, connection, mode);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        for (size_t p = 0; p < sizeof(pieces) / sizeof(pieces[0]); ++p)
        {
            check_get_data(stmt, mode, pieces[p]);
            check_bound(stmt, mode, pieces[p]);
        }
        check_bound(stmt, mode, (int)sizeof(SQLWCHAR) * (MAX_UNITS + 1));
        check_names_and_messages(dbc, stmt, mode);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, writer, &stmt);
    run(stmt, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(writer);
    SQLFreeHandle(SQL_HANDLE_DBC, writer);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 != g_failures)
    {
        fprintf(stderr, "%d failures\n", g_failures);
        return 1;
    }
    printf("ok\n");
    return 0;
}
