// The driver-support library's diagnostics: its message component (the
// message file "DSMessages") and the one routine through which it raises its
// errors, so that every throw is logged the same way.
#pragma once

#include <vector>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    /// The component id of the driver-support messages.
    constexpr quarn_int32 DS_ERROR = 110;

    /// The message file of that component.
    constexpr const char* DS_MESSAGES_FILE = "DSMessages";

    /// Logs "Throwing: %s" and raises a general error of the component.
    [[noreturn]] void ThrowDSError(const quarn_wstring& in_messageKey, const std::vector<quarn_wstring>& in_parameters,
                                   Support::ILogger* in_log = nullptr);

    /// The exception's text in the driver's locale (DriverLocale), with the
    /// driver-support messages registered with the driver's message source
    /// first; the exception's key or text when no driver exists.
    quarn_wstring GetLocalizedMessage(const Support::ErrorException& in_exception);

    /// Registers the driver-support messages with the driver's message
    /// source, once; nothing without a driver.  Records of this component
    /// posted without an exception need it before they are read.
    void RegisterDSMessages();

    /// The exception's text in "en-US" for log lines; null without a driver.
    quarn_wstring GetEnglishMessage(const Support::ErrorException& in_exception);
}
}
