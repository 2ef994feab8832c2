// What every owner of an ICU converter in this layer shares: opening one for
// an encoding with the layer's error, and the error of a failed conversion.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"

#include <unicode/utypes.h>

struct UConverter;

namespace Quarn
{
namespace Support
{
    /// A converter for the encoding's ICU name; ErrorException
    /// "ICUCreateUConverterErr" with the name when ICU cannot open it (an
    /// ambiguous alias is accepted).
    UConverter* OpenICUConverter(EncodingType in_encoding);

    /// ErrorException "ICUConvError" with the status number and ICU's name of it.
    [[noreturn]] void ThrowICUConvError(UErrorCode in_status);
}
}
