// FPExceptionDisabler: masks every floating-point exception of the calling
// thread for one exported call when the caller left any unmasked, and puts
// the caller's masks back (with no pending flag left) when it goes.  A
// driver-wide setting can switch masking off.
#pragma once

#include <atomic>

#include <fenv.h>

namespace Quarn
{
namespace ODBC
{
    class FPExceptionDisabler
    {
    public:
        // In line: every exported call makes one, and in the common case
        // (the caller's exceptions all masked) it only reads the masks.
        FPExceptionDisabler() : m_enabled(s_enabled.load())
        {
            if (m_enabled && CurrentEnvRequiresDisabling())
            {
                DisableFPExceptions();
            }
        }

        ~FPExceptionDisabler()
        {
            if (m_masked)
            {
                RestoreFPExceptions();
            }
        }

        FPExceptionDisabler(const FPExceptionDisabler&) = delete;
        FPExceptionDisabler& operator=(const FPExceptionDisabler&) = delete;

        /// The process-wide switch, on from load.
        static void SetEnabled(bool in_enabled);
        static bool IsEnabled();

        bool HasMasked() const { return m_masked; }

    private:
        static std::atomic<bool> s_enabled;

        bool CurrentEnvRequiresDisabling()
        {
            m_oldEnv = EnabledExceptions();
            return 0 != (m_oldEnv & FE_ALL_EXCEPT);
        }

        /// fegetexcept() without its call: on x86-64 the C library reads the
        /// x87 control word alone, whose masks feenableexcept sets with
        /// SSE's.
        static int EnabledExceptions()
        {
#if defined(__x86_64__)
            unsigned short control;
            __asm__ volatile("fnstcw %0" : "=m"(control));
            return (~control) & FE_ALL_EXCEPT;
#else
            return fegetexcept();
#endif
        }

        void DisableFPExceptions();
        void RestoreFPExceptions();

        int m_oldEnv = 0;
        bool m_enabled;
        bool m_masked = false;
    };
}
}
