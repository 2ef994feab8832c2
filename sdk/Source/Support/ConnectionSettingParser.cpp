// The connection-string syntax.  The parser scans the UTF-8 form of the text
// byte by byte: every delimiter is ASCII, so a multi-byte character never
// splits a token.  One value buffer, sized to the input, serves every value.
#include "Support/ConnectionSettingParser.h"

#include <cstring>
#include <string>

#include "Support/Exceptions/SupportException.h"
#include "Support/SupportConstants.h"

namespace Quarn::Support {

namespace ConnectionStringDetail {

// The one definition of a blank, for skipping and for trimming keys: space,
// TAB to CR, and the four information separators U+001C to U+001F, which
// Unicode counts as white space too.  Other characters, even white space
// beyond ASCII, belong to the key.
inline bool IsWhiteSpace(char in_c)
{
    return (' ' == in_c) || (('\t' <= in_c) && (in_c <= '\r')) || (('\x1c' <= in_c) && (in_c <= '\x1f'));
}

[[noreturn]] void ThrowInvalidConnectionString()
{
    QUARN_THROW(SupportException(SupportError(QU_ERR_PARSE_CONN_STR)));
}

quarn_wstring FromUtf8(const char* in_bytes, quarn_size_t in_length)
{
    return quarn_wstring(in_bytes, static_cast<quarn_int32>(in_length), ENC_UTF8);
}

} // namespace ConnectionStringDetail

bool ConnectionSettingParser::ParseConnectionString(const quarn_wstring& in_connectionString,
                                                    DSIConnSettingRequestMap& out_settings,
                                                    DSIConnSettingRequestMap& out_rawSettings)
{
    using namespace ConnectionStringDetail;
    if (in_connectionString.IsNull())
    {
        ThrowInvalidConnectionString();
    }
    const std::string text = in_connectionString.GetAsAnsiString(ENC_UTF8);
    const quarn_size_t length = text.size();
    bool isDriver = false;
    bool decided = false;
    if (0 == length)
    {
        return false;
    }
    std::string value;
    value.reserve(length + 1);

    quarn_size_t pos = 0;
    // The text is NUL-terminated, so reading the byte at the end is safe and
    // meets no delimiter.
    const char* s = text.c_str();
    for (;;)
    {
        while (IsWhiteSpace(s[pos]))
        {
            ++pos;
        }
        if (';' == s[pos])
        {
            ++pos;
            if (pos >= length)
            {
                break;
            }
            continue;
        }

        const quarn_size_t keyStart = pos;
        while ((pos < length) && ('=' != s[pos]))
        {
            ++pos;
        }
        if ((pos >= length) || (pos == keyStart))
        {
            ThrowInvalidConnectionString();
        }
        quarn_size_t keyEnd = pos;
        while ((keyEnd > keyStart) && IsWhiteSpace(s[keyEnd - 1]))
        {
            --keyEnd;
        }
        if (keyEnd == keyStart)
        {
            ThrowInvalidConnectionString();
        }
        quarn_wstring key = FromUtf8(s + keyStart, keyEnd - keyStart);
        ++pos;
        while (IsWhiteSpace(s[pos]))
        {
            ++pos;
        }

        if (!decided)
        {
            if (key.CaseInsensitiveEquals(Constants::DriverKey(), CASE_INSENSITIVE_FOLD))
            {
                isDriver = true;
                decided = true;
            }
            else if (key.CaseInsensitiveEquals(Constants::DsnKey(), CASE_INSENSITIVE_FOLD))
            {
                decided = true;
            }
        }

        value.clear();
        const quarn_size_t rawStart = pos;
        if ('{' == s[pos])
        {
            ++pos;
            for (;;)
            {
                if (pos >= length)
                {
                    ThrowInvalidConnectionString();
                }
                if ('}' == s[pos])
                {
                    if ('}' == s[pos + 1])
                    {
                        value.push_back('}');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value.push_back(s[pos++]);
            }
        }
        else
        {
            while ((pos < length) && (';' != s[pos]))
            {
                value.push_back(s[pos++]);
            }
        }

        if (out_settings.end() == out_settings.find(key))
        {
            out_rawSettings.emplace(key, Variant(FromUtf8(s + rawStart, pos - rawStart)));
            out_settings.emplace(std::move(key), Variant(FromUtf8(value.data(), value.size())));
        }

        while (IsWhiteSpace(s[pos]))
        {
            ++pos;
        }
        if (';' == s[pos])
        {
            ++pos;
        }
        while (IsWhiteSpace(s[pos]))
        {
            ++pos;
        }
        if (pos >= length)
        {
            break;
        }
    }
    return isDriver;
}

quarn_wstring ConnectionSettingParser::BuildConnectionString(const DSIConnSettingRequestMap& in_settings,
                                                             bool in_driverFirst)
{
    quarn_wstring result(u"");
    quarn_wstring front;
    bool moved = false;
    const quarn_wstring& frontKey = in_driverFirst ? Constants::DriverKey() : Constants::DsnKey();
    for (const auto& [key, value] : in_settings)
    {
        quarn_wstring pair = key + Constants::ConnStrEquals() + value.GetWStringValue() + Constants::ConnStrSeparator();
        if (!moved && key.CaseInsensitiveEquals(frontKey, CASE_INSENSITIVE_FOLD))
        {
            front = std::move(pair);
            moved = true;
            continue;
        }
        result += pair;
    }
    return moved ? (front + result) : result;
}

quarn_wstring ConnectionSettingParser::BuildBrowseString(const DSIConnSettingResponseMap& in_settings)
{
    quarn_wstring result(u"");
    for (const auto& [key, setting] : in_settings)
    {
        if (setting.IsOptional())
        {
            result += Constants::Asterisk();
        }
        result += key;
        if (!setting.GetLabel().IsNull() && (setting.GetLabel().GetLength() > 0))
        {
            result += Constants::Colon();
            result += setting.GetLabel();
        }
        result += Constants::EqualsSign();
        const std::vector<Variant>& values = setting.GetValues();
        if (1 == values.size())
        {
            result += values[0].GetWStringValue();
        }
        else
        {
            result += Constants::OpenBrace();
            for (quarn_size_t i = 0; i < values.size(); ++i)
            {
                if (i > 0)
                {
                    result += Constants::Comma();
                }
                result += values[i].GetWStringValue();
            }
            result += Constants::CloseBrace();
        }
        result += Constants::Semicolon();
    }
    return result;
}

quarn_wstring ConnectionSettingParser::EscapeValue(const quarn_wstring& in_value)
{
    const std::string text = in_value.GetAsAnsiString(ENC_UTF8);
    std::string escaped;
    escaped.reserve(text.size() + 2);
    bool needsBraces = false;
    for (const char c : text)
    {
        if ('}' == c)
        {
            escaped.push_back('}');
        }
        escaped.push_back(c);
        if (nullptr != std::strchr("!()*,;=?@[]{}", c) && ('\0' != c))
        {
            needsBraces = true;
        }
    }
    if (needsBraces)
    {
        escaped.insert(escaped.begin(), '{');
        escaped.push_back('}');
    }
    return ConnectionStringDetail::FromUtf8(escaped.data(), escaped.size());
}

} // namespace Quarn::Support
