// DSConnectionUtils: the readers of every setting that the driver-support
// library reads for a connection.  A key is looked for in the connection's
// settings (connection string and DSN, possibly overridden from a file DSN),
// in the driver-wide configuration (its INI files, read once per process),
// and as a product value, in the order and with the aliases that the
// connect's DSSettingProperties say; each source tried is logged at debug
// level so that a log shows where a value came from.
#pragma once

#include <map>

#include "Core/DSSettingProperties.h"
#include "Support/CaseInsensitiveComparator.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/Logging/ILogger.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::DSIConnSettingRequestMap;

    /// The driver-wide settings, in one of the two key orders.
    typedef std::map<quarn_wstring, Support::Variant, Support::CaseInsensitiveComparator> DSDriverWideSettingMap;

    class DSConnectionUtils
    {
    public:
        DSConnectionUtils() = delete;

        /// The key, then (only when the key is not found) the one alias; a
        /// required key that no source holds raises "DSIReqSettingNotFound".
        static bool ReadSetting(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                quarn_wstring& out_value, Support::ILogger* in_log, bool in_isRequired,
                                const DSSettingProperties& in_properties, const quarn_wstring* in_alias = nullptr);

        static bool ReadSettingInternal(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                        quarn_wstring& out_value, Support::ILogger* in_log, bool in_isRequired,
                                        const DSSettingProperties& in_properties);

        /// The key alone in the connection's settings, ignoring case.
        static bool ReadConnectionSetting(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                          quarn_wstring& out_value, Support::ILogger* in_log);

        /// The key, then its aliases, in the connection's settings.
        static bool ReadConnectionSetting(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                          quarn_wstring& out_value, const DSSettingProperties& in_properties,
                                          Support::ILogger* in_log);

        /// The key, then its aliases, in the driver-wide configuration.
        static bool ReadDriverWideSetting(const quarn_wstring& in_key, quarn_wstring& out_value,
                                          const DSSettingProperties& in_properties, Support::ILogger* in_log);

        /// True exactly for "1" or "true" in any case; out_value untouched when not found.
        static bool ReadBooleanSetting(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                       bool& out_value, bool in_isRequired, Support::ILogger* in_log,
                                       const DSSettingProperties& in_properties,
                                       const quarn_wstring* in_alias = nullptr);

        /// The flag, or the product value "UseDriverWideConfigurations" exactly "1".
        static bool UseDriverWideConfigurations(bool in_flag);

        /// The driver-wide table (built on first use) in the Turkic or the default order.
        static const DSDriverWideSettingMap& GetDriverWideSettings(bool in_useTurkicOrder);
        static const Support::Variant* GetDriverWideSetting(const quarn_wstring& in_key, bool in_useTurkicOrder);
        static quarn_wstring GetDriverWideSetting(const quarn_wstring& in_key, const quarn_wstring& in_default,
                                                  bool in_useTurkicOrder);

        /// Whether the language of the process's default locale is tr or az.
        static bool IsTurkicLocale();

        /// Forgets the driver-wide table so that the next use builds it again.  Tests only.
        static void ResetDriverWideSettingsForTesting();
    };
}
}
