/* What an application binds in C that pyodbc cannot: bytes that are no
   UTF-8 bound as SQL_VARCHAR for a text column (22018, nothing sent),
   SQL_DEFAULT_PARAM for a parameter that has no default (07S01, naming the
   parameter by its number), a uuid as SQL_C_BINARY both ways (16 bytes,
   in the value's own order), and SQL_C_NUMERIC of a negative scale in the
   application's descriptor (-15 at scale -2, -1.5E+3), in modes 0 and 2.

   Arguments: the connection string, the table (id int key, t text,
   u uuid, n decimal) with row 1 holding the uuid given, and that uuid's 32
   hex digits.  The binary writes go to rows 10 + mode, the numeric ones to
   rows 20 + mode; the caller reads them back. */
#include "odbc_expect.h"

static void expect_refused(SQLHSTMT in_stmt, SQLRETURN in_rc, const char* in_state, const char* in_words,
                           const char* in_what)
{
    char state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = "";
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, 1, (SQLCHAR*)state, &native, message, sizeof(message), &length);
    EXPECT(SQL_ERROR == in_rc && 0 == strcmp(state, in_state), "%s: %d %s %s, not %s", in_what, (int)in_rc, state,
           (const char*)message, in_state);
    EXPECT(NULL != strstr((const char*)message, in_words), "%s: the message [%s] does not say \"%s\"", in_what,
           (const char*)message, in_words);
}

static void hex_bytes(const char* in_hex, unsigned char* out_bytes)
{
    for (int i = 0; i < 16; ++i)
    {
        unsigned value = 0;
        sscanf(in_hex + 2 * i, "%2x", &value);
        out_bytes[i] = (unsigned char)value;
    }
}

static void run_mode(SQLHENV in_env, const char* in_connection, const char* in_table, const unsigned char* in_uuid,
                     int in_mode)
{
    SQLHDBC dbc = odbc_connect_mode(in_env, in_connection, in_mode);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char sql[512];
    char what[128];

    /* Bytes that are no UTF-8, as text. */
    snprintf(sql, sizeof(sql), "INSERT INTO %s (id, t) VALUES (?, ?)", in_table);
    SQLINTEGER id = 100 + in_mode;
    SQLLEN idLength = 0;
    char notUtf8[] = "ab\xff\xfe";
    SQLLEN textLength = 4;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, notUtf8, sizeof(notUtf8), &textLength);
    snprintf(what, sizeof(what), "mode %d: bytes that are no UTF-8 into text", in_mode);
    expect_refused(stmt, SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS), "22018", "UTF-8", what);

    /* SQL_DEFAULT_PARAM for an INSERT's value. */
    textLength = SQL_DEFAULT_PARAM;
    snprintf(what, sizeof(what), "mode %d: SQL_DEFAULT_PARAM", in_mode);
    expect_refused(stmt, SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS), "07S01", "Parameter 2 ", what);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);

    /* The uuid of row 1 as SQL_C_BINARY: 16 bytes in its own order. */
    snprintf(sql, sizeof(sql), "SELECT u FROM %s WHERE id = 1", in_table);
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    EXPECT(SQL_SUCCEEDED(rc), "mode %d: %s: %d", in_mode, sql, (int)rc);
    rc = SQLFetch(stmt);
    unsigned char read[32];
    memset(read, 0xEE, sizeof(read));
    SQLLEN indicator = 0;
    rc = SQLGetData(stmt, 1, SQL_C_BINARY, read, sizeof(read), &indicator);
    EXPECT(SQL_SUCCESS == rc, "mode %d: SQLGetData of a uuid as SQL_C_BINARY: %d", in_mode, (int)rc);
    EXPECT(16 == indicator, "mode %d: a uuid as SQL_C_BINARY has indicator %ld, not 16", in_mode, (long)indicator);
    EXPECT(0 == memcmp(read, in_uuid, 16), "mode %d: a uuid as SQL_C_BINARY is not its bytes in order", in_mode);
    EXPECT(0xEE == read[16], "mode %d: SQLGetData wrote past the 16 bytes of a uuid", in_mode);
    SQLCloseCursor(stmt);

    /* The same 16 bytes as SQL_C_BINARY for a uuid marker. */
    snprintf(sql, sizeof(sql), "INSERT INTO %s (id, u) VALUES (?, ?)", in_table);
    id = 10 + in_mode;
    SQLLEN binaryLength = 16;
    unsigned char bytes[16];
    memcpy(bytes, in_uuid, 16);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_GUID, 36, 0, bytes, sizeof(bytes), &binaryLength);
    rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    char state[6] = "";
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_SUCCESS == rc, "mode %d: 16 bytes as SQL_C_BINARY into a uuid: %d %s", in_mode, (int)rc, state);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);

    /* SQL_C_NUMERIC whose descriptor gives the scale -2: -15 x 10^2. */
    snprintf(sql, sizeof(sql), "INSERT INTO %s (id, n) VALUES (?, ?)", in_table);
    id = 20 + in_mode;
    SQL_NUMERIC_STRUCT numeric;
    memset(&numeric, 0, sizeof(numeric));
    numeric.precision = 2;
    numeric.scale = -2;
    numeric.sign = 0;
    numeric.val[0] = 15;
    SQLLEN numericLength = sizeof(numeric);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 2, 0, &numeric, sizeof(numeric),
                     &numericLength);
    SQLHDESC apd = SQL_NULL_HDESC;
    SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
    SQLSetDescField(apd, 2, SQL_DESC_TYPE, (SQLPOINTER)SQL_C_NUMERIC, 0);
    SQLSetDescField(apd, 2, SQL_DESC_PRECISION, (SQLPOINTER)2, 0);
    SQLSetDescField(apd, 2, SQL_DESC_SCALE, (SQLPOINTER)(SQLLEN)-2, 0);
    SQLSetDescField(apd, 2, SQL_DESC_DATA_PTR, &numeric, 0);
    SQLSetDescField(apd, 2, SQL_DESC_OCTET_LENGTH_PTR, &numericLength, 0);
    SQLSetDescField(apd, 2, SQL_DESC_INDICATOR_PTR, &numericLength, 0);
    rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_SUCCESS == rc, "mode %d: SQL_C_NUMERIC of scale -2 into a decimal: %d %s", in_mode, (int)rc, state);

    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

int main(int argc, char** argv)
{
    if (argc != 4 || strlen(argv[3]) != 32)
    {
        fprintf(stderr, "usage: %s CONNECTION TABLE UUID-HEX\n", argv[0]);
        return 2;
    }
    unsigned char uuid[16];
    hex_bytes(argv[3], uuid);
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    for (int mode = 0; mode <= 2; mode += 2)
    {
        run_mode(env, argv[1], argv[2], uuid, mode);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    printf("%d failures\n", g_failures);
    return (0 == g_failures) ? 0 : 1;
}
