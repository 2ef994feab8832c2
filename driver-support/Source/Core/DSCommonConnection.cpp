// The connect sequence: the file-DSN overrides first, so that every later
// read (the driver's own included) sees them; then the diagnostic key, this
// class's keys, the driver's connect, and last the explicit identifier
// limits, which thereby override whatever the driver set while connecting.
#include "Core/DSCommonConnection.h"

#include <set>

#include "Core/DSConnectionUtils.h"
#include "Core/DSMessages.h"
#include "Core/DSLogger.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "Product/DSProductHelper.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CaseInsensitiveComparator.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/IWarningListener.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ConfigurationReader.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace CommonConnectionDetail
    {
        const char* const s_connNs = "DriverSupport";
        const char* const s_connClass = "DSCommonConnection";



        // Matches the ASCII controls 9 to 13 (tab, line feed, vertical tab, form feed, carriage
        // return) and the space. The answer does not depend on the locale. The bytes of a
        // multi-byte UTF-8 character are never blank, because they are negative where char is
        // signed and above 127 where it is not.
        bool IsBlank(char in_char)
        {
            return ((in_char >= 9) && (in_char <= 13)) || (' ' == in_char);
        }

        // Moves two indexes inward and copies what lies between them: for " a b ", begin stops at
        // 1 and end at 4, so "a b" comes back with its inner blank kept. For a string of blanks
        // only, begin reaches end, and substr at the string's own size is still valid and gives an
        // empty string.
        std::string TrimBlanks(const std::string& in_text)
        {
            size_t begin = 0;
            size_t end = in_text.size();
            while ((begin < end) && IsBlank(in_text[begin])) ++begin;
            while ((end > begin) && IsBlank(in_text[end - 1])) --end;
            return in_text.substr(begin, end - begin);
        }

        /// Names whose values are secrets: never shown, logged or echoed.
        const std::set<quarn_wstring, Support::CaseInsensitiveComparator>& SensitiveNames()
        {
            // The set is built on the first call and never deleted, so a lookup made while the
            // process is shutting down still finds it whole. The language makes the initialisation
            // happen once even when several threads connect at the same time.
            static const std::set<quarn_wstring, Support::CaseInsensitiveComparator>* names =
                new std::set<quarn_wstring, Support::CaseInsensitiveComparator>{
                    quarn_wstring(u"PWD"),           quarn_wstring(u"PASSWORD"),
                    quarn_wstring(u"ProxyPWD"),      quarn_wstring(u"ClientPrivateKeyPWD"),
                    quarn_wstring(u"KerberosPassword"), quarn_wstring(u"ENCRYPTED_PWD"),
                    quarn_wstring(u"SSLUserKeyPWD")};
            return *names;
        }
    }

    using namespace CommonConnectionDetail;

    DSCommonConnection::DSCommonConnection(DSI::IEnvironment* in_environment)
        : DSI::DSIConnection(in_environment, true), m_ignoreTransactions(false)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), s_connNs, s_connClass, "DSCommonConnection");
    }

    DSCommonConnection::~DSCommonConnection() = default;

    // With m_ignoreTransactions set, the call returns normally without reaching the base class, so
    // a caller that asks for a transaction gets no error and no transaction. Commit and Rollback
    // test the same flag, which keeps the three in step.
    void DSCommonConnection::BeginTransaction()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), s_connNs, s_connClass, "BeginTransaction");
        if (!m_ignoreTransactions)
        {
            DSI::DSIConnection::BeginTransaction();
        }
    }

    void DSCommonConnection::Commit()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), s_connNs, s_connClass, "Commit");
        if (!m_ignoreTransactions)
        {
            DSI::DSIConnection::Commit();
        }
    }

    // When transactions are ignored this undoes nothing: whatever was executed since
    // BeginTransaction stays as it is, and the caller is told of no failure.
    void DSCommonConnection::Rollback()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), s_connNs, s_connClass, "Rollback");
        if (!m_ignoreTransactions)
        {
            DSI::DSIConnection::Rollback();
        }
    }

    // Every step up to HandleConnect only reads settings into members or throws. The driver's own
    // connect therefore starts with the transaction flag and the length limits already in place.
    void DSCommonConnection::Connect(const DSIConnSettingRequestMap& in_connectionSettings)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), s_connNs, s_connClass, "Connect");
        // Done before any setting is read, so that what the reads below log goes to a logger
        // already configured. It is given the caller's map, not the one with the file-DSN
        // overrides, which does not exist yet.
        if (DSLogger* logger = GetDSLogger())
        {
            logger->ConfigureFromSettings(in_connectionSettings);
        }
        const Support::AutoPtr<DSSettingProperties> properties = DSConnectionSettingProperties(in_connectionSettings);
        // The settings reference bound next may refer to this map, so it has to be declared first
        // and live until the end of the connect.
        DSIConnSettingRequestMap scratch;
        const DSIConnSettingRequestMap& settings =
            ReadSettingsValuesFromFileDSN(in_connectionSettings, *properties, scratch);
        // Runs after the overrides, so the value it echoes is the one the driver would have
        // received.
        TestConfigValue(settings, *properties);
        ReadMaxCatalogNameLen(settings, *properties);
        ReadMaxColumnNameLen(settings, *properties);
        ReadMaxSchemaNameLen(settings, *properties);
        ReadMaxTableNameLen(settings, *properties);
        ReadIgnoreTransactions(settings, *properties);
        try
        {
            // The driver gets the effective settings, not in_connectionSettings; passing the
            // latter would lose the file-DSN values.
            HandleConnect(settings);
        }
        catch (...)
        {
            // A failed connect still reports an unwritable log, since the user may be looking for
            // that log to explain the failure. An exception caught inside ReportLogFailures does
            // not disturb the one in flight: the bare throw below rethrows the driver's error.
            ReportLogFailures();
            throw;
        }
        ReportLogFailures();
        // Has to follow HandleConnect, otherwise properties that the driver sets while connecting
        // would replace the limits the user gave.
        SetIdentiferMaxNameLenProperies();
    }

    // Turns a log's write failure into a general warning on the connection. It runs after both a
    // successful and a failed HandleConnect, so an error while posting is swallowed rather than
    // allowed to change the outcome of the connect.
    void DSCommonConnection::ReportLogFailures()
    {
        Support::IWarningListener* listener = GetWarningListener();
        if (nullptr == listener)
        {
            // Leaves before TakeWriteFailure is called, so a failure is not taken from a log when
            // there is nobody to tell.
            return;
        }
        // The connection's own log first, then the driver's, which the first
        // connection after its failure reports.
        DSLogger* logs[] = {GetDSLogger(), dynamic_cast<DSLogger*>(DSI::DSIDriverSingleton::GetDriverLog())};
        for (DSLogger* log : logs)
        {
            quarn_wstring path;
            quarn_wstring reason;
            // Null is normal here: GetDSLogger in this class returns null, and the cast gives null
            // when the driver's log is of another type. The null test must stay on the left of the
            // call through the pointer.
            if ((nullptr == log) || !log->TakeWriteFailure(path, reason))
            {
                continue;
            }
            try
            {
                // The warning carries a message key and parameters instead of finished text, so
                // the messages are registered before it is posted.
                RegisterDSMessages();
                Support::PostedDiagnostic warning;
                warning.m_diagState = Support::DIAG_GENERAL_WARNING;
                warning.m_componentId = DS_ERROR;
                warning.m_messageKey = quarn_wstring(u"DSLogFileNotWritable");
                // The order matters, as the parameters carry no names: the path first, then the
                // reason.
                warning.m_parameters = {path, reason};
                listener->Post(warning);
            }
            catch (...)
            {
                // The announcement in the system log stands; the connect goes on.
            }
        }
    }

    // This class's keys are handled first, so the driver's handler receives a response map to
    // which they have already been applied. No member changes here; the values are read into the
    // members only in Connect.
    void DSCommonConnection::UpdateConnectionSettings(const DSIConnSettingRequestMap& in_connectionSettings,
                                                      DSIConnSettingResponseMap& out_connectionSettings)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), s_connNs, s_connClass, "UpdateConnectionSettings");
        VerifyMaxCatalogNameLen(in_connectionSettings, out_connectionSettings);
        VerifyMaxColumnNameLen(in_connectionSettings, out_connectionSettings);
        VerifyMaxSchemaNameLen(in_connectionSettings, out_connectionSettings);
        VerifyMaxTableNameLen(in_connectionSettings, out_connectionSettings);
        VerifyIgnoreTransactions(in_connectionSettings, out_connectionSettings);
        HandleUpdateConnectionSettings(in_connectionSettings, out_connectionSettings);
    }

    // Combines this file's list with the base class's own judgement, so a name is sensitive when
    // either says so.
    bool DSCommonConnection::IsSensitiveAttribute(const quarn_wstring& in_settingName)
    {
        return IsSecretSetting(in_settingName) || DSI::DSIConnection::IsSensitiveAttribute(in_settingName);
    }

    // Compares whole names without regard to case: "pwd" matches PWD, but a name with blanks
    // around it does not. Callers trim first, as TestConfigValue does.
    bool DSCommonConnection::IsSecretSetting(const quarn_wstring& in_settingName)
    {
        return 0 != SensitiveNames().count(in_settingName);
    }

    bool DSCommonConnection::GetIgnoreTransactions()
    {
        return m_ignoreTransactions;
    }

    // The default set of properties, independent of the settings. Connect hands the result to each
    // of its reads, so it applies to the file-DSN keys as well as to the limits.
    Support::AutoPtr<DSSettingProperties> DSCommonConnection::DSConnectionSettingProperties(
        const DSIConnSettingRequestMap&)
    {
        return Support::MakeAutoPtr<DSSettingProperties>();
    }

    // Null means that the connection has no log of its own to configure or report on; Connect and
    // ReportLogFailures both check for it.
    DSLogger* DSCommonConnection::GetDSLogger()
    {
        return nullptr;
    }

    // Repeats the order used in Connect: the driver's properties first, then the user's limits
    // over them. The limit members are not cleared here, so the values read at connect time
    // outlast the reset.
    void DSCommonConnection::DoReset()
    {
        HandleInitializeProperties();
        SetIdentiferMaxNameLenProperies();
    }

    // Writes directly into the flag that BeginTransaction, Commit and Rollback test. Connect calls
    // it before HandleConnect, so a transaction call made by the driver while connecting already
    // obeys it.
    void DSCommonConnection::ReadIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                                    const DSSettingProperties& in_properties)
    {
        DSConnectionUtils::ReadBooleanSetting(quarn_wstring(u"IgnoreTransactions"), in_settings, m_ignoreTransactions,
                                              false, GetLog(), in_properties);
    }

    // Reads one limit and keeps it as text, so that a null member can mean "not given". A missing
    // key leaves io_member untouched, and so does a value the converter rejects, which is logged
    // as a warning while the connect goes on. in_warningFormat must hold exactly two %s, for the
    // value and then the error.
    void DSCommonConnection::ReadMaxNameLen(const char16_t* in_key, const char* in_warningFormat,
                                            quarn_wstring& io_member, const DSIConnSettingRequestMap& in_settings,
                                            const DSSettingProperties& in_properties)
    {
        quarn_wstring value;
        if (!DSConnectionUtils::ReadSetting(quarn_wstring(in_key), in_settings, value, GetLog(), false, in_properties))
        {
            return;
        }
        try
        {
            // Called only for the exception it may throw; the number itself is dropped. The
            // assignment must stay after it, so that rejected text never reaches the member.
            Support::NumberConverter::ConvertWStringToUInt16(value, true);
            io_member = value;
        }
        catch (const Support::ErrorException& e)
        {
            QUARN_LOG_WARNING(GetLog(), s_connNs, s_connClass, "ReadMaxNameLen", in_warningFormat, ToUtf8(value).c_str(),
                              ToUtf8(GetEnglishMessage(e)).c_str());
        }
    }

    void DSCommonConnection::ReadMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                                   const DSSettingProperties& in_properties)
    {
        ReadMaxNameLen(u"MaxCatalogNameLen", "Invalid max catalog name length value %s. Error: %s",
                       m_maxCatalogNameLen, in_settings, in_properties);
    }

    void DSCommonConnection::ReadMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                                  const DSSettingProperties& in_properties)
    {
        ReadMaxNameLen(u"MaxColumnNameLen", "Invalid max column name length value %s. Error: %s",
                       m_maxColumnNameLen, in_settings, in_properties);
    }

    void DSCommonConnection::ReadMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                                  const DSSettingProperties& in_properties)
    {
        ReadMaxNameLen(u"MaxSchemaNameLen", "Invalid max schema name length value %s. Error: %s",
                       m_maxSchemaNameLen, in_settings, in_properties);
    }

    void DSCommonConnection::ReadMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                                 const DSSettingProperties& in_properties)
    {
        ReadMaxNameLen(u"MaxTableNameLen", "Invalid max table name length value %s. Error: %s",
                       m_maxTableNameLen, in_settings, in_properties);
    }

    // Publishes the limits as unsigned 16-bit properties, which hold at most 65535. Safe to
    // repeat, since it only reads the members; Connect and DoReset both end with it.
    void DSCommonConnection::SetIdentiferMaxNameLenProperies()
    {
        const std::pair<const quarn_wstring*, quarn_int32> limits[] = {
            {&m_maxCatalogNameLen, DSI::DSI_CONN_MAX_CATALOG_NAME_LEN},
            {&m_maxSchemaNameLen, DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN},
            {&m_maxTableNameLen, DSI::DSI_CONN_MAX_TABLE_NAME_LEN},
            {&m_maxColumnNameLen, DSI::DSI_CONN_MAX_COLUMN_NAME_LEN}};
        for (const auto& limit : limits)
        {
            // A null text means that the user gave no usable limit, so whatever the driver set for
            // that property stands.
            if (!limit.first->IsNull())
            {
                // ReadMaxNameLen stores only text that has passed this same conversion with the
                // same arguments. Change the two calls together, or a value accepted there could
                // throw here, after the connect has succeeded.
                SetProperty(limit.second, Support::AttributeData::MakeNewUInt16AttributeData(
                                              Support::NumberConverter::ConvertWStringToUInt16(*limit.first, true)));
            }
        }
    }

    // The key must be spelled as in ReadIgnoreTransactions, or the setting checked here and the
    // one read in Connect drift apart.
    void DSCommonConnection::VerifyIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                                      DSIConnSettingResponseMap& out_response)
    {
        SetConnectionSetting(quarn_wstring(u"IgnoreTransactions"), in_settings, out_response, true);
    }

    // Does not convert the value itself; a length that is no number is dealt with later, by
    // ReadMaxNameLen during Connect. The same holds for the three methods that follow.
    void DSCommonConnection::VerifyMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                                     DSIConnSettingResponseMap& out_response)
    {
        SetConnectionSetting(quarn_wstring(u"MaxCatalogNameLen"), in_settings, out_response, true);
    }

    void DSCommonConnection::VerifyMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                                    DSIConnSettingResponseMap& out_response)
    {
        SetConnectionSetting(quarn_wstring(u"MaxColumnNameLen"), in_settings, out_response, true);
    }

    void DSCommonConnection::VerifyMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                                    DSIConnSettingResponseMap& out_response)
    {
        SetConnectionSetting(quarn_wstring(u"MaxSchemaNameLen"), in_settings, out_response, true);
    }

    void DSCommonConnection::VerifyMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                                   DSIConnSettingResponseMap& out_response)
    {
        SetConnectionSetting(quarn_wstring(u"MaxTableNameLen"), in_settings, out_response, true);
    }

    // Reports the effective value of one setting by failing the connect with it. With
    // ConfigValToTest=Port and Port=9042, the error DSConfigValTest carries Port and 9042; without
    // a Port setting it is DSTestConfigNotPassedInError, and for PWD it is
    // DSSensitiveConfigUsedInTestError. Only a missing or blank name lets the connect continue.
    void DSCommonConnection::TestConfigValue(const DSIConnSettingRequestMap& in_settings,
                                             const DSSettingProperties& in_properties)
    {
        quarn_wstring name;
        if (DSConnectionUtils::ReadSetting(quarn_wstring(u"ConfigValToTest"), in_settings, name, GetLog(), false,
                                           in_properties))
        {
            name.Trim();
        }
        // Covers both cases at once: a key that was not given leaves name empty, and a blank one
        // is empty after the trim.
        if (0 == name.GetLength())
        {
            QUARN_LOG_TRACE(GetLog(), s_connNs, s_connClass, "TestConfigValue", "%s",
                            "An empty string was passed in via the ConfigValToTest configuration. The test will not "
                            "proceed. Please check if this is intended. The ConfigValToTest should only be used for "
                            "testing purposes.");
            return;
        }
        QUARN_LOG_WARNING(GetLog(), s_connNs, s_connClass, "TestConfigValue",
                          "The configuration, %s, was passed in via the ConfigValToTest configuration. The "
                          "ConfigValToTest should only be used for testing purposes.",
                          ToUtf8(name).c_str());
        // A secret is refused before it is read, so its value can never be echoed.
        if (IsSensitiveAttribute(name))
        {
            // The read below relies on this call throwing and not returning.
            ThrowDSError(u"DSSensitiveConfigUsedInTestError", {name}, GetLog());
        }
        quarn_wstring value;
        if (DSConnectionUtils::ReadSetting(name, in_settings, value, GetLog(), false, in_properties))
        {
            ThrowDSError(u"DSConfigValTest", {name, value}, GetLog());
        }
        ThrowDSError(u"DSTestConfigNotPassedInError", {name}, GetLog());
    }

    // Replaces the settings named in ConfigsFromFileDSN with their values from the ODBC section of
    // a file DSN. The result refers either to in_settings or to io_scratch, so both must outlive
    // its use. A missing list, path, file or key is logged at debug level and does not fail the
    // connect.
    const DSIConnSettingRequestMap& DSCommonConnection::ReadSettingsValuesFromFileDSN(
        const DSIConnSettingRequestMap& in_settings, const DSSettingProperties& in_properties,
        DSIConnSettingRequestMap& io_scratch)
    {
        Support::ILogger* log = GetLog();
        quarn_wstring list;
        if (DSConnectionUtils::ReadSetting(quarn_wstring(u"ConfigsFromFileDSN"), in_settings, list, log, false,
                                           in_properties))
        {
            list.Trim();
        }
        if (0 == list.GetLength())
        {
            QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN", "%s",
                            "Unable to read a valid value for ConfigsFromFileDSN");
            return in_settings;
        }
        std::vector<std::string> names;
        {
            // Splitting the UTF-8 bytes at commas is sound, because a comma byte never occurs
            // inside a multi-byte character.
            const std::string text = ToUtf8(list);
            size_t start = 0;
            for (;;)
            {
                const size_t comma = text.find(',', start);
                // Keeps empty pieces, which the lookup loop skips later. For "A,", the first pass
                // takes "A" and moves start to 2, the size of the text; the second finds no comma
                // and takes the empty rest, which substr allows at that position.
                names.push_back(text.substr(start, (std::string::npos == comma) ? std::string::npos : comma - start));
                if (std::string::npos == comma)
                {
                    break;
                }
                start = comma + 1;
            }
        }
        // A blank FILEDSN is a given (and unusable) path: it does not fall back to FILEDSNPATH.
        quarn_wstring path;
        if (DSConnectionUtils::ReadSetting(quarn_wstring(u"FILEDSN"), in_settings, path, log, false, in_properties)
            || DSConnectionUtils::ReadSetting(quarn_wstring(u"FILEDSNPATH"), in_settings, path, log, false,
                                              in_properties))
        {
            path.Trim();
        }
        if (0 == path.GetLength())
        {
            QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN", "%s",
                            "Unable to read a valid value for FILEDSN");
            return in_settings;
        }
        const std::string pathText = ToUtf8(path);
        Support::ConfigurationMap section;
        bool isRead = false;
        // The reader resolves a relative name beside the library and reads
        // only a regular file: a FIFO would hold the connect until a writer
        // came, a device would be read without end.
        try
        {
            const quarn_wstring sectionName(u"ODBC");
            isRead = Support::IniFileConfigurationReader(true, DSProductHelper::GetModuleHandle())
                         .LoadConfiguration(section, path, &sectionName);
        }
        catch (const std::exception&)
        {
            // A reader that throws a std::exception is treated like one that returns false, so an
            // unreadable file leaves the caller's settings in force.
            isRead = false;
        }
        if (!isRead)
        {
            QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN", "Unable to open the file DSN %s.",
                            pathText.c_str());
            return in_settings;
        }
        QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN",
                        "Successfully read the section %s from the file DSN %s.", "ODBC", pathText.c_str());
        // Copied only once the section has been read, so a connect without a usable file DSN never
        // pays for the copy. Settings that are not in the list keep the caller's values.
        io_scratch = in_settings;
        bool isOverridden = false;
        for (const std::string& rawName : names)
        {
            const std::string name = TrimBlanks(rawName);
            QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN",
                            "Attempting to read the value of the configuration, %s, from the file DSN.", name.c_str());
            const auto found = section.find(FromUtf8(name));
            // An empty name comes from a stray comma, as in "Host,,Port", and is skipped like a
            // key the file does not have.
            if (name.empty() || (section.end() == found))
            {
                QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN",
                                "The configuration, %s, cannot be found in the file DSN.", name.c_str());
                continue;
            }
            QUARN_LOG_DEBUG(log, s_connNs, s_connClass, "ReadSettingsValuesFromFileDSN",
                            "The configuration, %s, can be found in the file DSN.", name.c_str());
            // The file wins: a value the caller gave under this key is replaced, and a key the
            // caller did not give is added. The messages in this loop show the name but not the
            // value, which may be a password.
            io_scratch[FromUtf8(name)] = Support::Variant(found->second.GetWStringValue());
            isOverridden = true;
        }
        // With nothing overridden the caller's own map is returned, as on the early exits.
        return isOverridden ? io_scratch : in_settings;
    }
}
}
