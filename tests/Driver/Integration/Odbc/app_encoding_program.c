/* An application encoding the driver does not know, through the driver
   manager: the environment and connection handles are still made, and every
   way of connecting, narrow and wide, fails with HY000 (1027) naming the
   variable, the value it holds and names it takes, and nothing else opens.
   A second call on the same handle fails the same way (the refusal is not a
   one-off of the driver's start-up).

   Run with QUARN_APP_ANSI_ENCODING set to a name that is no encoding, or
   to one in which ASCII is not ASCII (EBCDIC, HZ) or that shifts by
   escapes (ISO-2022-JP, ISO-2022-CN): the driver refuses those too, as the
   connection string it would read in them is not the application's, and a
   value read in pieces would not join to the whole.
   Arguments: a connection string (no node need answer: the refusal comes
   first) and, where it differs from the value, the value as the message
   shows it.  Exit 0, 1 when an expectation failed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

enum Call
{
    CALL_CONNECT,
    CALL_DRIVER_CONNECT,
    CALL_BROWSE_CONNECT,
    CALL_CONNECT_W,
    CALL_DRIVER_CONNECT_W,
    CALL_BROWSE_CONNECT_W
};

static const struct
{
    enum Call call;
    const char* name;
} s_calls[] = {
    {CALL_CONNECT, "SQLConnect"},
    {CALL_DRIVER_CONNECT, "SQLDriverConnect"},
    {CALL_BROWSE_CONNECT, "SQLBrowseConnect"},
    {CALL_CONNECT_W, "SQLConnectW"},
    {CALL_DRIVER_CONNECT_W, "SQLDriverConnectW"},
    {CALL_BROWSE_CONNECT_W, "SQLBrowseConnectW"},
};

/* ASCII widened to SQLWCHAR. */
static void widen(const char* in_text, SQLWCHAR* out_text, size_t in_room)
{
    size_t i = 0;
    for (; (i + 1 < in_room) && ('\0' != in_text[i]); ++i)
    {
        out_text[i] = (SQLWCHAR)(unsigned char)in_text[i];
    }
    out_text[i] = 0;
}

static SQLRETURN run(enum Call in_call, SQLHDBC in_dbc, const char* in_connection)
{
    SQLCHAR out[1024];
    SQLWCHAR wideOut[1024];
    SQLWCHAR wide[1024];
    SQLSMALLINT length = 0;
    widen(in_connection, wide, sizeof(wide) / sizeof(wide[0]));
    switch (in_call)
    {
        case CALL_CONNECT:
            return SQLConnect(in_dbc, (SQLCHAR*)"QuarnCassDSN", SQL_NTS, NULL, 0, NULL, 0);
        case CALL_DRIVER_CONNECT:
            return SQLDriverConnect(in_dbc, NULL, (SQLCHAR*)in_connection, SQL_NTS, out, sizeof(out), &length,
                                    SQL_DRIVER_NOPROMPT);
        case CALL_BROWSE_CONNECT:
            return SQLBrowseConnect(in_dbc, (SQLCHAR*)in_connection, SQL_NTS, out, sizeof(out), &length);
        case CALL_CONNECT_W:
        {
            SQLWCHAR dsn[32];
            widen("QuarnCassDSN", dsn, sizeof(dsn) / sizeof(dsn[0]));
            return SQLConnectW(in_dbc, dsn, SQL_NTS, NULL, 0, NULL, 0);
        }
        case CALL_DRIVER_CONNECT_W:
            return SQLDriverConnectW(in_dbc, NULL, wide, SQL_NTS, wideOut, sizeof(wideOut) / sizeof(wideOut[0]),
                                     &length, SQL_DRIVER_NOPROMPT);
        case CALL_BROWSE_CONNECT_W:
            return SQLBrowseConnectW(in_dbc, wide, SQL_NTS, wideOut, sizeof(wideOut) / sizeof(wideOut[0]), &length);
    }
    return SQL_SUCCESS;
}

/* The narrow and the wide record say the same: HY000 (1027), the variable,
   its value and names it takes, whole in the 512 characters of
   SQL_MAX_MESSAGE_LENGTH that iusql and turbodbc read it into (room left
   for the "[unixODBC]" the driver manager puts before a record it keeps),
   ending a sentence. */
static void expect_refusal(SQLRETURN in_rc, SQLHDBC in_dbc, const char* in_value, const char* in_what)
{
    char state[6] = "";
    SQLINTEGER native = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = "";
    SQLSMALLINT length = 0;
    const SQLRETURN diag = SQLGetDiagRec(SQL_HANDLE_DBC, in_dbc, 1, (SQLCHAR*)state, &native, (SQLCHAR*)message,
                                         sizeof(message), &length);
    char quoted[256];
    snprintf(quoted, sizeof(quoted), "\"%s\"", in_value);
    EXPECT((SQL_ERROR == in_rc) && (SQL_SUCCESS == diag) && (0 == strcmp("HY000", state)) && (1027 == native) &&
               (NULL != strstr(message, "QUARN_APP_ANSI_ENCODING")) && (NULL != strstr(message, quoted)) &&
               (NULL != strstr(message, "UTF-8, ISO-8859-1 (latin1)")) &&
               (length + (SQLSMALLINT)strlen("[unixODBC]") < SQL_MAX_MESSAGE_LENGTH) && (length > 0) &&
               ('.' == message[length - 1]),
           "%s: %d (record %d) %s (%d) %s", in_what, (int)in_rc, (int)diag, state, (int)native, message);
    for (SQLSMALLINT i = 0; i < length; ++i)
    {
        EXPECT((unsigned char)message[i] < 0x80, "%s: the message is not ASCII at %d", in_what, (int)i);
    }

    SQLWCHAR wideState[6] = {0};
    SQLWCHAR wideMessage[2048] = {0};
    native = 0;
    SQLGetDiagRecW(SQL_HANDLE_DBC, in_dbc, 1, wideState, &native, wideMessage,
                   sizeof(wideMessage) / sizeof(wideMessage[0]), &length);
    EXPECT((wideState[0] == 'H') && (wideState[1] == 'Y') && (wideState[2] == '0') && (wideState[3] == '0') &&
               (wideState[4] == '0') && (wideState[5] == 0),
           "%s: the wide SQLSTATE is not HY000: %04x %04x %04x %04x %04x", in_what, (unsigned)wideState[0],
           (unsigned)wideState[1], (unsigned)wideState[2], (unsigned)wideState[3], (unsigned)wideState[4]);
    int same = (1027 == native) && (length == (SQLSMALLINT)strlen(message));
    for (SQLSMALLINT i = 0; same && (i < length); ++i)
    {
        same = (wideMessage[i] == (SQLWCHAR)(unsigned char)message[i]);
    }
    EXPECT(same, "%s: the wide record differs from the narrow one (%d, %d units)", in_what, (int)native, (int)length);
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s connection-string\n", argv[0]);
        return 2;
    }
    const char* value = (argc > 2) ? argv[2] : getenv("QUARN_APP_ANSI_ENCODING");
    if (NULL == value)
    {
        fprintf(stderr, "QUARN_APP_ANSI_ENCODING is not set\n");
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    EXPECT(SQL_SUCCEEDED(rc), "SQLAllocHandle(ENV): %d", (int)rc);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    for (size_t i = 0; i < sizeof(s_calls) / sizeof(s_calls[0]); ++i)
    {
        SQLHDBC dbc = SQL_NULL_HDBC;
        rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        EXPECT(SQL_SUCCEEDED(rc), "%s: SQLAllocHandle(DBC): %d", s_calls[i].name, (int)rc);
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            rc = run(s_calls[i].call, dbc, argv[1]);
            expect_refusal(rc, dbc, value, s_calls[i].name);
        }
        /* Nothing opened: the handle is free to go at once. */
        rc = SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        EXPECT(SQL_SUCCEEDED(rc), "%s: SQLFreeHandle(DBC): %d", s_calls[i].name, (int)rc);
    }
    rc = SQLFreeHandle(SQL_HANDLE_ENV, env);
    EXPECT(SQL_SUCCEEDED(rc), "SQLFreeHandle(ENV): %d", (int)rc);
    return (0 == g_failures) ? 0 : 1;
}
