// The parser's narrow texts (statement bytes, token texts, error keys) are
// UTF-8; this makes them wide.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    /// A NUL-terminated UTF-8 text as a wide string.
    inline Support::quarn_wstring PSDecodeUtf8(const char* in_text)
    {
        return Support::quarn_wstring(in_text, QUARN_NTS, Support::ENC_UTF8);
    }
}
}
