// COMainDialog: the DSN setup dialog (and the driver's connection prompt):
// name and description, contact point, default keyspace, authentication with
// its credentials or cloud bundle, and the buttons that open the advanced,
// SSL and logging options and run the connection test.
#pragma once

#include "Resources/Dialogs/DSDialog.h"
#include "Setup/CODSNConfiguration.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COMainDialog : public DriverSupport::DSDialog
    {
    public:
        static constexpr quarn_uint32 RESOURCE_ID = 101;
        static constexpr quarn_int32 ID_DSN_LABEL = 1000;
        static constexpr quarn_int32 ID_DSN = 1001;
        static constexpr quarn_int32 ID_DESCRIPTION = 1002;
        static constexpr quarn_int32 ID_DESCRIPTION_LABEL = 1003;
        static constexpr quarn_int32 ID_HOST = 1005;
        static constexpr quarn_int32 ID_PORT = 1006;
        static constexpr quarn_int32 ID_TEST = 1007;
        static constexpr quarn_int32 ID_LOGGING = 1008;
        static constexpr quarn_int32 ID_ADVANCED = 1009;
        static constexpr quarn_int32 ID_VERSION = 1010;
        static constexpr quarn_int32 ID_KEYSPACE = 1012;
        static constexpr quarn_int32 ID_UID = 1016;
        static constexpr quarn_int32 ID_PASSWORD = 1031;
        static constexpr quarn_int32 ID_MECHANISM = 1038;
        static constexpr quarn_int32 ID_SCOPE_CURRENT_USER = 1071;
        static constexpr quarn_int32 ID_SCOPE_ALL_USERS = 1072;
        static constexpr quarn_int32 ID_BUNDLE_BROWSE = 1088;
        static constexpr quarn_int32 ID_BUNDLE = 1090;
        static constexpr quarn_int32 ID_SSL = 1093;

        COMainDialog(DriverSupport::DSForm* in_parent, CODSNConfiguration& in_configuration);

        /// Runs the dialog; true when it ended with OK.
        static bool Show(DriverSupport::DSForm* in_parent, CODSNConfiguration& in_configuration);

        CODSNConfiguration& GetConfiguration() { return m_configuration; }

    protected:
        void OnInitDialog() override;
        bool OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification) override;
        Support::ILogger* GetLog() override { return m_configuration.GetLog(); }
        const char* GetClassName() const override { return "COMainDialog"; }

    private:
        void UpdateControls();
        /// Copies the controls into the configuration.
        void SaveSettings();
        void DoOkAction();
        void DoTestAction();

        CODSNConfiguration& m_configuration;
    };
}
}
