/* One parameter array through the driver manager: a statement prepared
   once and executed once over all the sets given, bound column-wise, with
   a status array and a processed count.  The caller gives the sets and
   judges the answers; this program only runs them.

   Arguments: the connection string, the binding ("int": SQL_C_SLONG as
   SQL_INTEGER; "char": SQL_C_CHAR as SQL_VARCHAR), the statement and,
   optionally, the query time-out in seconds.
   Standard input: a set a line, its values split by "|", "NULL" for
   SQL_NULL_DATA.  Standard output:
     RC rc PROCESSED n
     STATUS s,s,...
     D row state native text       (a line for each diagnostic record)
   rc SQLExecute's return code, n the processed count, each s a set's
   status, each record with its SQL_DIAG_ROW_NUMBER.  Exit 0 when the
   array ran (whatever its answer), 2 on bad input, 77 when no node
   answers.

   With QUARN_PARAM_ARRAY_HOLD set, the sets end at a line "." and, once
   the statement is ready to run, the program writes "READY" to standard
   error and waits for one more line on standard input before it runs (the
   caller freezes its node meanwhile); with QUARN_PARAM_ARRAY_DIRECT set it
   runs the statement with SQLExecDirect instead of preparing it; with
   QUARN_PARAM_ARRAY_WARM set as well, it runs the statement once before it
   writes "READY" (so that what the first run asked of the node is known
   to the driver) and writes that run's "WARM rc" to standard error; with
   QUARN_PARAM_ARRAY_FIRST_RECORD set, a last line
     FIRST state native text
   gives record 1 as read into a 512-byte buffer alone, as clients that
   show one record do.  Standard error ends with the seconds the call took
   ("EXECUTE_SECONDS s"), for figures taken by hand. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"

enum
{
    MESSAGE_BYTES = 8192,
    MARKERS_MAX = 32,
    SETS_MAX = 20000
};

static SQLINTEGER* s_ints[MARKERS_MAX];
static SQLCHAR* s_texts[MARKERS_MAX];
static SQLLEN* s_lengths[MARKERS_MAX];
static SQLUSMALLINT s_statuses[SETS_MAX];
/* The sets' lines as read, and the bytes of a text value's buffer: the
   longest value's and its terminator. */
static char* s_lines[SETS_MAX];
static size_t s_textBytes = 1;

/* Splits the line at "|" into at most MARKERS_MAX fields; their count. */
static int Split(char* io_line, char** out_fields)
{
    int count = 0;
    char* field = io_line;
    for (;;)
    {
        if (MARKERS_MAX == count)
        {
            return -1;
        }
        out_fields[count++] = field;
        char* bar = strchr(field, '|');
        if (NULL == bar)
        {
            return count;
        }
        *bar = '\0';
        field = bar + 1;
    }
}

static int Store(int in_wide, int in_marker, int in_set, const char* in_value)
{
    SQLLEN* length = &s_lengths[in_marker][in_set];
    if (0 == strcmp(in_value, "NULL"))
    {
        *length = SQL_NULL_DATA;
        return 0;
    }
    if (in_wide)
    {
        const size_t bytes = strlen(in_value);
        memcpy(s_texts[in_marker] + (size_t)in_set * s_textBytes, in_value, bytes + 1);
        *length = (SQLLEN)bytes;
        return 0;
    }
    char* end = NULL;
    s_ints[in_marker][in_set] = (SQLINTEGER)strtol(in_value, &end, 10);
    *length = (SQLLEN)sizeof(SQLINTEGER);
    return ((end == in_value) || ('\0' != *end)) ? -1 : 0;
}

int main(int argc, char** argv)
{
    if (((4 != argc) && (5 != argc)) || ((0 != strcmp(argv[2], "int")) && (0 != strcmp(argv[2], "char"))))
    {
        fprintf(stderr, "usage: %s CONNECTION int|char STATEMENT [TIMEOUT] < sets\n", argv[0]);
        return 2;
    }
    const int isText = (0 == strcmp(argv[2], "char"));
    const int isHeld = (NULL != getenv("QUARN_PARAM_ARRAY_HOLD"));
    const int isDirect = (NULL != getenv("QUARN_PARAM_ARRAY_DIRECT"));
    int sets = 0;
    char* line = NULL;
    size_t capacity = 0;
    ssize_t read = 0;
    while ((read = getline(&line, &capacity, stdin)) >= 0)
    {
        line[strcspn(line, "\r\n")] = '\0';
        if (isHeld && (0 == strcmp(line, ".")))
        {
            break;
        }
        if ('\0' == line[0])
        {
            continue;
        }
        if ((SETS_MAX == sets) || (NULL == (s_lines[sets] = strdup(line))))
        {
            fprintf(stderr, "too many sets\n");
            return 2;
        }
        if ((size_t)read + 1 > s_textBytes)
        {
            s_textBytes = (size_t)read + 1;
        }
        ++sets;
    }
    if (0 == sets)
    {
        fprintf(stderr, "no sets\n");
        return 2;
    }
    for (int m = 0; m < MARKERS_MAX; ++m)
    {
        s_lengths[m] = calloc(SETS_MAX, sizeof(SQLLEN));
        s_ints[m] = isText ? NULL : calloc(SETS_MAX, sizeof(SQLINTEGER));
        s_texts[m] = isText ? calloc((size_t)sets, s_textBytes) : NULL;
        if ((NULL == s_lengths[m]) || ((NULL == s_ints[m]) && (NULL == s_texts[m])))
        {
            return 2;
        }
    }
    int markers = -1;
    for (int set = 0; set < sets; ++set)
    {
        char* fields[MARKERS_MAX];
        const int count = Split(s_lines[set], fields);
        if ((count < 1) || ((markers >= 0) && (count != markers)))
        {
            fprintf(stderr, "bad set %d\n", set + 1);
            return 2;
        }
        markers = count;
        for (int m = 0; m < count; ++m)
        {
            if (0 != Store(isText, m, set, fields[m]))
            {
                fprintf(stderr, "bad value in set %d\n", set + 1);
                return 2;
            }
        }
    }

    SQLHENV env = odbc_environment_3();
    SQLHDBC dbc = odbc_connect_or_skip(env, argv[1]);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    /* Not a count the driver could give: a call that leaves it is seen. */
    SQLULEN processed = 999999;
    for (int s = 0; s < sets; ++s)
    {
        s_statuses[s] = 99;
    }
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)(SQLULEN)sets, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, s_statuses, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    if (5 == argc)
    {
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)(SQLULEN)strtoul(argv[4], NULL, 10), 0);
    }
    if (!isDirect && !SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)argv[3], SQL_NTS)))
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[MESSAGE_BYTES];
        SQLSMALLINT length = 0;
        SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, text, sizeof(text), &length);
        fprintf(stderr, "SQLPrepare failed: %s %s\n", (const char*)state, (const char*)text);
        return 2;
    }
    for (int m = 0; m < markers; ++m)
    {
        const SQLRETURN bound =
            isText ? SQLBindParameter(stmt, (SQLUSMALLINT)(m + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                      s_textBytes - 1, 0, s_texts[m], (SQLLEN)s_textBytes, s_lengths[m])
                   : SQLBindParameter(stmt, (SQLUSMALLINT)(m + 1), SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                      s_ints[m], 0, s_lengths[m]);
        if (!SQL_SUCCEEDED(bound))
        {
            fprintf(stderr, "SQLBindParameter %d failed\n", m + 1);
            return 2;
        }
    }
    if (isHeld && (NULL != getenv("QUARN_PARAM_ARRAY_WARM")))
    {
        const SQLRETURN warm = isDirect ? SQLExecDirect(stmt, (SQLCHAR*)argv[3], SQL_NTS) : SQLExecute(stmt);
        SQLFreeStmt(stmt, SQL_CLOSE);
        fprintf(stderr, "WARM %d\n", (int)warm);
    }
    if (isHeld)
    {
        fprintf(stderr, "READY\n");
        fflush(stderr);
        if (getline(&line, &capacity, stdin) < 0)
        {
            return 2;
        }
    }
    free(line);
    struct timespec started;
    clock_gettime(CLOCK_MONOTONIC, &started);
    const SQLRETURN rc = isDirect ? SQLExecDirect(stmt, (SQLCHAR*)argv[3], SQL_NTS) : SQLExecute(stmt);
    struct timespec ended;
    clock_gettime(CLOCK_MONOTONIC, &ended);
    /* For figures taken by hand: no test judges a time. */
    fprintf(stderr, "EXECUTE_SECONDS %.3f\n",
            (double)(ended.tv_sec - started.tv_sec) + (double)(ended.tv_nsec - started.tv_nsec) / 1e9);
    printf("RC %d PROCESSED %lu\nSTATUS ", (int)rc, (unsigned long)processed);
    for (int s = 0; s < sets; ++s)
    {
        printf("%s%u", (0 == s) ? "" : ",", (unsigned)s_statuses[s]);
    }
    printf("\n");
    for (SQLSMALLINT record = 1;; ++record)
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[MESSAGE_BYTES];
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, record, state, &native, text, sizeof(text), &length)))
        {
            break;
        }
        SQLLEN row = 0;
        SQLGetDiagField(SQL_HANDLE_STMT, stmt, record, SQL_DIAG_ROW_NUMBER, &row, 0, NULL);
        printf("D %ld %s %d %s\n", (long)row, (const char*)state, (int)native, (const char*)text);
    }
    if (NULL != getenv("QUARN_PARAM_ARRAY_FIRST_RECORD"))
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[512];
        SQLSMALLINT length = 0;
        const SQLRETURN got = SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, text, sizeof(text), &length);
        printf("FIRST %s %d %s\n", SQL_SUCCEEDED(got) ? (const char*)state : "NONE", (int)native,
               SQL_SUCCEEDED(got) ? (const char*)text : "");
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
