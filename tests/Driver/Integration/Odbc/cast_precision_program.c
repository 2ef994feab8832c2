/* CAST to TIMESTAMP(p) and TIME(p) through the driver manager, for an ODBC 3
   and an ODBC 2 application (isql is one), in the SQL query mode
   (QueryMode=0) and the default mode (2):

   - SQLDescribeCol after SQLPrepare and again after SQLExecute gives the
     type, the column size (20 + p of a timestamp, 19 for p = 0; 9 + p of a
     time, 8 for p = 0) and p decimal digits; SQLColAttribute the display
     size (a timestamp's two more than its column size);
   - the text SQLGetData reads has p fraction digits, the rest cut;
   - a column cast (the column read from Cassandra, the cast in the engine)
     holds its value to p digits in the select list and in a condition;
   - INSERT ... SELECT of a cast writes the cut value into a timestamp
     column;
   - the marker of CAST(? AS TIMESTAMP(0)) is described with 9 digits, so
     a value bound as described is cut by the cast, not refused.

   Exit 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

#define KEYSPACE "quarn_cast_precision"

struct described_case
{
    const char* sql;
    int is_time;
    SQLULEN column_size;
    SQLSMALLINT digits;
    const char* text;
};

static const struct described_case CASES[] = {
    { "SELECT CAST({ts '2024-01-02 03:04:05.678912'} AS TIMESTAMP(0)) FROM system.local", 0, 19, 0,
      "2024-01-02 03:04:05" },
    { "SELECT CAST({ts '2024-01-02 03:04:05.678912'} AS TIMESTAMP(3)) FROM system.local", 0, 23, 3,
      "2024-01-02 03:04:05.678" },
    { "SELECT CAST({ts '2024-01-02 03:04:05.678912'} AS TIMESTAMP(6)) FROM system.local", 0, 26, 6,
      "2024-01-02 03:04:05.678912" },
    /* The digits named, not those of the text; a fraction of zero is
       written as none. */
    { "SELECT CAST('2024-01-02 03:04:05.678912' AS TIMESTAMP(3)) FROM system.local", 0, 23, 3,
      "2024-01-02 03:04:05.678" },
    { "SELECT CAST('2024-01-02 03:04:05' AS TIMESTAMP(3)) FROM system.local", 0, 23, 3, "2024-01-02 03:04:05" },
    /* A column of 3 digits. */
    { "SELECT CAST(ts AS TIMESTAMP(0)) FROM " KEYSPACE ".src WHERE id = 1", 0, 19, 0, "2024-01-02 03:04:05" },
    { "SELECT CAST(ts AS TIMESTAMP(1)) FROM " KEYSPACE ".src WHERE id = 1", 0, 21, 1, "2024-01-02 03:04:05.6" },
    { "SELECT CAST(ts AS TIMESTAMP(6)) FROM " KEYSPACE ".src WHERE id = 1", 0, 26, 6, "2024-01-02 03:04:05.678000" },
    { "SELECT CAST('03:04:05.678912' AS TIME(0)) FROM system.local", 1, 8, 0, "03:04:05" },
    { "SELECT CAST('03:04:05.678912' AS TIME(3)) FROM system.local", 1, 12, 3, "03:04:05.678" },
    { "SELECT CAST('03:04:05.678912' AS TIME(6)) FROM system.local", 1, 15, 6, "03:04:05.678912" },
};

static const char* label_of(int in_version, int in_mode, const char* in_sql, char* out_label, size_t in_size)
{
    snprintf(out_label, in_size, "ODBC %d, mode %d: %s", in_version, in_mode, in_sql);
    return out_label;
}

static void check_description(SQLHSTMT in_stmt, const struct described_case* in_case, int in_version,
                              const char* in_label, const char* in_when)
{
    SQLCHAR name[64];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = 0;
    SQLRETURN rc = SQLDescribeCol(in_stmt, 1, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable);
    const SQLSMALLINT expectedType = in_case->is_time ? ((3 == in_version) ? SQL_TYPE_TIME : SQL_TIME)
                                                      : ((3 == in_version) ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP);
    EXPECT(SQL_SUCCEEDED(rc) && (expectedType == type) && (in_case->column_size == size) &&
               (in_case->digits == digits),
           "%s: described %s as type %d, size %lu, %d digits, not %d, %lu, %d (%d)", in_label, in_when, (int)type,
           (unsigned long)size, (int)digits, (int)expectedType, (unsigned long)in_case->column_size,
           (int)in_case->digits, (int)rc);
    SQLLEN display = 0;
    rc = SQLColAttribute(in_stmt, 1, SQL_DESC_DISPLAY_SIZE, NULL, 0, NULL, &display);
    const SQLLEN expectedDisplay = (SQLLEN)in_case->column_size + (in_case->is_time ? 0 : 2);
    EXPECT(SQL_SUCCEEDED(rc) && (expectedDisplay == display), "%s: display size %s %ld, not %ld", in_label, in_when,
           (long)display, (long)expectedDisplay);
}

static void check_case(SQLHDBC in_dbc, const struct described_case* in_case, int in_version, int in_mode)
{
    char label[300];
    label_of(in_version, in_mode, in_case->sql, label, sizeof(label));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    char state[6] = "";
    SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)in_case->sql, SQL_NTS);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_SUCCESS == rc, "%s: prepare %d %s", label, (int)rc, state);
    check_description(stmt, in_case, in_version, label, "at prepare");
    rc = SQLExecute(stmt);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    /* The cut is what the cast asks for: no warning. */
    EXPECT(SQL_SUCCESS == rc, "%s: execute %d %s", label, (int)rc, state);
    check_description(stmt, in_case, in_version, label, "after execution");
    char text[64] = "";
    SQLLEN indicator = 0;
    rc = SQLFetch(stmt);
    EXPECT(SQL_SUCCESS == rc, "%s: fetch %d", label, (int)rc);
    rc = SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof(text), &indicator);
    EXPECT((SQL_SUCCESS == rc) && (0 == strcmp(text, in_case->text)), "%s: read '%s' (%d), not '%s'", label, text,
           (int)rc, in_case->text);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* The count of rows a query answers (-1 when it fails). */
static int row_count(SQLHDBC in_dbc, const char* in_sql)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    int rows = -1;
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS)))
    {
        rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt)))
        {
            ++rows;
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

/* What INSERT ... SELECT of CAST(ts AS TIMESTAMP(p)) writes, read back as a
   timestamp structure. */
static void check_insert_select(SQLHDBC in_dbc, int in_version, int in_mode)
{
    static const struct
    {
        int precision;
        SQLUINTEGER fraction;
    } WRITES[] = { { 0, 0 }, { 1, 600000000 }, { 2, 670000000 } };
    for (size_t i = 0; i < sizeof(WRITES) / sizeof(WRITES[0]); ++i)
    {
        char sql[300];
        const int id = 100 * in_version + 10 * in_mode + (int)i;
        snprintf(sql, sizeof(sql),
                 "INSERT INTO " KEYSPACE ".dst (id, ts) SELECT id + %d, CAST(ts AS TIMESTAMP(%d)) FROM " KEYSPACE
                 ".src WHERE id = 1",
                 id - 1, WRITES[i].precision);
        odbc_run(in_dbc, sql);
        snprintf(sql, sizeof(sql), "SELECT ts FROM " KEYSPACE ".dst WHERE id = %d", id);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
        SQL_TIMESTAMP_STRUCT value;
        memset(&value, 0, sizeof(value));
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
        if (SQL_SUCCEEDED(rc))
        {
            rc = SQLFetch(stmt);
        }
        if (SQL_SUCCEEDED(rc))
        {
            rc = SQLGetData(stmt, 1, SQL_C_TYPE_TIMESTAMP, &value, sizeof(value), &indicator);
        }
        EXPECT(SQL_SUCCEEDED(rc) && (5 == value.second) && (WRITES[i].fraction == value.fraction),
               "ODBC %d, mode %d: INSERT ... SELECT of TIMESTAMP(%d) wrote second %u fraction %lu, not 5 %lu (%d)",
               in_version, in_mode, WRITES[i].precision, (unsigned)value.second, (unsigned long)value.fraction,
               (unsigned long)WRITES[i].fraction, (int)rc);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

/* CAST(? AS TIMESTAMP(0)) bound as SQLDescribeParam describes the marker,
   as text and as a structure with a fraction. */
static void check_marker(SQLHDBC in_dbc, int in_version, int in_mode)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    SQLRETURN rc = SQLPrepare(stmt, (SQLCHAR*)"SELECT CAST(? AS TIMESTAMP(0)) FROM system.local", SQL_NTS);
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = 0;
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLDescribeParam(stmt, 1, &type, &size, &digits, &nullable);
    }
    const SQLSMALLINT expectedType = (3 == in_version) ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP;
    EXPECT(SQL_SUCCEEDED(rc) && (expectedType == type) && (29 == size) && (9 == digits),
           "ODBC %d, mode %d: the marker of CAST(? AS TIMESTAMP(0)) described as %d, %lu, %d digits (%d)", in_version,
           in_mode, (int)type, (unsigned long)size, (int)digits, (int)rc);
    char text[] = "2024-01-02 03:04:05.678";
    SQL_TIMESTAMP_STRUCT stamp = { 2024, 1, 2, 3, 4, 5, 678000000 };
    for (int asText = 1; asText >= 0; --asText)
    {
        SQLLEN length = asText ? SQL_NTS : (SQLLEN)sizeof(stamp);
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, asText ? SQL_C_CHAR : SQL_C_TYPE_TIMESTAMP, type, size, digits,
                         asText ? (SQLPOINTER)text : (SQLPOINTER)&stamp, 0, &length);
        char read[64] = "";
        SQLLEN indicator = 0;
        char state[6] = "";
        rc = SQLExecute(stmt);
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        if (SQL_SUCCEEDED(rc))
        {
            rc = SQLFetch(stmt);
        }
        if (SQL_SUCCEEDED(rc))
        {
            rc = SQLGetData(stmt, 1, SQL_C_CHAR, read, sizeof(read), &indicator);
        }
        EXPECT(SQL_SUCCEEDED(rc) && (0 == strcmp(read, "2024-01-02 03:04:05")),
               "ODBC %d, mode %d: CAST(? AS TIMESTAMP(0)) bound as described %s read '%s' (%d %s)", in_version, in_mode,
               asText ? "as text" : "as a structure", read, (int)rc, state);
        SQLCloseCursor(stmt);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV cqlEnv = odbc_environment_3();
    SQLHDBC cql = odbc_connect_mode(cqlEnv, connection, 1);
    odbc_fresh_keyspace(cql, KEYSPACE);
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".src (id int PRIMARY KEY, ts timestamp)");
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".dst (id int PRIMARY KEY, ts timestamp)");
    odbc_run(cql, "INSERT INTO " KEYSPACE ".src (id, ts) VALUES (1, '2024-01-02 03:04:05.678+0000')");

    const int versions[] = { 3, 2 };
    const int modes[] = { 0, 2 };
    for (size_t v = 0; v < sizeof(versions) / sizeof(versions[0]); ++v)
    {
        SQLHENV env = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)(SQLLEN)((3 == versions[v]) ? SQL_OV_ODBC3 : SQL_OV_ODBC2),
                      0);
        for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
        {
            SQLHDBC dbc = odbc_connect_mode(env, connection, modes[m]);
            for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); ++i)
            {
                check_case(dbc, &CASES[i], versions[v], modes[m]);
            }
            static const char* const CONDITION =
                "SELECT id FROM " KEYSPACE ".src WHERE CAST(ts AS TIMESTAMP(0)) = {ts '2024-01-02 03:04:05'}";
            static const char* const CUT_LITERAL =
                "SELECT id FROM " KEYSPACE ".src WHERE ts = CAST({ts '2024-01-02 03:04:05.678'} AS TIMESTAMP(1))";
            EXPECT(1 == row_count(dbc, CONDITION), "ODBC %d, mode %d: %s found no row", versions[v], modes[m],
                   CONDITION);
            EXPECT(0 == row_count(dbc, CUT_LITERAL), "ODBC %d, mode %d: %s found a row or failed", versions[v],
                   modes[m], CUT_LITERAL);
            check_insert_select(dbc, versions[v], modes[m]);
            check_marker(dbc, versions[v], modes[m]);
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    return odbc_finish(cqlEnv, cql, KEYSPACE,
                       "casts to TIMESTAMP(p) and TIME(p) are described with p digits and keep p, in ODBC 3 and 2, "
                       "modes 0 and 2");
}
