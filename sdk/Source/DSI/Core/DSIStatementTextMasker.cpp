// Masking of passwords in statement text bound for a log.  A small lexer
// over the UTF-16 code units: it knows just enough of the statement syntax
// (string literals with doubled quotes, dollar-quoted literals, quoted
// identifiers, line and block comments) to tell a PASSWORD keyword from the
// same word inside a literal, an identifier or a comment.  Every code unit
// it does not mask is copied unchanged.
#include "DSI/Core/DSIStatementTextMasker.h"

#include <string>

namespace Quarn
{
namespace DSI
{
namespace StatementTextMaskerDetail
{
    typedef std::u16string::size_type Pos;

    /// The length of the mask does not depend on the secret's.
    const char16_t* const MASK = u"****";

    const char16_t KEYWORD[] = u"password";
    constexpr Pos KEYWORD_LENGTH = sizeof(KEYWORD) / sizeof(KEYWORD[0]) - 1;

    bool IsWordChar(char16_t in_char)
    {
        return ((u'a' <= in_char) && (in_char <= u'z')) || ((u'A' <= in_char) && (in_char <= u'Z')) ||
               ((u'0' <= in_char) && (in_char <= u'9')) || (u'_' == in_char);
    }

    bool IsBlank(char16_t in_char)
    {
        return (u' ' == in_char) || (u'\t' == in_char) || (u'\n' == in_char) || (u'\r' == in_char) ||
               (u'\f' == in_char) || (u'\v' == in_char);
    }

    char16_t LowerAscii(char16_t in_char)
    {
        return ((u'A' <= in_char) && (in_char <= u'Z')) ? static_cast<char16_t>(in_char - u'A' + u'a') : in_char;
    }

    /// Whether [in_start, in_end) is the keyword in any letter case.
    bool IsKeyword(const std::u16string& in_text, Pos in_start, Pos in_end)
    {
        if (KEYWORD_LENGTH != in_end - in_start)
        {
            return false;
        }
        for (Pos i = 0; i < KEYWORD_LENGTH; ++i)
        {
            if (LowerAscii(in_text[in_start + i]) != KEYWORD[i])
            {
                return false;
            }
        }
        return true;
    }

    /// Whether the keyword's letters occur anywhere; a text without them
    /// needs no scan.
    bool MayHoldKeyword(const std::u16string& in_text)
    {
        for (Pos start = 0; start + KEYWORD_LENGTH <= in_text.size(); ++start)
        {
            if (IsKeyword(in_text, start, start + KEYWORD_LENGTH))
            {
                return true;
            }
        }
        return false;
    }

    bool At(const std::u16string& in_text, Pos in_pos, char16_t in_first, char16_t in_second)
    {
        return (in_pos + 1 < in_text.size()) && (in_first == in_text[in_pos]) && (in_second == in_text[in_pos + 1]);
    }

    /// A literal or quoted name: where its content starts and ends, and
    /// where the scan goes on.  An open one ends with the text.
    struct Quoted
    {
        Pos m_contentStart;
        Pos m_contentEnd;
        Pos m_end;
    };

    /// A text quoted with in_quote, in which a doubled quote stands for one.
    Quoted ScanQuoted(const std::u16string& in_text, Pos in_start, char16_t in_quote)
    {
        Pos pos = in_start + 1;
        while (pos < in_text.size())
        {
            if (in_quote == in_text[pos])
            {
                if ((pos + 1 < in_text.size()) && (in_quote == in_text[pos + 1]))
                {
                    pos += 2;
                    continue;
                }
                return {in_start + 1, pos, pos + 1};
            }
            ++pos;
        }
        return {in_start + 1, in_text.size(), in_text.size()};
    }

    /// A dollar-quoted literal: no escapes, it ends at the next "$$".
    Quoted ScanDollarQuoted(const std::u16string& in_text, Pos in_start)
    {
        const Pos close = in_text.find(u"$$", in_start + 2);
        if (std::u16string::npos == close)
        {
            return {in_start + 2, in_text.size(), in_text.size()};
        }
        return {in_start + 2, close, close + 2};
    }

    /// Where the comment at in_pos ends, or in_pos when none starts there.
    Pos SkipComment(const std::u16string& in_text, Pos in_pos)
    {
        if (At(in_text, in_pos, u'-', u'-') || At(in_text, in_pos, u'/', u'/'))
        {
            const Pos lineEnd = in_text.find(u'\n', in_pos + 2);
            return (std::u16string::npos == lineEnd) ? in_text.size() : lineEnd + 1;
        }
        if (At(in_text, in_pos, u'/', u'*'))
        {
            const Pos close = in_text.find(u"*/", in_pos + 2);
            return (std::u16string::npos == close) ? in_text.size() : close + 2;
        }
        return in_pos;
    }

    Pos SkipBlanksAndComments(const std::u16string& in_text, Pos in_pos)
    {
        while (in_pos < in_text.size())
        {
            if (IsBlank(in_text[in_pos]))
            {
                ++in_pos;
                continue;
            }
            const Pos afterComment = SkipComment(in_text, in_pos);
            if (afterComment == in_pos)
            {
                break;
            }
            in_pos = afterComment;
        }
        return in_pos;
    }

    /// Where a secret would start after the keyword: past blanks and
    /// comments, and one "=" with its own blanks and comments.
    Pos AfterKeyword(const std::u16string& in_text, Pos in_pos)
    {
        in_pos = SkipBlanksAndComments(in_text, in_pos);
        if ((in_pos < in_text.size()) && (u'=' == in_text[in_pos]))
        {
            in_pos = SkipBlanksAndComments(in_text, in_pos + 1);
        }
        return in_pos;
    }

    /// The literal that starts at in_pos, if one does.  A double-quoted
    /// text after the keyword is not valid syntax, but it is as secret as
    /// a literal would be.
    bool ScanSecret(const std::u16string& in_text, Pos in_pos, Quoted& out_secret)
    {
        if (in_pos >= in_text.size())
        {
            return false;
        }
        if ((u'\'' == in_text[in_pos]) || (u'"' == in_text[in_pos]))
        {
            out_secret = ScanQuoted(in_text, in_pos, in_text[in_pos]);
            return true;
        }
        if (At(in_text, in_pos, u'$', u'$'))
        {
            out_secret = ScanDollarQuoted(in_text, in_pos);
            return true;
        }
        return false;
    }
}

quarn_wstring DSIStatementTextMasker::Mask(const quarn_wstring& in_statement)
{
    using namespace StatementTextMaskerDetail;

    if (in_statement.IsNull())
    {
        return in_statement;
    }
    const std::u16string text = in_statement.GetAsPlatformWString();
    if (!MayHoldKeyword(text))
    {
        return in_statement;
    }

    std::u16string masked;
    masked.reserve(text.size());
    // text[copied, pos) is still to be copied.
    Pos copied = 0;
    Pos pos = 0;
    while (pos < text.size())
    {
        const char16_t current = text[pos];
        if ((u'\'' == current) || (u'"' == current))
        {
            pos = ScanQuoted(text, pos, current).m_end;
            continue;
        }
        if (At(text, pos, u'$', u'$'))
        {
            pos = ScanDollarQuoted(text, pos).m_end;
            continue;
        }
        const Pos afterComment = SkipComment(text, pos);
        if (afterComment != pos)
        {
            pos = afterComment;
            continue;
        }
        if (!IsWordChar(current))
        {
            ++pos;
            continue;
        }
        const Pos wordStart = pos;
        while ((pos < text.size()) && IsWordChar(text[pos]))
        {
            ++pos;
        }
        Quoted secret;
        if (IsKeyword(text, wordStart, pos) && ScanSecret(text, AfterKeyword(text, pos), secret))
        {
            masked.append(text, copied, secret.m_contentStart - copied);
            masked.append(MASK);
            // The closing quote, when there is one.
            masked.append(text, secret.m_contentEnd, secret.m_end - secret.m_contentEnd);
            copied = secret.m_end;
            pos = secret.m_end;
        }
    }
    masked.append(text, copied, text.size() - copied);
    return quarn_wstring(masked);
}
}
}
