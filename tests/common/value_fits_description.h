/* Whether a value an application read fits what the driver described its
   column as: a text no longer than the described size, a decimal within its
   precision and scale, an integer within its type, a date, time or timestamp
   in its form with no more fraction digits than described, a binary no
   longer than its size.  The value is the text SQLGetData gave for
   SQL_C_CHAR (UTF-8).  Plain C, so that the C programs that run through the
   driver manager and the C++ harnesses that run the engine in process hold
   their answers to one rule. */
#ifndef QUARN_TESTS_VALUE_FITS_DESCRIPTION_H
#define QUARN_TESTS_VALUE_FITS_DESCRIPTION_H

#include <ctype.h>
#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <sql.h>
#include <sqlext.h>

/* The count of code points of UTF-8 text. */
static inline size_t quarn_utf8_length(const char* in_text)
{
    size_t count = 0;
    for (const unsigned char* p = (const unsigned char*)in_text; '\0' != *p; ++p)
    {
        count += (0x80 != (*p & 0xc0)) ? 1 : 0;
    }
    return count;
}

/* The digits before and after the point of a plain decimal text ("-12.50"),
   leading zeros of the whole part not counted; 0 when it is no such text. */
static inline int quarn_decimal_digits(const char* in_text, size_t* out_whole, size_t* out_fraction)
{
    const char* p = in_text;
    *out_whole = 0;
    *out_fraction = 0;
    if (('-' == *p) || ('+' == *p))
    {
        ++p;
    }
    const char* start = p;
    while ('0' == *p)
    {
        ++p;
    }
    for (; isdigit((unsigned char)*p); ++p)
    {
        ++*out_whole;
    }
    if ('.' == *p)
    {
        for (++p; isdigit((unsigned char)*p); ++p)
        {
            ++*out_fraction;
        }
    }
    return ('\0' == *p) && (p != start);
}

/* Whether the text is `in_count` digits at in_text. */
static inline int quarn_digits_at(const char* in_text, size_t in_count)
{
    for (size_t i = 0; i < in_count; ++i)
    {
        if (!isdigit((unsigned char)in_text[i]))
        {
            return 0;
        }
    }
    return 1;
}

/* Whether the text is "hh:mm:ss" with at most in_digits fraction digits
   after a point. */
static inline int quarn_time_form(const char* in_text, SQLSMALLINT in_digits)
{
    if ((strlen(in_text) < 8) || !quarn_digits_at(in_text, 2) || (':' != in_text[2]) ||
        !quarn_digits_at(in_text + 3, 2) || (':' != in_text[5]) || !quarn_digits_at(in_text + 6, 2))
    {
        return 0;
    }
    const char* rest = in_text + 8;
    if ('\0' == *rest)
    {
        return 1;
    }
    if ('.' != *rest)
    {
        return 0;
    }
    const size_t fraction = strlen(rest + 1);
    return quarn_digits_at(rest + 1, fraction) && (fraction <= (size_t)((in_digits > 0) ? in_digits : 0));
}

static inline int quarn_date_form(const char* in_text)
{
    return (strlen(in_text) >= 10) && quarn_digits_at(in_text, 4) && ('-' == in_text[4]) &&
           quarn_digits_at(in_text + 5, 2) && ('-' == in_text[7]) && quarn_digits_at(in_text + 8, 2);
}

/* Whether the text is an integer within [in_low, in_high]. */
static inline int quarn_integer_within(const char* in_text, long long in_low, unsigned long long in_high)
{
    char* end = NULL;
    errno = 0;
    if ('-' == in_text[0])
    {
        const long long value = strtoll(in_text, &end, 10);
        return (0 == errno) && ('\0' == *end) && (end != in_text) && (value >= in_low);
    }
    const unsigned long long value = strtoull(in_text, &end, 10);
    return (0 == errno) && ('\0' == *end) && (end != in_text) && isdigit((unsigned char)in_text[0]) &&
           (value <= in_high);
}

/* The kind of a SQL type as a client sends a value: 'n' a number, 't'
   text, 'd' a date, 's' a timestamp, 'o' another. */
static inline char quarn_type_kind(SQLSMALLINT in_type)
{
    switch (in_type)
    {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return 'n';
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR: return 't';
        case SQL_TYPE_DATE: return 'd';
        case SQL_TYPE_TIMESTAMP: return 's';
        default: return 'o';
    }
}

/* Whether a marker described as in_type with in_digits decimal digits holds
   the value a client sends as its text as it is: a type of the value's kind
   (in_kind, as quarn_type_kind gives), and for a number of in_fraction
   fraction digits an approximate type or an exact one of at least that
   scale. A value the description does not hold is cut or converted by the
   client before the driver sees it. */
static inline int quarn_description_holds(char in_kind, int in_fraction, SQLSMALLINT in_type, SQLSMALLINT in_digits)
{
    if (quarn_type_kind(in_type) != in_kind)
    {
        return 0;
    }
    switch (in_type)
    {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: return 0 == in_fraction;
        case SQL_DECIMAL:
        case SQL_NUMERIC: return in_digits >= in_fraction;
        default: return 1;
    }
}

/* NULL when the value fits its column's description (type, column size,
   decimal digits, whether unsigned), else what does not fit. */
static inline const char* quarn_value_misfit(SQLSMALLINT in_type, SQLULEN in_size, SQLSMALLINT in_digits,
                                             int in_unsigned, const char* in_text)
{
    size_t whole = 0;
    size_t fraction = 0;
    switch (in_type)
    {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return ((0 == in_size) || (quarn_utf8_length(in_text) <= in_size))
                       ? NULL
                       : "more characters than the column size";
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        {
            const size_t hex = strlen(in_text);
            if ((0 != hex % 2) || !isxdigit((unsigned char)((0 == hex) ? '0' : in_text[0])))
            {
                return "a binary value that is not hexadecimal text";
            }
            return ((0 == in_size) || (hex / 2 <= in_size)) ? NULL : "more bytes than the column size";
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            if (!quarn_decimal_digits(in_text, &whole, &fraction))
            {
                return "an exact value that is not a decimal number";
            }
            if (fraction > (size_t)((in_digits > 0) ? in_digits : 0))
            {
                return "more fraction digits than the scale";
            }
            return ((0 == in_size) || (whole + (size_t)((in_digits > 0) ? in_digits : 0) <= in_size))
                       ? NULL
                       : "more digits than the precision";
        case SQL_BIT:
            return ((0 == strcmp(in_text, "0")) || (0 == strcmp(in_text, "1"))) ? NULL : "a BIT that is not 0 or 1";
        case SQL_TINYINT:
            return (in_unsigned ? quarn_integer_within(in_text, 0, 255) : quarn_integer_within(in_text, -128, 127))
                       ? NULL
                       : "an integer out of the TINYINT range";
        case SQL_SMALLINT:
            return (in_unsigned ? quarn_integer_within(in_text, 0, 65535) : quarn_integer_within(in_text, -32768, 32767))
                       ? NULL
                       : "an integer out of the SMALLINT range";
        case SQL_INTEGER:
            return (in_unsigned ? quarn_integer_within(in_text, 0, 4294967295ull)
                                : quarn_integer_within(in_text, -2147483647ll - 1, 2147483647ull))
                       ? NULL
                       : "an integer out of the INTEGER range";
        case SQL_BIGINT:
            return (in_unsigned ? quarn_integer_within(in_text, 0, 18446744073709551615ull)
                                : quarn_integer_within(in_text, -9223372036854775807ll - 1, 9223372036854775807ull))
                       ? NULL
                       : "an integer out of the BIGINT range";
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        {
            char* end = NULL;
            const double value = strtod(in_text, &end);
            if ((end == in_text) || ('\0' != *end))
            {
                return "an approximate value that is not a number";
            }
            return ((SQL_REAL != in_type) || !isfinite(value) || (fabs(value) <= (double)FLT_MAX))
                       ? NULL
                       : "a value past the REAL range";
        }
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return (quarn_date_form(in_text) && (10 == strlen(in_text))) ? NULL : "not a date";
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return quarn_time_form(in_text, in_digits) ? NULL : "not a time of the described fraction digits";
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return (quarn_date_form(in_text) && (' ' == in_text[10]) && quarn_time_form(in_text + 11, in_digits))
                       ? NULL
                       : "not a timestamp of the described fraction digits";
        default:
            return NULL;
    }
}

#endif
