// The logging options dialog: its controls filled from the configuration,
// the OK state kept in step with the log level and folder, and the export and
// import of the DSN's settings (secrets never exported).
#include "Resources/Dialogs/DSLoggingDialog.h"

#include <cstdlib>
#include <string>

#include "Core/DSCommonConnection.h"
#include "DSI/Logging/DSILogger.h"
#include "Product/DSProductHelper.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Resources/Dialogs/DSFormHost.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/TextFile.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace LoggingDialogDetail
    {
        const char* const LD_NS = "Quarn::DriverSupport";
        const char* const LD_CLS = "DSLoggingDialog";

        const quarn_wstring& Filter()
        {
            static const quarn_wstring* s_filter = new quarn_wstring(u"DSN Definition (*.qxf)");
            return *s_filter;
        }

        // Text made only of white space counts as empty, because GetDlgItemString trims it first.
        bool IsTrimmedEmpty(DSForm& in_form, quarn_int32 in_id)
        {
            return 0 == GetDlgItemString(in_form, in_id).GetLength();
        }

        /// Keys an export never writes: what belongs to the DSN's place
        /// rather than its settings, and every secret.
        bool IsNeverExported(const quarn_wstring& in_key)
        {
            for (const char16_t* name :
                 {u"DSN", u"Driver", u"LogLevel", u"LogPath", u"LogNamespace", u"LogFileCount", u"LogFileSize"})
            {
                // Case is ignored, so "logpath" is held back just like "LogPath".
                if (in_key.CaseInsensitiveEquals(quarn_wstring(name)))
                {
                    return true;
                }
            }
            // Names outside the fixed list are judged by the connection code, which keeps the
            // decision on what is secret in one place.
            return DSCommonConnection::IsSecretSetting(in_key);
        }
    }

    using namespace LoggingDialogDetail;

    // The configuration is held by reference and written by OK and import, so it must outlive the
    // dialog.
    DSLoggingDialog::DSLoggingDialog(DSForm* in_parent, DSDSNConfiguration& in_configuration,
                                     bool in_allowImportExport)
        : DSDialog(in_parent, RESOURCE_ID, 272, 143),
          m_configuration(in_configuration),
          m_allowImportExport(in_allowImportExport)
    {
    }

    // The answer is true only after OK. Cancel and import end with 0, and a dialog that was never
    // ended also gives 0.
    bool DSLoggingDialog::Show(DSForm* in_parent, DSDSNConfiguration& in_configuration, bool in_allowImportExport)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(in_configuration.GetLog(), LD_NS, LD_CLS, "Show");
        DSLoggingDialog dialog(in_parent, in_configuration, in_allowImportExport);
        return 0 != dialog.DoModal();
    }

    quarn_wstring DSLoggingDialog::GetDefaultFileName()
    {
        const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        std::string folder;
        // Only an absolute folder is accepted. A relative or unset XDG_DOCUMENTS_DIR falls through
        // to HOME, so a HOME of "/home/user" gives "/home/user/Documents/backup.qxf".
        if ((nullptr != documents) && ('/' == documents[0]))
        {
            folder = documents;
        }
        else if (const char* home = std::getenv("HOME"); (nullptr != home) && ('/' == home[0]))
        {
            folder = std::string(home) + "/Documents";
        }
        // With no usable folder the offered name is empty, and the file picker starts without a
        // suggestion.
        if (folder.empty())
        {
            return quarn_wstring(u"");
        }
        const std::string name = folder + "/backup.qxf";
        return quarn_wstring(name.data(), static_cast<quarn_int32>(name.size()), Support::ENC_UTF8);
    }

    void DSLoggingDialog::OnInitDialog()
    {
        DSForm& form = GetForm();
        // The property holds a plain pointer to the caller's configuration; the form does not own
        // it.
        form.SetProperty(DS_INPUT_MAP_PROPERTY, &m_configuration);
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), LD_NS, LD_CLS, "Initialize");
        CenterWindow(form);
        form.SetCaption(DSProductHelper::LoadStringResource(9124));
        static const std::pair<quarn_int32, quarn_uint32> s_texts[] = {
            {ID_LOG_LEVEL_LABEL, 9125}, {ID_LOG_PATH_LABEL, 9126}, {ID_BROWSE, 9113},   {ID_ROTATION, 9118},
            {ID_MAX_FILES_LABEL, 9116}, {ID_MAX_SIZE_LABEL, 9117}, {ID_IMPORT, 1096},   {ID_EXPORT, 1097},
            {DS_ID_OK, 9114},           {DS_ID_CANCEL, 9115}};
        // The controls come into being here, as GetControl makes each one on first use.
        for (const auto& text : s_texts)
        {
            SetDlgItemString(form, text.first, DSProductHelper::LoadStringResource(text.second));
        }
        if (DSProductHelper::GetVendorName() == quarn_wstring(u"Quarn"))
        {
            SetDialogIcon(form, 9129);
        }

        // The order of the names is part of the logic: an entry's index is the number that
        // DoOkAction stores as the log level. LOG_OFF must stay at 0, which the other methods test
        // for, and LOG_DEBUG is stored as 5.
        std::vector<quarn_wstring> levels;
        for (const char16_t* name :
             {u"LOG_OFF", u"LOG_FATAL", u"LOG_ERROR", u"LOG_WARNING", u"LOG_INFO", u"LOG_DEBUG", u"LOG_TRACE"})
        {
            levels.emplace_back(name);
        }
        // The entries go in before the selection, since SetSelection on an empty list would select
        // nothing.
        SetItems(ID_LOG_LEVEL, levels);
        SetSelection(ID_LOG_LEVEL, static_cast<quarn_int32>(DSI::DSILogger::ParseLogLevel(m_configuration.GetLogLevel())));

        SetDlgItemString(form, ID_LOG_PATH, m_configuration.GetLogPath());
        SetDlgItemString(form, ID_MAX_FILES, m_configuration.GetLogFileCount());
        SetDlgItemString(form, ID_MAX_SIZE, m_configuration.GetLogFileSize());

        // The two buttons are disabled as well as hidden, and Click ignores a control in either
        // state.
        if (!m_allowImportExport)
        {
            for (quarn_int32 id : {ID_EXPORT, ID_IMPORT})
            {
                Enable(id, false);
                form.GetControl(id).m_isVisible = false;
            }
        }
        if (!m_configuration.IsDSNSetup())
        {
            for (quarn_int32 id : {ID_LOG_LEVEL, ID_LOG_PATH, ID_MAX_FILES, ID_MAX_SIZE})
            {
                Enable(id, false);
            }
            // Leaving here matters: OnLogLevelChanged would enable the path, count and size fields
            // again whenever the configured level is not LOG_OFF.
            return;
        }
        // The stored level decides the first enabled states, through the same path as a later
        // change by the user.
        OnLogLevelChanged();
    }

    // Runs at start-up and on each new selection. The fields are only disabled when logging is
    // off; their texts stay, so switching logging on again brings them back.
    void DSLoggingDialog::OnLogLevelChanged()
    {
        const bool logging = (0 != GetSelection(ID_LOG_LEVEL));
        for (quarn_int32 id : {ID_LOG_PATH, ID_BROWSE, ID_MAX_FILES, ID_MAX_SIZE})
        {
            Enable(id, logging);
        }
        // The level is part of the OK condition, so the button is worked out again after it
        // changes.
        UpdateOkState();
    }

    void DSLoggingDialog::UpdateOkState()
    {
        DSForm& form = GetForm();
        // With LOG_OFF the fields do not matter and OK is enabled. At any other level, one blank
        // field among path, size and count is enough to disable it, for example a file count of "
        // ". The contents are not checked as numbers here.
        Enable(DS_ID_OK, (0 == GetSelection(ID_LOG_LEVEL)) ||
                             (!IsTrimmedEmpty(form, ID_LOG_PATH) && !IsTrimmedEmpty(form, ID_MAX_SIZE) &&
                              !IsTrimmedEmpty(form, ID_MAX_FILES)));
    }

    void DSLoggingDialog::DoOkAction()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), LD_NS, LD_CLS, "DoOkAction");
        DSForm& form = GetForm();
        // No selection (-1) is stored as 0, that is LOG_OFF.
        const quarn_int32 level = (GetSelection(ID_LOG_LEVEL) < 0) ? 0 : GetSelection(ID_LOG_LEVEL);
        m_configuration.SetLogLevel(Support::NumberConverter::ConvertInt32ToWString(level));
        m_configuration.SetLogPath(GetDlgItemString(form, ID_LOG_PATH));
        m_configuration.SetLogFileSize(GetDlgItemString(form, ID_MAX_SIZE));
        m_configuration.SetLogFileCount(GetDlgItemString(form, ID_MAX_FILES));
        m_configuration.MarkLoggingPropertiesSaved();
        // Ending comes last: if one of the setters throws, this line is not reached and the dialog
        // stays open for a correction.
        EndDialog(1);
    }

    void DSLoggingDialog::BrowseForDir(quarn_int32 in_controlId)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), LD_NS, LD_CLS, "BrowseForDir");
        quarn_wstring folder;
        // The control keeps its text when no folder is chosen, which is always so with the
        // headless host.
        if (DSFormHost::Get().ChooseFolder(&GetForm(), DSProductHelper::LoadStringResource(9119), folder))
        {
            SetDlgItemString(GetForm(), in_controlId, folder);
        }
    }

    void DSLoggingDialog::DoExportAction()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), LD_NS, LD_CLS, "DoExportAction");
        // The path goes in as the offered name and comes back as the chosen one.
        quarn_wstring path = GetDefaultFileName();
        if (!DSFormHost::Get().ChooseTransferFile(&GetForm(), true, DSProductHelper::LoadStringResource(1098),
                                                  Filter(), quarn_wstring(u"qxf"), path))
        {
            return;
        }
        DSConnectionSettingsMap settings{Support::CaseInsensitiveComparator(Support::CASE_INSENSITIVE_LOCALE)};
        m_configuration.GetConnectionSettings(settings);
        Support::TextFile file(path, Support::OPENMODE_WRITE_NEW, GetLog(), true, true);
        for (const auto& entry : settings)
        {
            // The filter runs on the key alone, so a held-back setting leaves no trace in the
            // file, not even an empty line for its name.
            if (!IsNeverExported(entry.first))
            {
                // One setting becomes one "key=value" line, the form that DoImportAction splits
                // again.
                file.WriteLine(entry.first + quarn_wstring(u"=") + entry.second.GetWStringValue());
            }
        }
        file.Close();
    }

    void DSLoggingDialog::DoImportAction()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), LD_NS, LD_CLS, "DoImportAction");
        quarn_wstring path = GetDefaultFileName();
        if (!DSFormHost::Get().ChooseTransferFile(&GetForm(), false, DSProductHelper::LoadStringResource(1099),
                                                  Filter(), quarn_wstring(u"qxf"), path))
        {
            return;
        }
        // The map ignores case in its keys, so "Host" and "HOST" in a file are one setting.
        DSConnectionSettingsMap settings{Support::CaseInsensitiveComparator(Support::CASE_INSENSITIVE_LOCALE)};
        {
            // The file is read to its end, and its object destroyed, before the configuration is
            // touched. A read that throws part way therefore leaves the settings as they were.
            Support::TextFile file(path, Support::OPENMODE_READONLY, GetLog(), true);
            for (std::string line; file.ReadLine(line);)
            {
                // Line ends are stripped in any mix, so a file with "\r\n" does not leave a "\r"
                // at the end of its values.
                while (!line.empty() && (('\r' == line.back()) || ('\n' == line.back())))
                {
                    line.pop_back();
                }
                // The first "=" splits the line, so a value may hold more of them: "Options=a=b"
                // gives the key "Options" and the value "a=b". A line without one is skipped.
                const std::string::size_type equals = line.find('=');
                if (std::string::npos == equals)
                {
                    continue;
                }
                const quarn_wstring key(line.data(), static_cast<quarn_int32>(equals),
                                        quarn_wstring::GetAppCharEncoding());
                const std::string value = line.substr(equals + 1);
                // The first line of a key wins; later repeats are ignored.
                if (0 == settings.count(key))
                {
                    settings[key] = Support::Variant(quarn_wstring(
                        value.data(), static_cast<quarn_int32>(value.size()), quarn_wstring::GetAppCharEncoding()));
                }
            }
        }
        m_configuration.Load(settings, false);
        // The controls still show the old texts, and an OK after the import would write them over
        // the loaded values, so the dialog closes here.
        EndDialog(0);
    }

    // The buttons act on any notification, while the list and the edits react only to their own
    // kind of change. Those still answer true for other notifications, as the control is known.
    bool DSLoggingDialog::OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification)
    {
        switch (in_controlId)
        {
            case DS_ID_OK:
                DoOkAction();
                return true;
            case DS_ID_CANCEL:
                QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), LD_NS, LD_CLS, "DoCancelAction");
                // Nothing needs undoing, since edits in the controls reach the configuration only
                // through DoOkAction.
                EndDialog(0);
                return true;
            case ID_IMPORT:
                DoImportAction();
                return true;
            case ID_EXPORT:
                DoExportAction();
                return true;
            case ID_BROWSE:
                BrowseForDir(ID_LOG_PATH);
                return true;
            case ID_LOG_LEVEL:
                if (DS_NOTIFY_SELECTION_CHANGED == in_notification)
                {
                    OnLogLevelChanged();
                }
                return true;
            case ID_MAX_SIZE:
            case ID_MAX_FILES:
            case ID_LOG_PATH:
                if (DS_NOTIFY_TEXT_CHANGED == in_notification)
                {
                    UpdateOkState();
                }
                return true;
            default:
                return false;
        }
    }
}
}
