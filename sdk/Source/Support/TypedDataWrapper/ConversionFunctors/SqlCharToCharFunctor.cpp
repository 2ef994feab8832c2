// Character data into C CHAR and C WCHAR buffers: the unchanged copy, the
// tools transcoder path with its exact measuring of a cut text, the general
// transcoder, and the narrowing of wide text for the parsers. Each cuts as
// TextCut says: whole code units, a wide buffer filled to its last one.
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"

#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace SqlCharToCharDetail
    {
        /// The measured total as a reported length.
        quarn_int32 ToReportedLength(quarn_int64 in_total)
        {
            return (in_total > std::numeric_limits<quarn_int32>::max()) ? SQL_TO_C_LENGTH_TOO_LARGE
                                                                        : static_cast<quarn_int32>(in_total);
        }

        /// The largest count of at most in_count bytes that ends on a
        /// character boundary of the text (in_count is below its length).
        quarn_int32 BackOffToBoundary(const quarn_uint8* in_text, quarn_int32 in_count,
                                      SqlToCDetail::CharBoundary in_boundary)
        {
            using SqlToCDetail::CharBoundary;
            quarn_int32 count = in_count;
            switch (in_boundary)
            {
                case CharBoundary::UTF8:
                case CharBoundary::CESU8:
                {
                    // The byte after the cut continues a sequence: find its lead
                    // (at most three bytes back) and cut before it when the
                    // sequence runs past the cut.
                    quarn_int32 lead = count;
                    while ((lead > 0) && (count - lead < 3) && TextBoundary::IsUtf8Continuation(in_text[lead]))
                    {
                        --lead;
                    }
                    if ((lead < count) && !TextBoundary::IsUtf8Continuation(in_text[lead]) &&
                        (lead + TextBoundary::GetUtf8SequenceLength(in_text[lead]) > count))
                    {
                        count = lead;
                    }
                    // CESU-8 writes a supplementary character as two 3-byte
                    // halves; never keep the first half alone.
                    if ((CharBoundary::CESU8 == in_boundary) && (count >= 3) && (0xED == in_text[count - 3]) &&
                        (0xA0 == (in_text[count - 2] & 0xF0)))
                    {
                        count -= 3;
                    }
                    break;
                }
                case CharBoundary::UTF16_LE:
                case CharBoundary::UTF16_BE:
                    // A wide buffer is cut at its code units (TextCut).
                case CharBoundary::CODE_UNIT:
                    break;
            }
            return count;
        }
    }

    using namespace SqlCharToCharDetail;

    SqlToCDetail::CharBoundary SqlToCDetail::GetCharBoundary(EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF8:
                return CharBoundary::UTF8;
            case ENC_CESU8:
                return CharBoundary::CESU8;
            case ENC_UTF16_LE:
                return CharBoundary::UTF16_LE;
            case ENC_UTF16_BE:
                return CharBoundary::UTF16_BE;
            default:
                return CharBoundary::CODE_UNIT;
        }
    }

    void SqlToCDetail::CopyTextUnchanged(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                                         quarn_int32* io_targetLength, IConversionListener* in_listener,
                                         quarn_int32 in_capacity, quarn_int32 in_width, CharBoundary in_boundary)
    {
        *io_targetLength = in_sourceLength;
        if (nullptr == io_target)
        {
            return;
        }
        quarn_int32 copied = in_sourceLength;
        if (static_cast<quarn_int64>(in_capacity) < static_cast<quarn_int64>(in_sourceLength) + in_width)
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            if (in_capacity < in_width)
            {
                return;
            }
            const quarn_int32 room = static_cast<quarn_int32>(TextCut::GetTextRoom(in_capacity, in_width));
            const quarn_int32 whole = BackOffToBoundary(static_cast<const quarn_uint8*>(in_source), room, in_boundary);
            copied = TextCut::MaySplitCharacter(in_width, whole) ? room : whole;
        }
        quarn_uint8* target = static_cast<quarn_uint8*>(io_target);
        if (0 < copied)
        {
            std::memcpy(target, in_source, static_cast<quarn_size_t>(copied));
        }
        std::memset(target + copied, 0, static_cast<quarn_size_t>(in_width));
    }

    bool SqlToCDetail::DoSiconvConvert(SiconvRoutine in_routine, TextSpan& io_source, void* io_target,
                                       quarn_int32& io_targetLength)
    {
        buf source;
        buf_map_data(&source, const_cast<void*>(io_source.m_data), static_cast<quarn_size_t>(io_source.m_length),
                     static_cast<quarn_size_t>(io_source.m_length));
        buf target;
        buf_map(&target, io_target, static_cast<quarn_size_t>(io_targetLength));
        const int result = in_routine(&source, &target);
        io_targetLength = static_cast<quarn_int32>(target.put);
        const std::pair<const unsigned char*, quarn_size_t> rest = ConversionUtilities::GetRemainingBuffer(source);
        io_source.m_data = rest.first;
        io_source.m_length = static_cast<quarn_int32>(rest.second);
        return SICONV_FULL == result;
    }

    void SqlToCDetail::ConvertWithSiconv(SiconvRoutine in_routine, quarn_int32 in_targetWidth,
                                         const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                                         quarn_int32* io_targetLength, IConversionListener* in_listener)
    {
        TextSpan source{ in_source, in_sourceLength };
        quarn_int64 total = 0;
        if (nullptr != io_target)
        {
            const quarn_int32 capacity = *io_targetLength;
            if (capacity >= in_targetWidth)
            {
                const quarn_int32 room = static_cast<quarn_int32>(TextCut::GetTextRoom(capacity, in_targetWidth));
                quarn_int32 written = room;
                const bool filled = DoSiconvConvert(in_routine, source, io_target, written);
                total = written;
                if (filled && (written < room) && TextCut::MaySplitCharacter(in_targetWidth, written))
                {
                    // The character that did not fit whole gives its first
                    // code units; the routines write whole characters only.
                    quarn_uint8 next[4];
                    quarn_int32 produced = static_cast<quarn_int32>(sizeof(next));
                    DoSiconvConvert(in_routine, source, next, produced);
                    const quarn_int32 taken = std::min(room - written, produced);
                    std::memcpy(static_cast<quarn_uint8*>(io_target) + written, next,
                                static_cast<quarn_size_t>(taken));
                    written += taken;
                    total += produced;
                }
                std::memset(static_cast<quarn_uint8*>(io_target) + written, 0,
                            static_cast<quarn_size_t>(in_targetWidth));
                if (!filled)
                {
                    *io_targetLength = written;
                    return;
                }
            }
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
        }
        // The rest is measured, not guessed: the routines stop only between
        // whole characters, so the sum is the exact converted length.
        quarn_uint8 scratch[32768];
        do
        {
            quarn_int32 produced = static_cast<quarn_int32>(sizeof(scratch));
            DoSiconvConvert(in_routine, source, scratch, produced);
            total += produced;
            if ((0 == produced) && (0 < source.m_length))
            {
                break;
            }
        } while (0 < source.m_length);
        *io_targetLength = ToReportedLength(total);
    }

    void CharToFromWCharCvtFunctor::operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                                               quarn_int32* io_targetLength, IConversionListener* in_listener)
    {
        quarn_int32 written = 0;
        ConversionUtilities::ConvertCharBetweenEncodings(in_source, in_sourceLength, m_sourceEncoding, io_target,
                                                         *io_targetLength, m_targetEncoding, written, io_targetLength,
                                                         true, false, m_converter, in_listener);
    }

    void ConversionUtilities::ConvertCharBetweenEncodings(const void* in_source, quarn_int32 in_sourceLength,
                                                          EncodingType in_sourceEncoding, void* io_target,
                                                          quarn_int32 in_capacity, EncodingType in_targetEncoding,
                                                          quarn_int32& out_written, quarn_int32* out_total,
                                                          bool in_withTerminator, bool in_truncationIsError,
                                                          AutoPtr<IWideStreamConverter>& io_cachedConverter,
                                                          IConversionListener* in_listener)
    {
        IWideStreamConverter* converter = io_cachedConverter.Get();
        if ((nullptr != converter) && converter->IsConverterFor(in_sourceEncoding, in_targetEncoding))
        {
            converter->Reset();
        }
        else
        {
            io_cachedConverter = Platform::GetPlatform()->GetStreamConverterFactory()->CreateStreamConverter(
                in_sourceEncoding, in_targetEncoding, in_withTerminator);
            converter = io_cachedConverter.Get();
        }
        converter->SetSource(in_source, in_sourceLength);
        quarn_int64 total = 0;
        out_written = 0;
        if (nullptr != io_target)
        {
            converter->SetTarget(io_target, (in_capacity < 0) ? 0 : in_capacity);
            const quarn_int32 written = converter->Convert(true);
            out_written = (written < 0) ? 0 : written;
            if (converter->HasDataToConvert())
            {
                if (in_truncationIsError)
                {
                    in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
                    return;
                }
                in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            }
            total = out_written;
        }
        if ((nullptr != out_total) && converter->HasDataToConvert())
        {
            // Each measuring area counts the bytes the converter put into it,
            // which may be fewer than the area when a character did not fit.
            quarn_uint8 scratch[1024];
            for (;;)
            {
                converter->SetTarget(scratch, static_cast<quarn_int32>(sizeof(scratch)));
                const quarn_int32 produced = converter->Convert(false);
                if (produced <= 0)
                {
                    break;
                }
                total += produced;
            }
            const quarn_int32 last = converter->Convert(true);
            total += (last < 0) ? 0 : last;
        }
        if (nullptr != out_total)
        {
            *out_total = ToReportedLength(total);
        }
    }

    char* AsciiBuffer::Prepare(quarn_size_t in_size)
    {
        if (in_size <= INLINE_SIZE)
        {
            m_text = m_inline;
        }
        else
        {
            m_heap.Reset(new char[in_size]);
            m_text = m_heap.Get();
        }
        m_length = 0;
        return m_text;
    }

    bool ConversionUtilities::ConvertToAsciiBuffer(const void* in_source, quarn_int32 in_sourceLength,
                                                   EncodingType in_sourceEncoding, AsciiBuffer& out_text)
    {
        const quarn_int32 length = (in_sourceLength < 0) ? 0 : in_sourceLength;
        const quarn_int32 count = length / EncodingInfo::GetNumBytesInCodeUnit(in_sourceEncoding);
        char* text = out_text.Prepare(static_cast<quarn_size_t>(count) + 1);
        if (!Platform::GetPlatform()->GetWStringConverter()->ConvertToASCIIString(in_source, length,
                                                                                   in_sourceEncoding, text, count + 1))
        {
            return false;
        }
        out_text.SetLength(count);
        return true;
    }
}
}
