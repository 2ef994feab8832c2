// OutputDataStrategy: fills an application buffer with a character or
// binary value, in parts when it does not fit: it writes the terminator, the
// length and the indicator, remembers where it stopped and says whether more
// of the value remains.  The copy, transcoding and binary strategies derive
// from it; a cell converter (or an output parameter) owns one per target C
// type and restarts it before each new value.
#pragma once

#include <sqlext.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlCData;
    class SqlData;
}

namespace DSI
{
    class IConnection;
}

namespace ODBC
{
    class DiagManager;
    class OutputDataAdaptor;

    /// What Convert reports.
    enum OutputDataResult : quarn_int32
    {
        /// The value (or its last part) is in the buffer.
        OUTPUT_DATA_COMPLETE = 0,
        /// The value is NULL and there is no indicator to say so.
        OUTPUT_DATA_NULL_WITHOUT_INDICATOR = 1,
        /// The buffer holds a part; more of the value remains.
        OUTPUT_DATA_TRUNCATED = 2,
        /// The whole value is in the buffer and its conversion posted a
        /// warning (01S07, say) for the row and column.
        OUTPUT_DATA_WARNED = 3
    };

    class OutputDataStrategy
    {
    public:
        virtual ~OutputDataStrategy();

        OutputDataStrategy(const OutputDataStrategy&) = delete;
        OutputDataStrategy& operator=(const OutputDataStrategy&) = delete;

        /// Either pointer may be null, and both may be the same: the
        /// indicator is written first, so a shared one ends with the length
        /// (or SQL_NULL_DATA).
        virtual OutputDataResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) = 0;

        virtual void Reset() = 0;

        /// Before a new value: from the start, data remaining.
        void Restart();

        void SetTarget(Support::SqlCData* in_target) { m_target = in_target; }
        Support::SqlCData* GetTarget() const { return m_target; }
        quarn_int16 GetCType() const { return m_cType; }
        bool HasDataRemaining() const { return m_dataRemaining; }
        bool GetReadAhead() const { return m_readAhead; }
        void SetReadAhead(bool in_readAhead) { m_readAhead = in_readAhead; }
        /// Whether further calls read the rest of the value (SQLGetData),
        /// so that a part may end inside a byte's hexadecimal digits.
        void SetPartsContinue(bool in_partsContinue) { m_partsContinue = in_partsContinue; }

        /// Lengths add up to at most 2147483647; beyond that, or with an
        /// unknown addend, the sum is SQL_NO_TOTAL.
        static SQLLEN AddLengths(SQLLEN in_first, SQLLEN in_second);

    protected:
        OutputDataStrategy(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                           OutputDataAdaptor* in_adaptor, quarn_int16 in_cType, bool in_readAhead);

        /// The first chunk of the value was NULL: the target is marked NULL
        /// and the indicator (when given) says so.
        OutputDataResult DeliverNull(SQLLEN* io_length, SQLLEN* io_indicator);

        /// A chunk, checked: NULL after the first is "InvalidSrcData".
        Support::SqlData* GetChunk(quarn_uint64 in_offset, quarn_int32 in_maxSize);

        /// Bounds of reading ahead for a length, from the driver's settings.
        static quarn_int32 GetChunkSize();
        static quarn_int32 GetReadAheadBudget();

        DSI::IConnection* m_connection;
        DiagManager* m_diagManager;
        OutputDataAdaptor* m_adaptor;
        Support::SqlCData* m_target = nullptr;
        quarn_int16 m_cType;
        quarn_int32 m_sourceOffset = 0;
        bool m_dataRemaining = true;
        bool m_resettable = true;
        bool m_readAhead;
        bool m_partsContinue = false;
    };

    /// The copy strategy for the target C type; the code-unit width of a wide
    /// target follows the driver-manager encoding.
    OutputDataStrategy* CreateNewOutputDataCopyStrategy(DSI::IConnection* in_connection,
                                                        DiagManager* in_diagManager, OutputDataAdaptor* in_adaptor,
                                                        quarn_int16 in_cType, bool in_readAhead);
}
}
