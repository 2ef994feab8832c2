// The setup's number readers: query mode, consistency, load balancing and
// TLS modes parsed from DSN text, with the default for anything else.
#include "Setup/COSetupChoices.h"

#include "GeneralUtils/DSSettingTextUtils.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace SetupChoicesDetail
    {
        quarn_int32 Kept(const quarn_wstring& in_text, quarn_int32 in_low, quarn_int32 in_high, quarn_int32 in_fallback)
        {
            const quarn_int32 value = ReadInt32(in_text, in_fallback);
            return ((in_low <= value) && (value <= in_high)) ? value : in_fallback;
        }
    }

    using SetupChoicesDetail::Kept;

    quarn_int32 ReadInt32(const quarn_wstring& in_text, quarn_int32 in_fallback)
    {
        quarn_int64 value = 0;
        return DriverSupport::ReadDecimal(in_text, QUARN_INT32_MIN, QUARN_INT32_MAX, value)
                   ? static_cast<quarn_int32>(value)
                   : in_fallback;
    }

    quarn_int32 ParseQueryMode(const quarn_wstring& in_text)
    {
        return Kept(in_text, 0, 2, 0);
    }

    quarn_uint16 ParseTunableConsistency(const quarn_wstring& in_text)
    {
        return static_cast<quarn_uint16>(Kept(in_text, 0, 10, 1));
    }

    quarn_int32 ParseLoadBalancingPolicy(const quarn_wstring& in_text)
    {
        return Kept(in_text, 0, 1, 0);
    }

    quarn_int32 ParseSSLMode(const quarn_wstring& in_text)
    {
        return Kept(in_text, 0, 3, 0);
    }

    quarn_int32 ParseEncryptionMode(const quarn_wstring& in_text)
    {
        return (0 == ReadInt32(in_text, 1)) ? 0 : 1;
    }
}
}
