// Per-thread masking of floating-point exceptions around an exported call.
#include "ODBC/CInterface/FPExceptionDisabler.h"

#include <atomic>
#include <fenv.h>

#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;

namespace FPExceptionDisablerDetail
{
    std::atomic<bool> s_enabled{true};
    std::atomic<bool> s_enabledTraced{false};
}

using namespace FPExceptionDisablerDetail;

void FPExceptionDisabler::SetEnabled(bool in_enabled)
{
    s_enabled = in_enabled;
}

bool FPExceptionDisabler::IsEnabled()
{
    return s_enabled;
}

FPExceptionDisabler::FPExceptionDisabler() : m_enabled(s_enabled)
{
    if (m_enabled && CurrentEnvRequiresDisabling())
    {
        DisableFPExceptions();
        if (!s_enabledTraced.exchange(true))
        {
            QUARN_TRACE(1, "%s", "FPExceptionDisabler enabled.");
        }
    }
}

FPExceptionDisabler::~FPExceptionDisabler()
{
    if (m_masked)
    {
        RestoreFPExceptions();
    }
}

bool FPExceptionDisabler::CurrentEnvRequiresDisabling()
{
    m_oldEnv = fegetexcept();
    QUARN_ASSERT(m_oldEnv >= 0);
    return 0 != (m_oldEnv & FE_ALL_EXCEPT);
}

void FPExceptionDisabler::DisableFPExceptions()
{
    QUARN_ASSERT(fedisableexcept(FE_ALL_EXCEPT) >= 0);
    m_masked = true;
}

void FPExceptionDisabler::RestoreFPExceptions()
{
    // Flags raised while masked must not trap once the caller's masks are back.
    feclearexcept(FE_ALL_EXCEPT);
    QUARN_ASSERT(feenableexcept(m_oldEnv & FE_ALL_EXCEPT) >= 0);
}
