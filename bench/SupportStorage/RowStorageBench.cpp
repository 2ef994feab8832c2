// Row hash over key lengths of every class, a row packed and read back, and
// the scanning right trimmer: each is per row or per value in the engine.
#include "RowStore.h"
#include "rowform.h"
#include "rowhash.h"

#include "Support/PlatformAbstraction/ICU/RightTrimmer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Times four row-storage operations in isolation: hashing a key, packing and unpacking a row,
    // filling a small store, and trimming trailing spaces. Inputs are prepared before each loop,
    // and results go to DoNotOptimize so that the compiler cannot remove the work. The store
    // benchmark differs in that it builds and destroys its object inside the loop, so that cost is
    // included in its time.
    void BM_RowHash(benchmark::State& state)
    {
        const std::string key(static_cast<size_t>(state.range(0)), 'k');
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(Quarn::quarn_cityhash32(key.data(), key.size()));
        }
        state.SetBytesProcessed(state.iterations() * state.range(0));
    }
    BENCHMARK(BM_RowHash)->Arg(4)->Arg(12)->Arg(24)->Arg(64)->Arg(1024);

    void BM_RowFormPutGet(benchmark::State& state)
    {
        // One alignment per column, in the order of values: 8 and 4 for the two integers, 1 for
        // the text and the last column.
        const uint8_t aligned[] = {8, 4, 1, 1};
        Quarn::rowform* form = Quarn::rowform_create(4, aligned);
        const uint64_t id = 42;
        const uint32_t count = 7;
        const char* name = "a customer name";
        // The text length of 15 leaves out the terminator; the fourth value has no data and length
        // -1.
        const Quarn::rowval values[] = {{reinterpret_cast<const unsigned char*>(&id), 8},
                                        {reinterpret_cast<const unsigned char*>(&count), 4},
                                        {reinterpret_cast<const unsigned char*>(name), 15},
                                        {nullptr, -1}};
        // The values carry 8 + 4 + 15 = 27 bytes, so 256 leaves ample room for padding and
        // whatever the form adds.
        std::vector<unsigned char> row(256);
        Quarn::rowval all[4];
        for (auto _ : state)
        {
            // The size depends on the values, so it is computed anew in each iteration and belongs
            // to the measured cost, as does the read back from the row just written.
            const Quarn::rowval dst{row.data(), static_cast<int64_t>(Quarn::rowform_size(form, values))};
            Quarn::rowform_put(form, values, &dst);
            benchmark::DoNotOptimize(Quarn::rowform_get_all(form, all, row.data()));
        }
        Quarn::rowform_destroy(form);
    }
    BENCHMARK(BM_RowFormPutGet);

    void BM_RowStorePut(benchmark::State& state)
    {
        const uint8_t aligned[] = {8};
        const uint64_t value = 1;
        for (auto _ : state)
        {
            // A new store per iteration keeps each pass starting from empty.
            Quarn::RowStore store(2, aligned, 1);
            for (uint32_t r = 0; r < 1024; ++r)
            {
                store.Put(Quarn::RowStoreValue{8, &value}, 0, r);
                store.Put(Quarn::RowStoreValue{3, "abc"}, 1, r);
            }
            benchmark::DoNotOptimize(store.DataSize());
        }
        // 1024 rows of two columns make 2048 puts.
        state.SetItemsProcessed(state.iterations() * 2048);
    }
    BENCHMARK(BM_RowStorePut);

    void BM_RightTrimUtf16(benchmark::State& state)
    {
        Quarn::Support::AutoPtr<Quarn::Support::RightTrimmer> trimmer;
        Quarn::Support::RightTrimmer::Create(trimmer, Quarn::Support::ENC_UTF16_LE);
        std::vector<uint8_t> value(64, 0);
        for (size_t i = 0; i < value.size(); i += 2)
        {
            // Only even offsets are written; the zero fill supplies the high bytes of the
            // little-endian units. The value is 10 units of 'x' followed by 22 spaces.
            value[i] = i < 20 ? 'x' : ' ';
        }
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(trimmer->RightTrim(value.data(), static_cast<uint32_t>(value.size())));
        }
    }
    BENCHMARK(BM_RightTrimUtf16);
}
