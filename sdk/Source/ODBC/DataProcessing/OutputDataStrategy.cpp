// The part-wise delivery every output strategy shares: restarting, the
// lengths and indicator, a NULL, the chunks read from the source and their
// size, and the factory of the copy strategies.
#include "ODBC/DataProcessing/OutputDataStrategy.h"

#include <limits>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/OutputDataAdaptor.h"
#include "ODBC/DataProcessing/OutputDataCopyStrategy.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace ODBC
{
    OutputDataStrategy::OutputDataStrategy(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                           OutputDataAdaptor* in_adaptor, quarn_int16 in_cType, bool in_readAhead)
        : m_connection(in_connection),
          m_diagManager(in_diagManager),
          m_adaptor(in_adaptor),
          m_cType(in_cType),
          m_readAhead(in_readAhead)
    {
        QUARN_ASSERT(in_connection);
        QUARN_ASSERT(in_diagManager);
        QUARN_ASSERT(in_adaptor);
    }

    OutputDataStrategy::~OutputDataStrategy() = default;

    void OutputDataStrategy::Restart()
    {
        m_sourceOffset = 0;
        m_dataRemaining = true;
        if (m_resettable)
        {
            Reset();
        }
        m_adaptor->Restart();
    }

    SQLLEN OutputDataStrategy::AddLengths(SQLLEN in_first, SQLLEN in_second)
    {
        constexpr SQLLEN largest = std::numeric_limits<quarn_int32>::max();
        if ((SQL_NO_TOTAL == in_first) || (SQL_NO_TOTAL == in_second) || (in_first < 0) || (in_second < 0) ||
            (in_first > largest - in_second))
        {
            return SQL_NO_TOTAL;
        }
        return in_first + in_second;
    }

    OutputDataResult OutputDataStrategy::DeliverNull(SQLLEN* io_length, SQLLEN* io_indicator)
    {
        m_target->SetNull(true);
        m_dataRemaining = false;
        if (nullptr == io_indicator)
        {
            return OUTPUT_DATA_NULL_WITHOUT_INDICATOR;
        }
        if ((nullptr != io_length) && (io_length != io_indicator))
        {
            // A NULL's length beside a separate indicator is 0.
            StoreLength(io_length, 0);
        }
        StoreLength(io_indicator, SQL_NULL_DATA);
        return OUTPUT_DATA_COMPLETE;
    }

    Support::SqlData* OutputDataStrategy::GetChunk(quarn_uint64 in_offset, quarn_int32 in_maxSize)
    {
        Support::SqlData* chunk = m_adaptor->GetData(in_offset, in_maxSize);
        if (chunk->IsNull() && (0 != in_offset))
        {
            QUARN_LOG_ERROR(m_connection->GetLog(), "Quarn::ODBC", "OutputDataStrategy", "GetChunk",
                            "DSII returned NULL data _after_ initial retrieval.");
            QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
        }
        return chunk;
    }

    quarn_int32 OutputDataStrategy::GetChunkSize()
    {
        const quarn_int32 size = DSI::DSIDriverSingleton::GetMaxRetrieveDataChunkSize();
        // A chunk size of 0 would never move; the driver's default is used instead.
        return (size > 0) ? size : 65532;
    }

    quarn_int32 OutputDataStrategy::GetReadAheadBudget()
    {
        return DSI::DSIDriverSingleton::GetMaxRetrieveDataForLength();
    }

    OutputDataStrategy* CreateNewOutputDataCopyStrategy(DSI::IConnection* in_connection,
                                                        DiagManager* in_diagManager, OutputDataAdaptor* in_adaptor,
                                                        quarn_int16 in_cType, bool in_readAhead)
    {
        if (SQL_C_WCHAR == in_cType)
        {
            switch (Support::quarn_wstring::GetDriverManagerEncoding())
            {
                case Support::ENC_UTF16_LE:
                case Support::ENC_UTF16_BE:
                    return new OutputDataCopyStrategy<2>(in_connection, in_diagManager, in_adaptor, in_cType,
                                                         in_readAhead);
                case Support::ENC_UTF32_LE:
                case Support::ENC_UTF32_BE:
                    return new OutputDataCopyStrategy<4>(in_connection, in_diagManager, in_adaptor, in_cType,
                                                         in_readAhead);
                default:
                    break;
            }
        }
        return new OutputDataCopyStrategy<1>(in_connection, in_diagManager, in_adaptor, in_cType, in_readAhead);
    }
}
}
