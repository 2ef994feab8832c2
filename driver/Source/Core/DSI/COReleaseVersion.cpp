// The server's release version: its text split into major, minor and patch
// when it has that shape, and the comparison with a given release.
#include "Core/DSI/COReleaseVersion.h"

#include <tuple>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Turns a dotted version text into three numbers and orders versions by them. Parse cuts
        // the text at its dots, puts the pieces through the digit check below, and stores the
        // numbers together once all three pass. The less-than operator compares them as a group,
        // and IsBelow wraps a given release in a parsed temporary so that both share one ordering.
        bool ParseVersionPart(const Support::quarn_string& in_part, quarn_uint16& out_value)
        {
            // At most five digits keep the sum below within 32 bits: the largest, 99999, still
            // fits and is then refused by the 65535 limit.
            if (in_part.empty() || (in_part.size() > 5))
            {
                return false;
            }
            quarn_uint32 value = 0;
            for (const char c : in_part)
            {
                if ((c < '0') || (c > '9'))
                {
                    return false;
                }
                value = value * 10 + static_cast<quarn_uint32>(c - '0');
            }
            if (value > 65535)
            {
                return false;
            }
            out_value = static_cast<quarn_uint16>(value);
            return true;
        }
    }

    void COReleaseVersion::Parse(const Support::quarn_string& in_text)
    {
        m_text = in_text;
        // Reset before reading, so that parsing a bad text into a used object does not leave the
        // earlier numbers behind.
        m_parsed = false;
        m_major = UNPARSED_MAJOR;
        m_minor = 0;
        m_patch = 0;
        const size_t first = in_text.find('.');
        const size_t second = (Support::quarn_string::npos == first) ? first : in_text.find('.', first + 1);
        if (Support::quarn_string::npos == second)
        {
            return;
        }
        const size_t third = in_text.find('.', second + 1);
        quarn_uint16 major = 0;
        quarn_uint16 minor = 0;
        quarn_uint16 patch = 0;
        if (ParseVersionPart(in_text.substr(0, first), major) &&
            ParseVersionPart(in_text.substr(first + 1, second - first - 1), minor) &&
            ParseVersionPart(in_text.substr(second + 1, (Support::quarn_string::npos == third)
                                                            ? Support::quarn_string::npos
                                                            : third - second - 1),
                             patch))
        {
            m_major = major;
            m_minor = minor;
            m_patch = patch;
            m_parsed = true;
        }
    }

    bool COReleaseVersion::operator<(const COReleaseVersion& in_other) const
    {
        // With a side unparsed the numbers are not compared, since the placeholder major of 65535
        // would rank it highest.
        if (!m_parsed || !in_other.m_parsed)
        {
            return !m_parsed && in_other.m_parsed;
        }
        return std::tie(m_major, m_minor, m_patch) < std::tie(in_other.m_major, in_other.m_minor, in_other.m_patch);
    }

    bool COReleaseVersion::IsBelow(quarn_uint16 in_major, quarn_uint16 in_minor, quarn_uint16 in_patch) const
    {
        COReleaseVersion other;
        other.m_major = in_major;
        other.m_minor = in_minor;
        other.m_patch = in_patch;
        other.m_parsed = true;
        return *this < other;
    }
}
}
