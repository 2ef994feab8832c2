// DSLoggingDialog: the driver's log level, log folder and rotation for a
// DSN, and the export and import of the DSN's settings to and from a text
// file.  It edits the configuration only; the caller saves it.
#pragma once

#include "Core/DSDSNConfiguration.h"
#include "Resources/Dialogs/DSDialog.h"

namespace Quarn
{
namespace DriverSupport
{
    class DSLoggingDialog : public DSDialog
    {
    public:
        static constexpr quarn_uint32 RESOURCE_ID = 9109;
        static constexpr quarn_int32 ID_IMPORT = 1003;
        static constexpr quarn_int32 ID_EXPORT = 1004;
        static constexpr quarn_int32 ID_MAX_SIZE = 8011;
        static constexpr quarn_int32 ID_MAX_FILES = 8012;
        static constexpr quarn_int32 ID_LOG_PATH = 8013;
        static constexpr quarn_int32 ID_LOG_LEVEL = 8014;
        static constexpr quarn_int32 ID_LOG_LEVEL_LABEL = 8015;
        static constexpr quarn_int32 ID_LOG_PATH_LABEL = 8016;
        static constexpr quarn_int32 ID_MAX_FILES_LABEL = 8017;
        static constexpr quarn_int32 ID_MAX_SIZE_LABEL = 8018;
        static constexpr quarn_int32 ID_BROWSE = 8019;
        static constexpr quarn_int32 ID_ROTATION = 8020;

        DSLoggingDialog(DSForm* in_parent, DSDSNConfiguration& in_configuration, bool in_allowImportExport);

        /// Runs the dialog; true when it ended with OK.
        static bool Show(DSForm* in_parent, DSDSNConfiguration& in_configuration, bool in_allowImportExport);

        /// The file name offered for export and import: "backup.qxf" in the
        /// user's documents folder; empty when that folder is unknown.
        static quarn_wstring GetDefaultFileName();

    protected:
        void OnInitDialog() override;
        bool OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification) override;
        Support::ILogger* GetLog() override { return m_configuration.GetLog(); }
        const char* GetClassName() const override { return "DSLoggingDialog"; }

    private:
        void OnLogLevelChanged();
        void UpdateOkState();
        void DoOkAction();
        void DoExportAction();
        void DoImportAction();
        void BrowseForDir(quarn_int32 in_controlId);

        DSDSNConfiguration& m_configuration;
        bool m_allowImportExport;
    };
}
}
