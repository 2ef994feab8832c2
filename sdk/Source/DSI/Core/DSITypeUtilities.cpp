// Hexadecimal text of binary data and the piecewise output of binary and
// character values into SQL values, converting between encodings as a stream
// when a piece starts inside the converted text.
#include "DSI/Core/DSITypeUtilities.h"

#include "DSI/Core/DSIException.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "buf.h"

#include <algorithm>
#include <vector>

namespace Quarn
{
namespace DSI
{
    using Support::EncodingInfo;
    using Support::EncodingType;
    using Support::SqlData;

    namespace DSITypeUtilitiesDetail
    {
        // Turns bytes into hexadecimal text and back, and writes binary or character values into a
        // SqlData piece by piece. The output methods set SQL NULL or store one piece through
        // StorePiece, and return true when more data follows. Wide strings go to
        // OutputConvertedStringData, which copies when the encodings agree, converts in one go
        // when the whole text surely fits, and otherwise streams. No position is kept between
        // calls: the caller passes the offset, which should advance by the length actually stored.
        constexpr quarn_signed_native ENCODINGINFO_MAX_BYTES_IN_CODEPOINT = 4;
        constexpr quarn_signed_native SKIP_BUFFER_SIZE = 32768;

        /// Sizes the target to the piece and copies it there.
        void StorePiece(SqlData* io_data, const void* in_piece, quarn_size_t in_length)
        {
            // The length is set before the copy because GetLength below serves as the size of the
            // destination.
            io_data->SetLength(static_cast<quarn_uint32>(in_length));
            // An empty piece leaves a value of length 0, which is not NULL, and touches neither
            // pointer.
            if (0 != in_length)
            {
                quarn_memcpy(io_data->GetBuffer(), io_data->GetLength(), in_piece, in_length);
            }
        }

        // The output methods resize the target, so it has to own its buffer; its metadata must
        // also name a character type, because the encoding is taken from there.
        void CheckCharacterTarget(SqlData* io_data)
        {
            QUARN_ASSERT(io_data);
            QUARN_ASSERT(Support::TDW_BUFFER_OWNED == io_data->GetMetadata()->GetBufferOwnership());
            QUARN_ASSERT(io_data->GetMetadata()->IsAnyCharacterType());
        }
    }

    using namespace DSITypeUtilitiesDetail;

    // Writes two characters per byte, high half first, and no terminator: 0xA7 becomes 'A', '7'.
    // The output needs room for 2 * in_length characters.
    void DSITypeUtilities::BinaryToHexString(const quarn_uint8* in_buffer, quarn_size_t in_length, char* out_buffer)
    {
        QUARN_ASSERT(in_buffer);
        QUARN_ASSERT(out_buffer);
        static const char s_digits[] = "0123456789ABCDEF";
        for (quarn_size_t i = 0; i < in_length; ++i)
        {
            out_buffer[2 * i] = s_digits[in_buffer[i] >> 4];
            out_buffer[2 * i + 1] = s_digits[in_buffer[i] & 0x0F];
        }
    }

    // Needs in_length / 2 bytes of output. The odd length is refused before anything is written,
    // but a bad character is found on the way, when earlier bytes are already in the output.
    void DSITypeUtilities::HexStringToBinary(const char* in_hexString, quarn_size_t in_length, quarn_uint8* out_buffer)
    {
        QUARN_ASSERT(in_hexString);
        QUARN_ASSERT(out_buffer);
        if (0 != (in_length % 2))
        {
            QUARN_RAISE_DSI_ERROR(u"DSIHexToBinaryConversionOddLengthError");
        }
        auto nibble = [](char in_char) -> int {
            // Folding to upper case leaves one letter range to test; the error still reports the
            // character as it was given.
            const char upper = ((in_char >= 'a') && (in_char <= 'z')) ? static_cast<char>(in_char - 'a' + 'A') : in_char;
            if ((upper >= '0') && (upper <= '9'))
            {
                return upper - '0';
            }
            if ((upper >= 'A') && (upper <= 'F'))
            {
                return upper - 'A' + 10;
            }
            QUARN_RAISE_DSI_ERROR(u"DSIHexToBinaryConversionInvalidCharacterError",
                                  { quarn_wstring(quarn_string(1, in_char)) });
        };
        for (quarn_size_t i = 0; i < in_length; i += 2)
        {
            const int high = nibble(in_hexString[i]);
            const int low = nibble(in_hexString[i + 1]);
            // For "1f" the halves are 1 and 15, which gives 0x1F.
            out_buffer[i / 2] = static_cast<quarn_uint8>((high << 4) | low);
        }
    }

    // With 10 bytes, offset 4 and size 3, bytes 4 to 6 are stored and the result is true. At
    // offset 7 the 3 bytes left are not more than the size, so they are stored and the result is
    // false.
    bool DSITypeUtilities::OutputVarBinaryData(const void* in_buffer, quarn_size_t in_length, SqlData* io_data,
                                               quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(io_data);
        QUARN_ASSERT(Support::TDW_BUFFER_OWNED == io_data->GetMetadata()->GetBufferOwnership());
        if (nullptr == in_buffer)
        {
            io_data->SetNull(true);
            return false;
        }
        // The target may still be marked NULL from an earlier value.
        io_data->SetNull(false);
        // An offset at or past the end (or a negative one) leaves nothing to copy.
        const quarn_size_t offset =
            (in_offset <= 0) ? 0 : std::min(static_cast<quarn_size_t>(in_offset), in_length);
        const quarn_size_t remaining = in_length - offset;
        const quarn_uint8* start = static_cast<const quarn_uint8*>(in_buffer) + offset;
        if ((RETRIEVE_ALL_DATA != in_maxSize) && (static_cast<quarn_size_t>(in_maxSize) < remaining))
        {
            StorePiece(io_data, start, static_cast<quarn_size_t>(in_maxSize));
            return true;
        }
        StorePiece(io_data, start, remaining);
        return false;
    }

    bool DSITypeUtilities::OutputVarBinaryData(const quarn_string& in_string, SqlData* io_data,
                                               quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        // The length comes from size(), so zero bytes inside the string are kept.
        return OutputVarBinaryData(in_string.data(), in_string.size(), io_data, in_offset, in_maxSize);
    }

    bool DSITypeUtilities::OutputWVarCharStringData(const quarn_wstring* in_string, SqlData* io_data,
                                                    quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(io_data);
        if ((nullptr == in_string) || in_string->IsNull())
        {
            io_data->SetNull(true);
            return false;
        }
        // The string is handed on as UTF-16 bytes, hence the length in bytes; offset and size
        // count bytes of the target's encoding.
        return OutputConvertedStringData(in_string->GetConstBuffer(), in_string->GetLengthInBytes(),
                                         Support::ENC_UTF16_LE, io_data, in_offset, in_maxSize);
    }

    // The same path serves narrow targets, since the encoding in the target's metadata decides on
    // the conversion.
    bool DSITypeUtilities::OutputVarCharStringData(const quarn_wstring* in_string, SqlData* io_data,
                                                   quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        return OutputWVarCharStringData(in_string, io_data, in_offset, in_maxSize);
    }

    // Offset and size are bytes of the converted text, not of the source. A stored piece can be
    // shorter than in_maxSize because code units or characters are not split at its end, so the
    // next offset must follow from the stored length.
    bool DSITypeUtilities::OutputConvertedStringData(const void* in_source, quarn_size_t in_sourceLength,
                                                     EncodingType in_sourceEncoding, SqlData* io_data,
                                                     quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(in_offset >= 0);
        QUARN_ASSERT((RETRIEVE_ALL_DATA == in_maxSize) || (in_maxSize >= 0));
        CheckCharacterTarget(io_data);
        if (nullptr == in_source)
        {
            io_data->SetNull(true);
            return false;
        }
        io_data->SetNull(false);
        const EncodingType target = io_data->GetMetadata()->GetEncoding();
        const quarn_signed_native targetWidth = EncodingInfo::GetNumBytesInCodeUnit(target);
        const quarn_uint8* source = static_cast<const quarn_uint8*>(in_source);
        const quarn_signed_native sourceLength = static_cast<quarn_signed_native>(in_sourceLength);

        if (in_sourceEncoding == target)
        {
            // An offset equal to the length is allowed and gives an empty last piece.
            QUARN_ASSERT(in_offset <= sourceLength);
            const quarn_signed_native remaining = sourceLength - in_offset;
            if ((RETRIEVE_ALL_DATA != in_maxSize) && (remaining > in_maxSize))
            {
                // The piece ends on a code-unit boundary of the whole text.
                const quarn_signed_native length = in_maxSize - ((in_offset + in_maxSize) % targetWidth);
                // With two-byte units, offset 4 and size 5, the length is 5 - (9 % 2) = 4, so the
                // next piece starts at the even offset 8.
                StorePiece(io_data, source + in_offset, static_cast<quarn_size_t>(length));
                return true;
            }
            StorePiece(io_data, source + in_offset, static_cast<quarn_size_t>(remaining));
            return false;
        }

        // The worst case in bytes: a code point takes at least one source unit. Six bytes of
        // UTF-16 are 3 units; for a target of up to 4 one-byte units per code point that gives 3 *
        // 4 * 1 = 12.
        const quarn_signed_native upperBound = (sourceLength / EncodingInfo::GetNumBytesInCodeUnit(in_sourceEncoding)) *
                                               EncodingInfo::GetMaxCodeUnitsPerCodePoint(target) * targetWidth;
        Support::Platform* platform = Support::Platform::GetPlatform();
        QUARN_ASSERT(platform);

        // Compared with the worst case, not the real length, which is unknown before converting.
        // With a bound of 12, a size of 11 takes the stream path even if the text would convert to
        // 3 bytes.
        if ((0 == in_offset) && ((RETRIEVE_ALL_DATA == in_maxSize) || (in_maxSize >= upperBound)))
        {
            // The UTF-16 constructor counts code units, so the byte length is halved; the other
            // one takes bytes and the encoding.
            const quarn_wstring text = (Support::ENC_UTF16_LE == in_sourceEncoding)
                ? quarn_wstring(reinterpret_cast<const char16_t*>(source), static_cast<quarn_int32>(sourceLength / 2))
                : quarn_wstring(source, static_cast<quarn_int32>(sourceLength), in_sourceEncoding);
            Support::IWideStringConverter* converter = platform->GetWStringConverter();
            const quarn_int32 bound = converter->GetUpperBoundLengthAsEncoding(text, target);
            // The buffer is sized to the converter's own bound first and cut to the bytes written
            // afterwards.
            io_data->SetLength(static_cast<quarn_uint32>(bound));
            bool conversionTruncated = false;
            const quarn_int32 written =
                converter->ConvertFromWString(text, io_data->GetBuffer(), bound, target, conversionTruncated);
            QUARN_ASSERT(!conversionTruncated);
            io_data->SetLength(static_cast<quarn_uint32>(written));
            return false;
        }

        // A piece from inside the converted text: convert as a stream, drop
        // the first in_offset bytes, then fill the room.
        Support::AutoPtr<Support::IWideStreamConverter> converter =
            platform->GetStreamConverterFactory()->CreateStreamConverter(in_sourceEncoding, target, false);
        // The stream starts at the beginning of the source for each piece, so the work for a piece
        // grows with its offset.
        converter->SetSource(source, static_cast<quarn_int32>(sourceLength));
        QUARN_ASSERT(in_offset <= upperBound);
        // The converter writes no terminator, so its whole target is text:
        // a room of one unit more would hand back a piece longer than asked
        // (the reader of a bound column refuses one as invalid data).
        quarn_signed_native room = upperBound - in_offset;
        // The requested size can only lower the room, but not below one code unit: for a two-byte
        // target, a size of 1 gives a room of 2.
        if (RETRIEVE_ALL_DATA != in_maxSize)
        {
            // A piece of fewer bytes than a code unit could hold nothing.
            room = std::max(std::min(room, in_maxSize), targetWidth);
        }
        // The buffer first takes the skipped text and then the piece itself. Without an offset
        // nothing is skipped, and the room alone is enough.
        const quarn_signed_native scratchSize = (in_offset > 0) ? std::max(SKIP_BUFFER_SIZE, room) : room;
        std::vector<quarn_uint8> scratch(static_cast<size_t>(scratchSize));

        quarn_signed_native carried = 0;
        quarn_signed_native toSkip = in_offset;
        // Take two-byte characters, offset 5 and a converter that writes whole characters. The
        // first round drops 4 bytes, and the second has room for 1 and gets nothing. The small
        // buffer then receives two characters, 4 bytes, of which 1 is dropped and 3 are carried
        // into the piece.
        while ((toSkip > 0) && converter->HasDataToConvert())
        {
            // Never more than the bytes still to skip, so nothing past the
            // offset is lost; a character cut by the offset comes out in the
            // next round or, for converters that write whole characters only,
            // through the carried bytes below.
            converter->SetTarget(scratch.data(), static_cast<quarn_int32>(std::min(scratchSize, toSkip)));
            // A negative result is treated as nothing written, so it cannot increase toSkip.
            const quarn_signed_native skipped = std::max<quarn_int32>(0, converter->Convert(true));
            QUARN_ASSERT(skipped <= toSkip);
            if (skipped > 0)
            {
                toSkip -= skipped;
                continue;
            }
            quarn_uint8 character[2 * ENCODINGINFO_MAX_BYTES_IN_CODEPOINT];
            // Four bytes hold a whole character of the longest form; shorter characters may arrive
            // several at once.
            converter->SetTarget(character, static_cast<quarn_int32>(ENCODINGINFO_MAX_BYTES_IN_CODEPOINT));
            const quarn_signed_native charLen = std::max<quarn_int32>(0, converter->Convert(true));
            if (charLen <= toSkip)
            {
                toSkip -= charLen;
                if (0 == charLen)
                {
                    // Nothing came out even with room for a character, so another round would
                    // change nothing and the loop would not end.
                    break;
                }
                continue;
            }
            {
                // The bytes past the offset have already left the converter, so they must open the
                // piece or be lost.
                carried = std::min(charLen - toSkip, room);
                quarn_memcpy(scratch.data(), scratch.size(), character + toSkip, static_cast<size_t>(carried));
                if (carried < charLen - toSkip)
                {
                    // The room is smaller than what was carried; the rest
                    // comes with the next piece.
                    StorePiece(io_data, scratch.data(), static_cast<size_t>(carried));
                    // True without asking the converter: the bytes left over are in the local
                    // buffer, and it may have no source left.
                    return true;
                }
            }
            toSkip = 0;
        }

        quarn_signed_native written = 0;
        // Skipped when the carried bytes fill the room. If the source ran out while skipping, the
        // offset lay at or past the end of the converted text, and an empty piece is stored with
        // false.
        if ((room > carried) && converter->HasDataToConvert())
        {
            // Writes behind the carried bytes and only into what remains, so the piece stays
            // within the room.
            converter->SetTarget(scratch.data() + carried, static_cast<quarn_int32>(room - carried));
            written = std::max<quarn_int32>(0, converter->Convert(true));
        }
        StorePiece(io_data, scratch.data(), static_cast<size_t>(carried + written));
        return converter->HasDataToConvert();
    }
}
}
