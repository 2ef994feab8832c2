// ETRelationalRetriever: copies the remaining rows of an open relational
// expression into a temporary table, one data request per column, checking
// the statement's cancel flag before every row and refusing to truncate a
// value silently. The table needs AppendRow() (opens a new last row) and
// WriteData(column, SqlData*, offset), true when the value was truncated.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/QROperationCanceledException.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalRetriever
    {
    public:
        /// The leading bytes of a long-data value that a temporary table keeps
        /// in its row blocks: long-data columns are read that far at a time.
        static constexpr quarn_int64 MAX_CACHED_LOB_SIZE = 256;

        /// Appends to the empty io_dataRequests one owning request per column
        /// of in_columns, for the whole value (at most MAX_CACHED_LOB_SIZE
        /// bytes of a long-data column). A null column list or a list that
        /// is not empty is a broken invariant.
        static void InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests);

        /// Copies every remaining row of in_relExpr (open) into io_table.
        /// Cancel: "OperationCanceled" before the next row, the rows copied so
        /// far stay. A truncated value: "RightDataTruncation", without row or
        /// column number; the row stays with the columns written so far.
        template <typename Table>
        static void RetrieveAll(DSI::IColumns* in_columns, ETRelationalExpr* in_relExpr, Table* io_table,
                                const std::atomic<bool>* in_isCanceled)
        {
            QUARN_ASSERT(in_relExpr);
            QUARN_ASSERT(in_relExpr->IsOpen());
            QUARN_ASSERT(in_columns);
            QUARN_ASSERT(io_table);
            QUARN_ASSERT(in_isCanceled);

            std::vector<ETDataRequest> requests;
            InitDataRequests(in_columns, requests);
            ETMoveRequest next;
            next.m_direction = 2; // DSI_DIR_NEXT
            next.m_offset = 1;
            for (;;)
            {
                CheckAndThrowIfCanceled(*in_isCanceled);
                // Move tells the cache-invalidation listeners of the new row.
                if (!in_relExpr->Move(next))
                {
                    return;
                }
                io_table->AppendRow();
                for (quarn_uint16 column = 0; column < requests.size(); ++column)
                {
                    ETDataRequest& request = requests[column];
                    request.GetSqlData()->SetNull(false);
                    in_relExpr->RetrieveData(column, request);
                    if (io_table->WriteData(column, request.GetSqlData(), request.GetOffset()))
                    {
                        QR_THROW(QRSqlErrorException(QR_ERR_RIGHT_DATA_TRUNCATION));
                    }
                }
            }
        }
    };
}
}
