// IBulkBindings: the bound columns of a block fetch as a result sees them:
// how many there are, which result column each one reads, and the
// conversion of one block of a column's values into the application's
// buffers.  The cursor implements it over its column wrappers; the result
// only fills blocks and hands them over, and never sees an application type.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <exception>
#include <vector>

namespace Quarn
{
namespace Support
{
    struct BulkSourceBlock;
}

namespace DSI
{
    /// A value of a block that the result could not read: its row within
    /// the block (0-based) and what reading it threw.
    struct BulkCellFailure
    {
        quarn_uint32 m_row = 0;
        std::exception_ptr m_error;
    };

    class IBulkBindings
    {
    public:
        virtual ~IBulkBindings() = default;

        /// The number of bound columns.
        virtual quarn_uint16 GetBindingCount() = 0;

        /// The result column (0-based) of binding in_binding (0 to the count
        /// minus 1); the bindings are in ascending column order.
        virtual quarn_uint16 GetColumnIndex(quarn_uint16 in_binding) = 0;

        /// Converts the block, the next rows of the binding's column; returns
        /// the number of rows converted.  The blocks of one fetch follow one
        /// another: each begins at the row after the last one converted.
        virtual quarn_uint32 Convert(quarn_uint16 in_binding, const Support::BulkSourceBlock& in_block) = 0;

        /// Convert, except for the rows of in_failures (ascending, within
        /// the block), whose values in the block are not read: each is
        /// its cell's error, reported as the per-row path reports a value
        /// it cannot read, while the other rows are converted.  Bindings
        /// that cannot report a cell throw the first failure.
        virtual quarn_uint32 ConvertWithFailures(quarn_uint16 in_binding, const Support::BulkSourceBlock& in_block,
                                                 const std::vector<BulkCellFailure>& in_failures)
        {
            if (!in_failures.empty())
            {
                std::rethrow_exception(in_failures.front().m_error);
            }
            return Convert(in_binding, in_block);
        }
    };
}
}
