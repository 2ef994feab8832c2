// WideStreamBlitter: the byte copier among the stream converters; with NUL
// it fills the whole code units before the terminator (TextCut).
#include "Support/PlatformAbstraction/ICU/WideStreamBlitter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

#include "buf.h"

namespace Quarn
{
namespace Support
{
namespace stream_blitter_detail
{
    [[noreturn]] void ThrowInvalidBufferPosition()
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"InvalidBuffPos"));
    }
}

    WideStreamBlitter::WideStreamBlitter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_addNul)
        : AbstractWideStreamConverter(in_sourceEnc, in_targetEnc, in_addNul)
    {
    }

    void WideStreamBlitter::CopyStep(quarn_int64 in_space)
    {
        const quarn_int64 remaining = GetSourceRemaining();
        if (remaining < 0)
        {
            stream_blitter_detail::ThrowInvalidBufferPosition();
        }
        quarn_int64 count = remaining;
        if (remaining > in_space)
        {
            count = in_space;
            m_finishedSource = false;
            m_targetFull = true;
            m_outputPending = true;
        }
        else
        {
            m_finishedSource = true;
            m_outputPending = false;
            m_targetFull = (remaining == in_space);
        }
        if (count > 0)
        {
            quarn_memcpy(m_targetPtr, static_cast<quarn_size_t>(GetTargetSpace()), m_sourcePtr,
                         static_cast<quarn_size_t>(count));
        }
        m_sourcePtr += count;
        m_targetPtr += count;
        m_bytesWritten += static_cast<quarn_int32>(count);
    }

    void WideStreamBlitter::DoConvert()
    {
        CopyStep(GetTargetSpace());
    }

    void WideStreamBlitter::DoConvertWithNul()
    {
        const quarn_int64 space = GetTargetSpace();
        if (space < 0)
        {
            stream_blitter_detail::ThrowInvalidBufferPosition();
        }
        if (space < m_targetCodeUnitSize)
        {
            m_targetFull = true;
            m_outputPending = true;
            return;
        }
        // Whole code units only: an odd byte before a wide NUL would shift
        // every unit after it.
        CopyStep(GetTextLimit() - m_targetPtr);
        WriteNul();
    }
}
}
