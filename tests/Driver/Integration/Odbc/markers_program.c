/* A parameter marker in every place the SQL engine takes an expression,
   against the same statement with the value written in as a literal,
   through the driver manager in the SQL query mode (QueryMode=0) and the
   default mode (2).  Each statement of the table below, and each of the
   file named by the second argument (the engine's functions at each
   argument position, CAST and CONVERT to each type, as the engine's own
   check writes them), is run once with the literal (SQLExecDirectW), twice
   as one prepared statement and once by SQLExecDirectW with a marker bound
   with a C type a client binds that value with (an integer, a big integer,
   a double, a decimal as text and as SQL_NUMERIC_STRUCT, text, wide text,
   binary, a date, a timestamp, NULL as text and as an integer), and a
   number sent as text, bound SQL_VARCHAR or SQL_WVARCHAR whatever the
   place, from SQL_C_CHAR, SQL_C_WCHAR and SQL_C_DOUBLE data (as DBD::ODBC's
   defaults, arrow-odbc, odbc2parquet and pyodbc's str send one).  Every
   answer of the marker is the literal's, value for value as the
   application reads them as text (numbers within a relative 1e-12), rows
   in any order unless the statement orders them; a statement that writes
   is compared by the row it wrote.  Where the literal runs and the marker
   cannot, the marker must end with the refusal docs/sql.md lists for that
   place (for a statement of the file: a conversion of its value), the same
   on every execution; a number sent as text where its place's description
   does not hold it ('12345.6789' beside an integer) must be refused 22001
   or 22003; a refusal of both is the same refusal (for a
   statement of the file: any refusal).  Every value read fits its
   column's description (value_fits_description.h); the disagreements
   known are those of marker_known_disagreements.h.

   Each case runs in a worker process that the program forks: a worker that
   dies (a signal, an abort) is reported with the case it was running, and
   a new worker goes on with the next case, so that one crash hides no
   other case.  Exit 77 when no node answers. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include "marker_known_disagreements.h"
#include "value_fits_description.h"

#define FIXTURE "quarn_fixture.all_types"
#define KEYSPACE "quarn_markers"
#define WRITTEN KEYSPACE ".written"

enum
{
    TEXT_MAX = 256,
    MAX_ROWS = 24,
    MAX_COLUMNS = 4,
    MAX_MARKERS = 4,
    STATEMENT_MAX = 1024,
    NO_NODE = 77
};

/* The kinds of value, each with its literal, another literal of its type,
   and the column of quarn_fixture.all_types (and of the written table)
   whose row 1 holds the value. */
typedef enum
{
    K_INTEGER,
    K_DOUBLE,
    K_DECIMAL,
    K_TEXT,
    K_WIDE,
    K_BINARY,
    K_DATE,
    K_STAMP,
    K_NULL,
    K_COUNT
} Kind;

typedef struct
{
    const char* literal;
    const char* other;
    const char* column;
    const char* cql_type;
} KindInfo;

static const KindInfo KINDS[K_COUNT] = {
    [K_INTEGER] = { "42", "7", "c_int", "int" },
    [K_DOUBLE] = { "3.141592653589793E0", "2.5E0", "c_double", "double" },
    [K_DECIMAL] = { "12345.6789", "1.5", "c_decimal", "decimal" },
    [K_TEXT] = { "'varchar text'", "'abc'", "c_varchar", "varchar" },
    [K_WIDE] = { "'Gr\xc3\xbc\xc3\x9f" "e, \xe4\xb8\x96\xe7\x95\x8c'", "'abc'", "c_text", "text" },
    [K_BINARY] = { "0xcafebabe", "0x00", "c_blob", "blob" },
    [K_DATE] = { "{d '2024-02-29'}", "{d '2000-01-01'}", "c_date", "date" },
    [K_STAMP] = { "{ts '2024-02-29 13:45:30.123'}", "{ts '2000-01-01 00:00:00'}", "c_timestamp", "timestamp" },
    /* A NULL beside the integers; the written table has no column of its own for it. */
    [K_NULL] = { "NULL", "7", "c_int", NULL },
};

#define BIT(k) (1u << (k))
#define ANY ((1u << K_COUNT) - 1u)
/* A NULL, bound as an integer or as text, stands in every place too. */
#define NUMBERS (BIT(K_INTEGER) | BIT(K_DOUBLE) | BIT(K_DECIMAL) | BIT(K_NULL))
#define TEXTS (BIT(K_TEXT) | BIT(K_WIDE) | BIT(K_NULL))
#define DATES (BIT(K_DATE) | BIT(K_STAMP) | BIT(K_NULL))

/* How a client types the value: as it binds it, or as SQLDescribeParam
   describes the prepared marker, the value sent as text (PHP odbc,
   PDO_ODBC, DBD::ODBC) or as a double (node's odbc package). */
typedef enum
{
    WAY_BOUND,
    WAY_DESCRIBED_TEXT,
    WAY_DESCRIBED_DOUBLE,
    /* The number's text (DESCRIBED_TEXTS) bound with the binding's own SQL
       character type, whatever the marker is described as. */
    WAY_NUMBER_AS_TEXT
} Way;

/* A binding of the value: the C type and the SQL type a client gives it. */
typedef struct
{
    const char* name;
    const char* short_name; /* the name the known disagreements use */
    Kind kind;
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    SQLULEN size;
    SQLSMALLINT digits;
    Way way;
} Binding;

static const Binding BINDINGS[] = {
    { "SQL_C_SLONG as INTEGER", "integer", K_INTEGER, SQL_C_SLONG, SQL_INTEGER, 10, 0, WAY_BOUND },
    { "SQL_C_SBIGINT as BIGINT", "bigint", K_INTEGER, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, WAY_BOUND },
    { "SQL_C_DOUBLE as DOUBLE", "double", K_DOUBLE, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, WAY_BOUND },
    { "SQL_C_CHAR as DECIMAL(9,4)", "decimal-text", K_DECIMAL, SQL_C_CHAR, SQL_DECIMAL, 9, 4, WAY_BOUND },
    { "SQL_C_NUMERIC as NUMERIC(9,4)", "decimal-numeric", K_DECIMAL, SQL_C_NUMERIC, SQL_NUMERIC, 9, 4, WAY_BOUND },
    { "SQL_C_CHAR as VARCHAR(40)", "text", K_TEXT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, WAY_BOUND },
    { "SQL_C_WCHAR as WVARCHAR(40)", "wide", K_WIDE, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, WAY_BOUND },
    { "SQL_C_BINARY as VARBINARY(40)", "binary", K_BINARY, SQL_C_BINARY, SQL_VARBINARY, 40, 0, WAY_BOUND },
    { "SQL_C_TYPE_DATE as TYPE_DATE", "date", K_DATE, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, WAY_BOUND },
    { "SQL_C_TYPE_TIMESTAMP as TYPE_TIMESTAMP(23,3)", "timestamp", K_STAMP, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
      23, 3, WAY_BOUND },
    { "NULL as SQL_C_CHAR VARCHAR(40)", "null-text", K_NULL, SQL_C_CHAR, SQL_VARCHAR, 40, 0, WAY_BOUND },
    { "NULL as SQL_C_SLONG INTEGER", "null-integer", K_NULL, SQL_C_SLONG, SQL_INTEGER, 10, 0, WAY_BOUND },
    { "SQL_C_CHAR as described (integer)", "described-integer", K_INTEGER, SQL_C_CHAR, 0, 0, 0, WAY_DESCRIBED_TEXT },
    { "SQL_C_CHAR as described (double)", "described-double", K_DOUBLE, SQL_C_CHAR, 0, 0, 0, WAY_DESCRIBED_TEXT },
    { "SQL_C_CHAR as described (decimal)", "described-decimal", K_DECIMAL, SQL_C_CHAR, 0, 0, 0, WAY_DESCRIBED_TEXT },
    { "SQL_C_CHAR as described (text)", "described-text", K_TEXT, SQL_C_CHAR, 0, 0, 0, WAY_DESCRIBED_TEXT },
    { "SQL_C_CHAR as described (date)", "described-date", K_DATE, SQL_C_CHAR, 0, 0, 0, WAY_DESCRIBED_TEXT },
    { "SQL_C_CHAR as described (timestamp)", "described-timestamp", K_STAMP, SQL_C_CHAR, 0, 0, 0,
      WAY_DESCRIBED_TEXT },
    { "SQL_C_DOUBLE as described (integer)", "node-integer", K_INTEGER, SQL_C_DOUBLE, 0, 0, 0, WAY_DESCRIBED_DOUBLE },
    { "SQL_C_DOUBLE as described (double)", "node-double", K_DOUBLE, SQL_C_DOUBLE, 0, 0, 0, WAY_DESCRIBED_DOUBLE },
    { "SQL_C_DOUBLE as described (decimal)", "node-decimal", K_DECIMAL, SQL_C_DOUBLE, 0, 0, 0,
      WAY_DESCRIBED_DOUBLE },
    { "SQL_C_CHAR as VARCHAR(40) (decimal)", "varchar-decimal", K_DECIMAL, SQL_C_CHAR, SQL_VARCHAR, 40, 0,
      WAY_NUMBER_AS_TEXT },
    { "SQL_C_WCHAR as WVARCHAR(40) (decimal)", "wvarchar-decimal", K_DECIMAL, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0,
      WAY_NUMBER_AS_TEXT },
    { "SQL_C_CHAR as VARCHAR(40) (integer)", "varchar-integer", K_INTEGER, SQL_C_CHAR, SQL_VARCHAR, 40, 0,
      WAY_NUMBER_AS_TEXT },
    /* A decimal a double holds in its 15 digits as text: the text of a C
       double is the one of those digits. */
    { "SQL_C_DOUBLE as VARCHAR(40) (decimal)", "double-varchar", K_DECIMAL, SQL_C_DOUBLE, SQL_VARCHAR, 40, 0,
      WAY_NUMBER_AS_TEXT },
};

/* The value of each kind as a client that describes the marker sends it as text. */
static const char* const DESCRIBED_TEXTS[K_COUNT] = {
    [K_INTEGER] = "42",
    [K_DOUBLE] = "3.141592653589793",
    [K_DECIMAL] = "12345.6789",
    [K_TEXT] = "varchar text",
    [K_DATE] = "2024-02-29",
    [K_STAMP] = "2024-02-29 13:45:30.123",
};

/* What SQLDescribeParam gives a marker. */
typedef struct
{
    SQLSMALLINT type;
    SQLULEN size;
    SQLSMALLINT digits;
} Description;

enum
{
    BINDING_COUNT = sizeof(BINDINGS) / sizeof(BINDINGS[0])
};

/* A statement with the value's places: '@' is the value (the literal, or
   a marker), '$' the other literal of its type, '#' the value's column,
   '&' the written table and '~' the key of the row a case writes.  A
   statement that writes has a read that shows what it wrote, and may need
   a row first. */
typedef struct
{
    const char* place;
    unsigned kinds;
    const char* text;
    int ordered;
    const char* first; /* run before, with the literal and the marker alike */
    const char* read;  /* the answer of a statement that writes */
    int generated;     /* made from the engine's tables, judged as they are */
    int forms_only;    /* a clock read: its values differ from run to run */
} Template;

/* The rows of the fixture whose dates and timestamps the driver holds
   (rows 2 and 3 hold years past 9999 and before 1). */
#define ROWS "id IN (1, 4, 5)"

static const Template OWN_TEMPLATES[] = {
    { "select list", ANY, "SELECT @", 0, NULL, NULL, 0, 0 },
    { "select list over a table", ANY, "SELECT id, @ FROM " FIXTURE " WHERE id IN (1, 2)", 0, NULL, NULL, 0, 0 },
    { "comparison in WHERE", ANY, "SELECT id FROM " FIXTURE " WHERE " ROWS " AND # = @", 0, NULL, NULL, 0, 0 },
    { "IN list", ANY, "SELECT id FROM " FIXTURE " WHERE " ROWS " AND # IN ($, @)", 0, NULL, NULL, 0, 0 },
    { "comparison in the select list", ANY,
      "SELECT id, CASE WHEN # = @ THEN 1 ELSE 0 END FROM " FIXTURE " WHERE " ROWS, 0, NULL, NULL, 0, 0 },
    { "CAST argument", ANY, "SELECT CAST(@ AS VARCHAR(80))", 0, NULL, NULL, 0, 0 },
    { "arithmetic", NUMBERS, "SELECT @ + 1, @ * 2, c_int - @ FROM " FIXTURE " WHERE id = 1", 0, NULL, NULL, 0, 0 },
    { "function argument", NUMBERS, "SELECT ABS(@), {fn ROUND(@, 1)}", 0, NULL, NULL, 0, 0 },
    { "function argument", TEXTS, "SELECT UCASE(@), LENGTH(@), CONCAT(@, $)", 0, NULL, NULL, 0, 0 },
    { "function argument", DATES, "SELECT {fn YEAR(@)}, {fn DAYOFMONTH(@)}", 0, NULL, NULL, 0, 0 },
    { "MAX argument", ANY, "SELECT MAX(@)", 0, NULL, NULL, 0, 0 },
    { "MIN argument over a table", ANY, "SELECT MIN(@) FROM " FIXTURE, 0, NULL, NULL, 0, 0 },
    { "COUNT argument", ANY, "SELECT COUNT(@) FROM " FIXTURE, 0, NULL, NULL, 0, 0 },
    /* Not with NULL: SUM and AVG of the NULL keyword are refused (4234) as
       of a text operand, where a NULL marker answers NULL. */
    { "SUM argument", NUMBERS & ~BIT(K_NULL), "SELECT SUM(@)", 0, NULL, NULL, 0, 0 },
    { "AVG argument over a table", NUMBERS & ~BIT(K_NULL), "SELECT AVG(@) FROM " FIXTURE, 0, NULL, NULL, 0, 0 },
    { "SUM of a product", NUMBERS, "SELECT SUM(c_int * @) FROM " FIXTURE " WHERE id IN (1, 4)", 0, NULL, NULL, 0, 0 },
    { "COALESCE first", ANY, "SELECT COALESCE(@, $)", 0, NULL, NULL, 0, 0 },
    { "COALESCE after NULL", ANY, "SELECT COALESCE(NULL, @)", 0, NULL, NULL, 0, 0 },
    /* A sign, or two, before the marker: its type comes from the other values as a bare marker's does. */
    { "negated COALESCE first", NUMBERS, "SELECT COALESCE(-@, $), COALESCE(- -@, $)", 0, NULL, NULL, 0, 0 },
    { "negated CASE result", NUMBERS,
      "SELECT id, CASE WHEN id = 1 THEN -@ ELSE $ END, CASE id WHEN 2 THEN $ ELSE -@ END FROM " FIXTURE, 0, NULL, NULL,
      0, 0 },
    { "negated COALESCE in WHERE", NUMBERS, "SELECT id FROM " FIXTURE " WHERE COALESCE(-@, c_int) < c_int", 0, NULL,
      NULL, 0, 0 },
    { "COALESCE with a column", ANY, "SELECT id, COALESCE(#, @) FROM " FIXTURE " WHERE " ROWS, 0, NULL, NULL, 0, 0 },
    { "COALESCE beside an aggregate", ANY, "SELECT COALESCE(MAX(#), @) FROM " FIXTURE " WHERE " ROWS, 0, NULL,
      NULL, 0, 0 },
    { "COALESCE over an aggregate of the value", ANY, "SELECT COALESCE(COUNT(@), 0)", 0, NULL, NULL, 0, 0 },
    { "CASE result", ANY, "SELECT id, CASE WHEN id = 1 THEN @ ELSE $ END FROM " FIXTURE, 0, NULL, NULL, 0, 0 },
    { "CASE operand", ANY, "SELECT CASE @ WHEN $ THEN 0 WHEN @ THEN 1 ELSE 2 END", 0, NULL, NULL, 0, 0 },
    { "NULLIF", ANY, "SELECT NULLIF(@, $), NULLIF(@, @)", 0, NULL, NULL, 0, 0 },
    { "UNION ALL second arm", ANY, "SELECT $ UNION ALL SELECT @", 0, NULL, NULL, 0, 0 },
    { "UNION first arm", ANY, "SELECT @ UNION SELECT $", 0, NULL, NULL, 0, 0 },
    { "UNION ALL beside a column", ANY, "SELECT # FROM " FIXTURE " WHERE id = 1 UNION ALL SELECT @", 0, NULL, NULL, 0, 0 },
    { "GROUP BY", ANY,
      "SELECT COALESCE(#, @), COUNT(*) FROM " FIXTURE " WHERE " ROWS " GROUP BY COALESCE(#, @)", 0, NULL, NULL, 0, 0 },
    { "HAVING", ANY,
      "SELECT #, COUNT(*) FROM " FIXTURE " WHERE " ROWS " GROUP BY # HAVING # = @ OR COUNT(*) > 100", 0, NULL,
      NULL, 0, 0 },
    { "HAVING over an aggregate", ANY, "SELECT COUNT(*) FROM " FIXTURE " WHERE " ROWS " HAVING MAX(#) = @", 0,
      NULL, NULL, 0, 0 },
    { "ORDER BY", ANY, "SELECT id FROM " FIXTURE " WHERE " ROWS " ORDER BY CASE WHEN # = @ THEN 0 ELSE 1 END, id", 1,
      NULL, NULL, 0, 0 },
    { "ORDER BY COALESCE", ANY, "SELECT id, # FROM " FIXTURE " WHERE " ROWS " ORDER BY COALESCE(#, @), id", 1, NULL,
      NULL, 0, 0 },
    { "scalar sub-query", ANY, "SELECT (SELECT @)", 0, NULL, NULL, 0, 0 },
    { "sub-query in WHERE", ANY, "SELECT id FROM " FIXTURE " WHERE " ROWS " AND # = (SELECT @)", 0, NULL, NULL, 0, 0 },
    { "IN sub-query", ANY,
      "SELECT id FROM " FIXTURE " WHERE id IN (SELECT id FROM " FIXTURE " WHERE " ROWS " AND # = @)", 0, NULL,
      NULL, 0, 0 },
    { "EXISTS sub-query", ANY,
      "SELECT a.id FROM " FIXTURE " a WHERE EXISTS (SELECT 1 FROM " FIXTURE " b WHERE b.id = 1 AND b.# = @)", 0,
      NULL, NULL, 0, 0 },
    { "INSERT values", ANY, "INSERT INTO & (id, #) VALUES (~, @)", 0, NULL, "SELECT # FROM & WHERE id = ~", 0, 0 },
    { "INSERT values expression", ANY, "INSERT INTO & (id, #) VALUES (~, COALESCE(@, $))", 0, NULL,
      "SELECT # FROM & WHERE id = ~", 0, 0 },
    { "INSERT SELECT", ANY, "INSERT INTO & (id, #) SELECT ~, @", 0, NULL, "SELECT # FROM & WHERE id = ~", 0, 0 },
    { "SET clause", ANY, "UPDATE & SET # = @ WHERE id = ~", 0, "INSERT INTO & (id) VALUES (~)",
      "SELECT # FROM & WHERE id = ~", 0, 0 },
    { "SET clause CASE", ANY, "UPDATE & SET # = CASE WHEN id = ~ THEN @ ELSE $ END WHERE id = ~", 0,
      "INSERT INTO & (id) VALUES (~)", "SELECT # FROM & WHERE id = ~", 0, 0 },
    /* Arithmetic beside each kind of number, in reads and in the values
       the writes store. */
    { "arithmetic beside a decimal", NUMBERS,
      "SELECT 2.5 + @, @ - 2.5, c_decimal * @, @ + c_double FROM " FIXTURE " WHERE id = 1", 0, NULL, NULL, 0, 0 },
    { "arithmetic in WHERE", NUMBERS, "SELECT id FROM " FIXTURE " WHERE " ROWS " AND # + @ > $", 0, NULL, NULL, 0, 0 },
    { "SET clause arithmetic", NUMBERS & ~BIT(K_NULL), "UPDATE & SET # = # + @ WHERE id = ~", 0,
      "INSERT INTO & (id, #) VALUES (~, $)", "SELECT # FROM & WHERE id = ~", 0, 0 },
    /* Read as text: the column's description has the scale of a decimal
       column, and 2.5 plus a double has more fraction digits. */
    { "SET clause beside a decimal", NUMBERS & ~BIT(K_NULL), "UPDATE & SET c_decimal = 2.5 + @ WHERE id = ~", 0,
      "INSERT INTO & (id) VALUES (~)", "SELECT CAST(c_decimal AS VARCHAR(80)) FROM & WHERE id = ~", 0, 0 },
    { "INSERT values arithmetic", NUMBERS & ~BIT(K_NULL), "INSERT INTO & (id, #) VALUES (~, $ + @)", 0, NULL,
      "SELECT # FROM & WHERE id = ~", 0, 0 },
};

/* The program's own statements, then those of the file written by the
   engine's check over its function table, CAST and CONVERT (each line a
   place, a tab and a statement whose '@' is the value), which run with
   every binding ("place<TAB>statement<TAB>values"; "forms" for a clock
   read, of which only the refusals and descriptions are compared). */
static Template* TEMPLATES = NULL;
static int TEMPLATE_COUNT = 0;

static int load_templates(const char* path)
{
    const int own = (int)(sizeof(OWN_TEMPLATES) / sizeof(OWN_TEMPLATES[0]));
    int room = own + 64;
    TEMPLATES = calloc((size_t)room, sizeof(Template));
    memcpy(TEMPLATES, OWN_TEMPLATES, sizeof(OWN_TEMPLATES));
    TEMPLATE_COUNT = own;
    if (NULL == path)
    {
        return 1;
    }
    FILE* in = fopen(path, "r");
    if (NULL == in)
    {
        fprintf(stderr, "FAIL: no statements in %s\n", path);
        return 0;
    }
    char line[STATEMENT_MAX];
    while (NULL != fgets(line, sizeof(line), in))
    {
        char* tab = strchr(line, '\t');
        char* end = strchr(line, '\n');
        if ((NULL == tab) || (NULL == end))
        {
            continue;
        }
        *tab = '\0';
        *end = '\0';
        char* kind = strchr(tab + 1, '\t');
        if (NULL != kind)
        {
            *kind++ = '\0';
        }
        if (TEMPLATE_COUNT == room)
        {
            room *= 2;
            TEMPLATES = realloc(TEMPLATES, (size_t)room * sizeof(Template));
        }
        Template* t = &TEMPLATES[TEMPLATE_COUNT++];
        memset(t, 0, sizeof(*t));
        t->place = strdup(line);
        t->kinds = ANY;
        t->text = strdup(tab + 1);
        t->generated = 1;
        t->forms_only = (NULL != kind) && (0 == strcmp(kind, "forms"));
    }
    fclose(in);
    return TEMPLATE_COUNT > own;
}

/* What the marker may answer instead of the literal's value, and
   docs/sql.md says so: the place, the kinds it holds for, the SQLSTATE and
   the native code.  A marker in a sort or grouping key is refused when the
   statement is prepared, whatever the literal does there. */
typedef struct
{
    const char* place;
    unsigned kinds;
    const char* state;
    SQLINTEGER native;
} Refusal;

static const Refusal REFUSALS[] = {
    { "GROUP BY", ANY, "42000", 4110 },
    { "ORDER BY", ANY, "42000", 4110 },
    { "ORDER BY COALESCE", ANY, "42000", 4110 },
};

/* One case: a statement, a binding, a mode. */
typedef struct
{
    int template_index;
    int binding_index;
    int mode;
} Case;

static int count_cases(Case* out)
{
    int count = 0;
    for (int mode = 0; mode <= 2; mode += 2)
    {
        for (int t = 0; t < TEMPLATE_COUNT; ++t)
        {
            for (int b = 0; b < BINDING_COUNT; ++b)
            {
                if (0 == (TEMPLATES[t].kinds & BIT(BINDINGS[b].kind)))
                {
                    continue;
                }
                /* A CAST or CONVERT converts text by its own rules (it cuts a
                   text where a number cut fails): its operand bound as text
                   is text, not the number it spells. */
                if ((WAY_NUMBER_AS_TEXT == BINDINGS[b].way) && TEMPLATES[t].generated &&
                    ((0 == strncmp(TEMPLATES[t].place, "CAST to", 7)) ||
                     (0 == strncmp(TEMPLATES[t].place, "CONVERT to", 10))))
                {
                    continue;
                }
                if (NULL != out)
                {
                    out[count].template_index = t;
                    out[count].binding_index = b;
                    out[count].mode = mode;
                }
                ++count;
            }
        }
    }
    return count;
}

/* ---- the answer of a statement ---- */

typedef struct
{
    int failed;
    char state[6];
    SQLINTEGER native;
    char message[TEXT_MAX];
    int rows;
    int columns;
    char cells[MAX_ROWS][MAX_COLUMNS][TEXT_MAX];
    int more; /* rows past MAX_ROWS */
    char misfit[TEXT_MAX]; /* the first value that does not fit its column's description */
} Answer;

static void read_failure(SQLSMALLINT kind, SQLHANDLE handle, Answer* out)
{
    SQLSMALLINT length = 0;
    out->failed = 1;
    out->state[0] = '\0';
    out->native = 0;
    out->message[0] = '\0';
    SQLGetDiagRec(kind, handle, 1, (SQLCHAR*)out->state, &out->native, (SQLCHAR*)out->message,
                  sizeof(out->message), &length);
}

/* UTF-8 to the UTF-16 of SQLWCHAR; at most `room` units with the terminator. */
static SQLLEN widen(const char* text, SQLWCHAR* out, size_t room)
{
    const unsigned char* p = (const unsigned char*)text;
    size_t n = 0;
    while ((*p != '\0') && (n + 3 < room))
    {
        uint32_t c = *p++;
        int follow = (c >= 0xf0) ? 3 : (c >= 0xe0) ? 2 : (c >= 0xc0) ? 1 : 0;
        if (follow > 0)
        {
            c &= (0x3fu >> follow);
        }
        for (; (follow > 0) && (*p != '\0'); --follow)
        {
            c = (c << 6) | (*p++ & 0x3fu);
        }
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out[n++] = (SQLWCHAR)(0xd800 + (c >> 10));
            out[n++] = (SQLWCHAR)(0xdc00 + (c & 0x3ff));
        }
        else
        {
            out[n++] = (SQLWCHAR)c;
        }
    }
    out[n] = 0;
    return (SQLLEN)n;
}

/* Every row of the statement's result, each value as text; a statement
   without a result has none. */
static void read_rows(SQLHSTMT stmt, Answer* out)
{
    SQLSMALLINT columns = 0;
    out->rows = 0;
    out->columns = 0;
    out->more = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) || (0 == columns))
    {
        return;
    }
    out->columns = (columns < MAX_COLUMNS) ? columns : MAX_COLUMNS;
    out->misfit[0] = '\0';
    SQLSMALLINT types[MAX_COLUMNS];
    SQLULEN sizes[MAX_COLUMNS];
    SQLSMALLINT digits[MAX_COLUMNS];
    SQLLEN unsigned_flags[MAX_COLUMNS];
    for (int c = 0; c < out->columns; ++c)
    {
        SQLSMALLINT name_length = 0;
        SQLSMALLINT nullable = 0;
        types[c] = 0;
        sizes[c] = 0;
        digits[c] = 0;
        unsigned_flags[c] = SQL_FALSE;
        SQLDescribeCol(stmt, (SQLUSMALLINT)(c + 1), NULL, 0, &name_length, &types[c], &sizes[c], &digits[c],
                       &nullable);
        SQLColAttribute(stmt, (SQLUSMALLINT)(c + 1), SQL_DESC_UNSIGNED, NULL, 0, NULL, &unsigned_flags[c]);
    }
    for (;;)
    {
        SQLRETURN rc = SQLFetch(stmt);
        if (SQL_NO_DATA == rc)
        {
            return;
        }
        if (!SQL_SUCCEEDED(rc))
        {
            read_failure(SQL_HANDLE_STMT, stmt, out);
            return;
        }
        if (out->rows == MAX_ROWS)
        {
            ++out->more;
            continue;
        }
        for (int c = 0; c < out->columns; ++c)
        {
            char* cell = out->cells[out->rows][c];
            SQLLEN indicator = 0;
            rc = SQLGetData(stmt, (SQLUSMALLINT)(c + 1), SQL_C_CHAR, cell, TEXT_MAX, &indicator);
            if (!SQL_SUCCEEDED(rc))
            {
                read_failure(SQL_HANDLE_STMT, stmt, out);
                return;
            }
            if (SQL_NULL_DATA == indicator)
            {
                strcpy(cell, "NULL");
                continue;
            }
            const char* misfit =
                quarn_value_misfit(types[c], sizes[c], digits[c], SQL_TRUE == unsigned_flags[c], cell);
            if ((NULL != misfit) && ('\0' == out->misfit[0]))
            {
                snprintf(out->misfit, sizeof(out->misfit), "column %d '%.60s' described type %d size %lu digits %d: %s",
                         c + 1, cell, (int)types[c], (unsigned long)sizes[c], (int)digits[c], misfit);
            }
        }
        ++out->rows;
    }
}

/* ---- rendering ---- */

/* The statement of the case with the value as `value` (a literal or "?"),
   the row key `key`; the count of values in *markers. */
static void render(const char* text, Kind kind, const char* value, int key, char* out, int* markers)
{
    size_t n = 0;
    *markers = 0;
    for (const char* p = text; (*p != '\0') && (n + 200 < STATEMENT_MAX); ++p)
    {
        const char* piece = NULL;
        char number[16];
        switch (*p)
        {
            case '@':
                piece = value;
                ++*markers;
                break;
            case '$':
                piece = KINDS[kind].other;
                break;
            case '#':
                piece = KINDS[kind].column;
                break;
            case '&':
                piece = WRITTEN;
                break;
            case '~':
                snprintf(number, sizeof(number), "%d", key);
                piece = number;
                break;
            default:
                out[n++] = *p;
                continue;
        }
        const size_t length = strlen(piece);
        memcpy(out + n, piece, length);
        n += length;
    }
    out[n] = '\0';
}

/* ---- the values bound ---- */

typedef union
{
    char text[TEXT_MAX];
    SQLWCHAR wide[TEXT_MAX];
    unsigned char bytes[TEXT_MAX];
    SQL_NUMERIC_STRUCT numeric;
    SQL_DATE_STRUCT date;
    SQL_TIMESTAMP_STRUCT stamp;
    SQLDOUBLE real64;
    SQLINTEGER int32;
    SQLBIGINT int64;
} Value;

/* The binding's value, the one of the kind's literal; its length. */
static SQLLEN bound_value(const Binding* b, Value* out)
{
    memset(out, 0, sizeof(*out));
    if (K_NULL == b->kind)
    {
        return SQL_NULL_DATA;
    }
    if (WAY_DESCRIBED_TEXT == b->way)
    {
        strcpy(out->text, DESCRIBED_TEXTS[b->kind]);
        return SQL_NTS;
    }
    if ((WAY_DESCRIBED_DOUBLE == b->way) || ((WAY_NUMBER_AS_TEXT == b->way) && (SQL_C_DOUBLE == b->c_type)))
    {
        out->real64 = strtod(DESCRIBED_TEXTS[b->kind], NULL);
        return sizeof(SQLDOUBLE);
    }
    if ((WAY_NUMBER_AS_TEXT == b->way) && (SQL_C_WCHAR == b->c_type))
    {
        return widen(DESCRIBED_TEXTS[b->kind], out->wide, TEXT_MAX) * (SQLLEN)sizeof(SQLWCHAR);
    }
    if (WAY_NUMBER_AS_TEXT == b->way)
    {
        strcpy(out->text, DESCRIBED_TEXTS[b->kind]);
        return SQL_NTS;
    }
    switch (b->c_type)
    {
        case SQL_C_SLONG:
            out->int32 = 42;
            return sizeof(SQLINTEGER);
        case SQL_C_SBIGINT:
            out->int64 = 42;
            return sizeof(SQLBIGINT);
        case SQL_C_DOUBLE:
            out->real64 = 3.141592653589793;
            return sizeof(SQLDOUBLE);
        case SQL_C_NUMERIC:
        {
            /* 123456789 with scale 4, little-endian. */
            uint32_t digits = 123456789u;
            out->numeric.precision = 9;
            out->numeric.scale = 4;
            out->numeric.sign = 1;
            for (int i = 0; i < 4; ++i)
            {
                out->numeric.val[i] = (SQLCHAR)(digits >> (8 * i));
            }
            return sizeof(SQL_NUMERIC_STRUCT);
        }
        case SQL_C_CHAR:
            strcpy(out->text, (K_DECIMAL == b->kind) ? "12345.6789" : "varchar text");
            return SQL_NTS;
        case SQL_C_WCHAR:
            return widen("Gr\xc3\xbc\xc3\x9f" "e, \xe4\xb8\x96\xe7\x95\x8c", out->wide, TEXT_MAX) *
                   (SQLLEN)sizeof(SQLWCHAR);
        case SQL_C_BINARY:
            memcpy(out->bytes, "\xca\xfe\xba\xbe", 4);
            return 4;
        case SQL_C_TYPE_DATE:
            out->date.year = 2024;
            out->date.month = 2;
            out->date.day = 29;
            return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TYPE_TIMESTAMP:
            out->stamp.year = 2024;
            out->stamp.month = 2;
            out->stamp.day = 29;
            out->stamp.hour = 13;
            out->stamp.minute = 45;
            out->stamp.second = 30;
            out->stamp.fraction = 123000000;
            return sizeof(SQL_TIMESTAMP_STRUCT);
        default:
            return 0;
    }
}

/* Binds each marker to the value; SQL_C_NUMERIC takes its precision and
   scale from the descriptor, as applications set them. */
/* The descriptions of the prepared statement's markers, as a client that
   binds them so asks for them (-1 when there are none: the text was refused). */
static Description DESCRIBED[MAX_MARKERS];
static int DESCRIBED_COUNT = -1;

static int describe_markers(SQLHSTMT stmt, int markers, Answer* out)
{
    for (int m = 0; m < markers; ++m)
    {
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeParam(stmt, (SQLUSMALLINT)(m + 1), &DESCRIBED[m].type, &DESCRIBED[m].size,
                                            &DESCRIBED[m].digits, &nullable)))
        {
            read_failure(SQL_HANDLE_STMT, stmt, out);
            return 0;
        }
    }
    DESCRIBED_COUNT = markers;
    return 1;
}

static int bind_markers(SQLHSTMT stmt, const Binding* b, int markers, Value* value, SQLLEN* lengths, Answer* out)
{
    for (int m = 0; m < markers; ++m)
    {
        const int described =
            ((WAY_DESCRIBED_TEXT == b->way) || (WAY_DESCRIBED_DOUBLE == b->way)) && (m < DESCRIBED_COUNT);
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, (SQLUSMALLINT)(m + 1), SQL_PARAM_INPUT, b->c_type,
                                            described ? DESCRIBED[m].type : b->sql_type,
                                            described ? DESCRIBED[m].size : b->size,
                                            described ? DESCRIBED[m].digits : b->digits, value, sizeof(*value),
                                            &lengths[m])))
        {
            read_failure(SQL_HANDLE_STMT, stmt, out);
            return 0;
        }
        if (SQL_C_NUMERIC == b->c_type)
        {
            SQLHDESC apd = SQL_NULL_HDESC;
            SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
            SQLSetDescField(apd, (SQLSMALLINT)(m + 1), SQL_DESC_PRECISION, (SQLPOINTER)9, 0);
            SQLSetDescField(apd, (SQLSMALLINT)(m + 1), SQL_DESC_SCALE, (SQLPOINTER)4, 0);
            SQLSetDescField(apd, (SQLSMALLINT)(m + 1), SQL_DESC_DATA_PTR, value, 0);
        }
    }
    return 1;
}

/* ---- running a case ---- */

static int run_direct(SQLHDBC dbc, const char* text, Answer* out)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLWCHAR wide[STATEMENT_MAX];
    memset(out, 0, sizeof(*out));
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    widen(text, wide, STATEMENT_MAX);
    if (SQL_SUCCEEDED(SQLExecDirectW(stmt, wide, SQL_NTS)))
    {
        read_rows(stmt, out);
    }
    else
    {
        read_failure(SQL_HANDLE_STMT, stmt, out);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return !out->failed;
}

/* Runs the statement of the case with the value `side` stands for: the
   literal (side 0), or a marker prepared once and executed twice (into
   answers[1] and answers[2]) and bound on a statement of its own and run
   by SQLExecDirect (answers[3]).  A statement that writes answers with its
   read. */
static void run_side(SQLHDBC dbc, const Case* c, int side, int key, Answer* answers)
{
    const Template* t = &TEMPLATES[c->template_index];
    const Binding* b = &BINDINGS[c->binding_index];
    char text[STATEMENT_MAX];
    int markers = 0;
    Answer scratch;
    if (NULL != t->first)
    {
        render(t->first, b->kind, "", key, text, &markers);
        run_direct(dbc, text, &scratch);
    }
    if (0 == side)
    {
        render(t->text, b->kind, KINDS[b->kind].literal, key, text, &markers);
        run_direct(dbc, text, &answers[0]);
    }
    else
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLWCHAR wide[STATEMENT_MAX];
        Value value;
        SQLLEN lengths[MAX_MARKERS];
        render(t->text, b->kind, "?", key, text, &markers);
        const SQLLEN length = bound_value(b, &value);
        for (int m = 0; m < MAX_MARKERS; ++m)
        {
            lengths[m] = length;
        }
        memset(&answers[1], 0, 3 * sizeof(Answer));
        DESCRIBED_COUNT = -1;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        widen(text, wide, STATEMENT_MAX);
        if (!SQL_SUCCEEDED(SQLPrepareW(stmt, wide, SQL_NTS)))
        {
            read_failure(SQL_HANDLE_STMT, stmt, &answers[1]);
            answers[2] = answers[1];
        }
        else if (((WAY_BOUND == b->way) || describe_markers(stmt, markers, &answers[1])) &&
                 bind_markers(stmt, b, markers, &value, lengths, &answers[1]))
        {
            for (int run = 1; run <= 2; ++run)
            {
                /* Each execution writes from the same row (SET # = # + @ adds once). */
                if ((2 == run) && (NULL != t->first))
                {
                    render(t->first, b->kind, "", key, text, &markers);
                    run_direct(dbc, text, &scratch);
                }
                if (SQL_SUCCEEDED(SQLExecute(stmt)))
                {
                    read_rows(stmt, &answers[run]);
                }
                else
                {
                    read_failure(SQL_HANDLE_STMT, stmt, &answers[run]);
                }
                SQLFreeStmt(stmt, SQL_CLOSE);
                if ((NULL != t->read) && !answers[run].failed)
                {
                    render(t->read, b->kind, "", key, text, &markers);
                    run_direct(dbc, text, &answers[run]);
                }
            }
        }
        else
        {
            answers[2] = answers[1];
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if ((WAY_BOUND != b->way) && (DESCRIBED_COUNT < 0))
        {
            /* A client that describes has nothing to bind when the text is refused. */
            answers[3] = answers[1];
            return;
        }
        if (NULL != t->first)
        {
            render(t->first, b->kind, "", key + 2, text, &markers);
            run_direct(dbc, text, &scratch);
        }
        render(t->text, b->kind, "?", key + 2, text, &markers);
        widen(text, wide, STATEMENT_MAX);
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        if (bind_markers(stmt, b, markers, &value, lengths, &answers[3]))
        {
            if (SQL_SUCCEEDED(SQLExecDirectW(stmt, wide, SQL_NTS)))
            {
                read_rows(stmt, &answers[3]);
            }
            else
            {
                read_failure(SQL_HANDLE_STMT, stmt, &answers[3]);
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if ((NULL != t->read) && !answers[3].failed)
        {
            render(t->read, b->kind, "", key + 2, text, &markers);
            run_direct(dbc, text, &answers[3]);
        }
        return;
    }
    if ((NULL != t->read) && !answers[0].failed)
    {
        render(t->read, b->kind, "", key, text, &markers);
        run_direct(dbc, text, &answers[0]);
    }
}

/* ---- comparing ---- */

/* The text of a value without the zeros that end a fraction: a timestamp
   or a decimal of another described scale is the same value. */
static void trim_fraction(const char* in, char* out)
{
    strcpy(out, in);
    char* dot = strrchr(out, '.');
    if (NULL == dot)
    {
        return;
    }
    for (const char* p = dot + 1; *p != '\0'; ++p)
    {
        if ((*p < '0') || (*p > '9'))
        {
            return;
        }
    }
    char* end = out + strlen(out);
    while ((end > dot + 1) && ('0' == end[-1]))
    {
        *--end = '\0';
    }
    if (end == dot + 1)
    {
        *dot = '\0';
    }
}

static int same_cell(const char* a, const char* b)
{
    char ta[TEXT_MAX];
    char tb[TEXT_MAX];
    trim_fraction(a, ta);
    trim_fraction(b, tb);
    if (0 == strcmp(ta, tb))
    {
        return 1;
    }
    char* end_a = NULL;
    char* end_b = NULL;
    errno = 0;
    const double x = strtod(a, &end_a);
    const double y = strtod(b, &end_b);
    if ((end_a == a) || (end_b == b) || (*end_a != '\0') || (*end_b != '\0'))
    {
        return 0;
    }
    if (isnan(x) || isnan(y))
    {
        return isnan(x) && isnan(y);
    }
    return fabs(x - y) <= 1e-12 * fmax(fabs(x), fabs(y));
}

static int compare_rows(const void* a, const void* b)
{
    return strcmp((const char*)a, (const char*)b);
}

/* The rows as one text each, sorted unless the statement orders them. */
static void row_texts(const Answer* a, int ordered, char (*out)[MAX_COLUMNS * TEXT_MAX])
{
    for (int r = 0; r < a->rows; ++r)
    {
        out[r][0] = '\0';
        for (int c = 0; c < a->columns; ++c)
        {
            char cell[TEXT_MAX];
            trim_fraction(a->cells[r][c], cell);
            strcat(out[r], (0 == c) ? "" : "|");
            strcat(out[r], cell);
        }
    }
    if (!ordered)
    {
        qsort(out, (size_t)a->rows, sizeof(out[0]), compare_rows);
    }
}

static int same_rows(const Answer* a, const Answer* b, int ordered)
{
    static char ra[MAX_ROWS][MAX_COLUMNS * TEXT_MAX];
    static char rb[MAX_ROWS][MAX_COLUMNS * TEXT_MAX];
    if ((a->rows != b->rows) || (a->columns != b->columns) || (a->more != b->more))
    {
        return 0;
    }
    row_texts(a, ordered, ra);
    row_texts(b, ordered, rb);
    for (int r = 0; r < a->rows; ++r)
    {
        /* Cell by cell, so that numbers compare within their tolerance. */
        char* pa = ra[r];
        char* pb = rb[r];
        for (int c = 0; c < a->columns; ++c)
        {
            char* ea = strchr(pa, '|');
            char* eb = strchr(pb, '|');
            if (NULL != ea)
            {
                *ea = '\0';
            }
            if (NULL != eb)
            {
                *eb = '\0';
            }
            if (!same_cell(pa, pb))
            {
                return 0;
            }
            pa = (NULL != ea) ? ea + 1 : pa + strlen(pa);
            pb = (NULL != eb) ? eb + 1 : pb + strlen(pb);
        }
    }
    return 1;
}

static int same_answer(const Answer* a, const Answer* b, int ordered)
{
    if (a->failed || b->failed)
    {
        return a->failed && b->failed && (0 == strcmp(a->state, b->state)) && (a->native == b->native);
    }
    return same_rows(a, b, ordered);
}

static void show(const char* label, const Answer* a)
{
    if (a->failed)
    {
        fprintf(stderr, "    %s: %s (%d) %s\n", label, a->state, (int)a->native, a->message);
        return;
    }
    fprintf(stderr, "    %s: %d row(s)%s", label, a->rows + a->more, (a->rows > 0) ? ":" : "\n");
    for (int r = 0; r < a->rows; ++r)
    {
        fprintf(stderr, " [");
        for (int c = 0; c < a->columns; ++c)
        {
            fprintf(stderr, "%s%s", (0 == c) ? "" : ", ", a->cells[r][c]);
        }
        fprintf(stderr, "]%s", (r + 1 == a->rows) ? "\n" : "");
    }
}

static const Refusal* documented(const Template* t, Kind kind, const Answer* a)
{
    for (size_t i = 0; i < sizeof(REFUSALS) / sizeof(REFUSALS[0]); ++i)
    {
        const Refusal* r = &REFUSALS[i];
        if ((NULL != r->place) && (0 == strcmp(r->place, t->place)) && (0 != (r->kinds & BIT(kind))) &&
            (0 == strcmp(r->state, a->state)) && (r->native == a->native))
        {
            return r;
        }
    }
    return NULL;
}

/* The known disagreement the case matches, by its statement with markers. */
static const char* known_fault(const Case* c)
{
    char text[STATEMENT_MAX];
    int markers = 0;
    const Binding* b = &BINDINGS[c->binding_index];
    render(TEMPLATES[c->template_index].text, b->kind, "?", 0, text, &markers);
    const QuarnKnownDisagreement* known = quarn_known_disagreement(text, b->short_name);
    return (NULL != known) ? known->cause : NULL;
}

/* A refusal a marker of a generated statement may meet where its literal
   runs: its value does not convert into the type its place gives it. */
static int conversion_refusal(const Answer* a)
{
    static const char* const STATES[] = { "07006", "22003", "22007", "22008", "22018", "22001" };
    for (size_t i = 0; i < sizeof(STATES) / sizeof(STATES[0]); ++i)
    {
        if (0 == strcmp(a->state, STATES[i]))
        {
            return 1;
        }
    }
    return 0;
}

/* For a value sent as described: 'm' every marker's description holds it
   as it is (quarn_description_holds) and the marker must answer as its
   literal; 'x' one does not, and the client's conversion, not the
   engine's, makes what the marker holds: only the runs of the marker are
   held alike. */
static char described_judgement(const Binding* b)
{
    static const SQLSMALLINT KIND_TYPES[K_COUNT] = {
        [K_INTEGER] = SQL_INTEGER, [K_DOUBLE] = SQL_DOUBLE,         [K_DECIMAL] = SQL_DECIMAL,
        [K_TEXT] = SQL_VARCHAR,    [K_DATE] = SQL_TYPE_DATE,        [K_STAMP] = SQL_TYPE_TIMESTAMP,
    };
    const char kind = quarn_type_kind(KIND_TYPES[b->kind]);
    const char* dot = strchr(DESCRIBED_TEXTS[b->kind], '.');
    const int fraction = (('n' == kind) && (NULL != dot)) ? (int)strlen(dot + 1) : 0;
    for (int m = 0; m < DESCRIBED_COUNT; ++m)
    {
        if (!quarn_description_holds(kind, fraction, DESCRIBED[m].type, DESCRIBED[m].digits))
        {
            return 'x';
        }
    }
    return 'm';
}

/* The verdict of a case: 'p' the marker answers the literal's answer, 'r'
   both are refused alike, 'd' the marker ends with a documented refusal,
   'k' a known fault, 'f' a fault (printed). */
static char judge(const Case* c, const Answer* answers)
{
    const Template* t = &TEMPLATES[c->template_index];
    const Binding* b = &BINDINGS[c->binding_index];
    const char* known = known_fault(c);
    const char* fault = NULL;
    char verdict = 'p';
    const char* misfit = NULL;
    if (t->forms_only)
    {
        /* The values of the literal's run, or of the marker's first run
           where the literal is refused. */
        static Answer same[4];
        const Answer* model = answers[0].failed ? &answers[1] : &answers[0];
        for (int run = 0; run < 4; ++run)
        {
            same[run] = answers[run];
            if (!same[run].failed && !model->failed)
            {
                memcpy(same[run].cells, model->cells, sizeof(same[run].cells));
                same[run].rows = model->rows;
                same[run].columns = model->columns;
            }
        }
        answers = same;
    }
    /* A value its description cut is not judged by what it holds (the
       literal's run still is). */
    const int describes = (WAY_DESCRIBED_TEXT == b->way) || (WAY_DESCRIBED_DOUBLE == b->way);
    const int cut = describes && ('x' == described_judgement(b));
    /* A number sent as text is read as the number it writes, in the type its
       place gives the marker: where that type does not hold it, a refusal
       of the value (22001 for the fraction of an integer, 22003 past the
       type) rather than another number. */
    const int unheld = (WAY_NUMBER_AS_TEXT == b->way) && ('x' == described_judgement(b));
    for (int run = 0; (run < 4) && (NULL == misfit); ++run)
    {
        misfit = (('\0' != answers[run].misfit[0]) && (!cut || (0 == run))) ? answers[run].misfit : NULL;
    }
    if (NULL != misfit)
    {
        fault = "a value does not fit its column's description";
    }
    else if (!same_answer(&answers[1], &answers[2], t->ordered))
    {
        fault = "the second execution of the prepared marker answers otherwise than the first";
    }
    else if (!same_answer(&answers[1], &answers[3], t->ordered))
    {
        fault = "SQLExecDirect of the marker answers otherwise than SQLPrepare and SQLExecute";
    }
    else if (same_answer(&answers[0], &answers[1], t->ordered))
    {
        verdict = answers[0].failed ? 'r' : 'p';
    }
    else if (cut)
    {
        verdict = 'd';
    }
    else if (unheld && answers[1].failed &&
             ((0 == strcmp(answers[1].state, "22001")) || (0 == strcmp(answers[1].state, "22003"))))
    {
        verdict = 'd';
    }
    else if (answers[1].failed && (NULL != documented(t, b->kind, &answers[1])))
    {
        verdict = 'd';
    }
    else if (t->generated && answers[0].failed && answers[1].failed)
    {
        /* Both refused: a literal's refusal names its type, the marker's
           its value's conversion. */
        verdict = 'r';
    }
    else if (t->generated && !answers[0].failed && conversion_refusal(&answers[1]) && (K_NULL != b->kind) &&
             ((WAY_BOUND == b->way) || (WAY_NUMBER_AS_TEXT == b->way)))
    {
        verdict = 'd';
    }
    else
    {
        fault = "the marker answers otherwise than the literal";
    }
    if ((NULL == fault) && ('r' == verdict) && (NULL != getenv("QUARN_MARKERS_VERBOSE")))
    {
        char text[STATEMENT_MAX];
        int markers = 0;
        render(t->text, b->kind, "?", 0, text, &markers);
        fprintf(stderr, "both refused: mode %d, %s, %s\n    %s\n", c->mode, t->place, b->name, text);
        show("literal", &answers[0]);
    }
    if ((NULL == fault) && (NULL != known) && (NULL != getenv("QUARN_MARKERS_VERBOSE")))
    {
        fprintf(stderr, "NOTE: mode %d, %s, %s answers as its literal: lift its mark (%s)\n", c->mode, t->place,
                b->name, known);
    }
    if (NULL == fault)
    {
        return verdict;
    }
    char text[STATEMENT_MAX];
    int markers = 0;
    render(t->text, b->kind, "?", 0, text, &markers);
    fprintf(stderr, "%s: mode %d, %s, %s: %s\n    %s\n", (NULL != known) ? "KNOWN" : "FAIL", c->mode, t->place,
            b->name, (NULL != known) ? known : fault, text);
    show("literal", &answers[0]);
    show("marker", &answers[1]);
    if (!same_answer(&answers[1], &answers[2], t->ordered))
    {
        show("again", &answers[2]);
    }
    if (!same_answer(&answers[1], &answers[3], t->ordered))
    {
        show("direct", &answers[3]);
    }
    if (NULL != misfit)
    {
        fprintf(stderr, "    %s\n", misfit);
    }
    for (int m = 0; (WAY_BOUND != b->way) && (m < DESCRIBED_COUNT); ++m)
    {
        fprintf(stderr, "    marker %d described type %d size %lu digits %d\n", m + 1, (int)DESCRIBED[m].type,
                (unsigned long)DESCRIBED[m].size, (int)DESCRIBED[m].digits);
    }
    return (NULL != known) ? 'k' : 'f';
}

/* ---- processes ---- */

static int connect_mode(SQLHENV env, SQLHDBC* dbc, const char* connection, int mode)
{
    char text[1024];
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    SQLAllocHandle(SQL_HANDLE_DBC, env, dbc);
    snprintf(text, sizeof(text), "%s;QueryMode=%d", connection, mode);
    return SQL_SUCCEEDED(
        SQLDriverConnect(*dbc, NULL, (SQLCHAR*)text, SQL_NTS, out, sizeof(out), &length, SQL_DRIVER_NOPROMPT));
}

/* The written table, afresh, through CQL mode; with `drop` its keyspace
   goes. */
static int make_table(const char* connection, int drop)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    if (!connect_mode(env, &dbc, connection, 1))
    {
        return NO_NODE;
    }
    char create[STATEMENT_MAX] = "CREATE TABLE " WRITTEN " (id int PRIMARY KEY";
    for (int k = 0; k < K_COUNT; ++k)
    {
        if (NULL == KINDS[k].cql_type)
        {
            continue;
        }
        strcat(create, ", ");
        strcat(create, KINDS[k].column);
        strcat(create, " ");
        strcat(create, KINDS[k].cql_type);
    }
    strcat(create, ")");
    const char* steps[] = {
        "CREATE KEYSPACE IF NOT EXISTS " KEYSPACE
        " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}",
        "DROP TABLE IF EXISTS " WRITTEN,
        create,
    };
    const size_t count = drop ? 1 : sizeof(steps) / sizeof(steps[0]);
    if (drop)
    {
        steps[0] = "DROP KEYSPACE IF EXISTS " KEYSPACE;
    }
    for (size_t i = 0; i < count; ++i)
    {
        Answer answer;
        if (!run_direct(dbc, steps[i], &answer))
        {
            fprintf(stderr, "FAIL: %s: %s %s\n", steps[i], answer.state, answer.message);
            return 1;
        }
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}

/* A worker: the cases of one mode from `first` on, each announced on `out`
   before it runs ("B n") and judged after ("E n v"); it ends at the first
   case of another mode. */
static int work(const char* connection, const Case* cases, int count, int first, FILE* out)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    static Answer answers[4];
    const int mode = cases[first].mode;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    if (!connect_mode(env, &dbc, connection, mode))
    {
        Answer failure;
        read_failure(SQL_HANDLE_DBC, dbc, &failure);
        fprintf(stderr, "no connection in mode %d: %s %s\n", mode, failure.state, failure.message);
        return NO_NODE;
    }
    for (int i = first; (i < count) && (cases[i].mode == mode); ++i)
    {
        fprintf(out, "B %d\n", i);
        fflush(out);
        run_side(dbc, &cases[i], 0, 4 * i, answers);
        run_side(dbc, &cases[i], 1, 4 * i + 1, answers);
        fprintf(out, "E %d %c\n", i, judge(&cases[i], answers));
        fflush(out);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}

/* make_table in a process of its own; its wait status. */
static int run_apart(const char* connection, int drop)
{
    int status = 0;
    fflush(NULL);
    const pid_t child = fork();
    if (0 == child)
    {
        _exit(make_table(connection, drop));
    }
    waitpid(child, &status, 0);
    return status;
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    if (!load_templates((argc > 2) ? argv[2] : NULL))
    {
        return 1;
    }
    const int count = count_cases(NULL);
    Case* cases = calloc((size_t)count, sizeof(Case));
    count_cases(cases);
    int tally[5] = { 0, 0, 0, 0, 0 }; /* passed, both refused, documented refusals, faults, known */
    int crashes = 0;

    /* Nothing of ODBC in this process: a worker forked from it starts clean. */
    int status = run_apart(connection, 0);
    if (WIFEXITED(status) && (NO_NODE == WEXITSTATUS(status)))
    {
        fprintf(stderr, "SKIP: no node\n");
        return NO_NODE;
    }
    if (!WIFEXITED(status) || (0 != WEXITSTATUS(status)))
    {
        fprintf(stderr, "FAIL: the written table could not be made\n");
        return 1;
    }

    int next = 0;
    while (next < count)
    {
        int pipe_ends[2];
        if (0 != pipe(pipe_ends))
        {
            perror("pipe");
            return 1;
        }
        fflush(NULL);
        const pid_t worker = fork();
        if (0 == worker)
        {
            close(pipe_ends[0]);
            FILE* out = fdopen(pipe_ends[1], "w");
            _exit(work(connection, cases, count, next, out));
        }
        close(pipe_ends[1]);
        FILE* in = fdopen(pipe_ends[0], "r");
        char line[64];
        int running = -1;
        int last = next - 1;
        while (NULL != fgets(line, sizeof(line), in))
        {
            int index = 0;
            char verdict = 0;
            if (1 == sscanf(line, "B %d", &index))
            {
                running = index;
            }
            else if (2 == sscanf(line, "E %d %c", &index, &verdict))
            {
                running = -1;
                last = index;
                tally[(verdict == 'p')   ? 0
                      : (verdict == 'r') ? 1
                      : (verdict == 'd') ? 2
                      : (verdict == 'k') ? 4
                                         : 3] += 1;
            }
        }
        fclose(in);
        waitpid(worker, &status, 0);
        if ((running < 0) && (last < next))
        {
            /* No case ran: the worker could not connect. */
            if (0 == next)
            {
                fprintf(stderr, "SKIP: no node\n");
                return NO_NODE;
            }
            fprintf(stderr, "FAIL: a worker of mode %d could not connect\n", cases[next].mode);
            return 1;
        }
        if (running >= 0)
        {
            const Case* c = &cases[running];
            char text[STATEMENT_MAX];
            int markers = 0;
            render(TEMPLATES[c->template_index].text, BINDINGS[c->binding_index].kind, "?", 0, text, &markers);
            const char* known = known_fault(c);
            fprintf(stderr, "%s: mode %d, %s, %s: the process ended (%s %d)%s%s\n    %s\n",
                    (NULL != known) ? "KNOWN" : "FAIL", c->mode, TEMPLATES[c->template_index].place,
                    BINDINGS[c->binding_index].name, WIFSIGNALED(status) ? "signal" : "exit status",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), (NULL != known) ? ": " : "",
                    (NULL != known) ? known : "", text);
            if (NULL != known)
            {
                ++tally[4];
            }
            else
            {
                ++crashes;
            }
            next = running + 1;
        }
        else
        {
            next = last + 1;
        }
    }
    free(cases);
    status = run_apart(connection, 1);
    const int dropped = WIFEXITED(status) && (0 == WEXITSTATUS(status));
    if (!dropped)
    {
        fprintf(stderr, "FAIL: the keyspace " KEYSPACE " could not be dropped\n");
    }
    const int faults = tally[3] + crashes + (dropped ? 0 : 1);
    printf("%d cases: %d answer as their literal, %d refused as their literal, %d refused as documented, "
           "%d faults (%d of them ended the process), %d known faults\n",
           count, tally[0], tally[1], tally[2], faults, crashes, tally[4]);
    return (0 == faults) ? 0 : 1;
}
