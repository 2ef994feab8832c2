/* Numbers bound in every way an application binds a decimal, through the
   driver manager: text as SQL_CHAR and SQL_WVARCHAR of its own length, as
   SQL_NUMERIC and SQL_DECIMAL of a precision and scale, as the character
   types of a size shorter than the text, and a C double as SQL_DECIMAL and
   SQL_NUMERIC.  The caller says what to do and judges the answers.

   Arguments: the connection string, the table (keyspace.table with columns
   id int, d decimal and v varint), then the steps:
     w ID COLUMN BINDING VALUE   INSERT INTO table (id, COLUMN) VALUES (ID, ?)
     q COLUMN BINDING VALUE      SELECT id FROM table WHERE COLUMN = ?
   A VALUE of the form NxD is the digit D N times (so that a long
   value reads as what it is); -NxD the negative.  Stdout gets a
   line a step: "w ID OK", "w ID ERR state native message", "q OK id id ...",
   "q ERR state native message".  Exit 0 when every step ran (whatever its
   answer), 2 on a bad argument, 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_connect.h"

enum
{
    VALUE_MAX = 400
};

typedef struct
{
    const char* name;
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN columnSize; /* 0: the text's own length */
    SQLSMALLINT digits;
} Binding;

static const Binding BINDINGS[] = {
    { "char", SQL_C_CHAR, SQL_CHAR, 0, 0 },
    { "wvarchar", SQL_C_WCHAR, SQL_WVARCHAR, 0, 0 },
    { "numeric(38,10)", SQL_C_CHAR, SQL_NUMERIC, 38, 10 },
    { "decimal(38,10)", SQL_C_CHAR, SQL_DECIMAL, 38, 10 },
    { "numeric(5,2)", SQL_C_CHAR, SQL_NUMERIC, 5, 2 },
    { "varchar(38)", SQL_C_CHAR, SQL_VARCHAR, 38, 0 },
    { "varchar(10)", SQL_C_CHAR, SQL_VARCHAR, 10, 0 },
    { "wvarchar(10)", SQL_C_WCHAR, SQL_WVARCHAR, 10, 0 },
    { "longvarchar(10)", SQL_C_CHAR, SQL_LONGVARCHAR, 10, 0 },
    { "char(10)", SQL_C_CHAR, SQL_CHAR, 10, 0 },
    { "double:decimal(38,10)", SQL_C_DOUBLE, SQL_DECIMAL, 38, 10 },
    { "double:numeric(38,10)", SQL_C_DOUBLE, SQL_NUMERIC, 38, 10 },
};

static const Binding* FindBinding(const char* in_name)
{
    for (size_t i = 0; i < sizeof(BINDINGS) / sizeof(BINDINGS[0]); ++i)
    {
        if (0 == strcmp(BINDINGS[i].name, in_name))
        {
            return &BINDINGS[i];
        }
    }
    return NULL;
}

/* The value's text: NxD expanded, anything else as it is. */
static int ExpandValue(const char* in_value, char* out_text)
{
    const char* x = strchr(in_value, 'x');
    if (NULL == x)
    {
        if (strlen(in_value) >= VALUE_MAX)
        {
            return 0;
        }
        strcpy(out_text, in_value);
        return 1;
    }
    const int negative = ('-' == in_value[0]);
    const int count = atoi(in_value + negative);
    if ((count <= 0) || (count + 2 >= VALUE_MAX) || ('\0' == x[1]))
    {
        return 0;
    }
    char* out = out_text;
    if (negative)
    {
        *out++ = '-';
    }
    memset(out, x[1], (size_t)count);
    out[count] = '\0';
    return 1;
}

/* The first diagnostic record of the statement on one line. */
static void PrintError(SQLHSTMT in_statement)
{
    SQLCHAR state[6] = "?????";
    SQLCHAR text[1024] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_STMT, in_statement, 1, state, &native, text, sizeof(text), &length);
    printf("ERR %s %d %s\n", (const char*)state, (int)native, (const char*)text);
}

/* Binds parameter 1 as the binding says; the buffers must outlive the call
   that runs the statement. */
static SQLRETURN BindValue(SQLHSTMT in_statement, const Binding* in_binding, const char* in_text,
                           SQLCHAR* io_narrow, SQLWCHAR* io_wide, double* io_double, SQLLEN* io_length)
{
    const size_t length = strlen(in_text);
    const SQLULEN size = (0 != in_binding->columnSize) ? in_binding->columnSize : (SQLULEN)length;
    switch (in_binding->cType)
    {
        case SQL_C_DOUBLE:
            *io_double = strtod(in_text, NULL);
            *io_length = 0;
            return SQLBindParameter(in_statement, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, in_binding->sqlType, size,
                                    in_binding->digits, io_double, 0, io_length);
        case SQL_C_WCHAR:
            for (size_t i = 0; i <= length; ++i)
            {
                io_wide[i] = (SQLWCHAR)(unsigned char)in_text[i];
            }
            *io_length = (SQLLEN)(length * sizeof(SQLWCHAR));
            return SQLBindParameter(in_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, in_binding->sqlType, size,
                                    in_binding->digits, io_wide, (SQLLEN)((length + 1) * sizeof(SQLWCHAR)),
                                    io_length);
        default:
            memcpy(io_narrow, in_text, length + 1);
            *io_length = SQL_NTS;
            return SQLBindParameter(in_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, in_binding->sqlType, size,
                                    in_binding->digits, io_narrow, (SQLLEN)(length + 1), io_length);
    }
}

/* One step on a statement of its own. */
static void RunStep(SQLHDBC in_connection, const char* in_sql, const Binding* in_binding, const char* in_text,
                    int in_query)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement)))
    {
        printf("ERR ????? 0 no statement handle\n");
        return;
    }
    static SQLCHAR narrow[VALUE_MAX];
    static SQLWCHAR wide[VALUE_MAX];
    double number = 0;
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(BindValue(statement, in_binding, in_text, narrow, wide, &number, &length)) ||
        !SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)in_sql, SQL_NTS)))
    {
        PrintError(statement);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return;
    }
    char ids[4096] = "";
    if (in_query)
    {
        SQLINTEGER id = 0;
        SQLLEN idLength = 0;
        SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, &idLength);
        SQLRETURN rc = SQL_SUCCESS;
        size_t used = 0;
        while (SQL_SUCCEEDED(rc = SQLFetch(statement)) && (used + 16 < sizeof(ids)))
        {
            used += (size_t)snprintf(ids + used, sizeof(ids) - used, " %d", (int)id);
        }
        if (SQL_NO_DATA != rc)
        {
            PrintError(statement);
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            return;
        }
    }
    printf("OK%s", ids);
    printf("\n");
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s connection-string table step...\n", argv[0]);
        return 2;
    }
    SQLHENV environment = odbc_environment_3();
    SQLHDBC connection = odbc_connect_or_skip(environment, argv[1]);
    const char* table = argv[2];
    for (int a = 3; a < argc;)
    {
        const int query = (0 == strcmp(argv[a], "q"));
        const int words = query ? 4 : 5;
        if ((a + words > argc) || (!query && (0 != strcmp(argv[a], "w"))))
        {
            fprintf(stderr, "bad step at argument %d\n", a);
            return 2;
        }
        const char* column = argv[a + words - 3];
        const Binding* binding = FindBinding(argv[a + words - 2]);
        char text[VALUE_MAX];
        if ((NULL == binding) || !ExpandValue(argv[a + words - 1], text) ||
            ((0 != strcmp(column, "d")) && (0 != strcmp(column, "v"))))
        {
            fprintf(stderr, "bad step at argument %d\n", a);
            return 2;
        }
        char sql[256];
        if (query)
        {
            snprintf(sql, sizeof(sql), "SELECT id FROM %s WHERE %s = ?", table, column);
            printf("q ");
        }
        else
        {
            const int id = atoi(argv[a + 1]);
            snprintf(sql, sizeof(sql), "INSERT INTO %s (id, %s) VALUES (%d, ?)", table, column, id);
            printf("w %d ", id);
        }
        RunStep(connection, sql, binding, text, query);
        fflush(stdout);
        a += words;
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
