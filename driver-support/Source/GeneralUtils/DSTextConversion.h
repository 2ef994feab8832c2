// The two conversions between wide text and UTF-8 that the driver-support
// library needs at every log line, file path and setting value.
#pragma once

#include <string>

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    inline std::string ToUtf8(const Support::quarn_wstring& in_text)
    {
        return in_text.GetAsAnsiString(Support::ENC_UTF8);
    }

    inline Support::quarn_wstring FromUtf8(const std::string& in_text)
    {
        return Support::quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), Support::ENC_UTF8);
    }
}
}
