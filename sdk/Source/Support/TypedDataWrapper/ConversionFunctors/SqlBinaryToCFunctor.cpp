// GUID text, hexadecimal text of binary values and the C BINARY forms of
// the value structures.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace SqlBinaryToCDetail
    {
        /// A capacity as the byte count it stands for: a negative one by its
        /// magnitude down to the lowest partial-length marker, 0 below.
        quarn_int32 GetRoom(quarn_int32 in_capacity)
        {
            // A capacity of -10 gives 10. The lower bound also keeps the lowest 32-bit integer
            // away from the negation, which would overflow.
            return (in_capacity >= 0) ? in_capacity : ((in_capacity >= -2147483642) ? -in_capacity : 0);
        }

        // The type of the member passed in decides how many bytes are written, in the machine's
        // own byte order. The copy goes through memcpy because the offsets used below need not be
        // aligned for that type.
        template <typename T>
        void Put(quarn_uint8* out_bytes, quarn_size_t in_offset, T in_value)
        {
            std::memcpy(out_bytes + in_offset, &in_value, sizeof(T));
        }
    }

    using namespace SqlBinaryToCDetail;

    void SqlToCDetail::BinaryForm<TDWExactNumericType>::Write(const void* in_value, void* out_bytes)
    {
        // Only the words in use, the count, the sign and the state: padding
        // and words beyond the count stay zero.
        const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(in_value);
        quarn_uint8* bytes = static_cast<quarn_uint8*>(out_bytes);
        // The clearing has to come before the writes: the bytes that none of them reaches would
        // otherwise carry whatever the buffer held, and equal numbers could give different binary
        // values.
        std::memset(bytes, 0, SIZE);
        Put(bytes, offsetof(TDWExactNumericType, m_exponent), value.m_exponent);
        const quarn_uint16 words = value.m_magnitude.GetWordCount();
        std::memcpy(bytes + offsetof(TDWExactNumericType, m_magnitude), value.m_magnitude.GetWords(),
                    sizeof(quarn_uint32) * words);
        // The offset is worked out by hand and takes the word array to be at the start of
        // LargeInteger, with the count directly after it. A change to that layout has to be
        // followed here.
        Put(bytes, offsetof(TDWExactNumericType, m_magnitude) + sizeof(quarn_uint32) * LargeInteger::WORD_ARRAY_SIZE,
            words);
        Put(bytes, offsetof(TDWExactNumericType, m_sign), value.m_sign);
        Put(bytes, offsetof(TDWExactNumericType, m_invalid), value.m_invalid);
    }

    // The fields lie two bytes apart in the machine's byte order.
    void SqlToCDetail::BinaryForm<TDWDate>::Write(const void* in_value, void* out_bytes)
    {
        const TDWDate& value = *static_cast<const TDWDate*>(in_value);
        quarn_uint8* bytes = static_cast<quarn_uint8*>(out_bytes);
        Put(bytes, 0, value.Year);
        Put(bytes, 2, value.Month);
        Put(bytes, 4, value.Day);
    }

    void SqlToCDetail::BinaryForm<TDWTime>::Write(const void* in_value, void* out_bytes)
    {
        // The two reserved bytes of the structure are left out.
        const TDWTime& value = *static_cast<const TDWTime*>(in_value);
        quarn_uint8* bytes = static_cast<quarn_uint8*>(out_bytes);
        Put(bytes, 0, value.Hour);
        Put(bytes, 2, value.Minute);
        Put(bytes, 4, value.Second);
        // The fraction follows the second directly at byte 6, so these bytes do not have the
        // layout of TDWTime and cannot be read back as one.
        Put(bytes, 6, value.Fraction);
    }

    void SqlToCDetail::BinaryForm<TDWTimestamp>::Write(const void* in_value, void* out_bytes)
    {
        const TDWTimestamp& value = *static_cast<const TDWTimestamp*>(in_value);
        quarn_uint8* bytes = static_cast<quarn_uint8*>(out_bytes);
        Put(bytes, 0, value.Year);
        Put(bytes, 2, value.Month);
        Put(bytes, 4, value.Day);
        Put(bytes, 6, value.Hour);
        Put(bytes, 8, value.Minute);
        Put(bytes, 10, value.Second);
        Put(bytes, 12, value.Fraction);
    }

    // The first three parts are written with the highest byte first through shifts, whatever the
    // machine's byte order: a Data1 of 0x00112233 gives 00 11 22 33. Data4 is a byte array already
    // and is copied in its own order.
    void SqlToCDetail::BinaryForm<TDWGuid>::Write(const void* in_value, void* out_bytes)
    {
        const TDWGuid& value = *static_cast<const TDWGuid*>(in_value);
        quarn_uint8* bytes = static_cast<quarn_uint8*>(out_bytes);
        for (int i = 0; i < 4; ++i)
        {
            bytes[i] = static_cast<quarn_uint8>(value.Data1 >> (8 * (3 - i)));
        }
        bytes[4] = static_cast<quarn_uint8>(value.Data2 >> 8);
        bytes[5] = static_cast<quarn_uint8>(value.Data2);
        bytes[6] = static_cast<quarn_uint8>(value.Data3 >> 8);
        bytes[7] = static_cast<quarn_uint8>(value.Data3);
        std::memcpy(bytes + 8, value.Data4, sizeof(value.Data4));
    }

    // A GUID is written whole or refused, as there is no partial form. On a refusal for lack of
    // room the reported length is the capacity as it was passed in; otherwise it is the text's
    // length in bytes without the terminator.
    void SqlToCDetail::WriteGuidText(const void* in_guid, void* io_target, quarn_int32* io_targetLength,
                                     quarn_int32 in_capacity, EncodingType in_encoding, bool in_isWide,
                                     IConversionListener* in_listener)
    {
        const quarn_int32 room = GetRoom(in_capacity);
        const quarn_int32 width = in_isWide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
        constexpr quarn_int32 textLength = static_cast<quarn_int32>(TDWGuid::TEXT_LENGTH);
        *io_targetLength = in_capacity;
        // This check comes before the one for a null target, so a call that just asks for the
        // length is refused too when its capacity is too small.
        if (TextCut::GetTextRoom(room, width) < width * textLength)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        *io_targetLength = width * textLength;
        if (nullptr == io_target)
        {
            return;
        }
        const TDWGuid& guid = *static_cast<const TDWGuid*>(in_guid);
        if (!in_isWide)
        {
            guid.ToCharArray(static_cast<char*>(io_target), true);
            return;
        }
        // The wide form is built as narrow text first and then widened, with one more place for
        // the terminator.
        char text[TDWGuid::TEXT_LENGTH + 1];
        guid.ToCharArray(text, true);
        // The copy takes its room by pointer, so a local goes in and the reported length stays as
        // set above.
        quarn_int32 length = room;
        if (ConversionUtilities::CopyAsciiToEncoding(text, textLength, io_target, &length, in_encoding, true))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
        }
    }

    void SqlToCDetail::WriteHexText(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                                    quarn_int32* io_targetLength, quarn_int32 in_capacity, EncodingType in_encoding,
                                    bool in_isWide, IConversionListener* in_listener)
    {
        // A negative source length counts as empty. The sums are done in 64 bits because two
        // digits per byte times the unit width can pass the 32-bit range.
        const quarn_int64 bytes = (in_sourceLength < 0) ? 0 : in_sourceLength;
        const quarn_int32 room = GetRoom(in_capacity);
        const quarn_int64 width = in_isWide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
        // The reported length is that of the whole text, cut or not. For narrow text 1073741823
        // bytes still fit with 2147483646, while one byte more gives 2^31 and the marker for too
        // large a length.
        const quarn_int64 whole = 2 * bytes * width;
        *io_targetLength = (whole > std::numeric_limits<quarn_int32>::max()) ? SQL_TO_C_LENGTH_TOO_LARGE
                                                                             : static_cast<quarn_int32>(whole);
        quarn_int64 characters = 2 * bytes;
        // Three bytes of narrow text need 6 digits and a terminator, so a room of 6 is too small.
        // An odd number of places is rounded down: of 5 places 4 are used, as half a byte is not
        // written.
        if ((2 * bytes + 1) * width > room)
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            // Whole bytes only, with room for the terminator.
            characters = (TextCut::GetTextRoom(room, width) / width / 2) * 2;
        }
        // When not even the terminator fits, nothing is written; the truncation has been posted by
        // then, because the terminator alone exceeds the room.
        if ((nullptr == io_target) || (room < width))
        {
            return;
        }
        if (!in_isWide)
        {
            char* text = static_cast<char*>(io_target);
            BinaryToHexString(in_source, static_cast<quarn_size_t>(characters / 2), text, false);
            text[characters] = '\0';
            return;
        }
        // The digits are formed one byte each and widened afterwards, so they need a buffer of
        // their own; it belongs to scratch and is used up to the copy below.
        AsciiBuffer scratch;
        char* text = scratch.Prepare(static_cast<quarn_size_t>(characters) + 1);
        BinaryToHexString(in_source, static_cast<quarn_size_t>(characters / 2), text, false);
        // As a local, the room can change in the call without touching the whole length already
        // reported.
        quarn_int32 length = room;
        ConversionUtilities::CopyAsciiToEncoding(text, static_cast<quarn_int32>(characters), io_target, &length,
                                                 in_encoding, true);
    }
}
}
