// The copy of character data whose encoding the buffer shares, written once
// as a template over the target's code-unit width.
#include "ODBC/DataProcessing/OutputDataCopyStrategy.h"

#include <algorithm>
#include <cstring>

#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/OutputDataAdaptor.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace ODBC
{
    namespace CopyStrategyDetail
    {
        // A chunk is at least this long, so that tiny buffers do not turn
        // into one data store call per byte.
        constexpr quarn_uint32 MIN_CHUNK = 16;
    }

    template <quarn_uint32 N>
    OutputDataResult OutputDataCopyStrategy<N>::Convert(SQLLEN* io_length, SQLLEN* io_indicator)
    {
        QUARN_ASSERT(m_target);
        m_target->SetNull(false);
        quarn_uint8* destination = static_cast<quarn_uint8*>(m_target->GetBufferAtOffset());
        const quarn_int64 octetLength = static_cast<quarn_int64>(m_target->GetMetadata()->GetOctetLength());
        const quarn_uint32 capacity =
            static_cast<quarn_uint32>(std::min<quarn_int64>(octetLength, 0x7FFFFFFF)) / N * N;

        if (capacity > N)
        {
            quarn_uint32 available = capacity - N;
            quarn_uint32 copied = 0;
            if (0 != m_pending)
            {
                const quarn_uint32 take = std::min(available, m_pending);
                const quarn_uint8* source = static_cast<const quarn_uint8*>(m_lastChunk->GetBuffer()) +
                                            (m_lastChunk->GetLength() - m_pending);
                std::memcpy(destination, source, take);
                available -= take;
                m_pending -= take;
                copied += take;
                m_dataRemaining = m_sourceHasMore || (0 != m_pending);
            }
            while ((0 < available) && m_sourceHasMore)
            {
                const quarn_uint32 asked = std::max(available, CopyStrategyDetail::MIN_CHUNK);
                Support::SqlData* chunk = GetChunk(static_cast<quarn_uint64>(m_sourceOffset),
                                                   static_cast<quarn_int32>(asked));
                if (chunk->IsNull())
                {
                    m_sourceHasMore = false;
                    return DeliverNull(io_length, io_indicator);
                }
                m_lastChunk = chunk;
                const quarn_uint32 length = chunk->GetLength();
                if (length > asked)
                {
                    QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
                }
                m_sourceOffset += static_cast<quarn_int32>(length);
                m_sourceHasMore = m_adaptor->DataRemaining();
                if (m_sourceHasMore && (0 == length))
                {
                    // A data store that keeps claiming more data without handing
                    // any over would keep this loop going for ever.
                    QUARN_LOG_ERROR(m_connection->GetLog(), "Quarn::ODBC", "OutputDataCopyStrategy", "Convert",
                                    "DSII returned no data, and claimed there was more. MaxSize=%u",
                                    static_cast<unsigned>(asked));
                    QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
                }
                quarn_uint32 take = length;
                if (length > available)
                {
                    m_pending = length - available;
                    take = available;
                }
                m_dataRemaining = m_sourceHasMore || (0 != m_pending);
                std::memcpy(destination + copied, chunk->GetBuffer(), take);
                copied += take;
                available -= take;
            }
            std::memset(destination + copied, 0, N);
            SetLengthAndIndicatorPointers(io_length, io_indicator, copied);
            return m_dataRemaining ? OUTPUT_DATA_TRUNCATED : OUTPUT_DATA_COMPLETE;
        }

        // No room for a code unit besides the terminator: only find out
        // whether there is anything and how long it is.
        if (0 == m_sourceOffset)
        {
            Support::SqlData* chunk = GetChunk(0, static_cast<quarn_int32>(N));
            m_sourceHasMore = m_adaptor->DataRemaining();
            if (chunk->IsNull())
            {
                m_sourceHasMore = false;
                return DeliverNull(io_length, io_indicator);
            }
            m_lastChunk = chunk;
            if (0 != chunk->GetLength())
            {
                m_pending = chunk->GetLength();
                m_sourceOffset = static_cast<quarn_int32>(m_pending);
            }
        }
        m_dataRemaining = (0 != m_pending) || m_sourceHasMore;
        if ((capacity == N) && (nullptr != destination))
        {
            std::memset(destination, 0, N);
        }
        SetLengthAndIndicatorPointers(io_length, io_indicator, 0);
        return m_dataRemaining ? OUTPUT_DATA_TRUNCATED : OUTPUT_DATA_COMPLETE;
    }

    template <quarn_uint32 N>
    void OutputDataCopyStrategy<N>::SetLengthAndIndicatorPointers(SQLLEN* io_length, SQLLEN* io_indicator,
                                                                 quarn_uint32 in_copied)
    {
        if (nullptr != io_indicator)
        {
            StoreLength(io_indicator, 0);
        }
        if (nullptr == io_length)
        {
            return;
        }
        SQLLEN length = static_cast<SQLLEN>(in_copied);
        if (m_dataRemaining)
        {
            length = AddLengths(length, static_cast<SQLLEN>(m_pending));
            if (SQL_NO_TOTAL != length)
            {
                const quarn_int64 remaining = m_adaptor->GetRemainingLength();
                if (remaining >= 0)
                {
                    length = AddLengths(length, static_cast<SQLLEN>(remaining));
                }
                else if (!m_readAhead)
                {
                    length = SQL_NO_TOTAL;
                }
                else
                {
                    // Read on within a budget to learn the whole length.  An
                    // empty chunk that still claims more, or a budget used
                    // up, leaves the length unknown.
                    quarn_int32 budget = GetReadAheadBudget();
                    bool known = false;
                    while ((0 < budget) && (SQL_NO_TOTAL != length))
                    {
                        const quarn_int32 asked = std::min(GetChunkSize(), budget);
                        Support::SqlData* chunk = GetChunk(static_cast<quarn_uint64>(m_sourceOffset), asked);
                        if (chunk->IsNull() || (chunk->GetLength() > static_cast<quarn_uint32>(asked)))
                        {
                            QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
                        }
                        const quarn_int32 chunkLength = static_cast<quarn_int32>(chunk->GetLength());
                        m_sourceOffset += chunkLength;
                        length = AddLengths(length, chunkLength);
                        const quarn_int64 rest = m_adaptor->GetRemainingLength();
                        if (rest >= 0)
                        {
                            length = AddLengths(length, static_cast<SQLLEN>(rest));
                            known = true;
                            break;
                        }
                        if (0 == chunkLength)
                        {
                            break;
                        }
                        budget -= chunkLength;
                    }
                    // What was read ahead is gone from the pending bytes.
                    m_pending = 0;
                    if (!known)
                    {
                        length = SQL_NO_TOTAL;
                    }
                }
            }
        }
        StoreLength(io_length, length);
    }

    template class OutputDataCopyStrategy<1>;
    template class OutputDataCopyStrategy<2>;
    template class OutputDataCopyStrategy<4>;
}
}
