// The DSN store's moves: reading a data source from odbc.ini, an attribute
// list or a connection's settings, applying the key aliases and defaults,
// writing it back through the installer with the driver-wide logging keys
// kept apart, and the connection string the connection test uses.
#include "Core/DSDSNConfiguration.h"

#include <odbcinst.h>

#include <algorithm>
#include <string>

#include "Core/DSCommonConnection.h"
#include "Core/DSConnectionUtils.h"
#include "Core/DSInstaller.h"
#include "Core/DSSetupException.h"
#include "DSI/Logging/DSILogger.h"
#include "GeneralUtils/DSConfigurationWriter.h"
#include "GeneralUtils/DSSettingTextUtils.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Product/DSProductHelper.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace DSNConfigurationDetail
    {
        const char* const DC_NS = "Quarn::DriverSupport";
        const char* const DC_CLS = "DSDSNConfiguration";

        // Unsigned 64-bit, so products such as 4096 * BYTES_PER_MB = 4294967296 are computed
        // without wrapping at 32 bits.
        constexpr quarn_uint64 BYTES_PER_MB = 1048576;
        // Counted in characters: the buffer for a data source's key list and the one for each
        // value both have this length.
        constexpr quarn_int32 PROFILE_BUFFER_SIZE = 32767;

        // Only 1 selects folding; every other number falls back to the locale's rules.
        // GetDriverWideValue tests for the same 1, so the two must change together.
        Support::CaseInsensitiveMode ModeOf(quarn_uint32 in_caseMode)
        {
            return (1 == in_caseMode) ? Support::CASE_INSENSITIVE_FOLD : Support::CASE_INSENSITIVE_LOCALE;
        }

        // Stands in for a null exclusion set, so that m_excludedKeys can be used without a null
        // test. The set is allocated once and never deleted, which keeps the pointer valid even
        // for a configuration that outlives static destruction.
        const DSKeySet& NoKeys()
        {
            static const DSKeySet* s_none = new DSKeySet();
            return *s_none;
        }

        /// Whether the key is one of the names, without regard to case.
        bool IsOneOf(const quarn_wstring& in_key, std::initializer_list<const char16_t*> in_names,
                     quarn_uint32 in_caseMode)
        {
            for (const char16_t* name : in_names)
            {
                if (in_key.CaseInsensitiveEquals(quarn_wstring(name), ModeOf(in_caseMode)))
                {
                    return true;
                }
            }
            return false;
        }

        // These four keys belong to the whole driver and not to one DSN: Save and
        // GetConnectionSettings leave them out, and SaveLoggingProperties is what writes them.
        bool IsLoggingKey(const quarn_wstring& in_key, quarn_uint32 in_caseMode)
        {
            return IsOneOf(in_key, {u"LogLevel", u"LogPath", u"LogFileCount", u"LogFileSize"}, in_caseMode);
        }

        /// The entries of a NUL-separated list, up to the empty entry that ends it.
        std::vector<quarn_wstring> SplitAtNul(const char16_t* in_text, quarn_int32 in_length)
        {
            std::vector<quarn_wstring> entries;
            quarn_int32 start = 0;
            // The loop runs one step past the last character so that an entry without a closing
            // NUL is still taken. "A=1\0B=2\0" (length 8) gives "A=1" at i = 3 and "B=2" at i = 7;
            // at i = 8 start is also 8, so nothing is added. The length is tested first, so
            // in_text[in_length] is not read.
            for (quarn_int32 i = 0; i <= in_length; ++i)
            {
                if ((i == in_length) || (u'\0' == in_text[i]))
                {
                    // Neighbouring NULs produce no entry, so callers never receive an empty
                    // string.
                    if (i > start)
                    {
                        entries.emplace_back(in_text + start, i - start);
                    }
                    start = i + 1;
                }
            }
            return entries;
        }

        /// The attribute list as a log line: entries joined by "; ", secrets hidden.
        std::string Printable(const std::vector<quarn_wstring>& in_entries)
        {
            std::string line;
            for (const quarn_wstring& entry : in_entries)
            {
                if (!line.empty())
                {
                    line += "; ";
                }
                // The key is cut out the same way as in ParseDSNAttribute, so the name tested for
                // secrecy is the name the value will be stored under.
                const quarn_int32 equals = entry.Find(quarn_wstring(u"="));
                if ((0 <= equals) && DSCommonConnection::IsSecretSetting(entry.Substr(0, equals)))
                {
                    line += ToUtf8(entry.Substr(0, equals)) + "=****";
                }
                else
                {
                    line += ToUtf8(entry);
                }
            }
            return line;
        }
    }

    using namespace DSNConfigurationDetail;

    // The case mode fixes the order of m_settings for the object's whole life. The comparator
    // takes in_caseMode rather than m_caseMode because m_settings is declared first and so is
    // initialised before that member. The exclusion set and alias map are kept as pointers, so
    // they must outlive this object, and lookups in them follow the comparators they were built
    // with.
    DSDSNConfiguration::DSDSNConfiguration(const quarn_wstring& in_driverName, Support::ILogger* in_log,
                                           quarn_uint32 in_requestType, bool in_isEditable,
                                           const DSKeySet* in_excludedKeys, const DSKeyAliasMap* in_keyAliases,
                                           quarn_uint32 in_caseMode)
        : m_settings(Support::CaseInsensitiveComparator(ModeOf(in_caseMode))),
          m_caseMode(in_caseMode),
          m_excludedKeys((nullptr == in_excludedKeys) ? &NoKeys() : in_excludedKeys),
          m_keyAliases(in_keyAliases),
          m_driverName(in_driverName.IsNull() ? quarn_wstring(u"") : in_driverName),
          m_log(in_log),
          m_requestType(in_requestType),
          m_isFromConnection(false),
          m_isEditable(in_isEditable)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DC_NS, DC_CLS, "DSDSNConfiguration");
    }

    DSDSNConfiguration::~DSDSNConfiguration() = default;

    // A missing key and a stored empty value look the same here; Has tells them apart. For a
    // stored key the reference points into m_settings, so it dies when the entry is erased, by
    // Remove or by ApplyKeyAliases for instance, and a later Set of that key changes the text it
    // refers to.
    const quarn_wstring& DSDSNConfiguration::Get(const quarn_wstring& in_key) const
    {
        const auto it = m_settings.find(in_key);
        return (m_settings.end() == it) ? quarn_wstring::GetEmptyString() : it->second;
    }

    // Null becomes empty text, so readers of a value set here need no null test. Replacing a value
    // keeps the spelling of the key already in the map: after "UID", a Set of "uid" changes the
    // value but the key is still written as "UID".
    void DSDSNConfiguration::Set(const quarn_wstring& in_key, const quarn_wstring& in_value)
    {
        m_settings[in_key] = in_value.IsNull() ? quarn_wstring(u"") : in_value;
    }

    quarn_wstring DSDSNConfiguration::GetDriverWideValue(const quarn_wstring& in_key,
                                                         const quarn_wstring& in_default) const
    {
        return DSConnectionUtils::GetDriverWideSetting(in_key, in_default, 1 == m_caseMode);
    }

    void DSDSNConfiguration::SetDSN(const quarn_wstring& in_dsn)
    {
        // A prompting connection already has its data source name, which arrived through
        // LoadSettings and Set without this check.
        if (m_isFromConnection)
        {
            return;
        }
        if (!DSInstaller::ValidDSN(in_dsn))
        {
            throw DSSetupException(DS_SETUP_INVALID_DSN_NAME);
        }
        Set(u"DSN", in_dsn);
    }

    // The order decides which value wins: defaults go in first and the connection's settings
    // overwrite them. The hook comes last, so a derived class sees the settings after aliases are
    // applied.
    void DSDSNConfiguration::Load(const DSConnectionSettingsMap& in_settings, bool in_isFromConnection)
    {
        m_isFromConnection = in_isFromConnection;
        LoadConnSettingDefaults();
        LoadSettings(in_settings);
        ApplyKeyAliases();
        OnSettingsLoaded(in_settings);
    }

    // For ordinary keys the attribute list wins over odbc.ini, which wins over the driver-wide
    // configuration, which wins over the built-in default. Each later step only fills in keys that
    // are still missing; the driver name and the logging values are the exception, see
    // LoadDefaults.
    void DSDSNConfiguration::Load(const quarn_wstring& in_attributes)
    {
        // Must be cleared before parsing, since SetDSN ignores the name while the flag is set.
        m_isFromConnection = false;
        ParseDSNAttribute(in_attributes);

        const quarn_wstring dsn = GetDSN();
        if (!dsn.IsNull() && (0 < dsn.GetLength()))
        {
            // SetDSN has its own check, but a name can also have been stored directly through Set.
            // This one guards the store lookup for both cases and reports a different error code.
            if (!DSInstaller::ValidDSN(dsn))
            {
                throw DSSetupException(DS_SETUP_INVALID_KEYWORD_VALUE);
            }
            const quarn_wstring fileName(u"odbc.ini");
            const quarn_wstring empty(u"");
            std::vector<char16_t> keys(PROFILE_BUFFER_SIZE, u'\0');
            // A null key asks for the names of the section's keys, returned as one NUL-separated
            // list, instead of a value.
            const quarn_int32 length = DSInstaller::GetPrivateProfileString(dsn, nullptr, empty, keys, fileName);
            if (0 < length)
            {
                std::vector<char16_t> value(PROFILE_BUFFER_SIZE, u'\0');
                for (const quarn_wstring& key : SplitAtNul(keys.data(), length))
                {
                    std::fill(value.begin(), value.end(), u'\0');
                    const quarn_int32 valueLength = DSInstaller::GetPrivateProfileString(dsn, &key, empty, value, fileName);
                    // Excluded keys are not taken from the store, and a key that the attribute
                    // list gave keeps that value. As Has ignores case, a second spelling of a key
                    // in the store is skipped too.
                    if ((0 != m_excludedKeys->count(key)) || Has(key))
                    {
                        continue;
                    }
                    m_settings[key] = quarn_wstring(value.data(), valueLength);
                }
            }
        }
        // Aliases must be applied before the defaults: a default for the current key name would
        // make Has true, and the value stored under an older name would then not be moved to it.
        ApplyKeyAliases();
        LoadDefaults();
        OnAttributesLoaded(in_attributes);
    }

    // The driver name and the logging values are replaced even if the attribute list or the store
    // supplied them; the driver's other defaults only fill gaps, with a driver-wide value
    // preferred to the built-in one.
    void DSDSNConfiguration::LoadDefaults()
    {
        Set(u"Driver", m_driverName);
        LoadLoggingProperties();
        for (const auto& pair : GetDefaultSettings())
        {
            const quarn_wstring value = GetDriverWideValue(pair.first, pair.second);
            if (!Has(pair.first))
            {
                Set(pair.first, value);
            }
        }
    }

    // Overwrites whatever is stored, so it has to run before LoadSettings. Unlike LoadDefaults, it
    // takes the driver's own defaults without consulting the driver-wide configuration for them.
    void DSDSNConfiguration::LoadConnSettingDefaults()
    {
        LoadLoggingProperties();
        for (const auto& pair : GetDefaultSettings())
        {
            Set(pair.first, pair.second);
        }
    }

    void DSDSNConfiguration::LoadLoggingProperties()
    {
        // The configured level is parsed and stored back as the number of the level, so the
        // setting has one form however it was written.
        const Support::LogLevel level = DSI::DSILogger::ParseLogLevel(ToUtf8(GetDriverWideValue(u"LogLevel", u"0")));
        Set(u"LogLevel", Support::NumberConverter::ConvertInt32ToWString(static_cast<quarn_int32>(level)));
        Set(u"LogPath", GetDriverWideValue(u"LogPath", u""));
        Set(u"LogFileCount", GetDriverWideValue(u"LogFileCount", u"50"));

        // The driver-wide size is in bytes, the DSN's in whole megabytes.  It
        // is read in 64 bits, since 4096 megabytes is one more than 32 bits hold.
        quarn_int64 bytes = 0;
        const quarn_wstring size = GetDriverWideValue(u"LogFileSize", u"20971520");
        // The division drops any part of a megabyte: 20971520 gives 20, 1572864 gives 1, and
        // anything below 1048576 gives 0. Text that is no number or lies out of range gives the
        // default of 20.
        if (ReadDecimal(size, 0, static_cast<quarn_int64>(4096 * BYTES_PER_MB), bytes))
        {
            Set(u"LogFileSize", Support::NumberConverter::ConvertUInt64ToWString(
                                    static_cast<quarn_uint64>(bytes) / BYTES_PER_MB));
        }
        else
        {
            Set(u"LogFileSize", u"20");
        }
    }

    void DSDSNConfiguration::LoadSettings(const DSConnectionSettingsMap& in_settings)
    {
        for (const auto& entry : in_settings)
        {
            const quarn_wstring& value = entry.second.GetWStringValue();
            Set(entry.first, value);
            // The driver name is held twice. Save registers the DSN under m_driverName and
            // GetConnectionString starts with it, so it has to follow the setting.
            if (entry.first == quarn_wstring(u"Driver"))
            {
                m_driverName = value.IsNull() ? quarn_wstring(u"") : value;
            }
        }
    }

    void DSDSNConfiguration::ParseDSNAttribute(const quarn_wstring& in_attributes)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DC_NS, DC_CLS, "ParseDSNAttribute");
        if (in_attributes.IsNull() || (0 == in_attributes.GetLength()))
        {
            return;
        }
        const std::vector<quarn_wstring> entries = SplitAtNul(in_attributes.GetConstBuffer(), in_attributes.GetLength());
        // Passwords and their protected forms are secrets: the log shows only their keys.
        QUARN_LOG_INFO(m_log, DC_NS, DC_CLS, "ParseDSNAttribute", "%s", Printable(entries).c_str());
        for (const quarn_wstring& entry : entries)
        {
            // The first part is the key and all the rest the value. An entry "=x" yields an empty
            // key, which is stored and which Save and GetConnectionString treat apart; an entry
            // without "=" is dropped. When a key is repeated, the last value stays.
            const quarn_int32 equals = entry.Find(quarn_wstring(u"="));
            if (equals < 0)
            {
                continue;
            }
            const quarn_wstring key = entry.Substr(0, equals);
            const quarn_wstring value = entry.Substr(equals + 1);
            // The name goes through the virtual SetDSN, which may throw; entries ahead of it in
            // the list have been stored by then.
            if (key == quarn_wstring(u"DSN"))
            {
                SetDSN(value);
            }
            else
            {
                Set(key, value);
            }
        }
    }

    // The map leads from the current key name to its older names. Every older name found is
    // removed, and if several are present the one listed last supplies the value.
    void DSDSNConfiguration::ApplyKeyAliases()
    {
        if (nullptr == m_keyAliases)
        {
            return;
        }
        for (const auto& alias : *m_keyAliases)
        {
            // With the current name present, older names are left in the settings untouched.
            if (Has(alias.first))
            {
                continue;
            }
            for (const quarn_wstring& older : alias.second)
            {
                const auto it = m_settings.find(older);
                if (m_settings.end() != it)
                {
                    // Copied before the erase, which destroys the string that the iterator refers
                    // to.
                    const quarn_wstring value = it->second;
                    m_settings.erase(it);
                    Set(alias.first, value);
                }
            }
        }
    }

    void DSDSNConfiguration::Save()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DC_NS, DC_CLS, "Save");
        // Runs before anything is read, so that changes a derived class makes here, even to the
        // DSN name, are the ones written.
        OnBeforeWrite();
        const quarn_wstring dsn = GetDSN();
        if (DSInstaller::WriteDSNToIni(dsn, m_driverName))
        {
            const quarn_wstring fileName(u"ODBC.INI");
            for (const auto& entry : m_settings)
            {
                // The DSN name is the section's own name and not a key within it; logging values
                // go to the driver-wide settings instead.
                if ((0 != m_excludedKeys->count(entry.first)) || IsLoggingKey(entry.first, m_caseMode) ||
                    IsOneOf(entry.first, {u"DSN"}, m_caseMode))
                {
                    continue;
                }
                if (0 == entry.first.GetLength())
                {
                    DSInstaller::WritePrivateProfileString(dsn, entry.first, nullptr, fileName);
                    continue;
                }
                // The first failed write ends the save with an exception; keys that come earlier
                // in the map's order are in the store by then.
                if (!DSInstaller::WritePrivateProfileString(dsn, entry.first, &entry.second, fileName))
                {
                    throw DSSetupException(DS_SETUP_REQUEST_FAILED);
                }
            }
            // The logging values are driver-wide: the defaults a DSN's
            // set-up loads are not the user's choice, and the machine-wide
            // file is not the DSN's to write.
            if (m_areLoggingPropertiesSaved)
            {
                SaveLoggingProperties();
            }
        }
        OnSaved();
    }

    void DSDSNConfiguration::SaveLoggingProperties()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DC_NS, DC_CLS, "SaveLoggingProperties");
        try
        {
            SetDriverRegistryValue(u"LogLevel", GetLogLevel());
            SetDriverRegistryValue(u"LogPath", GetLogPath());
            SetDriverRegistryValue(u"LogFileCount", GetLogFileCount());
            // Up to 4096 megabytes: in bytes that needs 64 bits.
            quarn_int64 megabytes = 0;
            // A size that cannot be read as 0 to 4096 is written as 0. Otherwise megabytes become
            // bytes: 20 is written as 20971520 and 4096 as 4294967296, the reverse of
            // LoadLoggingProperties.
            if (!ReadDecimal(GetLogFileSize(), 0, 4096, megabytes))
            {
                megabytes = 0;
            }
            SetDriverRegistryValue(u"LogFileSize", Support::NumberConverter::ConvertUInt64ToWString(
                                                       static_cast<quarn_uint64>(megabytes) * BYTES_PER_MB));
        }
        catch (const DSSetupException& e)
        {
            QUARN_LOG_ERROR(m_log, DC_NS, DC_CLS, "SaveLoggingProperties", "%s", ToUtf8(e.GetMessage()).c_str());
            quarn_uint16 mode = 0;
            // While user data sources are being configured, a failure to write the machine-wide
            // settings is logged but does not fail the save. In any other mode, or when the mode
            // cannot be determined, the exception goes on to the caller. Values after the failed
            // one are not attempted.
            if (DSInstaller::GetConfigMode(mode) && (ODBC_USER_DSN == mode))
            {
                return;
            }
            throw;
        }
    }

    void DSDSNConfiguration::SetDriverRegistryValue(const quarn_wstring& in_key, const quarn_wstring& in_value)
    {
        const quarn_wstring keyPath = quarn_wstring(u"SOFTWARE\\") + DSProductHelper::GetVendorName() +
                                      quarn_wstring(u"\\") + DSProductHelper::GetDriverName() +
                                      quarn_wstring(u"\\Driver");
        quarn_wstring errorText;
        if (!DSConfigurationWriter::SetMachineValue(keyPath, in_key, in_value, errorText))
        {
            // The value appears in the log as it is, so secrets must not be written through this
            // method.
            QUARN_LOG_ERROR(m_log, DC_NS, DC_CLS, "SetDriverRegistryValue",
                            "Error occurred while saving configuration %s=%s. Error message: %s",
                            ToUtf8(in_key).c_str(), ToUtf8(in_value.IsNull() ? quarn_wstring(u"") : in_value).c_str(),
                            errorText.IsNull() ? "Unknown error" : ToUtf8(errorText).c_str());
            throw DSSetupException(DS_SETUP_WRITING_SYSINFO_FAILED);
        }
    }

    quarn_wstring DSDSNConfiguration::BraceQuote(const quarn_wstring& in_value)
    {
        quarn_wstring quoted(in_value.IsNull() ? quarn_wstring(u"") : in_value);
        // Doubling must come before the outer braces are added, or the closing one would be
        // doubled as well. The value p}w;d becomes {p}}w;d}, in which the semicolon no longer ends
        // the setting.
        quoted.Replace(quarn_wstring(u"}"), quarn_wstring(u"}}"));
        return quarn_wstring(u"{") + quoted + quarn_wstring(u"}");
    }

    // Passwords among the settings appear in readable form in the result, so it must not be
    // logged.
    quarn_wstring DSDSNConfiguration::GetConnectionString()
    {
        quarn_wstring text = quarn_wstring(u"Driver=") + BraceQuote(m_driverName);
        for (const auto& entry : m_settings)
        {
            // An empty key would leave a setting with no name in front of its "=".
            if ((0 == entry.first.GetLength()) ||
                IsOneOf(entry.first, {u"LogLevel", u"LogNamespace", u"LogPath", u"DSN"}, m_caseMode))
            {
                continue;
            }
            text += quarn_wstring(u";") + entry.first + quarn_wstring(u"=") + BraceQuote(entry.second);
        }
        return text;
    }

    // Adds to or replaces entries of the caller's map and removes none, so logging values already
    // there stay as they were. The closing hook lets a derived class adjust the finished map.
    void DSDSNConfiguration::GetConnectionSettings(DSConnectionSettingsMap& io_settings)
    {
        OnBeforeWrite();
        for (const auto& entry : m_settings)
        {
            if (!IsLoggingKey(entry.first, m_caseMode))
            {
                io_settings[entry.first] = Support::Variant(entry.second);
            }
        }
        OnConnectionSettingsWritten(io_settings);
    }

    void DSDSNConfiguration::SetLogFileSize(const quarn_wstring& in_value)
    {
        quarn_int64 megabytes = 0;
        // Empty text is accepted without being parsed. "4096" passes, while "4097" throws before
        // Set, so the previous value stays. The text is stored as given, not rewritten from the
        // parsed number.
        if ((0 < in_value.GetLength()) && !ReadDecimal(in_value, 0, 4096, megabytes))
        {
            throw DSSetupException(DS_SETUP_INVALID_LOG_FILE_SIZE);
        }
        Set(u"LogFileSize", in_value);
    }

    void DSDSNConfiguration::SetLogFileCount(const quarn_wstring& in_value)
    {
        quarn_int64 count = 0;
        // The upper limit is the largest unsigned 32-bit number, which is why the count is parsed
        // into 64 bits. As with the size, empty text is accepted and a rejected value leaves the
        // old one in place.
        if ((0 < in_value.GetLength()) && !ReadDecimal(in_value, 0, 4294967295LL, count))
        {
            throw DSSetupException(DS_SETUP_INVALID_LOG_FILE_COUNT);
        }
        Set(u"LogFileCount", in_value);
    }
}
}
