// IConnection: the connection interface that the ODBC layer drives.  Besides
// the operations it supplies defaults of its own: the older form of Connect,
// PromptDialog and UpdateConnectionSettings refuses and the newer form calls
// it, so a data source implements either; the five conversion switches are
// answered from the connection properties; and the attribute-value test,
// the credential-name test and the setting roles.
//
// Property values are handed out shared: a statement may read a property on
// one thread while SQLSetConnectAttr replaces it on another, and the reader
// keeps the value it got.
#pragma once

#include "DSI/Core/ConnectionSettingsRequest.h"
#include "DSI/Core/IMessageSource.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"

#include <map>
#include <memory>
#include <vector>

namespace Quarn
{
namespace Support
{
    class ILogger;
    class IWarningListener;
    class SqlCDataPool;
    class SqlCDataTypeUtilities;
    class SqlCTypeMetadataFactory;
    class SqlConverterFactory;
    class SqlDataFactory;
    class SqlDataTypeUtilities;
    class SqlTypeMetadataFactory;
    class TypeConversionInfo;
}

namespace DSI
{
    class DSIMetadataFilterFactory;
    class IEnvironment;
    class ISqlToCBulkConverterFactory;
    class IStatement;

    /// A property value as readers get it: shared with the connection.
    typedef std::shared_ptr<const Support::AttributeData> DSIPropertyValue;

    /// Connection properties by key, each value owned by the map.
    typedef std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> DSIConnPropertyMap;

    /// Role of a setting (0: the locale setting) to its name.
    typedef std::map<quarn_int32, quarn_wstring> DSISettingRoleMap;

    /// One entry of the setting information a data source keeps.
    struct DSIConnSettingInfo
    {
        quarn_wstring m_name;
        quarn_int32 m_first = 0;
        quarn_int32 m_second = 0;
        std::vector<Support::Variant> m_values;
        quarn_int32 m_third = 0;
    };
    typedef std::map<quarn_int32, DSIConnSettingInfo> DSIConnSettingInfoMap;

    class IConnection : public Support::IConversionSettings
    {
    public:
        ~IConnection() override = default;

        virtual Support::SharedPtr<IMessageSource> GetMessageSource() = 0;
        virtual Support::IWarningListener* GetWarningListener() = 0;
        virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;

        /// The process-wide role table: role 0 is "LOCALE".
        virtual const DSISettingRoleMap& GetSettingRoleNames();

        virtual void BeginTransaction() = 0;
        virtual void CopyProperties(DSIConnPropertyMap& io_properties) = 0;
        virtual void Commit() = 0;

        /// Calls the older form with the request's map.
        virtual void Connect(const ConnectionSettingsRequest& in_connSettingsRequest);
        /// Refuses: a data source overrides one of the two forms.
        virtual void Connect(const DSIConnSettingRequestMap& in_connectionSettings);

        /// A new statement, owned by the caller.
        virtual IStatement* CreateStatement() = 0;
        virtual void Disconnect() = 0;

        virtual DSIPropertyValue GetCustomProperty(quarn_int32 in_key) = 0;
        virtual Support::AttributeType GetCustomPropertyType(quarn_int32 in_key) = 0;
        virtual quarn_wstring GetDataSourceName() = 0;
        virtual quarn_string GetLocale() = 0;
        virtual Support::ILogger* GetLog() = 0;
        virtual DSIMetadataFilterFactory* GetMetadataFilterFactory() = 0;

        /// A value to store in place of one that IsValueSupported refused
        /// (owned by the caller); null here: no replacement.
        virtual Support::AttributeData* GetReplacementValue(quarn_int32 in_key, const Support::AttributeData* in_value);

        virtual IEnvironment* GetParentEnvironment() = 0;
        virtual DSIPropertyValue GetProperty(quarn_int32 in_key) = 0;
        virtual ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() = 0;
        virtual Support::SqlConverterFactory* GetSqlConverterFactory() = 0;
        virtual Support::SqlDataFactory* GetSqlDataFactory() = 0;
        virtual Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() = 0;
        virtual Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() = 0;
        virtual Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() = 0;
        virtual Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() = 0;
        virtual Support::TypeConversionInfo* GetTypeConversionInfo() = 0;
        virtual Support::SqlCDataPool* GetSqlCDataPool() = 0;
        virtual bool IsCustomProperty(quarn_int32 in_key) = 0;
        virtual bool IsSensitiveAttribute(const quarn_wstring& in_settingName) = 0;

        /// "UID" and "PWD" in any letter case.
        virtual bool IsCredentialSetting(const quarn_wstring& in_settingName);

        /// DSI_CONN_ACCESS_MODE and DSI_CONN_AUTOCOMMIT take only 0 and 1;
        /// every other key any value.
        virtual bool IsValueSupported(quarn_int32 in_key, const Support::AttributeData* in_value);

        virtual bool IsSettingAccepted(const quarn_wstring& in_settingName) = 0;

        /// Calls the older form with a copy of the request's map, and writes
        /// the copy back when the dialog answers true.
        virtual bool PromptDialog(DSIConnSettingResponseMap& io_connResponseMap,
                                  ConnectionSettingsRequest& io_connectionSettings, void* in_parentWindow,
                                  quarn_int32 in_promptType);
        /// Refuses.
        virtual bool PromptDialog(DSIConnSettingResponseMap& io_connResponseMap,
                                  DSIConnSettingRequestMap& io_connectionSettings, void* in_parentWindow,
                                  quarn_int32 in_promptType);

        /// Whether the coming connect may show a dialog, and its parent
        /// window; kept for PromptDialog.  The default keeps nothing.
        virtual void SetPromptContext(bool in_isPromptAllowed, void* in_parentWindow);
        /// Whether a dialog can be shown for the request.  False by default:
        /// a host without a form front end never waits on a prompt.
        virtual bool CanPrompt(const ConnectionSettingsRequest& in_request);
        virtual void RegisterConnectionAttributes(void* in_connectionAttributes) = 0;
        virtual void Reset() = 0;
        virtual void Rollback() = 0;
        virtual void SetCustomProperty(quarn_int32 in_key, Support::AttributeData* in_value) = 0;
        virtual void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value) = 0;
        virtual void ToNativeSql(const quarn_wstring& in_sqlString, quarn_wstring& out_nativeSqlString) = 0;

        /// Calls the older form with the request's map.
        virtual void UpdateConnectionSettings(const ConnectionSettingsRequest& in_connSettingsRequest,
                                              DSIConnSettingResponseMap& out_connectionSettings);
        /// Refuses.
        virtual void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_connectionSettings,
                                              DSIConnSettingResponseMap& out_connectionSettings);

        virtual void OnResultConnectionSettings(DSIConnSettingRequestMap& io_connectionSettings) = 0;
        virtual void CancelOperation() = 0;
        virtual void ClearCancel() = 0;

        // The switches: properties 179, 183, 180, 181 and 182 equal to 1,
        // read at each call.
        bool KeepNumStringLeadingZero() override;
        bool TruncateNumStringZero() override;
        bool PadLeadingIntervalField() override;
        bool KeepTimestampStringFractionZero() override;
        bool KeepTimeStringFractionZero() override;

    private:
        bool IsSwitchOn(quarn_int32 in_key);
    };
}
}
