// The order of names that compare without regard to letter case: the
// comparator of settings maps, configuration maps and connection-setting
// maps.  It holds the mode of the wide string's case-insensitive comparison
// (locale-aware, the default, or the locale-free fold).
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

struct CaseInsensitiveComparator
{
    CaseInsensitiveComparator(CaseInsensitiveMode in_mode = CASE_INSENSITIVE_LOCALE) : m_mode(in_mode) {}

    bool operator()(const quarn_wstring& in_left, const quarn_wstring& in_right) const
    {
        return in_left.CaseInsensitiveCompare(in_right, m_mode) < 0;
    }

    CaseInsensitiveMode m_mode;
};

} // namespace Quarn::Support
