/* Markers under aggregates and under a COALESCE beside one, through the
   driver manager, in the SQL query mode (QueryMode=0) and the default mode
   (2): each statement is prepared, its marker bound as a double, a decimal
   (as text and as SQL_NUMERIC_STRUCT), a text, a wide text, a binary and a
   date, run and read with SQLGetData (as wide text for the wide binding,
   else as text).  Every answer is the bound value converted by the C-to-SQL
   rules and then computed in the type the application bound, or a refusal
   (its SQLSTATE) where the same value written as a literal is refused too.
   Each statement runs in a child process, so that one that ends its process
   is reported and the others still run.  Exit 77 when no node answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_child.h"
#include "odbc_expect.h"

enum
{
    TEXT_MAX = 512,
    BINDINGS = 8
};

typedef enum
{
    B_DOUBLE,
    B_DECIMAL_TEXT,
    B_NUMERIC_STRUCT,
    B_TEXT,
    B_WIDE_TEXT,
    B_BINARY,
    B_DATE,
    /* A double bound as the SQL_INTEGER that SQLDescribeParam reports: the
       C-to-SQL rules cut the fraction (01S07). */
    B_DOUBLE_AS_DESCRIBED
} Binding;

static const char* const BINDING_NAMES[BINDINGS] = {
    "double", "decimal text", "numeric struct", "text", "wide text", "binary", "date", "double as integer"
};

/* A statement and its answer under each binding, in the order of Binding:
   the rows (sorted, joined by ';'), "ERR:" and the SQLSTATE of a refusal. */
typedef struct
{
    const char* sql;
    const char* expected[BINDINGS];
} Case;

#define ALL_ONE { "1", "1", "1", "1", "1", "1", "1", "1" }
#define TYPES_REFUSED "ERR:42000"
/* Text where the statement computes with a number is read as the number it
   writes: "abc" writes none. */
#define NOT_A_NUMBER "ERR:22018"

static const Case CASES[] = {
    { "SELECT COALESCE(1, COUNT(?))", ALL_ONE },
    { "SELECT COALESCE(NULL, COUNT(?))", ALL_ONE },
    { "SELECT COALESCE(COUNT(?), 1)", ALL_ONE },
    /* COALESCE gives its first operand in the type of all of them: a binary
       or date beside the number 1 is refused, as for the literal. */
    { "SELECT COALESCE(1, MAX(?))",
      { "1", "1.00", "1.00", NOT_A_NUMBER, NOT_A_NUMBER, TYPES_REFUSED, TYPES_REFUSED, "1" } },
    { "SELECT COALESCE(1, SUM(?))",
      { "1", "1.00", "1.00", NOT_A_NUMBER, NOT_A_NUMBER, TYPES_REFUSED, TYPES_REFUSED, "1" } },
    /* A date moved by c_int days leaves the calendar (22007 when read), as
       with the date written in. */
    { "SELECT COALESCE(1, COUNT(c_int + ?)) FROM quarn_fixture.all_types",
      { "1", "1", "1", NOT_A_NUMBER, NOT_A_NUMBER, TYPES_REFUSED, "ERR:22007", "1" } },
    { "SELECT COALESCE(id, COUNT(?)) FROM quarn_fixture.all_types GROUP BY id",
      { "1;2;3;4;5", "1;2;3;4;5", "1;2;3;4;5", "1;2;3;4;5", "1;2;3;4;5", "1;2;3;4;5", "1;2;3;4;5",
        "1;2;3;4;5" } },
    { "SELECT MAX(?)", { "1.5", "2.25", "2.25", "abc", "abc", "010203", "2020-01-02", "1" } },
    { "SELECT MIN(?) FROM quarn_fixture.all_types",
      { "1.5", "2.25", "2.25", "abc", "abc", "010203", "2020-01-02", "1" } },
    /* SUM and AVG take no binary or date, as of such a literal; they read
       text as the number it writes. */
    { "SELECT SUM(?)",
      { "1.5", "2.25", "2.25", NOT_A_NUMBER, NOT_A_NUMBER, TYPES_REFUSED, TYPES_REFUSED, "1" } },
    { "SELECT AVG(?) FROM quarn_fixture.all_types",
      { "1.5", "2.2500000000000", "2.2500000000000", NOT_A_NUMBER, NOT_A_NUMBER, TYPES_REFUSED, TYPES_REFUSED,
        "1" } },
    { "SELECT SUM(c_int * ?) FROM quarn_fixture.all_types",
      { "61.5", "92.25", "92.25", NOT_A_NUMBER, NOT_A_NUMBER, TYPES_REFUSED, TYPES_REFUSED, "41" } },
};

typedef struct
{
    SQLDOUBLE real;
    SQLCHAR text[16];
    SQL_NUMERIC_STRUCT numeric;
    SQLWCHAR wide[8];
    unsigned char bytes[3];
    SQL_DATE_STRUCT date;
    SQLLEN length;
} Values;

static SQLRETURN bind_value(SQLHSTMT stmt, Binding binding, Values* values)
{
    memset(values, 0, sizeof(*values));
    switch (binding)
    {
        case B_DOUBLE:
        case B_DOUBLE_AS_DESCRIBED:
            values->real = 1.5;
            values->length = sizeof(values->real);
            return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE,
                                    (B_DOUBLE == binding) ? SQL_DOUBLE : SQL_INTEGER, 15, 0, &values->real, 0,
                                    &values->length);
        case B_DECIMAL_TEXT:
            strcpy((char*)values->text, "2.25");
            values->length = SQL_NTS;
            return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 3, 2, values->text,
                                    sizeof(values->text), &values->length);
        case B_NUMERIC_STRUCT:
            return odbc_bind_numeric_2_25(stmt, 1, &values->numeric, &values->length);
        case B_TEXT:
            strcpy((char*)values->text, "abc");
            values->length = SQL_NTS;
            return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, values->text,
                                    sizeof(values->text), &values->length);
        case B_WIDE_TEXT:
            values->wide[0] = 'a';
            values->wide[1] = 'b';
            values->wide[2] = 'c';
            values->length = 3 * sizeof(SQLWCHAR);
            return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, values->wide,
                                    sizeof(values->wide), &values->length);
        case B_BINARY:
            values->bytes[0] = 1;
            values->bytes[1] = 2;
            values->bytes[2] = 3;
            values->length = 3;
            return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 20, 0, values->bytes,
                                    sizeof(values->bytes), &values->length);
        case B_DATE:
            values->date.year = 2020;
            values->date.month = 1;
            values->date.day = 2;
            values->length = sizeof(values->date);
            return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &values->date,
                                    0, &values->length);
    }
    return SQL_ERROR;
}

/* The first column of a row as narrow text, read as wide text when asked. */
static SQLRETURN read_cell(SQLHSTMT stmt, int wide, char* out_text)
{
    SQLLEN length = 0;
    if (!wide)
    {
        const SQLRETURN rc = SQLGetData(stmt, 1, SQL_C_CHAR, out_text, TEXT_MAX, &length);
        if (SQL_SUCCEEDED(rc) && (SQL_NULL_DATA == length))
        {
            strcpy(out_text, "NULL");
        }
        return rc;
    }
    SQLWCHAR units[TEXT_MAX];
    const SQLRETURN rc = SQLGetData(stmt, 1, SQL_C_WCHAR, units, sizeof(units), &length);
    if (!SQL_SUCCEEDED(rc) || (SQL_NULL_DATA == length))
    {
        strcpy(out_text, SQL_SUCCEEDED(rc) ? "NULL" : "");
        return rc;
    }
    size_t i = 0;
    for (; (i + 1 < TEXT_MAX) && (0 != units[i]); ++i)
    {
        out_text[i] = (units[i] < 0x80) ? (char)units[i] : '?';
    }
    out_text[i] = '\0';
    return rc;
}

static int compare_texts(const void* in_left, const void* in_right)
{
    return strcmp((const char*)in_left, (const char*)in_right);
}

/* The rows of one execution, or the SQLSTATE of the call that failed. */
static void run_binding(SQLHSTMT stmt, Binding binding, char* out_answer)
{
    Values values;
    char state[6];
    char rows[8][TEXT_MAX];
    int count = 0;
    out_answer[0] = '\0';
    if (!SQL_SUCCEEDED(bind_value(stmt, binding, &values)) || !SQL_SUCCEEDED(SQLExecute(stmt)))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        snprintf(out_answer, TEXT_MAX, "ERR:%s", state);
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        return;
    }
    SQLRETURN rc = SQL_SUCCESS;
    while ((count < 8) && SQL_SUCCEEDED(rc = SQLFetch(stmt)))
    {
        if (!SQL_SUCCEEDED(read_cell(stmt, B_WIDE_TEXT == binding, rows[count])))
        {
            rc = SQL_ERROR;
            break;
        }
        ++count;
    }
    if ((SQL_NO_DATA != rc) && (8 != count))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        snprintf(out_answer, TEXT_MAX, "ERR:%s", state);
    }
    else
    {
        qsort(rows, (size_t)count, sizeof(rows[0]), compare_texts);
        for (int i = 0; i < count; ++i)
        {
            strncat(out_answer, rows[i], TEXT_MAX - strlen(out_answer) - 2);
            if (i + 1 < count)
            {
                strcat(out_answer, ";");
            }
        }
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

/* The child: connects, prepares the statement and writes one answer line
   per binding from in_first on to out_fd.  Exit 77 when no node answers. */
static int run_case(const char* connection, int mode, const Case* c, int in_first, int out_fd)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    char text[1024];
    char state[6];
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    snprintf(text, sizeof(text), "%s;QueryMode=%d", connection, mode);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT)))
    {
        odbc_first_state(SQL_HANDLE_DBC, dbc, state);
        fprintf(stderr, "SKIP: no node (%s)\n", state);
        return 77;
    }
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    FILE* out = fdopen(out_fd, "w");
    for (int b = in_first; b < BINDINGS; ++b)
    {
        char answer[TEXT_MAX];
        /* Prepared again for each binding: the first execution is the one
           that takes the bound type. */
        if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)c->sql, SQL_NTS)))
        {
            odbc_first_state(SQL_HANDLE_STMT, stmt, state);
            snprintf(answer, sizeof(answer), "ERR:%s (prepare)", state);
        }
        else
        {
            run_binding(stmt, (Binding)b, answer);
        }
        fprintf(out, "%s\n", answer);
        fflush(out);
    }
    fclose(out);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}

/* Runs one statement in a child, from binding in_first on; a binding it
   did not answer before it ended is a failure, with the way it ended.
   Answers the next binding to run (BINDINGS when done), -1 when no node. */
typedef struct
{
    const char* connection;
    int mode;
    const Case* c;
    int first;
} CaseRun;

static int run_case_child(const void* in_run, int out_fd)
{
    const CaseRun* run = (const CaseRun*)in_run;
    return run_case(run->connection, run->mode, run->c, run->first, out_fd);
}

static int check_bindings(const char* connection, int mode, const Case* c, int in_first)
{
    const CaseRun run = { connection, mode, c, in_first };
    FILE* in = NULL;
    const pid_t child = odbc_fork_child(run_case_child, &run, &in);
    char line[TEXT_MAX + 8];
    int next = in_first;
    while ((next < BINDINGS) && (NULL != fgets(line, sizeof(line), in)))
    {
        line[strcspn(line, "\n")] = '\0';
        EXPECT(0 == strcmp(line, c->expected[next]), "mode %d: %s bound as %s: [%s], expected [%s]", mode, c->sql,
               BINDING_NAMES[next], line, c->expected[next]);
        ++next;
    }
    fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && (77 == WEXITSTATUS(status)))
    {
        return -1;
    }
    if ((next < BINDINGS) || !WIFEXITED(status) || (0 != WEXITSTATUS(status)))
    {
        EXPECT(0, "mode %d: %s bound as %s ended its process (signal %d, exit %d)", mode, c->sql,
               (next < BINDINGS) ? BINDING_NAMES[next] : "-", WIFSIGNALED(status) ? WTERMSIG(status) : 0,
               WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        /* The bindings after the one that ended the process still run. */
        return next + 1;
    }
    return next;
}

/* Every binding of one statement; false when no node answers. */
static int check_case(const char* connection, int mode, const Case* c)
{
    for (int next = 0; next < BINDINGS;)
    {
        next = check_bindings(connection, mode, c, next);
        if (next < 0)
        {
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    const int modes[] = { 0, 2 };
    for (size_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m)
    {
        for (size_t i = 0; i < sizeof(CASES) / sizeof(CASES[0]); ++i)
        {
            if (!check_case(connection, modes[m], &CASES[i]))
            {
                return 77;
            }
        }
    }
    if (0 == g_failures)
    {
        printf("every aggregate over a marker answers its value in the bound type, or the literal's refusal\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
