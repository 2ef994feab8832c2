// Powers of ten for scaling fractional seconds to a precision.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    /// 10 to the power min(in_exponent, 19); a negative exponent is a caller error.
    inline quarn_uint64 quarn_pow10(quarn_int32 in_exponent)
    {
        QUARN_ASSERT(0 <= in_exponent);
        return Pow10(static_cast<quarn_uint32>(in_exponent));
    }

    inline quarn_uint64 quarn_pow10(quarn_int64 in_exponent)
    {
        QUARN_ASSERT(0 <= in_exponent);
        return Pow10(static_cast<quarn_uint32>((in_exponent > 19) ? 19 : in_exponent));
    }
}
}
