// How the join's storage reads values from its inputs and hands stored cells
// out: shared by the join units and the hash join's data sources.
#pragma once

#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumn;
    class IColumn;
}
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class ETRelationalExpr;

namespace JoinValues
{
    /// The most bytes a request asks of a stored cell (-1: all); a
    /// fixed-size value is always delivered whole.
    quarn_int32 JoinPieceSize(const ETDataRequest& in_request);

    /// Clears a buffer's NULL mark and length before a value is read into it.
    void ResetSqlData(Support::SqlData* io_sqlData);

    /// The whole value of a column of the input's current row into the
    /// request's buffer; a value handed out in pieces is put together.
    void RetrieveWhole(ETRelationalExpr* in_input, quarn_uint16 in_column, ETDataRequest& io_request,
                       std::vector<quarn_uint8>& io_scratch);

    /// A new column (the caller owns it) of the column's type and description.
    DSI::DSIColumn* CopyOfJoinColumn(DSI::IColumn* in_column);
}
}
}
