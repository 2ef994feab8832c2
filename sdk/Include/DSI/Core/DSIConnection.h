// DSIConnection: the base of every data source's connection.  It holds the
// connection properties with their defaults, the settings the data source
// connected with, per-connection instances of the typed-value layer's
// factories (bound to this connection's conversion switches), the lazily
// made metadata filter and bulk converter factories, and the reset
// machinery.
#pragma once

#include "DSI/Core/IConnection.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <memory>
#include <mutex>

namespace Quarn
{
namespace DSI
{
    class DSIConnection : public IConnection
    {
    public:
        ~DSIConnection() override;

        Support::SharedPtr<IMessageSource> GetMessageSource() override;
        Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
        void RegisterWarningListener(Support::IWarningListener* in_listener) override { m_warningListener = in_listener; }

        void BeginTransaction() override;
        void CopyProperties(DSIConnPropertyMap& io_properties) override;
        void Commit() override;
        DSIPropertyValue GetCustomProperty(quarn_int32 in_key) override;
        Support::AttributeType GetCustomPropertyType(quarn_int32 in_key) override;
        quarn_wstring GetDataSourceName() override;
        quarn_string GetLocale() override;
        Support::ILogger* GetLog() override;
        DSIMetadataFilterFactory* GetMetadataFilterFactory() override;
        IEnvironment* GetParentEnvironment() override;
        DSIPropertyValue GetProperty(quarn_int32 in_key) override;
        ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override;
        Support::SqlConverterFactory* GetSqlConverterFactory() override { return m_sqlConverterFactory.Get(); }
        Support::SqlDataFactory* GetSqlDataFactory() override { return m_sqlDataFactory.Get(); }
        Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() override { return m_sqlDataTypeUtilities.Get(); }
        Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override { return m_sqlTypeMetadataFactory.Get(); }
        Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() override { return m_sqlCDataTypeUtilities.Get(); }
        Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() override;
        Support::TypeConversionInfo* GetTypeConversionInfo() override { return m_typeConversionInfo.Get(); }
        Support::SqlCDataPool* GetSqlCDataPool() override { return m_sqlCDataPool.Get(); }
        bool IsCustomProperty(quarn_int32) override { return false; }
        bool IsSensitiveAttribute(const quarn_wstring& in_settingName) override;
        bool IsSettingAccepted(const quarn_wstring&) override { return true; }
        void RegisterConnectionAttributes(void* in_connectionAttributes) override
        {
            m_connectionAttributes = in_connectionAttributes;
        }
        void Reset() override;
        void Rollback() override;
        void SetCustomProperty(quarn_int32 in_key, Support::AttributeData* in_value) override;
        void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value) override;
        void ToNativeSql(const quarn_wstring& in_sqlString, quarn_wstring& out_nativeSqlString) override
        {
            out_nativeSqlString = in_sqlString;
        }
        void OnResultConnectionSettings(DSIConnSettingRequestMap&) override {}
        void CancelOperation() override {}
        void ClearCancel() override {}

        DSIConnSettingInfoMap& GetSettingInfo() { return m_settingInfo; }
        void SetConnectState(bool in_connectFlag, quarn_uint32 in_connectValue)
        {
            m_connectFlag = in_connectFlag;
            m_connectValue = in_connectValue;
        }
        bool GetConnectFlag() const { return m_connectFlag; }
        quarn_uint32 GetConnectValue() const { return m_connectValue; }
        virtual bool IsValidCatalog(const quarn_wstring&) { return true; }

        /// Applies every connection property default through SetProperty.
        void SetDefaultProperties();

        /// Marks a setting the request lacks (or holds empty, unless present
        /// is enough) as optional; true when it is supplied.
        static bool SetConnectionSetting(const quarn_wstring& in_settingKey,
                                         const DSIConnSettingRequestMap& in_connectionSettings,
                                         DSIConnSettingResponseMap& io_connectionSettings, bool in_isPresentEnough);
        /// The same, marking it as required.
        static bool SetRequiredConnectionSetting(const quarn_wstring& in_settingKey,
                                                 const DSIConnSettingRequestMap& in_connectionSettings,
                                                 DSIConnSettingResponseMap& io_connectionSettings,
                                                 bool in_isPresentEnough);
        static bool FindConnectionSetting(const quarn_wstring& in_settingKey,
                                          const DSIConnSettingRequestMap& in_connectionSettings,
                                          const Support::Variant*& out_value);
        /// "DSIReqSettingNotFound" (28000) for a missing key.
        static const Support::Variant& GetConnectionSetting(const quarn_wstring& in_settingKey,
                                                            const DSIConnSettingRequestMap& in_connectionSettings);

        /// Whether a text has the shape of a locale name: letters and digits
        /// in dash-separated groups, such as "en-US".
        static bool IsLocaleShaped(const quarn_string& in_locale);

    protected:
        /// in_environment must not be null; the derived chain passes true.
        DSIConnection(IEnvironment* in_environment, bool in_setDefaults);

        virtual Support::AutoPtr<DSIMetadataFilterFactory> CreateMetadataFilterFactory();

        /// The column-at-a-time converter factory: the composite of the two
        /// SQL-id ranges, over this connection.
        virtual Support::AutoPtr<ISqlToCBulkConverterFactory> CreateSqlToCBulkConverterFactory();

        /// The derived connection's own reset.
        virtual void DoReset() = 0;

        /// Stored by a derived connection when it connects.
        void SetConnectionSettings(const DSIConnSettingRequestMap& in_settings);

    private:
        static bool SetConnectionSettingOfKind(const quarn_wstring& in_settingKey,
                                               const DSIConnSettingRequestMap& in_connectionSettings,
                                               DSIConnSettingResponseMap& io_connectionSettings,
                                               bool in_isPresentEnough, quarn_int32 in_kind);

        DSIConnSettingRequestMap m_connectionSettings;
        std::map<quarn_int32, std::shared_ptr<Support::AttributeData>> m_properties;
        // Guards m_properties and m_connectionSettings; never held across a virtual call.
        std::mutex m_propertiesLock;
        IEnvironment* m_environment;
        void* m_connectionAttributes;
        quarn_string m_locale;
        bool m_isLocaleResolved;
        DSIConnSettingInfoMap m_settingInfo;
        Support::AutoPtr<ISqlToCBulkConverterFactory> m_bulkConverterFactory;
        bool m_connectFlag;
        quarn_uint32 m_connectValue;
        Support::IWarningListener* m_warningListener;
        Support::CriticalSection m_lock;
        Support::AutoPtr<Support::SqlConverterFactory> m_sqlConverterFactory;
        Support::AutoPtr<Support::SqlDataFactory> m_sqlDataFactory;
        Support::AutoPtr<Support::SqlDataTypeUtilities> m_sqlDataTypeUtilities;
        Support::AutoPtr<Support::SqlTypeMetadataFactory> m_sqlTypeMetadataFactory;
        Support::AutoPtr<Support::SqlCDataTypeUtilities> m_sqlCDataTypeUtilities;
        Support::AutoPtr<Support::SqlCTypeMetadataFactory> m_sqlCTypeMetadataFactory;
        Support::AutoPtr<Support::SqlCDataPool> m_sqlCDataPool;
        Support::AutoPtr<Support::TypeConversionInfo> m_typeConversionInfo;
        Support::AutoPtr<DSIMetadataFilterFactory> m_metadataFilterFactory;
        bool m_isBeingReset;
        bool m_isCEncodingApplied;
    };

    /// Setters and tests of groups of related connection properties.
    class DSIPropertyUtilities
    {
    public:
        DSIPropertyUtilities() = delete;

        static void SetCatalogSupport(IConnection* in_connection, bool in_isSupported);
        static void SetReadOnly(IConnection* in_connection, bool in_isReadOnly);
        static void SetSchemaSupport(IConnection* in_connection, bool in_isSupported);
        static void SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported);
        static void SetTransactionSupport(IConnection* in_connection, quarn_uint16 in_level);
        static bool HasCatalogSupport(IConnection* in_connection);
        static bool HasSchemaSupport(IConnection* in_connection);
        static bool HasStoredProcedureSupport(IConnection* in_connection);
    };
}
}
