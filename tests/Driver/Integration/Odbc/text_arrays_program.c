/* Arrays of text parameters through the driver manager: a statement
   prepared once and executed once over several parameter sets, every
   marker bound as text (narrow or wide) in row-wise or column-wise
   layout, with a status array and a processed count.  The caller gives
   the cases and judges the answers; this program only runs them.

   Arguments: the connection string.  Standard input: a case a line, four
   fields split by tabs:
     LAYOUT  BINDING  SETS  STATEMENT
   LAYOUT is "row" or "column"; BINDING is C:SQL:SIZE, C one of char and
   wchar, SQL one of varchar and wvarchar, SIZE 0 for the longest value's
   own length; SETS are the parameter sets split by ";", each set's
   values split by "|", "NULL" for SQL_NULL_DATA.  Standard output: a
   line a case:
     RC rc PROCESSED n STATUS s,s,... [ D row,state,native]... [ R [a,b]...]...
   rc SQLExecute's return code, n the processed count, each s a set's
   status; a D for each diagnostic record of the execution, in order, with
   its SQL_DIAG_ROW_NUMBER; an R for each result set, with each column's
   description (" C type,size,digits") and its rows as SQL_C_CHAR text.  Standard error: each record's text.  Exit 0 when every case ran (whatever its answer), 2
   on a bad case, 77 when no node answers. */
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"

enum
{
    LINE_MAX_BYTES = 4096,
    /* Bytes of one value's buffer, a multiple of 8 so that a row-wise
       set's length indicators stay aligned. */
    VALUE_BYTES = 128,
    MARKERS_MAX = 8,
    SETS_MAX = 8,
    OUTPUT_BYTES = 16384
};

/* One marker's value and length indicator, as a row-wise set lays them. */
typedef struct
{
    SQLCHAR bytes[VALUE_BYTES];
    SQLLEN length;
} Cell;

typedef struct
{
    Cell cells[MARKERS_MAX];
} RowSet;

static RowSet s_rows[SETS_MAX];
/* The column-wise layout: a value array and an indicator array a marker. */
static SQLCHAR s_columnBytes[MARKERS_MAX][SETS_MAX][VALUE_BYTES];
static SQLLEN s_columnLengths[MARKERS_MAX][SETS_MAX];

static char s_output[OUTPUT_BYTES];
static size_t s_used = 0;

/* Appends to the case's line; what passes its end is left out. */
static void Say(const char* in_format, ...)
{
    if (s_used >= sizeof(s_output))
    {
        return;
    }
    va_list arguments;
    va_start(arguments, in_format);
    s_used += (size_t)vsnprintf(s_output + s_used, sizeof(s_output) - s_used, in_format, arguments);
    va_end(arguments);
}

/* The value's bytes as the binding's C type sends them (the cases' texts
   are ASCII); their length, or SQL_NULL_DATA. */
static SQLLEN Encode(const char* in_value, int in_wide, SQLCHAR* out_bytes)
{
    if (0 == strcmp(in_value, "NULL"))
    {
        return SQL_NULL_DATA;
    }
    const size_t count = strlen(in_value);
    if (!in_wide)
    {
        memcpy(out_bytes, in_value, count + 1);
        return SQL_NTS;
    }
    SQLWCHAR* wide = (SQLWCHAR*)out_bytes;
    for (size_t i = 0; i <= count; ++i)
    {
        wide[i] = (SQLWCHAR)(unsigned char)in_value[i];
    }
    return (SQLLEN)(count * sizeof(SQLWCHAR));
}

static void Diagnostics(SQLHSTMT in_statement)
{
    for (SQLSMALLINT record = 1;; ++record)
    {
        SQLCHAR state[6] = "";
        SQLCHAR text[1024] = "";
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(SQL_HANDLE_STMT, in_statement, record, state, &native, text, sizeof(text), &length)))
        {
            return;
        }
        SQLLEN row = 0;
        SQLGetDiagField(SQL_HANDLE_STMT, in_statement, record, SQL_DIAG_ROW_NUMBER, &row, 0, NULL);
        Say(" D %ld,%s,%ld", (long)row, (const char*)state, (long)native);
        /* The texts go to standard error, for the caller's failure reports. */
        fprintf(stderr, "record %d: row %ld %s %ld %s\n", (int)record, (long)row, (const char*)state, (long)native,
                (const char*)text);
    }
}

/* Every row of every result set of the execution. */
static void Results(SQLHSTMT in_statement)
{
    do
    {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(in_statement, &columns);
        if (0 == columns)
        {
            continue;
        }
        Say(" R");
        for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)columns; ++column)
        {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLSMALLINT nameLength = 0;
            SQLDescribeCol(in_statement, column, NULL, 0, &nameLength, &type, &size, &digits, &nullable);
            Say(" C %d,%lu,%d", (int)type, (unsigned long)size, (int)digits);
        }
        SQLRETURN rc = SQL_SUCCESS;
        while (SQL_SUCCEEDED(rc = SQLFetch(in_statement)))
        {
            Say(" [");
            for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)columns; ++column)
            {
                char value[512] = "";
                SQLLEN indicator = 0;
                if (!SQL_SUCCEEDED(SQLGetData(in_statement, column, SQL_C_CHAR, value, sizeof(value), &indicator)))
                {
                    strcpy(value, "GETDATA-FAILED");
                }
                Say("%s%s", (1 == column) ? "" : ",", (SQL_NULL_DATA == indicator) ? "NULL" : value);
            }
            Say("]");
        }
        if (SQL_NO_DATA != rc)
        {
            Say(" FETCH-FAILED");
            Diagnostics(in_statement);
        }
    } while (SQL_SUCCEEDED(SQLMoreResults(in_statement)));
}

/* Splits in_text at each in_separator in place; the pieces' count, at
   most in_max (0 when there are more). */
static size_t Split(char* in_text, char in_separator, char** out_pieces, size_t in_max)
{
    size_t count = 0;
    for (char* piece = in_text;; ++count)
    {
        if (count == in_max)
        {
            return 0;
        }
        out_pieces[count] = piece;
        char* next = strchr(piece, in_separator);
        if (NULL == next)
        {
            return count + 1;
        }
        *next = '\0';
        piece = next + 1;
    }
}

static int RunCase(SQLHDBC in_connection, const char* in_layout, char* in_binding, char* in_sets, const char* in_sql)
{
    char* binding[3];
    char* sets[SETS_MAX];
    const int rowWise = (0 == strcmp(in_layout, "row"));
    if ((3 != Split(in_binding, ':', binding, 3)) || (!rowWise && (0 != strcmp(in_layout, "column"))))
    {
        return 0;
    }
    const int wide = (0 == strcmp(binding[0], "wchar"));
    const SQLSMALLINT sqlType = (0 == strcmp(binding[1], "wvarchar")) ? SQL_WVARCHAR : SQL_VARCHAR;
    const size_t setCount = Split(in_sets, ';', sets, SETS_MAX);
    if ((!wide && (0 != strcmp(binding[0], "char"))) || (0 == setCount))
    {
        return 0;
    }
    size_t markers = 0;
    SQLULEN size = (SQLULEN)strtoul(binding[2], NULL, 10);
    const int ownSize = (0 == size);
    memset(s_rows, 0, sizeof(s_rows));
    memset(s_columnBytes, 0, sizeof(s_columnBytes));
    for (size_t set = 0; set < setCount; ++set)
    {
        char* values[MARKERS_MAX];
        const size_t count = Split(sets[set], '|', values, MARKERS_MAX);
        if ((0 == count) || ((0 != set) && (count != markers)))
        {
            return 0;
        }
        markers = count;
        for (size_t m = 0; m < count; ++m)
        {
            if ((strlen(values[m]) + 1) * sizeof(SQLWCHAR) > VALUE_BYTES)
            {
                return 0;
            }
            SQLCHAR* bytes = rowWise ? s_rows[set].cells[m].bytes : s_columnBytes[m][set];
            SQLLEN* length = rowWise ? &s_rows[set].cells[m].length : &s_columnLengths[m][set];
            *length = Encode(values[m], wide, bytes);
            if (ownSize && (strlen(values[m]) > size))
            {
                size = (SQLULEN)strlen(values[m]);
            }
        }
    }
    size = (0 == size) ? 1 : size;

    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLUSMALLINT statuses[SETS_MAX];
    SQLULEN processed = 0;
    SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_BIND_TYPE,
                   (SQLPOINTER)(rowWise ? sizeof(RowSet) : SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)setCount, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    for (size_t i = 0; i < SETS_MAX; ++i)
    {
        statuses[i] = 9999;
    }
    s_used = 0;
    s_output[0] = '\0';
    SQLRETURN rc = SQLPrepare(statement, (SQLCHAR*)in_sql, SQL_NTS);
    for (size_t m = 0; SQL_SUCCEEDED(rc) && (m < markers); ++m)
    {
        SQLPOINTER bytes = rowWise ? (SQLPOINTER)s_rows[0].cells[m].bytes : (SQLPOINTER)s_columnBytes[m][0];
        SQLLEN* length = rowWise ? &s_rows[0].cells[m].length : s_columnLengths[m];
        rc = SQLBindParameter(statement, (SQLUSMALLINT)(m + 1), SQL_PARAM_INPUT, wide ? SQL_C_WCHAR : SQL_C_CHAR,
                              sqlType, size, 0, bytes, VALUE_BYTES, length);
    }
    if (!SQL_SUCCEEDED(rc))
    {
        Say("PREPARE-FAILED");
        Diagnostics(statement);
        printf("%s\n", s_output);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return 1;
    }
    rc = SQLExecute(statement);
    Say("RC %d PROCESSED %lu STATUS", (int)rc, (unsigned long)processed);
    for (size_t set = 0; set < setCount; ++set)
    {
        Say("%s%u", (0 == set) ? " " : ",", (unsigned)statuses[set]);
    }
    Diagnostics(statement);
    if (SQL_SUCCEEDED(rc))
    {
        Results(statement);
    }
    printf("%s\n", s_output);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return 1;
}

int main(int argc, char** argv)
{
    if (2 != argc)
    {
        fprintf(stderr, "usage: %s connection-string < cases\n", argv[0]);
        return 2;
    }
    SQLHENV environment = odbc_environment_3();
    SQLHDBC connection = odbc_connect_or_skip(environment, argv[1]);
    static char line[LINE_MAX_BYTES];
    while (NULL != fgets(line, sizeof(line), stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        if ('\0' == line[0])
        {
            continue;
        }
        char* fields[4];
        if ((4 != Split(line, '\t', fields, 4)) || !RunCase(connection, fields[0], fields[1], fields[2], fields[3]))
        {
            fprintf(stderr, "bad case: %s\n", line);
            return 2;
        }
        fflush(stdout);
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
