// ETUnpivotNoNull: UNPIVOT without INCLUDE NULLS: the rows of ETUnpivot less
// those with a NULL measure. To tell them apart it reads every cell of a
// row at the move and keeps it: values up to the retrieve-data chunk size
// are then answered from that copy, long-data values (tested for NULL only)
// and values longer than the copy holds are read from the operand again.
#pragma once

#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETUnpivot.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETUnpivotNoNull : public ETUnpivot
    {
    public:
        /// As ETUnpivot; one kept cell per output column, of the column's type.
        ETUnpivotNoNull(Support::AutoPtr<ETRelationalExpr> in_operand,
                        Support::AutoPtr<ETUnpivotGroupDefinitionList> in_groupDefinitions,
                        const std::vector<quarn_int32>& in_columnKinds,
                        const std::vector<quarn_uint16>& in_retrievalColumnMapping,
                        Support::AutoPtr<DSI::IColumns> in_columns);
        ~ETUnpivotNoNull() override;

        /// ETUnpivot's; then which cells a move reads: every measure and
        /// label, and the pass-through columns that the operand reads.
        void Open(const Context& in_context) override;

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;

        /// ETUnpivot's, then the kept cells of that row read again.
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        /// The most bytes a kept cell holds: the driver's retrieve-data chunk
        /// size, 65,532 when the driver sets none.
        static quarn_int64 GetCachedCellSize();

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        /// Reads every cell of the current row into the kept cells; false at
        /// the first NULL measure.
        bool FillCachedRow();

        std::vector<ETDataRequest> m_cachedRow;
        /// Per column: whether RetrieveData may answer from the kept cell
        /// (false for long data).
        std::vector<bool> m_isCellCachedFlags;
        /// Per column of the current row: whether its kept cell holds the
        /// whole value.
        std::vector<bool> m_isCellWhole;
        /// Per column: whether a move reads it (a pass-through column that
        /// nothing above reads is not there to be read).
        std::vector<bool> m_isCellRead;
    };
}
}
