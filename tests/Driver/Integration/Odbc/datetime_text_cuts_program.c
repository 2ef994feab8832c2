/* Dates, times and timestamps read through the driver manager as text into
   every buffer from 1 byte to one past the whole text and terminator, with
   SQLGetData and SQLBindCol, as SQL_C_CHAR and SQL_C_WCHAR, in the SQL
   query mode (QueryMode=0) and the default mode (2), as ODBC's conversion
   tables of character targets say:

   - a buffer that holds the whole text gets it, SQL_SUCCESS;
   - a buffer that holds at least the whole seconds (20 bytes or characters
     for a timestamp of a four-digit year, 9 for a time) gets the text cut
     to it, never ending in a point, with 01004 and the whole length;
   - a shorter one, and a date's buffer short of the whole date, 22003,
     with nothing written past the buffer;
   - nothing written past the text and its terminator.

   Exit 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

struct cut_case
{
    const char* sql;
    const char* whole;
    /* The characters a cut keeps at least: the whole seconds, or the whole
       text where no cut is allowed. */
    int seconds;
};

static const struct cut_case CASES[] = {
    { "SELECT c_timestamp FROM quarn_fixture.all_types WHERE id = 1", "2024-02-29 13:45:30.123", 19 },
    { "SELECT ts FROM quarn_fixture.dates WHERE id = 1", "1969-12-31 23:59:59.999", 19 },
    { "SELECT c_time FROM quarn_fixture.all_types WHERE id = 1", "13:45:30.123456789", 8 },
    { "SELECT c_date FROM quarn_fixture.all_types WHERE id = 1", "2024-02-29", 10 },
};

#define SENTINEL 0x5A

/* One read of the case's value into a buffer of in_bytes, checked against
   the tables. */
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

    const int length = (int)strlen(in_case->whole);
    const int room = (int)(in_bytes / width) - 1;
    char label[200];
    snprintf(label, sizeof(label), "mode %d: %s %s as %s into %ld bytes", in_mode, in_case->sql,
             in_bound ? "bound" : "read by SQLGetData", in_wide ? "SQL_C_WCHAR" : "SQL_C_CHAR", (long)in_bytes);
    /* A refusal may clear the buffer, no more. */
    SQLLEN untouchedFrom = in_bytes;
    if (room < in_case->seconds)
    {
        EXPECT((SQL_ERROR == rc) && (0 == strcmp(state, "22003")), "%s: %d %s, not 22003", label, (int)rc, state);
    }
    else
    {
        const int whole = room >= length;
        char kept[64];
        int keptLength = whole ? length : room;
        if ((keptLength > 0) && ('.' == in_case->whole[keptLength - 1]))
        {
            --keptLength;
        }
        snprintf(kept, sizeof(kept), "%.*s", keptLength, in_case->whole);
        const SQLRETURN expected = whole ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
        EXPECT((expected == rc) && (whole || (0 == strcmp(state, "01004"))) && (width * length == indicator),
               "%s: %d %s, length %ld, not %d %s, length %ld", label, (int)rc, state, (long)indicator, (int)expected,
               whole ? "" : "01004", (long)(width * length));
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

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = odbc_environment_3();
    const int modes[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        SQLHDBC dbc = odbc_connect_mode(env, connection, modes[m]);
        for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); ++i)
        {
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            const SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)CASES[i].sql, SQL_NTS);
            EXPECT(SQL_SUCCEEDED(rc), "mode %d: prepare %s: %d", modes[m], CASES[i].sql, (int)rc);
            const SQLLEN characters = (SQLLEN)strlen(CASES[i].whole);
            for (int wide = 0; wide < 2; ++wide)
            {
                const SQLLEN width = wide ? (SQLLEN)sizeof(SQLWCHAR) : 1;
                for (SQLLEN bytes = 1; bytes <= width * (characters + 1) + 1; ++bytes)
                {
                    check_read(stmt, &CASES[i], modes[m], 0, wide, bytes);
                    check_read(stmt, &CASES[i], modes[m], 1, wide, bytes);
                }
            }
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("dates, times and timestamps read as text into every short buffer answer as ODBC's tables say, in "
               "modes 0 and 2\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
