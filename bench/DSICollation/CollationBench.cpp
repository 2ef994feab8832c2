// The BINARY collation per value: trimming hash, plain hash and comparison
// over a value with two trailing blanks, and LIKE matching of 'abc%',
// '%abc%', 'a_c%' and '%a%b%c%' on values that match only at their end.
#include <benchmark/benchmark.h>

#include <string>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIBinaryLikeMatcher.h"

namespace
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // The argument is the whole length, blanks included: 16 gives 14 times x and two blanks. It
    // must be at least 2, or the unsigned subtraction wraps to a huge size.
    std::string Value(benchmark::State& in_state)
    {
        std::string value(static_cast<size_t>(in_state.range(0)) - 2, 'x');
        return value + "  ";
    }

    void BM_TrimmingHash(benchmark::State& io_state)
    {
        // The hasher is made before the loop, so its creation is not part of the figure.
        AutoPtr<IHasher> hasher = DSIBinaryCollation::GetInstance()->CreateHasher(ENC_UTF8);
        const std::string value = Value(io_state);
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(hasher->Hash(value.data(), value.size()));
        }
        io_state.SetBytesProcessed(io_state.iterations() * io_state.range(0));
    }
    BENCHMARK(BM_TrimmingHash)->Arg(16)->Arg(64)->Arg(4096);

    // Uses the hasher class directly instead of asking the collation for one. The value is the
    // same as in BM_TrimmingHash, blanks included, so the two figures can be set side by side.
    void BM_PlainHash(benchmark::State& io_state)
    {
        DSIBinaryHasher hasher;
        const std::string value = Value(io_state);
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(hasher.Hash(value.data(), value.size()));
        }
        io_state.SetBytesProcessed(io_state.iterations() * io_state.range(0));
    }
    BENCHMARK(BM_PlainHash)->Arg(16)->Arg(64)->Arg(4096);

    void BM_Compare(benchmark::State& io_state)
    {
        AutoPtr<ICollator> collator = DSIBinaryCollation::GetInstance()->CreateCollator(ENC_UTF8);
        const std::string a = Value(io_state);
        // The same text without its two blanks: for 16 the lengths are 16 and 14. The values
        // differ only behind the last x, so no early mismatch can cut the comparison short.
        const std::string b = a.substr(0, a.size() - 2);
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(collator->Compare(a.data(), static_cast<quarn_uint32>(a.size()), b.data(),
                                                       static_cast<quarn_uint32>(b.size())));
        }
        // Counts the length of the longer value only, not the sum of both.
        io_state.SetBytesProcessed(io_state.iterations() * io_state.range(0));
    }
    BENCHMARK(BM_Compare)->Arg(16)->Arg(64)->Arg(4096);

    // The matcher is created once per run, so the loop times matching and not the handling of the
    // pattern. No item or byte count is set, which leaves the time per match as the figure.
    void Like(benchmark::State& io_state, const std::string& in_pattern, const std::string& in_value)
    {
        AutoPtr<ILikeMatcher> matcher = DSIBinaryCollation::GetInstance()->CreateLikeMatcher(
            in_pattern.data(), static_cast<quarn_int32>(in_pattern.size()), nullptr, 0, ENC_UTF8);
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(matcher->Match(in_value.data(), static_cast<quarn_uint32>(in_value.size())));
        }
    }

    // Values where the pattern needs the whole value: "abc" + filler for
    // the prefix patterns, filler + "abc" for the searching ones.
    std::string Filled(benchmark::State& in_state, bool in_atEnd)
    {
        // For 32 the filler is 29 characters, which with "abc" makes 32 again. The argument must
        // be at least 3, or the subtraction wraps.
        std::string filler(static_cast<size_t>(in_state.range(0)) - 3, 'x');
        return in_atEnd ? filler + "abc" : "abc" + filler;
    }

    void BM_LikePrefix(benchmark::State& io_state) { Like(io_state, "abc%", Filled(io_state, false)); }
    void BM_LikeContains(benchmark::State& io_state) { Like(io_state, "%abc%", Filled(io_state, true)); }
    // The underscore takes the b of the leading "abc".
    void BM_LikeUnderscore(benchmark::State& io_state) { Like(io_state, "a_c%", Filled(io_state, false)); }
    // The filler holds no a, b or c, so at length 32 the first letter sought is found only after
    // 29 characters, and the other two follow at once.
    void BM_LikeScattered(benchmark::State& io_state) { Like(io_state, "%a%b%c%", Filled(io_state, true)); }
    BENCHMARK(BM_LikePrefix)->Arg(32)->Arg(1024);
    BENCHMARK(BM_LikeContains)->Arg(32)->Arg(1024);
    BENCHMARK(BM_LikeUnderscore)->Arg(32)->Arg(1024);
    BENCHMARK(BM_LikeScattered)->Arg(32)->Arg(1024);
}
