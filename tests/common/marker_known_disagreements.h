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
    /* Found by these checks and not yet mended. */

    /* A DOUBLE marker converted to text has 15 significant digits, as every
       DOUBLE of the engine has as text (CONVERT(x, SQL_DOUBLE) too); the
       literal the check writes for it is a DECIMAL, whose text is its 17
       digits as written. */
    {"{fn CONCAT(?, 'abc')}", "double", "DOUBLE marker as text"},
    {"{fn CONCAT('abc', ?)}", "double", "DOUBLE marker as text"},
    {"{fn INSERT(?, 1, 1, 'abc')}", "double", "DOUBLE marker as text"},
    {"{fn INSERT('abc', 1, 1, ?)}", "double", "DOUBLE marker as text"},
    {"{fn LENGTH(?)}", "double", "DOUBLE marker as text"},
    {"{fn RIGHT(?, 1)}", "double", "DOUBLE marker as text"},
    {"CHAR(40))", "double", "DOUBLE marker as text"},
    {"CHARACTER(40))", "double", "DOUBLE marker as text"},
    /* CONVERT to binary: the bytes of the marker's bound type (INTEGER: 4)
       against those of the literal's (42 is a SMALLINT: 2); a DOUBLE marker
       converts where the literal, a DECIMAL, is refused 07006 as every
       DECIMAL is. */
    {"{fn CONVERT(?, SQL_BINARY)}", "integer integer-42 bigint double", "CONVERT of a marker to binary"},
    {"{fn CONVERT(?, SQL_VARBINARY)}", "integer integer-42 bigint double", "CONVERT of a marker to binary"},
};

/* The cases of a fault that reads freed memory: the checks that run the
   engine in process (under the sanitizers in CI) do not run them while the
   fault stands, so that its report hides no other; the C program runs them
   in its workers and judges them as known disagreements. */
static const QuarnKnownDisagreement QUARN_MARKER_CASES_NOT_RUN[] = {
    /* None: an entry that matches no statement keeps the array valid C. */
    {"", "", "nothing is left unrun"},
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
