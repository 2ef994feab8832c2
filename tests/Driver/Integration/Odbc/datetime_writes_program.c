/* C timestamps written through the driver manager where pyodbc cannot show
   the answer, in modes 0 and 2, with asynchronous writes off and on for the
   arrays:

   - a fraction past milliseconds that the binding's decimal digits hold (6
     or 9) is cut to milliseconds with 01S07 and SQL_SUCCESS_WITH_INFO, by
     SQLExecDirect and by a prepared SQLExecute;
   - one past the binding's own decimal digits (3) is refused 22008, as the
     C-to-SQL conversion of a timestamp is;
   - in an array of three sets, the set whose fraction is cut has the status
     SQL_PARAM_SUCCESS_WITH_INFO, the others SQL_PARAM_SUCCESS, and
     SQLExecute answers SQL_SUCCESS_WITH_INFO with 01S07;
   - so is it in an array of the texts of lists of timestamps, the record
     the statement's;
   - in an array into a date column, the set of a time of day is refused
     with 22008 (SQL_PARAM_ERROR), the one before it is written and the one
     after it is not run (SQL_PARAM_UNUSED).

   Arguments: the connection string and the table (k int key, ts timestamp,
   d date, l frozen<list<timestamp>>).  The rows are 100000 + 100 * mode + the row named here; the
   caller reads back what they hold. */
#include "odbc_expect.h"

static const SQL_TIMESTAMP_STRUCT MICROS = { 2020, 1, 2, 3, 4, 5, 123456000 };

/* The return code and the first record's SQLSTATE, checked. */
static void expect_answer(SQLHSTMT in_stmt, SQLRETURN in_rc, SQLRETURN in_wanted, const char* in_state,
                          const char* in_what)
{
    char state[6] = "";
    odbc_first_state(SQL_HANDLE_STMT, in_stmt, state);
    EXPECT(in_wanted == in_rc && 0 == strcmp(state, in_state), "%s: %d %s, not %d %s", in_what, (int)in_rc, state,
           (int)in_wanted, in_state);
}

/* One timestamp into ts of row in_row, bound with in_digits decimal digits,
   by SQLExecDirect and, in row in_row + 1, by a prepared SQLExecute. */
static void check_single(SQLHDBC in_dbc, const char* in_table, int in_base, int in_row,
                         SQL_TIMESTAMP_STRUCT in_value, SQLSMALLINT in_digits, SQLRETURN in_wanted,
                         const char* in_state)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    char sql[256];
    snprintf(sql, sizeof(sql), "INSERT INTO %s (k, ts) VALUES (?, ?)", in_table);
    SQLINTEGER key = in_base + in_row;
    SQLLEN keyLength = 0;
    SQLLEN valueLength = sizeof(in_value);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, &keyLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 20 + in_digits, in_digits,
                     &in_value, 0, &valueLength);
    char what[160];
    snprintf(what, sizeof(what), "row %d: a fraction of %u ns bound with %d digits, SQLExecDirect", key,
             (unsigned)in_value.fraction, (int)in_digits);
    expect_answer(stmt, SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS), in_wanted, in_state, what);
    key = in_base + in_row + 1;
    EXPECT(SQL_SUCCESS == SQLPrepare(stmt, (SQLCHAR*)sql, SQL_NTS), "row %d: SQLPrepare", key);
    snprintf(what, sizeof(what), "row %d: a fraction of %u ns bound with %d digits, SQLExecute", key,
             (unsigned)in_value.fraction, (int)in_digits);
    expect_answer(stmt, SQLExecute(stmt), in_wanted, in_state, what);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

/* The values of an array's three sets: C timestamps bound with 9 decimal
   digits, or text (in_texts) bound as SQL_VARCHAR. */
struct sets
{
    SQL_TIMESTAMP_STRUCT stamps[3];
    char texts[3][64];
    int as_text;
};

/* Three sets into in_column of rows in_row to in_row + 2: the answer, its
   first record and, unless in_statuses is NULL, each set's status. */
static void check_array(SQLHDBC in_dbc, const char* in_table, const char* in_column, int in_base, int in_row,
                        struct sets in_values, SQLRETURN in_wanted, const char* in_state,
                        const SQLUSMALLINT* in_statuses, const char* in_how)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_dbc, &stmt);
    SQLINTEGER keys[3];
    SQLLEN keyLengths[3] = { 0, 0, 0 };
    SQLLEN valueLengths[3];
    SQLUSMALLINT statuses[3] = { 99, 99, 99 };
    SQLULEN processed = 0;
    for (int i = 0; i < 3; ++i)
    {
        keys[i] = in_base + in_row + i;
        valueLengths[i] = in_values.as_text ? SQL_NTS : (SQLLEN)sizeof(in_values.stamps[i]);
    }
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)3, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys, 0, keyLengths);
    if (in_values.as_text)
    {
        SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 64, 0, in_values.texts,
                         sizeof(in_values.texts[0]), valueLengths);
    }
    else
    {
        SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 29, 9, in_values.stamps,
                         sizeof(in_values.stamps[0]), valueLengths);
    }
    char sql[256];
    snprintf(sql, sizeof(sql), "INSERT INTO %s (k, %s) VALUES (?, ?)", in_table, in_column);
    EXPECT(SQL_SUCCESS == SQLPrepare(stmt, (SQLCHAR*)sql, SQL_NTS), "%s: SQLPrepare", sql);
    char what[160];
    snprintf(what, sizeof(what), "rows %d to %d: an array into %s (%s)", keys[0], keys[2], in_column, in_how);
    expect_answer(stmt, SQLExecute(stmt), in_wanted, in_state, what);
    for (int i = 0; (NULL != in_statuses) && (i < 3); ++i)
    {
        EXPECT(in_statuses[i] == statuses[i], "%s: set %d has the status %d, not %d", what, i + 1, (int)statuses[i],
               (int)in_statuses[i]);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

static void run_mode(SQLHENV in_env, const char* in_connection, const char* in_table, int in_mode)
{
    const int base = 100000 + 100 * in_mode;
    SQLHDBC dbc = odbc_connect_mode(in_env, in_connection, in_mode);
    const SQL_TIMESTAMP_STRUCT nanos = { 2020, 1, 2, 3, 4, 5, 123456789 };
    check_single(dbc, in_table, base, 1, MICROS, 6, SQL_SUCCESS_WITH_INFO, "01S07");
    check_single(dbc, in_table, base, 3, nanos, 9, SQL_SUCCESS_WITH_INFO, "01S07");
    check_single(dbc, in_table, base, 5, MICROS, 3, SQL_ERROR, "22008");

    char asynchronous[960];
    snprintf(asynchronous, sizeof(asynchronous), "%s;EnableAsynchronousWrites=1", in_connection);
    SQLHDBC async = odbc_connect_mode(in_env, asynchronous, in_mode);
    const struct sets stamps = { { { 2020, 1, 2, 3, 4, 5, 0 }, MICROS, { 2020, 1, 2, 3, 4, 5, 123000000 } }, { "" }, 0 };
    const SQLUSMALLINT cut[3] = { SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_SUCCESS };
    const struct sets days = { { { 2020, 1, 2, 0, 0, 0, 0 }, { 2020, 1, 2, 3, 4, 5, 0 }, { 2020, 1, 2, 0, 0, 0, 0 } },
                               { "" }, 0 };
    const SQLUSMALLINT refused[3] = { SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_UNUSED };
    const struct sets lists = { { { 0 } },
                                { "['2020-01-02 03:04:05']", "['2020-01-02 03:04:05.123456']",
                                  "['2020-01-02 03:04:05.123']" },
                                1 };
    check_array(dbc, in_table, "ts", base, 11, stamps, SQL_SUCCESS_WITH_INFO, "01S07", cut, "writes in turn");
    check_array(async, in_table, "ts", base, 21, stamps, SQL_SUCCESS_WITH_INFO, "01S07", cut, "asynchronous writes");
    check_array(dbc, in_table, "d", base, 31, days, SQL_ERROR, "22008", refused, "writes in turn");
    check_array(async, in_table, "d", base, 41, days, SQL_ERROR, "22008", refused, "asynchronous writes");
    /* The texts are read as the rows are sent, after the sets ran: the
       cut is the statement's record, its set's status is not marked. */
    check_array(dbc, in_table, "l", base, 51, lists, SQL_SUCCESS_WITH_INFO, "01S07", NULL, "writes in turn");
    check_array(async, in_table, "l", base, 61, lists, SQL_SUCCESS_WITH_INFO, "01S07", NULL, "asynchronous writes");

    SQLDisconnect(async);
    SQLFreeHandle(SQL_HANDLE_DBC, async);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s CONNECTION TABLE\n", argv[0]);
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    for (int mode = 0; mode <= 2; mode += 2)
    {
        run_mode(env, argv[1], argv[2], mode);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    printf("%d failures\n", g_failures);
    return (0 == g_failures) ? 0 : 1;
}
