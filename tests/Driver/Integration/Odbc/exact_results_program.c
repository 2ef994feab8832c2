/* Runs statements through the driver manager and prints what an application
   sees of each: the diagnostics of SQLExecDirect, the description of every
   result column, and every cell read with SQLGetData as text (SQL_C_CHAR,
   or SQL_C_WCHAR with the argument "wide") in pieces of 1024 bytes (a number must fit one piece) until the
   data ends, with the diagnostics of the cell or of the fetch.  A failed
   cell does not end the row: the next cell and the next row are read, as
   an application that shows what it can does.

   Arguments: the connection string, the query mode, and "char" or "wide".  Standard input holds one statement a line.  Standard output
   holds, per statement, tab-separated lines for the caller to compare:
     S <statement>
     X <rc> [<state> <native> <message>]...   (SQLExecDirect)
     D <column> <SQL type> <column size> <decimal digits>
     R <rc> [<state> <native> <message>]...   (a row fetched)
     C <column> OK <text> | NULL | INFO <state> <text>
       | ERR <state> <native> <message>
     F <rc> [<state> <native> <message>]      (the fetch that ended)
   Exit 0, 77 when no node answers; what the statements answer is the
   caller's to judge. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "odbc_expect.h"

#define PIECE 1024
#define MAX_VALUE (1 << 16)

static void PrintDiagnostics(SQLHSTMT in_statement)
{
    SQLCHAR state[6];
    SQLCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1; SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, in_statement, record, state, &native,
                                                            text, sizeof(text), &length));
         ++record)
    {
        printf("\t%s\t%d\t%s", (const char*)state, (int)native, (const char*)text);
    }
}

/* The cell read whole, piece by piece; wide text is printed as the UTF-16
   units it holds, which for the digits and letters read here are ASCII. */
static void ReadCell(SQLHSTMT in_statement, SQLUSMALLINT in_column, int in_wide)
{
    static char value[MAX_VALUE];
    size_t used = 0;
    char warned[6] = "";
    for (int call = 0; call < MAX_VALUE / 8; ++call)
    {
        SQLCHAR piece[PIECE];
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(in_statement, in_column, in_wide ? SQL_C_WCHAR : SQL_C_CHAR, piece,
                                        sizeof(piece), &indicator);
        if (SQL_NO_DATA == rc)
        {
            break;
        }
        if (!SQL_SUCCEEDED(rc))
        {
            printf("C\t%u\tERR", (unsigned)in_column);
            PrintDiagnostics(in_statement);
            printf("\n");
            return;
        }
        if (SQL_NULL_DATA == indicator)
        {
            printf("C\t%u\tNULL\n", (unsigned)in_column);
            return;
        }
        const size_t unit = in_wide ? sizeof(SQLWCHAR) : 1;
        size_t bytes = (SQL_NO_TOTAL == indicator || (size_t)indicator >= sizeof(piece))
                           ? sizeof(piece) - unit
                           : (size_t)indicator;
        for (size_t i = 0; (i < bytes) && (used + 1 < sizeof(value)); i += unit)
        {
            value[used++] = (char)piece[i];
        }
        if (SQL_SUCCESS_WITH_INFO == rc)
        {
            SQLCHAR state[6] = "";
            SQLINTEGER native = 0;
            SQLCHAR text[8];
            SQLSMALLINT length = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, in_statement, 1, state, &native, text, sizeof(text), &length);
            /* A piece cut by the buffer says 01004 and more follows; a
               warning of a short piece, or of another state, is the
               value's own. */
            const int full = (SQL_NO_TOTAL == indicator) || ((size_t)indicator >= sizeof(piece));
            if ((0 != strcmp((const char*)state, "01004")) || !full)
            {
                memcpy(warned, state, sizeof(warned));
            }
            if (full)
            {
                continue;
            }
        }
        break;
    }
    value[used] = '\0';
    if ('\0' != warned[0])
    {
        printf("C\t%u\tINFO\t%s\t%s\n", (unsigned)in_column, warned, value);
        return;
    }
    printf("C\t%u\tOK\t%s\n", (unsigned)in_column, value);
}

static void Run(SQLHDBC in_connection, const char* in_text, int in_wide)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement);
    printf("S\t%s\n", in_text);
    const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)in_text, SQL_NTS);
    printf("X\t%d", (int)rc);
    PrintDiagnostics(statement);
    printf("\n");
    SQLSMALLINT columns = 0;
    if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) && (columns > 0))
    {
        for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)columns; ++column)
        {
            SQLCHAR name[256];
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLDescribeCol(statement, column, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable);
            printf("D\t%u\t%d\t%lu\t%d\n", (unsigned)column, (int)type, (unsigned long)size, (int)digits);
        }
        for (;;)
        {
            const SQLRETURN fetched = SQLFetch(statement);
            if (!SQL_SUCCEEDED(fetched))
            {
                printf("F\t%d", (int)fetched);
                PrintDiagnostics(statement);
                printf("\n");
                break;
            }
            printf("R\t%d", (int)fetched);
            PrintDiagnostics(statement);
            printf("\n");
            for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)columns; ++column)
            {
                ReadCell(statement, column, in_wide);
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    fflush(stdout);
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s <connection string> <query mode> char|wide < statements\n", argv[0]);
        return 2;
    }
    const int wide = (0 == strcmp(argv[3], "wide"));
    SQLHENV environment = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLHDBC connection = odbc_connect_mode(environment, argv[1], atoi(argv[2]));
    static char line[1 << 14];
    while (fgets(line, sizeof(line), stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        if ('\0' != line[0])
        {
            Run(connection, line, wide);
        }
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return (0 == g_failures) ? 0 : 1;
}
