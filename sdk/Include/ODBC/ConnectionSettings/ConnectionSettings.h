// ConnectionSettings: the settings of one connect attempt, collected from the
// application's connection string (or SQLConnect's arguments), the DSN's
// section and the "ODBC" section of odbc.ini, the data store's answers, the
// dialog and further browse-connect strings.  It knows which settings the
// data store still requires, and writes either the final connection string
// or the browse request.
#pragma once

#include <sql.h>

#include "DSI/Core/ConnectionSettingsRequest.h"
#include "Support/AutoPtr.h"
#include "Support/ConnectionSettingParser.h"

namespace Quarn
{
namespace ODBC
{
    class Connection;

    class ConnectionSettings
    {
    public:
        /// From a connection string.
        ConnectionSettings(Connection& in_connection, const Support::quarn_wstring& in_connectionString);

        /// From SQLConnect's arguments (a null user or password is not inserted).
        ConnectionSettings(Connection& in_connection, const Support::quarn_wstring& in_dsn,
                           const Support::quarn_wstring* in_uid, const Support::quarn_wstring* in_pwd);

        Support::AutoPtr<ConnectionSettings> Clone() const;

        void LoadSettings(const Support::quarn_wstring& in_connectionString);

        /// Asks the data store what is still missing; 08001 when it refused a value.
        void UpdateSettings();

        /// Runs the dialog; 0, or SQL_NO_DATA when the user cancelled.
        SQLRETURN UpdateSettingsWithDialog(SQLHWND in_window, SQLUSMALLINT in_completion);

        /// Takes the values of a browse-connect continuation; false when
        /// they do not answer the request.
        bool AddAdditionalSettings(const Support::quarn_wstring& in_text);

        void RemoveExceptDSNOrDriver();
        void RemoveCredentials();

        Support::quarn_wstring GetResultConnectionString();
        Support::quarn_wstring GetMissingRequiredSettingsAsString() const;
        Support::quarn_wstring GetMissingCredentialsAsString() const;
        bool IsRequiredUnknownSettingsEmpty() const { return m_requiredUnknownSettings.empty(); }
        bool IsSettingClear() const { return m_isSettingClear; }

        /// The final connection string (true) or the browse request (false)
        /// into the application's buffer; out_truncated on a cut.
        bool WriteOutputConnectionString(bool& out_truncated, SQLWCHAR* out_buffer, SQLSMALLINT in_bufferLength,
                                         SQLSMALLINT* out_length);

        const Support::DSIConnSettingRequestMap& GetMasterSettings() const { return m_masterSettings; }
        const Support::DSIConnSettingRequestMap& GetUserInputSettings() const { return m_userInputSettings; }

    private:
        void Clear();
        void InitializeFromDSN(const Support::quarn_wstring& in_dsn);
        void LoadFromOdbcIni(const Support::quarn_wstring& in_section, Support::DSIConnSettingRequestMap& io_target);
        bool CompareRequestResponseMaps(const Support::DSIConnSettingResponseMap& in_response,
                                        Support::quarn_wstring& out_list);
        void MergeMapContents(Support::DSIConnSettingResponseMap& io_response);
        bool CheckRequestCSMap(const Support::DSIConnSettingRequestMap& in_request);
        void LogSettings(const char* in_prefix, const Support::DSIConnSettingRequestMap& in_settings);
        /// The value for a log line: "***" when the data store calls the key sensitive.
        std::string ForLog(const Support::quarn_wstring& in_key, const Support::quarn_wstring& in_value);

        Connection& m_connection;
        Support::DSIConnSettingRequestMap m_masterSettings;
        Support::DSIConnSettingResponseMap m_requiredUnknownSettings;
        Support::DSIConnSettingResponseMap m_optionalUnknownSettings;
        Support::DSIConnSettingRequestMap m_userInputSettings;
        Support::DSIConnSettingRequestMap m_odbcSectionSettings;
        bool m_isSettingClear = true;
        bool m_isDriverFirst = false;
    };
}
}
