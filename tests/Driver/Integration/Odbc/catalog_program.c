/* The catalog functions through the driver manager for an ODBC 3 or an
   ODBC 2 application (the first argument, 3 or 2): SQLTables for the catalog,
   the schemas, the tables and the virtual tables of collections, SQLColumns
   with the date-time codes of the application's version, SQLPrimaryKeys with
   KEY_SEQ, SQLForeignKeys with their rules, SQLStatistics with a secondary
   index, SQLGetTypeInfo, SQLProcedures refused as an optional feature
   (HYC00, S1C00 for ODBC 2), and identifier arguments (SQL_ATTR_METADATA_ID)
   that ignore letter case unless quoted.  It makes its own keyspaces and
   drops them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

/* Record numbers start at 1, and the loop ends at the first number past the last record, where
   SQLGetDiagRec returns SQL_NO_DATA. A message that does not fit comes back cut with
   SQL_SUCCESS_WITH_INFO, which still counts as success, so the records after it are printed too.
   Call it straight after the failing call: the next ODBC function on the same handle discards the
   records. */
static void print_diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6];
    SQLCHAR text[512];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, text, sizeof(text), &length)); ++i)
    {
        fprintf(stderr, "%s %d %s\n", state, (int)native, text);
    }
}

/* Ends the whole process with 1 when the connection fails, so a caller needs no check of its own.
   The caller owns the returned handle and must disconnect it before freeing it. */
static SQLHDBC connect_to(SQLHENV env, const char* connection)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)connection, SQL_NTS, out, sizeof(out), &length,
                                        SQL_DRIVER_NOPROMPT)))
    {
        print_diagnostics(SQL_HANDLE_DBC, dbc);
        exit(1);
    }
    return dbc;
}

/* Each text gets its own statement handle, so a failure leaves no state behind for the next. A
   failure is counted in g_failures and the program goes on; the count decides the exit code. */
static void run(SQLHDBC dbc, const char* text)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)text, SQL_NTS)))
    {
        print_diagnostics(SQL_HANDLE_STMT, stmt);
        fprintf(stderr, "FAIL: %s\n", text);
        ++g_failures;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* One catalog result: its rows as text cells joined by "|", rows by ";". */
static void rows_of(SQLHSTMT stmt, const int* columns, int count, char* out, size_t size)
{
    /* Emptied first, so a result without rows, or a catalog call that failed and opened no cursor,
       leaves "" for the caller to compare. */
    out[0] = '\0';
    while (SQL_SUCCEEDED(SQLFetch(stmt)))
    {
        if ('\0' != out[0])
        {
            /* The third argument of strncat counts the characters to append without the
               terminator, hence the further 1 taken off. Text that does not fit is cut. */
            strncat(out, ";", size - strlen(out) - 1);
        }
        for (int i = 0; i < count; ++i)
        {
            char cell[256];
            SQLLEN indicator = 0;
            SQLGetData(stmt, (SQLUSMALLINT)columns[i], SQL_C_CHAR, cell, sizeof(cell), &indicator);
            /* For a NULL the indicator is the only answer and cell holds no value, so the word is
               put in by hand. */
            if (SQL_NULL_DATA == indicator)
            {
                strcpy(cell, "NULL");
            }
            if (i > 0)
            {
                strncat(out, "|", size - strlen(out) - 1);
            }
            strncat(out, cell, size - strlen(out) - 1);
        }
    }
    /* The catalog calls in main share one statement. With the cursor left open, the next of them
       would fail with an invalid cursor state. */
    SQLCloseCursor(stmt);
}

int main(int argc, char** argv)
{
    const int odbc2 = (argc > 1) && (0 == strcmp(argv[1], "2"));
    char keyspace[64];
    /* The version digit and the process id keep runs side by side apart: process 4242 as an ODBC 3
       application gets cd37odbc3_4242. */
    snprintf(keyspace, sizeof(keyspace), "cd37odbc%d_%ld", odbc2 ? 2 : 3, (long)getpid());

    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    /* The version has to be set before a connection is allocated on the environment. It decides
       the type codes and SQLSTATEs expected below. */
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)(odbc2 ? SQL_OV_ODBC2 : SQL_OV_ODBC3), 0);

    SQLHDBC cql = connect_to(env, "DSN=QuarnCassDSN;QueryMode=1");
    char text[512];
    snprintf(text, sizeof(text),
             "CREATE KEYSPACE %s WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}", keyspace);
    run(cql, text);
    /* The checks below rest on this shape: k and n give the two key rows, the set gives the
       virtual table items_vt_tags, and label carries the index. */
    snprintf(text, sizeof(text),
             "CREATE TABLE %s.items (k int, n int, ts timestamp, label text, tags set<text>, PRIMARY KEY (k, n))",
             keyspace);
    run(cql, text);
    snprintf(text, sizeof(text), "CREATE INDEX items_label ON %s.items (label)", keyspace);
    run(cql, text);
    /* Names that differ in letter case alone, for the identifier arguments. */
    char cased[80];
    snprintf(cased, sizeof(cased), "%sm", keyspace);
    snprintf(text, sizeof(text),
             "CREATE KEYSPACE %s WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}", cased);
    run(cql, text);
    /* CQL folds unquoted names to lower case and keeps quoted ones, so t_1 and "T_1" are two
       tables of one keyspace. */
    const char* const casedTables[] = {"t_1 (k int PRIMARY KEY, v int)", "\"T_1\" (\"K\" int PRIMARY KEY, \"V\" int)",
                                       "u_2 (k int PRIMARY KEY)"};
    for (size_t i = 0; i < sizeof(casedTables) / sizeof(casedTables[0]); ++i)
    {
        snprintf(text, sizeof(text), "CREATE TABLE %s.%s", cased, casedTables[i]);
        run(cql, text);
    }

    SQLHDBC dbc = connect_to(env, "DSN=QuarnCassDSN");
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char rows[4096];

    const int tableColumns[] = {1, 2, 3, 4};
    SQLTables(stmt, (SQLCHAR*)"Cassandra", SQL_NTS, (SQLCHAR*)keyspace, SQL_NTS, (SQLCHAR*)"%", SQL_NTS, NULL, 0);
    rows_of(stmt, tableColumns, 4, rows, sizeof(rows));
    char expected[1024];
    snprintf(expected, sizeof(expected), "Cassandra|%s|items|TABLE;Cassandra|%s|items_vt_tags|TABLE", keyspace,
             keyspace);
    EXPECT(0 == strcmp(rows, expected), "SQLTables: %s", rows);

    const int catalogColumn[] = {1};
    /* "%" as the catalog asks for the list of catalogs only when schema and table are empty
       strings; otherwise it is a search for tables. */
    SQLTables(stmt, (SQLCHAR*)SQL_ALL_CATALOGS, SQL_NTS, (SQLCHAR*)"", SQL_NTS, (SQLCHAR*)"", SQL_NTS, NULL, 0);
    rows_of(stmt, catalogColumn, 1, rows, sizeof(rows));
    EXPECT(0 == strcmp(rows, "Cassandra"), "catalog list: %s", rows);

    const int schemaColumn[] = {2};
    SQLTables(stmt, (SQLCHAR*)"", SQL_NTS, (SQLCHAR*)SQL_ALL_SCHEMAS, SQL_NTS, (SQLCHAR*)"", SQL_NTS, NULL, 0);
    rows_of(stmt, schemaColumn, 1, rows, sizeof(rows));
    /* The server has keyspaces of its own, so the list is searched for the name instead of
       compared whole. */
    EXPECT(NULL != strstr(rows, keyspace), "schema list: %s", rows);

    /* DATA_TYPE and SQL_DATA_TYPE of the timestamp: DATA_TYPE is 93 for
       ODBC 3 and 11 for ODBC 2; the verbose SQL_DATA_TYPE is 9 in both. */
    const int columnColumns[] = {4, 5, 14};
    SQLColumns(stmt, NULL, 0, (SQLCHAR*)keyspace, SQL_NTS, (SQLCHAR*)"items", SQL_NTS, (SQLCHAR*)"ts", SQL_NTS);
    rows_of(stmt, columnColumns, 3, rows, sizeof(rows));
    EXPECT(0 == strcmp(rows, odbc2 ? "ts|11|9" : "ts|93|9"), "SQLColumns: %s", rows);

    const int keyColumns[] = {4, 5};
    SQLPrimaryKeys(stmt, NULL, 0, (SQLCHAR*)keyspace, SQL_NTS, (SQLCHAR*)"items", SQL_NTS);
    rows_of(stmt, keyColumns, 2, rows, sizeof(rows));
    EXPECT(0 == strcmp(rows, "k|1;n|2"), "SQLPrimaryKeys: %s", rows);

    const int foreignColumns[] = {3, 7, 8, 9, 10, 11, 14};
    /* Only the primary key table is named, so the result lists the tables whose foreign keys refer
       to items. Each column of its key gives one row: k with KEY_SEQ 1, n with 2. The rules 0 and
       0 are SQL_CASCADE for update and delete, and 6 is SQL_INITIALLY_IMMEDIATE. */
    SQLForeignKeys(stmt, NULL, 0, (SQLCHAR*)keyspace, SQL_NTS, (SQLCHAR*)"items", SQL_NTS, NULL, 0, NULL, 0, NULL, 0);
    rows_of(stmt, foreignColumns, 7, rows, sizeof(rows));
    EXPECT(0 == strcmp(rows, "items|items_vt_tags|k|1|0|0|6;items|items_vt_tags|n|2|0|0|6"), "SQLForeignKeys: %s",
           rows);

    const int statisticsColumns[] = {4, 6, 7, 8, 9};
    SQLStatistics(stmt, NULL, 0, (SQLCHAR*)keyspace, SQL_NTS, (SQLCHAR*)"items", SQL_NTS, SQL_INDEX_ALL,
                  SQL_QUICK);
    rows_of(stmt, statisticsColumns, 5, rows, sizeof(rows));
    /* NON_UNIQUE comes first: 0 for the two columns of the primary key, which has no index name,
       then 1 for the secondary index. The 3 is SQL_INDEX_OTHER, followed by the column's position
       in its index. */
    EXPECT(0 == strcmp(rows, "0|NULL|3|1|k;0|NULL|3|2|n;1|items_label|3|1|label"), "SQLStatistics: %s", rows);

    const int typeColumns[] = {2};
    SQLGetTypeInfo(stmt, odbc2 ? SQL_TIMESTAMP : SQL_TYPE_TIMESTAMP);
    rows_of(stmt, typeColumns, 1, rows, sizeof(rows));
    EXPECT(0 == strcmp(rows, odbc2 ? "11" : "93"), "SQLGetTypeInfo: %s", rows);

    const SQLRETURN procedures = SQLProcedures(stmt, NULL, 0, NULL, 0, NULL, 0);
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLCHAR message[256];
    /* Read before any other call on stmt, which would clear the record. The zeroed state compares
       as an empty string if there is none. */
    SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof(message), &length);
    EXPECT(SQL_ERROR == procedures && 0 == strcmp((char*)state, odbc2 ? "S1C00" : "HYC00"), "SQLProcedures: %d %s",
           (int)procedures, state);

    /* Identifier arguments: unquoted, letter case does not count; quoted, the
       name is taken as written.  Without the attribute the same arguments are
       patterns of the case-sensitive names. */
    char casedUpper[80];
    /* The bound includes the terminator, so the copy ends as a string. Digits and the underscore
       pass unchanged: cd37odbc3_4242m becomes CD37ODBC3_4242M. */
    for (size_t i = 0; i <= strlen(cased); ++i)
    {
        casedUpper[i] = ('a' <= cased[i] && cased[i] <= 'z') ? (char)(cased[i] - 'a' + 'A') : cased[i];
    }
    const int tableName[] = {2, 3};
    SQLTables(stmt, (SQLCHAR*)"Cassandra", SQL_NTS, (SQLCHAR*)casedUpper, SQL_NTS, (SQLCHAR*)"U_2", SQL_NTS, NULL, 0);
    rows_of(stmt, tableName, 2, rows, sizeof(rows));
    EXPECT(0 == strcmp(rows, ""), "SQLTables without identifiers, U_2: %s", rows);
    /* The attribute stays on for the statement, so the SQLTables and SQLColumns calls from here on
       take identifiers. The check without it has to come before this line. */
    EXPECT(SQL_SUCCESS == SQLSetStmtAttr(stmt, SQL_ATTR_METADATA_ID, (SQLPOINTER)SQL_TRUE, 0), "SQL_ATTR_METADATA_ID");
    /* m_rows is a format with up to two places for the keyspace. The blank after t_1 must not
       count in an unquoted name, which then finds both tables, the upper-case one first. */
    const struct
    {
        const char* m_table;
        const char* m_rows;
    } tableCases[] = {
        {"U_2", "%s|u_2"},
        {"t_1 ", "%s|T_1;%s|t_1"},
        {"\"T_1\"", "%s|T_1"},
        {"\"t_1\"", "%s|t_1"},
        {"\"U_2\"", ""},
    };
    for (size_t i = 0; i < sizeof(tableCases) / sizeof(tableCases[0]); ++i)
    {
        SQLTables(stmt, (SQLCHAR*)"Cassandra", SQL_NTS, (SQLCHAR*)casedUpper, SQL_NTS,
                  (SQLCHAR*)tableCases[i].m_table, SQL_NTS, NULL, 0);
        rows_of(stmt, tableName, 2, rows, sizeof(rows));
        /* The keyspace is passed twice for the row that names two tables; printf ignores arguments
           its format does not use. */
        snprintf(expected, sizeof(expected), tableCases[i].m_rows, cased, cased);
        EXPECT(0 == strcmp(rows, expected), "SQLTables with identifiers, %s: %s", tableCases[i].m_table, rows);
    }
    const int columnName[] = {3, 4};
    /* Table and column are quoted independently: in "T_1" an unquoted v finds V, while a quoted
       "v" finds nothing. */
    const struct
    {
        const char* m_table;
        const char* m_column;
        const char* m_rows;
    } columnCases[] = {
        {"U_2", "K", "u_2|k"},
        {"T_1", "k", "T_1|K;t_1|k"},
        {"\"T_1\"", "v", "T_1|V"},
        {"\"T_1\"", "\"v\"", ""},
    };
    for (size_t i = 0; i < sizeof(columnCases) / sizeof(columnCases[0]); ++i)
    {
        SQLColumns(stmt, (SQLCHAR*)"Cassandra", SQL_NTS, (SQLCHAR*)casedUpper, SQL_NTS,
                   (SQLCHAR*)columnCases[i].m_table, SQL_NTS, (SQLCHAR*)columnCases[i].m_column, SQL_NTS);
        rows_of(stmt, columnName, 2, rows, sizeof(rows));
        EXPECT(0 == strcmp(rows, columnCases[i].m_rows), "SQLColumns with identifiers, %s.%s: %s",
               columnCases[i].m_table, columnCases[i].m_column, rows);
    }

    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    snprintf(text, sizeof(text), "DROP KEYSPACE %s", keyspace);
    run(cql, text);
    snprintf(text, sizeof(text), "DROP KEYSPACE %s", cased);
    run(cql, text);
    /* A connection must be disconnected before its handle is freed, and both handles must be gone
       before the environment is. */
    SQLDisconnect(dbc);
    SQLDisconnect(cql);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, cql);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return g_failures ? 1 : 0;
}
