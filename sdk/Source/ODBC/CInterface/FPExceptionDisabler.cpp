// Per-thread masking of floating-point exceptions around an exported call.
#include "ODBC/CInterface/FPExceptionDisabler.h"

#include <atomic>
#include <fenv.h>

#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;

namespace FPExceptionDisablerDetail
{
    std::atomic<bool> s_enabledTraced{false};
}

using namespace FPExceptionDisablerDetail;

std::atomic<bool> FPExceptionDisabler::s_enabled{true};

void FPExceptionDisabler::SetEnabled(bool in_enabled)
{
    s_enabled = in_enabled;
}

bool FPExceptionDisabler::IsEnabled()
{
    return s_enabled;
}

void FPExceptionDisabler::DisableFPExceptions()
{
    QUARN_ASSERT(m_oldEnv >= 0);
    QUARN_ASSERT(fedisableexcept(FE_ALL_EXCEPT) >= 0);
    m_masked = true;
    if (!s_enabledTraced.exchange(true))
    {
        QUARN_TRACE(1, "%s", "FPExceptionDisabler enabled.");
    }
}

void FPExceptionDisabler::RestoreFPExceptions()
{
    // Flags raised while masked must not trap once the caller's masks are back.
    feclearexcept(FE_ALL_EXCEPT);
    QUARN_ASSERT(feenableexcept(m_oldEnv & FE_ALL_EXCEPT) >= 0);
}
