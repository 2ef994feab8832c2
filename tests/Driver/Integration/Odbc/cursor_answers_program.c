/* The cursor the driver has, as its answers describe it, and what an
   application reading and writing every column type through it gets.  The
   cursor attributes describe the forward-only, read-only cursor and no
   other kind; SQLGetData's block claim agrees with SQLSetPos's support, and
   a rowset of two rows refuses SQLGetData as the claim says.  Under the
   driver manager's SQL_CUR_USE_IF_NEEDED, unixODBC puts its cursor library
   in front of a driver whose static cursor cannot fetch absolute rows, and
   so in front of this one: that choice follows from the answers.  Behind
   that library every column type bound as text reads as the driver's own
   cursor reads it, and SQLGetData is the library's refusal (SL008).  In a
   keyspace of the test's own, a row of every column type written with
   parameters bound as PHP's PDO_ODBC binds them (SQL_C_CHAR of the
   described type, text and blob sent at execution in pieces) and a row of
   NULLs read column by column with SQLGetData give the values written;
   SQL_ATTR_MAX_ROWS bounds queries and catalog results.  Text parameters
   compared with TIMESTAMP and TIME columns convert by the column's type
   whatever character type and column size they are bound with.  A long
   blob read as text with SQLGetData comes in full parts.  Exit 77
   when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

#define KEYSPACE "quarn_cursor_answers"

enum
{
    COLUMNS_MAX = 24,
    VALUE_MAX = 512
};

static void diagnostic(SQLSMALLINT type, SQLHANDLE handle, char* out_text, size_t in_size)
{
    SQLCHAR state[6] = "";
    SQLCHAR message[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof(message), &length);
    snprintf(out_text, in_size, "%s %s", (const char*)state, (const char*)message);
}

static int library_loaded(const char* in_name)
{
    FILE* maps = fopen("/proc/self/maps", "r");
    char line[1024];
    int found = 0;
    if (NULL == maps)
    {
        return 0;
    }
    while (!found && (NULL != fgets(line, sizeof(line), maps)))
    {
        found = (NULL != strstr(line, in_name));
    }
    fclose(maps);
    return found;
}

static SQLHDBC connect_with(SQLHENV env, const char* in_connection, SQLULEN in_cursors)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, (SQLPOINTER)in_cursors, 0);
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)in_connection, SQL_NTS, out, sizeof(out), &length,
                                        SQL_DRIVER_NOPROMPT)))
    {
        char text[600];
        diagnostic(SQL_HANDLE_DBC, dbc, text, sizeof(text));
        fprintf(stderr, "SKIP: no node: %s\n", text);
        exit(77);
    }
    return dbc;
}

static SQLUINTEGER info32(SQLHDBC dbc, SQLUSMALLINT in_type)
{
    SQLUINTEGER value = 0xDEADBEEF;
    SQLGetInfo(dbc, in_type, &value, sizeof(value), NULL);
    return value;
}

static void run(SQLHDBC dbc, const char* in_text)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_text, SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && (SQL_NO_DATA != rc))
    {
        char text[600];
        diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
        EXPECT(0, "%s: %s", in_text, text);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* The answers the driver manager reads to choose a cursor. */
static void check_cursor_answers(SQLHDBC dbc)
{
    const SQLUINTEGER forward1 = info32(dbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1);
    const SQLUINTEGER forward2 = info32(dbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2);
    EXPECT(SQL_CA1_NEXT == forward1, "forward-only cursor attributes 1: 0x%x", (unsigned)forward1);
    EXPECT((SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT | SQL_CA2_MAX_ROWS_CATALOG) == forward2,
           "forward-only cursor attributes 2: 0x%x", (unsigned)forward2);
    /* Only a forward-only cursor, so no other kind has attributes. */
    EXPECT(SQL_SO_FORWARD_ONLY == info32(dbc, SQL_SCROLL_OPTIONS), "scroll options 0x%x",
           (unsigned)info32(dbc, SQL_SCROLL_OPTIONS));
    const SQLUSMALLINT others[] = { SQL_STATIC_CURSOR_ATTRIBUTES1, SQL_STATIC_CURSOR_ATTRIBUTES2,
                                    SQL_KEYSET_CURSOR_ATTRIBUTES1, SQL_KEYSET_CURSOR_ATTRIBUTES2,
                                    SQL_DYNAMIC_CURSOR_ATTRIBUTES1, SQL_DYNAMIC_CURSOR_ATTRIBUTES2 };
    for (size_t i = 0; i < sizeof(others) / sizeof(others[0]); ++i)
    {
        EXPECT(0 == info32(dbc, others[i]), "cursor attributes %u: 0x%x", (unsigned)others[i],
               (unsigned)info32(dbc, others[i]));
    }
    /* SQLGetData on a block of rows needs SQLSetPos to pick the row. */
    SQLUSMALLINT setPos = 2;
    SQLGetFunctions(dbc, SQL_API_SQLSETPOS, &setPos);
    const SQLUINTEGER getData = info32(dbc, SQL_GETDATA_EXTENSIONS);
    EXPECT((0 != (getData & SQL_GD_BLOCK)) == (SQL_TRUE == setPos),
           "SQL_GETDATA_EXTENSIONS 0x%x against SQLSetPos %u", (unsigned)getData, (unsigned)setPos);
    EXPECT((SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND) == (getData & ~(SQLUINTEGER)SQL_GD_BLOCK),
           "SQL_GETDATA_EXTENSIONS 0x%x", (unsigned)getData);

    /* A rowset of two rows refuses SQLGetData, as the answers say. */
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)2, 0);
    SQLINTEGER ids[2] = { 0, 0 };
    SQLLEN lengths[2] = { 0, 0 };
    SQLExecDirect(stmt, (SQLCHAR*)"SELECT id, c_text FROM " KEYSPACE ".all_kinds", SQL_NTS);
    SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, lengths);
    SQLRETURN rc = SQLFetch(stmt);
    EXPECT(SQL_SUCCEEDED(rc), "a fetch of two rows: %d", (int)rc);
    char value[64];
    SQLLEN indicator = 0;
    rc = SQLGetData(stmt, 2, SQL_C_CHAR, value, sizeof(value), &indicator);
    if (0 == (getData & SQL_GD_BLOCK))
    {
        char text[600];
        diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
        EXPECT((SQL_ERROR == rc) && (0 == strncmp(text, "HY109", 5)), "SQLGetData on two rows: %d %s", (int)rc,
               text);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    /* SQL_ATTR_MAX_ROWS bounds a query and a catalog result. */
    const char* bounded[] = { "SELECT id FROM " KEYSPACE ".all_kinds", NULL };
    for (int kind = 0; kind < 2; ++kind)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        rc = SQLSetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, (SQLPOINTER)1, 0);
        EXPECT(SQL_SUCCESS == rc, "SQL_ATTR_MAX_ROWS 1: %d", (int)rc);
        rc = (NULL != bounded[kind]) ? SQLExecDirect(stmt, (SQLCHAR*)bounded[kind], SQL_NTS)
                                     : SQLTables(stmt, NULL, 0, (SQLCHAR*)KEYSPACE, SQL_NTS, NULL, 0, NULL, 0);
        int rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt)))
        {
            ++rows;
        }
        EXPECT(SQL_SUCCEEDED(rc) && (1 == rows), "%s under SQL_ATTR_MAX_ROWS 1: %d, %d rows",
               (NULL != bounded[kind]) ? "a query" : "SQLTables", (int)rc, rows);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

/* Writes row 1 with every column bound as an application that takes the
   described types binds text, the long columns sent at execution; row 2
   holds only its key. */
static void write_rows(SQLHDBC dbc)
{
    static const char* const VALUES[] = {
        "1", "plain ascii", "-9000000000", NULL, "1", "2024-02-29", "12345.6789", "2.5", "1.25", "10.0.0.1",
        "-7", "13:45:30", "2024-02-29 08:15:30", "-3", "123e4567-e89b-12d3-a456-426614174000",
        "123456789012345678901234567890", NULL,
    };
    static const char TEXT[] = "O'Brien says \xc3\xa9t\xc3\xa9 \xe4\xb8\x96\xe7\x95\x8c";
    static const unsigned char BLOB[] = { 0xCA, 0xFE, 0x00, 0xBA, 0xBE };
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const char* insert = "INSERT INTO " KEYSPACE ".all_kinds (id, c_ascii, c_bigint, c_blob, c_boolean, c_date, "
                         "c_decimal, c_double, c_float, c_inet, c_int, c_time, c_timestamp, c_tinyint, c_uuid, "
                         "c_varint, c_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)insert, SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "prepare the insert: %d", (int)rc);
    SQLLEN lengths[17];
    for (SQLUSMALLINT p = 1; p <= 17; ++p)
    {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        rc = SQLDescribeParam(stmt, p, &type, &size, &digits, &nullable);
        EXPECT(SQL_SUCCEEDED(rc), "describe parameter %u: %d", (unsigned)p, (int)rc);
        const char* value = VALUES[p - 1];
        if (NULL == value)
        {
            /* The blob and the text arrive in pieces at execution. */
            lengths[p - 1] = SQL_DATA_AT_EXEC;
            rc = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, (4 == p) ? SQL_C_BINARY : SQL_C_CHAR, type, size, digits,
                                  (SQLPOINTER)(SQLLEN)p, 0, &lengths[p - 1]);
        }
        else
        {
            lengths[p - 1] = (SQLLEN)strlen(value);
            rc = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_CHAR, type, size, digits, (SQLPOINTER)value,
                                  lengths[p - 1] + 1, &lengths[p - 1]);
        }
        EXPECT(SQL_SUCCEEDED(rc), "bind parameter %u as type %d size %lu: %d", (unsigned)p, (int)type,
               (unsigned long)size, (int)rc);
    }
    rc = SQLExecute(stmt);
    EXPECT(SQL_NEED_DATA == rc, "execute with data at execution: %d", (int)rc);
    SQLPOINTER token = NULL;
    int pieces = 0;
    while (SQL_NEED_DATA == (rc = SQLParamData(stmt, &token)))
    {
        if (4 == (SQLLEN)token)
        {
            SQLPutData(stmt, (SQLPOINTER)BLOB, 2);
            SQLPutData(stmt, (SQLPOINTER)(BLOB + 2), sizeof(BLOB) - 2);
        }
        else
        {
            SQLPutData(stmt, (SQLPOINTER)TEXT, 5);
            SQLPutData(stmt, (SQLPOINTER)(TEXT + 5), SQL_NTS);
        }
        ++pieces;
    }
    char text[600] = "";
    if (!SQL_SUCCEEDED(rc))
    {
        diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
    }
    EXPECT(SQL_SUCCEEDED(rc) && (2 == pieces), "the pieces at execution: %d after %d parameters %s", (int)rc, pieces,
           text);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    run(dbc, "INSERT INTO " KEYSPACE ".all_kinds (id) VALUES (2)");
}

typedef struct
{
    int columns;
    char names[COLUMNS_MAX][64];
    char values[2][COLUMNS_MAX][VALUE_MAX];
} Rows;

/* Both rows, every column read by SQLGetData as text in column order. */
static void read_rows(SQLHDBC dbc, Rows* out)
{
    memset(out, 0, sizeof(*out));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"SELECT * FROM " KEYSPACE ".all_kinds WHERE id IN (1, 2)", SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        char text[600];
        diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
        EXPECT(0, "select every column: %d %s", (int)rc, text);
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    out->columns = (columns > COLUMNS_MAX) ? COLUMNS_MAX : columns;
    for (int row = 0; row < 2; ++row)
    {
        rc = SQLFetch(stmt);
        if (!SQL_SUCCEEDED(rc))
        {
            char text[600];
            diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
            EXPECT(0, "fetch row %d: %d %s", row + 1, (int)rc, text);
        }
        for (SQLUSMALLINT c = 1; c <= out->columns; ++c)
        {
            SQLSMALLINT length = 0;
            SQLColAttribute(stmt, c, SQL_DESC_NAME, out->names[c - 1], sizeof(out->names[c - 1]), &length, NULL);
            char* value = out->values[row][c - 1];
            SQLLEN indicator = 0;
            rc = SQLGetData(stmt, c, SQL_C_CHAR, value, VALUE_MAX, &indicator);
            if (!SQL_SUCCEEDED(rc))
            {
                diagnostic(SQL_HANDLE_STMT, stmt, value, VALUE_MAX);
                EXPECT(0, "SQLGetData of row %d column %u: %d %s", row + 1, (unsigned)c, (int)rc, value);
            }
            else if (SQL_NULL_DATA == indicator)
            {
                strcpy(value, "NULL");
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* Both rows, every column bound as text, as an application behind the
   driver manager's cursor library reads them; with that library in front,
   SQLGetData of a column left unbound is its own refusal (SL008), whatever
   the driver answers. */
static void read_rows_bound(SQLHDBC dbc, int in_cursorLibrary, Rows* out)
{
    memset(out, 0, sizeof(*out));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"SELECT * FROM " KEYSPACE ".all_kinds WHERE id IN (1, 2)", SQL_NTS);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    EXPECT(SQL_SUCCEEDED(rc) && (columns > 1), "select every column to bind: %d, %d columns", (int)rc, (int)columns);
    out->columns = (columns > COLUMNS_MAX) ? COLUMNS_MAX : columns;
    static char buffers[COLUMNS_MAX][VALUE_MAX];
    static SQLLEN indicators[COLUMNS_MAX];
    /* The last column stays unbound for SQLGetData. */
    for (SQLUSMALLINT c = 1; c < out->columns; ++c)
    {
        SQLSMALLINT length = 0;
        SQLColAttribute(stmt, c, SQL_DESC_NAME, out->names[c - 1], sizeof(out->names[c - 1]), &length, NULL);
        SQLBindCol(stmt, c, SQL_C_CHAR, buffers[c - 1], VALUE_MAX, &indicators[c - 1]);
    }
    for (int row = 0; row < 2; ++row)
    {
        rc = SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0);
        char text[600] = "";
        if (!SQL_SUCCEEDED(rc))
        {
            diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
        }
        EXPECT(SQL_SUCCEEDED(rc), "fetch bound row %d: %d %s", row + 1, (int)rc, text);
        for (int c = 0; c + 1 < out->columns; ++c)
        {
            snprintf(out->values[row][c], VALUE_MAX, "%.*s", VALUE_MAX - 1,
                     (SQL_NULL_DATA == indicators[c]) ? "NULL" : buffers[c]);
        }
        char value[VALUE_MAX];
        SQLLEN indicator = 0;
        rc = SQLGetData(stmt, (SQLUSMALLINT)out->columns, SQL_C_CHAR, value, sizeof(value), &indicator);
        diagnostic(SQL_HANDLE_STMT, stmt, text, sizeof(text));
        if (in_cursorLibrary)
        {
            EXPECT((SQL_ERROR == rc) && (0 == strncmp(text, "SL008", 5)),
                   "SQLGetData behind the cursor library: %d %s", (int)rc, text);
        }
        else
        {
            EXPECT(SQL_SUCCEEDED(rc), "SQLGetData of the unbound column: %d %s", (int)rc, text);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

static const char* value_of(const Rows* in_rows, int in_row, const char* in_column)
{
    for (int c = 0; c < in_rows->columns; ++c)
    {
        if (0 == strcmp(in_rows->names[c], in_column))
        {
            return in_rows->values[in_row][c];
        }
    }
    return "(no such column)";
}

/* A text parameter against a date-time column, bound with the character
   types and sizes clients use, finds the row its literal finds. */
static void check_text_against_datetimes(SQLHDBC dbc)
{
    struct
    {
        const char* column;
        const char* value;
    } const targets[] = {
        { "c_timestamp", "2024-02-29 08:15:30" },
        { "c_timestamp", "2024-02-29 08:15:30.000" },
        { "c_time", "13:45:30" },
    };
    const SQLSMALLINT types[] = { SQL_VARCHAR, SQL_CHAR, SQL_WVARCHAR, SQL_LONGVARCHAR };
    const SQLULEN sizes[] = { 0, 8, 19, 23, 255, 4000 };
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    for (size_t t = 0; t < sizeof(targets) / sizeof(targets[0]); ++t)
    {
        char text[256];
        snprintf(text, sizeof(text), "SELECT id FROM " KEYSPACE ".all_kinds WHERE %s = ?", targets[t].column);
        for (size_t k = 0; k < sizeof(types) / sizeof(types[0]); ++k)
        {
            for (size_t s = 0; s < sizeof(sizes) / sizeof(sizes[0]); ++s)
            {
                const size_t length = strlen(targets[t].value);
                /* A column size below the text's length is the client's own error. */
                if ((0 != sizes[s]) && (sizes[s] < length))
                {
                    continue;
                }
                SQLFreeStmt(stmt, SQL_RESET_PARAMS);
                SQLLEN valueLength = (SQLLEN)length;
                SQLWCHAR wide[64];
                for (size_t i = 0; i <= length; ++i)
                {
                    wide[i] = (SQLWCHAR)(unsigned char)targets[t].value[i];
                }
                SQLRETURN rc;
                if (SQL_WVARCHAR == types[k])
                {
                    valueLength = (SQLLEN)(length * sizeof(SQLWCHAR));
                    rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, types[k], sizes[s], 0, wide,
                                          sizeof(wide), &valueLength);
                }
                else
                {
                    rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, types[k], sizes[s], 0,
                                          (SQLPOINTER)targets[t].value, (SQLLEN)length + 1, &valueLength);
                }
                rc = SQL_SUCCEEDED(rc) ? SQLExecDirect(stmt, (SQLCHAR*)text, SQL_NTS) : rc;
                char found[600] = "";
                SQLINTEGER id = 0;
                SQLLEN indicator = 0;
                if (SQL_SUCCEEDED(rc))
                {
                    SQLBindCol(stmt, 1, SQL_C_SLONG, &id, 0, &indicator);
                    rc = SQLFetch(stmt);
                }
                if (!SQL_SUCCEEDED(rc))
                {
                    diagnostic(SQL_HANDLE_STMT, stmt, found, sizeof(found));
                }
                EXPECT(SQL_SUCCEEDED(rc) && (1 == id), "%s = '%s' as SQL type %d of size %lu: %d, id %d %s",
                       targets[t].column, targets[t].value, (int)types[k], (unsigned long)sizes[s], (int)rc,
                       (int)id, found);
                SQLFreeStmt(stmt, SQL_CLOSE);
                SQLFreeStmt(stmt, SQL_UNBIND);
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* The digits of a part of text in code units of in_unit bytes (the
   driver manager's SQLWCHAR for wide parts) as characters, up to the
   terminator. */
static size_t part_digits(const unsigned char* in_part, size_t in_unit, size_t in_size, char* out_digits)
{
    size_t count = 0;
    for (size_t at = 0; at + in_unit <= in_size; at += in_unit)
    {
        unsigned value = 0;
        memcpy(&value, in_part + at, in_unit);
        if (0 == value)
        {
            break;
        }
        out_digits[count++] = (char)value;
    }
    out_digits[count] = '\0';
    return count;
}

/* A long blob read as text with SQLGetData in parts of 256 bytes: every
   part but the last fills the buffer but its terminator (255 digits, or
   127 wide ones, a byte's two digits split between two parts), as an
   application that reads text in parts without a total counts on, and the
   parts together are the value's digits. */
static void check_long_blob_in_parts(SQLHDBC dbc)
{
    enum
    {
        BYTES = 1200
    };
    static unsigned char blob[BYTES];
    static char expected[2 * BYTES + 1];
    static char got[2 * BYTES + 512];
    for (int i = 0; i < BYTES; ++i)
    {
        blob[i] = (unsigned char)(i * 37 + 11);
        snprintf(expected + 2 * i, 3, "%02X", (unsigned)blob[i]);
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLLEN length = BYTES;
    SQLRETURN rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, BYTES, 0, blob,
                                    BYTES, &length);
    rc = SQL_SUCCEEDED(rc) ? SQLExecDirect(stmt, (SQLCHAR*)"INSERT INTO " KEYSPACE ".all_kinds (id, c_blob) VALUES (3, ?)",
                                           SQL_NTS)
                           : rc;
    EXPECT(SQL_SUCCEEDED(rc), "insert the long blob: %d", (int)rc);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    const SQLSMALLINT cTypes[] = { SQL_C_CHAR, SQL_C_WCHAR };
    for (size_t t = 0; t < 2; ++t)
    {
        const size_t unit = (SQL_C_WCHAR == cTypes[t]) ? sizeof(SQLWCHAR) : 1;
        const size_t full = 256 / unit - 1;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        rc = SQLExecDirect(stmt, (SQLCHAR*)"SELECT c_blob, id FROM " KEYSPACE ".all_kinds WHERE id = 3", SQL_NTS);
        rc = SQL_SUCCEEDED(rc) ? SQLFetch(stmt) : rc;
        EXPECT(SQL_SUCCEEDED(rc), "fetch the long blob: %d", (int)rc);
        size_t total = 0;
        int parts = 0;
        unsigned char part[256];
        char digits[257];
        SQLLEN indicator = 0;
        while ((parts < 40) &&
               (SQL_SUCCESS_WITH_INFO == (rc = SQLGetData(stmt, 1, cTypes[t], part, sizeof(part), &indicator))))
        {
            const size_t count = part_digits(part, unit, sizeof(part), digits);
            EXPECT(full == count, "C type %d, part %d of the blob's text: %zu digits", (int)cTypes[t], parts + 1,
                   count);
            EXPECT((SQL_NO_TOTAL == indicator) || ((SQLLEN)((2 * BYTES - total) * unit) == indicator),
                   "C type %d, part %d of the blob's text: length %ld", (int)cTypes[t], parts + 1, (long)indicator);
            memcpy(got + total, digits, count);
            total += count;
            ++parts;
        }
        EXPECT(SQL_SUCCESS == rc, "C type %d, the last part of the blob's text: %d", (int)cTypes[t], (int)rc);
        if (SQL_SUCCESS == rc)
        {
            const size_t count = part_digits(part, unit, sizeof(part), digits);
            EXPECT((SQLLEN)(count * unit) == indicator, "C type %d, the last part: length %ld of %zu digits",
                   (int)cTypes[t], (long)indicator, count);
            memcpy(got + total, digits, count);
            total += count;
        }
        got[total] = '\0';
        EXPECT((2 * BYTES == total) && (0 == strcmp(got, expected)), "C type %d, the blob's text in %d parts: %zu digits",
               (int)cTypes[t], parts, total);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);

    SQLHDBC dbc = connect_with(env, connection, SQL_CUR_USE_DRIVER);
    EXPECT(!library_loaded("libodbccr"), "the driver manager loaded its cursor library unasked");
    run(dbc, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    run(dbc, "CREATE KEYSPACE " KEYSPACE " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    run(dbc, "CREATE TABLE " KEYSPACE ".all_kinds (id int PRIMARY KEY, c_ascii ascii, c_bigint bigint, c_blob blob, "
             "c_boolean boolean, c_date date, c_decimal decimal, c_double double, c_float float, c_inet inet, "
             "c_int int, c_time time, c_timestamp timestamp, c_tinyint tinyint, c_uuid uuid, c_varint varint, "
             "c_text text)");
    write_rows(dbc);
    check_cursor_answers(dbc);

    /* The driver manager's choice under SQL_CUR_USE_IF_NEEDED follows the
       static cursor's answer. */
    const int scrolls = 0 != (info32(dbc, SQL_STATIC_CURSOR_ATTRIBUTES1) & SQL_CA1_ABSOLUTE);
    SQLHDBC ifNeeded = connect_with(env, connection, SQL_CUR_USE_IF_NEEDED);
    const int cursorLibrary = library_loaded("libodbccr");
    EXPECT(cursorLibrary == !scrolls, "cursor library %s with a static cursor that %s",
           cursorLibrary ? "loaded" : "not loaded", scrolls ? "scrolls" : "does not scroll");
    Rows bound;
    read_rows_bound(ifNeeded, cursorLibrary, &bound);
    SQLDisconnect(ifNeeded);
    SQLFreeHandle(SQL_HANDLE_DBC, ifNeeded);

    Rows got;
    read_rows(dbc, &got);
    EXPECT(17 == got.columns, "%d columns", got.columns);
    EXPECT(got.columns == bound.columns, "%d columns bound, %d read", bound.columns, got.columns);
    struct
    {
        const char* column;
        const char* value;
    } const written[] = {
        { "c_text", "O'Brien says \xc3\xa9t\xc3\xa9 \xe4\xb8\x96\xe7\x95\x8c" },
        { "c_blob", "CAFE00BABE" },
        { "c_ascii", "plain ascii" },
        { "c_bigint", "-9000000000" },
        { "c_boolean", "1" },
        { "c_date", "2024-02-29" },
        { "c_decimal", "12345.6789" },
        { "c_double", "2.5" },
        { "c_inet", "10.0.0.1" },
        { "c_int", "-7" },
        { "c_timestamp", "2024-02-29 08:15:30" },
        { "c_time", "13:45:30" },
        { "c_tinyint", "-3" },
        { "c_varint", "123456789012345678901234567890" },
        { "c_uuid", "123E4567-E89B-12D3-A456-426614174000" },
    };
    /* The rows come back in token order: find which one is row 1. */
    const int first = (0 == strcmp(got.values[0][0], "1")) ? 0 : 1;
    for (size_t i = 0; i < sizeof(written) / sizeof(written[0]); ++i)
    {
        const char* value = value_of(&got, first, written[i].column);
        EXPECT(0 == strncmp(value, written[i].value, strlen(written[i].value)), "%s: [%s], not [%s]",
               written[i].column, value, written[i].value);
        const char* missing = value_of(&got, 1 - first, written[i].column);
        EXPECT(0 == strcmp(missing, "NULL"), "%s of the row of NULLs: [%s]", written[i].column, missing);
        /* The bound columns, but the last one, hold the same. */
        const int boundFirst = (0 == strcmp(bound.values[0][0], "1")) ? 0 : 1;
        const char* boundValue = value_of(&bound, boundFirst, written[i].column);
        EXPECT((0 == strcmp(boundValue, "(no such column)")) || (0 == strcmp(boundValue, value)),
               "%s bound behind the cursor library: [%s], not [%s]", written[i].column, boundValue, value);
        const char* boundMissing = value_of(&bound, 1 - boundFirst, written[i].column);
        EXPECT((0 == strcmp(boundMissing, "(no such column)")) || (0 == strcmp(boundMissing, "NULL")),
               "%s bound of the row of NULLs: [%s]", written[i].column, boundMissing);
    }
    check_text_against_datetimes(dbc);
    check_long_blob_in_parts(dbc);

    run(dbc, "DROP KEYSPACE IF EXISTS " KEYSPACE);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("the cursor answers describe the cursor every column type is read and written through\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
