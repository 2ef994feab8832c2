/* Disagreements of parameter markers with their literals that the checks
   of markers know of, each with its cause: such a case runs and is shown but
   fails nothing, and one that agrees says so, for its entry to go.  A case
   matches when its statement with markers holds the entry's text and its
   binding's name is among the entry's (blank-separated; "*" for every one).
   Plain C, shared by the engine's in-process check and the C program that
   runs through the driver manager. */
#ifndef QUARN_TESTS_MARKER_KNOWN_DISAGREEMENTS_H
#define QUARN_TESTS_MARKER_KNOWN_DISAGREEMENTS_H

#include <stddef.h>
#include <string.h>

typedef struct
{
    const char* text;
    const char* bindings;
    const char* cause;
} QuarnKnownDisagreement;

static const QuarnKnownDisagreement QUARN_KNOWN_DISAGREEMENTS[] = {
    /* Being mended elsewhere. */

    /* SIGN of a marker answers 0, or the sign of an earlier run: it reads
       its argument's metadata after that is freed (so that in process it
       is not run at all, QUARN_MARKER_CASES_NOT_RUN). */
    {"{fn SIGN(?)}", "integer integer-42 decimal-text decimal-numeric", "SIGN of a marker reads freed metadata"},

    /* A fractional value bound to an integer argument is cut (or answers
       NULL) where its literal is refused 22018; MOD, CAST and CONVERT to
       DECIMAL of a fractional marker lose its fraction. */
    {"{fn CHAR(?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn CURRENT_TIME(?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn CURRENT_TIMESTAMP(?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn POWER(1, ?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn RAND(?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn REPEAT('abc', ?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn ROUND(1, ?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn SPACE(?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn TIMESTAMPADD(SQL_TSI_DAY, ?,", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn TRUNCATE(1, ?)}", "double decimal-text decimal-numeric", "fraction bound to an integer argument"},
    {"{fn MOD(", "double", "MOD of a fractional marker"},
    {"CAST(? AS DEC", "double", "CAST to DECIMAL of a fractional marker"},
    {"CAST(? AS NUMERIC)", "double", "CAST to DECIMAL of a fractional marker"},
    {"{fn CONVERT(?, SQL_DECIMAL)}", "double", "CONVERT to DECIMAL of a fractional marker"},
    {"{fn CONVERT(?, SQL_NUMERIC)}", "double", "CONVERT to DECIMAL of a fractional marker"},

    /* A marker under an aggregate or a scalar sub-query in a UNION arm, or
       beside a column in an ordered UNION, is refused where its literal
       runs; so is a timestamp marker under MAX in a comparison's
       sub-query. */
    {" UNION ALL SELECT ", "text wide date timestamp null-text null-integer",
     "marker under an aggregate or sub-query in a UNION arm"},
    {" UNION SELECT ",
     "integer integer-42 bigint bigint-large double decimal-text decimal-numeric text wide date timestamp null-text",
     "marker beside a column in an ordered UNION"},
    {"= (SELECT MAX(?) FROM ", "timestamp", "timestamp marker under MAX in a comparison's sub-query"},

    /* A NULL takes no type but its binding's: bound as text it is refused
       beside a value of another type, bound as an integer it fails into an
       interval of two fields; a literal NULL in a UNION arm beside an
       integer is refused where the NULL marker runs. */
    {"COALESCE(?, 7)", "null-text", "NULL marker bound as text beside another type"},
    {"COALESCE(c_int, ?)", "null-text", "NULL marker bound as text beside another type"},
    {"COALESCE(MAX(c_int), ?)", "null-text", "NULL marker bound as text beside another type"},
    {"THEN ? ELSE 7", "null-text", "NULL marker bound as text beside another type"},
    {"SELECT ? UNION SELECT 7", "null-integer", "literal NULL in a UNION arm beside another type"},
    {"_TO_HOUR)}", "null-integer", "NULL integer marker into an interval of two fields"},
    {" TO HOUR)", "null-integer", "NULL integer marker into an interval of two fields"},
    {"_TO_MINUTE)}", "null-integer", "NULL integer marker into an interval of two fields"},
    {" TO MINUTE)", "null-integer", "NULL integer marker into an interval of two fields"},
    {"_TO_SECOND)}", "null-integer", "NULL integer marker into an interval of two fields"},
    {" TO SECOND)", "null-integer", "NULL integer marker into an interval of two fields"},
    {"_TO_MONTH)}", "null-integer", "NULL integer marker into an interval of two fields"},
    {" TO MONTH)", "null-integer", "NULL integer marker into an interval of two fields"},

    /* SQLExecDirect gives a marker in a UNION arm the other arm's type;
       SQLPrepare does not. */
    {"SELECT ? UNION SELECT ?", "*", "SQLExecDirect of a marker in a UNION arm"},
    {"SELECT ? UNION ALL SELECT B FROM T", "binary", "SQLExecDirect of a marker in a UNION arm"},
    {"SELECT ? UNION SELECT {ts", "timestamp", "SQLExecDirect of a marker in a UNION arm"},
    {"UNION ALL SELECT ?", "double decimal-text decimal-numeric timestamp", "SQLExecDirect of a marker in a UNION arm"},

    /* A UNION column beside a marker's is described as long as its literal
       arm. */
    {"SELECT ? UNION SELECT 'abc'", "text", "UNION column described shorter than the marker's value"},
    {"SELECT 'abc' UNION ALL SELECT ?", "text", "UNION column described shorter than the marker's value"},
    {"SELECT ? UNION SELECT 0x00", "binary", "UNION column described shorter than the marker's value"},
    {"SELECT 0x00 UNION ALL SELECT ?", "binary", "UNION column described shorter than the marker's value"},

    /* CAST to a character type of a length does not cut, and CAST to a
       DECIMAL of a precision does not hold the value to it. */
    {"CHAR(3))", "*", "CAST to a character type of a length does not cut"},
    {"CHAR VARYING(3))", "*", "CAST to a character type of a length does not cut"},
    {"CHARACTER VARYING(3))", "*", "CAST to a character type of a length does not cut"},
    {"CHARACTER(3))", "*", "CAST to a character type of a length does not cut"},
    {"(5,2))", "bigint-large decimal-text decimal-numeric", "CAST to DECIMAL of a precision does not hold the value"},

    /* Found by these checks and not yet mended. */

    /* A DOUBLE marker converted to text has 15 significant digits, the
       literal it stands for 17. */
    {"{fn CONCAT(?, 'abc')}", "double", "DOUBLE marker as text"},
    {"{fn CONCAT('abc', ?)}", "double", "DOUBLE marker as text"},
    {"{fn INSERT(?, 1, 1, 'abc')}", "double", "DOUBLE marker as text"},
    {"{fn INSERT('abc', 1, 1, ?)}", "double", "DOUBLE marker as text"},
    {"{fn LENGTH(?)}", "double", "DOUBLE marker as text"},
    {"{fn RIGHT(?, 1)}", "double", "DOUBLE marker as text"},
    /* CONVERT to binary: the bytes of the marker's bound type against those
       of the literal's type; a DOUBLE marker converts where a DOUBLE
       literal is refused 07006. */
    {"{fn CONVERT(?, SQL_BINARY)}", "integer integer-42 bigint double", "CONVERT of a marker to binary"},
    {"{fn CONVERT(?, SQL_VARBINARY)}", "integer integer-42 bigint double", "CONVERT of a marker to binary"},
};

/* The cases of a fault that reads freed memory: the checks that run the
   engine in process (under the sanitizers in CI) do not run them while the
   fault stands, so that its report hides no other; the C program runs them
   in its workers and judges them as known disagreements. */
static const QuarnKnownDisagreement QUARN_MARKER_CASES_NOT_RUN[] = {
    {"{fn SIGN(?)}", "*", "SIGN of a marker reads freed metadata"},
};

/* The entry of the list that the statement with markers and the binding
   match, or NULL. */
static inline const QuarnKnownDisagreement* quarn_marker_case_listed(const QuarnKnownDisagreement* in_list,
                                                                     size_t in_count, const char* in_text,
                                                                     const char* in_binding)
{
    const size_t length = strlen(in_binding);
    for (size_t i = 0; i < in_count; ++i)
    {
        const QuarnKnownDisagreement* known = &in_list[i];
        int bound = (0 == strcmp(known->bindings, "*"));
        for (const char* p = known->bindings; !bound && (NULL != (p = strstr(p, in_binding))); p += length)
        {
            bound = ((p == known->bindings) || (' ' == p[-1])) && (('\0' == p[length]) || (' ' == p[length]));
        }
        if (bound && (NULL != strstr(in_text, known->text)))
        {
            return known;
        }
    }
    return NULL;
}

/* The known disagreement the statement with markers and the binding match. */
static inline const QuarnKnownDisagreement* quarn_known_disagreement(const char* in_text, const char* in_binding)
{
    return quarn_marker_case_listed(QUARN_KNOWN_DISAGREEMENTS,
                                    sizeof(QUARN_KNOWN_DISAGREEMENTS) / sizeof(QUARN_KNOWN_DISAGREEMENTS[0]), in_text,
                                    in_binding);
}

/* Whether the engine in process leaves the case unrun (NULL when it runs). */
static inline const QuarnKnownDisagreement* quarn_marker_case_not_run(const char* in_text, const char* in_binding)
{
    return quarn_marker_case_listed(QUARN_MARKER_CASES_NOT_RUN,
                                    sizeof(QUARN_MARKER_CASES_NOT_RUN) / sizeof(QUARN_MARKER_CASES_NOT_RUN[0]),
                                    in_text, in_binding);
}

#endif
