/* Through the driver manager, in the SQL mode (QueryMode=0) and the default
   mode (2):

   - SQL_ATTR_MAX_LENGTH takes 0 alone: any other value answers 01S02 and
     the attribute reads 0 after, and a text longer than the refused value
     reads whole;
   - a DOUBLE, REAL or BOOLEAN (BIT) column read into an interval C type is
     refused with 07006, by SQLGetData and by SQLBindCol, while an integer
     column reads into a single-field interval.

   Argument: the connection string (without QueryMode).  Exit 0, 1 when an
   expectation fails, 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

static void check_max_length(SQLHDBC in_dbc, int in_mode)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    const SQLULEN values[] = { 5, 1, 100000 };
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
    {
        const SQLRETURN rc = SQLSetStmtAttr(stmt, SQL_ATTR_MAX_LENGTH, (SQLPOINTER)values[i], 0);
        char state[6] = "";
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        EXPECT((SQL_SUCCESS_WITH_INFO == rc) && (0 == strcmp("01S02", state)),
               "mode %d: SQL_ATTR_MAX_LENGTH %lu: %d %s", in_mode, (unsigned long)values[i], (int)rc, state);
        SQLULEN held = 99;
        EXPECT(SQL_SUCCESS == SQLGetStmtAttr(stmt, SQL_ATTR_MAX_LENGTH, &held, 0, NULL) && (0 == held),
               "mode %d: SQL_ATTR_MAX_LENGTH reads %lu", in_mode, (unsigned long)held);
    }
    EXPECT(SQL_SUCCESS == SQLSetStmtAttr(stmt, SQL_ATTR_MAX_LENGTH, (SQLPOINTER)0, 0),
           "mode %d: SQL_ATTR_MAX_LENGTH 0", in_mode);
    SQLSetStmtAttr(stmt, SQL_ATTR_MAX_LENGTH, (SQLPOINTER)5, 0);
    EXPECT(SQL_SUCCEEDED(SQLExecDirect(stmt,
                                       (SQLCHAR*)"SELECT c_varchar FROM quarn_fixture.all_types WHERE id = 1",
                                       SQL_NTS)),
           "mode %d: select", in_mode);
    EXPECT(SQL_SUCCESS == SQLFetch(stmt), "mode %d: fetch", in_mode);
    char text[32] = "";
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof(text), &length);
    EXPECT((SQL_SUCCESS == rc) && (12 == length) && (0 == strcmp("varchar text", text)),
           "mode %d: read '%s' (%ld) %d", in_mode, text, (long)length, (int)rc);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* The column read into the C type by SQLGetData (0) or SQLBindCol and
   SQLFetch (1): its return code and first state. */
static SQLRETURN read_into(SQLHDBC in_dbc, const char* in_column, SQLSMALLINT in_cType, int in_bound,
                           char* out_state, SQL_INTERVAL_STRUCT* out_value)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    char sql[128];
    snprintf(sql, sizeof(sql), "SELECT %s FROM quarn_fixture.all_types WHERE id = 1", in_column);
    SQLLEN length = 0;
    memset(out_value, 0, sizeof(*out_value));
    if (in_bound)
    {
        SQLBindCol(stmt, 1, in_cType, out_value, sizeof(*out_value), &length);
    }
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLFetch(stmt);
        if (SQL_SUCCEEDED(rc) && !in_bound)
        {
            rc = SQLGetData(stmt, 1, in_cType, out_value, sizeof(*out_value), &length);
        }
    }
    out_state[0] = '\0';
    odbc_first_state(SQL_HANDLE_STMT, stmt, out_state);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rc;
}

static void check_intervals(SQLHDBC in_dbc, int in_mode)
{
    const char* refused[] = { "c_double", "c_float", "c_boolean" };
    const SQLSMALLINT intervals[] = { SQL_C_INTERVAL_MINUTE, SQL_C_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_YEAR };
    for (int bound = 0; bound <= 1; ++bound)
    {
        for (size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); ++i)
        {
            for (size_t j = 0; j < sizeof(intervals) / sizeof(intervals[0]); ++j)
            {
                char state[6];
                SQL_INTERVAL_STRUCT value;
                const SQLRETURN rc = read_into(in_dbc, refused[i], intervals[j], bound, state, &value);
                EXPECT((SQL_ERROR == rc) && (0 == strcmp("07006", state)), "mode %d: %s into C type %d (%s): %d %s",
                       in_mode, refused[i], (int)intervals[j], bound ? "bound" : "SQLGetData", (int)rc, state);
            }
        }
        char state[6];
        SQL_INTERVAL_STRUCT value;
        const SQLRETURN rc = read_into(in_dbc, "c_int", SQL_C_INTERVAL_MINUTE, bound, state, &value);
        EXPECT((SQL_SUCCESS == rc) && (SQL_IS_MINUTE == value.interval_type) && (42 == value.intval.day_second.minute),
               "mode %d: c_int into C INTERVAL MINUTE (%s): %d %s", in_mode, bound ? "bound" : "SQLGetData", (int)rc,
               state);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <connection string>\n", argv[0]);
        return 2;
    }
    SQLHENV env = odbc_environment_3();
    for (int mode = 0; mode <= 2; mode += 2)
    {
        SQLHDBC dbc = odbc_connect_mode(env, argv[1], mode);
        check_max_length(dbc, mode);
        check_intervals(dbc, mode);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 != g_failures)
    {
        fprintf(stderr, "%d expectation(s) failed\n", g_failures);
        return 1;
    }
    printf("SQL_ATTR_MAX_LENGTH and interval targets answer as ODBC has them\n");
    return 0;
}
