// Size facts of the encodings: code-unit width, longest code point, bounds of
// converted lengths and the length of NUL-terminated buffers.
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"

#include "Support/QuarnAssert.h"

#include <cmath>
#include <cstring>
#include <unicode/ustring.h>

namespace Quarn
{
namespace Support
{
namespace encoding_info_detail
{
    // Maximum code units per code point, indexed by EncodingType.
    const quarn_uint8 s_maxCodeUnits[ENC_MAX + 1] = {
        4, 2, 2, 1, 1, 1, 1, 1, 1, 1,  // 0-9
        1, 1, 1, 1, 1, 1, 2, 6, 2, 3,  // 10-19
        2, 2, 8, 2, 6, 6, 2, 8, 8, 1,  // 20-29
        1, 1, 2, 2, 1, 2, 1, 2, 2, 2,  // 30-39
        1, 1, 1, 1, 1, 2, 1, 1, 1, 1,  // 40-49
        1, 2, 1, 2, 2, 2, 2, 2, 2, 2,  // 50-59
        2, 2, 1, 2, 2, 2, 1, 4, 1, 1,  // 60-69
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 70-79
        2, 2, 1, 1, 1, 1, 1, 1, 1, 2,  // 80-89
        2, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 90-99
        1, 1, 1, 1, 1, 1, 1, 1, 1, 2,  // 100-109
        2, 2, 2, 2, 2, 2, 2, 2, 2, 3,  // 110-119
        2, 2, 2, 2, 2, 3, 2, 3, 3, 3,  // 120-129
        2, 2, 2, 3, 2, 2, 3, 2, 2, 2,  // 130-139
        6                              // 140
    };

    // Bytes before the first code unit of in_width bytes that is all zero.
    quarn_int32 GetWideNullTerminatedLength(const void* in_buffer, quarn_size_t in_width)
    {
        // The buffer must hold a terminator, since nothing bounds the search. Stepping by whole
        // units keeps two zero bytes of neighbouring units from passing as one: UTF-16BE 00 41 00
        // 00 is no match at offset 0, matches at 2, and gives a length of 2 bytes.
        const unsigned char* bytes = static_cast<const unsigned char*>(in_buffer);
        quarn_size_t offset = 0;
        for (;;)
        {
            bool isZero = true;
            // The unit is read byte by byte, so neither its byte order nor the buffer's alignment
            // matters.
            for (quarn_size_t i = 0; i < in_width; ++i)
            {
                isZero = isZero && (0 == bytes[offset + i]);
            }
            if (isZero)
            {
                QUARN_ASSERT(offset <= static_cast<quarn_size_t>(QUARN_INT32_MAX));
                return static_cast<quarn_int32>(offset);
            }
            offset += in_width;
        }
    }
}

    quarn_uint8 EncodingInfo::GetNumBytesInCodeUnit(EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF16_LE:
            case ENC_UTF16_BE:
                return 2;
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
                return 4;
            default:
                return 1;
        }
    }

    quarn_uint8 EncodingInfo::GetMaxCodeUnitsPerCodePoint(EncodingType in_encoding)
    {
        // A number outside the table gets 2 instead of an index beyond the array's ends.
        if ((in_encoding < 0) || (in_encoding > ENC_MAX))
        {
            return 2;
        }
        return encoding_info_detail::s_maxCodeUnits[in_encoding];
    }

    quarn_uint8 EncodingInfo::GetMaxBytesPerCodePoint(EncodingType in_encoding)
    {
        // The product fits the narrow type: the wide encodings reach 4 bytes at most, and the
        // table's largest entry, 8, belongs to encodings of one-byte units.
        return static_cast<quarn_uint8>(GetNumBytesInCodeUnit(in_encoding) * GetMaxCodeUnitsPerCodePoint(in_encoding));
    }

    quarn_uint32 EncodingInfo::GetMaxConvertedLength(
        quarn_uint32 in_byteLength,
        EncodingType in_source,
        EncodingType in_target)
    {
        // Text that keeps its encoding keeps its length, where the worst-case ratio below would
        // ask for 4 times as much for UTF-8.
        if (in_source == in_target)
        {
            return in_byteLength;
        }
        // The worst case takes each source code unit for a whole code point of the longest target
        // form. UTF-8 to UTF-16LE gives 4 / 1, so 3 bytes may need 12; UTF-32LE to latin1 gives 1
        // / 4.
        const double ratio = static_cast<double>(GetMaxCodeUnitsPerCodePoint(in_target) * GetNumBytesInCodeUnit(in_target)) /
                             static_cast<double>(GetNumBytesInCodeUnit(in_source));
        // Compared before multiplying, so that a product beyond 32 bits ends at the maximum
        // instead of being cast out of range.
        if (static_cast<double>(in_byteLength) > (static_cast<double>(QUARN_UINT32_MAX) / ratio))
        {
            return QUARN_UINT32_MAX;
        }
        // Rounded up because a ratio below 1 can leave a fraction: 5 bytes at 0.25 are 1.25 and
        // become 2.
        return static_cast<quarn_uint32>(std::ceil(static_cast<double>(in_byteLength) * ratio));
    }

    quarn_int32 EncodingInfo::GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF16_LE:
                // u_strlen counts 16-bit units, and the result of this method is in bytes for
                // every encoding.
                return static_cast<quarn_int32>(2 * u_strlen(static_cast<const UChar*>(in_buffer)));
            case ENC_UTF16_BE:
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
                // The terminator is one whole zero code unit; a zero byte inside
                // a unit (every ASCII character has one) does not end the text.
                return encoding_info_detail::GetWideNullTerminatedLength(
                    in_buffer, GetNumBytesInCodeUnit(in_encoding));
            default:
            {
                // With one-byte units the first zero byte is the terminator. The length is checked
                // while it is still of the wide type, before the cast could change it.
                const quarn_size_t length = std::strlen(static_cast<const char*>(in_buffer));
                QUARN_ASSERT(length <= static_cast<quarn_size_t>(QUARN_INT32_MAX));
                return static_cast<quarn_int32>(length);
            }
        }
    }
}
}
