// The Plait decoder over any bytes, as a swap file changed on disk would
// hand them back.  The first byte gives the column count and the next ones
// the column types; the rest is the block.  A load either fails or gives
// cells whose bytes all lie in the decoder's buffers; a block that loads is
// encoded again from its cells and must load again to the same cells.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Support/Plait/Plait.h"

namespace
{
    using namespace Quarn::Plait;

    constexpr std::size_t MAX_COLUMNS = 4;
    // A block of few bytes may declare billions of rows of equal values;
    // the decoder's limit refuses what no row block can have held, and the
    // cells of the rows that pass are kept below this harness's own bound.
    constexpr std::uint32_t MAX_FUZZ_ROWS = 1u << 16;
    constexpr std::uint64_t DECODER_LIMIT = 16u << 20;

    struct Decoded
    {
        std::uint32_t rows = 0;
        std::vector<std::string> cells; // column-major; NULL as the marker below
        std::vector<bool> nulls;
    };

    bool Load(const std::vector<std::int32_t>& in_types, const unsigned char* in_block, std::size_t in_length,
              Decoded& out_decoded)
    {
        deplait* decoder = deplait_create(static_cast<std::uint32_t>(in_types.size()), in_types.data(), 0);
        if (nullptr == decoder)
        {
            std::abort();
        }
        deplait_limit(decoder, DECODER_LIMIT);
        const bool loaded = (0 == deplait_load(decoder, in_block, in_length));
        if (loaded)
        {
            out_decoded.rows = deplait_rows(decoder);
            std::vector<plait_cell> cells(in_types.size() * out_decoded.rows);
            deplait_map(decoder, cells.data());
            for (std::size_t i = 0; i < cells.size(); ++i)
            {
                const std::int32_t type = in_types[i / out_decoded.rows];
                const bool isNull = (nullptr == cells[i].ptr);
                if (isNull != (PLAIT_NULL == cells[i].len) ||
                    (!isNull && (ETC != type) && (coltype_cell_length(type) != std::uint32_t(cells[i].len))))
                {
                    std::abort();
                }
                // Copying every cell makes any pointer outside the buffers show.
                out_decoded.nulls.push_back(isNull);
                out_decoded.cells.emplace_back(isNull ? std::string()
                                                      : std::string(reinterpret_cast<const char*>(cells[i].ptr),
                                                                    static_cast<std::size_t>(cells[i].len)));
            }
        }
        deplait_free(decoder);
        return loaded;
    }

    std::vector<unsigned char> Encode(const std::vector<std::int32_t>& in_types, const Decoded& in_decoded)
    {
        enplait* encoder = enplait_create(static_cast<std::uint32_t>(in_types.size()), in_types.data(), 0);
        for (std::uint32_t r = 0; r < in_decoded.rows; ++r)
        {
            for (std::size_t j = 0; j < in_types.size(); ++j)
            {
                const std::size_t i = j * in_decoded.rows + r;
                const std::string& cell = in_decoded.cells[i];
                if (0 != enplait_put(encoder, static_cast<std::uint32_t>(j), cell.data(),
                                     in_decoded.nulls[i] ? PLAIT_NULL : static_cast<std::int32_t>(cell.size())))
                {
                    std::abort();
                }
            }
        }
        std::vector<unsigned char> block(enplait_size(encoder));
        const std::int32_t written = enplait_save(encoder, block.data());
        enplait_free(encoder);
        if (written < 1)
        {
            std::abort();
        }
        block.resize(static_cast<std::size_t>(written));
        return block;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    if (0 == in_size)
    {
        return 0;
    }
    const std::size_t columns = 1 + (in_data[0] % MAX_COLUMNS);
    if (in_size < 1 + columns)
    {
        return 0;
    }
    std::vector<std::int32_t> types;
    for (std::size_t j = 0; j < columns; ++j)
    {
        types.push_back(in_data[1 + j] % (COLTYPE_LAST + 1));
    }
    const unsigned char* block = in_data + 1 + columns;
    const std::size_t length = in_size - 1 - columns;
    // The block in a buffer of its own, exactly as long, so that any read past it shows.
    std::vector<unsigned char> exact(block, block + length);
    const unsigned char* start = exact.empty() ? reinterpret_cast<const unsigned char*>("") : exact.data();
    std::uint32_t rows = 0;
    if ((nullptr != varint_get(start, start + length, &rows)) && (rows > MAX_FUZZ_ROWS))
    {
        return 0;
    }
    try
    {
        Decoded first;
        if (!Load(types, start, length, first))
        {
            return 0;
        }
        const std::vector<unsigned char> again = Encode(types, first);
        Decoded second;
        if (!Load(types, again.data(), again.size(), second) || (second.rows != first.rows) ||
            (second.cells != first.cells) || (second.nulls != first.nulls))
        {
            std::abort();
        }
    }
    catch (const std::bad_alloc&)
    {
        // A block may declare more than memory holds; the load then fails this way.
    }
    return 0;
}
