// Text into GUID and GUID into text.
#include "Support/TypedDataWrapper/Conversions/GuidCvt.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace Quarn
{
namespace Support
{
    // Parses GUID text into a TDWGuid and prints one back as narrow or wide text.
    // ApplicationTextToGuid settles NULL and the length of application data, then hands over to
    // TextToGuid, which brings wide text down to ASCII before the one parser sees it.
    // WriteGuidText goes the other way, from a fixed-size text on the stack into the target.
    AutoPtr<ConversionResult> SqlToSqlDetail::TextToGuid(const void* in_text, quarn_int32 in_length,
                                                                 bool in_wide, EncodingType in_encoding,
                                                                 bool in_invalidIsError, SqlData& io_target)
    {
        QUARN_ASSERT(TDW_SQL_GUID == io_target.GetMetadata()->GetTDWType());
        io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWGuid)));
        const char* text = static_cast<const char*>(in_text);
        // A negative length is treated as empty text, so the parser is not handed a negative
        // count.
        quarn_int32 length = (in_length < 0) ? 0 : in_length;
        AsciiBuffer narrow;
        if (in_wide)
        {
            // A GUID is written in ASCII characters, so text that cannot be narrowed cannot be
            // one. This failure is reported as an invalid cast whatever in_invalidIsError says.
            if (!ConversionUtilities::ConvertToAsciiBuffer(in_text, length, in_encoding, narrow))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            // text now points into narrow, which therefore has to live until parsing is done.
            text = narrow.GetText();
            length = narrow.GetLength();
        }
        ConversionResultHolder holder;
        TDWGuid& guid = *static_cast<TDWGuid*>(io_target.GetBuffer());
        if (ConversionUtilities::ConvertCharToGuid((nullptr != text) ? text : "", length, guid, &holder))
        {
            return nullptr;
        }
        // With the flag set, a failed parse gives one fixed error; without it the caller gets the
        // result the parser left in the holder.
        return in_invalidIsError ? ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY() : holder.TakeResult();
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::ApplicationTextToGuid(SqlCData& in_source, SqlData& io_target,
                                                                            bool in_wide)
    {
        QUARN_ASSERT(in_source.GetMetadata());
        QUARN_ASSERT(io_target.GetMetadata());
        if (in_source.IsNull())
        {
            io_target.SetNull(true);
            return nullptr;
        }
        // Clears a NULL mark that an earlier row may have left on the same target.
        io_target.SetNull(false);
        const quarn_signed_native length = in_source.GetDataLength();
        // Clamped before narrowing to 32 bits: a length of 5,000,000,000 becomes 2,147,483,647,
        // where a bare cast would typically give 705,032,704. Negative lengths count as zero.
        const quarn_int32 bytes = (length < 0) ? 0 : ((length > 0x7FFFFFFF) ? 0x7FFFFFFF : static_cast<quarn_int32>(length));
        // A null data pointer is acceptable only together with a length of zero.
        QUARN_ASSERT((0 == bytes) || in_source.GetDataPointer());
        return TextToGuid(in_source.GetDataPointer() ? in_source.GetBufferAtOffset() : nullptr, bytes, in_wide,
                          quarn_wstring::GetDriverManagerEncoding(), true, io_target);
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::WriteGuidText(SqlData& in_source, SqlData& io_target,
                                                                    bool in_wide)
    {
        constexpr quarn_int32 textLength = static_cast<quarn_int32>(TDWGuid::TEXT_LENGTH);
        char text[TDWGuid::TEXT_LENGTH + 1];
        static_cast<const TDWGuid*>(in_source.GetBuffer())->ToCharArray(text, false);
        if (in_wide)
        {
            // A true return is the failure case here.
            if (ConversionUtilities::ToUnicodeString(text, textLength, io_target, false))
            {
                return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_NOT_APPLICABLE);
            }
            return nullptr;
        }
        io_target.SetLength(static_cast<quarn_uint32>(textLength));
        io_target.SetConvertedLength(textLength);
        // SetLength may grant less than was asked, so the length is read back before copying;
        // memcpy would otherwise write past the buffer. The converted length already holds the
        // full size at this point.
        if (io_target.GetLength() < static_cast<quarn_uint32>(textLength))
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_NOT_APPLICABLE);
        }
        std::memcpy(io_target.GetBuffer(), text, static_cast<quarn_size_t>(textLength));
        return nullptr;
    }
}
}
