// The server's release version as the connection learned it: the text, and
// major, minor and patch when the text has that shape.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    struct COReleaseVersion
    {
        // An unparsed version: lower than every parsed one.
        static constexpr quarn_uint16 UNPARSED_MAJOR = 65535;

        Support::quarn_string m_text;
        quarn_uint16 m_major = UNPARSED_MAJOR;
        quarn_uint16 m_minor = 0;
        quarn_uint16 m_patch = 0;

        // "3.11.4" gives 3, 11, 4; fewer than two '.' or a part that is not
        // a number leaves it unparsed (the text is kept all the same).
        void Parse(const Support::quarn_string& in_text);

        bool IsParsed() const { return m_parsed; }

        bool IsBelow(quarn_uint16 in_major, quarn_uint16 in_minor, quarn_uint16 in_patch) const;

        // Unparsed versions are equal among themselves and below every parsed one.
        bool operator<(const COReleaseVersion& in_other) const;

    private:
        bool m_parsed = false;
    };
}
}
