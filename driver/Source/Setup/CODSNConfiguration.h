// CODSNConfiguration: the Cassandra driver's data source on top of the
// generic DSN store: its keys with their DSN defaults, one accessor pair per
// key, and the key-file password that the SSL options dialog holds in memory.
// The same class serves the driver's connection prompt, built from the
// connection's settings.
#pragma once

#include "Core/DSDSNConfiguration.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_wstring;

// One getter and one setter of a stored key.
#define CO_DSN_KEY(in_name)                                                                  \
    const quarn_wstring& Get##in_name() const { return Get(quarn_wstring(u"" #in_name)); }   \
    void Set##in_name(const quarn_wstring& in_value) { Set(quarn_wstring(u"" #in_name), in_value); }

    class CODSNConfiguration : public DriverSupport::DSDSNConfiguration
    {
    public:
        /// For ConfigDSN: the driver's name, the request (add, configure, remove).
        CODSNConfiguration(const quarn_wstring& in_driverName, Support::ILogger* in_log, quarn_uint32 in_requestType);

        /// For a connection prompt; not editable when only required settings are asked for.
        CODSNConfiguration(Support::ILogger* in_log, quarn_uint32 in_requestType, bool in_isEditable);

        DriverSupport::DSDefaultSettings GetDefaultSettings() override;

        CO_DSN_KEY(Host)
        CO_DSN_KEY(Port)
        CO_DSN_KEY(UID)
        CO_DSN_KEY(DefaultKeyspace)
        CO_DSN_KEY(AuthMech)
        CO_DSN_KEY(ENCRYPTED_PWD)
        CO_DSN_KEY(PasswordEncrypted)
        CO_DSN_KEY(AuthPasswordEncryptionMode)
        CO_DSN_KEY(SecureConnectionBundlePath)
        CO_DSN_KEY(UseSqlWVarchar)
        CO_DSN_KEY(ForceInPredPassdown)
        CO_DSN_KEY(BinaryColumnLength)
        CO_DSN_KEY(StringColumnLength)
        CO_DSN_KEY(TunableConsistency)
        CO_DSN_KEY(QueryMode)
        CO_DSN_KEY(LoadBalancingPolicy)
        CO_DSN_KEY(EnablePaging)
        CO_DSN_KEY(RowsPerPage)
        CO_DSN_KEY(EnableTokenAware)
        CO_DSN_KEY(EnableLatencyAware)
        CO_DSN_KEY(EnableNullInsert)
        CO_DSN_KEY(EnableCaseSensitive)
        CO_DSN_KEY(VTTableNameSeparator)
        CO_DSN_KEY(BlacklistDatacenterFilteringHosts)
        CO_DSN_KEY(BlacklistFilteringHosts)
        CO_DSN_KEY(WhitelistDatacenterFilteringHosts)
        CO_DSN_KEY(WhitelistFilteringHosts)
        CO_DSN_KEY(SSLMode)
        CO_DSN_KEY(UseSslIdentityCheck)
        CO_DSN_KEY(SSLTrustedCertsPath)
        CO_DSN_KEY(SSLUserCertsPath)
        CO_DSN_KEY(SSLUserKeyPath)
        CO_DSN_KEY(SSLUserKeyPWD)
        CO_DSN_KEY(SSLKeyFilePasswordEncrypted)
        CO_DSN_KEY(EncryptionKeyFileMode)

        void SetAuthKeyFilePasswordEncryptionMode(const quarn_wstring& in_value)
        {
            Set(quarn_wstring(u"AuthKeyFilePasswordEncryptionMode"), in_value);
        }

        /// "true" or "false".
        void SetPasswordEncrypted(bool in_value) { SetPasswordEncrypted(quarn_wstring(in_value ? u"true" : u"false")); }
        void SetSSLKeyFilePasswordEncrypted(bool in_value)
        {
            SetSSLKeyFilePasswordEncrypted(quarn_wstring(in_value ? u"true" : u"false"));
        }

        /// The key-file password and its remember flag of the SSL dialog; never stored.
        void SetKeyFilePasswordText(const quarn_wstring& in_text) { m_keyFilePasswordText = in_text; }
        const quarn_wstring& GetKeyFilePasswordText() const { return m_keyFilePasswordText; }
        void SetKeyFilePasswordFlag(const quarn_wstring& in_flag) { m_keyFilePasswordFlag = in_flag; }
        const quarn_wstring& GetKeyFilePasswordFlag() const { return m_keyFilePasswordFlag; }

        /// Whether the language of ICU's default locale is tr or az.
        static bool IsTurkicLocale();

    private:
        quarn_wstring m_keyFilePasswordText;
        quarn_wstring m_keyFilePasswordFlag;
    };

#undef CO_DSN_KEY
}
}
