// FPExceptionDisabler: masks every floating-point exception of the calling
// thread for one exported call when the caller left any unmasked, and puts
// the caller's masks back (with no pending flag left) when it goes.  A
// driver-wide setting can switch masking off.
#pragma once

namespace Quarn
{
namespace ODBC
{
    class FPExceptionDisabler
    {
    public:
        FPExceptionDisabler();
        ~FPExceptionDisabler();

        FPExceptionDisabler(const FPExceptionDisabler&) = delete;
        FPExceptionDisabler& operator=(const FPExceptionDisabler&) = delete;

        /// The process-wide switch, on from load.
        static void SetEnabled(bool in_enabled);
        static bool IsEnabled();

        bool HasMasked() const { return m_masked; }

    private:
        bool CurrentEnvRequiresDisabling();
        void DisableFPExceptions();
        void RestoreFPExceptions();

        int m_oldEnv = 0;
        bool m_enabled;
        bool m_masked = false;
    };
}
}
