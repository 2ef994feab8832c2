/* Numbers bound as text, through the driver manager, as the clients that
   send them so bind them: each marker bound with an SQL type and a C type
   the case names, its value given as text.  The caller gives the cases and
   judges the answers; this program only runs them.

   Arguments: the connection string.  Standard input: a case a line, three
   fields split by tabs:
     BINDING  VALUES  STATEMENT
   BINDING is C:SQL:SIZE:DIGITS, C one of char, wchar, double, SQL one of
   varchar, wvarchar, char, longvarchar, decimal, numeric, double, bigint,
   integer, SIZE 0 for the text's own length; a fifth field sends every
   value at execution (see SendAtExecution); "-" runs the statement with no
   marker bound (its literal form); "describe" prepares it and answers
   "OK" and " D type,size,digits" for each marker, as SQLDescribeParam
   gives them.  VALUES are the markers' values split
   by "|" ("-" for none); each marker is bound the same way.  Standard
   output: a line a case, "OK", the description of each result column as
   SQLDescribeCol gives it after the execution (" C type,size,digits"), the
   rows (each row " [a,b]", each value as SQL_C_CHAR text, NULL as "NULL"),
   and " W state" for each warning of the execution; or "ERR state native
   message".  Exit 0 when
   every case ran (whatever its answer), 2 on a bad case, 77 when no node
   answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"
#include "value_fits_description.h"

enum
{
    LINE_MAX_BYTES = 4096,
    VALUE_MAX = 400,
    MARKERS_MAX = 8
};

typedef struct
{
    const char* name;
    SQLSMALLINT type;
} Name;

static const Name C_NAMES[] = {
    { "char", SQL_C_CHAR },
    { "wchar", SQL_C_WCHAR },
    { "double", SQL_C_DOUBLE },
};

static const Name SQL_NAMES[] = {
    { "varchar", SQL_VARCHAR },   { "wvarchar", SQL_WVARCHAR }, { "char", SQL_CHAR },
    { "wchar", SQL_WCHAR },       { "longvarchar", SQL_LONGVARCHAR },
    { "decimal", SQL_DECIMAL },   { "numeric", SQL_NUMERIC },   { "double", SQL_DOUBLE },
    { "bigint", SQL_BIGINT },     { "integer", SQL_INTEGER },
};

static int Lookup(const Name* in_names, size_t in_count, const char* in_name, SQLSMALLINT* out_type)
{
    for (size_t i = 0; i < in_count; ++i)
    {
        if (0 == strcmp(in_names[i].name, in_name))
        {
            *out_type = in_names[i].type;
            return 1;
        }
    }
    return 0;
}

typedef struct
{
    int describe; /* only the markers' descriptions */
    int bound;    /* 0: the statement runs without markers */
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN size;
    SQLSMALLINT digits;
    int atExecution; /* 0, or the values sent by SQLPutData: 1 SQL_DATA_AT_EXEC, 2 SQL_LEN_DATA_AT_EXEC */
    int pieces;      /* the pieces each text value is sent in */
} Binding;

/* Values sent at execution, the fifth field of a binding: "exec<N>" binds
   each marker SQL_DATA_AT_EXEC and sends its text in N pieces; "len<N>"
   binds SQL_LEN_DATA_AT_EXEC(its length) and sends the N pieces with a
   zero-length piece before and after each.  A C double, and text for a
   marker bound with a type other than text, go in one piece.
   Besides "NULL" (SQLPutData with SQL_NULL_DATA), a value may be "EMPTY"
   (no characters: zero-length pieces only) or end in "+NULL" (its text,
   then SQL_NULL_DATA after it). */
static int ParseAtExecution(const char* in_text, Binding* out_binding)
{
    const char* count = NULL;
    if (0 == strncmp(in_text, "exec", 4))
    {
        out_binding->atExecution = 1;
        count = in_text + 4;
    }
    else if (0 == strncmp(in_text, "len", 3))
    {
        out_binding->atExecution = 2;
        count = in_text + 3;
    }
    else
    {
        return 0;
    }
    out_binding->pieces = atoi(count);
    return (0 < out_binding->pieces) && (out_binding->pieces <= 16);
}

typedef struct
{
    const void* data;
    SQLLEN bytes;     /* SQL_NULL_DATA for a NULL */
    int nullAfter;    /* SQL_NULL_DATA follows the text */
    SQLLEN indicator; /* the binding's length: data at execution */
} AtExecutionValue;

static AtExecutionValue g_atExecution[MARKERS_MAX];

/* Binds marker in_marker (from 0) again, at execution, its value's text in
   in_value and its C data in in_data as the ordinary binding held it. */
static SQLRETURN BindAtExecution(SQLHSTMT in_statement, const Binding* in_binding, SQLUSMALLINT in_marker,
                                 SQLULEN in_size, const char* in_value, const void* in_data)
{
    AtExecutionValue* value = &g_atExecution[in_marker];
    const size_t characters = strlen(in_value);
    const size_t suffix = strlen("+NULL");
    value->data = in_data;
    value->nullAfter = (characters > suffix) && (0 == strcmp(in_value + characters - suffix, "+NULL"));
    if (0 == strcmp(in_value, "NULL"))
    {
        value->bytes = SQL_NULL_DATA;
    }
    else if (0 == strcmp(in_value, "EMPTY"))
    {
        value->bytes = 0;
    }
    else if (SQL_C_DOUBLE == in_binding->cType)
    {
        value->bytes = (SQLLEN)sizeof(double);
    }
    else
    {
        const size_t unit = (SQL_C_WCHAR == in_binding->cType) ? sizeof(SQLWCHAR) : 1;
        value->bytes = (SQLLEN)((characters - (value->nullAfter ? suffix : 0)) * unit);
    }
    value->indicator =
        (1 == in_binding->atExecution) ? SQL_DATA_AT_EXEC : SQL_LEN_DATA_AT_EXEC((value->bytes < 0) ? 0 : value->bytes);
    /* The token SQLParamData answers is the marker's number. */
    return SQLBindParameter(in_statement, in_marker + 1, SQL_PARAM_INPUT, in_binding->cType, in_binding->sqlType, in_size,
                            in_binding->digits, (SQLPOINTER)(size_t)(in_marker + 1), 0, &value->indicator);
}

static SQLRETURN PutPiece(SQLHSTMT in_statement, const void* in_data, SQLLEN in_bytes, int in_emptyAround)
{
    static const char NOTHING[1] = "";
    SQLRETURN rc = in_emptyAround ? SQLPutData(in_statement, (SQLPOINTER)NOTHING, 0) : SQL_SUCCESS;
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLPutData(in_statement, (SQLPOINTER)in_data, in_bytes);
    }
    return rc;
}

/* Only character data goes in more than one piece: a C double, or text for
   a number, goes whole. */
static int InPieces(const Binding* in_binding)
{
    return ('t' == quarn_type_kind(in_binding->sqlType)) && (SQL_C_DOUBLE != in_binding->cType);
}

/* After an SQLExecute that answered SQL_NEED_DATA: each value the driver
   asks for, in its pieces; answers what the last SQLParamData (or a failed
   SQLPutData) answers. */
static SQLRETURN SendAtExecution(SQLHSTMT in_statement, const Binding* in_binding)
{
    SQLPOINTER token = NULL;
    SQLRETURN rc = SQL_SUCCESS;
    const int inPieces = InPieces(in_binding);
    const int emptyAround = inPieces && (2 == in_binding->atExecution);
    while (SQL_NEED_DATA == (rc = SQLParamData(in_statement, &token)))
    {
        const size_t marker = (size_t)token;
        if ((0 == marker) || (MARKERS_MAX < marker))
        {
            return SQL_ERROR;
        }
        const AtExecutionValue* value = &g_atExecution[marker - 1];
        rc = SQL_SUCCESS;
        if (SQL_NULL_DATA == value->bytes)
        {
            rc = SQLPutData(in_statement, NULL, SQL_NULL_DATA);
        }
        else if (0 == value->bytes)
        {
            rc = PutPiece(in_statement, value->data, 0, emptyAround);
        }
        else
        {
            /* Pieces of whole characters; ASCII texts, so of whole code units. */
            const SQLLEN unit = (SQL_C_WCHAR == in_binding->cType) ? (SQLLEN)sizeof(SQLWCHAR) : 1;
            const SQLLEN units = value->bytes / unit;
            const SQLLEN pieces = inPieces ? in_binding->pieces : 1;
            SQLLEN sent = 0;
            for (SQLLEN piece = 1; (piece <= pieces) && SQL_SUCCEEDED(rc); ++piece)
            {
                const SQLLEN end = (SQL_C_DOUBLE == in_binding->cType) ? value->bytes : units * piece / pieces * unit;
                if ((end > sent) || (1 == piece))
                {
                    rc = PutPiece(in_statement, (const char*)value->data + sent, end - sent, emptyAround);
                }
                sent = end;
            }
            if (SQL_SUCCEEDED(rc) && emptyAround)
            {
                rc = SQLPutData(in_statement, (SQLPOINTER)value->data, 0);
            }
        }
        if (SQL_SUCCEEDED(rc) && value->nullAfter)
        {
            rc = SQLPutData(in_statement, NULL, SQL_NULL_DATA);
        }
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
    }
    return rc;
}

static int ParseBinding(char* in_text, Binding* out_binding)
{
    memset(out_binding, 0, sizeof(*out_binding));
    if (0 == strcmp(in_text, "-"))
    {
        return 1;
    }
    if (0 == strcmp(in_text, "describe"))
    {
        out_binding->describe = 1;
        return 1;
    }
    char* c = strtok(in_text, ":");
    char* sql = strtok(NULL, ":");
    char* size = strtok(NULL, ":");
    char* digits = strtok(NULL, ":");
    char* atExecution = strtok(NULL, ":");
    if ((NULL != atExecution) && !ParseAtExecution(atExecution, out_binding))
    {
        return 0;
    }
    if ((NULL == digits) || !Lookup(C_NAMES, sizeof(C_NAMES) / sizeof(C_NAMES[0]), c, &out_binding->cType) ||
        !Lookup(SQL_NAMES, sizeof(SQL_NAMES) / sizeof(SQL_NAMES[0]), sql, &out_binding->sqlType))
    {
        return 0;
    }
    out_binding->bound = 1;
    out_binding->size = (SQLULEN)strtoul(size, NULL, 10);
    out_binding->digits = (SQLSMALLINT)atoi(digits);
    return 1;
}

/* Every diagnostic record of the statement: the first in full into
   out_first (when asked), each state after " W " into io_states. */
static void Diagnostics(SQLHSTMT in_statement, char* out_first, size_t in_firstSize, char* io_states,
                        size_t in_statesSize)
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
        if ((NULL != out_first) && (1 == record))
        {
            snprintf(out_first, in_firstSize, "ERR %s %d %s", (const char*)state, (int)native, (const char*)text);
        }
        if (NULL != io_states)
        {
            const size_t used = strlen(io_states);
            snprintf(io_states + used, in_statesSize - used, " W %s", (const char*)state);
        }
    }
}

static void RunCase(SQLHDBC in_connection, const Binding* in_binding, char* in_values, const char* in_sql)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement)))
    {
        printf("ERR ????? 0 no statement handle\n");
        return;
    }
    static SQLCHAR narrow[MARKERS_MAX][VALUE_MAX];
    static SQLWCHAR wide[MARKERS_MAX][VALUE_MAX];
    static double number[MARKERS_MAX];
    static SQLLEN length[MARKERS_MAX];
    char first[1200] = "";
    char warnings[256] = "";
    SQLRETURN rc = SQLPrepare(statement, (SQLCHAR*)in_sql, SQL_NTS);
    SQLUSMALLINT marker = 0;
    if (SQL_SUCCEEDED(rc) && in_binding->describe)
    {
        SQLSMALLINT count = 0;
        SQLNumParams(statement, &count);
        printf("OK");
        for (SQLUSMALLINT m = 1; m <= (SQLUSMALLINT)count; ++m)
        {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLDescribeParam(statement, m, &type, &size, &digits, &nullable);
            printf(" D %d,%lu,%d", (int)type, (unsigned long)size, (int)digits);
        }
        printf("\n");
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return;
    }
    if (SQL_SUCCEEDED(rc) && in_binding->bound && (0 != strcmp(in_values, "-")))
    {
        for (char* value = strtok(in_values, "|"); (NULL != value) && (marker < MARKERS_MAX) && SQL_SUCCEEDED(rc);
             value = strtok(NULL, "|"))
        {
            const size_t bytes = strlen(value);
            const SQLULEN size = (0 != in_binding->size) ? in_binding->size : (SQLULEN)bytes;
            if (bytes >= VALUE_MAX)
            {
                printf("ERR ????? 0 value too long\n");
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
                return;
            }
            if (0 == strcmp(value, "NULL"))
            {
                length[marker] = SQL_NULL_DATA;
                rc = SQLBindParameter(statement, marker + 1, SQL_PARAM_INPUT, in_binding->cType, in_binding->sqlType,
                                      size, in_binding->digits, narrow[marker], 0, &length[marker]);
            }
            else if (SQL_C_DOUBLE == in_binding->cType)
            {
                number[marker] = strtod(value, NULL);
                length[marker] = 0;
                rc = SQLBindParameter(statement, marker + 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, in_binding->sqlType, size,
                                      in_binding->digits, &number[marker], 0, &length[marker]);
            }
            else if (SQL_C_WCHAR == in_binding->cType)
            {
                /* The cases' texts are ASCII. */
                for (size_t i = 0; i <= bytes; ++i)
                {
                    wide[marker][i] = (SQLWCHAR)(unsigned char)value[i];
                }
                length[marker] = (SQLLEN)(bytes * sizeof(SQLWCHAR));
                rc = SQLBindParameter(statement, marker + 1, SQL_PARAM_INPUT, SQL_C_WCHAR, in_binding->sqlType, size,
                                      in_binding->digits, wide[marker], (SQLLEN)((bytes + 1) * sizeof(SQLWCHAR)),
                                      &length[marker]);
            }
            else
            {
                memcpy(narrow[marker], value, bytes + 1);
                length[marker] = SQL_NTS;
                rc = SQLBindParameter(statement, marker + 1, SQL_PARAM_INPUT, SQL_C_CHAR, in_binding->sqlType, size,
                                      in_binding->digits, narrow[marker], (SQLLEN)(bytes + 1), &length[marker]);
            }
            if (SQL_SUCCEEDED(rc) && (0 != in_binding->atExecution))
            {
                const void* data = (SQL_C_WCHAR == in_binding->cType)    ? (const void*)wide[marker]
                                   : (SQL_C_DOUBLE == in_binding->cType) ? (const void*)&number[marker]
                                                                         : (const void*)narrow[marker];
                rc = BindAtExecution(statement, in_binding, marker, size, value, data);
            }
            ++marker;
        }
    }
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLExecute(statement);
    }
    if (SQL_NEED_DATA == rc)
    {
        rc = SendAtExecution(statement, in_binding);
    }
    /* A write that meets no row is not a failure. */
    if (SQL_NO_DATA == rc)
    {
        printf("OK\n");
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return;
    }
    if (!SQL_SUCCEEDED(rc))
    {
        Diagnostics(statement, first, sizeof(first), NULL, 0);
        printf("%s\n", ('\0' != first[0]) ? first : "ERR ????? 0 no record");
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return;
    }
    if (SQL_SUCCESS_WITH_INFO == rc)
    {
        Diagnostics(statement, NULL, 0, warnings, sizeof(warnings));
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    static char rows[16384];
    rows[0] = '\0';
    size_t used = 0;
    for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)columns; ++column)
    {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLSMALLINT nameLength = 0;
        SQLDescribeCol(statement, column, NULL, 0, &nameLength, &type, &size, &digits, &nullable);
        used += (size_t)snprintf(rows + used, sizeof(rows) - used, " C %d,%lu,%d", (int)type, (unsigned long)size,
                                 (int)digits);
    }
    while ((0 < columns) && SQL_SUCCEEDED(rc = SQLFetch(statement)))
    {
        if (SQL_SUCCESS_WITH_INFO == rc)
        {
            Diagnostics(statement, NULL, 0, warnings, sizeof(warnings));
        }
        used += (size_t)snprintf(rows + used, sizeof(rows) - used, " [");
        for (SQLUSMALLINT column = 1; (column <= columns) && (used < sizeof(rows)); ++column)
        {
            char value[512] = "";
            SQLLEN indicator = 0;
            if (!SQL_SUCCEEDED(SQLGetData(statement, column, SQL_C_CHAR, value, sizeof(value), &indicator)))
            {
                Diagnostics(statement, first, sizeof(first), NULL, 0);
                printf("%s\n", first);
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
                return;
            }
            used += (size_t)snprintf(rows + used, sizeof(rows) - used, "%s%s", (1 == column) ? "" : ",",
                                     (SQL_NULL_DATA == indicator) ? "NULL" : value);
        }
        if (used < sizeof(rows))
        {
            used += (size_t)snprintf(rows + used, sizeof(rows) - used, "]");
        }
    }
    if ((0 < columns) && (SQL_NO_DATA != rc))
    {
        Diagnostics(statement, first, sizeof(first), NULL, 0);
        printf("%s\n", first);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return;
    }
    printf("OK%s%s\n", rows, warnings);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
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
        char* tab1 = strchr(line, '\t');
        char* tab2 = (NULL == tab1) ? NULL : strchr(tab1 + 1, '\t');
        Binding binding;
        if (NULL == tab2)
        {
            fprintf(stderr, "bad case: %s\n", line);
            return 2;
        }
        *tab1 = '\0';
        *tab2 = '\0';
        if (!ParseBinding(line, &binding))
        {
            fprintf(stderr, "bad binding: %s\n", line);
            return 2;
        }
        RunCase(connection, &binding, tab1 + 1, tab2 + 1);
        fflush(stdout);
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
