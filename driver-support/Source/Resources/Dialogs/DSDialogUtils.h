// The helpers that every setup dialog uses: control texts as wide strings
// (read trimmed), appending to a multi-line text, centring a dialog over its
// parent within the desktop, the dialog's icon, browsing for a file, and
// error boxes with a caller's text or an exception's localised text.
#pragma once

#include "Resources/Dialogs/DSForm.h"
#include "Support/Exceptions/ErrorException.h"

namespace Quarn
{
namespace DriverSupport
{
    /// The name of the form property that carries the configuration object.
    constexpr const char* DS_INPUT_MAP_PROPERTY = "InputMap";

    /// The control's text without leading and trailing white space.
    quarn_wstring GetDlgItemString(DSForm& in_dialog, quarn_int32 in_controlId);

    void SetDlgItemString(DSForm& in_dialog, quarn_int32 in_controlId, const quarn_wstring& in_text);

    /// Appends at the end of the control's text.
    void AppendDlgItemText(DSForm& in_dialog, quarn_int32 in_controlId, const quarn_wstring& in_text);

    /// Centres the form on its parent (or the desktop) and keeps it on the desktop.
    void CenterWindow(DSForm& in_window);

    /// Shows the icon resource at both sizes when the library has it.
    void SetDialogIcon(DSForm& in_window, quarn_uint32 in_iconId);

    /// The chosen existing file becomes the control's text; nothing changes when none is chosen.
    void BrowseForFile(DSForm& in_dialog, quarn_int32 in_controlId, const quarn_wstring& in_filter);

    /// A message box with the text and the caption "DSN Configuration Error".
    void ShowErrorBox(DSForm* in_owner, const quarn_wstring& in_text);

    /// ShowErrorBox with the exception's text in the driver's locale.
    void ShowErrorMessage(DSForm* in_owner, const Support::ErrorException& in_exception);
}
}
