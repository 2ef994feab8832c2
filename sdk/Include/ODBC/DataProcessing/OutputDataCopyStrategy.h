// OutputDataCopyStrategy: character data whose encoding the application
// buffer shares, copied as it is.  N is the code-unit width of the target:
// the terminator is N zero bytes and the buffer is used in whole code units.
// Bytes of a chunk that do not fit stay in the adaptor's value and are the
// first delivered by the next part.
#pragma once

#include "ODBC/DataProcessing/OutputDataStrategy.h"

namespace Quarn
{
namespace ODBC
{
    template <quarn_uint32 N>
    class OutputDataCopyStrategy final : public OutputDataStrategy
    {
    public:
        OutputDataCopyStrategy(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                               OutputDataAdaptor* in_adaptor, quarn_int16 in_cType, bool in_readAhead)
            : OutputDataStrategy(in_connection, in_diagManager, in_adaptor, in_cType, in_readAhead)
        {
        }

        OutputDataResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) override;

        void Reset() override
        {
            m_pending = 0;
            m_sourceHasMore = true;
        }

    private:
        void SetLengthAndIndicatorPointers(SQLLEN* io_length, SQLLEN* io_indicator, quarn_uint32 in_copied);

        // The value that holds the last chunk; its last m_pending bytes are
        // still to be delivered.
        Support::SqlData* m_lastChunk = nullptr;
        quarn_uint32 m_pending = 0;
        bool m_sourceHasMore = true;
    };

    extern template class OutputDataCopyStrategy<1>;
    extern template class OutputDataCopyStrategy<2>;
    extern template class OutputDataCopyStrategy<4>;
}
}
