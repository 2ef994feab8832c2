/* Through the driver manager, in the SQL mode (QueryMode=0): a column is
   described SQL_NO_NULLS only where no row can deliver NULL, the same when
   prepared and after execution, and every row a statement gives holds to
   its description.  In a keyspace of the test's own: a table with a static
   column and a partition holding only that column, a table keyed by a
   frozen user type with a NULL field (written through the driver, which
   Cassandra takes), and a plain table; the queries cover NULL in
   arithmetic, the clustering column of the static table alone and in a
   UNION ALL, the fields of the key type, an outer join's columns and COUNT
   of a nullable operand.

   Argument: the connection string (without QueryMode).  Exit 0, 1 when an
   expectation fails, 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"
#include "odbc_expect.h"

#define KEYSPACE "quarn_nullability"

struct query_case
{
    const char* sql;
    /* Per column: 'N' SQL_NULLABLE, 'U' SQL_NULLABLE_UNKNOWN, '0' SQL_NO_NULLS. */
    const char* nullability;
    /* Per column: whether some row delivers NULL there. */
    const char* deliversNull;
};

static const struct query_case CASES[] = {
    { "SELECT NULL + k, k - NULL, k FROM " KEYSPACE ".t", "NN0", "yyn" },
    { "SELECT p, c, s FROM " KEYSPACE ".s", "0NN", "nyy" },
    { "SELECT c FROM " KEYSPACE ".s UNION ALL SELECT c FROM " KEYSPACE ".s", "N", "y" },
    { "SELECT k_x, k_y, v FROM " KEYSPACE ".u", "NNN", "nyn" },
    { "SELECT a.k, b.k FROM " KEYSPACE ".t a LEFT OUTER JOIN " KEYSPACE ".t b ON a.k = b.k + 100", "0N", "ny" },
    { "SELECT COUNT(c), COUNT(1), COUNT(*) FROM " KEYSPACE ".s", "000", "nnn" },
};

static SQLSMALLINT expected_nullable(char in_code)
{
    return ('0' == in_code) ? SQL_NO_NULLS : (('U' == in_code) ? SQL_NULLABLE_UNKNOWN : SQL_NULLABLE);
}

static void describe(SQLHSTMT in_stmt, int in_count, SQLSMALLINT* out_nullable)
{
    for (int i = 0; i < in_count; ++i)
    {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        out_nullable[i] = -1;
        SQLDescribeCol(in_stmt, (SQLUSMALLINT)(i + 1), NULL, 0, NULL, &type, &size, &digits, &out_nullable[i]);
    }
}

static void check_case(SQLHDBC in_dbc, const struct query_case* in_case)
{
    const int count = (int)strlen(in_case->nullability);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    EXPECT(SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)in_case->sql, SQL_NTS)), "%s: prepare", in_case->sql);
    SQLSMALLINT prepared[8];
    SQLSMALLINT executed[8];
    describe(stmt, count, prepared);
    EXPECT(SQL_SUCCEEDED(SQLExecute(stmt)), "%s: execute", in_case->sql);
    describe(stmt, count, executed);
    int sawNull[8] = { 0 };
    while (SQL_SUCCEEDED(SQLFetch(stmt)))
    {
        for (int i = 0; i < count; ++i)
        {
            char text[64];
            SQLLEN length = 0;
            SQLGetData(stmt, (SQLUSMALLINT)(i + 1), SQL_C_CHAR, text, sizeof(text), &length);
            sawNull[i] |= (SQL_NULL_DATA == length);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const SQLSMALLINT want = expected_nullable(in_case->nullability[i]);
        EXPECT((want == prepared[i]) && (want == executed[i]), "%s: column %d described %d prepared, %d executed, not %d",
               in_case->sql, i + 1, (int)prepared[i], (int)executed[i], (int)want);
        EXPECT(sawNull[i] == ('y' == in_case->deliversNull[i]), "%s: column %d %s NULL", in_case->sql, i + 1,
               sawNull[i] ? "delivered" : "did not deliver");
        EXPECT(!(sawNull[i] && (SQL_NO_NULLS == executed[i])), "%s: column %d is NOT NULL and delivered NULL",
               in_case->sql, i + 1);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* A NULL field of the frozen key type is written, and reads back NULL
   through CQL. */
static void check_null_key_field(SQLHDBC in_sql, SQLHDBC in_cql)
{
    odbc_run(in_sql, "INSERT INTO " KEYSPACE ".u (k_x, k_y, v) VALUES (2, NULL, 20)");
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_cql, &stmt);
    EXPECT(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"SELECT v FROM " KEYSPACE ".u WHERE k = {x: 2, y: null}",
                                       SQL_NTS)),
           "read the row back through CQL");
    SQLINTEGER v = 0;
    SQLLEN length = 0;
    EXPECT((SQL_SUCCESS == SQLFetch(stmt)) &&
               SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &v, 0, &length)) && (20 == v),
           "the row with a NULL key field: v %d", (int)v);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <connection string>\n", argv[0]);
        return 2;
    }
    SQLHENV env = odbc_environment_3();
    SQLHDBC cql = odbc_connect_mode(env, argv[1], 1);
    odbc_fresh_keyspace(cql, KEYSPACE);
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".s (p int, c int, s int static, v int, PRIMARY KEY (p, c))");
    odbc_run(cql, "INSERT INTO " KEYSPACE ".s (p, s) VALUES (1, 10)");
    odbc_run(cql, "INSERT INTO " KEYSPACE ".s (p, c, v) VALUES (2, 1, 5)");
    odbc_run(cql, "CREATE TYPE " KEYSPACE ".pt (x int, y int)");
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".u (k frozen<pt> PRIMARY KEY, v int)");
    odbc_run(cql, "INSERT INTO " KEYSPACE ".u (k, v) VALUES ({x: 1, y: 1}, 1)");
    odbc_run(cql, "CREATE TABLE " KEYSPACE ".t (k int PRIMARY KEY, v int)");
    odbc_run(cql, "INSERT INTO " KEYSPACE ".t (k, v) VALUES (1, 1)");

    SQLHDBC dbc = odbc_connect_mode(env, argv[1], 0);
    check_null_key_field(dbc, cql);
    for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); ++i)
    {
        check_case(dbc, &CASES[i]);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return odbc_finish(env, cql, KEYSPACE, "every column described NOT NULL holds no NULL");
}
