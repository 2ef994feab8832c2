// DSDSNConfiguration: the settings of one data source as text pairs, and
// their moves between the places a DSN lives: the ODBC data-source store
// (odbc.ini through the installer), the attribute list ConfigDSN receives,
// the settings of a connection that prompts for what is missing, the
// driver-wide logging settings (written only when the user saved them in the
// logging dialog), the test connection's string and the export
// file of the logging dialog.  A driver derives from it and supplies its keys
// and their defaults.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Support/CaseInsensitiveComparator.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    /// The request types of ConfigDSN as the configuration keeps them (0: a connection prompt).
    constexpr quarn_uint32 DS_REQUEST_PROMPT = 0;
    constexpr quarn_uint32 DS_REQUEST_ADD = 1;
    constexpr quarn_uint32 DS_REQUEST_CONFIGURE = 2;
    constexpr quarn_uint32 DS_REQUEST_REMOVE = 3;

    typedef std::map<quarn_wstring, quarn_wstring, Support::CaseInsensitiveComparator> DSSettingsMap;
    typedef std::map<quarn_wstring, Support::Variant, Support::CaseInsensitiveComparator> DSConnectionSettingsMap;
    typedef std::set<quarn_wstring, Support::CaseInsensitiveComparator> DSKeySet;
    typedef std::map<quarn_wstring, std::vector<quarn_wstring>, Support::CaseInsensitiveComparator> DSKeyAliasMap;
    typedef std::vector<std::pair<quarn_wstring, quarn_wstring>> DSDefaultSettings;

    class DSDSNConfiguration
    {
    public:
        /// in_excludedKeys and in_keyAliases (not owned) may be null.
        DSDSNConfiguration(const quarn_wstring& in_driverName, Support::ILogger* in_log, quarn_uint32 in_requestType,
                           bool in_isEditable, const DSKeySet* in_excludedKeys, const DSKeyAliasMap* in_keyAliases,
                           quarn_uint32 in_caseMode);
        virtual ~DSDSNConfiguration();

        /// The driver's (key, default) pairs in their fixed order.
        virtual DSDefaultSettings GetDefaultSettings() = 0;

        /// Ignored for a configuration loaded from a connection; else the
        /// installer must accept the name (DSSetupException 7).
        virtual void SetDSN(const quarn_wstring& in_dsn);

        /// From a connection's settings (a prompt, in_isFromConnection) or an import.
        void Load(const DSConnectionSettingsMap& in_settings, bool in_isFromConnection);

        /// From ConfigDSN's attribute list (entries separated by NUL) and the store.
        void Load(const quarn_wstring& in_attributes);

        /// The driver's defaults of a new DSN.
        void LoadDefaults();
        void LoadConnSettingDefaults();
        void LoadLoggingProperties();
        void LoadSettings(const DSConnectionSettingsMap& in_settings);
        void ParseDSNAttribute(const quarn_wstring& in_attributes);
        void ApplyKeyAliases();

        /// Writes the DSN to the store; the logging values go to the
        /// driver-wide settings only once the user saved them
        /// (MarkLoggingPropertiesSaved): a DSN's set-up writes the DSN alone.
        void Save();
        /// The user saved the logging values (the logging dialog's OK): the
        /// next Save writes them to the driver-wide settings as well.
        void MarkLoggingPropertiesSaved() { m_areLoggingPropertiesSaved = true; }
        bool AreLoggingPropertiesSaved() const { return m_areLoggingPropertiesSaved; }
        void SaveLoggingProperties();
        void SetDriverRegistryValue(const quarn_wstring& in_key, const quarn_wstring& in_value);

        /// The test connection's string: the driver, then every setting but
        /// the DSN name and the log level, path and namespace, each braced.
        quarn_wstring GetConnectionString();

        /// "{" + the value with every "}" doubled + "}": one connection-string value.
        static quarn_wstring BraceQuote(const quarn_wstring& in_value);

        /// Every setting but the logging ones into the caller's map.
        void GetConnectionSettings(DSConnectionSettingsMap& io_settings);

        const quarn_wstring& GetDSN() const { return Get(u"DSN"); }
        const quarn_wstring& GetDescription() const { return Get(u"DESCRIPTION"); }
        void SetDescription(const quarn_wstring& in_value) { Set(u"DESCRIPTION", in_value); }
        const quarn_wstring& GetLogLevel() const { return Get(u"LogLevel"); }
        void SetLogLevel(const quarn_wstring& in_value) { Set(u"LogLevel", in_value); }
        const quarn_wstring& GetLogPath() const { return Get(u"LogPath"); }
        void SetLogPath(const quarn_wstring& in_value) { Set(u"LogPath", in_value); }
        const quarn_wstring& GetLogFileSize() const { return Get(u"LogFileSize"); }
        /// Megabytes, 0 to 4096, or empty (DSSetupException 9).
        void SetLogFileSize(const quarn_wstring& in_value);
        const quarn_wstring& GetLogFileCount() const { return Get(u"LogFileCount"); }
        /// 0 to 4294967295, or empty (DSSetupException 8).
        void SetLogFileCount(const quarn_wstring& in_value);

        bool IsDSNSetup() const { return !m_isFromConnection; }
        bool IsEditable() const { return m_isEditable; }
        quarn_uint32 GetRequestType() const { return m_requestType; }
        const quarn_wstring& GetDriverName() const { return m_driverName; }
        Support::ILogger* GetLog() const { return m_log; }
        const DSSettingsMap& GetSettings() const { return m_settings; }

        /// The stored value of a key, or an empty string.
        const quarn_wstring& Get(const quarn_wstring& in_key) const;
        /// Inserts or replaces; a new key keeps the case it is given in.
        void Set(const quarn_wstring& in_key, const quarn_wstring& in_value);
        bool Has(const quarn_wstring& in_key) const { return 0 != m_settings.count(in_key); }
        void Remove(const quarn_wstring& in_key) { m_settings.erase(in_key); }

    protected:
        /// A value from the driver-wide configuration, or the default.
        quarn_wstring GetDriverWideValue(const quarn_wstring& in_key, const quarn_wstring& in_default) const;

        virtual void OnBeforeWrite() {}
        virtual void OnSettingsLoaded(const DSConnectionSettingsMap& in_settings) {}
        virtual void OnAttributesLoaded(const quarn_wstring& in_attributes) {}
        virtual void OnConnectionSettingsWritten(DSConnectionSettingsMap& io_settings) {}
        virtual void OnSaved() {}

        DSSettingsMap m_settings;
        quarn_uint32 m_caseMode;
        const DSKeySet* m_excludedKeys;
        const DSKeyAliasMap* m_keyAliases;
        quarn_wstring m_driverName;
        Support::ILogger* m_log;
        quarn_uint32 m_requestType;
        bool m_isFromConnection;
        bool m_isEditable;
        bool m_areLoggingPropertiesSaved = false;
    };
}
}
