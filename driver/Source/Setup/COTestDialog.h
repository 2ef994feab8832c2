// COTestDialog: the test results dialog.  It runs the connection test while
// it starts, before it is shown, and holds the report until the user closes it.
#pragma once

#include "Resources/Dialogs/DSDialog.h"
#include "Setup/COConnectionTest.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COTestDialog : public DriverSupport::DSDialog
    {
    public:
        static constexpr quarn_uint32 RESOURCE_ID = 106;
        static constexpr quarn_int32 ID_GROUP = 1020;
        static constexpr quarn_int32 ID_REPORT = 1015;

        /// in_mainDialog (not owned): the setup dialog whose password box is read.
        COTestDialog(DriverSupport::DSForm* in_mainDialog, Support::ILogger* in_log,
                     CODSNConfiguration& in_configuration);

        /// Runs the dialog; true when it ended with OK (it always does).
        static bool Show(DriverSupport::DSForm* in_mainDialog, Support::ILogger* in_log,
                         CODSNConfiguration& in_configuration);

        /// The functions the test calls (not owned); null: the library's own.  Tests only.
        static void SetConnectionCallsForTesting(COConnectionCalls* in_calls);

    protected:
        void OnInitDialog() override;
        bool OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification) override;
        Support::ILogger* GetLog() override { return m_log; }
        const char* GetClassName() const override { return "COTestDialog"; }

    private:
        DriverSupport::DSForm* m_mainDialog;
        Support::ILogger* m_log;
        CODSNConfiguration& m_configuration;
    };
}
}
