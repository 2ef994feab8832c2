// The test results dialog: the connection test run at start-up with the
// calls a test may install, and the report shown until it is closed.
#include "Setup/COTestDialog.h"

#include <atomic>

#include "Product/DSProductHelper.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Setup/COMainDialog.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace TestDialogDetail
    {
        std::atomic<COConnectionCalls*>& CallsForTesting()
        {
            static std::atomic<COConnectionCalls*> s_calls{nullptr};
            return s_calls;
        }
    }

    COTestDialog::COTestDialog(DriverSupport::DSForm* in_mainDialog, Support::ILogger* in_log,
                               CODSNConfiguration& in_configuration)
        : DSDialog(in_mainDialog, RESOURCE_ID, 247, 191),
          m_mainDialog(in_mainDialog),
          m_log(in_log),
          m_configuration(in_configuration)
    {
    }

    bool COTestDialog::Show(DriverSupport::DSForm* in_mainDialog, Support::ILogger* in_log,
                            CODSNConfiguration& in_configuration)
    {
        COTestDialog dialog(in_mainDialog, in_log, in_configuration);
        return 1 == dialog.DoModal();
    }

    void COTestDialog::SetConnectionCallsForTesting(COConnectionCalls* in_calls)
    {
        TestDialogDetail::CallsForTesting().store(in_calls);
    }

    void COTestDialog::OnInitDialog()
    {
        using namespace DriverSupport;
        GetForm().SetProperty(DS_INPUT_MAP_PROPERTY, &m_configuration);
        CenterWindow(GetForm());
        GetForm().SetCaption(DSProductHelper::LoadStringResource(129));
        SetDlgItemString(GetForm(), ID_REPORT, quarn_wstring(u""));
        SetDlgItemString(GetForm(), DS_ID_OK, DSProductHelper::LoadStringResource(9114));
        Enable(DS_ID_OK, false);

        const quarn_wstring password = (nullptr == m_mainDialog)
                                           ? quarn_wstring(u"")
                                           : GetDlgItemString(*m_mainDialog, COMainDialog::ID_PASSWORD);
        COConnectionCalls* calls = TestDialogDetail::CallsForTesting().load();
        Support::AutoPtr<COConnectionCalls> own;
        if (nullptr == calls)
        {
            own = COConnectionCalls::FromThisLibrary();
            calls = own.Get();
        }
        AppendDlgItemText(GetForm(), ID_REPORT, RunConnectionTest(*calls, m_configuration, password));
        Enable(DS_ID_OK, true);
    }

    bool COTestDialog::OnCommand(quarn_int32 in_controlId, quarn_int32)
    {
        if ((DriverSupport::DS_ID_OK == in_controlId) || (DriverSupport::DS_ID_CANCEL == in_controlId))
        {
            EndDialog(1);
            return true;
        }
        return false;
    }
}
}
