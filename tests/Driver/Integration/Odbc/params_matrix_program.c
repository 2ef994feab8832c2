/* Every C type bound into every SQL type the driver reports, through the
   driver manager, in the SQL query mode (QueryMode=0) and the default mode
   (2).  A pair of the conversion table is accepted by SQLBindParameter and
   its value comes back through `SELECT ?`: the same text as the SQL type's
   own value bound as text, where the C value is that value.  Every other
   pair gets 07006 at SQLBindParameter.  Then each conversion failure and
   warning (22001, 22003, 22007, 22008, 22018, 01004, 01S07) in the middle
   one of three parameter sets bound row-wise: the status array marks that
   set (a failure ends the execution, so the last set is unused; a warning
   does not) and the diagnostic names its row.  Last, each refusal on one
   re-executed prepared statement, then a valid value through the same
   binding: the refusal leaves nothing behind.  Exit 77 when no node
   answers. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

#include "odbc_expect.h"

#define BACK "SELECT ? FROM quarn_demo.customers WHERE customer_id = 1"

enum
{
    TEXT_MAX = 128,
    SETS = 3
};

/* The classes of C types, as the conversion table groups them. */
typedef enum
{
    C_TEXT,       /* CHAR, WCHAR */
    C_BYTES,      /* BINARY */
    C_NUMBER,     /* BIT, NUMERIC, the integers, FLOAT, DOUBLE */
    C_DATE,       /* TYPE_DATE */
    C_TIME,       /* TYPE_TIME */
    C_STAMP,      /* TYPE_TIMESTAMP */
    C_DAY_TIME_1, /* DAY, HOUR, MINUTE, SECOND */
    C_DAY_TIME_N, /* the day-time intervals of more than one field */
    C_YEAR_MONTH_1,
    C_YEAR_TO_MONTH,
    C_GUID
} CClass;

typedef struct
{
    const char* name;
    SQLSMALLINT type;
    CClass kind;
} CType;

static const CType C_TYPES[] = {
    { "SQL_C_CHAR", SQL_C_CHAR, C_TEXT },
    { "SQL_C_WCHAR", SQL_C_WCHAR, C_TEXT },
    { "SQL_C_BINARY", SQL_C_BINARY, C_BYTES },
    { "SQL_C_BIT", SQL_C_BIT, C_NUMBER },
    { "SQL_C_NUMERIC", SQL_C_NUMERIC, C_NUMBER },
    { "SQL_C_STINYINT", SQL_C_STINYINT, C_NUMBER },
    { "SQL_C_UTINYINT", SQL_C_UTINYINT, C_NUMBER },
    { "SQL_C_TINYINT", SQL_C_TINYINT, C_NUMBER },
    { "SQL_C_SSHORT", SQL_C_SSHORT, C_NUMBER },
    { "SQL_C_USHORT", SQL_C_USHORT, C_NUMBER },
    { "SQL_C_SHORT", SQL_C_SHORT, C_NUMBER },
    { "SQL_C_SLONG", SQL_C_SLONG, C_NUMBER },
    { "SQL_C_ULONG", SQL_C_ULONG, C_NUMBER },
    { "SQL_C_LONG", SQL_C_LONG, C_NUMBER },
    { "SQL_C_SBIGINT", SQL_C_SBIGINT, C_NUMBER },
    { "SQL_C_UBIGINT", SQL_C_UBIGINT, C_NUMBER },
    { "SQL_C_FLOAT", SQL_C_FLOAT, C_NUMBER },
    { "SQL_C_DOUBLE", SQL_C_DOUBLE, C_NUMBER },
    { "SQL_C_TYPE_DATE", SQL_C_TYPE_DATE, C_DATE },
    { "SQL_C_TYPE_TIME", SQL_C_TYPE_TIME, C_TIME },
    { "SQL_C_TYPE_TIMESTAMP", SQL_C_TYPE_TIMESTAMP, C_STAMP },
    { "SQL_C_INTERVAL_DAY", SQL_C_INTERVAL_DAY, C_DAY_TIME_1 },
    { "SQL_C_INTERVAL_HOUR", SQL_C_INTERVAL_HOUR, C_DAY_TIME_1 },
    { "SQL_C_INTERVAL_MINUTE", SQL_C_INTERVAL_MINUTE, C_DAY_TIME_1 },
    { "SQL_C_INTERVAL_SECOND", SQL_C_INTERVAL_SECOND, C_DAY_TIME_1 },
    { "SQL_C_INTERVAL_DAY_TO_HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, C_DAY_TIME_N },
    { "SQL_C_INTERVAL_DAY_TO_MINUTE", SQL_C_INTERVAL_DAY_TO_MINUTE, C_DAY_TIME_N },
    { "SQL_C_INTERVAL_DAY_TO_SECOND", SQL_C_INTERVAL_DAY_TO_SECOND, C_DAY_TIME_N },
    { "SQL_C_INTERVAL_HOUR_TO_MINUTE", SQL_C_INTERVAL_HOUR_TO_MINUTE, C_DAY_TIME_N },
    { "SQL_C_INTERVAL_HOUR_TO_SECOND", SQL_C_INTERVAL_HOUR_TO_SECOND, C_DAY_TIME_N },
    { "SQL_C_INTERVAL_MINUTE_TO_SECOND", SQL_C_INTERVAL_MINUTE_TO_SECOND, C_DAY_TIME_N },
    { "SQL_C_INTERVAL_YEAR", SQL_C_INTERVAL_YEAR, C_YEAR_MONTH_1 },
    { "SQL_C_INTERVAL_MONTH", SQL_C_INTERVAL_MONTH, C_YEAR_MONTH_1 },
    { "SQL_C_INTERVAL_YEAR_TO_MONTH", SQL_C_INTERVAL_YEAR_TO_MONTH, C_YEAR_TO_MONTH },
    { "SQL_C_GUID", SQL_C_GUID, C_GUID },
};

/* The classes of SQL types. */
typedef enum
{
    S_TEXT,
    S_BYTES,
    S_BIT,
    S_EXACT, /* the integers */
    S_DECIMAL, /* DECIMAL, NUMERIC */
    S_APPROX,
    S_DATE,
    S_TIME,
    S_STAMP,
    S_GUID
} SClass;

/* An SQL type: its marker's column size and decimal digits, the class, and
   its value as text, which every C value of the same value must match. */
typedef struct
{
    const char* name;
    SQLSMALLINT type;
    SQLULEN size;
    SQLSMALLINT digits;
    SClass kind;
    const char* text;
} SqlType;

#define GUID_TEXT "123e4567-e89b-12d3-a456-426614174000"

static const SqlType SQL_TYPES[] = {
    { "VARCHAR", SQL_VARCHAR, 40, 0, S_TEXT, "1" },
    { "WVARCHAR", SQL_WVARCHAR, 40, 0, S_TEXT, "1" },
    { "LONGVARBINARY", SQL_LONGVARBINARY, 40, 0, S_BYTES, "CAFE" },
    { "BIT", SQL_BIT, 1, 0, S_BIT, "1" },
    { "TINYINT", SQL_TINYINT, 3, 0, S_EXACT, "1" },
    { "SMALLINT", SQL_SMALLINT, 5, 0, S_EXACT, "1" },
    { "INTEGER", SQL_INTEGER, 10, 0, S_EXACT, "1" },
    { "BIGINT", SQL_BIGINT, 19, 0, S_EXACT, "1" },
    { "REAL", SQL_REAL, 7, 0, S_APPROX, "1" },
    { "DOUBLE", SQL_DOUBLE, 15, 0, S_APPROX, "1" },
    { "DECIMAL", SQL_DECIMAL, 10, 2, S_DECIMAL, "1" },
    { "NUMERIC", SQL_NUMERIC, 10, 2, S_DECIMAL, "1" },
    { "TYPE_DATE", SQL_TYPE_DATE, 10, 0, S_DATE, "2024-02-29" },
    { "TYPE_TIME", SQL_TYPE_TIME, 8, 0, S_TIME, "00:00:00" },
    { "TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, 19, 0, S_STAMP, "2024-02-29 00:00:00" },
    { "GUID", SQL_GUID, 36, 0, S_GUID, GUID_TEXT },
};

enum
{
    C_COUNT = sizeof(C_TYPES) / sizeof(C_TYPES[0]),
    SQL_COUNT = sizeof(SQL_TYPES) / sizeof(SQL_TYPES[0])
};

/* Whether the driver converts the pair: the conversion table over the SQL
   types the driver reports. */
static int converts(CClass c, SClass s)
{
    const int text = (S_TEXT == s);
    const int exact = (S_EXACT == s) || (S_DECIMAL == s);
    const int number = (S_BIT == s) || exact || (S_APPROX == s);
    switch (c)
    {
        case C_TEXT:
        case C_BYTES:
            return 1;
        case C_NUMBER:
            return text || number;
        case C_DATE:
            return text || (S_DATE == s) || (S_STAMP == s);
        case C_TIME:
            return text || (S_TIME == s) || (S_STAMP == s);
        case C_STAMP:
            return text || (S_DATE == s) || (S_TIME == s) || (S_STAMP == s);
        case C_DAY_TIME_1:
        case C_YEAR_MONTH_1:
            return text || exact;
        case C_DAY_TIME_N:
        case C_YEAR_TO_MONTH:
            return text;
        case C_GUID:
            return text || (S_GUID == s);
    }
    return 0;
}

/* Whether the C value the program binds is the SQL type's own value, so
   that its text must be the one of the value bound as text.  A C time into
   a timestamp takes today's date; a C date, a time or an interval into
   text gives its own text, not the number's.  Into DECIMAL(10,2) every C
   type keeps the value's own scale ("1", not "1.00"). */
static int same_value(CClass c, SClass s)
{
    switch (c)
    {
        case C_TEXT:
        case C_BYTES:
            return 1;
        case C_NUMBER:
            return 1;
        case C_DATE:
            return (S_DATE == s) || (S_STAMP == s);
        case C_TIME:
            return (S_TIME == s);
        case C_STAMP:
            return (S_TEXT != s);
        case C_DAY_TIME_1:
        case C_YEAR_MONTH_1:
            return (S_EXACT == s) || (S_DECIMAL == s);
        case C_GUID:
            return (S_GUID == s);
        default:
            return 0;
    }
}

/* One value's buffer, as large as the largest C type bound. */
typedef union
{
    char text[TEXT_MAX];
    SQLWCHAR wide[TEXT_MAX];
    unsigned char bytes[TEXT_MAX];
    SQL_NUMERIC_STRUCT numeric;
    SQL_DATE_STRUCT date;
    SQL_TIME_STRUCT time;
    SQL_TIMESTAMP_STRUCT stamp;
    SQL_INTERVAL_STRUCT interval;
    SQLGUID guid;
    SQLDOUBLE real64;
    SQLREAL real32;
    SQLBIGINT int64;
} Value;

static void set_wide(SQLWCHAR* out, const char* text)
{
    size_t i = 0;
    for (; text[i] != '\0'; ++i)
    {
        out[i] = (SQLWCHAR)(unsigned char)text[i];
    }
    out[i] = 0;
}

static void set_guid(SQLGUID* out);

/* The image of the SQL type's value, for a C BINARY: the text's bytes, a
   number in the SQL type's width, a date, a time as three fields and a
   fraction, a timestamp, the ODBC structure of an exact number
   (SQL_NUMERIC_STRUCT, 1) and the 16 bytes of a GUID in the value's own
   order (as a GUID read as C BINARY gives them). */
static SQLLEN binary_image(const SqlType* s, Value* out)
{
    memset(out, 0, sizeof(*out));
    switch (s->type)
    {
        case SQL_VARCHAR:
            out->text[0] = '1';
            return 1;
        case SQL_WVARCHAR:
            out->wide[0] = '1';
            return (SQLLEN)sizeof(SQLWCHAR);
        case SQL_LONGVARBINARY:
            out->bytes[0] = 0xca;
            out->bytes[1] = 0xfe;
            return 2;
        case SQL_BIT:
        case SQL_TINYINT:
            out->bytes[0] = 1;
            return 1;
        case SQL_SMALLINT:
            out->bytes[0] = 1;
            return 2;
        case SQL_INTEGER:
            out->bytes[0] = 1;
            return 4;
        case SQL_BIGINT:
            out->bytes[0] = 1;
            return 8;
        case SQL_REAL:
            out->real32 = 1.0f;
            return 4;
        case SQL_DOUBLE:
            out->real64 = 1.0;
            return 8;
        case SQL_TYPE_DATE:
            out->date.year = 2024;
            out->date.month = 2;
            out->date.day = 29;
            return (SQLLEN)sizeof(SQL_DATE_STRUCT);
        case SQL_TYPE_TIME:
            return 10; /* hour, minute, second, then a 32-bit fraction */
        case SQL_TYPE_TIMESTAMP:
            out->stamp.year = 2024;
            out->stamp.month = 2;
            out->stamp.day = 29;
            return (SQLLEN)sizeof(SQL_TIMESTAMP_STRUCT);
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            out->numeric.precision = 1;
            out->numeric.scale = 0;
            out->numeric.sign = 1;
            out->numeric.val[0] = 1;
            return (SQLLEN)sizeof(SQL_NUMERIC_STRUCT);
        case SQL_GUID:
            memcpy(out->bytes, "\x12\x3e\x45\x67\xe8\x9b\x12\xd3\xa4\x56\x42\x66\x14\x17\x40\x00", 16);
            return 16;
        default:
            return 0;
    }
}

static void set_guid(SQLGUID* out)
{
    out->Data1 = 0x123e4567;
    out->Data2 = 0xe89b;
    out->Data3 = 0x12d3;
    memcpy(out->Data4, "\xa4\x56\x42\x66\x14\x17\x40\x00", 8);
}

/* The C value the program binds for the pair, and its length. */
static SQLLEN c_value(const CType* c, const SqlType* s, Value* out)
{
    memset(out, 0, sizeof(*out));
    switch (c->kind)
    {
        case C_TEXT:
            if (SQL_C_WCHAR == c->type)
            {
                set_wide(out->wide, s->text);
                return (SQLLEN)(strlen(s->text) * sizeof(SQLWCHAR));
            }
            strcpy(out->text, s->text);
            return SQL_NTS;
        case C_BYTES:
            return binary_image(s, out);
        case C_NUMBER:
            switch (c->type)
            {
                case SQL_C_NUMERIC:
                    out->numeric.precision = 1;
                    out->numeric.sign = 1;
                    out->numeric.val[0] = 1;
                    return (SQLLEN)sizeof(SQL_NUMERIC_STRUCT);
                case SQL_C_FLOAT:
                    out->real32 = 1.0f;
                    return 4;
                case SQL_C_DOUBLE:
                    out->real64 = 1.0;
                    return 8;
                default:
                    /* 1 in the low byte is 1 in every integer width. */
                    out->bytes[0] = 1;
                    return 8;
            }
        case C_DATE:
            out->date.year = 2024;
            out->date.month = 2;
            out->date.day = 29;
            return (SQLLEN)sizeof(SQL_DATE_STRUCT);
        case C_TIME:
            return (SQLLEN)sizeof(SQL_TIME_STRUCT);
        case C_STAMP:
            out->stamp.year = 2024;
            out->stamp.month = 2;
            out->stamp.day = 29;
            return (SQLLEN)sizeof(SQL_TIMESTAMP_STRUCT);
        case C_DAY_TIME_1:
        case C_DAY_TIME_N:
        case C_YEAR_MONTH_1:
        case C_YEAR_TO_MONTH:
        {
            /* The interval's code follows from the C type's; each of its
               fields is 1 (day, hour, minute and second by their places). */
            static const int FIRST[] = { 0, 1, 2, 3, 0, 0, 0, 1, 1, 2 };
            static const int LAST[] = { 0, 1, 2, 3, 1, 2, 3, 2, 3, 3 };
            const int code = c->type - SQL_C_INTERVAL_YEAR; /* YEAR, MONTH, DAY, ... MINUTE_TO_SECOND */
            out->interval.interval_type = (SQLINTERVAL)(code + SQL_IS_YEAR);
            if ((SQL_C_INTERVAL_YEAR == c->type) || (SQL_C_INTERVAL_YEAR_TO_MONTH == c->type))
            {
                out->interval.intval.year_month.year = 1;
            }
            if ((SQL_C_INTERVAL_MONTH == c->type) || (SQL_C_INTERVAL_YEAR_TO_MONTH == c->type))
            {
                out->interval.intval.year_month.month = 1;
            }
            if ((C_DAY_TIME_1 == c->kind) || (C_DAY_TIME_N == c->kind))
            {
                /* Codes 2 (DAY) to 12 (MINUTE_TO_SECOND), minus the year-month ones. */
                const int at = (code < 6) ? code - 2 : code - 3;
                SQLUINTEGER* fields[4] = { &out->interval.intval.day_second.day, &out->interval.intval.day_second.hour,
                                           &out->interval.intval.day_second.minute,
                                           &out->interval.intval.day_second.second };
                for (int f = FIRST[at]; f <= LAST[at]; ++f)
                {
                    *fields[f] = 1;
                }
            }
        }
            return (SQLLEN)sizeof(SQL_INTERVAL_STRUCT);
        case C_GUID:
            set_guid(&out->guid);
            return (SQLLEN)sizeof(SQLGUID);
    }
    return 0;
}

/* Runs the prepared statement; the first column of its first row as text,
   or the SQLSTATE of the failure. */
static void run_back(SQLHSTMT stmt, char* out_text, char* out_state)
{
    out_text[0] = '\0';
    out_state[0] = '\0';
    if (!SQL_SUCCEEDED(SQLExecute(stmt)))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, out_state);
        SQLFreeStmt(stmt, SQL_CLOSE);
        return;
    }
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLFetch(stmt);
    if (SQL_SUCCEEDED(rc))
    {
        rc = SQLGetData(stmt, 1, SQL_C_CHAR, out_text, TEXT_MAX, &indicator);
    }
    if (!SQL_SUCCEEDED(rc))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, out_state);
    }
    else if (SQL_NULL_DATA == indicator)
    {
        strcpy(out_text, "NULL");
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
}

/* Binds parameter 1; SQL_C_NUMERIC takes its precision and scale from the
   descriptor, as applications set them. */
static SQLRETURN bind(SQLHSTMT stmt, SQLSMALLINT c_type, const SqlType* s, SQLULEN size, SQLSMALLINT digits,
                      void* value, SQLLEN buffer_length, SQLLEN* length)
{
    const SQLRETURN rc =
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, c_type, s->type, size, digits, value, buffer_length, length);
    if (SQL_SUCCEEDED(rc) && (SQL_C_NUMERIC == c_type))
    {
        SQLHDESC apd = SQL_NULL_HDESC;
        SQLGetStmtAttr(stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, NULL);
        SQLSetDescField(apd, 1, SQL_DESC_PRECISION, (SQLPOINTER)1, 0);
        SQLSetDescField(apd, 1, SQL_DESC_SCALE, (SQLPOINTER)0, 0);
        SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, value, 0);
    }
    return rc;
}

/* Every C type into every SQL type. */
static void check_matrix(SQLHSTMT stmt, int mode)
{
    char reference[SQL_COUNT][TEXT_MAX];
    char text[TEXT_MAX];
    char state[6];
    int converted = 0;
    int compared = 0;
    int refused = 0;
    if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)BACK, SQL_NTS)))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        EXPECT(0, "mode %d: SQLPrepare of %s: %s", mode, BACK, state);
        return;
    }
    /* SQL_C_CHAR comes first: its texts are the references. */
    for (int c = 0; c < C_COUNT; ++c)
    {
        const CType* ct = &C_TYPES[c];
        for (int s = 0; s < SQL_COUNT; ++s)
        {
            const SqlType* st = &SQL_TYPES[s];
            Value value;
            SQLLEN length = c_value(ct, st, &value);
            SQLFreeStmt(stmt, SQL_RESET_PARAMS);
            const SQLRETURN rc = bind(stmt, ct->type, st, st->size, st->digits, &value, sizeof(value), &length);
            if (!converts(ct->kind, st->kind))
            {
                odbc_first_state(SQL_HANDLE_STMT, stmt, state);
                EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "07006"), "mode %d: %s into %s bound: %d %s, not 07006",
                       mode, ct->name, st->name, (int)rc, state);
                ++refused;
                continue;
            }
            odbc_first_state(SQL_HANDLE_STMT, stmt, state);
            EXPECT(SQL_SUCCESS == rc, "mode %d: %s into %s refused at binding: %d %s", mode, ct->name, st->name,
                   (int)rc, state);
            if ((SQL_C_BINARY == ct->type) && ((S_DECIMAL == st->kind) || (S_GUID == st->kind)))
            {
                /* The structure less a byte is no value: out of range.  It
                   runs first after the new binding, so the valid image
                   after it shows the refusal left nothing behind. */
                char refused[TEXT_MAX];
                char refusal[6];
                --length;
                run_back(stmt, refused, refusal);
                EXPECT(0 == strcmp(refusal, "22003"), "mode %d: %s of %d bytes into %s: [%s] %s, not 22003", mode,
                       ct->name, (int)length, st->name, refused, refusal);
                ++length;
            }
            run_back(stmt, text, state);
            ++converted;
            EXPECT(state[0] == '\0' && text[0] != '\0', "mode %d: %s into %s: [%s] %s", mode, ct->name, st->name,
                   text, state);
            if (SQL_C_CHAR == ct->type)
            {
                strcpy(reference[s], text);
            }
            else if (same_value(ct->kind, st->kind))
            {
                ++compared;
                EXPECT(0 == strcmp(text, reference[s]), "mode %d: %s into %s: [%s], not [%s] as SQL_C_CHAR gives it",
                       mode, ct->name, st->name, text, reference[s]);
            }
        }
    }
    printf("mode %d: %d pairs converted (%d compared), %d refused\n", mode, converted, compared, refused);
}

/* A conversion that fails or warns in the middle one of three sets. */
typedef struct
{
    Value value;
    SQLLEN length;
} SetRow;

typedef struct
{
    const char* state;
    SQLSMALLINT c_type;
    int sql; /* index into SQL_TYPES */
    SQLULEN size;
    SQLSMALLINT digits;
    SetRow rows[SETS]; /* bound row-wise */
} SetCase;

static void set_case(SetCase* out, const char* state, SQLSMALLINT c_type, int sql, SQLULEN size,
                     SQLSMALLINT digits)
{
    memset(out, 0, sizeof(*out));
    out->state = state;
    out->c_type = c_type;
    out->sql = sql;
    out->size = size;
    out->digits = digits;
}

static void set_stamp(SQL_TIMESTAMP_STRUCT* out, int month, int hour, SQLUINTEGER fraction)
{
    memset(out, 0, sizeof(*out));
    out->year = 2024;
    out->month = (SQLUSMALLINT)month;
    out->day = 1;
    out->hour = (SQLUSMALLINT)hour;
    out->fraction = fraction;
}

enum
{
    I_VARCHAR = 0,
    I_TINYINT = 4,
    I_INTEGER = 6,
    I_DATE = 12,
    I_STAMP = 14
};

static void check_failing_sets(SQLHSTMT stmt, int mode)
{
    SetCase cases[7];
    memset(cases, 0, sizeof(cases));
    /* 22001: six characters into VARCHAR(1), though within the four bytes
       one character can take. */
    set_case(&cases[0], "22001", SQL_C_CHAR, I_VARCHAR, 1, 0);
    strcpy(cases[0].rows[0].value.text, "a");
    strcpy(cases[0].rows[1].value.text, "abc");
    strcpy(cases[0].rows[2].value.text, "b");
    /* 22003: 300 into TINYINT. */
    set_case(&cases[1], "22003", SQL_C_SLONG, I_TINYINT, 3, 0);
    cases[1].rows[0].value.int64 = 1;
    cases[1].rows[1].value.int64 = 300;
    cases[1].rows[2].value.int64 = 127;
    /* 22007: month 13. */
    set_case(&cases[2], "22007", SQL_C_TYPE_TIMESTAMP, I_STAMP, 19, 0);
    /* 22008: a time of day into a DATE. */
    set_case(&cases[3], "22008", SQL_C_TYPE_TIMESTAMP, I_DATE, 10, 0);
    /* 22018: a text that is no number into INTEGER. */
    set_case(&cases[4], "22018", SQL_C_CHAR, I_INTEGER, 10, 0);
    strcpy(cases[4].rows[0].value.text, "1");
    strcpy(cases[4].rows[1].value.text, "abc");
    strcpy(cases[4].rows[2].value.text, "3");
    /* 01004: nine digits of a second's fraction into a text of three. */
    set_case(&cases[5], "01004", SQL_C_TYPE_TIMESTAMP, I_VARCHAR, 40, 3);
    /* 01S07: 2.5 into INTEGER. */
    set_case(&cases[6], "01S07", SQL_C_DOUBLE, I_INTEGER, 10, 0);
    cases[6].rows[0].value.real64 = 1.0;
    cases[6].rows[1].value.real64 = 2.5;
    cases[6].rows[2].value.real64 = 3.0;
    for (int i = 0; i < SETS; ++i)
    {
        set_stamp(&cases[2].rows[i].value.stamp, (1 == i) ? 13 : 1, 0, 0);
        set_stamp(&cases[3].rows[i].value.stamp, 1, (1 == i) ? 10 : 0, 0);
        set_stamp(&cases[5].rows[i].value.stamp, 1, 0, (1 == i) ? 123456789 : 0);
    }

    for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k)
    {
        SetCase* c = &cases[k];
        const int warning = ('0' == c->state[0]) && ('1' == c->state[1]);
        for (int i = 0; i < SETS; ++i)
        {
            c->rows[i].length = (SQL_C_CHAR == c->c_type) ? SQL_NTS : (SQLLEN)sizeof(Value);
        }
        SQLUSMALLINT statuses[SETS] = { 99, 99, 99 };
        SQLULEN processed = 0;
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        SQLPrepare(stmt, (SQLCHAR*)BACK, SQL_NTS);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)SETS, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)sizeof(SetRow), 0);
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, c->c_type, SQL_TYPES[c->sql].type, c->size, c->digits,
                         &c->rows[0].value, sizeof(Value), &c->rows[0].length);
        const SQLRETURN rc = SQLExecute(stmt);
        /* The diagnostic of the failing set names its row. */
        int found = 0;
        SQLLEN row = 0;
        for (SQLSMALLINT r = 1;; ++r)
        {
            char state[6] = "";
            SQLINTEGER native = 0;
            SQLCHAR message[512];
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, r, (SQLCHAR*)state, &native, message,
                                             sizeof(message), &length)))
            {
                break;
            }
            if (0 == strcmp(state, c->state))
            {
                found = 1;
                SQLGetDiagField(SQL_HANDLE_STMT, stmt, r, SQL_DIAG_ROW_NUMBER, &row, 0, NULL);
            }
        }
        SQLFreeStmt(stmt, SQL_CLOSE);
        const SQLUSMALLINT marked = warning ? SQL_PARAM_SUCCESS_WITH_INFO : SQL_PARAM_ERROR;
        EXPECT(SQL_SUCCESS_WITH_INFO == rc || (!warning && SQL_ERROR == rc), "mode %d: %s case: SQLExecute gave %d",
               mode, c->state, (int)rc);
        EXPECT(found && 2 == row, "mode %d: %s case: the diagnostic %s, row %ld", mode, c->state,
               found ? "is there" : "is missing", (long)row);
        /* The driver stops at a failing set: the sets after it are unused. */
        const SQLUSMALLINT last = warning ? SQL_PARAM_SUCCESS : SQL_PARAM_UNUSED;
        const SQLULEN sets_run = warning ? SETS : 2;
        EXPECT(SQL_PARAM_SUCCESS == statuses[0] && marked == statuses[1] && last == statuses[2] &&
                   sets_run == processed,
               "mode %d: %s case: statuses %u %u %u, %lu processed", mode, c->state, statuses[0], statuses[1],
               statuses[2], (unsigned long)processed);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, NULL, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, NULL, 0);
    }
}

/* A refusal on a re-executed prepared statement: a value refused at
   execution, then a valid one through the same binding, each first after a
   binding of another type had run; the same as the middle set of an array,
   then an array of valid sets.  A refused execution leaves nothing behind:
   the valid value comes back as it does on its own. */
typedef struct
{
    SetCase binding; /* its rows are those of the array */
    const char* expected; /* the valid value's text */
    SetRow bad;
    SetRow good;
} RefusalCase;

enum
{
    I_NUMERIC = 11,
    I_GUID = 15,
    REFUSALS = 8
};

/* Binds parameter 1 of one set or of SETS row-wise sets at in_rows. */
static SQLRETURN bind_case(SQLHSTMT stmt, const RefusalCase* c, SetRow* in_rows, SQLULEN sets)
{
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)sets, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)sizeof(SetRow), 0);
    return SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, c->binding.c_type, SQL_TYPES[c->binding.sql].type, c->binding.size, c->binding.digits,
                            &in_rows[0].value, sizeof(Value), &in_rows[0].length);
}

/* Another binding run on the statement: 7 as BIGINT. */
static void run_other(SQLHSTMT stmt, int mode, const char* name)
{
    char text[TEXT_MAX];
    char state[6];
    SQLBIGINT seven = 7;
    SQLLEN length = sizeof(seven);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &seven, sizeof(seven), &length);
    run_back(stmt, text, state);
    EXPECT(0 == strcmp(text, "7"), "mode %d: %s: the other binding gave [%s] %s", mode, name, text, state);
}

static void check_refusal_then_valid(SQLHSTMT stmt, int mode)
{
    RefusalCase cases[REFUSALS];
    memset(cases, 0, sizeof(cases));
    /* 22003: a C BINARY image a byte short of the ODBC structures. */
    set_case(&cases[0].binding, "22003", SQL_C_BINARY, I_GUID, 36, 0);
    cases[0].expected = "123E4567-E89B-12D3-A456-426614174000";
    cases[0].good.length = binary_image(&SQL_TYPES[I_GUID], &cases[0].good.value);
    cases[0].bad = cases[0].good;
    --cases[0].bad.length;
    set_case(&cases[1].binding, "22003", SQL_C_BINARY, I_NUMERIC, 10, 2);
    cases[1].expected = "1";
    cases[1].good.length = binary_image(&SQL_TYPES[I_NUMERIC], &cases[1].good.value);
    cases[1].bad = cases[1].good;
    --cases[1].bad.length;
    /* 22003: a C BINARY image of an integer of the wrong width. */
    set_case(&cases[2].binding, "22003", SQL_C_BINARY, I_INTEGER, 10, 0);
    cases[2].expected = "1";
    cases[2].good.length = binary_image(&SQL_TYPES[I_INTEGER], &cases[2].good.value);
    cases[2].bad = cases[2].good;
    cases[2].bad.length = 3;
    /* 22001: three characters into VARCHAR(1). */
    set_case(&cases[3].binding, "22001", SQL_C_CHAR, I_VARCHAR, 1, 0);
    cases[3].expected = "a";
    strcpy(cases[3].bad.value.text, "abc");
    strcpy(cases[3].good.value.text, "a");
    cases[3].bad.length = cases[3].good.length = SQL_NTS;
    /* 22003: 300 into TINYINT. */
    set_case(&cases[4].binding, "22003", SQL_C_SLONG, I_TINYINT, 3, 0);
    cases[4].expected = "127";
    cases[4].bad.value.int64 = 300;
    cases[4].good.value.int64 = 127;
    cases[4].bad.length = cases[4].good.length = 4;
    /* 22018: a text that is no number into INTEGER. */
    set_case(&cases[5].binding, "22018", SQL_C_CHAR, I_INTEGER, 10, 0);
    cases[5].expected = "3";
    strcpy(cases[5].bad.value.text, "abc");
    strcpy(cases[5].good.value.text, "3");
    cases[5].bad.length = cases[5].good.length = SQL_NTS;
    /* 22008: a time of day into a DATE. */
    set_case(&cases[6].binding, "22008", SQL_C_TYPE_TIMESTAMP, I_DATE, 10, 0);
    cases[6].expected = "2024-01-01";
    set_stamp(&cases[6].bad.value.stamp, 1, 10, 0);
    set_stamp(&cases[6].good.value.stamp, 1, 0, 0);
    cases[6].bad.length = cases[6].good.length = (SQLLEN)sizeof(SQL_TIMESTAMP_STRUCT);
    /* 22007: month 13 into TIMESTAMP. */
    set_case(&cases[7].binding, "22007", SQL_C_TYPE_TIMESTAMP, I_STAMP, 19, 0);
    cases[7].expected = "2024-01-01 00:00:00";
    set_stamp(&cases[7].bad.value.stamp, 13, 0, 0);
    set_stamp(&cases[7].good.value.stamp, 1, 0, 0);
    cases[7].bad.length = cases[7].good.length = (SQLLEN)sizeof(SQL_TIMESTAMP_STRUCT);

    char text[TEXT_MAX];
    char state[6];
    if (!SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)BACK, SQL_NTS)))
    {
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        EXPECT(0, "mode %d: SQLPrepare of %s: %s", mode, BACK, state);
        return;
    }
    for (int k = 0; k < REFUSALS; ++k)
    {
        RefusalCase* c = &cases[k];
        char name[64];
        snprintf(name, sizeof(name), "%s case %d (%s)", c->binding.state, k, SQL_TYPES[c->binding.sql].name);
        /* Refused, valid, refused, valid through one binding. */
        run_other(stmt, mode, name);
        SetRow row;
        bind_case(stmt, c, &row, 1);
        for (int round = 0; round < 4; ++round)
        {
            row = (0 == round % 2) ? c->bad : c->good;
            run_back(stmt, text, state);
            if (0 == round % 2)
            {
                EXPECT(0 == strcmp(state, c->binding.state), "mode %d: %s, run %d: [%s] %s, not %s", mode, name, round, text,
                       state, c->binding.state);
            }
            else
            {
                EXPECT('\0' == state[0] && 0 == strcmp(text, c->expected), "mode %d: %s, run %d: [%s] %s, not [%s]",
                       mode, name, round, text, state, c->expected);
            }
        }

        /* An array whose middle set is refused, then an array of valid sets. */
        run_other(stmt, mode, name);
        SetRow* rows = c->binding.rows;
        SQLUSMALLINT statuses[SETS];
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < SETS; ++i)
            {
                rows[i] = ((0 == pass) && (1 == i)) ? c->bad : c->good;
                statuses[i] = 99;
            }
            bind_case(stmt, c, rows, SETS);
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
            const SQLRETURN rc = SQLExecute(stmt);
            odbc_first_state(SQL_HANDLE_STMT, stmt, state);
            SQLFreeStmt(stmt, SQL_CLOSE);
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, NULL, 0);
            if (0 == pass)
            {
                EXPECT((SQL_ERROR == rc || SQL_SUCCESS_WITH_INFO == rc) && SQL_PARAM_SUCCESS == statuses[0] &&
                           SQL_PARAM_ERROR == statuses[1] && SQL_PARAM_UNUSED == statuses[2],
                       "mode %d: %s, refusing array: %d %s, statuses %u %u %u", mode, name, (int)rc, state,
                       statuses[0], statuses[1], statuses[2]);
            }
            else
            {
                EXPECT(SQL_SUCCESS == rc && SQL_PARAM_SUCCESS == statuses[0] && SQL_PARAM_SUCCESS == statuses[1] &&
                           SQL_PARAM_SUCCESS == statuses[2],
                       "mode %d: %s, valid array after the refusing one: %d %s, statuses %u %u %u", mode, name,
                       (int)rc, state, statuses[0], statuses[1], statuses[2]);
            }
        }
        /* A single valid value on the statement after the arrays. */
        bind_case(stmt, c, &row, 1);
        row = c->good;
        run_back(stmt, text, state);
        EXPECT('\0' == state[0] && 0 == strcmp(text, c->expected), "mode %d: %s after the arrays: [%s] %s", mode,
               name, text, state);
    }

    /* 07006: a pair the table lacks is refused at SQLBindParameter; the
       binding of a convertible pair after it runs. */
    run_other(stmt, mode, "07006 case");
    SQL_DATE_STRUCT date = { 2024, 2, 29 };
    SQLLEN length = sizeof(date);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLRETURN rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_INTEGER, 10, 0, &date,
                                    sizeof(date), &length);
    odbc_first_state(SQL_HANDLE_STMT, stmt, state);
    EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "07006"), "mode %d: DATE into INTEGER bound: %d %s", mode, (int)rc,
           state);
    SQLINTEGER five = 5;
    length = sizeof(five);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &five, sizeof(five), &length);
    run_back(stmt, text, state);
    EXPECT('\0' == state[0] && 0 == strcmp(text, "5"), "mode %d: INTEGER after the 07006 binding: [%s] %s", mode,
           text, state);

    /* A value supplied at execution time, each time first after another
       binding ran: refused (too long for VARCHAR(3)), cancelled before any
       piece, then valid.  Neither the refusal nor the cancel stays for the
       executions after it. */
    static const char* const PIECES[] = { "abcdef", NULL, "abc" };
    for (int round = 0; round < 3; ++round)
    {
        run_other(stmt, mode, "data at execution");
        char token_buffer[8] = "";
        SQLLEN at_execution = SQL_DATA_AT_EXEC;
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 3, 0, token_buffer, sizeof(token_buffer),
                         &at_execution);
        rc = SQLExecute(stmt);
        SQLPOINTER token = NULL;
        if (SQL_NEED_DATA == rc)
        {
            rc = SQLParamData(stmt, &token);
        }
        if ((SQL_NEED_DATA == rc) && (NULL == PIECES[round]))
        {
            rc = SQLCancel(stmt);
            EXPECT(SQL_SUCCESS == rc, "mode %d: SQLCancel while values are asked for: %d", mode, (int)rc);
            continue;
        }
        if (SQL_NEED_DATA == rc)
        {
            rc = SQLPutData(stmt, (SQLPOINTER)PIECES[round], SQL_NTS);
            if (SQL_SUCCEEDED(rc))
            {
                rc = SQLParamData(stmt, &token);
            }
        }
        odbc_first_state(SQL_HANDLE_STMT, stmt, state);
        text[0] = '\0';
        if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt)))
        {
            SQLLEN indicator = 0;
            SQLGetData(stmt, 1, SQL_C_CHAR, text, TEXT_MAX, &indicator);
        }
        if (0 == round)
        {
            EXPECT(SQL_ERROR == rc && 0 == strcmp(state, "22001"), "mode %d: data at execution of 6 into 3: %d %s",
                   mode, (int)rc, state);
        }
        else
        {
            EXPECT(SQL_SUCCEEDED(rc) && 0 == strcmp(text, "abc"), "mode %d: data at execution: %d [%s] %s", mode,
                   (int)rc, text, state);
        }
        SQLFreeStmt(stmt, SQL_CLOSE);
    }
    run_other(stmt, mode, "after data at execution");
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0);
}

static void check_mode(SQLHENV env, const char* connection, int mode)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    char text[1024];
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    snprintf(text, sizeof(text), "%s;QueryMode=%d", connection, mode);
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLDriverConnect(dbc, NULL, (SQLCHAR*)text, SQL_NTS, out, sizeof(out), &length, SQL_DRIVER_NOPROMPT)))
    {
        char state[6];
        odbc_first_state(SQL_HANDLE_DBC, dbc, state);
        fprintf(stderr, "SKIP: no node (%s)\n", state);
        exit(77);
    }
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    check_matrix(stmt, mode);
    check_failing_sets(stmt, mode);
    check_refusal_then_valid(stmt, mode);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

int main(int argc, char** argv)
{
    const char* connection = (argc > 1) ? argv[1] : "DSN=QuarnCassDSN";
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    check_mode(env, connection, 0);
    check_mode(env, connection, 2);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (0 == g_failures)
    {
        printf("every C type into every reported SQL type converts or is refused as the table says\n");
    }
    return (0 == g_failures) ? 0 : 1;
}
