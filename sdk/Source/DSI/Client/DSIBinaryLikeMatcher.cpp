// LIKE matching of the BINARY collation: pattern analysis into tokens, and
// the token walk with its one-step going back to the latest percent token.
#include "DSI/Client/DSIBinaryLikeMatcher.h"

#include "Messages/DSIErrorRaising.h"

#include <cstring>
#include <limits>

namespace Quarn
{
namespace DSI
{
using Support::EncodingType;

namespace BinaryLikeDetail
{
    constexpr quarn_uint32 NOT_FOUND = std::numeric_limits<quarn_uint32>::max();

    /// One ASCII character as one code unit of the encoding, in its byte order.
    std::string Widen(char in_char, quarn_uint32 in_width, bool in_bigEndian)
    {
        std::string out(in_width, '\0');
        out[in_bigEndian ? in_width - 1 : 0] = in_char;
        return out;
    }

    /// The escape as message text: the character itself when it is printable
    /// ASCII in one code unit, its bytes in hexadecimal otherwise.
    quarn_wstring EscapeText(const std::string& in_escape, quarn_uint32 in_width, bool in_bigEndian)
    {
        if (in_escape.size() == in_width)
        {
            quarn_uint32 unit = 0;
            for (quarn_uint32 i = 0; i < in_width; ++i)
            {
                const quarn_uint32 byte = static_cast<quarn_uint8>(in_escape[in_bigEndian ? i : in_width - 1 - i]);
                unit = (unit << 8) | byte;
            }
            if (0x20 < unit && unit < 0x7F)
            {
                const char text[2] = {static_cast<char>(unit), '\0'};
                return quarn_wstring(text);
            }
        }
        static const char s_hex[] = "0123456789ABCDEF";
        std::string text("0x");
        for (const char c : in_escape)
        {
            text += s_hex[static_cast<quarn_uint8>(c) >> 4];
            text += s_hex[static_cast<quarn_uint8>(c) & 0x0F];
        }
        return quarn_wstring(text.c_str());
    }

    /// The code unit of UTF-16 at in_data, in the given byte order.
    quarn_uint32 Utf16Unit(const quarn_uint8* in_data, bool in_bigEndian)
    {
        return in_bigEndian ? ((in_data[0] << 8) | in_data[1]) : (in_data[0] | (in_data[1] << 8));
    }
}

DSIBinaryLikeHelper::DSIBinaryLikeHelper(EncodingType in_encoding) :
    DSIBinaryCollator(in_encoding),
    m_charWidth(1),
    m_scheme(SCHEME_FIXED)
{
    switch (in_encoding)
    {
        case Support::ENC_UTF16_LE: m_charWidth = 2; m_scheme = SCHEME_UTF16LE; break;
        case Support::ENC_UTF16_BE: m_charWidth = 2; m_scheme = SCHEME_UTF16BE; break;
        case Support::ENC_UTF32_LE:
        case Support::ENC_UTF32_BE: m_charWidth = 4; break;
        case Support::ENC_UTF8: m_scheme = SCHEME_UTF8; break;
        case Support::ENC_SJIS:
        case Support::ENC_WINDOWS_31J: m_scheme = SCHEME_SJIS; break;
        case Support::ENC_EUC_JP: m_scheme = SCHEME_EUCJP; break;
        case Support::ENC_KS_C_5601:
        case Support::ENC_EUC_KR:
        case Support::ENC_GB_2312_DASH:
        case Support::ENC_GBK:
        case Support::ENC_GB2312:
        case Support::ENC_BIG5: m_scheme = SCHEME_DOUBLE_BYTE; break;
        default: break;
    }
    const bool bigEndian = (Support::ENC_UTF16_BE == in_encoding) || (Support::ENC_UTF32_BE == in_encoding);
    m_percent = BinaryLikeDetail::Widen('%', m_charWidth, bigEndian);
    m_underscore = BinaryLikeDetail::Widen('_', m_charWidth, bigEndian);
    m_space = BinaryLikeDetail::Widen(' ', m_charWidth, bigEndian);
}

quarn_uint32 DSIBinaryLikeHelper::CharLength(const quarn_uint8* in_data, quarn_uint32 in_position,
                                             quarn_uint32 in_length) const
{
    if (in_position >= in_length)
    {
        return 0;
    }
    const quarn_uint32 left = in_length - in_position;
    const quarn_uint8* c = in_data + in_position;
    quarn_uint32 length = m_charWidth;
    switch (m_scheme)
    {
        case SCHEME_FIXED:
            break;
        case SCHEME_UTF8:
        {
            const quarn_uint32 expected = (c[0] < 0xC0) ? 1 : (c[0] < 0xE0) ? 2 : (c[0] < 0xF0) ? 3 : (c[0] < 0xF8) ? 4 : 1;
            // A lead byte whose continuation bytes are missing is one
            // character of its own, so it never swallows the next character.
            length = 1;
            while (length < expected && length < left && 0x80 == (c[length] & 0xC0))
            {
                ++length;
            }
            break;
        }
        case SCHEME_UTF16LE:
        case SCHEME_UTF16BE:
            if (4 <= left)
            {
                const bool bigEndian = (SCHEME_UTF16BE == m_scheme);
                const quarn_uint32 high = BinaryLikeDetail::Utf16Unit(c, bigEndian);
                const quarn_uint32 low = BinaryLikeDetail::Utf16Unit(c + 2, bigEndian);
                if (0xD800 <= high && high < 0xDC00 && 0xDC00 <= low && low < 0xE000)
                {
                    length = 4;
                }
            }
            break;
        case SCHEME_SJIS:
            length = ((0x81 <= c[0] && c[0] <= 0x9F) || (0xE0 <= c[0] && c[0] <= 0xFC)) ? 2 : 1;
            break;
        case SCHEME_EUCJP:
            length = (0x8F == c[0]) ? 3 : (0x8E == c[0] || (0xA1 <= c[0] && c[0] <= 0xFE)) ? 2 : 1;
            break;
        case SCHEME_DOUBLE_BYTE:
            length = (0x81 <= c[0] && c[0] <= 0xFE) ? 2 : 1;
            break;
    }
    return (length < left) ? length : left;
}

bool DSIBinaryLikeHelper::IsChar(const quarn_uint8* in_data, quarn_uint32 in_position, quarn_uint32 in_length,
                                 const std::string& in_char) const
{
    return (CharLength(in_data, in_position, in_length) == in_char.size())
        && (0 == std::memcmp(in_data + in_position, in_char.data(), in_char.size()));
}

void DSIBinaryLikeHelper::FindIndexesInString(std::string& io_pattern, const std::string& in_escape,
                                              std::vector<DSILikeWildcard>& out_wildcards) const
{
    out_wildcards.clear();
    std::vector<quarn_uint32> escapes;
    if (!in_escape.empty())
    {
        const auto* escape = reinterpret_cast<const quarn_uint8*>(in_escape.data());
        const quarn_uint32 escapeLength = static_cast<quarn_uint32>(in_escape.size());
        if ((escapeLength < m_charWidth) || (CharLength(escape, 0, escapeLength) != escapeLength) || (in_escape == m_percent)
            || (in_escape == m_underscore))
        {
            QUARN_RAISE_DSI_ERROR(u"InvalidEscapeChar",
                                  {BinaryLikeDetail::EscapeText(in_escape, m_charWidth, (0 == m_percent[0]))},
                                  Support::DIAG_INVALID_ESC_CHAR);
        }

        const auto* pattern = reinterpret_cast<const quarn_uint8*>(io_pattern.data());
        const quarn_uint32 length = static_cast<quarn_uint32>(io_pattern.size());
        for (quarn_uint32 position = 0; position < length;)
        {
            if (!IsChar(pattern, position, length, in_escape))
            {
                position += CharLength(pattern, position, length);
                continue;
            }
            const quarn_uint32 next = position + escapeLength;
            if (!(IsChar(pattern, next, length, in_escape) || IsChar(pattern, next, length, m_percent)
                  || IsChar(pattern, next, length, m_underscore)))
            {
                QUARN_RAISE_DSI_ERROR(u"InvalidEscapeSequence", {}, Support::DIAG_INVALID_ESC_SQNCE);
            }
            escapes.push_back(position);
            position = next + CharLength(pattern, next, length);
        }

        if (!escapes.empty())
        {
            std::string rebuilt;
            rebuilt.reserve(io_pattern.size() - escapes.size() * escapeLength);
            quarn_uint32 from = 0;
            for (quarn_size_t i = 0; i < escapes.size(); ++i)
            {
                rebuilt.append(io_pattern, from, escapes[i] - from);
                from = escapes[i] + escapeLength;
                // The character that followed the escape, where it now lies.
                escapes[i] -= static_cast<quarn_uint32>(i) * escapeLength;
            }
            rebuilt.append(io_pattern, from, std::string::npos);
            io_pattern.swap(rebuilt);
        }
    }

    const auto* pattern = reinterpret_cast<const quarn_uint8*>(io_pattern.data());
    const quarn_uint32 length = static_cast<quarn_uint32>(io_pattern.size());
    quarn_size_t nextEscaped = 0;
    for (quarn_uint32 position = 0; position < length; position += CharLength(pattern, position, length))
    {
        if (nextEscaped < escapes.size() && escapes[nextEscaped] == position)
        {
            ++nextEscaped;
            continue;
        }
        if (IsChar(pattern, position, length, m_percent))
        {
            out_wildcards.push_back({position, 0});
        }
        else if (IsChar(pattern, position, length, m_underscore))
        {
            out_wildcards.push_back({position, 1});
        }
    }
}

DSIBinaryLikeMatcher::DSIBinaryLikeMatcher(const void* in_pattern, quarn_uint32 in_patternLength,
                                           const void* in_escape, quarn_uint32 in_escapeLength,
                                           EncodingType in_encoding) :
    DSIBinaryLikeHelper(in_encoding)
{
    if (0 < in_patternLength)
    {
        m_pattern.assign(static_cast<const char*>(in_pattern), in_patternLength);
    }
    std::string escape;
    if (0 < in_escapeLength)
    {
        escape.assign(static_cast<const char*>(in_escape), in_escapeLength);
    }
    std::vector<DSILikeWildcard> wildcards;
    FindIndexesInString(m_pattern, escape, wildcards);
    BuildTokens(wildcards);
}

void DSIBinaryLikeMatcher::BuildTokens(const std::vector<DSILikeWildcard>& in_wildcards)
{
    const auto* pattern = reinterpret_cast<const quarn_uint8*>(m_pattern.data());
    const quarn_uint32 length = static_cast<quarn_uint32>(m_pattern.size());
    auto literalAt = [pattern](quarn_uint32 in_begin, quarn_uint32 in_end)
    {
        return (in_end > in_begin) ? pattern + in_begin : nullptr;
    };

    if (in_wildcards.empty())
    {
        m_tokens.push_back({TOKEN_LITERAL, literalAt(0, length), length, 0, -1});
        return;
    }

    const quarn_uint32 wildcardLength = static_cast<quarn_uint32>(m_percent.size());
    if (0 < in_wildcards.front().m_position)
    {
        m_tokens.push_back({TOKEN_LITERAL, pattern, in_wildcards.front().m_position, 0, -1});
    }

    quarn_int32 lastPercent = -1;
    for (quarn_size_t first = 0; first < in_wildcards.size();)
    {
        // One group: wildcards with no literal character between them.
        quarn_size_t end = first + 1;
        while (end < in_wildcards.size()
               && in_wildcards[end].m_position == in_wildcards[end - 1].m_position + wildcardLength)
        {
            ++end;
        }
        quarn_uint32 underscores = 0;
        bool percent = false;
        for (quarn_size_t i = first; i < end; ++i)
        {
            if (1 == in_wildcards[i].m_kind)
            {
                ++underscores;
            }
            else
            {
                percent = true;
            }
        }
        const quarn_uint32 textBegin = in_wildcards[end - 1].m_position + wildcardLength;
        const quarn_uint32 textEnd = (end < in_wildcards.size()) ? in_wildcards[end].m_position : length;

        if (0 < underscores)
        {
            m_tokens.push_back({TOKEN_UNDERSCORE_RUN, nullptr, 0, underscores, lastPercent});
        }
        if (!percent)
        {
            if (textEnd > textBegin)
            {
                m_tokens.push_back({TOKEN_LITERAL, pattern + textBegin, textEnd - textBegin, 0, lastPercent});
            }
        }
        else
        {
            lastPercent = static_cast<quarn_int32>(m_tokens.size());
            m_tokens.push_back(
                {TOKEN_PERCENT_LITERAL, literalAt(textBegin, textEnd), textEnd - textBegin, 0, -1});
        }
        first = end;
    }
}

bool DSIBinaryLikeMatcher::OnlySpacesFrom(const quarn_uint8* in_value, quarn_uint32 in_position,
                                          quarn_uint32 in_length) const
{
    for (; in_position < in_length; in_position += static_cast<quarn_uint32>(m_space.size()))
    {
        if (!IsChar(in_value, in_position, in_length, m_space))
        {
            return false;
        }
    }
    return true;
}

bool DSIBinaryLikeMatcher::SkipChars(const quarn_uint8* in_value, quarn_uint32& io_position,
                                     quarn_uint32 in_length, quarn_uint32 in_count) const
{
    for (quarn_uint32 i = 0; i < in_count; ++i)
    {
        const quarn_uint32 length = CharLength(in_value, io_position, in_length);
        // A code unit cut off by the end of the value is no character.
        if (length < m_charWidth || 0 == length)
        {
            return false;
        }
        io_position += length;
    }
    return true;
}

quarn_uint32 DSIBinaryLikeMatcher::FindLiteral(const quarn_uint8* in_value, quarn_uint32 in_start,
                                               quarn_uint32 in_length, const Token& in_token, bool in_last) const
{
    quarn_uint32 found = BinaryLikeDetail::NOT_FOUND;
    if (0 < in_token.m_length && in_start < in_length
        && ((SCHEME_FIXED == m_scheme && 1 == m_charWidth)
            || (SCHEME_UTF8 == m_scheme && 0x80 != (in_token.m_literal[0] & 0xC0))))
    {
        // Every byte is a character boundary here, or (UTF-8) every byte that
        // is no continuation byte is one: the literal's first byte finds them.
        const quarn_uint8* end = in_value + in_length;
        for (const quarn_uint8* candidate = in_value + in_start;
             static_cast<quarn_uint32>(end - candidate) >= in_token.m_length;
             ++candidate)
        {
            candidate = static_cast<const quarn_uint8*>(
                std::memchr(candidate, in_token.m_literal[0], static_cast<size_t>(end - candidate) - in_token.m_length + 1));
            if (nullptr == candidate)
            {
                break;
            }
            if (0 == std::memcmp(candidate, in_token.m_literal, in_token.m_length))
            {
                found = static_cast<quarn_uint32>(candidate - in_value);
                if (!in_last)
                {
                    return found;
                }
            }
        }
        return found;
    }
    for (quarn_uint32 position = in_start; position <= in_length && in_token.m_length <= in_length - position;)
    {
        if (0 == in_token.m_length || 0 == std::memcmp(in_value + position, in_token.m_literal, in_token.m_length))
        {
            if (!in_last)
            {
                return position;
            }
            found = position;
        }
        const quarn_uint32 step = CharLength(in_value, position, in_length);
        if (0 == step)
        {
            break;
        }
        position += step;
    }
    return found;
}

bool DSIBinaryLikeMatcher::Match(const void* in_value, quarn_uint32 in_length)
{
    const auto* value = static_cast<const quarn_uint8*>(in_value);
    const quarn_size_t count = m_tokens.size();
    quarn_uint32 position = 0;
    quarn_size_t index = 0;

    // The latest percent token and where its literal was found; going back
    // searches again from one character further.
    quarn_size_t backToken = count;
    quarn_uint32 backStart = 0;
    bool goingBack = false;

    while (index < count)
    {
        const Token& token = m_tokens[index];
        const bool last = (index + 1 == count);
        bool matched = false;
        switch (token.m_kind)
        {
            case TOKEN_LITERAL:
                matched = (token.m_length <= in_length - position)
                    && ((0 == token.m_length) || (0 == Compare(value + position, token.m_length, token.m_literal, token.m_length)));
                if (matched)
                {
                    position += token.m_length;
                }
                break;

            case TOKEN_UNDERSCORE_RUN:
                matched = SkipChars(value, position, in_length, token.m_count);
                break;

            case TOKEN_PERCENT_LITERAL:
            {
                if (last)
                {
                    if (0 == token.m_length)
                    {
                        return true;
                    }
                    if (token.m_length > in_length - position)
                    {
                        return false;
                    }
                    const quarn_uint32 found = FindLiteral(value, position, in_length, token, true);
                    return (BinaryLikeDetail::NOT_FOUND != found) && OnlySpacesFrom(value, found + token.m_length, in_length);
                }
                quarn_uint32 start = position;
                if (goingBack && backToken == index)
                {
                    if (backStart >= in_length)
                    {
                        return false;
                    }
                    start = backStart + CharLength(value, backStart, in_length);
                }
                const quarn_uint32 found = FindLiteral(value, start, in_length, token, false);
                if (BinaryLikeDetail::NOT_FOUND == found)
                {
                    return false;
                }
                backToken = index;
                backStart = found;
                goingBack = false;
                position = found + token.m_length;
                ++index;
                continue;
            }
        }

        if (matched && last)
        {
            matched = OnlySpacesFrom(value, position, in_length);
            if (matched)
            {
                return true;
            }
        }
        if (!matched)
        {
            // Any token after a percent may be matched again from a later
            // start of that percent's literal; without one the value fails.
            if (-1 == token.m_link)
            {
                return false;
            }
            index = static_cast<quarn_size_t>(token.m_link);
            goingBack = true;
            continue;
        }
        ++index;
    }
    return false;
}
}
}
