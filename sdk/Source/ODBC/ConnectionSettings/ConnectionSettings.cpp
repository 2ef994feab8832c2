// The settings of a connect attempt and their exchange with the data store.
#include "ODBC/ConnectionSettings/ConnectionSettings.h"

#include "DSI/Core/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ConnectionSettings/ODBCIniReader.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ConnectionSettingsDetail
{
    // Collects the settings of a connect attempt from a connection string or call arguments and
    // from the DSN's ini section, puts them to the data store, and builds the output connection
    // string. m_masterSettings holds the plain values for the data store; m_userInputSettings
    // holds the entries for the output in connection-string form. UpdateSettings sends the first
    // map, and MergeMapContents sorts the answer into settled values and the required and optional
    // settings still asked for. Those are then filled in by the dialog, or by
    // AddAdditionalSettings from further text.
    std::string CsNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        in_text.GetAsAnsiString(narrow);
        return narrow;
    }

    /// The characters a list of setting names in a message may take: the
    /// message must still fit the 512 characters a client's diagnostic
    /// buffer holds (SQL_MAX_MESSAGE_LENGTH), so names past it are left out
    /// and a "..." says so.
    const quarn_int32 MAX_LISTED_SETTINGS_CHARACTERS = 240;

    /// One "[name]" more on a space-separated list, while the list has room.
    void CsAppendBracketed(quarn_wstring& io_list, const quarn_wstring& in_name)
    {
        const quarn_wstring omission(u" ...");
        // A list that ends in the omission mark is closed, so a later, shorter name cannot follow
        // it. An item ends in "]" and is never mistaken for the mark.
        if ((io_list.GetLength() >= omission.GetLength()) &&
            (io_list.Substr(io_list.GetLength() - omission.GetLength()) == omission))
        {
            return;
        }
        const quarn_wstring item = quarn_wstring(u"[") + in_name + quarn_wstring(u"]");
        const quarn_int32 separator = (0 == io_list.GetLength()) ? 0 : 1;
        // Room for the mark is kept in every check. On a list of 200 characters, a 33-character
        // name gives 200 + 1 + 35 + 4 = 240 and is added; a 34-character name gives 241, and the
        // mark is added instead. A first name of more than 234 characters leaves just the mark, so
        // the list is still not empty.
        if (io_list.GetLength() + separator + item.GetLength() + omission.GetLength() > MAX_LISTED_SETTINGS_CHARACTERS)
        {
            io_list += omission;
            return;
        }
        if (0 != separator)
        {
            io_list += quarn_wstring(u" ");
        }
        io_list += item;
    }

    // Lists every name when in_credentialsOf is null, else only those which that data store
    // connection counts as credentials. No match gives an empty string, and braces are left to the
    // caller.
    quarn_wstring CsBracketed(const DSIConnSettingResponseMap& in_settings, Quarn::DSI::IConnection* in_credentialsOf)
    {
        quarn_wstring list(u"");
        for (const auto& entry : in_settings)
        {
            if ((nullptr != in_credentialsOf) && !in_credentialsOf->IsCredentialSetting(entry.first))
            {
                continue;
            }
            CsAppendBracketed(list, entry.first);
        }
        return list;
    }

    // The pointer aims into in_map, so it holds only until that entry is erased or the map is
    // cleared. Null means that the key is absent.
    const Variant* CsFindValue(const DSIConnSettingRequestMap& in_map, const char16_t* in_key)
    {
        const auto found = in_map.find(quarn_wstring(in_key));
        return in_map.end() == found ? nullptr : &found->second;
    }

    bool CsIsAllowed(const ConnectionSetting& in_setting, const quarn_wstring& in_value)
    {
        const std::vector<Variant>& values = in_setting.GetValues();
        // A setting offered without values ("{}") takes any value, so that a
        // continuation can always answer it.
        if (values.empty() || (quarn_wstring(u"?") == values.front().GetWStringValue()))
        {
            return true;
        }
        for (const Variant& value : values)
        {
            if (value.GetWStringValue() == in_value)
            {
                return true;
            }
        }
        return false;
    }
}

using namespace ConnectionSettingsDetail;

ConnectionSettings::ConnectionSettings(Connection& in_connection, const quarn_wstring& in_connectionString)
    : m_connection(in_connection)
{
    LoadSettings(in_connectionString);
}

// A null user name or password records nothing, so a value from the DSN can fill it; an empty one
// is recorded and keeps the DSN's value out.
ConnectionSettings::ConnectionSettings(Connection& in_connection, const quarn_wstring& in_dsn,
                                       const quarn_wstring* in_uid, const quarn_wstring* in_pwd)
    : m_connection(in_connection)
{
    ILogger* log = m_connection.GetLog();
    // The arguments are plain values: brought into connection-string form
    // like every other value, so that a value holding ";" or "=" cannot add
    // a key of its own to the output connection string.
    auto insert = [this](const char16_t* in_key, const quarn_wstring& in_value) {
        const quarn_wstring key(in_key);
        m_masterSettings.emplace(key, Variant(in_value));
        m_userInputSettings.emplace(key, Variant(ConnectionSettingParser::EscapeValue(in_value)));
    };
    insert(u"DSN", in_dsn);
    QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "ConnectionSettings", "DSN = \"%s\"",
                   CsNarrow(in_dsn).c_str());
    if (nullptr != in_uid)
    {
        insert(u"UID", *in_uid);
        const bool sensitive = m_connection.GetDSIConnection()->IsSensitiveAttribute(quarn_wstring(u"UID"));
        QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "ConnectionSettings", "UID = \"%s\"",
                       sensitive ? "*****" : CsNarrow(*in_uid).c_str());
    }
    if (nullptr != in_pwd)
    {
        insert(u"PWD", *in_pwd);
        QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "ConnectionSettings", "PWD specified.");
    }
    // Must follow the inserts, because section values are added only for keys not yet present.
    // With UID "app" passed and UID "report" in the DSN, "app" stays.
    InitializeFromDSN(in_dsn);
    LoadFromOdbcIni(quarn_wstring(u"ODBC"), m_odbcSectionSettings);
    m_isSettingClear = false;
}

AutoPtr<ConnectionSettings> ConnectionSettings::Clone() const
{
    return AutoPtr<ConnectionSettings>(new ConnectionSettings(*this));
}

void ConnectionSettings::Clear()
{
    m_masterSettings.clear();
    m_requiredUnknownSettings.clear();
    m_optionalUnknownSettings.clear();
    m_userInputSettings.clear();
    m_odbcSectionSettings.clear();
    // While this is set, RemoveExceptDSNOrDriver has nothing to reload from and returns.
    // LoadSettings resets it last, so a load that throws leaves it set.
    m_isSettingClear = true;
}

std::string ConnectionSettings::ForLog(const quarn_wstring& in_key, const quarn_wstring& in_value)
{
    return m_connection.GetDSIConnection()->IsSensitiveAttribute(in_key) ? std::string("***") : CsNarrow(in_value);
}

void ConnectionSettings::LogSettings(const char* in_prefix, const DSIConnSettingRequestMap& in_settings)
{
    for (const auto& entry : in_settings)
    {
        QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "LogSettings",
                       "%s setting: \"%s\" = \"%s\"", in_prefix, CsNarrow(entry.first).c_str(),
                       ForLog(entry.first, entry.second.GetWStringValue()).c_str());
    }
}

// Discards all earlier settings before it parses. A string led by DRIVER uses no DSN section; any
// other needs a DSN, whose section fills the gaps. "DSN=Sales;UID=app" keeps UID "app" and takes a
// Server, if there is one, from the [Sales] section.
void ConnectionSettings::LoadSettings(const quarn_wstring& in_connectionString)
{
    Clear();
    m_isDriverFirst =
        ConnectionSettingParser::ParseConnectionString(in_connectionString, m_masterSettings, m_userInputSettings);
    LogSettings("ConnString", m_masterSettings);
    if (m_isDriverFirst)
    {
        QUARN_ASSERT(nullptr != CsFindValue(m_masterSettings, u"DRIVER"));
    }
    else if (const Variant* dsn = CsFindValue(m_masterSettings, u"DSN"))
    {
        InitializeFromDSN(dsn->GetWStringValue());
    }
    else
    {
        QUARN_THROW(ODBCInternalException(u"InvalidConnStr"));
    }
    LoadFromOdbcIni(quarn_wstring(u"ODBC"), m_odbcSectionSettings);
    m_isSettingClear = false;
}

void ConnectionSettings::InitializeFromDSN(const quarn_wstring& in_dsn)
{
    DSIConnSettingRequestMap section;
    LoadFromOdbcIni(in_dsn, section);
    for (auto& entry : section)
    {
        // An existing key is left alone, so values given by the client win over the section.
        // Nothing goes to m_userInputSettings here, so a value known only from the DSN is not put
        // into the output string by this step.
        m_masterSettings.emplace(entry.first, entry.second);
    }
    for (const auto& entry : m_masterSettings)
    {
        QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "InitializeFromDSN",
                       "Master setting: \"%s\" = \"%s\"", CsNarrow(entry.first).c_str(),
                       ForLog(entry.first, entry.second.GetWStringValue()).c_str());
    }
}

void ConnectionSettings::LoadFromOdbcIni(const quarn_wstring& in_section, DSIConnSettingRequestMap& io_target)
{
    DSIConnSettingRequestMap section;
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, in_section, section, m_connection.GetLog());
    const bool isOdbcSection = in_section.IsEqual(quarn_wstring(u"ODBC"), false);
    for (auto& entry : section)
    {
        const bool sensitive = !isOdbcSection && m_connection.GetDSIConnection()->IsSensitiveAttribute(entry.first);
        QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "LoadFromOdbcIni",
                       "%s setting: \"%s\" = \"%s\"", CsNarrow(in_section).c_str(), CsNarrow(entry.first).c_str(),
                       sensitive ? "***" : CsNarrow(entry.second.GetWStringValue()).c_str());
        io_target[entry.first] = entry.second;
    }
}

void ConnectionSettings::UpdateSettings()
{
    QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "UpdateSettings", "+++++ enter +++++");
    LogSettings("masterSettingsMap", m_masterSettings);
    DSIConnSettingResponseMap response;
    // The request gets a copy, so m_masterSettings changes only in the merge below, after the
    // answer has passed the check. If the check throws, the settings stay as they were sent.
    DSIConnSettingRequestMap requestMap = m_masterSettings;
    DSI::ConnectionSettingsRequest request(requestMap);
    m_connection.GetDSIConnection()->UpdateConnectionSettings(request, response);
    quarn_wstring list;
    if (!CompareRequestResponseMaps(response, list))
    {
        QUARN_THROW(ErrorException(DIAG_UNABLE_TO_CONNECT, ODBC_ERROR, u"UnableToEstConn", {list}));
    }
    MergeMapContents(response);
    QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "UpdateSettings", "----- exit -----");
}

// Finds settings that the data store asks for again although a value was sent, and returns false
// with their names in braces. With UID and PWD sent and an answer asking for PWD and DATABASE,
// out_list becomes "{[PWD]}"; DATABASE was not sent, so it is left for MergeMapContents to record.
// On true, out_list is untouched.
bool ConnectionSettings::CompareRequestResponseMaps(const DSIConnSettingResponseMap& in_response,
                                                    quarn_wstring& out_list)
{
    // SQLSTATE 01S00 stands for an invalid connection string attribute. Once it is posted, a
    // repeated request is already explained, so no setting is listed.
    const bool hasRejection = m_connection.GetDiagManager().HasSQLState(SQLState("01S00"));
    quarn_wstring list(u"");
    for (const auto& entry : in_response)
    {
        if (entry.second.IsSingleValue())
        {
            continue;
        }
        if (0 == entry.first.GetLength())
        {
            QUARN_THROW(ODBCInternalException(u"EmptyKeyNameInSettings"));
        }
        const auto master = m_masterSettings.find(entry.first);
        if ((m_masterSettings.end() == master) || hasRejection)
        {
            continue;
        }
        // An empty value counts as not given unless the flag is set, so asking for it again is no
        // failure.
        if ((0 == master->second.GetWStringValue().GetLength()) && !entry.second.GetFlag())
        {
            continue;
        }
        CsAppendBracketed(list, entry.first);
        QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "CompareRequestResponseMaps",
                       "Missing setting: \"%s\"", CsNarrow(entry.first).c_str());
    }
    if (0 != list.GetLength())
    {
        out_list = quarn_wstring(u"{") + list + quarn_wstring(u"}");
        return false;
    }
    return true;
}

// Both unknown maps are rebuilt from the answer, so a setting that the data store no longer asks
// for drops out of them. The kinds are tested in turn, optional first, and an entry of none of the
// three is ignored. The answer is emptied at the end, so callers must read what they need from it
// beforehand.
void ConnectionSettings::MergeMapContents(DSIConnSettingResponseMap& io_response)
{
    m_requiredUnknownSettings.clear();
    m_optionalUnknownSettings.clear();
    ILogger* log = m_connection.GetLog();
    for (auto& entry : io_response)
    {
        const ConnectionSetting& setting = entry.second;
        if (setting.IsOptional())
        {
            QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "MergeMapContents", "Optional setting: \"%s\"",
                           CsNarrow(entry.first).c_str());
            m_optionalUnknownSettings[entry.first] = setting;
        }
        else if (setting.IsRequired())
        {
            QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "MergeMapContents", "Required setting: \"%s\"",
                           CsNarrow(entry.first).c_str());
            m_requiredUnknownSettings[entry.first] = setting;
        }
        else if (setting.IsSingleValue())
        {
            // The code below takes the first value as the whole setting, so none at all or a
            // choice of several cannot be merged.
            if (1 != setting.GetValues().size())
            {
                QUARN_LOG_ERROR(log, "Quarn::ODBC", "ConnectionSettings", "MergeMapContents",
                                "Processed setting \"%s\" has %u values, expected 1.", CsNarrow(entry.first).c_str(),
                                static_cast<unsigned>(setting.GetValues().size()));
                QUARN_THROW_INVALID_ARGUMENT();
            }
            const quarn_wstring& value = setting.GetValues().front().GetWStringValue();
            QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "MergeMapContents",
                           "Processed setting: \"%s\" = \"%s\"", CsNarrow(entry.first).c_str(),
                           ForLog(entry.first, value).c_str());
            // Assigned and not emplaced: the value the data store settled on replaces the one
            // sent, plain here and escaped for the output string.
            m_masterSettings[entry.first] = Variant(value);
            m_userInputSettings[entry.first] = Variant(ConnectionSettingParser::EscapeValue(value));
        }
    }
    io_response.clear();
}

// Prompts until the data store requires nothing more. The first prompt shows the settings left
// open by the last merge, and each later one shows the newest answer. Returns SQL_NO_DATA when
// PromptDialog returns false, and 0, which is SQL_SUCCESS, when done. If that happens in the
// second round, m_masterSettings keeps the values of the first.
SQLRETURN ConnectionSettings::UpdateSettingsWithDialog(SQLHWND in_window, SQLUSMALLINT in_completion)
{
    ILogger* log = m_connection.GetLog();
    QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "UpdateSettingsWithDialog", "+++++ enter +++++");
    LogSettings("masterSettingsMap", m_masterSettings);
    DSIConnSettingResponseMap response;
    for (const auto& entry : m_requiredUnknownSettings)
    {
        response[entry.first] = entry.second;
    }
    for (const auto& entry : m_optionalUnknownSettings)
    {
        response[entry.first] = entry.second;
    }
    const bool requiredOnly = (SQL_DRIVER_COMPLETE_REQUIRED == in_completion);
    DSI::IConnection* dsiConnection = m_connection.GetDSIConnection();
    DSIConnSettingRequestMap before = m_masterSettings;
    DSIConnSettingRequestMap requestMap = m_masterSettings;
    DSI::ConnectionSettingsRequest request(requestMap);
    while (true)
    {
        if (!dsiConnection->PromptDialog(response, request, in_window, requiredOnly ? 1 : 0))
        {
            return SQL_NO_DATA;
        }
        // Emptied so that the next answer holds only what is asked for now, without the entries
        // just prompted for.
        response.clear();
        dsiConnection->UpdateConnectionSettings(request, response);
        // Stored before the comparison, which looks into m_masterSettings: a setting filled in
        // here and asked for again, with no 01S00 posted, then counts as an improper answer and
        // throws.
        m_masterSettings = requestMap;
        quarn_wstring list;
        if (!CompareRequestResponseMaps(response, list))
        {
            QUARN_THROW(ODBCInternalException(u"DataSourceDidNotGiveProperResp"));
        }
        bool stillRequired = false;
        for (const auto& entry : response)
        {
            // Optional settings do not keep the loop going. Once UID is given and only an optional
            // DATABASE is still offered, the loop ends.
            stillRequired = stillRequired || entry.second.IsRequired();
        }
        if (!stillRequired)
        {
            break;
        }
    }
    // The dialog's edits reach the output string in connection-string form,
    // like every other value.
    for (const auto& entry : m_masterSettings)
    {
        // A key that the snapshot lacks, or holds with another value, counts as edited. A DSN
        // value left alone in the dialog is not edited, so it is not added to the output here.
        const auto old = before.find(entry.first);
        const bool edited =
            (before.end() == old) || !(old->second.GetWStringValue() == entry.second.GetWStringValue());
        if (edited && (m_userInputSettings.end() == m_userInputSettings.find(entry.first)))
        {
            m_userInputSettings[entry.first] =
                Variant(ConnectionSettingParser::EscapeValue(entry.second.GetWStringValue()));
        }
    }
    // Comes after the edits are copied, so that values settled in the final answer overwrite the
    // dialog's text.
    MergeMapContents(response);
    LogSettings("masterSettingsMap", m_masterSettings);
    QUARN_LOG_INFO(log, "Quarn::ODBC", "ConnectionSettings", "UpdateSettingsWithDialog", "----- exit -----");
    return 0;
}

// Checks a continuation against the settings asked for. Empty input, a missing required setting or
// a value not allowed returns false, while a key that was not asked for throws. With UID and PWD
// required and a free DATABASE optional, "UID=a;PWD=b;DATABASE=c" passes, "UID=a" returns false at
// PWD, and "UID=a;PWD=b;COLOR=x" throws.
bool ConnectionSettings::CheckRequestCSMap(const DSIConnSettingRequestMap& in_request)
{
    ILogger* log = m_connection.GetLog();
    if (in_request.empty())
    {
        QUARN_LOG_ERROR(log, "Quarn::ODBC", "ConnectionSettings", "CheckRequestCSMap", "Input map is empty.");
        return false;
    }
    DSIConnSettingRequestMap rest = in_request;
    for (const auto& entry : m_requiredUnknownSettings)
    {
        const auto supplied = rest.find(entry.first);
        if (rest.end() == supplied)
        {
            QUARN_LOG_ERROR(log, "Quarn::ODBC", "ConnectionSettings", "CheckRequestCSMap",
                            "Missing required setting \"%s\"", CsNarrow(entry.first).c_str());
            return false;
        }
        if (!CsIsAllowed(entry.second, supplied->second.GetWStringValue()))
        {
            QUARN_LOG_ERROR(log, "Quarn::ODBC", "ConnectionSettings", "CheckRequestCSMap",
                            "Could not find match for \"%s\" in allowed values for required setting: \"%s\"",
                            ForLog(entry.first, supplied->second.GetWStringValue()).c_str(),
                            CsNarrow(entry.first).c_str());
            return false;
        }
        // Struck off once matched, so that what is left for the second loop has to be an optional
        // setting.
        rest.erase(supplied);
    }
    for (const auto& entry : rest)
    {
        const auto optional = m_optionalUnknownSettings.find(entry.first);
        if (m_optionalUnknownSettings.end() != optional)
        {
            if (!CsIsAllowed(optional->second, entry.second.GetWStringValue()))
            {
                QUARN_LOG_ERROR(log, "Quarn::ODBC", "ConnectionSettings", "CheckRequestCSMap",
                                "Could not find match for \"%s\" in allowed values for optional setting: \"%s\"",
                                ForLog(entry.first, entry.second.GetWStringValue()).c_str(),
                                CsNarrow(entry.first).c_str());
                return false;
            }
            continue;
        }
        // Chooses only the message: a key already held is reported as present, another as not
        // requested.
        if (m_masterSettings.end() != m_masterSettings.find(entry.first))
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"ConnAttrAlreadyPresent", {entry.first}));
        }
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"NonRequestedConnAttr", {entry.first}));
    }
    return true;
}

// A false return or a throw from the check leaves both maps as they were. The unknown maps are not
// updated here and go on listing the answered settings until the next merge.
bool ConnectionSettings::AddAdditionalSettings(const quarn_wstring& in_text)
{
    DSIConnSettingRequestMap values;
    DSIConnSettingRequestMap written;
    ConnectionSettingParser::ParseConnectionString(in_text, values, written);
    if (!CheckRequestCSMap(values))
    {
        return false;
    }
    for (const auto& entry : values)
    {
        QUARN_LOG_INFO(m_connection.GetLog(), "Quarn::ODBC", "ConnectionSettings", "AddAdditionalSettings",
                       "Adding setting: \"%s\" = \"%s\"", CsNarrow(entry.first).c_str(),
                       ForLog(entry.first, entry.second.GetWStringValue()).c_str());
        m_masterSettings.emplace(entry.first, entry.second);
    }
    for (const auto& entry : written)
    {
        m_userInputSettings.emplace(entry.first, entry.second);
    }
    return true;
}

// Starts over from the DSN or DRIVER alone and reads the ini sections again; what the client or
// the data store added besides is dropped.
void ConnectionSettings::RemoveExceptDSNOrDriver()
{
    if (m_isSettingClear)
    {
        return;
    }
    const char16_t* key = m_isDriverFirst ? u"DRIVER" : u"DSN";
    // Taken from the connection-string form because the text built below is parsed again; a plain
    // value holding ";" would be split there.
    const Variant* value = CsFindValue(m_userInputSettings, key);
    QUARN_ASSERT(nullptr != value);
    // The new string is complete before LoadSettings clears the map that value points into.
    LoadSettings(quarn_wstring(key) + quarn_wstring(u"=") + value->GetWStringValue());
}

void ConnectionSettings::RemoveCredentials()
{
    for (const char16_t* key : {u"UID", u"PWD"})
    {
        // Erased from both maps, so that neither the next request nor the output string carries
        // them, even if they came from the DSN.
        m_masterSettings.erase(quarn_wstring(key));
        m_userInputSettings.erase(quarn_wstring(key));
    }
    m_requiredUnknownSettings.clear();
    m_optionalUnknownSettings.clear();
}

// Gives text such as "{[PWD] [UID]}". At least one required setting must be open, or the braces
// would be empty.
quarn_wstring ConnectionSettings::GetMissingRequiredSettingsAsString() const
{
    QUARN_ASSERT(!IsRequiredUnknownSettingsEmpty());
    return quarn_wstring(u"{") + CsBracketed(m_requiredUnknownSettings, nullptr) + quarn_wstring(u"}");
}

// Has no braces and may be empty, which tells the caller that no credential is among the missing
// settings.
quarn_wstring ConnectionSettings::GetMissingCredentialsAsString() const
{
    return CsBracketed(m_requiredUnknownSettings, m_connection.GetDSIConnection());
}

quarn_wstring ConnectionSettings::GetResultConnectionString()
{
    // Only required settings stop the final string; optional ones may still be open.
    if (!m_requiredUnknownSettings.empty())
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr"));
    }
    return ConnectionSettingParser::BuildConnectionString(m_userInputSettings, m_isDriverFirst);
}

// Returns true when the text is the final connection string, and false when it is a browse request
// that lists the required settings first and then the optional ones. Truncation does not change
// this result; out_truncated reports it separately.
bool ConnectionSettings::WriteOutputConnectionString(bool& out_truncated, SQLWCHAR* out_buffer,
                                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    out_truncated = false;
    const bool isFinal = m_requiredUnknownSettings.empty();
    const quarn_wstring text = isFinal ? GetResultConnectionString()
                                       : ConnectionSettingParser::BuildBrowseString(m_requiredUnknownSettings) +
                                             ConnectionSettingParser::BuildBrowseString(m_optionalUnknownSettings);
    QuarnWStringHelper::DoExtract(text, true, out_buffer, static_cast<quarn_int16>(in_bufferLength),
                                  reinterpret_cast<quarn_int16*>(out_length), nullptr, &out_truncated);
    return isFinal;
}
