// COSSLDialog: the TLS options of the DSN: the mode, host name
// verification, the certificate and key files and the key file's password,
// remembered in protected form only when the user asks for it.
#pragma once

#include "Resources/Dialogs/DSDialog.h"
#include "Setup/CODSNConfiguration.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COSSLDialog : public DriverSupport::DSDialog
    {
    public:
        static constexpr quarn_uint32 RESOURCE_ID = 102;
        static constexpr quarn_int32 ID_TRUSTED_BROWSE = 1043;
        static constexpr quarn_int32 ID_CERT_BROWSE = 1044;
        static constexpr quarn_int32 ID_KEY_BROWSE = 1045;
        static constexpr quarn_int32 ID_TRUSTED_CERTS = 1047;
        static constexpr quarn_int32 ID_USER_CERT = 1048;
        static constexpr quarn_int32 ID_USER_KEY = 1049;
        static constexpr quarn_int32 ID_IDENTITY_CHECK = 1050;
        static constexpr quarn_int32 ID_REMEMBER = 1051;
        static constexpr quarn_int32 ID_KEY_PASSWORD = 1052;
        static constexpr quarn_int32 ID_NO_SSL = 1053;
        static constexpr quarn_int32 ID_ONE_WAY = 1054;
        static constexpr quarn_int32 ID_TWO_WAY = 1055;
        static constexpr quarn_int32 ID_SCOPE_CURRENT_USER = 1074;
        static constexpr quarn_int32 ID_SCOPE_ALL_USERS = 1075;
        static constexpr quarn_int32 ID_BUNDLE_DEFAULT = 1091;

        COSSLDialog(DriverSupport::DSForm* in_parent, CODSNConfiguration& in_configuration);

        static bool Show(DriverSupport::DSForm* in_parent, CODSNConfiguration& in_configuration);

    protected:
        void OnInitDialog() override;
        bool OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification) override;
        Support::ILogger* GetLog() override { return m_configuration.GetLog(); }
        const char* GetClassName() const override { return "COSSLDialog"; }

    private:
        void UpdateControls();
        void DoOkAction();

        CODSNConfiguration& m_configuration;
    };
}
}
