// BulkSourceBlock: one column's values for a run of rows, as a data source's
// block fetch hands them to a column-at-a-time converter.
//
// A block starts with its layout word and its row count; the layout decides
// what follows.  Layout 1 keeps the values and their lengths in two strided
// arrays, layout 2 in an array of (value, length) pairs.  A layout word of
// BULK_LAYOUT_CUSTOM_MIN or above belongs to a converter of a data source's
// own, whose block type derives from BulkSourceBlock.  Source lengths are 32
// bits; BULK_NULL_LENGTH marks a NULL value, whose bytes are never read.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <limits>

namespace Quarn
{
namespace Support
{
    /// Values and lengths in two arrays with strides of their own.
    constexpr quarn_uint32 BULK_LAYOUT_STRIDED = 1;
    /// An array of (value, length) pairs, one per row.
    constexpr quarn_uint32 BULK_LAYOUT_PAIRS = 2;
    /// The first layout word of the custom layouts; 0 and the words from 3 to
    /// just below this one are invalid.
    constexpr quarn_uint32 BULK_LAYOUT_CUSTOM_MIN = 0x8000;

    /// The source length of a NULL value (0x80000000).
    constexpr quarn_int32 BULK_NULL_LENGTH = std::numeric_limits<quarn_int32>::min();

    struct BulkSourceBlock
    {
        quarn_uint32 m_layout;
        quarn_uint32 m_rowCount;
    };

    /// Layout BULK_LAYOUT_STRIDED.
    struct BulkStridedSourceBlock : BulkSourceBlock
    {
        /// The first row's value bytes.
        const void* m_data;
        /// Bytes from one row's value to the next.
        quarn_size_t m_dataStride;
        /// The first row's source length.
        const quarn_int32* m_lengths;
        /// Bytes from one row's source length to the next.
        quarn_size_t m_lengthStride;
    };

    /// One row of layout BULK_LAYOUT_PAIRS.
    struct BulkSourcePair
    {
        const void* m_value;
        quarn_int32 m_length;
    };

    /// Layout BULK_LAYOUT_PAIRS.
    struct BulkPairsSourceBlock : BulkSourceBlock
    {
        /// m_rowCount consecutive pairs.
        const BulkSourcePair* m_pairs;
    };
}
}
