// The binary and hexadecimal parts: each part of the value converted into
// the buffer's room, with the length of what remains counted for the
// application.
#include "ODBC/DataProcessing/OutputDataAnsiBinaryStrategy.h"

#include <algorithm>
#include <cstring>

#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/OutputDataAdaptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace ODBC
{
    namespace BinaryStrategyDetail
    {
        // Bytes per code unit of the driver-manager encoding.
        quarn_uint32 WideUnitWidth()
        {
            switch (Support::quarn_wstring::GetDriverManagerEncoding())
            {
                case Support::ENC_UTF16_LE:
                case Support::ENC_UTF16_BE:
                    return 2;
                case Support::ENC_UTF32_LE:
                case Support::ENC_UTF32_BE:
                    return 4;
                default:
                    return 1;
            }
        }

        // One hexadecimal digit as a code unit of in_unit bytes: a character
        // target takes the digit as it is, a wide one in the byte order of
        // the driver-manager encoding.
        void PutDigit(char* out_at, char in_digit, quarn_uint32 in_unit)
        {
            std::memset(out_at, 0, in_unit);
            const Support::EncodingType encoding = Support::quarn_wstring::GetDriverManagerEncoding();
            const bool bigEndian = (Support::ENC_UTF16_BE == encoding) || (Support::ENC_UTF32_BE == encoding);
            out_at[bigEndian ? (in_unit - 1) : 0] = in_digit;
        }

        constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    }

    OutputDataAnsiBinaryStrategy::OutputDataAnsiBinaryStrategy(DSI::IConnection* in_connection,
                                                               DiagManager* in_diagManager,
                                                               OutputDataAdaptor* in_adaptor, quarn_int16 in_cType,
                                                               bool in_readAhead)
        : OutputDataStrategy(in_connection, in_diagManager, in_adaptor, in_cType, in_readAhead),
          m_privateValue(Support::MakeAutoPtr<Support::SqlCData>(in_connection->GetSqlCTypeMetadataFactory(), in_cType)),
          m_hex(((SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType)) && (nullptr != in_adaptor->GetSourceMetadata()) &&
                in_adaptor->GetSourceMetadata()->IsBinaryType())
    {
    }

    OutputDataAnsiBinaryStrategy::~OutputDataAnsiBinaryStrategy() = default;

    OutputDataResult OutputDataAnsiBinaryStrategy::Convert(SQLLEN* io_length, SQLLEN* io_indicator)
    {
        QUARN_ASSERT(m_target);
        Support::SqlCTypeMetadata* targetMeta = m_target->GetMetadata();
        const quarn_int64 capacity = static_cast<quarn_int64>(targetMeta->GetOctetLength());
        const quarn_uint32 unit = (SQL_C_WCHAR == m_cType) ? BinaryStrategyDetail::WideUnitWidth() : 1;

        // Source bytes this part can show: a character target keeps room
        // for its terminator and shows two digits per byte.
        const quarn_int64 digitRoom = Support::TextCut::GetTextRoom(capacity, unit) / unit;
        quarn_int64 wanted = ((SQL_C_CHAR == m_cType) || (SQL_C_WCHAR == m_cType)) ? digitRoom / 2 : capacity;
        const quarn_uint32 outputPerByte = m_hex ? 2 * unit : 1;

        // Read in parts that further calls continue, hexadecimal text fills
        // every unit but the terminator's, as any character data cut to its
        // buffer does: a byte whose first digit ends one part gives its
        // second digit first in the next.  A value read once is cut between
        // whole bytes.
        const bool splits = m_hex && m_partsContinue;
        char* const start = static_cast<char*>(m_target->GetDataPointer()) + m_target->GetOffset();
        quarn_int64 digits = splits ? digitRoom : 0;
        quarn_int64 delivered = 0;
        if (splits && (0 != m_pendingDigit) && (digits >= 1))
        {
            BinaryStrategyDetail::PutDigit(start, m_pendingDigit, unit);
            m_pendingDigit = 0;
            delivered = unit;
            --digits;
            if (m_pendingDigitIsLast)
            {
                // The value's last digit: nothing is left to read.
                std::memset(start + delivered, 0, unit);
                m_target->SetNull(false);
                m_target->SetConvertedLength(static_cast<quarn_signed_native>(delivered));
                m_dataRemaining = false;
                if (nullptr != io_indicator)
                {
                    StoreLength(io_indicator, 0);
                }
                if (nullptr != io_length)
                {
                    StoreLength(io_length, static_cast<SQLLEN>(delivered));
                }
                return OUTPUT_DATA_COMPLETE;
            }
        }
        if (splits)
        {
            wanted = digits / 2;
        }
        wanted = std::min<quarn_int64>(wanted, 0x7FFFFFFF);

        if (m_privateValue->GetMetadata()->GetCType() != targetMeta->GetCType())
        {
            m_privateValue->Reset(targetMeta->GetCType());
            m_converter.Reset();
        }

        m_target->SetNull(false);
        quarn_int64 fetched = 0;
        const quarn_int32 chunkSize = GetChunkSize();
        do
        {
            const quarn_int32 asked = static_cast<quarn_int32>(std::min<quarn_int64>(wanted - fetched, chunkSize));
            Support::SqlData* chunk = GetChunk(static_cast<quarn_uint64>(m_sourceOffset), asked);
            if (chunk->IsNull())
            {
                return DeliverNull(io_length, io_indicator);
            }
            if (chunk->GetLength() > static_cast<quarn_uint32>(asked))
            {
                QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
            }
            if ((0 == chunk->GetLength()) && m_adaptor->DataRemaining())
            {
                if (0 == asked)
                {
                    break;
                }
                // Nothing handed over while more is claimed would never end.
                QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
            }
            fetched += chunk->GetLength();

            if (m_converter.IsNull() || (m_converterElementSize != capacity))
            {
                Support::SqlCTypeMetadata* privateMeta = m_privateValue->GetMetadata();
                privateMeta->SetOctetLength(static_cast<quarn_uint32>(capacity));
                m_converter = m_connection->GetSqlConverterFactory()->CreateNewSqlToCConverter(
                    chunk, m_privateValue.Get(), m_diagManager);
                m_converterElementSize = capacity;
            }
            m_privateValue->SetNull(false);
            m_privateValue->SetDataPointer(m_target->GetDataPointer());
            m_privateValue->SetOffset(m_target->GetOffset() + static_cast<quarn_signed_native>(delivered));
            m_privateValue->SetDataLength(static_cast<quarn_signed_native>(capacity - delivered));
            m_privateValue->GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(capacity - delivered));
            m_privateValue->SetConvertedLength(0);
            Support::AutoPtr<Support::ConversionResult> result = m_converter->Convert(*chunk, *m_privateValue);

            // What this chunk put into the buffer: never more than the room
            // left, so that the source position stays on the bytes shown.
            quarn_int64 written = m_privateValue->GetConvertedLength();
            const quarn_int64 room = capacity - delivered;
            if ((written < 0) || (written > room))
            {
                written = std::min<quarn_int64>(static_cast<quarn_int64>(chunk->GetLength()) * outputPerByte, room);
            }
            written = written / outputPerByte * outputPerByte;
            delivered += written;
            m_sourceOffset += static_cast<quarn_int32>(written / outputPerByte);
            m_dataRemaining = m_adaptor->DataRemaining() ||
                              (static_cast<quarn_int64>(chunk->GetLength()) > written / outputPerByte);
            if (result && ((Support::CONV_STRING_RIGHT_TRUNCATION == result->GetConversionState()) ||
                           (Support::CONV_STRING_RIGHT_TRUNCATION_ERROR == result->GetConversionState())))
            {
                result->Check(m_diagManager, 0, 0, true);
            }
            if (!m_adaptor->DataRemaining())
            {
                break;
            }
        } while (fetched < wanted);

        // An odd number of digits left: the first digit of the next byte.
        if (splits && (0 != (digits % 2)) && m_dataRemaining && (delivered + 2 * unit <= capacity))
        {
            Support::SqlData* next = GetChunk(static_cast<quarn_uint64>(m_sourceOffset), 1);
            if (!next->IsNull() && (1 == next->GetLength()))
            {
                const unsigned char byte = *static_cast<const unsigned char*>(next->GetBuffer());
                BinaryStrategyDetail::PutDigit(start + delivered, BinaryStrategyDetail::HEX_DIGITS[byte >> 4], unit);
                delivered += unit;
                std::memset(start + delivered, 0, unit);
                m_pendingDigit = BinaryStrategyDetail::HEX_DIGITS[byte & 0x0F];
                m_pendingDigitIsLast = !m_adaptor->DataRemaining();
                ++m_sourceOffset;
                m_dataRemaining = true;
            }
            else if (0 == next->GetLength())
            {
                m_dataRemaining = m_adaptor->DataRemaining();
            }
        }
        if (m_hex && (0 == fetched) && (delivered + unit <= capacity))
        {
            // No byte converted (only a carried digit, or a buffer too small
            // for one byte's two digits): the terminator still goes where it
            // fits, as it does for text.
            std::memset(start + delivered, 0, unit);
        }

        m_target->SetConvertedLength(static_cast<quarn_signed_native>(delivered));
        if (nullptr != io_indicator)
        {
            StoreLength(io_indicator, 0);
        }
        if (nullptr != io_length)
        {
            // A digit carried to the next part counts with the rest.
            const SQLLEN carried = (0 != m_pendingDigit) ? static_cast<SQLLEN>(delivered + unit)
                                                         : static_cast<SQLLEN>(delivered);
            StoreLength(io_length, m_dataRemaining ? LengthOfRest(carried, outputPerByte)
                                                   : static_cast<SQLLEN>(delivered));
        }
        return m_dataRemaining ? OUTPUT_DATA_TRUNCATED : OUTPUT_DATA_COMPLETE;
    }

    SQLLEN OutputDataAnsiBinaryStrategy::LengthOfRest(SQLLEN in_delivered, quarn_uint32 in_outputPerByte)
    {
        quarn_int64 remaining = m_adaptor->GetRemainingLength();
        quarn_int64 counted = 0;
        if (remaining < 0)
        {
            if (!m_readAhead)
            {
                return SQL_NO_TOTAL;
            }
            // Count the rest without moving the delivery position, within a
            // budget; an empty chunk that still claims more stops the count.
            const quarn_int32 budget = GetReadAheadBudget();
            while (remaining < 0)
            {
                if (counted >= budget)
                {
                    return SQL_NO_TOTAL;
                }
                const quarn_int32 asked =
                    static_cast<quarn_int32>(std::min<quarn_int64>(GetChunkSize(), budget - counted));
                Support::SqlData* chunk =
                    GetChunk(static_cast<quarn_uint64>(m_sourceOffset) + static_cast<quarn_uint64>(counted), asked);
                if (chunk->IsNull())
                {
                    QUARN_THROW(ODBCInternalException(u"InvalidSrcData"));
                }
                counted += chunk->GetLength();
                remaining = m_adaptor->GetRemainingLength();
                if ((remaining < 0) && (0 == chunk->GetLength()))
                {
                    return SQL_NO_TOTAL;
                }
            }
        }
        const quarn_int64 restBytes = counted + remaining;
        if (restBytes > (0x7FFFFFFF / static_cast<quarn_int64>(in_outputPerByte)))
        {
            return SQL_NO_TOTAL;
        }
        return AddLengths(in_delivered, static_cast<SQLLEN>(restBytes * in_outputPerByte));
    }
}
}
