/* Runs statements through the driver manager and prints what an application
   sees of each: the diagnostics of SQLExecDirect, the description of every
   result column, and every cell read as text (SQL_C_CHAR, or SQL_C_WCHAR
   with "wide" in the reading's argument), with the diagnostics of the cell
   or of the fetch.

   The reading: "char" or "wide" reads each cell with SQLGetData in pieces
   of the piece size (1024 bytes unless given; a number must fit one piece)
   until the data ends; a failed cell does not end the row: the next cell
   and the next row are read, as an application that shows what it can
   does.  "boundN" (and "boundN-wide") binds every column to buffers of the
   piece size and fetches rowsets of N rows.

   Arguments: the connection string, the query mode, the reading, and the
   piece size when not 1024.  Standard input holds one statement a line.
   Standard output holds, per statement, tab-separated lines for the caller
   to compare:
     S <statement>
     X <rc> [<state> <native> <message>]...   (SQLExecDirect)
     D <column> <SQL type> <column size> <decimal digits>
     R <rc> [<state> <native> <message>]...   (a row or rowset fetched)
     B <row status>                           (a row of a rowset)
     C <column> OK <text> | NULL | INFO <state> <text>
       | ERR <state> <native> <message>       (SQLGetData)
     C <column> OK <text> | NULL | NONE       (bound: NONE where the row
                                               status says error)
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
#define MAX_PIECE (1 << 14)
#define MAX_VALUE (1 << 16)
#define MAX_ROWSET 16

static SQLLEN g_piece = PIECE;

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

/* A call's line: its tag, what it returned and the statement's diagnostics. */
static void PrintCall(const char* in_tag, SQLRETURN in_rc, SQLHSTMT in_statement)
{
    printf("%s\t%d", in_tag, (int)in_rc);
    PrintDiagnostics(in_statement);
    printf("\n");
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
        static SQLCHAR piece[MAX_PIECE];
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(in_statement, in_column, in_wide ? SQL_C_WCHAR : SQL_C_CHAR, piece,
                                        g_piece, &indicator);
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
        size_t bytes = (SQL_NO_TOTAL == indicator || indicator >= g_piece) ? (size_t)g_piece - unit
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
            const int full = (SQL_NO_TOTAL == indicator) || (indicator >= g_piece);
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

/* The text of a bound buffer: wide units printed as the ASCII they hold. */
static void PrintBound(const SQLCHAR* in_buffer, SQLLEN in_length, int in_wide)
{
    const size_t unit = in_wide ? sizeof(SQLWCHAR) : 1;
    const size_t bytes = (SQL_NO_TOTAL == in_length || in_length >= g_piece) ? (size_t)g_piece - unit
                                                                             : (size_t)in_length;
    for (size_t i = 0; i < bytes; i += unit)
    {
        putchar((char)in_buffer[i]);
    }
}

/* Every column bound column-wise (at most 8), rowsets of in_rows rows read
   to the end. */
static void ReadBound(SQLHSTMT in_statement, SQLSMALLINT in_columns, SQLULEN in_rows, int in_wide)
{
    SQLCHAR* buffers[8];
    SQLLEN lengths[8][MAX_ROWSET];
    SQLUSMALLINT status[MAX_ROWSET];
    SQLULEN fetched = 0;
    const SQLSMALLINT columns = (in_columns > 8) ? 8 : in_columns;
    SQLSetStmtAttr(in_statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)in_rows, 0);
    SQLSetStmtAttr(in_statement, SQL_ATTR_ROW_STATUS_PTR, status, 0);
    SQLSetStmtAttr(in_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (SQLSMALLINT column = 0; column < columns; ++column)
    {
        buffers[column] = calloc(in_rows, (size_t)g_piece);
        SQLBindCol(in_statement, (SQLUSMALLINT)(column + 1), in_wide ? SQL_C_WCHAR : SQL_C_CHAR, buffers[column],
                   g_piece, lengths[column]);
    }
    for (int rowsets = 0; rowsets < 1000; ++rowsets)
    {
        /* A rowset of one row in error answers SQL_ERROR, and the rows
           after it are still fetched. */
        const SQLRETURN rc = SQLFetch(in_statement);
        if (!SQL_SUCCEEDED(rc) && ((SQL_ERROR != rc) || (1 != in_rows)))
        {
            PrintCall("F", rc, in_statement);
            break;
        }
        PrintCall("R", rc, in_statement);
        for (SQLULEN row = 0; row < fetched; ++row)
        {
            printf("B\t%u\n", (unsigned)status[row]);
            for (SQLSMALLINT column = 0; column < columns; ++column)
            {
                printf("C\t%u\t", (unsigned)(column + 1));
                if (SQL_ROW_ERROR == status[row])
                {
                    printf("NONE\n");
                }
                else if (SQL_NULL_DATA == lengths[column][row])
                {
                    printf("NULL\n");
                }
                else
                {
                    printf("OK\t");
                    PrintBound(buffers[column] + row * (size_t)g_piece, lengths[column][row], in_wide);
                    printf("\n");
                }
            }
        }
    }
    for (SQLSMALLINT column = 0; column < columns; ++column)
    {
        free(buffers[column]);
    }
}

/* Every row fetched one at a time, each cell read with SQLGetData. */
static void ReadRows(SQLHSTMT in_statement, SQLSMALLINT in_columns, int in_wide)
{
    for (;;)
    {
        const SQLRETURN fetched = SQLFetch(in_statement);
        if (!SQL_SUCCEEDED(fetched))
        {
            PrintCall("F", fetched, in_statement);
            break;
        }
        PrintCall("R", fetched, in_statement);
        for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)in_columns; ++column)
        {
            ReadCell(in_statement, column, in_wide);
        }
    }
}

static void Run(SQLHDBC in_connection, const char* in_text, int in_wide, SQLULEN in_boundRows)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, in_connection, &statement);
    printf("S\t%s\n", in_text);
    const SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)in_text, SQL_NTS);
    PrintCall("X", rc, statement);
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
        if (in_boundRows > 0)
        {
            ReadBound(statement, columns, in_boundRows, in_wide);
        }
        else
        {
            ReadRows(statement, columns, in_wide);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    fflush(stdout);
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s <connection string> <query mode> char|wide|boundN[-wide] [piece] < statements\n",
                argv[0]);
        return 2;
    }
    const int wide = (NULL != strstr(argv[3], "wide"));
    SQLULEN boundRows = 0;
    if (0 == strncmp(argv[3], "bound", 5))
    {
        boundRows = (SQLULEN)atoi(argv[3] + 5);
        if ((boundRows < 1) || (boundRows > MAX_ROWSET))
        {
            fprintf(stderr, "%s: rowsets of 1 to %d rows\n", argv[0], MAX_ROWSET);
            return 2;
        }
    }
    if (argc > 4)
    {
        g_piece = atoi(argv[4]);
        if ((g_piece < 4) || (g_piece > MAX_PIECE))
        {
            fprintf(stderr, "%s: pieces of 4 to %d bytes\n", argv[0], MAX_PIECE);
            return 2;
        }
    }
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
            Run(connection, line, wide, boundRows);
        }
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return (0 == g_failures) ? 0 : 1;
}
