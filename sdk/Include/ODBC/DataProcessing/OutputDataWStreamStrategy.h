// OutputDataWStreamStrategy: character data transcoded into the encoding of
// the application buffer through a stream converter, which keeps what
// straddles the end of a chunk or of a part (a character is never split).
#pragma once

#include "ODBC/DataProcessing/OutputDataStrategy.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace Support
{
    class IWideStreamConverter;
}

namespace ODBC
{
    class OutputDataWStreamStrategy final : public OutputDataStrategy
    {
    public:
        OutputDataWStreamStrategy(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                  OutputDataAdaptor* in_adaptor, quarn_int16 in_cType,
                                  Support::EncodingType in_targetEncoding, bool in_readAhead);
        ~OutputDataWStreamStrategy() override;

        OutputDataResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) override;
        void Reset() override;

    private:
        // The length of the rest of the value counted from the start of the
        // part just written (in_written bytes), or SQL_NO_TOTAL.
        SQLLEN CalculateLengthToEnd(quarn_int32 in_written);

        // Delivers a whole value of in_length bytes that is plain ASCII
        // straight into a UTF-16LE buffer of in_capacity bytes with room for
        // all of it and its terminator; false (nothing written) otherwise.
        bool DeliverAsciiWhole(const quarn_uint8* in_bytes, quarn_uint32 in_length, quarn_int64 in_capacity,
                               SQLLEN* io_length);
        // An empty value: its terminator where it fits, length 0.
        OutputDataResult DeliverEmpty(quarn_int64 in_capacity, SQLLEN* io_length);

        // The length of the whole value in the buffer's encoding, converted
        // from the adaptor's copy by a converter of its own, or SQL_NO_TOTAL.
        SQLLEN CountWholeValue(const Support::SqlData& in_value) const;

        // Of the value being read in parts: the bytes already delivered, and
        // its whole length once counted (SQL_NO_TOTAL before).
        SQLLEN m_delivered = 0;
        SQLLEN m_wholeLength = SQL_NO_TOTAL;
        bool m_isWholeLengthCounted = false;

        // Whether DeliverAsciiWhole can serve this pair of encodings.
        bool m_asciiWidens = false;

        quarn_int32 m_chunkSize;
        Support::EncodingType m_sourceEncoding;
        Support::EncodingType m_targetEncoding;
        Support::AutoPtr<Support::IWideStreamConverter> m_converter;
    };
}
}
