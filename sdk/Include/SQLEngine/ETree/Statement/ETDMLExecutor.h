// ETDMLExecutor: what the four executors of INSERT, INSERT DEFAULT VALUES,
// searched DELETE and searched UPDATE (or UPSERT) share: the target table and
// the batch protocol they speak to it. A statement with n parameter sets opens
// the table once; a coalescing executor puts all sets into one batch, started
// at the begin and finished at the end, any other starts and finishes a batch
// per set. Also here: the write of one value in pieces, the truncation error,
// the estimate and the cancel check.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
    class IColumn;
}
namespace Support
{
    class ErrorException;
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETMemoryManager;

    /// The row number of a truncation in an INSERT: no row is named.
    const quarn_signed_native DML_NO_ROW_NUMBER = -1;

    /// The row number of a truncation in an UPDATE: the row is not known.
    const quarn_signed_native DML_ROW_NUMBER_UNKNOWN = -2;

    /// The estimated row count of a batch whose size is not known.
    const quarn_uint32 DML_ROW_ESTIMATE_UNKNOWN = 0xFFFFFFFF;

    /// Raises "RightDataTruncation" with the row and column numbers.
    [[noreturn]] void ThrowDMLTruncation(quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber);

    /// Called in the handler of in_error, raised while a value was written
    /// into in_column: a number out of range (22003) for a column that keeps
    /// any scale (a decimal, whose value is written whole) is raised again
    /// as "DecimalValueNotHeld" naming the column; anything else is thrown
    /// on as it is.
    [[noreturn]] void RethrowDMLValueError(const Support::ErrorException& in_error, DSI::IColumn& in_column,
                                           quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber);

    /// The piece size of a written value: all at once (-1), except for a
    /// long-data type, which goes in pieces of the driver's data chunk size
    /// limit when that is at least 1.
    quarn_int64 DMLPieceSizeFor(const Support::SqlTypeMetadata* in_metadata);

    /// The estimated rows of in_numParamSets runs of a source: its row count
    /// times the sets, or unknown when the count is not known or the product
    /// does not fit in 32 bits.
    quarn_uint32 EstimateDMLRows(ETRelationalExpr& in_source, quarn_uint32 in_numParamSets);

    /// Raises "OperationCanceled" once the flag is set; no flag, no check.
    void CheckDMLCanceled(const std::atomic<bool>* in_cancelFlag);

    /// Holds the tree's memory for one parameter set: Allocate at once,
    /// Deallocate when the scope ends, also by an exception.
    class ETDMLMemoryScope
    {
    public:
        explicit ETDMLMemoryScope(ETMemoryManager& in_memoryManager);
        ~ETDMLMemoryScope();

        ETDMLMemoryScope(const ETDMLMemoryScope&) = delete;
        ETDMLMemoryScope& operator=(const ETDMLMemoryScope&) = delete;

    private:
        ETMemoryManager& m_memoryManager;
    };

    /// Writes one value into column in_column of the table's current row,
    /// piece by piece: in_fetch (request) fills the request's buffer with the
    /// piece at the request's offset and answers whether more remains. A piece
    /// the source marked as default is written as the column's default. A
    /// truncated write raises "RightDataTruncation" with the given numbers.
    /// The target is a table node or a new table's writer: anything with the
    /// table's WriteData.
    template <typename Target, typename Fetch>
    inline void WriteDMLValue(Target& io_table, quarn_uint16 in_column, ETDataRequest& io_request,
                              const Fetch& in_fetch, quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber)
    {
        Support::SqlData* data = io_request.GetSqlData();
        data->SetNull(false);
        io_request.SetIsDefault(false);
        quarn_int64 offset = 0;
        bool hasMore = true;
        while (hasMore)
        {
            io_request.SetOffset(offset);
            hasMore = in_fetch(io_request);
            const bool isDefault = io_request.IsDefault();
            const bool isTruncated =
                isDefault ? io_table.WriteData(in_column, nullptr, 0, true)
                          : io_table.WriteData(in_column, data, static_cast<quarn_signed_native>(offset), false);
            if (isTruncated)
            {
                ThrowDMLTruncation(in_rowNumber, in_columnNumber);
            }
            // A default, a NULL or an empty piece ends the value even when the
            // source says more remains: asking again would never end.
            if (isDefault || data->IsNull() || (0 == data->GetLength()))
            {
                return;
            }
            offset += data->GetLength();
        }
    }

    class ETDMLExecutor
    {
    public:
        ETDMLExecutor(const ETDMLExecutor&) = delete;
        ETDMLExecutor& operator=(const ETDMLExecutor&) = delete;

        /// The rows the current parameter set changed.
        quarn_int64 GetRowCount() const { return m_rowCount; }

        /// The table columns whose new values the batches hand back.
        const std::vector<quarn_uint16>& GetRequestedColumns() const { return m_requestedColumns; }

        bool IsCoalescing() const { return m_coalesceParameterSets; }
        ETTable* GetTable() const { return m_tableOperand.Get(); }

    protected:
        /// A null table, or a requested column not below the table's column
        /// count, throws the invalid-argument error.
        ETDMLExecutor(Support::AutoPtr<ETTable> in_table, DSIExtDmlKind in_kind, bool in_coalesce,
                      std::vector<quarn_uint16> in_requestedColumns);
        ~ETDMLExecutor() = default;

        /// Opens the table (no row limit) and, when coalescing, starts the one
        /// batch with the estimate; the table is closed again when that fails.
        void OpenTable(quarn_uint32 in_estimate);

        /// Starts the set's own batch when not coalescing.
        void StartSetBatch(quarn_uint32 in_estimate);

        /// Finishes the set's own batch when not coalescing.
        void FinishSetBatch(Support::AutoPtr<DSI::IResult>& out_result);

        /// The end of an execution: finishes the coalesced batch when it is
        /// still open and closes the table, also when the finish fails.
        void CloseTable(Support::AutoPtr<DSI::IResult>& out_result);

        /// OnFinishDMLBatch: the table's result, present exactly when columns
        /// were requested.
        void FinishBatch(Support::AutoPtr<DSI::IResult>& out_result);

        // Destroyed last: the operands of the derived executors read it.
        Support::AutoPtr<ETTable> m_tableOperand;
        DSIExtDmlKind m_kind;
        bool m_coalesceParameterSets;
        std::vector<quarn_uint16> m_requestedColumns;
        quarn_int64 m_rowCount = 0;
        bool m_isExecuting = false;
    };
}
}
