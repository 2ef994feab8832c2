// The driver's failures: ErrorExceptions of the general-error state with the
// driver's message component and a message key.
#pragma once

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The component of the driver's message file.
    constexpr quarn_int32 CO_MESSAGE_COMPONENT = 101;

    [[noreturn]] inline void ThrowCOError(const char* in_key,
                                          const std::vector<Support::quarn_wstring>& in_parameters = {})
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                      Support::quarn_wstring(in_key), in_parameters);
    }

    // The same with the state of the fault: a check of the statement's own
    // values (a NULL key, an update of the key) is the statement's, not the
    // driver's.
    [[noreturn]] inline void ThrowCOError(Support::DiagState in_state, const char* in_key,
                                          const std::vector<Support::quarn_wstring>& in_parameters = {})
    {
        throw Support::ErrorException(in_state, CO_MESSAGE_COMPONENT, Support::quarn_wstring(in_key), in_parameters);
    }

    // Whether the exception is a driver error with this message key.
    bool IsCOError(const Support::ErrorException& in_exception, const char* in_key);

    // The client library's code of a failed request ("COExecutionFailed",
    // "COPrepareFailed" or "COTableMadeAgain", whose first parameter it is);
    // 0 for any other error.
    quarn_int64 ClientErrorCodeOf(const Support::ErrorException& in_exception);
}
}
