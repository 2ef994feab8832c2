// The scanner's keyword and interval-type tables and their lookups.
#include "SQLEngine/Parser/PSKeywordTable.h"

#include "PSParseTreeGrammar.hpp"

#include <cstring>
#include <iterator>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // In ASCII order of the word: the binary search relies on it. Every word
    // the grammar takes as a name or a function name carries its text, the
    // name's only source; the others deliver no value.
    const PSKeyword s_keywords[] = {
        {"ADD", T_ADD, false},
        {"ALL", T_ALL, false},
        {"ALTER", T_ALTER, false},
        {"AND", T_AND, false},
        {"ANY", T_ANY, false},
        {"AS", T_AS, false},
        {"ASC", T_ASC, false},
        {"AVG", T_AVG, true},
        {"BETWEEN", T_BETWEEN, false},
        {"BREADTH", T_BREADTH, true},
        {"BY", T_BY, false},
        {"CALL", T_CALL, false},
        {"CASCADE", T_CASCADE, false},
        {"CASE", T_CASE, false},
        {"CAST", T_CAST, false},
        {"CATALOG", T_CATALOG, false},
        {"CHECK", T_CHECK, true},
        {"COALESCE", T_COALESCE, false},
        {"COLUMN", T_COLUMN, false},
        {"COLUMNS", T_COLUMNS, true},
        {"CONSTRAINT", T_CONSTRAINT, false},
        {"CONVERT", T_CONVERT, false},
        {"CORRESPONDING", T_CORRESPONDING, false},
        {"COUNT", T_COUNT, true},
        {"CREATE", T_CREATE, false},
        {"CROSS", T_CROSS, false},
        {"CURRENT_DATE", T_CURRENT_DATE, true},
        {"CURRENT_TIME", T_CURRENT_TIME, true},
        {"CURRENT_TIMESTAMP", T_CURRENT_TIMESTAMP, true},
        {"CYCLE", T_CYCLE, true},
        {"DATE", T_DATE, true},
        {"DAY", T_DAY, true},
        {"DAYOFWEEK", T_DAYOFWEEK, true},
        {"DEFAULT", T_DEFAULT, false},
        {"DELETE", T_DELETE, false},
        {"DEPTH", T_DEPTH, true},
        {"DESC", T_DESC, false},
        {"DISTINCT", T_DISTINCT, false},
        {"DROP", T_DROP, false},
        {"ELSE", T_ELSE, false},
        {"END", T_END, true},
        {"ESCAPE", T_ESCAPE, false},
        {"EXCEPT", T_EXCEPT, false},
        {"EXCLUDE", T_EXCLUDE, true},
        {"EXISTS", T_EXISTS, false},
        {"EXTRACT", T_EXTRACT, true},
        {"FIRST", T_FIRST, true},
        {"FN", T_FN, false},
        {"FOR", T_FOR, false},
        {"FOREIGN", T_FOREIGN, false},
        {"FORMAT", T_FORMAT, true},
        {"FROM", T_FROM, false},
        {"FULL", T_FULL, false},
        {"GRANT", T_GRANT, false},
        {"GROUP", T_GROUP, false},
        {"HAVING", T_HAVING, false},
        {"HOUR", T_HOUR, true},
        {"IF", T_IF, false},
        {"IN", T_IN, false},
        {"INCLUDE", T_INCLUDE, true},
        {"INDEX", T_INDEX, false},
        {"INNER", T_INNER, false},
        {"INSERT", T_INSERT, false},
        {"INTERSECT", T_INTERSECT, false},
        {"INTERVAL", T_INTERVAL, false},
        {"INTO", T_INTO, false},
        {"IS", T_IS, false},
        {"JOIN", T_JOIN, false},
        {"KEY", T_KEY, false},
        {"LEFT", T_LEFT, false},
        {"LIKE", T_LIKE, false},
        {"LIMIT", T_LIMIT, true},
        {"MATCHED", T_MATCHED, false},
        {"MAX", T_MAX, true},
        {"MERGE", T_MERGE, false},
        {"MIN", T_MIN, true},
        {"MINUTE", T_MINUTE, true},
        {"MONTH", T_MONTH, true},
        {"NATIVE", T_NATIVE, true},
        {"NOT", T_NOT, false},
        {"NULL", T_NULL, false},
        {"NULLIF", T_NULLIF, false},
        {"NULLS", T_NULLS, true},
        {"ON", T_ON, false},
        {"OPTION", T_OPTION, false},
        {"OR", T_OR, false},
        {"ORDER", T_ORDER, false},
        {"OUTER", T_OUTER, false},
        {"PASSING", T_PASSING, true},
        {"PERCENT", T_PERCENT, true},
        {"PIVOT", T_PIVOT, true},
        {"POSITION", T_POSITION, true},
        {"PRIMARY", T_PRIMARY, false},
        {"PRIVILEGES", T_PRIVILEGES, false},
        {"PROCEDURE", T_PROCEDURE, false},
        {"PUBLIC", T_PUBLIC, false},
        {"QUARTER", T_QUARTER, true},
        {"RECURSIVE", T_RECURSIVE, true},
        {"REFERENCES", T_REFERENCES, false},
        {"RESTRICT", T_RESTRICT, false},
        {"RETURN", T_RETURN, true},
        {"RETURNING", T_RETURNING, true},
        {"REVOKE", T_REVOKE, false},
        {"RIGHT", T_RIGHT, false},
        {"SCHEMA", T_SCHEMA, false},
        {"SEARCH", T_SEARCH, true},
        {"SECOND", T_SECOND, true},
        {"SELECT", T_SELECT, false},
        {"SET", T_SET, false},
        {"SOME", T_SOME, false},
        {"STDDEV", T_STDDEV, false},
        {"STDDEV_POP", T_STDDEV_POP, false},
        {"SUM", T_SUM, true},
        {"SVBEGIN", T_SVBEGIN, false},
        {"SVEND", T_SVEND, false},
        {"TABLE", T_TABLE, false},
        {"THEN", T_THEN, false},
        {"TIME", T_TIME, true},
        {"TIMESTAMP", T_TIMESTAMP, true},
        {"TIMESTAMPADD", T_TIMESTAMPADD, false},
        {"TIMESTAMPDIFF", T_TIMESTAMPDIFF, false},
        {"TO", T_TO, false},
        {"TOP", T_TOP, false},
        {"UNION", T_UNION, false},
        {"UNIQUE", T_UNIQUE, false},
        {"UNPIVOT", T_UNPIVOT, true},
        {"UPDATE", T_UPDATE, false},
        {"UPSERT", T_UPSERT, true},
        {"USAGE", T_USAGE, false},
        {"USER", T_USER, true},
        {"USING", T_USING, false},
        {"VALUES", T_VALUES, false},
        {"VAR", T_VAR, false},
        {"VAR_POP", T_VAR_POP, false},
        {"VIEW", T_VIEW, false},
        {"WEEK", T_WEEK, true},
        {"WHEN", T_WHEN, false},
        {"WHERE", T_WHERE, false},
        {"WITH", T_WITH, false},
        {"YEAR", T_YEAR, true},
    };

    const char* const s_intervalTypeWords[] = {
        "SQL_TSI_DAY", "SQL_TSI_HOUR", "SQL_TSI_FRAC_SECOND", "SQL_TSI_MINUTE", "SQL_TSI_MONTH",
        "SQL_TSI_QUARTER", "SQL_TSI_SECOND", "SQL_TSI_WEEK", "SQL_TSI_YEAR"};

    /// The longest keyword (CURRENT_TIMESTAMP).
    const std::size_t MAX_KEYWORD_LENGTH = 17;

    char AsciiUpper(char in_byte)
    {
        return ((in_byte >= 'a') && (in_byte <= 'z')) ? static_cast<char>(in_byte - 'a' + 'A') : in_byte;
    }

    /// Equal when the bytes are, ASCII letter case ignored; the word is upper case.
    bool EqualsIgnoringAsciiCase(const char* in_text, std::size_t in_length, const char* in_word)
    {
        for (std::size_t i = 0; i < in_length; ++i)
        {
            if (('\0' == in_word[i]) || (AsciiUpper(in_text[i]) != in_word[i]))
            {
                return false;
            }
        }
        return '\0' == in_word[in_length];
    }
}

const PSKeyword* PSFindKeyword(const char* in_text, std::size_t in_length)
{
    // Every word is at most 17 ASCII bytes; the text is upper-cased once and
    // searched by halves. The words are distinct, so the entry found is the
    // one a walk in table order finds first.
    if ((0 == in_length) || (in_length > MAX_KEYWORD_LENGTH))
    {
        return nullptr;
    }
    char upper[MAX_KEYWORD_LENGTH + 1];
    for (std::size_t i = 0; i < in_length; ++i)
    {
        upper[i] = AsciiUpper(in_text[i]);
    }
    upper[in_length] = '\0';
    std::size_t low = 0;
    std::size_t high = std::size(s_keywords);
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        const int order = std::strcmp(upper, s_keywords[middle].m_word);
        if (0 == order)
        {
            return &s_keywords[middle];
        }
        if (order < 0)
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    return nullptr;
}

const PSKeyword* PSFindKeywordLinear(const char* in_text, std::size_t in_length)
{
    for (const PSKeyword& keyword : s_keywords)
    {
        if (EqualsIgnoringAsciiCase(in_text, in_length, keyword.m_word))
        {
            return &keyword;
        }
    }
    return nullptr;
}

const PSKeyword* PSGetKeywords(std::size_t& out_count)
{
    out_count = std::size(s_keywords);
    return s_keywords;
}

bool PSIsIntervalTypeWord(const char* in_text, std::size_t in_length)
{
    for (const char* word : s_intervalTypeWords)
    {
        if (EqualsIgnoringAsciiCase(in_text, in_length, word))
        {
            return true;
        }
    }
    return false;
}
}
}
