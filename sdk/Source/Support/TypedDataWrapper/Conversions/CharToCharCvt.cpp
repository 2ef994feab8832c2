// The character copy and re-encoding converters.
#include "Support/TypedDataWrapper/Conversions/CharToCharCvt.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

namespace Quarn
{
namespace Support
{
    // Moves character data between SqlData values, either as raw bytes when no re-encoding is
    // wanted or through a stream converter when the encodings differ. VarLenCopyCvt copies what
    // fits and keeps the full source length as the converted length. Reencode reserves the worst
    // case, converts once and then trims the target to the bytes written.
    AutoPtr<ConversionResult> VarLenCopyCvt::ConvertValue(SqlData& in_source, SqlData& io_target)
    {
        const quarn_uint32 length = in_source.GetLength();
        io_target.SetLength(length);
        io_target.SetConvertedLength(static_cast<quarn_int32>(length));
        // An empty source skips the copy, so memcpy is not handed a buffer that may be null.
        if (0 != length)
        {
            const quarn_uint32 room = io_target.GetLength();
            std::memcpy(io_target.GetBuffer(), in_source.GetBuffer(), (room < length) ? room : length);
        }
        return nullptr;
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::Reencode(SqlData& in_source, SqlData& io_target,
                                                               AutoPtr<IWideStreamConverter>& io_converter)
    {
        const EncodingType sourceEncoding = in_source.GetMetadata()->GetEncoding();
        const EncodingType targetEncoding = io_target.GetMetadata()->GetEncoding();
        // The caller owns the converter and passes it again for the next value; it is rebuilt only
        // when the pair of encodings changes.
        if (io_converter.IsNull() || !io_converter->IsConverterFor(sourceEncoding, targetEncoding))
        {
            io_converter = Platform::GetPlatform()->GetStreamConverterFactory()->CreateStrictStreamConverter(
                sourceEncoding, targetEncoding, false);
        }
        // Sized once for the worst case, so one pass writes the final text.
        const quarn_uint64 units = in_source.GetLength() / EncodingInfo::GetNumBytesInCodeUnit(sourceEncoding);
        // A code point takes at least one source unit, so the unit count bounds the code points.
        // Ten UTF-8 bytes into UTF-16 reserve 10 * 2 * 2 = 40 bytes.
        const quarn_uint64 worst = units * EncodingInfo::GetNumBytesInCodeUnit(targetEncoding) *
                                   EncodingInfo::GetMaxCodeUnitsPerCodePoint(targetEncoding);
        constexpr quarn_uint64 largest = 0x7FFFFFFFu;
        // Capped because the lengths are passed on as signed 32-bit values.
        io_target.SetLength(static_cast<quarn_uint32>((worst > largest) ? largest : worst));
        ConversionResultHolder holder;
        quarn_int32 written = 0;
        ConversionUtilities::ConvertCharBetweenEncodings(
            in_source.GetBuffer(), static_cast<quarn_int32>(in_source.GetLength()), sourceEncoding,
            (0 == io_target.GetLength()) ? nullptr : io_target.GetBuffer(),
            static_cast<quarn_int32>(io_target.GetLength()), targetEncoding, written, nullptr, false, false,
            io_converter, &holder);
        io_target.SetLength(static_cast<quarn_uint32>(written));
        io_target.SetConvertedLength(written);
        return holder.TakeResult();
    }
}
}
