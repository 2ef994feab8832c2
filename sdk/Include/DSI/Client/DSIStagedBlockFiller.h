// DSIStagedBlockFiller: the block fetch of a result that reads its values
// one row and one column at a time.  It moves the result row by row and
// retrieves each bound column's value whole, staging the rows of a block:
// fixed-size values in one array per column (the strided layout), character
// and binary values in an arena shared by the block's columns (the pairs
// layout).  A block ends at its row limit, at the end of the result, or
// once the arena holds the byte budget; every column's block then goes to
// the bindings.  The arrays and the arena are kept for the next blocks.
#pragma once

#include <functional>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IBulkBindings;
    class IResult;

    class DSIStagedBlockFiller
    {
    public:
        static constexpr quarn_uint32 DEFAULT_BLOCK_ROWS = 1024;
        static constexpr quarn_size_t DEFAULT_BYTE_BUDGET = 4u << 20;

        /// The values come from in_result's RetrieveData; not owned.  A
        /// block holds at least one row whatever the budget.
        explicit DSIStagedBlockFiller(IResult* in_result, quarn_uint32 in_blockRows = DEFAULT_BLOCK_ROWS,
                                      quarn_size_t in_byteBudget = DEFAULT_BYTE_BUDGET);
        ~DSIStagedBlockFiller();

        DSIStagedBlockFiller(const DSIStagedBlockFiller&) = delete;
        DSIStagedBlockFiller& operator=(const DSIStagedBlockFiller&) = delete;

        /// Up to in_rows rows, the next ones of the result: in_moveToNextRow
        /// positions the result on the next row and answers false at its end.
        /// Returns the number of rows handed to the bindings.
        quarn_unsigned_native Fill(quarn_unsigned_native in_rows, IBulkBindings* in_bindings,
                                   const std::function<bool()>& in_moveToNextRow);

    private:
        struct ColumnStage;

        // Makes the stages when the bound columns differ from the last fill's.
        void PrepareStages(IBulkBindings* in_bindings);
        void StageValue(ColumnStage& io_stage, quarn_uint32 in_row);
        void HandOver(IBulkBindings* in_bindings, quarn_uint32 in_rows);

        IResult* m_result;
        quarn_uint32 m_blockRows;
        quarn_size_t m_byteBudget;
        std::vector<Support::AutoPtr<ColumnStage>> m_stages;
        std::vector<char> m_arena;
    };
}
}
