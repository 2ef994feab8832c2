/* A CAST that cuts text, seen through libodbc in a query mode.  The value
   reaches the application's buffer whole, so a fetch answers as its
   buffers fit: SQL_SUCCESS with no 01004 when they hold the values, bound
   or not, a row or a rowset at a time, in every shape of statement (TOP,
   LIMIT, a derived table, a cut in the WHERE clause), and SQLGetData of the
   value answers SQL_SUCCESS; a buffer too short for the cast's value warns
   as it would for any value.  A statement that reads every row before the
   first fetch (ORDER BY) makes the cuts in SQLExecDirect, which answers
   SQL_SUCCESS_WITH_INFO with one 01004 for a cast of its result that lost
   more than blanks, however many rows it cut; a cast whose value the result
   does not hold (counted, compared, a sort key) cuts without a record.

   The rows are keyspaces every node has; a cast to six characters keeps
   'system' whole and cuts 'system_schema' and 'system_auth'.  Usage:
   cast_cut_program <connection string> <query mode>; exits 77 when no
   node answers. */
#include "odbc_expect.h"

#define ROWSET 10
#define WIDTH 6

static const char* const s_select =
    "SELECT keyspace_name, CAST(keyspace_name AS VARCHAR(6)) FROM system_schema.keyspaces "
    "WHERE keyspace_name IN ('system', 'system_schema', 'system_auth')";

/* How many diagnostic records of the statement have the state. */
static int count_state(SQLHSTMT in_stmt, const char* in_state)
{
    int count = 0;
    for (SQLSMALLINT i = 1;; ++i)
    {
        SQLCHAR state[6];
        SQLCHAR message[512];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, i, state, &native, message, sizeof(message), &length)))
        {
            return count;
        }
        count += (0 == strcmp((const char*)state, in_state));
    }
}

static int is_cut(const char* in_name) { return strlen(in_name) > WIDTH; }

/* The value and the call's answer for one fetched row: the cast's value is
   the name's first six characters, and the fetch does not warn. */
static void check_row(const char* in_how, int in_mode, const char* in_name, const char* in_cast, SQLRETURN in_fetch,
                      int in_records)
{
    const int cut = is_cut(in_name);
    EXPECT(0 == strncmp(in_name, in_cast, WIDTH) && (strlen(in_cast) == (cut ? WIDTH : strlen(in_name))),
           "%s mode %d: '%s' cast to '%s'", in_how, in_mode, in_name, in_cast);
    EXPECT(in_fetch == SQL_SUCCESS, "%s mode %d: the fetch of '%s' answered %d", in_how, in_mode, in_name,
           (int)in_fetch);
    EXPECT(in_records == 0, "%s mode %d: %d 01004 records with '%s'", in_how, in_mode, in_records, in_name);
}

static SQLHSTMT run(SQLHDBC in_dbc, const char* in_sql, int in_mode, SQLRETURN in_expected, int in_records)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)in_sql, SQL_NTS);
    EXPECT(rc == in_expected, "mode %d: %s answered %d", in_mode, in_sql, (int)rc);
    const int records = count_state(stmt, "01004");
    EXPECT(records == in_records, "mode %d: %s gave %d 01004 records", in_mode, in_sql, records);
    return stmt;
}

/* SQLFetch, then SQLGetData of both columns; or SQLFetch into bound columns. */
static void fetch_rows(SQLHDBC in_dbc, int in_mode, int in_bound)
{
    const char* how = in_bound ? "bound SQLFetch" : "SQLFetch and SQLGetData";
    SQLHSTMT stmt = run(in_dbc, s_select, in_mode, SQL_SUCCESS, 0);
    char name[64];
    char cast[64];
    SQLLEN nameLength = 0;
    SQLLEN castLength = 0;
    if (in_bound)
    {
        SQLBindCol(stmt, 1, SQL_C_CHAR, name, sizeof(name), &nameLength);
        SQLBindCol(stmt, 2, SQL_C_CHAR, cast, sizeof(cast), &castLength);
    }
    int rows = 0;
    for (;;)
    {
        const SQLRETURN fetch = SQLFetch(stmt);
        if (SQL_NO_DATA == fetch)
        {
            break;
        }
        const int records = count_state(stmt, "01004");
        if (!in_bound)
        {
            const SQLRETURN first = SQLGetData(stmt, 1, SQL_C_CHAR, name, sizeof(name), &nameLength);
            const SQLRETURN second = SQLGetData(stmt, 2, SQL_C_CHAR, cast, sizeof(cast), &castLength);
            EXPECT((SQL_SUCCESS == first) && (SQL_SUCCESS == second), "%s mode %d: SQLGetData answered %d and %d", how,
                   in_mode, (int)first, (int)second);
        }
        check_row(how, in_mode, name, cast, fetch, records);
        ++rows;
    }
    EXPECT(3 == rows, "%s mode %d: %d rows", how, in_mode, rows);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* One rowset of ROWSET rows: the fetch does not warn. */
static void fetch_rowset(SQLHDBC in_dbc, int in_mode)
{
    SQLHSTMT stmt = run(in_dbc, s_select, in_mode, SQL_SUCCESS, 0);
    char names[ROWSET][64];
    char casts[ROWSET][64];
    SQLLEN nameLengths[ROWSET];
    SQLLEN castLengths[ROWSET];
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)(SQLLEN)ROWSET, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLBindCol(stmt, 1, SQL_C_CHAR, names, sizeof(names[0]), nameLengths);
    SQLBindCol(stmt, 2, SQL_C_CHAR, casts, sizeof(casts[0]), castLengths);
    const SQLRETURN rc = SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0);
    const int records = count_state(stmt, "01004");
    EXPECT(SQL_SUCCESS == rc, "rowset mode %d: SQLFetchScroll answered %d", in_mode, (int)rc);
    EXPECT(3 == fetched, "rowset mode %d: %d rows", in_mode, (int)fetched);
    for (SQLULEN row = 0; (row < fetched) && (row < ROWSET); ++row)
    {
        EXPECT(0 == strncmp(names[row], casts[row], WIDTH), "rowset mode %d: '%s' cast to '%s'", in_mode, names[row],
               casts[row]);
    }
    EXPECT(0 == records, "rowset mode %d: %d 01004 records", in_mode, records);
    EXPECT(SQL_NO_DATA == SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0), "rowset mode %d: a second rowset", in_mode);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* Every shape of a streamed statement answers alike: SQLExecDirect and
   each fetch SQL_SUCCESS, no 01004, every row there. */
static void streamed_shapes(SQLHDBC in_dbc, int in_mode)
{
    static const struct
    {
        const char* m_sql;
        int m_rows;
    } shapes[] = {
        {"SELECT CAST(keyspace_name AS VARCHAR(2)) FROM system_schema.keyspaces WHERE keyspace_name = 'system_auth'",
         1},
        {"SELECT TOP 1 CAST(keyspace_name AS VARCHAR(2)) FROM system_schema.keyspaces "
         "WHERE keyspace_name = 'system_auth'",
         1},
        {"SELECT CAST(keyspace_name AS VARCHAR(2)) FROM system_schema.keyspaces "
         "WHERE keyspace_name = 'system_auth' LIMIT 1",
         1},
        {"SELECT c FROM (SELECT CAST(keyspace_name AS VARCHAR(2)) AS c FROM system_schema.keyspaces "
         "WHERE keyspace_name IN ('system_auth', 'system_schema')) q",
         2},
        {"SELECT keyspace_name FROM system_schema.keyspaces WHERE CAST(keyspace_name AS VARCHAR(6)) = 'system' "
         "AND keyspace_name IN ('system', 'system_auth', 'system_schema')",
         3},
        {"SELECT CAST('abcdefgh' AS VARCHAR(5)), CAST('abcdefgh' AS CHAR(5))", 1},
    };
    for (size_t i = 0; i < sizeof(shapes) / sizeof(shapes[0]); ++i)
    {
        SQLHSTMT stmt = run(in_dbc, shapes[i].m_sql, in_mode, SQL_SUCCESS, 0);
        int rows = 0;
        for (;;)
        {
            const SQLRETURN fetch = SQLFetch(stmt);
            if ((SQL_NO_DATA == fetch) || (rows > 10))
            {
                break;
            }
            const int records = count_state(stmt, "01004");
            EXPECT((SQL_SUCCESS == fetch) && (0 == records), "mode %d: a fetch of %s answered %d with %d 01004",
                   in_mode, shapes[i].m_sql, (int)fetch, records);
            char value[64];
            SQLLEN length = 0;
            const SQLRETURN read = SQLGetData(stmt, 1, SQL_C_CHAR, value, sizeof(value), &length);
            EXPECT(SQL_SUCCESS == read, "mode %d: SQLGetData of %s answered %d", in_mode, shapes[i].m_sql, (int)read);
            ++rows;
        }
        EXPECT(shapes[i].m_rows == rows, "mode %d: %s gave %d rows", in_mode, shapes[i].m_sql, rows);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

/* A bound buffer too short for the cast's value (each row's is "system"):
   every fetch warns, once, for the buffer. */
static void short_buffer(SQLHDBC in_dbc, int in_mode)
{
    SQLHSTMT stmt = run(in_dbc, s_select, in_mode, SQL_SUCCESS, 0);
    char cast[4];
    SQLLEN castLength = 0;
    SQLBindCol(stmt, 2, SQL_C_CHAR, cast, sizeof(cast), &castLength);
    int rows = 0;
    for (SQLRETURN rc = SQLFetch(stmt); (SQL_NO_DATA != rc) && (rows < 10); rc = SQLFetch(stmt))
    {
        const int records = count_state(stmt, "01004");
        EXPECT((SQL_SUCCESS_WITH_INFO == rc) && (1 == records) && (0 == strcmp(cast, "sys")) && (6 == castLength),
               "short buffer mode %d: the fetch answered %d with %d 01004, '%s' of %d", in_mode, (int)rc, records,
               cast, (int)castLength);
        ++rows;
    }
    EXPECT(3 == rows, "short buffer mode %d: %d rows", in_mode, rows);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* Sorted, every row is made before the first fetch: SQLExecDirect warns
   once for the cast, and the fetches do not warn again; a derived table
   sorted outside alike. */
static void sorted_rows(SQLHDBC in_dbc, int in_mode)
{
    char sql[2][512];
    snprintf(sql[0], sizeof(sql[0]), "%s ORDER BY 2", s_select);
    snprintf(sql[1], sizeof(sql[1]), "SELECT c FROM (SELECT CAST(keyspace_name AS VARCHAR(6)) AS c %s) q ORDER BY c",
             strstr(s_select, "FROM"));
    for (int i = 0; i < 2; ++i)
    {
        SQLHSTMT stmt = run(in_dbc, sql[i], in_mode, SQL_SUCCESS_WITH_INFO, 1);
        int rows = 0;
        while (SQL_NO_DATA != SQLFetch(stmt) && (rows < 10))
        {
            EXPECT(0 == count_state(stmt, "01004"), "sorted mode %d: a fetch of %s warned again", in_mode, sql[i]);
            ++rows;
        }
        EXPECT(3 == rows, "sorted mode %d: %s gave %d rows", in_mode, sql[i], rows);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

/* What SQLExecDirect tells of the cuts a statement makes while it executes
   follows what its result holds: one record for a cast of the result
   whatever the count of rows it sorted (every column name of the schema,
   hundreds of rows, for the one row TOP keeps; one for each cast of a
   UNION's arms that cut), none for a cast the result
   holds no value of (counted over DISTINCT, compared in WHERE, a sort key
   only), each statement with every row it returns. */
static void executed_cuts(SQLHDBC in_dbc, int in_mode)
{
    static const struct
    {
        const char* m_sql;
        SQLRETURN m_answer;
        int m_records;
        int m_rows;
    } cases[] = {
        {"SELECT TOP 1 CAST(column_name AS VARCHAR(1)) FROM system_schema.columns ORDER BY keyspace_name",
         SQL_SUCCESS_WITH_INFO, 1, 1},
        {"SELECT CAST(column_name AS VARCHAR(1)), CAST(table_name AS VARCHAR(1)) FROM system_schema.columns "
         "WHERE keyspace_name = 'system_schema' ORDER BY 1",
         SQL_SUCCESS_WITH_INFO, 2, -1},
        {"SELECT CAST(keyspace_name AS VARCHAR(6)) FROM system_schema.keyspaces "
         "WHERE keyspace_name IN ('system', 'system_schema', 'system_auth') UNION SELECT CAST('xyz' AS VARCHAR(1))",
         SQL_SUCCESS_WITH_INFO, 2, 2},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT CAST(keyspace_name AS VARCHAR(6)) AS c FROM system_schema.keyspaces "
         "WHERE keyspace_name IN ('system', 'system_schema', 'system_auth')) q",
         SQL_SUCCESS, 0, 1},
        {"SELECT keyspace_name FROM system_schema.keyspaces WHERE CAST(keyspace_name AS VARCHAR(6)) = 'system' "
         "AND keyspace_name IN ('system', 'system_schema', 'system_auth') ORDER BY keyspace_name",
         SQL_SUCCESS, 0, 3},
        {"SELECT keyspace_name FROM system_schema.keyspaces "
         "WHERE keyspace_name IN ('system', 'system_schema', 'system_auth') ORDER BY CAST(keyspace_name AS VARCHAR(6))",
         SQL_SUCCESS, 0, 3},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
        const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)cases[i].m_sql, SQL_NTS);
        SQLINTEGER records = -1;
        SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_NUMBER, &records, 0, NULL);
        const int cuts = count_state(stmt, "01004");
        EXPECT((rc == cases[i].m_answer) && (cuts == cases[i].m_records) && (records == cases[i].m_records),
               "mode %d: %s answered %d with %d records, %d of them 01004", in_mode, cases[i].m_sql, (int)rc,
               (int)records, cuts);
        int rows = 0;
        for (SQLRETURN fetch = SQLFetch(stmt); SQL_SUCCEEDED(fetch) && (rows < 100000); fetch = SQLFetch(stmt))
        {
            EXPECT(SQL_SUCCESS == fetch, "mode %d: a fetch of %s answered %d", in_mode, cases[i].m_sql, (int)fetch);
            ++rows;
        }
        EXPECT((cases[i].m_rows < 0) ? (rows > 1) : (rows == cases[i].m_rows), "mode %d: %s gave %d rows", in_mode,
               cases[i].m_sql, rows);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

/* Only blanks lost, and text that fits: nothing to tell. */
static void nothing_lost(SQLHDBC in_dbc, int in_mode)
{
    static const char* const statements[] = {
        "SELECT CAST('abc      ' AS VARCHAR(4))",
        "SELECT CAST('abc' AS CHAR(6))",
        "SELECT CAST(keyspace_name AS VARCHAR(40)) FROM system_schema.keyspaces WHERE keyspace_name = 'system'",
    };
    for (size_t i = 0; i < sizeof(statements) / sizeof(statements[0]); ++i)
    {
        SQLHSTMT stmt = run(in_dbc, statements[i], in_mode, SQL_SUCCESS, 0);
        const SQLRETURN rc = SQLFetch(stmt);
        EXPECT(SQL_SUCCESS == rc, "mode %d: the fetch of %s answered %d", in_mode, statements[i], (int)rc);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s <connection string> <query mode>\n", argv[0]);
        return 2;
    }
    const int mode = atoi(argv[2]);
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLHDBC dbc = odbc_connect_mode(env, argv[1], mode);
    fetch_rows(dbc, mode, 0);
    fetch_rows(dbc, mode, 1);
    fetch_rowset(dbc, mode);
    streamed_shapes(dbc, mode);
    short_buffer(dbc, mode);
    sorted_rows(dbc, mode);
    executed_cuts(dbc, mode);
    nothing_lost(dbc, mode);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 != g_failures)
    {
        fprintf(stderr, "%d failures\n", g_failures);
        return 1;
    }
    printf("ok\n");
    return 0;
}
