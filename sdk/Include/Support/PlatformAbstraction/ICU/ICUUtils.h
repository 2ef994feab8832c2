// Encoding numbers to ICU converter names and back.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"

#include <string>

namespace Quarn
{
namespace Support
{
    class ICUUtils
    {
    public:
        /// The ICU converter name of an encoding (a constant).
        static const char* GetEncoding(EncodingType in_encType);

        /// The encoding of a name or any ICU alias of one, ignoring ASCII case;
        /// ErrorException "EncodingNotRecog" when nothing matches.
        static EncodingType GetEncodingEnum(const std::string& in_encName);

        /// The name map alone: the encoding of the upper-cased name, or ENC_INVALID.
        static EncodingType GetEncodingEnum_Internal(const std::string& in_encName);

        /// The encoding of ICU's default converter. On this platform the C
        /// locale's US-ASCII answer reads as UTF-8, the default of Linux text.
        static EncodingType GetPlatformDefaultEncoding();

        /// Whether the encoding's converter reads the bytes of printable
        /// ASCII (with tab, line feed and carriage return) as those
        /// characters and writes them back as the same bytes, with no escape
        /// or header around them. False for EBCDIC, for HZ and ISO-2022-KR,
        /// and for an encoding whose converter cannot be opened.
        static bool KeepsAscii(EncodingType in_encType);

    private:
        ICUUtils() = delete;
    };
}
}
