// Right trimmers: trailing spaces and tabs removed from character data held
// as raw bytes in a given encoding.  Fixed-width encodings are trimmed by a
// backward scan over code units; every other encoding is decoded, trimmed
// and encoded again into the trimmer's own buffer.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <utility>

namespace Quarn
{
namespace Support
{
    /// Pointer to the trimmed bytes and their length.
    typedef std::pair<const quarn_uint8*, quarn_uint32> RightTrimResult;

    class RightTrimmer
    {
    public:
        virtual ~RightTrimmer() {}

        /// The caller's pointer and a shorter length for the scanning
        /// trimmers; a pointer into the trimmer's buffer (valid until its next
        /// call) for the copying one.
        virtual RightTrimResult RightTrim(const quarn_uint8* in_data, quarn_uint32 in_length) = 0;

        /// The trimmer for the encoding; the copying one needs the platform.
        static void Create(AutoPtr<RightTrimmer>& out_trimmer, EncodingType in_encoding);

        /// Whether the encoding's trailing blanks are single bytes 0x20 and 0x09.
        static bool IsSingleByteBlankEncoding(EncodingType in_encoding);
    };
}
}
