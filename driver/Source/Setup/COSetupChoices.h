// The readers of the numbers the setup dialogs store, which fall back to a
// default for text that is not one.  The option lists themselves are the
// driver's text constants (the index of an entry is the number stored for it,
// except "LOCAL_ONE", which stands for 10).
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_wstring;

    /// The stored consistency of "LOCAL_ONE", the last consistency entry.
    constexpr quarn_int32 CO_CONSISTENCY_LOCAL_ONE = 10;

    /// The whole text as a 32-bit integer, or the fallback.
    quarn_int32 ReadInt32(const quarn_wstring& in_text, quarn_int32 in_fallback);

    /// 0, 1, 2 kept, else 0.
    quarn_int32 ParseQueryMode(const quarn_wstring& in_text);
    /// 0 to 10 kept, else 1.
    quarn_uint16 ParseTunableConsistency(const quarn_wstring& in_text);
    /// 0 and 1 kept, else 0.
    quarn_int32 ParseLoadBalancingPolicy(const quarn_wstring& in_text);
    /// 0 to 3 kept, else 0.
    quarn_int32 ParseSSLMode(const quarn_wstring& in_text);
    /// 0 gives 0, anything else 1.
    quarn_int32 ParseEncryptionMode(const quarn_wstring& in_text);
}
}
