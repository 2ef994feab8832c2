// The frame of a setup dialog: the modal run through the form host, commands
// dispatched to the dialog (a failure shown, not thrown), and the input
// helpers that act on its controls as a user would.
#include "Resources/Dialogs/DSDialog.h"

#include "Core/DSMessages.h"
#include "Core/DSSetupException.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Resources/Dialogs/DSFormHost.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace DriverSupport
{
    // The form starts at the origin with nothing but a size. Its place on the screen is set later,
    // for example by CenterWindow from a dialog's OnInitDialog.
    DSDialog::DSDialog(DSForm* in_parent, quarn_uint32 in_resourceId, quarn_int32 in_width, quarn_int32 in_height)
        : m_form(in_parent, DSRect{0, 0, in_width, in_height}),
          m_resourceId(in_resourceId),
          m_isEnded(false),
          m_result(0)
    {
    }

    // The end state is reset first, so the same object can be run again without an old result
    // showing through. OnInitDialog runs outside the handlers of Command, so an exception from it
    // reaches the caller of DoModal.
    quarn_int32 DSDialog::DoModal()
    {
        m_isEnded = false;
        m_result = 0;
        OnInitDialog();
        // OnInitDialog may already have called EndDialog; the host is then skipped and that result
        // is returned.
        if (!m_isEnded)
        {
            DSFormHost::Get().RunModal(*this);
        }
        return m_isEnded ? m_result : 0;
    }

    // The answer of OnCommand is dropped, so an unhandled control is silently ignored. Exceptions
    // of other types than the two caught here pass through to whoever sent the command.
    void DSDialog::Command(quarn_int32 in_controlId, quarn_int32 in_notification)
    {
        try
        {
            OnCommand(in_controlId, in_notification);
        }
        catch (const DSSetupException& e)
        {
            // A setup exception carries one text, which goes unchanged to both the log and the
            // box.
            const quarn_wstring message = e.GetMessage();
            QUARN_LOG_ERROR(GetLog(), "Quarn::DriverSupport", GetClassName(), "ActionProc", "%s",
                            ToUtf8(message).c_str());
            ShowErrorBox(&m_form, message);
        }
        catch (const Support::ErrorException& e)
        {
            // The log gets the English text, while the box shows the same error in the driver's
            // locale.
            QUARN_LOG_ERROR(GetLog(), "Quarn::DriverSupport", GetClassName(), "ActionProc", "%s",
                            ToUtf8(GetEnglishMessage(e)).c_str());
            ShowErrorMessage(&m_form, e);
        }
    }

    // This only records the end: the calling handler runs on to its own return, and a host finds
    // out through IsEnded.
    void DSDialog::EndDialog(quarn_int32 in_result)
    {
        m_isEnded = true;
        m_result = in_result;
    }

    void DSDialog::Type(quarn_int32 in_controlId, const quarn_wstring& in_text)
    {
        DSFormControl& control = m_form.GetControl(in_controlId);
        if (!control.m_isEnabled)
        {
            return;
        }
        control.m_text = in_text;
        // The text is cut before the command is sent, so a handler reads what the control really
        // holds. With a limit of 3, "12345" becomes "123".
        if ((0 < control.m_textLimit) && (control.m_text.GetLength() > control.m_textLimit))
        {
            control.m_text = control.m_text.Substr(0, control.m_textLimit);
        }
        Command(in_controlId, DS_NOTIFY_TEXT_CHANGED);
    }

    void DSDialog::Click(quarn_int32 in_controlId)
    {
        DSFormControl& control = m_form.GetControl(in_controlId);
        if (!control.m_isEnabled || !control.m_isVisible)
        {
            return;
        }
        // A control counts as a radio button only if AddRadioGroup has named it; the control
        // itself does not record its kind.
        bool isRadio = false;
        for (const auto& group : m_radioGroups)
        {
            for (quarn_int32 id : group)
            {
                isRadio = isRadio || (id == in_controlId);
            }
        }
        if (isRadio)
        {
            SetChecked(in_controlId, true);
        }
        else
        {
            // Buttons keep no mark; a check box toggles its own.
            control.m_isChecked = !control.m_isChecked;
        }
        // The mark changes before the command goes out, so OnCommand already reads the new state.
        Command(in_controlId, DS_NOTIFY_CLICKED);
    }

    void DSDialog::Select(quarn_int32 in_controlId, quarn_int32 in_index)
    {
        if (!m_form.GetControl(in_controlId).m_isEnabled)
        {
            return;
        }
        // An index outside the list leaves nothing selected, yet the command is still sent.
        SetSelection(in_controlId, in_index);
        Command(in_controlId, DS_NOTIFY_SELECTION_CHANGED);
    }

    void DSDialog::SetChecked(quarn_int32 in_controlId, bool in_isChecked)
    {
        if (in_isChecked)
        {
            for (const auto& group : m_radioGroups)
            {
                bool inGroup = false;
                for (quarn_int32 id : group)
                {
                    inGroup = inGroup || (id == in_controlId);
                }
                // The whole group is cleared, the clicked button included, and its mark is set
                // again after the loops. In a group of 10, 11 and 12, checking 11 clears all three
                // and then marks 11. Unchecking skips this and leaves the others alone.
                for (quarn_int32 id : group)
                {
                    if (inGroup)
                    {
                        m_form.GetControl(id).m_isChecked = false;
                    }
                }
            }
        }
        m_form.GetControl(in_controlId).m_isChecked = in_isChecked;
    }

    void DSDialog::SetItems(quarn_int32 in_controlId, std::span<const quarn_wstring> in_items)
    {
        DSFormControl& control = m_form.GetControl(in_controlId);
        control.m_items.assign(in_items.begin(), in_items.end());
        // An old index could point past the new entries, so callers fill the list first and select
        // afterwards.
        control.m_selection = -1;
    }

    void DSDialog::SetSelection(quarn_int32 in_controlId, quarn_int32 in_index)
    {
        DSFormControl& control = m_form.GetControl(in_controlId);
        // With three entries, 0 to 2 are kept, while 3 or -1 gives -1.
        control.m_selection =
            ((0 <= in_index) && (in_index < static_cast<quarn_int32>(control.m_items.size()))) ? in_index : -1;
    }

    void DSDialog::AddRadioGroup(const std::vector<quarn_int32>& in_controlIds)
    {
        m_radioGroups.push_back(in_controlIds);
    }
}
}
