// Helpers of the tests of the platform object and its converters: a scope
// that holds the platform started, and the message key of a failure.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_test
{
// Starts the platform for a test and stops it again; the driver-manager
// encoding in force before is restored.
class PlatformScope
{
public:
    explicit PlatformScope(Quarn::Support::EncodingType in_driverManagerEncoding = Quarn::Support::ENC_UTF16_LE)
        : m_savedEncoding(Quarn::Support::quarn_wstring::GetDriverManagerEncoding())
    {
        Quarn::Support::Platform::InitializePlatform(false, Quarn::Support::DriverType::DRIVER);
        Quarn::Support::quarn_wstring::SetDriverManagerEncoding(in_driverManagerEncoding);
    }
    ~PlatformScope()
    {
        Quarn::Support::Platform::UninitializePlatform();
        Quarn::Support::quarn_wstring::SetDriverManagerEncoding(m_savedEncoding);
    }
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

private:
    Quarn::Support::EncodingType m_savedEncoding;
};

// The message key of the ErrorException the call throws ("" when it throws
// none).
template <typename Call>
std::string ErrorKeyOf(Call in_call, Quarn::Support::DiagState* out_state = nullptr)
{
    try
    {
        in_call();
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        if (out_state)
        {
            *out_state = e.GetDiagState();
        }
        Quarn::Support::quarn_string key;
        e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(key);
        return key;
    }
    return std::string();
}

inline std::u16string Text(const Quarn::Support::quarn_wstring& in_string)
{
    return in_string.GetAsPlatformWString();
}
}
