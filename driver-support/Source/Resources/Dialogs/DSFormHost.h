// DSFormHost: what the setup dialogs need of a screen: the desktop's
// rectangle, message boxes, the file picker and the library's icons.  One
// host serves the process; without a window system the headless host
// answers: a fixed desktop, message boxes written to the driver's log and to
// standard error, and no file ever chosen.  Tests install a host of their own.
#pragma once

#include "Resources/Dialogs/DSForm.h"

namespace Quarn
{
namespace DriverSupport
{
    class DSDialog;

    class DSFormHost
    {
    public:
        virtual ~DSFormHost() = default;

        virtual DSRect GetDesktopRect() = 0;

        /// Shows a message box with an exclamation icon and an OK button.
        virtual void ShowMessageBox(DSForm* in_owner, const quarn_wstring& in_text, const quarn_wstring& in_caption) = 0;

        /// Lets the user pick an existing file; false when none was picked.
        virtual bool ChooseFile(DSForm* in_owner, const quarn_wstring& in_filter, quarn_wstring& out_path) = 0;

        /// Whether the library has the icon resource.
        virtual bool HasIcon(quarn_uint32 in_iconId) = 0;

        /// Lets the user work a modal dialog that was just initialised, until
        /// it ends.  Without a screen nobody can: the dialog ends as cancelled.
        virtual void RunModal(DSDialog& io_dialog) {}

        /// Lets the user name a file to write (in_forSaving) or an existing one
        /// to read; io_path holds the offered name.  False when none was named.
        virtual bool ChooseTransferFile(DSForm* in_owner, bool in_forSaving, const quarn_wstring& in_title,
                                        const quarn_wstring& in_filter, const quarn_wstring& in_defaultExtension,
                                        quarn_wstring& io_path)
        {
            return false;
        }

        /// Lets the user pick a folder; false when none was picked.
        virtual bool ChooseFolder(DSForm* in_owner, const quarn_wstring& in_title, quarn_wstring& out_path)
        {
            return false;
        }

        /// The process's host (the headless one unless another was set).
        static DSFormHost& Get();

        /// Installs a host (not owned); null restores the headless one.
        static void Set(DSFormHost* in_host);
    };
}
}
