// The process's form host: the one installed (a test's or a presenter's), or
// the headless host that logs message boxes and chooses no file.
#include "Resources/Dialogs/DSFormHost.h"

#include <atomic>
#include <cstdio>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "Resources/Dialogs/DSDialog.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace FormHostDetail
    {
        // Serves a process without a screen. ChooseFolder and ChooseTransferFile are not
        // overridden, so the base class answers false for them too.
        class HeadlessHost : public DSFormHost
        {
        public:
            DSRect GetDesktopRect() override { return DSRect{0, 0, 1920, 1080}; }

            void ShowMessageBox(DSForm*, const quarn_wstring& in_text, const quarn_wstring& in_caption) override
            {
                // Both texts are converted to UTF-8 once, for the log line and for standard error
                // alike.
                const std::string caption = in_caption.GetAsAnsiString(Support::ENC_UTF8);
                const std::string text = in_text.GetAsAnsiString(Support::ENC_UTF8);
                QUARN_LOG_ERROR(DSI::DSIDriverSingleton::GetDriverLog(), "DriverSupport", "DSFormHost",
                                "ShowMessageBox", "%s: %s", caption.c_str(), text.c_str());
                std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
            }

            bool ChooseFile(DSForm*, const quarn_wstring&, quarn_wstring&) override { return false; }

            bool HasIcon(quarn_uint32) override { return false; }

            // EndDialog is not called here; DoModal sees a dialog that never ended and returns 0,
            // the same result as a cancel.
            void RunModal(DSDialog& io_dialog) override
            {
                QUARN_LOG_WARNING(DSI::DSIDriverSingleton::GetDriverLog(), "DriverSupport", "DSFormHost", "RunModal",
                                  "No screen to show dialog %u on: it ends as cancelled.", io_dialog.GetResourceId());
            }
        };

        // The pointer is a local static, so it is ready at the first call even during the start-up
        // of other static objects.
        std::atomic<DSFormHost*>& Installed()
        {
            static std::atomic<DSFormHost*> s_host{nullptr};
            return s_host;
        }
    }

    DSFormHost& DSFormHost::Get()
    {
        // The headless host is never deleted, so a message box can still be reported while static
        // objects are being destroyed at exit.
        static FormHostDetail::HeadlessHost* s_headless = new FormHostDetail::HeadlessHost();
        DSFormHost* host = FormHostDetail::Installed().load();
        return (nullptr == host) ? *s_headless : *host;
    }

    // The swap is atomic, but it does not keep the host alive: an installed host must outlive its
    // last use through Get.
    void DSFormHost::Set(DSFormHost* in_host)
    {
        FormHostDetail::Installed().store(in_host);
    }
}
}
