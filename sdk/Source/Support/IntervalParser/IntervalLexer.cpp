// The scanner of interval literals, written by hand with the token rules of
// the literal: white space is the blank, the tab and the line feed; the
// keywords match in any case and need nothing after them; a value token is a
// quoted run in which a doubled quote stands for one, matched as long as it
// can be; a run of digits is a precision; every other byte is a token of its
// own code, which the grammar rejects (a NUL byte ends the input, as in a
// generated scanner).
#include "IntervalParser/IntervalLexer.h"

#include "IntervalGrammar.h"

#include "Support/PlatformAbstraction/NumberConverter.h"

#include <new>

namespace Quarn
{
namespace Support
{
namespace IntervalLexerDetail
{
    struct ScannerBuffer
    {
        const char* m_cursor;
        const char* m_end;
    };

    /// The buffer lives inside the state, so opening one per parse allocates nothing.
    struct ScannerState
    {
        IntervalParserContext* m_extra;
        ScannerBuffer* m_buffer;
        ScannerBuffer m_bufferStorage;
    };

    struct Keyword
    {
        const char* m_word;
        std::size_t m_length;
        int m_token;
    };

    constexpr Keyword KEYWORDS[] = {
        { "INTERVAL", 8, INTERVAL_T }, { "YEAR", 4, YEAR_T },     { "MONTH", 5, MONTH_T },
        { "DAY", 3, DAY_T },           { "HOUR", 4, HOUR_T },     { "MINUTE", 6, MINUTE_T },
        { "SECOND", 6, SECOND_T },     { "TO", 2, TO_T },
    };

    bool MatchesWord(const char* in_text, const char* in_end, const Keyword& in_keyword)
    {
        if (static_cast<std::size_t>(in_end - in_text) < in_keyword.m_length)
        {
            return false;
        }
        for (std::size_t i = 0; i < in_keyword.m_length; ++i)
        {
            const char letter = ((in_text[i] >= 'a') && (in_text[i] <= 'z')) ? static_cast<char>(in_text[i] - 'a' + 'A')
                                                                                : in_text[i];
            if (letter != in_keyword.m_word[i])
            {
                return false;
            }
        }
        return true;
    }

    /// The length of the longest quoted value at in_text (which is a quote),
    /// 0 when no closing quote follows.
    std::size_t QuotedLength(const char* in_text, const char* in_end)
    {
        std::size_t accepted = 0;
        const char* cursor = in_text + 1;
        while (cursor < in_end)
        {
            if ('\'' != *cursor)
            {
                ++cursor;
                continue;
            }
            // This quote can close the value; a second one makes it part of it.
            accepted = static_cast<std::size_t>(cursor + 1 - in_text);
            if ((cursor + 1 < in_end) && ('\'' == cursor[1]))
            {
                cursor += 2;
                continue;
            }
            break;
        }
        return accepted;
    }

    bool IsDigit(char in_char)
    {
        return (in_char >= '0') && (in_char <= '9');
    }
}
}
}

namespace ild = Quarn::Support::IntervalLexerDetail;

int quarn_interval_parser_lex_init_extra(Quarn::Support::IntervalParserContext* in_extra, void** out_scanner)
{
    if ((nullptr == in_extra) || (nullptr == out_scanner))
    {
        return 1;
    }
    void* block = in_extra->m_allocator.Malloc(sizeof(ild::ScannerState));
    if (nullptr == block)
    {
        return 1;
    }
    *out_scanner = new (block) ild::ScannerState{ in_extra, nullptr, { nullptr, nullptr } };
    return 0;
}

int quarn_interval_parser_lex_destroy(void* in_scanner)
{
    if (nullptr == in_scanner)
    {
        return 1;
    }
    ild::ScannerState* state = static_cast<ild::ScannerState*>(in_scanner);
    state->m_extra->m_allocator.Free(state);
    return 0;
}

void* quarn_interval_parser__scan_buffer(char* in_base, std::size_t in_size, void* in_scanner)
{
    if ((nullptr == in_base) || (in_size < 2) || ('\0' != in_base[in_size - 2]) || ('\0' != in_base[in_size - 1]))
    {
        return nullptr;
    }
    ild::ScannerState* state = static_cast<ild::ScannerState*>(in_scanner);
    state->m_bufferStorage = ild::ScannerBuffer{ in_base, in_base + in_size - 2 };
    state->m_buffer = &state->m_bufferStorage;
    return state->m_buffer;
}

void quarn_interval_parser__delete_buffer(void* in_buffer, void* in_scanner)
{
    ild::ScannerState* state = static_cast<ild::ScannerState*>(in_scanner);
    if ((nullptr == in_buffer) || (nullptr == state))
    {
        return;
    }
    if (state->m_buffer == in_buffer)
    {
        state->m_buffer = nullptr;
    }
}

int quarn_interval_parser_lex(QUARN_INTERVAL_PARSER_STYPE* out_value, void* in_scanner)
{
    ild::ScannerState* state = static_cast<ild::ScannerState*>(in_scanner);
    ild::ScannerBuffer* buffer = state->m_buffer;
    if (nullptr == buffer)
    {
        return 0;
    }
    const char*& cursor = buffer->m_cursor;
    const char* const end = buffer->m_end;
    while ((cursor < end) && ((' ' == *cursor) || ('\t' == *cursor) || ('\n' == *cursor)))
    {
        ++cursor;
    }
    if (cursor >= end)
    {
        return 0;
    }
    const char* const start = cursor;
    for (const ild::Keyword& keyword : ild::KEYWORDS)
    {
        if (ild::MatchesWord(start, end, keyword))
        {
            cursor += keyword.m_length;
            return keyword.m_token;
        }
    }
    if ('\'' == *start)
    {
        const std::size_t length = ild::QuotedLength(start, end);
        if (0 != length)
        {
            cursor += length;
            out_value->m_text.m_data = start;
            out_value->m_text.m_length = length;
            return INTERVALVALUE_T;
        }
    }
    if (ild::IsDigit(*start))
    {
        while ((cursor < end) && ild::IsDigit(*cursor))
        {
            ++cursor;
        }
        out_value->m_number = Quarn::Support::NumberConverter::ConvertStringToInt32(
            start, static_cast<quarn_size_t>(cursor - start), true);
        return PRECISION_T;
    }
    ++cursor;
    return static_cast<unsigned char>(*start);
}
