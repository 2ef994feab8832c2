// OutputDataAnsiBinaryStrategy: binary data into a binary buffer (the stored
// bytes) or into a character buffer (two hexadecimal digits per byte), and
// character data into a binary buffer.  Each part is converted by a per-value
// converter writing into the application buffer at the delivery position,
// and reads no more source bytes than the buffer can show; hexadecimal text
// fills the buffer, a byte's two digits split across two parts when the room
// is odd.
#pragma once

#include "ODBC/DataProcessing/OutputDataStrategy.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class ISqlToCConverter;
}

namespace ODBC
{
    class OutputDataAnsiBinaryStrategy final : public OutputDataStrategy
    {
    public:
        OutputDataAnsiBinaryStrategy(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                     OutputDataAdaptor* in_adaptor, quarn_int16 in_cType, bool in_readAhead);
        ~OutputDataAnsiBinaryStrategy() override;

        OutputDataResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) override;
        void Reset() override
        {
            m_pendingDigit = 0;
            m_pendingDigitIsLast = false;
        }

    private:
        // The length of the whole value from this part on, reading ahead when asked.
        SQLLEN LengthOfRest(SQLLEN in_delivered, quarn_uint32 in_outputPerByte);

        Support::AutoPtr<Support::ISqlToCConverter> m_converter;
        quarn_int64 m_converterElementSize = -1;
        Support::AutoPtr<Support::SqlCData> m_privateValue;
        bool m_hex;
        // The second digit of a byte whose first digit ended the last part
        // (0 for none), and whether that byte was the value's last.
        char m_pendingDigit = 0;
        bool m_pendingDigitIsLast = false;
    };
}
}
