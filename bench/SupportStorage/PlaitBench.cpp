// Plait compression of row blocks: encode and decode throughput and the
// compression ratio per column kind over 64 KiB of realistic cells, beside
// memcpy of the same bytes, and the spilled-byte ratio of a 1 M-row table
// encoded block by block with one encoder.
#include "Support/Plait/Plait.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn::Plait;

    // Each benchmark builds its cells before the timed loop, so only codec work is measured.
    // MakeBlock produces the cells and EncodeInto pushes them through one encoder in the fixed
    // order put, size, save. The decode benchmark runs the same encoding once and then times load
    // followed by map on the result. The table benchmark instead interleaves four columns row by
    // row and saves after each 2048 rows. Ratios and throughput are both based on the raw cell
    // bytes, without any length fields.
    constexpr std::size_t BLOCK_BYTES = 64 * 1024;

    // The benchmarks are registered with DenseRange(INTEGER_KEYS, DOUBLES) and cast the argument
    // back, so a new kind must lie between these two to be run. It also needs a case in MakeBlock:
    // without one the cells stay empty, rawBytes never grows and the loop there does not end.
    enum Kind
    {
        INTEGER_KEYS,
        SHORT_TEXT,
        REPEATED_TEXT,
        DOUBLES
    };

    /// One column of cells worth about 64 KiB of raw bytes.
    struct Block
    {
        std::int32_t type;
        std::vector<std::string> cells;
        // Sum of the cell sizes; the divisor of the ratio and the base of the throughput.
        std::size_t rawBytes = 0;
    };

    // The generator is seeded from the argument, so the encode and decode benchmarks, which both
    // pass seed 1, work on the same cells. The loop stops at the first cell that reaches
    // BLOCK_BYTES: 8-byte cells give exactly 8192 of them, while text may overshoot by part of one
    // cell.
    Block MakeBlock(Kind in_kind, std::uint64_t in_seed)
    {
        static const char* const s_words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
                                              "hotel", "india", "juliet", "kilo", "lima", "mike", "november"};
        static const char* const s_states[] = {"pending", "shipped", "delivered", "returned"};
        std::mt19937_64 random(in_seed);
        Block block;
        block.type = (INTEGER_KEYS == in_kind) ? I64 : (DOUBLES == in_kind) ? DBL : ETC;
        // Keys start between 1000000 and 1000999.
        std::int64_t key = 1000000 + static_cast<std::int64_t>(random() % 1000);
        while (block.rawBytes < BLOCK_BYTES)
        {
            std::string cell;
            switch (in_kind)
            {
            case INTEGER_KEYS:
                // The step is 1 to 3, so keys strictly ascend without duplicates: from 1000500, a
                // remainder of 2 leads to 1000503.
                key += 1 + static_cast<std::int64_t>(random() % 3);
                cell.assign(reinterpret_cast<const char*>(&key), sizeof(key));
                break;
            case SHORT_TEXT:
                // Two words and a number, such as "alpha kilo 42", 11 to 22 bytes long.
                cell = std::string(s_words[random() % 14]) + " " + s_words[random() % 14] + " " +
                       std::to_string(random() % 10000);
                break;
            // Only four distinct values of 7 to 9 bytes, so the column is highly repetitive.
            case REPEATED_TEXT: cell = s_states[random() % 4]; break;
            case DOUBLES:
            {
                // Prices are whole cents from 0.00 to 999.99: 12345 becomes 123.45.
                const double price = static_cast<double>(random() % 100000) / 100.0;
                cell.assign(reinterpret_cast<const char*>(&price), sizeof(price));
                break;
            }
            }
            // The size is added before the move, because a moved-from string no longer has a
            // dependable size.
            block.rawBytes += cell.size();
            block.cells.push_back(std::move(cell));
        }
        return block;
    }

    // Puts every cell into column 0 and returns the length that enplait_save reports. Callers use
    // that length, not the size of out_bytes, as the length of the encoded block. The encoder is
    // not reset here; a repeated call simply starts putting the next block after the save.
    std::int32_t EncodeInto(enplait* io_encoder, const Block& in_block, std::vector<unsigned char>& out_bytes)
    {
        for (const std::string& cell : in_block.cells)
        {
            enplait_put(io_encoder, 0, cell.data(), static_cast<std::int32_t>(cell.size()));
        }
        // The size is asked for after the last put, when the encoder has seen the whole block, and
        // before the save, which receives a bare pointer and no capacity.
        out_bytes.resize(enplait_size(io_encoder));
        return enplait_save(io_encoder, out_bytes.data());
    }

    void BM_PlaitEncode(benchmark::State& state)
    {
        const Block block = MakeBlock(static_cast<Kind>(state.range(0)), 1);
        // One encoder serves all iterations, so its creation is not part of the measured time.
        enplait* encoder = enplait_create(1, &block.type, 0);
        std::vector<unsigned char> bytes;
        std::int32_t written = 0;
        for (auto _ : state)
        {
            written = EncodeInto(encoder, block, bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
        enplait_free(encoder);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.rawBytes));
        // The length comes from the last iteration; 16384 bytes written for 65536 raw bytes would
        // give 0.25.
        state.counters["ratio"] = static_cast<double>(written) / static_cast<double>(block.rawBytes);
    }
    BENCHMARK(BM_PlaitEncode)->DenseRange(INTEGER_KEYS, DOUBLES);

    void BM_PlaitDecode(benchmark::State& state)
    {
        const Block block = MakeBlock(static_cast<Kind>(state.range(0)), 1);
        enplait* encoder = enplait_create(1, &block.type, 0);
        std::vector<unsigned char> bytes;
        // Encoding happens once, outside the timed loop; the encoder can go right after it because
        // the decoder reads only from bytes.
        const std::int32_t written = EncodeInto(encoder, block, bytes);
        enplait_free(encoder);
        deplait* decoder = deplait_create(1, &block.type, 0);
        // deplait_map receives no count, so the array must already have one entry per encoded
        // cell.
        std::vector<plait_cell> cells(block.cells.size());
        for (auto _ : state)
        {
            // A non-zero result means the load failed. Leaving the loop with break, not return,
            // still lets the decoder be freed below.
            if (0 != deplait_load(decoder, bytes.data(), static_cast<std::size_t>(written)))
            {
                state.SkipWithError("the block did not load");
                break;
            }
            deplait_map(decoder, cells.data());
            benchmark::DoNotOptimize(cells.data());
        }
        deplait_free(decoder);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.rawBytes));
        state.counters["ratio"] = static_cast<double>(written) / static_cast<double>(block.rawBytes);
    }
    BENCHMARK(BM_PlaitDecode)->DenseRange(INTEGER_KEYS, DOUBLES);

    /// The baseline: copying the same raw bytes once.
    void BM_PlaitMemcpyBaseline(benchmark::State& state)
    {
        std::vector<unsigned char> source(BLOCK_BYTES, 0x5A);
        std::vector<unsigned char> target(BLOCK_BYTES);
        for (auto _ : state)
        {
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
            // Makes the copied bytes count as observed, so the compiler cannot drop the memcpy.
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BLOCK_BYTES));
    }
    BENCHMARK(BM_PlaitMemcpyBaseline);

    /// A 1 M-row table (integer key, short text, status text, price) spilled
    /// block by block through one encoder: the ratio of encoded to raw bytes.
    void BM_PlaitSpilledTable(benchmark::State& state)
    {
        constexpr std::size_t ROWS = 1000000;
        // 1000000 rows make 488 full blocks and a last one of 576 rows.
        constexpr std::size_t ROWS_PER_BLOCK = 2048;
        const std::int32_t types[] = {I64, ETC, ETC, DBL};
        // Runs parallel to types: entry j of both arrays describes column j, so they must be
        // changed together.
        const Kind kinds[] = {INTEGER_KEYS, SHORT_TEXT, REPEATED_TEXT, DOUBLES};
        std::vector<Block> columns;
        for (Kind kind : kinds)
        {
            columns.push_back(MakeBlock(kind, 2));
        }
        std::vector<unsigned char> bytes;
        std::uint64_t raw = 0;
        std::uint64_t spilled = 0;
        for (auto _ : state)
        {
            // Created once per table, so all 489 blocks pass through the same encoder.
            enplait* encoder = enplait_create(4, types, 0);
            // Both sums restart here, so the counters describe one table however many iterations
            // run.
            raw = 0;
            spilled = 0;
            // The header has no increment, because the inner loop advances row up to the end of
            // the block.
            for (std::size_t row = 0; row < ROWS;)
            {
                const std::size_t end = (row + ROWS_PER_BLOCK < ROWS) ? row + ROWS_PER_BLOCK : ROWS;
                for (; row < end; ++row)
                {
                    for (std::uint32_t j = 0; j < 4; ++j)
                    {
                        // Columns hold different numbers of cells, so each wraps at its own
                        // length: row 8192 reads integer cell 0 again.
                        const std::string& cell = columns[j].cells[row % columns[j].cells.size()];
                        enplait_put(encoder, j, cell.data(), static_cast<std::int32_t>(cell.size()));
                        raw += cell.size();
                    }
                }
                bytes.resize(enplait_size(encoder));
                spilled += static_cast<std::uint64_t>(enplait_save(encoder, bytes.data()));
            }
            enplait_free(encoder);
        }
        state.counters["ratio"] = static_cast<double>(spilled) / static_cast<double>(raw);
        state.counters["raw_MB"] = static_cast<double>(raw) / 1e6;
        state.counters["spilled_MB"] = static_cast<double>(spilled) / 1e6;
    }
    BENCHMARK(BM_PlaitSpilledTable)->Unit(benchmark::kMillisecond)->Iterations(1);
}
