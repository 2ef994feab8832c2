// The setting readers.  The driver-wide table is built once, under its own
// lock, from the machine-wide settings file and then the driver's
// configuration file (whose "Driver" section wins); after that lookups take
// no lock, since the table never changes.
#include "Core/DSConnectionUtils.h"

#include <atomic>
#include <exception>

#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/DSIException.h"
#include "Product/DSProductHelper.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ConfigurationReader.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace ConnectionUtilsDetail
    {
        const char* const s_utilsNs = "DriverSupport";
        const char* const s_utilsClass = "DSConnectionUtils";

        // Holds the same entries twice, in maps that differ only in how they compare keys. A
        // lookup picks one map by the caller's locale, so every entry must go into both or a key
        // would be found under some locales only.
        struct DriverWideTable
        {
            Support::CriticalSection m_lock;
            // Set only after both maps are filled. It is atomic because GetDriverWideSettings
            // tests it before taking the lock.
            std::atomic<bool> m_isBuilt{false};
            DSDriverWideSettingMap m_defaultOrder{Support::CaseInsensitiveComparator(Support::CASE_INSENSITIVE_LOCALE)};
            DSDriverWideSettingMap m_turkicOrder{Support::CaseInsensitiveComparator(Support::CASE_INSENSITIVE_FOLD)};
        };

        // The table is created on first use and never deleted, so lookups made while other static
        // objects are being destroyed still find it alive.
        DriverWideTable& Table()
        {
            static DriverWideTable* table = new DriverWideTable();
            return *table;
        }


        // Fills both maps; the caller holds the table's lock. A std::exception from either source
        // is logged and swallowed, so a missing or unreadable source leaves the driver with fewer
        // settings instead of failing the connect that happened to come first.
        void Build(DriverWideTable& io_table)
        {
            // With vendor V and driver D the path is SOFTWARE\V\D\Driver.
            const quarn_wstring keyPath = quarn_wstring(u"SOFTWARE\\") + DSProductHelper::GetVendorName()
                                          + quarn_wstring(u"\\") + DSProductHelper::GetDriverName()
                                          + quarn_wstring(u"\\Driver");
            Support::ConfigurationMap values;
            try
            {
                Support::RegistryConfigurationReader(true).LoadConfiguration(
                    values, quarn_wstring(u"HKEY_LOCAL_MACHINE"), keyPath, nullptr, true);
            }
            catch (const std::exception& e)
            {
                // The table belongs to no single connection, so the warning is logged without a
                // connection's logger.
                QUARN_LOG_WARNING(nullptr, s_utilsNs, s_utilsClass, "GetDriverWideSettings", "Exception thrown during %s: %s",
                                  "reading the machine-wide settings", e.what());
            }
            Support::ConfigurationMap fileValues;
            try
            {
                const quarn_wstring section(u"Driver");
                Support::IniFileConfigurationReader(true, DSProductHelper::GetModuleHandle())
                    .LoadConfiguration(fileValues, Support::QuarnSettingReader::GetIniFileName(), &section);
            }
            catch (const std::exception& e)
            {
                QUARN_LOG_WARNING(nullptr, s_utilsNs, s_utilsClass, "GetDriverWideSettings", "Exception thrown during %s: %s",
                                  "reading the driver's configuration file", e.what());
                // Drops whatever was read before the failure, so a half-read file overrides
                // nothing.
                fileValues.clear();
            }
            // Assignment replaces a value that is already there. If the machine-wide settings give
            // A=1 and B=2 and the file gives B=3, the result is A=1 and B=3.
            for (const auto& entry : fileValues)
            {
                values[entry.first] = entry.second;
            }
            for (const auto& entry : values)
            {
                io_table.m_defaultOrder[entry.first] = entry.second;
                io_table.m_turkicOrder[entry.first] = entry.second;
            }
        }

        /// A lookup of the key and its aliases in one source, with that source's log lines.
        template <typename LookUp>
        bool ReadWithAliases(const quarn_wstring& in_key, quarn_wstring& out_value,
                             const DSSettingProperties& in_properties, Support::ILogger* in_log,
                             const char* in_sourceName, const char* in_function, LookUp in_lookUp)
        {
            // The log lines here name the key, the alias and the source but not the value found,
            // which may be a password. Keep it that way when adding lines.
            const std::string key = ToUtf8(in_key);
            if (in_lookUp(in_key, out_value))
            {
                QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, in_function, "Successfully read %s from %s.", key.c_str(),
                                in_sourceName);
                return true;
            }
            QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, in_function, "%s not available from %s. Trying the aliases if any.",
                            key.c_str(), in_sourceName);
            // Aliases are looked up by the key as asked for, and only one level deep: an alias
            // that has aliases of its own does not lead on to them.
            const auto aliases = in_properties.m_aliases.find(in_key);
            if (in_properties.m_aliases.end() == aliases)
            {
                QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, in_function, "No alias available for %s.", key.c_str());
                return false;
            }
            // The first alias that matches wins, so the order of the list is the order of
            // preference. All of them are tried in this source before the caller turns to the next
            // one, so an alias in the first source beats the key itself in the second.
            for (const quarn_wstring& alias : aliases->second)
            {
                const std::string aliasText = ToUtf8(alias);
                QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, in_function, "Attempting to read alias %s of %s from %s.",
                                aliasText.c_str(), key.c_str(), in_sourceName);
                if (in_lookUp(alias, out_value))
                {
                    QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, in_function, "Successfully read alias %s of %s from %s.",
                                    aliasText.c_str(), key.c_str(), in_sourceName);
                    return true;
                }
            }
            return false;
        }
    }

    using namespace ConnectionUtilsDetail;

    // Tries the key in every source, then in_alias in every source. This differs from the aliases
    // in in_properties, which are tried within each source. A product default for the key also
    // counts as found, so in that case in_alias is not consulted.
    bool DSConnectionUtils::ReadSetting(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                        quarn_wstring& out_value, Support::ILogger* in_log, bool in_isRequired,
                                        const DSSettingProperties& in_properties, const quarn_wstring* in_alias)
    {
        // With an alias still to try, a missing required key must not throw yet, so the
        // requirement is passed on only when there is no alias.
        if (ReadSettingInternal(in_key, in_settings, out_value, in_log, in_isRequired && (nullptr == in_alias),
                                in_properties))
        {
            return true;
        }
        if (nullptr == in_alias)
        {
            return false;
        }
        if (ReadSettingInternal(*in_alias, in_settings, out_value, in_log, false, in_properties))
        {
            return true;
        }
        // Both names failed. The key is read again as required so that the error names the key and
        // not its alias.
        if (in_isRequired)
        {
            return ReadSettingInternal(in_key, in_settings, out_value, in_log, true, in_properties);
        }
        return false;
    }

    // The order is connection settings, then driver-wide settings, then the product default;
    // m_readDriverWideFirst swaps the first two. When nothing is found and the setting is
    // optional, out_value keeps what the caller put in it.
    bool DSConnectionUtils::ReadSettingInternal(const quarn_wstring& in_key,
                                                const DSIConnSettingRequestMap& in_settings, quarn_wstring& out_value,
                                                Support::ILogger* in_log, bool in_isRequired,
                                                const DSSettingProperties& in_properties)
    {
        bool hasProductDefault = false;
        if (in_properties.m_productValueDefaults)
        {
            const quarn_wstring& productValue = DSProductHelper::GetProductValue(in_key);
            // The default goes into out_value before the sources are read. That works because the
            // readers write out_value only on success: a hit overwrites the default and a miss
            // leaves it in place. Aliases are not tried here.
            if (!productValue.IsNull())
            {
                out_value = productValue;
                hasProductDefault = true;
            }
        }
        const bool useDriverWide = UseDriverWideConfigurations(in_properties.m_useDriverWideConfigurations);
        const std::string key = ToUtf8(in_key);
        // Reading driver-wide first has no effect while driver-wide settings are off; then only
        // the connection settings are read.
        const bool driverWideFirst = useDriverWide && in_properties.m_readDriverWideFirst;
        if (driverWideFirst)
        {
            QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, "ReadSettingInternal", "Reading %s from driver-wide configurations.",
                            key.c_str());
            if (ReadDriverWideSetting(in_key, out_value, in_properties, in_log))
            {
                return true;
            }
        }
        else
        {
            QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, "ReadSettingInternal", "Reading %s from connection string/DSN.",
                            key.c_str());
            if (ReadConnectionSetting(in_key, in_settings, out_value, in_properties, in_log))
            {
                return true;
            }
        }
        // Reads whichever source was not tried above.
        if (useDriverWide)
        {
            if (driverWideFirst)
            {
                QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, "ReadSettingInternal",
                                "%s not available from driver-wide configurations. Reading it from connection string/DSN.",
                                key.c_str());
                if (ReadConnectionSetting(in_key, in_settings, out_value, in_properties, in_log))
                {
                    return true;
                }
            }
            else
            {
                QUARN_LOG_DEBUG(in_log, s_utilsNs, s_utilsClass, "ReadSettingInternal",
                                "%s not available from connection string/DSN. Reading it from driver wide configurations.",
                                key.c_str());
                if (ReadDriverWideSetting(in_key, out_value, in_properties, in_log))
                {
                    return true;
                }
            }
        }
        // Tested before the required check, so a product default satisfies a required key.
        if (hasProductDefault)
        {
            return true;
        }
        if (in_isRequired)
        {
            DSI::ThrowReqSettingNotFound(in_key);
        }
        return false;
    }

    bool DSConnectionUtils::ReadConnectionSetting(const quarn_wstring& in_key,
                                                  const DSIConnSettingRequestMap& in_settings,
                                                  quarn_wstring& out_value, Support::ILogger*)
    {
        const Support::Variant* value = nullptr;
        // A key reported as found but without a value counts as missing, which lets the aliases
        // and the next source be tried.
        if (!DSI::DSIConnection::FindConnectionSetting(in_key, in_settings, value) || (nullptr == value))
        {
            return false;
        }
        out_value = value->GetWStringValue();
        return true;
    }

    bool DSConnectionUtils::ReadConnectionSetting(const quarn_wstring& in_key,
                                                  const DSIConnSettingRequestMap& in_settings,
                                                  quarn_wstring& out_value, const DSSettingProperties& in_properties,
                                                  Support::ILogger* in_log)
    {
        return ReadWithAliases(in_key, out_value, in_properties, in_log, "connection string/DSN",
                               "ReadConnectionSetting",
                               [&in_settings, in_log](const quarn_wstring& in_name, quarn_wstring& out_found) {
                                   return ReadConnectionSetting(in_name, in_settings, out_found, in_log);
                               });
    }

    bool DSConnectionUtils::ReadDriverWideSetting(const quarn_wstring& in_key, quarn_wstring& out_value,
                                                  const DSSettingProperties& in_properties, Support::ILogger* in_log)
    {
        // Determined once, so the key and all its aliases are looked up in the same map.
        const bool useTurkicOrder = IsTurkicLocale();
        return ReadWithAliases(in_key, out_value, in_properties, in_log, "driver-wide configurations",
                               "ReadDriverWideSetting",
                               [useTurkicOrder](const quarn_wstring& in_name, quarn_wstring& out_found) {
                                   const Support::Variant* value = GetDriverWideSetting(in_name, useTurkicOrder);
                                   if (nullptr == value)
                                   {
                                       return false;
                                   }
                                   out_found = value->GetWStringValue();
                                   return true;
                               });
    }

    // Returns whether the setting was found, not its value. When it is missing, out_value is
    // untouched, so callers can set their default beforehand.
    bool DSConnectionUtils::ReadBooleanSetting(const quarn_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                               bool& out_value, bool in_isRequired, Support::ILogger* in_log,
                                               const DSSettingProperties& in_properties, const quarn_wstring* in_alias)
    {
        quarn_wstring text;
        if (!ReadSetting(in_key, in_settings, text, in_log, in_isRequired, in_properties, in_alias))
        {
            return false;
        }
        // Any other text, such as "0" or "yes", reads as false and still counts as found.
        out_value = text.IsEqual(quarn_wstring(u"1"), true) || text.IsEqual(quarn_wstring(u"true"), false);
        return true;
    }

    // The caller's flag can only switch driver-wide settings on. When it is false, the product
    // value decides, and anything but "1" means off.
    bool DSConnectionUtils::UseDriverWideConfigurations(bool in_flag)
    {
        if (in_flag)
        {
            return true;
        }
        return DSProductHelper::GetProductValue(quarn_wstring(u"UseDriverWideConfigurations")) == quarn_wstring(u"1");
    }

    const DSDriverWideSettingMap& DSConnectionUtils::GetDriverWideSettings(bool in_useTurkicOrder)
    {
        DriverWideTable& table = Table();
        // The acquire load pairs with the release store below: a thread that sees true also sees
        // both maps completely filled.
        if (!table.m_isBuilt.load(std::memory_order_acquire))
        {
            Support::CriticalSectionLock lock(table.m_lock);
            // Another thread may have built the table while this one waited for the lock. The
            // relaxed load is enough here because the lock already orders the two threads.
            if (!table.m_isBuilt.load(std::memory_order_relaxed))
            {
                Build(table);
                // Must stay after Build. Set earlier, it would let other threads search the maps
                // while they are being filled; and if Build throws, the flag stays false and the
                // next call tries again.
                table.m_isBuilt.store(true, std::memory_order_release);
            }
        }
        return in_useTurkicOrder ? table.m_turkicOrder : table.m_defaultOrder;
    }

    // Returns a pointer into the shared table, or null when the key is absent. The caller does not
    // own it.
    const Support::Variant* DSConnectionUtils::GetDriverWideSetting(const quarn_wstring& in_key, bool in_useTurkicOrder)
    {
        const DSDriverWideSettingMap& settings = GetDriverWideSettings(in_useTurkicOrder);
        const auto it = settings.find(in_key);
        return (settings.end() == it) ? nullptr : &it->second;
    }

    // in_default is used only when the key is absent; an entry with an empty value is returned as
    // it is.
    quarn_wstring DSConnectionUtils::GetDriverWideSetting(const quarn_wstring& in_key, const quarn_wstring& in_default,
                                                          bool in_useTurkicOrder)
    {
        const Support::Variant* value = GetDriverWideSetting(in_key, in_useTurkicOrder);
        return (nullptr == value) ? in_default : value->GetWStringValue();
    }

    bool DSConnectionUtils::IsTurkicLocale()
    {
        const quarn_wstring language = Support::Platform::GetDefaultLanguage();
        return (language == quarn_wstring(u"tr")) || (language == quarn_wstring(u"az"));
    }

    // The next lookup reads both sources again. Map references and value pointers handed out
    // earlier must not be used across this call, since the entries behind them are destroyed.
    void DSConnectionUtils::ResetDriverWideSettingsForTesting()
    {
        DriverWideTable& table = Table();
        Support::CriticalSectionLock lock(table.m_lock);
        table.m_defaultOrder.clear();
        table.m_turkicOrder.clear();
        table.m_isBuilt.store(false, std::memory_order_release);
    }
}
}
