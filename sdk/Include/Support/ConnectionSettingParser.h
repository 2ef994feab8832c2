// ConnectionSettingParser: ODBC connection-string text to settings maps and
// settings maps back to text.
//
// Static operations without state.  Parsing fills two maps: the values with
// braces and escapes removed, and the values exactly as written (which the
// builder writes back, so a completed connection string reproduces the
// application's own quoting).  Keys compare case-insensitively and the first
// occurrence of a key wins.
#pragma once

#include <map>

#include "Support/CaseInsensitiveComparator.h"
#include "Support/ConnectionSetting.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn::Support {

// Setting key to value, keys matched without regard to case.
typedef std::map<quarn_wstring, Variant, CaseInsensitiveComparator> DSIConnSettingRequestMap;

// Setting key to how the missing setting is asked for.
typedef std::map<quarn_wstring, ConnectionSetting, CaseInsensitiveComparator> DSIConnSettingResponseMap;

class ConnectionSettingParser
{
public:
    ConnectionSettingParser() = delete;

    // True when the first key named DRIVER or DSN is DRIVER; false when it is
    // DSN or neither occurs.  A null text, a pair without "=" or with an
    // empty key, and an unclosed braced value raise SupportException
    // "InvalidConnStr"; pairs parsed before the fault stay in the maps.
    static bool ParseConnectionString(const quarn_wstring& in_connectionString,
                                      DSIConnSettingRequestMap& out_settings,
                                      DSIConnSettingRequestMap& out_rawSettings);

    // key=value; for every entry in key order, the DRIVER pair (in_driverFirst)
    // or the DSN pair first.  Values are written as they stand.
    static quarn_wstring BuildConnectionString(const DSIConnSettingRequestMap& in_settings, bool in_driverFirst);

    // The browse-connect text: "*" for optional keys, ":label", and the one
    // value or "{a,b,...}".
    static quarn_wstring BuildBrowseString(const DSIConnSettingResponseMap& in_settings);

    // The value as a connection string must carry it: "}" doubled, and the
    // whole braced when it holds one of ! ( ) * , ; = ? @ [ ] { }.
    static quarn_wstring EscapeValue(const quarn_wstring& in_value);
};

} // namespace Quarn::Support
