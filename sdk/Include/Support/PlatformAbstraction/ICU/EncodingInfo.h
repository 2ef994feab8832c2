// Size facts of the encodings that buffer arithmetic needs.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class EncodingInfo
    {
    public:
        /// 2 for UTF-16, 4 for UTF-32, 1 otherwise.
        static quarn_uint8 GetNumBytesInCodeUnit(EncodingType in_encoding);

        /// The most code units one code point can take.
        static quarn_uint8 GetMaxCodeUnitsPerCodePoint(EncodingType in_encoding);

        static quarn_uint8 GetMaxBytesPerCodePoint(EncodingType in_encoding);

        /// An upper bound of the byte length after conversion; QUARN_UINT32_MAX
        /// when the bound does not fit.
        static quarn_uint32 GetMaxConvertedLength(
            quarn_uint32 in_byteLength,
            EncodingType in_source,
            EncodingType in_target);

        /// Bytes before the NUL terminator of the encoding.
        static quarn_int32 GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding);

    private:
        EncodingInfo() = delete;
    };
}
}
