// ETPackedRow: one row held in a single block of bytes, as the in-memory
// sort buffer keeps its rows: a header of one cell reference per column
// (offset from the row's start and byte length; NULL has the offset
// NULL_CELL), then the cells' bytes, each starting on an 8-byte boundary.
#pragma once

#include <cstring>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    struct ETPackedRow
    {
        struct CellRef
        {
            quarn_uint32 m_offset;
            quarn_uint32 m_length;
        };

        static constexpr quarn_uint32 NULL_CELL = 0xFFFFFFFFu;

        static quarn_uint32 HeaderSize(quarn_uint16 in_columns)
        {
            return static_cast<quarn_uint32>(sizeof(CellRef)) * in_columns;
        }

        static quarn_uint32 Aligned(quarn_uint32 in_size) { return (in_size + 7u) & ~7u; }

        /// The bytes of a whole packed row of in_columns cells.
        static quarn_uint32 GetSize(const quarn_uint8* in_row, quarn_uint16 in_columns)
        {
            QUARN_ASSERT(in_row);
            quarn_uint32 size = HeaderSize(in_columns);
            for (quarn_uint16 column = 0; column < in_columns; ++column)
            {
                CellRef ref;
                std::memcpy(&ref, in_row + sizeof(CellRef) * column, sizeof(ref));
                if (NULL_CELL != ref.m_offset)
                {
                    size += Aligned(ref.m_length);
                }
            }
            return size;
        }

        /// The cell's bytes (null for NULL) and their count.
        static const void* GetCell(const quarn_uint8* in_row, quarn_uint16 in_column, quarn_uint32& out_length)
        {
            QUARN_ASSERT(in_row);
            CellRef ref;
            std::memcpy(&ref, in_row + sizeof(CellRef) * in_column, sizeof(ref));
            out_length = ref.m_length;
            return (NULL_CELL == ref.m_offset) ? nullptr : in_row + ref.m_offset;
        }
    };
}
}
