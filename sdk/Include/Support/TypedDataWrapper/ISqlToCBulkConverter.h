// ISqlToCBulkConverter: the column-at-a-time SQL-to-C converter of one bound
// column, as the bulk converter factory hands it out and the block fetch
// holds it.  Every converter is an SqlToCBulkConverter over the per-value
// routine of its pair.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <sqltypes.h>

namespace Quarn
{
namespace Support
{
    struct BulkSourceBlock;
    class SqlToCBulkConversionListener;

    class ISqlToCBulkConverter
    {
    public:
        virtual ~ISqlToCBulkConverter() = default;

        /// Converts one block of the column into the bound arrays, positioned
        /// at the block's first row: the target elements (in_target may be
        /// null: every row's routine then gets a null target) and the
        /// length-or-indicator words.  in_elementLength is the room of one
        /// target element in bytes.  Rows are numbered through the listener.
        /// Returns the number of rows converted.
        virtual quarn_uint32 Convert(const BulkSourceBlock& in_source, void* in_target, SQLLEN in_elementLength,
                                     quarn_size_t in_targetStride, SQLLEN* in_lengths, quarn_size_t in_lengthStride,
                                     SqlToCBulkConversionListener* in_listener) = 0;

        /// Whether the length words Convert leaves are what the application
        /// sees (SQL_NULL_DATA, SQL_NO_TOTAL or a length); otherwise the
        /// caller maps raw source lengths itself.
        virtual bool WritesFinalIndicators() const { return false; }
    };
}
}
