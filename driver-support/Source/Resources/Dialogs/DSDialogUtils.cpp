// The shared dialog helpers on the form model: control texts, centring and
// icons, the file browser and the error boxes.
#include "Resources/Dialogs/DSDialogUtils.h"

#include "Core/DSMessages.h"
#include "Product/DSProductHelper.h"
#include "Resources/Dialogs/DSFormHost.h"
#include "Resources/Dialogs/DSStringTable.h"

namespace Quarn
{
namespace DriverSupport
{
    // A null text becomes an empty one, so callers can take its length or compare it without a
    // null check.
    quarn_wstring GetDlgItemString(DSForm& in_dialog, quarn_int32 in_controlId)
    {
        quarn_wstring text = in_dialog.GetControl(in_controlId).m_text;
        if (text.IsNull())
        {
            return quarn_wstring(u"");
        }
        text.Trim();
        return text;
    }

    // This writes the model directly: unlike DSDialog::Type it applies no text limit and sends no
    // command, so filling a form triggers no handler.
    void SetDlgItemString(DSForm& in_dialog, quarn_int32 in_controlId, const quarn_wstring& in_text)
    {
        in_dialog.GetControl(in_controlId).m_text = in_text.IsNull() ? quarn_wstring(u"") : in_text;
    }

    void AppendDlgItemText(DSForm& in_dialog, quarn_int32 in_controlId, const quarn_wstring& in_text)
    {
        DSFormControl& control = in_dialog.GetControl(in_controlId);
        // A null text adds nothing and leaves the control as it was.
        if (!in_text.IsNull())
        {
            control.m_text += in_text;
        }
    }

    void CenterWindow(DSForm& in_window)
    {
        const DSRect desktop = DSFormHost::Get().GetDesktopRect();
        // A form without a parent is centred on the desktop itself.
        const DSRect reference = (nullptr == in_window.GetParent()) ? desktop : in_window.GetParent()->GetRect();
        const quarn_int32 width = in_window.GetRect().Width();
        const quarn_int32 height = in_window.GetRect().Height();
        // The sum of both edges less the width, halved, gives the left edge. On a desktop from 0
        // to 1920, a form 272 wide lands at (0 + 1920 - 272) / 2 = 824.
        quarn_int32 x = (reference.m_left + reference.m_right - width) / 2;
        quarn_int32 y = (reference.m_top + reference.m_bottom - height) / 2;
        // A parent near an edge can push the form off the desktop, so it is moved back. If x came
        // out as 1800 for a width of 272, the right edge would be 2072, past 1920, and x becomes
        // 1648.
        if (x < desktop.m_left)
        {
            x = desktop.m_left;
        }
        else if (x + width > desktop.m_right)
        {
            x = desktop.m_right - width;
        }
        if (y < desktop.m_top)
        {
            y = desktop.m_top;
        }
        else if (y + height > desktop.m_bottom)
        {
            y = desktop.m_bottom - height;
        }
        in_window.Move(x, y, width, height);
    }

    void SetDialogIcon(DSForm& in_window, quarn_uint32 in_iconId)
    {
        // Without the resource, the icons the form already has stay in place.
        if (DSFormHost::Get().HasIcon(in_iconId))
        {
            in_window.SetIcon(false, in_iconId);
            in_window.SetIcon(true, in_iconId);
        }
    }

    void BrowseForFile(DSForm& in_dialog, quarn_int32 in_controlId, const quarn_wstring& in_filter)
    {
        quarn_wstring path;
        if (DSFormHost::Get().ChooseFile(&in_dialog, in_filter, path))
        {
            SetDlgItemString(in_dialog, in_controlId, path);
        }
    }

    void ShowErrorBox(DSForm* in_owner, const quarn_wstring& in_text)
    {
        // The caption comes from the LoadStringResource overload that answers a substitute text
        // for an unknown id, so a missing caption does not hide the error being shown.
        DSFormHost::Get().ShowMessageBox(in_owner, in_text,
                                         DSProductHelper::LoadStringResource(DS_STRING_DSN_CONFIGURATION_ERROR));
    }

    void ShowErrorMessage(DSForm* in_owner, const Support::ErrorException& in_exception)
    {
        ShowErrorBox(in_owner, GetLocalizedMessage(in_exception));
    }
}
}
