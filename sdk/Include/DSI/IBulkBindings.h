// IBulkBindings: the bound columns of a block fetch as a result sees them:
// how many there are, which result column each one reads, and the
// conversion of one block of a column's values into the application's
// buffers.  The cursor implements it over its column wrappers; the result
// only fills blocks and hands them over, and never sees an application type.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    struct BulkSourceBlock;
}

namespace DSI
{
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
    };
}
}
