// SiconvStreamConverter: a stream converter over one transcoder kernel.
//
// The kernel runs strict, and final only when the caller flushes. A source
// character cut at the end of a source buffer waits in m_unconvertedBuff and
// is completed from the next source; the bytes of a character that do not
// fit the end of a target wait in m_convertedBuff. Without NUL a target is
// filled to its last byte; with NUL the cut follows TextCut.
#include "Support/PlatformAbstraction/ICU/SiconvStreamConverter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/QuarnAssert.h"

#include "TAbort.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quarn
{
namespace Support
{
namespace siconv_stream_detail
{
    // The first unread bytes as upper-case hexadecimal: two digits, or four
    // when more than one byte is unread.
    std::string HexOfFirstBytes(const buf* in_buffer)
    {
        const quarn_size_t length = buf_len(in_buffer);
        char text[8] = {};
        if (length > 1)
        {
            std::snprintf(text, sizeof(text), "%02X%02X", in_buffer->data[in_buffer->get], in_buffer->data[in_buffer->get + 1]);
        }
        else if (1 == length)
        {
            std::snprintf(text, sizeof(text), "%02X", in_buffer->data[in_buffer->get]);
        }
        return text;
    }

    void Empty(buf* io_buffer)
    {
        io_buffer->get = 0;
        io_buffer->put = 0;
    }
}

    namespace ssd = siconv_stream_detail;

    SiconvStreamConverter::SiconvStreamConverter(
        EncodingType in_sourceEnc,
        EncodingType in_targetEnc,
        bool in_addNul,
        siconv_kernel in_siconvConv)
        : AbstractWideStreamConverter(in_sourceEnc, in_targetEnc, in_addNul), m_siconvConv(in_siconvConv)
    {
        QUARN_ASSERT(m_siconvConv);
        buf_map(&m_unconvertedBuff, m_unconvertedBytes, sizeof(m_unconvertedBytes));
        buf_map(&m_convertedBuff, m_convertedBytes, sizeof(m_convertedBytes));
    }

    int SiconvStreamConverter::RunKernel(buf* io_source, buf* io_target, bool in_holdsTheRest)
    {
        // The input ends here only when the record holds all that is left of
        // the last source: a character cut by the end of the record is not
        // cut in the text.
        const bool isFinal = m_flush && in_holdsTheRest;
        const int result = m_siconvConv(io_source, io_target, SICONV_STRICT | (isFinal ? SICONV_FINAL : 0));
        if (SICONV_INVALID == result)
        {
            ThrowBadInput(io_source);
        }
        return result;
    }

    void SiconvStreamConverter::ThrowBadInput(const buf* in_source) const
    {
        QUARN_THROW(ErrorException(
            DIAG_GENERAL_ERROR,
            LocalizableDiagnosticBuilder(SUPPORT_ERROR, u"ICUBadInputErr", 2)
                .AddParameter(ICUUtils::GetEncoding(m_sourceEnc))
                .AddParameter(ssd::HexOfFirstBytes(in_source).c_str())
                .Build()));
    }

    bool SiconvStreamConverter::SourceIntoTarget(buf* io_target)
    {
        const quarn_size_t remaining = static_cast<quarn_size_t>(GetSourceRemaining());
        buf source;
        buf_map_data(&source, const_cast<quarn_uint8*>(m_sourcePtr), remaining, remaining);

        if (buf_len(&m_unconvertedBuff) > 0)
        {
            buf_pack(&m_unconvertedBuff);
            const quarn_size_t held = buf_len(&m_unconvertedBuff);
            const quarn_size_t taken = std::min(buf_left(&m_unconvertedBuff), remaining);
            std::memcpy(m_unconvertedBuff.data + m_unconvertedBuff.put, source.data + source.get, taken);
            buf_gain(&m_unconvertedBuff, taken);
            const int result = RunKernel(&m_unconvertedBuff, io_target, taken == remaining);
            const quarn_size_t consumed = m_unconvertedBuff.get;
            if ((SICONV_INCOMPLETE == result) && (taken == remaining))
            {
                // Still a cut character: it keeps every byte of this source.
                buf_lose(&source, taken);
                TASSERT(!buf_len(&source));
                m_sourcePtr = source.data + source.get;
                m_finishedSource = true;
                if (m_flush)
                {
                    return SubstituteCutCharacter(io_target);
                }
                return false;
            }
            const quarn_size_t fromSource = (consumed > held) ? (consumed - held) : 0;
            buf_lose(&source, fromSource);
            if (SICONV_FULL == result)
            {
                // The appended bytes not consumed stay in the source only.
                m_unconvertedBuff.put -= taken - fromSource;
                if (0 == buf_len(&m_unconvertedBuff))
                {
                    ssd::Empty(&m_unconvertedBuff);
                }
                m_sourcePtr = source.data + source.get;
                m_finishedSource = (0 == buf_len(&source));
                return true;
            }
            TASSERT(consumed >= held);
            ssd::Empty(&m_unconvertedBuff);
        }

        if (0 == buf_len(&source))
        {
            m_sourcePtr = source.data + source.get;
            m_finishedSource = true;
            return false;
        }

        const int result = RunKernel(&source, io_target, true);
        if (SICONV_INCOMPLETE == result)
        {
            const quarn_size_t srcLeft = buf_len(&source);
            buf_pack(&m_unconvertedBuff);
            TASSERT(srcLeft < buf_left(&m_unconvertedBuff));
            std::memcpy(m_unconvertedBuff.data + m_unconvertedBuff.put, source.data + source.get, srcLeft);
            buf_gain(&m_unconvertedBuff, srcLeft);
            buf_lose(&source, srcLeft);
        }
        m_sourcePtr = source.data + source.get;
        if (0 == buf_len(&source))
        {
            m_finishedSource = true;
            if ((SICONV_INCOMPLETE == result) && m_flush)
            {
                return SubstituteCutCharacter(io_target);
            }
            return false;
        }
        return true;
    }

    bool SiconvStreamConverter::SubstituteCutCharacter(buf* io_target)
    {
        // Only UTF-16 input can still be cut when the input is final: an odd
        // last byte. It stands for one ill-formed character, which becomes
        // U+FFFD like any other; leaving it held would keep the converter
        // asking for more input for ever.
        ssd::Empty(&m_unconvertedBuff);
        const bool bigEndian = (ENC_UTF16_BE == m_sourceEnc);
        m_unconvertedBytes[0] = bigEndian ? 0xFF : 0xFD;
        m_unconvertedBytes[1] = bigEndian ? 0xFD : 0xFF;
        buf_gain(&m_unconvertedBuff, 2);
        const int result = RunKernel(&m_unconvertedBuff, io_target, true);
        if (SICONV_FULL == result)
        {
            return true;
        }
        ssd::Empty(&m_unconvertedBuff);
        return false;
    }

    bool SiconvStreamConverter::SourceIntoTargetUpTo(quarn_uint8* in_limit)
    {
        buf target;
        buf_map(&target, m_targetPtr, static_cast<quarn_size_t>(in_limit - m_targetPtr));
        const bool remains = SourceIntoTarget(&target);
        m_targetPtr += target.put;
        m_bytesWritten += static_cast<quarn_int32>(target.put);
        m_targetFull = remains || (0 == buf_left(&target));
        return remains;
    }

    bool SiconvStreamConverter::ConvertWithPartials(quarn_uint8* in_targetEndPtr, bool in_beforeNul)
    {
        TASSERT(in_targetEndPtr >= m_targetPtr);
        const quarn_size_t fromConverted =
            std::min(buf_len(&m_convertedBuff), static_cast<quarn_size_t>(in_targetEndPtr - m_targetPtr));
        if (fromConverted > 0)
        {
            std::memcpy(m_targetPtr, m_convertedBuff.data + m_convertedBuff.get, fromConverted);
            buf_lose(&m_convertedBuff, fromConverted);
            m_targetPtr += fromConverted;
            m_bytesWritten += static_cast<quarn_int32>(fromConverted);
        }
        m_outputPending = buf_len(&m_convertedBuff) > 0;
        m_targetFull = (m_targetPtr == in_targetEndPtr);
        if (m_targetFull)
        {
            return m_outputPending;
        }
        if (!SourceIntoTargetUpTo(in_targetEndPtr))
        {
            return false;
        }
        if ((m_targetPtr == in_targetEndPtr) || (in_beforeNul && !MaySplitCharacter()))
        {
            m_targetFull = true;
            return true;
        }
        const quarn_size_t targetRemaining = static_cast<quarn_size_t>(in_targetEndPtr - m_targetPtr);
        TASSERT(targetRemaining < m_maxBytesInTargetCodePoint);
        ssd::Empty(&m_convertedBuff);
        SourceIntoTarget(&m_convertedBuff);
        TASSERT(buf_len(&m_convertedBuff) > targetRemaining);
        std::memcpy(m_targetPtr, m_convertedBuff.data, targetRemaining);
        buf_lose(&m_convertedBuff, targetRemaining);
        m_targetPtr += targetRemaining;
        m_bytesWritten += static_cast<quarn_int32>(targetRemaining);
        m_targetFull = true;
        m_outputPending = true;
        return true;
    }

    void SiconvStreamConverter::DoConvert()
    {
        quarn_uint8* const end = m_targetStart + m_targetLength;
        if (ConvertWithPartials(end, false))
        {
            m_targetFull = true;
            m_outputPending = true;
        }
        else
        {
            m_outputPending = false;
            m_targetFull = (m_targetPtr == end);
        }
    }

    void SiconvStreamConverter::DoConvertWithNul()
    {
        if (GetTargetSpace() < m_targetCodeUnitSize)
        {
            m_targetFull = true;
            m_outputPending = true;
            return;
        }
        if (ConvertWithPartials(GetTextLimit(), true))
        {
            m_targetFull = true;
        }
        else
        {
            m_outputPending = false;
        }
        WriteNul();
    }

    bool SiconvStreamConverter::HasPendingSource()
    {
        return buf_len(&m_unconvertedBuff) > 0;
    }

    void SiconvStreamConverter::Reset()
    {
        AbstractWideStreamConverter::Reset();
        ssd::Empty(&m_unconvertedBuff);
        ssd::Empty(&m_convertedBuff);
        m_finishedSource = true;
    }
}
}
