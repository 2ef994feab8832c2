// DSITypeUtilities: what data sources use when they hand cell values to the
// data store interface: binary data to and from hexadecimal text, and the
// piecewise filling of an SQL value from a source buffer (a byte offset and
// a maximum size in, "more data remains" out), by which long character and
// binary values reach the application chunk by chunk.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    /// A maximum size without limit.
    constexpr quarn_signed_native RETRIEVE_ALL_DATA = -1;

    class DSITypeUtilities
    {
    public:
        DSITypeUtilities() = delete;

        /// Two upper-case hexadecimal digits per byte, no terminator.
        static void BinaryToHexString(const quarn_uint8* in_buffer, quarn_size_t in_length, char* out_buffer);

        /// in_length / 2 bytes; an odd length or a character that is no
        /// hexadecimal digit throws DSIException.
        static void HexStringToBinary(const char* in_hexString, quarn_size_t in_length, quarn_uint8* out_buffer);

        /// The bytes from in_offset on, at most in_maxSize of them; true when
        /// more remain.  An offset at or past the end gives an empty piece.
        static bool OutputVarBinaryData(const void* in_buffer, quarn_size_t in_length, Support::SqlData* io_data,
                                        quarn_signed_native in_offset, quarn_signed_native in_maxSize);
        static bool OutputVarBinaryData(const quarn_string& in_string, Support::SqlData* io_data,
                                        quarn_signed_native in_offset, quarn_signed_native in_maxSize);

        /// The text in the target's own encoding; a null string makes the target null.
        static bool OutputWVarCharStringData(const quarn_wstring* in_string, Support::SqlData* io_data,
                                             quarn_signed_native in_offset, quarn_signed_native in_maxSize);
        static bool OutputVarCharStringData(const quarn_wstring* in_string, Support::SqlData* io_data,
                                            quarn_signed_native in_offset, quarn_signed_native in_maxSize);

        /// The source converted into the target's encoding, from in_offset
        /// bytes of the converted text on.
        static bool OutputConvertedStringData(const void* in_source, quarn_size_t in_sourceLength,
                                              Support::EncodingType in_sourceEncoding, Support::SqlData* io_data,
                                              quarn_signed_native in_offset, quarn_signed_native in_maxSize);
    };
}
}
