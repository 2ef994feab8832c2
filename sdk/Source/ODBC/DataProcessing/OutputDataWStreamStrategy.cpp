// The transcoding delivery: each part converted through the stream
// converter into the buffer's encoding, and the length of what remains.
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/OutputDataAdaptor.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace ODBC
{
    namespace WStreamStrategyDetail
    {
        // The scratch buffer the rest of a value is transcoded into to count it.
        constexpr quarn_int32 SCRATCH_SIZE = 8096;
    }

    OutputDataWStreamStrategy::OutputDataWStreamStrategy(DSI::IConnection* in_connection,
                                                         DiagManager* in_diagManager, OutputDataAdaptor* in_adaptor,
                                                         quarn_int16 in_cType, Support::EncodingType in_targetEncoding,
                                                         bool in_readAhead)
        : OutputDataStrategy(in_connection, in_diagManager, in_adaptor, in_cType, in_readAhead),
          m_chunkSize(GetChunkSize()),
          m_sourceEncoding(in_adaptor->GetSourceMetadata()->GetEncoding()),
          m_targetEncoding(in_targetEncoding)
    {
        const bool terminate = (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
        m_converter = Support::Platform::GetPlatform()->GetStreamConverterFactory()->CreateStreamConverter(
            m_sourceEncoding, m_targetEncoding, terminate);
        QUARN_ASSERT(!m_converter.IsNull());
        // Most text is ASCII: UTF-8 or ASCII of it widens to UTF-16LE unit by unit.
        m_asciiWidens = (SQL_C_WCHAR == in_cType) && (Support::ENC_UTF16_LE == m_targetEncoding) &&
                        ((Support::ENC_UTF8 == m_sourceEncoding) || (Support::ENC_US_ASCII == m_sourceEncoding));
    }

    bool OutputDataWStreamStrategy::DeliverAsciiWhole(const quarn_uint8* in_bytes, quarn_uint32 in_length,
                                                      quarn_int64 in_capacity, SQLLEN* io_length)
    {
        // Without a buffer to write (none given, or a length-only read) the
        // stream answers as it does.
        if ((nullptr == m_target->GetDataPointer()) || !m_target->IsBufferValid() || (nullptr == in_bytes) ||
            (in_capacity < 2 * (static_cast<quarn_int64>(in_length) + 1)))
        {
            return false;
        }
        // Eight bytes at a time: a set top bit anywhere is not ASCII.
        quarn_uint64 high = 0;
        quarn_uint32 i = 0;
        for (; i + 8 <= in_length; i += 8)
        {
            quarn_uint64 word;
            std::memcpy(&word, in_bytes + i, sizeof(word));
            high |= word;
        }
        for (; i < in_length; ++i)
        {
            high |= in_bytes[i];
        }
        if (0 != (high & 0x8080808080808080ULL))
        {
            return false;
        }
        quarn_uint8* out = static_cast<quarn_uint8*>(m_target->GetBufferAtOffset());
        i = 0;
        for (; (std::endian::native == std::endian::little) && (i + 4 <= in_length); i += 4)
        {
            // Four bytes become four little-endian units.
            quarn_uint32 bytes;
            std::memcpy(&bytes, in_bytes + i, sizeof(bytes));
            const quarn_uint64 x = bytes;
            const quarn_uint64 units = (x & 0xFFu) | ((x & 0xFF00u) << 8) | ((x & 0xFF0000u) << 16) |
                                       ((x & 0xFF000000u) << 24);
            std::memcpy(out + 2 * i, &units, sizeof(units));
        }
        for (; i < in_length; ++i)
        {
            out[2 * i] = in_bytes[i];
            out[2 * i + 1] = 0;
        }
        out[2 * in_length] = 0;
        out[2 * in_length + 1] = 0;
        const quarn_int32 written = static_cast<quarn_int32>(2 * in_length);
        m_dataRemaining = false;
        if (nullptr != io_length)
        {
            StoreLength(io_length, written);
        }
        m_target->SetConvertedLength(written);
        return true;
    }

    OutputDataWStreamStrategy::~OutputDataWStreamStrategy() = default;

    void OutputDataWStreamStrategy::Reset()
    {
        m_converter->Reset();
        m_delivered = 0;
        m_wholeLength = SQL_NO_TOTAL;
        m_isWholeLengthCounted = false;
    }

    SQLLEN OutputDataWStreamStrategy::CountWholeValue(const Support::SqlData& in_value) const
    {
        Support::AutoPtr<Support::IWideStreamConverter> counter =
            Support::Platform::GetPlatform()->GetStreamConverterFactory()->CreateStreamConverter(
                m_sourceEncoding, m_targetEncoding, false);
        quarn_uint8 scratch[WStreamStrategyDetail::SCRATCH_SIZE];
        counter->SetSource(in_value.GetBuffer(), static_cast<quarn_int32>(in_value.GetLength()));
        SQLLEN total = 0;
        while (true)
        {
            counter->SetTarget(scratch, WStreamStrategyDetail::SCRATCH_SIZE);
            const quarn_int32 counted = counter->Convert(true);
            total = AddLengths(total, (counted < 0) ? 0 : counted);
            if ((SQL_NO_TOTAL == total) || !counter->HasDataToConvert())
            {
                return total;
            }
        }
    }

    OutputDataResult OutputDataWStreamStrategy::DeliverEmpty(quarn_int64 in_capacity, SQLLEN* io_length)
    {
        // An empty text is whole in any buffer that holds its terminator: the
        // converter, left a room of nothing beside the terminator, would call
        // it cut.
        const quarn_int64 unit = Support::EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding);
        const bool terminate = (SQL_C_CHAR == GetCType()) || (SQL_C_WCHAR == GetCType());
        void* out = m_target->GetBufferAtOffset();
        if (terminate && (nullptr != out) && (in_capacity >= unit))
        {
            std::memset(out, 0, static_cast<size_t>(unit));
        }
        m_dataRemaining = false;
        if (nullptr != io_length)
        {
            StoreLength(io_length, 0);
        }
        m_target->SetConvertedLength(0);
        return (terminate && (in_capacity < unit)) ? OUTPUT_DATA_TRUNCATED : OUTPUT_DATA_COMPLETE;
    }

    OutputDataResult OutputDataWStreamStrategy::Convert(SQLLEN* io_length, SQLLEN* io_indicator)
    {
        QUARN_ASSERT(m_target);
        m_target->SetNull(false);
        const quarn_int64 capacity =
            std::min<quarn_int64>(static_cast<quarn_int64>(m_target->GetMetadata()->GetOctetLength()), 0x7FFFFFFF);
        m_converter->SetTarget(m_target->GetBufferAtOffset(), static_cast<quarn_int32>(capacity));
        if (nullptr != io_indicator)
        {
            StoreLength(io_indicator, 0);
        }
        bool finishing = false;
        while (true)
        {
            if (!m_converter->HasDataToConvert() && !finishing)
            {
                if (m_adaptor->IsRetrieved() && (0 == m_adaptor->GetRemainingLength()))
                {
                    finishing = true;
                    continue;
                }
                Support::SqlData* chunk = GetChunk(static_cast<quarn_uint64>(m_sourceOffset), m_chunkSize);
                if (chunk->IsNull())
                {
                    return DeliverNull(io_length, io_indicator);
                }
                const quarn_uint32 length = chunk->GetLength();
                if ((length > static_cast<quarn_uint32>(m_chunkSize)) || ((0 == length) && m_adaptor->DataRemaining()))
                {
                    // An over-long chunk, or an empty one that claims more,
                    // would overrun or never end.
                    QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
                }
                if ((0 == length) && (0 == m_sourceOffset) && !m_adaptor->DataRemaining())
                {
                    return DeliverEmpty(capacity, io_length);
                }
                // A value that came whole in its first chunk and fits needs
                // no stream: nothing is pending in the converter yet.
                if (m_asciiWidens && (0 == m_sourceOffset) && !m_adaptor->DataRemaining() &&
                    DeliverAsciiWhole(static_cast<const quarn_uint8*>(chunk->GetBuffer()), length, capacity, io_length))
                {
                    return OUTPUT_DATA_COMPLETE;
                }
                m_sourceOffset += static_cast<quarn_int32>(length);
                m_converter->SetSource(chunk->GetBuffer(), static_cast<quarn_int32>(length));
                continue;
            }
            const quarn_int32 written = m_converter->Convert(finishing);
            if (-1 == written)
            {
                continue;
            }
            if (m_adaptor->DataRemaining() || m_converter->HasDataToConvert())
            {
                if (nullptr != io_length)
                {
                    StoreLength(io_length, CalculateLengthToEnd(written));
                }
                m_delivered = AddLengths(m_delivered, written);
                m_dataRemaining = true;
                return OUTPUT_DATA_TRUNCATED;
            }
            if (!finishing && m_converter->HasPendingSource())
            {
                finishing = true;
                continue;
            }
            m_dataRemaining = false;
            if (nullptr != io_length)
            {
                StoreLength(io_length, written);
            }
            m_target->SetConvertedLength(written);
            return OUTPUT_DATA_COMPLETE;
        }
    }

    SQLLEN OutputDataWStreamStrategy::CalculateLengthToEnd(quarn_int32 in_written)
    {
        if (!m_readAhead)
        {
            // Read in parts: when the adaptor holds the whole value, its
            // converted length less what earlier parts delivered. Counting
            // with the delivery's own converter would use up what it holds.
            const Support::SqlData* whole = m_adaptor->GetWholeValue();
            if (nullptr == whole)
            {
                return SQL_NO_TOTAL;
            }
            if (!m_isWholeLengthCounted)
            {
                m_wholeLength = CountWholeValue(*whole);
                m_isWholeLengthCounted = true;
            }
            if ((SQL_NO_TOTAL == m_wholeLength) || (SQL_NO_TOTAL == m_delivered) || (m_wholeLength < m_delivered))
            {
                return SQL_NO_TOTAL;
            }
            return std::max<SQLLEN>(m_wholeLength - m_delivered, in_written);
        }
        const quarn_int32 budget = GetReadAheadBudget();
        if (budget <= 0)
        {
            return in_written;
        }
        quarn_uint8 scratch[WStreamStrategyDetail::SCRATCH_SIZE];
        SQLLEN total = in_written;
        quarn_int32 read = 0;
        m_converter->SetTarget(scratch, WStreamStrategyDetail::SCRATCH_SIZE);
        while (true)
        {
            if (!m_converter->HasDataToConvert())
            {
                if (m_adaptor->IsRetrieved() && (0 == m_adaptor->GetRemainingLength()))
                {
                    break;
                }
                if (read >= budget)
                {
                    // The rest is longer than what may be read to count it.
                    return SQL_NO_TOTAL;
                }
                const quarn_int32 asked = std::min(m_chunkSize, budget - read);
                Support::SqlData* chunk =
                    GetChunk(static_cast<quarn_uint64>(m_sourceOffset) + static_cast<quarn_uint64>(read), asked);
                if (chunk->IsNull() || (chunk->GetLength() > static_cast<quarn_uint32>(asked)))
                {
                    QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
                }
                if ((0 == chunk->GetLength()) && m_adaptor->DataRemaining())
                {
                    return SQL_NO_TOTAL;
                }
                read += static_cast<quarn_int32>(chunk->GetLength());
                m_converter->SetSource(chunk->GetBuffer(), static_cast<quarn_int32>(chunk->GetLength()));
                continue;
            }
            const quarn_int32 counted = m_converter->Convert(false);
            if (-1 == counted)
            {
                continue;
            }
            total = AddLengths(total, counted);
            if (SQL_NO_TOTAL == total)
            {
                return SQL_NO_TOTAL;
            }
            m_converter->SetTarget(scratch, WStreamStrategyDetail::SCRATCH_SIZE);
        }
        // The end of the value: what the converter still holds.
        while (true)
        {
            const quarn_int32 counted = m_converter->Convert(true);
            total = AddLengths(total, (counted < 0) ? 0 : counted);
            if ((SQL_NO_TOTAL == total) || !m_converter->HasDataToConvert())
            {
                return total;
            }
            m_converter->SetTarget(scratch, WStreamStrategyDetail::SCRATCH_SIZE);
        }
    }
}
}
