// The text rewrites before CQL leaves the driver, each aware of quoted
// names, strings and comments: statement terminators stripped, TRUNCATE
// TABLE rewritten, the driver's catalog qualifier removed; and the count of
// the bind markers, which CQL text cannot be given values for.
#include "DataEngine/CQLTextCleanup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char CLEANUP_QUALIFIER[] = "cassandra.";
        // The count leaves out the terminating null: ten characters, the dot included.
        constexpr size_t CLEANUP_QUALIFIER_LENGTH = sizeof(CLEANUP_QUALIFIER) - 1;

        // Characters that continue a name or join its parts: a qualifier
        // right after one of them is not at the start of a name.
        bool CleanupContinuesName(char in_c)
        {
            // The cast keeps bytes above 0x7F from reaching isalnum as negative values, for which
            // it is undefined. Those bytes count as part of a name, so a UTF-8 letter before the
            // qualifier does not look like the start of a name.
            return std::isalnum(static_cast<unsigned char>(in_c)) || ('_' == in_c) || ('.' == in_c) ||
                   ('"' == in_c) || ('$' == in_c) || (0 != (static_cast<unsigned char>(in_c) & 0x80));
        }

        // The end (one past) of the quoted run that starts at in_at with the
        // quote character; a doubled quote stays inside.  An open run ends
        // with the text.
        size_t CleanupEndOfQuoted(const Support::quarn_string& in_text, size_t in_at, char in_quote)
        {
            size_t i = in_at + 1;
            while (i < in_text.size())
            {
                if (in_text[i] == in_quote)
                {
                    // In 'it''s' the quote at 3 is followed by one at 4, so the scan goes on at 5
                    // and the run ends at 7, one past the quote at 6.
                    if ((i + 1 < in_text.size()) && (in_text[i + 1] == in_quote))
                    {
                        i += 2;
                        continue;
                    }
                    return i + 1;
                }
                ++i;
            }
            return in_text.size();
        }

        size_t CleanupEndOfMarker(const Support::quarn_string& in_text, size_t in_from, const char* in_marker)
        {
            const size_t found = in_text.find(in_marker, in_from);
            return (Support::quarn_string::npos == found) ? in_text.size() : found + std::strlen(in_marker);
        }

        // The end (one past) of the string, quoted name or comment that
        // starts at in_at; in_at itself when none starts there.
        size_t CleanupEndOfSkipped(const Support::quarn_string& in_text, size_t in_at)
        {
            // Needs in_at inside the text. Whatever starts here ends at least one character
            // further on, so callers take a result equal to in_at as "nothing to skip" and
            // otherwise jump to it without the risk of standing still.
            const char c = in_text[in_at];
            const char next = (in_at + 1 < in_text.size()) ? in_text[in_at + 1] : '\0';
            if (('\'' == c) || ('"' == c))
            {
                return CleanupEndOfQuoted(in_text, in_at, c);
            }
            if (('$' == c) && ('$' == next))
            {
                return CleanupEndOfMarker(in_text, in_at + 2, "$$");
            }
            // Both line comment forms, -- and //, run through their newline, which counts as part
            // of the comment.
            if ((('-' == c) || ('/' == c)) && (c == next))
            {
                return CleanupEndOfMarker(in_text, in_at + 2, "\n");
            }
            if (('/' == c) && ('*' == next))
            {
                return CleanupEndOfMarker(in_text, in_at + 2, "*/");
            }
            return in_at;
        }
    }

    namespace
    {
        enum class CleanupTokenKind
        {
            END,
            WORD,
            QUOTED_NAME,
            LITERAL,
            MARK
        };

        // A token holds only its half-open range in the text, no characters of its own. It means
        // something only together with the very text it was cut from, unchanged.
        struct CleanupToken
        {
            CleanupTokenKind m_kind;
            size_t m_begin;
            size_t m_end;
        };

        // Narrower than CleanupContinuesName: a dot, a quote or a dollar sign ends a word here, so
        // that ks.t gives three tokens and the dot can be tested as a mark.
        bool CleanupIsWordCharacter(char in_c)
        {
            return std::isalnum(static_cast<unsigned char>(in_c)) || ('_' == in_c) ||
                   (0 != (static_cast<unsigned char>(in_c) & 0x80));
        }

        // The tokens of the text in order, blanks and comments left out, and
        // an END token after them: words, quoted names, literals (strings
        // and $$ bodies) and single marks.  One pass, no backtracking.
        std::vector<CleanupToken> CleanupTokens(const Support::quarn_string& in_text)
        {
            std::vector<CleanupToken> tokens;
            size_t i = 0;
            while (i < in_text.size())
            {
                const char c = in_text[i];
                if (std::isspace(static_cast<unsigned char>(c)))
                {
                    ++i;
                    continue;
                }
                const size_t skipped = CleanupEndOfSkipped(in_text, i);
                if (skipped != i)
                {
                    // A comment matches neither branch and leaves no token. A dollar sign gets
                    // here only as the start of a $$ body; a single one becomes a mark further
                    // down.
                    if ('"' == c)
                    {
                        tokens.push_back({CleanupTokenKind::QUOTED_NAME, i, skipped});
                    }
                    else if (('\'' == c) || ('$' == c))
                    {
                        tokens.push_back({CleanupTokenKind::LITERAL, i, skipped});
                    }
                    i = skipped;
                    continue;
                }
                if (CleanupIsWordCharacter(c))
                {
                    // Digits are word characters too: 10 is one word, while -1 is a mark and a
                    // word, and 1.5 is a word, a mark and a word.
                    size_t end = i + 1;
                    while ((end < in_text.size()) && CleanupIsWordCharacter(in_text[end]))
                    {
                        ++end;
                    }
                    tokens.push_back({CleanupTokenKind::WORD, i, end});
                    i = end;
                    continue;
                }
                tokens.push_back({CleanupTokenKind::MARK, i, i + 1});
                ++i;
            }
            // The list is therefore never empty, and its last index is always the END token, which
            // the functions below use as their stop.
            tokens.push_back({CleanupTokenKind::END, in_text.size(), in_text.size()});
            return tokens;
        }

        bool CleanupIsKeyword(const Support::quarn_string& in_text, const CleanupToken& in_token, const char* in_word)
        {
            // MatchesWordIgnoringCase compares only as many characters as the word has, so without
            // the length test SETTINGS would pass for SET. A quoted name is never a keyword,
            // whatever it spells.
            return (CleanupTokenKind::WORD == in_token.m_kind) &&
                   (std::strlen(in_word) == in_token.m_end - in_token.m_begin) &&
                   MatchesWordIgnoringCase(in_text, in_token.m_begin, in_word);
        }

        bool CleanupIsMark(const Support::quarn_string& in_text, const CleanupToken& in_token, char in_mark)
        {
            return (CleanupTokenKind::MARK == in_token.m_kind) && (in_mark == in_text[in_token.m_begin]);
        }

        bool CleanupIsName(const CleanupToken& in_token)
        {
            return (CleanupTokenKind::WORD == in_token.m_kind) || (CleanupTokenKind::QUOTED_NAME == in_token.m_kind);
        }

        // The name a column token stands for: an unquoted name in lower
        // case (CQL folds it so), a quoted one as written between its
        // quotes, a doubled quote as one.
        Support::quarn_string CleanupNameOf(const Support::quarn_string& in_text, const CleanupToken& in_token)
        {
            Support::quarn_string name;
            if (CleanupTokenKind::WORD == in_token.m_kind)
            {
                for (size_t i = in_token.m_begin; i < in_token.m_end; ++i)
                {
                    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(in_text[i]))));
                }
                return name;
            }
            // The closing quote is left out when there is one. The first test keeps a lone opening
            // quote at the end of the text from being taken for its own closing quote.
            const size_t last = (in_token.m_end > in_token.m_begin + 1) && ('"' == in_text[in_token.m_end - 1])
                                    ? in_token.m_end - 1
                                    : in_token.m_end;
            for (size_t i = in_token.m_begin + 1; i < last; ++i)
            {
                name.push_back(in_text[i]);
                // Steps over the second quote of a doubled pair once the first is stored: "a""b"
                // gives a"b.
                i += (('"' == in_text[i]) && (i + 1 < last)) ? 1 : 0;
            }
            return name;
        }

        // The table named from token in_at on (keyspace.table or table),
        // its last part as written; empty when no name stands there.
        Support::quarn_string CleanupTableAt(const Support::quarn_string& in_text,
                                             const std::vector<CleanupToken>& in_tokens, size_t& io_at)
        {
            if (!CleanupIsName(in_tokens[io_at]))
            {
                return Support::quarn_string();
            }
            size_t last = io_at;
            // A dot at last + 1 is not the END token, so the token at last + 2 exists. For ks.t
            // the loop moves last from ks to t, and io_at ends up on the token after t. Without a
            // name io_at stays where it was.
            while (CleanupIsMark(in_text, in_tokens[last + 1], '.') && CleanupIsName(in_tokens[last + 2]))
            {
                last += 2;
            }
            io_at = last + 1;
            return in_text.substr(in_tokens[last].m_begin, in_tokens[last].m_end - in_tokens[last].m_begin);
        }

        // Whether the SET clause's assignment at in_at adds to or takes from
        // its own column a number or a marker: c = c + 1, c = c - ?,
        // c = c + :n, c = c + -1.
        bool CleanupIsCounterChange(const Support::quarn_string& in_text, const std::vector<CleanupToken>& in_tokens,
                                    size_t in_at)
        {
            // Reads up to in_at + 5, which the caller must have checked: c = c + -1 is the column,
            // the equals sign, the column, the plus, the minus and the number. The names are
            // compared as CQL folds them, so Hits = hits + 1 matches but "Hits" = hits + 1 does
            // not.
            const CleanupToken& column = in_tokens[in_at];
            if (!CleanupIsName(column) || !CleanupIsMark(in_text, in_tokens[in_at + 1], '=') ||
                !CleanupIsName(in_tokens[in_at + 2]) ||
                (CleanupNameOf(in_text, column) != CleanupNameOf(in_text, in_tokens[in_at + 2])))
            {
                return false;
            }
            size_t at = in_at + 3;
            if (!CleanupIsMark(in_text, in_tokens[at], '+') && !CleanupIsMark(in_text, in_tokens[at], '-'))
            {
                return false;
            }
            ++at;
            // A second sign belongs to the number, as in c = c + -1.
            if (CleanupIsMark(in_text, in_tokens[at], '+') || CleanupIsMark(in_text, in_tokens[at], '-'))
            {
                ++at;
            }
            const CleanupToken& operand = in_tokens[at];
            // A word that starts with a digit is a number; another column's name or a collection
            // literal is no counter change here.
            return ((CleanupTokenKind::WORD == operand.m_kind) &&
                    std::isdigit(static_cast<unsigned char>(in_text[operand.m_begin]))) ||
                   CleanupIsMark(in_text, operand, '?') || CleanupIsMark(in_text, operand, ':');
        }
    }

    // Decides from the text alone, without the table's schema. An empty result means that no
    // counter update was recognised; otherwise it is the table's name without its keyspace, still
    // in its quotes if it had them.
    Support::quarn_string CounterUpdateTable(const Support::quarn_string& in_cql)
    {
        const std::vector<CleanupToken> tokens = CleanupTokens(in_cql);
        // Every look ahead below stops at the END token: it is no name, no
        // mark and no word.
        auto lookAhead = [&](size_t in_at) -> const CleanupToken& { return tokens[std::min(in_at, tokens.size() - 1)]; };
        // A counter batch holds nothing but counter updates, so its first UPDATE gives the table
        // without a look at the SET clause. Further tables in the batch are not reported.
        if (CleanupIsKeyword(in_cql, lookAhead(0), "BEGIN") && CleanupIsKeyword(in_cql, lookAhead(1), "COUNTER") &&
            CleanupIsKeyword(in_cql, lookAhead(2), "BATCH"))
        {
            for (size_t i = 3; i + 1 < tokens.size(); ++i)
            {
                if (CleanupIsKeyword(in_cql, tokens[i], "UPDATE"))
                {
                    size_t at = i + 1;
                    return CleanupTableAt(in_cql, tokens, at);
                }
            }
            return Support::quarn_string();
        }
        if (!CleanupIsKeyword(in_cql, lookAhead(0), "UPDATE"))
        {
            return Support::quarn_string();
        }
        // Token 0 is UPDATE and not END, so token 1 exists. CleanupTableAt moves at past the name.
        size_t at = 1;
        const Support::quarn_string table = CleanupTableAt(in_cql, tokens, at);
        if (table.empty())
        {
            return table;
        }
        // Passes over what may stand between the table and SET, such as USING TIMESTAMP. Without a
        // SET, at reaches the end, the loop below does not run and the result is empty.
        while ((at < tokens.size()) && !CleanupIsKeyword(in_cql, tokens[at], "SET"))
        {
            ++at;
        }
        // The SET clause ends at its WHERE (or IF, for a condition without
        // one); an assignment needs five tokens after it at least.
        for (++at; at + 5 < tokens.size(); ++at)
        {
            if (CleanupIsKeyword(in_cql, tokens[at], "WHERE") || CleanupIsKeyword(in_cql, tokens[at], "IF"))
            {
                break;
            }
            // Tried at every token and not only after commas, so the second assignment of SET a =
            // 1, c = c + 1 is found as well.
            if (CleanupIsCounterChange(in_cql, tokens, at))
            {
                return table;
            }
        }
        return Support::quarn_string();
    }

    // True when running the statement a second time could change the outcome: a counter update, a
    // condition with IF, or an assignment that adds to or takes from its own column, unless its
    // operand shows that repeating it changes nothing.
    bool IsSentOnceOnly(const Support::quarn_string& in_cql)
    {
        if (!CounterUpdateTable(in_cql).empty())
        {
            return true;
        }
        const std::vector<CleanupToken> tokens = CleanupTokens(in_cql);
        const size_t end = tokens.size() - 1;
        auto at = [&](size_t in_at) -> const CleanupToken& { return tokens[std::min(in_at, end)]; };
        auto endsOperand = [&](const CleanupToken& in_token) {
            // Besides the clauses that can follow an assignment, these are the words that start
            // the next statement of a batch, whose statements need no semicolon between them.
            static const char* const s_words[] = {"WHERE", "IF",     "AND",   "APPLY", "USING",
                                                  "UPDATE", "INSERT", "DELETE", "BEGIN", "SET"};
            if ((CleanupTokenKind::END == in_token.m_kind) || CleanupIsMark(in_cql, in_token, ',') ||
                CleanupIsMark(in_cql, in_token, ';'))
            {
                return true;
            }
            for (const char* word : s_words)
            {
                if (CleanupIsKeyword(in_cql, in_token, word))
                {
                    return true;
                }
            }
            return false;
        };
        for (size_t i = 0; i < end; ++i)
        {
            // A condition is judged against the stored row, which the first run may already have
            // changed, so a second run can answer differently.
            if (CleanupIsKeyword(in_cql, tokens[i], "IF"))
            {
                return true;
            }
            // Conditions of a WHERE clause, such as id = 1, pass this test too. They do no harm,
            // as their right side does not add to their own column.
            if (!CleanupIsName(tokens[i]) || !CleanupIsMark(in_cql, at(i + 1), '='))
            {
                continue;
            }
            // The assignment's right side: up to a comma, a keyword or the
            // end at the depth it starts at.  Each token is looked at once:
            // the scan goes on after it.
            const Support::quarn_string column = CleanupNameOf(in_cql, tokens[i]);
            const size_t first = i + 2;
            size_t last = first;
            int depth = 0;
            // Inside brackets nothing ends the operand: in m = m + {'a': 1, 'b': 2} the comma lies
            // at depth 1, and the scan runs on to the closing brace.
            while ((last < end) && ((0 != depth) || !endsOperand(tokens[last])))
            {
                const char mark = (CleanupTokenKind::MARK == tokens[last].m_kind) ? in_cql[tokens[last].m_begin] : '\0';
                depth += (('(' == mark) || ('[' == mark) || ('{' == mark)) ? 1 : 0;
                depth -= ((')' == mark) || (']' == mark) || ('}' == mark)) ? 1 : 0;
                // A closing bracket that was opened before the assignment ends its right side.
                if (depth < 0)
                {
                    break;
                }
                ++last;
            }
            const auto isColumn = [&](size_t in_at) {
                return (in_at < last) && CleanupIsName(tokens[in_at]) && (CleanupNameOf(in_cql, tokens[in_at]) == column);
            };
            char sign = '\0';
            size_t operand = last;
            // For c = c + 1, first is the second c, the sign is one token on and the operand two.
            if (isColumn(first) && (first + 1 < last))
            {
                // c = c + x, c = c - x
                sign = (CleanupTokenKind::MARK == tokens[first + 1].m_kind) ? in_cql[tokens[first + 1].m_begin] : '\0';
                operand = first + 2;
            }
            else if ((last >= first + 3) && isColumn(last - 1) && CleanupIsMark(in_cql, tokens[last - 2], '+'))
            {
                // c = x + c: a list's prepend
                sign = '+';
                operand = first;
            }
            if ((('+' == sign) || ('-' == sign)) && (operand < last))
            {
                const bool set = CleanupIsMark(in_cql, tokens[operand], '{');
                const bool list = CleanupIsMark(in_cql, tokens[operand], '[');
                // Adding a literal in braces to a set or map, or removing a set or list literal,
                // leaves the same result when repeated: s = s + {1} and l = l - [1] pass. l = l +
                // [1] would append twice, and with a marker or a number the kind is unknown or a
                // counter, so these answer true.
                if (('+' == sign) ? !set : !(set || list))
                {
                    return true;
                }
            }
            // The loop's own step then lands on last, the token that ended the operand, so an IF
            // right after an assignment is still seen.
            i = (last > i) ? last - 1 : i;
        }
        return false;
    }

    size_t CountBindMarkers(const Support::quarn_string& in_text)
    {
        size_t count = 0;
        size_t i = 0;
        while (i < in_text.size())
        {
            // A question mark within a string, quoted name or comment is no marker: a = ? AND b =
            // '?' counts one.
            const size_t end = CleanupEndOfSkipped(in_text, i);
            if (end != i)
            {
                i = end;
                continue;
            }
            count += ('?' == in_text[i]) ? 1 : 0;
            ++i;
        }
        return count;
    }

    bool MatchesWordIgnoringCase(const Support::quarn_string& in_text, size_t in_at, const char* in_word)
    {
        const size_t length = std::strlen(in_word);
        // The first test keeps the subtraction from wrapping below zero. Only the characters at
        // in_at are compared, so the match may end within a longer word; a caller that needs a
        // whole word checks that itself.
        if ((in_at > in_text.size()) || (in_text.size() - in_at < length))
        {
            return false;
        }
        for (size_t i = 0; i < length; ++i)
        {
            if (std::tolower(static_cast<unsigned char>(in_text[in_at + i])) !=
                std::tolower(static_cast<unsigned char>(in_word[i])))
            {
                return false;
            }
        }
        return true;
    }

    void StripStatementTerminators(Support::quarn_string& io_text)
    {
        // Only the tail is cut: a; b; becomes a; b, and a semicolon within a closing string stays,
        // as the quote after it stops the search. A text of nothing but terminators and blanks
        // becomes empty.
        const size_t last = io_text.find_last_not_of(";\n\t\r\f\v ");
        io_text.erase((Support::quarn_string::npos == last) ? 0 : last + 1);
    }

    bool RewriteTruncateTable(Support::quarn_string& io_text)
    {
        const size_t first = io_text.find_first_not_of(" \t");
        // The leading blanks go even when the answer is false, and a text of blanks alone is
        // emptied.
        io_text.erase(0, (Support::quarn_string::npos == first) ? io_text.size() : first);
        constexpr const char truncateTable[] = "TRUNCATE TABLE";
        constexpr size_t length = sizeof(truncateTable) - 1;
        if (!MatchesWordIgnoringCase(io_text, 0, truncateTable))
        {
            return false;
        }
        // The blank in the replacement keeps the keyword apart from a quoted name that follows
        // TABLE directly.
        io_text.replace(0, length, "TRUNCATE ");
        return true;
    }

    void RemoveCatalogQualifiers(Support::quarn_string& io_text)
    {
        Support::quarn_string result;
        result.reserve(io_text.size());
        size_t i = 0;
        while (i < io_text.size())
        {
            const char c = io_text[i];
            const size_t end = CleanupEndOfSkipped(io_text, i);
            // The qualifier must stand outside quotes and comments, at the start of a name, and be
            // followed by more of the name. In my_cassandra.t it stays, and of
            // cassandra.cassandra.t only the first goes, since the second follows a dot; a
            // keyspace of that name is thus kept.
            if ((end == i) && ((0 == i) || !CleanupContinuesName(io_text[i - 1])) &&
                MatchesWordIgnoringCase(io_text, i, CLEANUP_QUALIFIER) &&
                (i + CLEANUP_QUALIFIER_LENGTH < io_text.size()) &&
                CleanupContinuesName(io_text[i + CLEANUP_QUALIFIER_LENGTH]))
            {
                result.push_back(' ');
                i += CLEANUP_QUALIFIER_LENGTH;
                continue;
            }
            if (end == i)
            {
                result.push_back(c);
                ++i;
                continue;
            }
            // Strings, quoted names and comments are copied whole, so a qualifier written inside
            // them is left as it is.
            result.append(io_text, i, end - i);
            i = end;
        }
        io_text.swap(result);
    }
}
}
