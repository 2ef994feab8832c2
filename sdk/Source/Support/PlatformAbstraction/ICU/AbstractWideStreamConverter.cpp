// AbstractWideStreamConverter: the source and target bookkeeping and the
// Convert protocol shared by every stream converter.
#include "Support/PlatformAbstraction/ICU/AbstractWideStreamConverter.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"
#include "Support/QuarnAssert.h"

#include <cstdint>
#include <cstring>

namespace Quarn
{
namespace Support
{
namespace abstract_stream_converter_detail
{
    // A checked buffer length: QUARN_NTS measures the text in the encoding.
    quarn_int32 CheckBuffer(const void* in_buffer, quarn_int32 in_length, EncodingType in_encoding)
    {
        // A null buffer is accepted only with a length of 0; a null buffer has no text that
        // QUARN_NTS could measure.
        QUARN_ASSERT(in_buffer || !in_length);
        if (QUARN_NTS == in_length)
        {
            in_length = EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
        }
        QUARN_ASSERT(0 <= in_length);
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(in_buffer);
        // The sum is unsigned, so a length that ran past the end of the address space would wrap
        // round and come out below start.
        QUARN_ASSERT(start + static_cast<std::uintptr_t>(in_length) >= start);
        return in_length;
    }
}

    // A new object counts as finished with its source, so Convert(false) before the first
    // SetSource converts nothing and returns -1. The longest target character is kept in bytes:
    // for UTF-16LE 2 bytes times 2 units gives 4.
    AbstractWideStreamConverter::AbstractWideStreamConverter(
        EncodingType in_sourceEnc,
        EncodingType in_targetEnc,
        bool in_addNul)
        : m_sourceEnc(in_sourceEnc),
          m_targetEnc(in_targetEnc),
          m_addNul(in_addNul),
          m_finishedSource(true),
          m_targetFull(false),
          m_outputPending(false),
          m_sourceStart(nullptr),
          m_sourcePtr(nullptr),
          m_sourceLength(0),
          m_targetStart(nullptr),
          m_targetPtr(nullptr),
          m_targetLength(0),
          m_bytesWritten(0),
          m_targetCodeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(in_targetEnc)),
          m_maxBytesInTargetCodePoint(static_cast<quarn_uint8>(
              m_targetCodeUnitSize * EncodingInfo::GetMaxCodeUnitsPerCodePoint(in_targetEnc))),
          m_flush(false)
    {
    }

    // The length is in bytes. Only the pointer is kept, so the buffer must outlive its conversion.
    // Even an empty source counts as unfinished until DoConvert has marked it done.
    void AbstractWideStreamConverter::SetSource(const void* in_buffer, quarn_int32 in_length)
    {
        m_sourceLength = abstract_stream_converter_detail::CheckBuffer(in_buffer, in_length, m_sourceEnc);
        m_sourceStart = static_cast<const quarn_uint8*>(in_buffer);
        m_sourcePtr = m_sourceStart;
        m_finishedSource = false;
    }

    // The byte count and the full mark start afresh with each target, but m_outputPending stays as
    // it is: output held over from a full target still has to go into the next one.
    void AbstractWideStreamConverter::SetTarget(void* in_buffer, quarn_int32 in_length)
    {
        m_targetLength = abstract_stream_converter_detail::CheckBuffer(in_buffer, in_length, m_targetEnc);
        m_targetStart = static_cast<quarn_uint8*>(in_buffer);
        m_targetPtr = m_targetStart;
        m_bytesWritten = 0;
        m_targetFull = false;
    }

    bool AbstractWideStreamConverter::IsConverterFor(EncodingType in_sourceEnc, EncodingType in_targetEnc) const
    {
        return (in_sourceEnc == m_sourceEnc) && (in_targetEnc == m_targetEnc);
    }

    quarn_int32 AbstractWideStreamConverter::Convert(bool in_flush)
    {
        m_flush = in_flush;
        // A full target is left alone, so calling again without SetTarget returns the same count.
        // A flush goes in even without new source, because the converter may still hold something
        // to write out.
        if (!m_targetFull && (HasDataToConvert() || in_flush))
        {
            if (m_addNul)
            {
                DoConvertWithNul();
            }
            else
            {
                DoConvert();
            }
        }
        // -1 asks for more source: the target has room left and keeps what it holds. DoConvert
        // must therefore consume the whole source unless it fills the target. Otherwise the result
        // is the bytes written since SetTarget.
        if (!m_targetFull && !in_flush)
        {
            QUARN_ASSERT(m_finishedSource);
            return -1;
        }
        return m_bytesWritten;
    }

    bool AbstractWideStreamConverter::HasDataToConvert()
    {
        // m_flush is the value of the latest Convert call, so an incomplete character held from
        // the source counts as data only once that call asked for a flush.
        return !m_finishedSource || m_outputPending || (m_flush && HasPendingSource());
    }

    void AbstractWideStreamConverter::Reset()
    {
        // The buffers, m_targetFull and m_bytesWritten keep their values here; SetSource and
        // SetTarget replace them.
        m_outputPending = false;
        m_finishedSource = true;
    }

    void AbstractWideStreamConverter::WriteNul()
    {
        // Neither m_targetPtr nor m_bytesWritten moves, so the terminator is not counted as text.
        // The caller must have left one code unit of room.
        std::memset(m_targetPtr, 0, m_targetCodeUnitSize);
    }

    quarn_int64 AbstractWideStreamConverter::GetTargetSpace() const
    {
        return static_cast<quarn_int64>(m_targetLength) - (m_targetPtr - m_targetStart);
    }

    quarn_uint8* AbstractWideStreamConverter::GetTextLimit() const
    {
        // Measured from the target's start, so the limit stays put while m_targetPtr advances.
        return m_targetStart + TextCut::GetTextRoom(m_targetLength, m_targetCodeUnitSize);
    }

    bool AbstractWideStreamConverter::MaySplitCharacter() const
    {
        return TextCut::MaySplitCharacter(m_targetCodeUnitSize, m_bytesWritten);
    }

    quarn_int64 AbstractWideStreamConverter::GetSourceRemaining() const
    {
        return static_cast<quarn_int64>(m_sourceLength) - (m_sourcePtr - m_sourceStart);
    }
}
}
