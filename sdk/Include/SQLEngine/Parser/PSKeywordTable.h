// The scanner's keyword table: 140 words in ASCII order, each with its token
// and whether the token carries the word's text as its value.
#pragma once

#include <cstddef>

namespace Quarn
{
namespace SQLEngine
{
    struct PSKeyword
    {
        const char* m_word;
        int m_token;
        bool m_carriesText;
    };

    /// The first keyword equal to the text, letter case of ASCII letters
    /// ignored (other bytes compared as they are); null for none.
    const PSKeyword* PSFindKeyword(const char* in_text, std::size_t in_length);

    /// The same answer by a walk over the table in order (the reference the
    /// faster lookup is checked against).
    const PSKeyword* PSFindKeywordLinear(const char* in_text, std::size_t in_length);

    const PSKeyword* PSGetKeywords(std::size_t& out_count);

    /// Whether the text is one of the nine SQL_TSI_ interval-type words, ASCII
    /// letter case ignored.
    bool PSIsIntervalTypeWord(const char* in_text, std::size_t in_length);
}
}
