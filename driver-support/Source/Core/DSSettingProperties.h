// DSSettingProperties: how one connect reads its settings: the alias keys
// tried for a key, whether the driver-wide configuration takes part (and
// comes first), and whether a product value gives the default.
#pragma once

#include <map>
#include <vector>

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    /// Key to its aliases in the order they are tried; keys compare by code units.
    typedef std::map<quarn_wstring, std::vector<quarn_wstring>> DSSettingAliasMap;

    struct DSSettingProperties
    {
        DSSettingAliasMap m_aliases;
        bool m_useDriverWideConfigurations = false;
        bool m_readDriverWideFirst = false;
        bool m_productValueDefaults = false;
    };
}
}
