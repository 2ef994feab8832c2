// Row store of the tools library: a grid of values (rows x columns) in one
// growing byte area with per-column alignment, saved and loaded as one flat
// block when the engine's memory blocks go to swap storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quarn
{
    /// A value handed to the store: a negative length means null.
    struct RowStoreValue
    {
        int32_t leng;
        const void* data;
    };

    class RowStore
    {
    public:
        /// Alignments per column (1, 2, 4 or 8); trailing entries of 1 are
        /// dropped and columns past the list are unaligned.
        RowStore(uint32_t in_colCount, const uint8_t* in_aligned, size_t in_alignCount);

        void Put(RowStoreValue in_val, uint32_t in_col, uint32_t in_row);

        /// The stored length of a cell (-1 for null or never set).
        int32_t Len(uint32_t in_row, uint32_t in_col) const;

        /// The stored bytes of a cell (meaningless when Len is not positive).
        const unsigned char* Data(uint32_t in_row, uint32_t in_col) const;

        /// Room for in_values cells and in_bytes data bytes, allocated once.
        void Reserve(size_t in_values, size_t in_bytes)
        {
            m_values.reserve(in_values);
            m_data.reserve(in_bytes);
        }

        /// Drops every value; the areas keep their capacity.
        void Clear()
        {
            m_values.clear();
            m_data.clear();
        }

        /// Bytes Save writes.
        size_t SaveSize() const;

        /// Writes the block into out_buffer (at least SaveSize bytes); returns its size.
        size_t Save(unsigned char* out_buffer) const;

        /// Replaces the content with a saved block; returns the bytes consumed.
        size_t Load(const unsigned char* in_input, size_t in_length);

        uint32_t ColCount() const { return _colCount; }
        size_t AlignCount() const { return m_aligned.size(); }
        size_t ValueCount() const { return m_values.size(); }
        size_t DataSize() const { return m_data.size(); }

    private:
        struct Entry
        {
            uint32_t offset;
            int32_t leng;
        };
        static_assert(sizeof(Entry) == 8, "the saved entry is 8 bytes");

        uint32_t _colCount;
        std::vector<uint8_t> m_aligned;
        std::vector<Entry> m_values;
        std::vector<unsigned char> m_data;
    };
}
