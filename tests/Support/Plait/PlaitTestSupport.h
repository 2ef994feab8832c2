// Helpers of the Plait tests: cells as byte strings (NULL as no value),
// encoding a block of columns and decoding one back.
#pragma once

#include "Support/Plait/Plait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace PlaitTest {

using Cell = std::optional<std::string>;
using Column = std::vector<Cell>;
using Bytes = std::vector<unsigned char>;

/// The native bytes of a value.
template <typename T>
inline Cell Native(T in_value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &in_value, sizeof(T));
    return bytes;
}

/// Puts the columns (column-major, equal lengths) as one block and saves it.
inline Bytes Save(Quarn::Plait::enplait* in_encoder, const std::vector<Column>& in_columns)
{
    const std::size_t rows = in_columns.empty() ? 0 : in_columns[0].size();
    for (std::size_t r = 0; r < rows; ++r)
    {
        for (std::size_t j = 0; j < in_columns.size(); ++j)
        {
            const Cell& cell = in_columns[j][r];
            EXPECT_EQ(0, Quarn::Plait::enplait_put(in_encoder, static_cast<std::uint32_t>(j),
                                                   cell ? cell->data() : nullptr,
                                                   cell ? static_cast<std::int32_t>(cell->size()) : -1));
        }
    }
    Bytes out(Quarn::Plait::enplait_size(in_encoder));
    const std::int32_t written = Quarn::Plait::enplait_save(in_encoder, out.data());
    EXPECT_GE(written, 1);
    out.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
    return out;
}

/// One block with a fresh encoder.
inline Bytes Encode(const std::vector<std::int32_t>& in_types, const std::vector<Column>& in_columns)
{
    Quarn::Plait::enplait* encoder =
        Quarn::Plait::enplait_create(static_cast<std::uint32_t>(in_types.size()), in_types.data(), 0);
    EXPECT_NE(nullptr, encoder);
    Bytes out = Save(encoder, in_columns);
    Quarn::Plait::enplait_free(encoder);
    return out;
}

/// The cells of a loaded block, column-major.
inline std::vector<Column> Cells(Quarn::Plait::deplait* in_decoder, std::size_t in_columns)
{
    const std::uint32_t rows = Quarn::Plait::deplait_rows(in_decoder);
    std::vector<Quarn::Plait::plait_cell> cells(in_columns * rows);
    Quarn::Plait::deplait_map(in_decoder, cells.data());
    std::vector<Column> columns(in_columns, Column(rows));
    for (std::size_t j = 0; j < in_columns; ++j)
    {
        for (std::uint32_t r = 0; r < rows; ++r)
        {
            const Quarn::Plait::plait_cell& cell = cells[j * rows + r];
            if (cell.len >= 0)
            {
                columns[j][r] = std::string(reinterpret_cast<const char*>(cell.ptr), static_cast<std::size_t>(cell.len));
            }
        }
    }
    return columns;
}

/// Loads a block with a fresh decoder: the cells, or nothing when the load fails.
inline std::optional<std::vector<Column>> Decode(const std::vector<std::int32_t>& in_types, const Bytes& in_block)
{
    Quarn::Plait::deplait* decoder =
        Quarn::Plait::deplait_create(static_cast<std::uint32_t>(in_types.size()), in_types.data(), 0);
    EXPECT_NE(nullptr, decoder);
    std::optional<std::vector<Column>> result;
    // A copy of exactly the block's length, so that the sanitizers see any read past it.
    std::vector<unsigned char> exact(in_block.begin(), in_block.end());
    const unsigned char* data = exact.empty() ? reinterpret_cast<const unsigned char*>("") : exact.data();
    if (0 == Quarn::Plait::deplait_load(decoder, data, exact.size()))
    {
        result = Cells(decoder, in_types.size());
    }
    else
    {
        EXPECT_EQ(0u, Quarn::Plait::deplait_rows(decoder));
    }
    Quarn::Plait::deplait_free(decoder);
    return result;
}

/// Hex text of bytes, for readable failures.
inline std::string Hex(const Bytes& in_bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : in_bytes)
    {
        if (!text.empty())
        {
            text += ' ';
        }
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace PlaitTest
