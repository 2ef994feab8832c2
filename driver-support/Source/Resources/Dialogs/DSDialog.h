// DSDialog: one modal dialog of the setup on the form layer.  A dialog is
// initialised on its form, then the form host lets the user work it: every
// user action arrives as a command (a control id and a notification), as a
// window system would send it, until the dialog ends with a result.  The
// input helpers (Type, Click, Select) are what a presenter, or a test, does
// for the user.  A failure inside a command is shown and leaves the dialog
// open, as every setup dialog requires.
#pragma once

#include <span>
#include <vector>

#include "Resources/Dialogs/DSForm.h"
#include "Support/Logging/ILogger.h"

namespace Quarn
{
namespace DriverSupport
{
    /// The two buttons every dialog has.
    constexpr quarn_int32 DS_ID_OK = 1;
    constexpr quarn_int32 DS_ID_CANCEL = 2;

    /// Notifications: a click, a changed edit text, a changed list selection.
    constexpr quarn_int32 DS_NOTIFY_CLICKED = 0;
    constexpr quarn_int32 DS_NOTIFY_SELECTION_CHANGED = 1;
    constexpr quarn_int32 DS_NOTIFY_TEXT_CHANGED = 0x300;

    class DSDialog
    {
    public:
        /// in_parent (not owned) may be null.
        DSDialog(DSForm* in_parent, quarn_uint32 in_resourceId, quarn_int32 in_width, quarn_int32 in_height);
        virtual ~DSDialog() = default;

        DSDialog(const DSDialog&) = delete;
        DSDialog& operator=(const DSDialog&) = delete;

        quarn_uint32 GetResourceId() const { return m_resourceId; }
        DSForm& GetForm() { return m_form; }

        /// Initialises the dialog and lets the user work it; the result it ended
        /// with (0 when it was never ended, as when there is no screen).
        quarn_int32 DoModal();

        /// A user action on a control; failures are shown, the dialog stays open.
        void Command(quarn_int32 in_controlId, quarn_int32 in_notification);

        void EndDialog(quarn_int32 in_result);
        bool IsEnded() const { return m_isEnded; }

        /// The user types a control's whole text.
        void Type(quarn_int32 in_controlId, const quarn_wstring& in_text);
        /// The user clicks a button, check box or radio button (nothing happens
        /// on a disabled control).
        void Click(quarn_int32 in_controlId);
        /// The user picks a list entry.
        void Select(quarn_int32 in_controlId, quarn_int32 in_index);

        /// Text, check mark and selection as the dialog logic reads them.
        bool IsChecked(quarn_int32 in_controlId) { return m_form.GetControl(in_controlId).m_isChecked; }
        void SetChecked(quarn_int32 in_controlId, bool in_isChecked);
        bool IsEnabled(quarn_int32 in_controlId) { return m_form.GetControl(in_controlId).m_isEnabled; }
        void Enable(quarn_int32 in_controlId, bool in_isEnabled) { m_form.GetControl(in_controlId).m_isEnabled = in_isEnabled; }
        /// A list's entries, emptied first, nothing selected.
        void SetItems(quarn_int32 in_controlId, std::span<const quarn_wstring> in_items);
        quarn_int32 GetSelection(quarn_int32 in_controlId) { return m_form.GetControl(in_controlId).m_selection; }
        /// Selects an entry; an index outside the list selects none.
        void SetSelection(quarn_int32 in_controlId, quarn_int32 in_index);

    protected:
        /// Radio buttons of one group: checking one clears the others.
        void AddRadioGroup(const std::vector<quarn_int32>& in_controlIds);

        /// The dialog's start (the form's property and texts, then its fields).
        virtual void OnInitDialog() = 0;
        /// A command; false for a control the dialog does not handle.
        virtual bool OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification) = 0;
        /// The log of the failures shown.
        virtual Support::ILogger* GetLog() = 0;
        /// The class name of the failure lines.
        virtual const char* GetClassName() const = 0;

    private:
        DSForm m_form;
        quarn_uint32 m_resourceId;
        bool m_isEnded;
        quarn_int32 m_result;
        std::vector<std::vector<quarn_int32>> m_radioGroups;
    };
}
}
