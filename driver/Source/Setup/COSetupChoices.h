// The option lists of the setup dialogs (the index of an entry is the number
// stored for it, except "LOCAL_ONE", which stands for 10) and the readers of
// stored numbers that fall back to a default for text that is not one.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_wstring;

    const std::vector<quarn_wstring>& GetAuthMechanismLabels();
    const std::vector<quarn_wstring>& GetTunableConsistencyLabels();
    const std::vector<quarn_wstring>& GetLoadBalancingPolicyLabels();
    const std::vector<quarn_wstring>& GetQueryModeLabels();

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
