// The clean-up of statement text on its way to Cassandra as CQL: the
// trailing terminators, the TRUNCATE TABLE rewrite and the driver's catalog
// qualifier; and what the driver reads from such text: its bind markers,
// whether it is a counter update.
#pragma once

#include "Support/PlatformAbstraction/quarn_string.h"

#include <cstddef>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Removes every trailing ";", blank, line feed, tab, carriage return,
    // form feed and vertical tab; the same characters inside stay.
    void StripStatementTerminators(Support::quarn_string& io_text);

    // Removes leading blanks and tabs; when the text then begins with
    // "TRUNCATE TABLE" (any letter case) it becomes "TRUNCATE " and the rest,
    // and the answer is true.
    bool RewriteTruncateTable(Support::quarn_string& io_text);

    // Replaces each catalog qualifier "Cassandra." (any letter case) that
    // begins a dotted name by one blank.  Only a qualifier standing where a
    // name starts counts: never inside a string literal, a quoted name, a
    // comment, or after another name part, so "ks.mycassandra.t" and
    // 'Cassandra.x' stay as they are.
    void RemoveCatalogQualifiers(Support::quarn_string& io_text);

    // The bind markers ("?") of the text, those inside a string literal, a
    // quoted name or a comment aside.
    size_t CountBindMarkers(const Support::quarn_string& in_text);

    // The table that a CQL text changes in a way that is not idempotent, its
    // keyspace left out and a quoted name as it is written; empty for any
    // other text.  A counter batch (its first UPDATE's table), or an UPDATE
    // whose SET clause adds to or takes from a column a number or a marker
    // (c = c + 1, "C" = "C" - ?, c = c + :n, l = l + ?): a counter's change
    // or, through a marker, a list's append or removal, which the text
    // cannot tell apart (nor a set's, harmless twice); none is sent twice.
    // Read from the text's tokens in one pass: words inside string
    // literals, quoted names and comments are not keywords, and no text,
    // however long, costs more than its length.
    Support::quarn_string CounterUpdateTable(const Support::quarn_string& in_cql);

    // Whether a second run of the CQL text may change what its first run
    // did, so that it is never sent twice: a counter batch or change, a
    // conditional statement (any IF: IF NOT EXISTS, IF EXISTS, IF a
    // condition), or an assignment that adds to or takes from its own
    // column (c = c + x, c = x + c, c = c - x) anywhere in the text, in a
    // batch or not, except the additions of a set's or map's literal
    // (c = c + {...}) and the removals of a collection literal
    // (c = c - [...], c = c - {...}), which a second run leaves as the
    // first did.  A marker's value is not known here: c = c + ? may be a
    // list's append, and counts.  One pass over the tokens, as above.
    bool IsSentOnceOnly(const Support::quarn_string& in_cql);

    // Whether the text holds the ASCII word at the position, letter case aside.
    bool MatchesWordIgnoringCase(const Support::quarn_string& in_text, size_t in_at, const char* in_word);
}
}
