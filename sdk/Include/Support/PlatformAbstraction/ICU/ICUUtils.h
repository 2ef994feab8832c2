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
        /// or header around them, and converts each character on its own,
        /// with no shift state carried to the next. False for EBCDIC, for
        /// the stateful converters (every ISO-2022 one, HZ, UTF-7), and for
        /// an encoding whose converter cannot be opened.
        static bool KeepsAscii(EncodingType in_encType);

    private:
        ICUUtils() = delete;
    };
}
}
