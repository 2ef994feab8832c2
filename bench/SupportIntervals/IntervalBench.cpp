// Interval values and SQL typed values on their hot paths: one sort key, one
// hash, one product and quotient, one text read and written, one literal
// parsed with a reused parser, and an owned value grown piece by piece.
#include <benchmark/benchmark.h>

#include "Support/AutoPtr.h"
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"

#include <cstring>

using namespace Quarn::Support;

// Runs the interval types, the interval literal parser and a growing binary value through their
// frequent operations. Constant inputs are built before the loops, while the running sum, the
// value set from text and the parser with its result are deliberately carried from one iteration
// to the next. Each benchmark stands alone and shares nothing with the others.
static void BM_DaySecondSortKey(benchmark::State& state)
{
    const TDWDaySecondInterval value(12, 3, 4, 5, 678901, true);
    quarn_uint8 key[TDWDaySecondInterval::SORTKEY_LENGTH];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value.GetSortKey(key, sizeof(key)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DaySecondSortKey);

static void BM_DaySecondHash(benchmark::State& state)
{
    const TDWDaySecondInterval value(12, 3, 4, 5, 678901, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TDWDaySecondInterval::Hash(value, 17));
    }
}
BENCHMARK(BM_DaySecondHash);

static void BM_DaySecondMultiplyDivide(benchmark::State& state)
{
    TDWDaySecondInterval value(12, 3, 4, 5, 678901, false);
    for (auto _ : state)
    {
        // Multiplying and then dividing by 3 chains both operations on a temporary and leaves the
        // input as it was. The cast fixes the divisor's type, and with it the overload of Divide.
        benchmark::DoNotOptimize(value.Multiply(3, 6).Divide(static_cast<quarn_uint32>(3), 6));
    }
}
BENCHMARK(BM_DaySecondMultiplyDivide);

static void BM_DayHourRunningSum(benchmark::State& state)
{
    const TDWDayHourInterval step(0, 5, false);
    TDWDayHourInterval sum;
    for (auto _ : state)
    {
        sum += step;
        // Keeps the day count bounded in long runs. At 5 hours a step, 24 steps add 5 days, so the
        // restart comes only after about 4.32 billion steps and hardly touches the average.
        if (sum.Day > 900000000u)
        {
            sum = TDWDayHourInterval();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DayHourRunningSum);

static void BM_DaySecondSetAndToString(benchmark::State& state)
{
    const char* text = "-12 03:04:05.678901";
    const std::size_t length = std::strlen(text);
    TDWDaySecondInterval value;
    for (auto _ : state)
    {
        // Overwrites the same object each time, so no construction of an interval is timed, only
        // reading the text and writing it back.
        value.Set(text, length, 2, 6, true);
        benchmark::DoNotOptimize(value.ToString(6, false));
    }
}
BENCHMARK(BM_DaySecondSetAndToString);

static void BM_ParseLiteral(benchmark::State& state)
{
    // Parser and result are made once, so the figures show the cost of a further literal and not
    // of a first one.
    IntervalParser parser;
    const char* text = "{INTERVAL -'1 02:03:04.5' DAY(3) TO SECOND(6)}";
    const std::size_t length = std::strlen(text);
    IntervalData data;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(parser.Parse(text, length, data));
    }
}
BENCHMARK(BM_ParseLiteral);

static void BM_OwnedValueAppend(benchmark::State& state)
{
    SqlTypeMetadataFactory typeFactory(ENC_UTF8, ENC_UTF16_LE);
    // Lives outside the loop because every value is created from a pointer to it.
    const AutoPtr<SqlTypeMetadata> meta(typeFactory.CreateNewSqlTypeMetadata(-3 /* SQL_VARBINARY */));
    SqlDataFactory factory;
    const quarn_uint32 piece = static_cast<quarn_uint32>(state.range(0));
    for (auto _ : state)
    {
        AutoPtr<SqlData> value = factory.CreateNewSqlData(meta.Get());
        value->SetLength(0);
        // Grows the value to 1 MiB: 256 steps at 4096 bytes, 16 at 65536. Both sizes divide 1 MiB,
        // so the last step ends exactly there; another size would run past it.
        for (quarn_uint32 written = 0; written < 1u << 20; written += piece)
        {
            value->SetLength(written + piece);
            // The buffer is asked for again after each SetLength, since growth may move it and an
            // earlier pointer would then dangle. Only the new piece is written.
            std::memset(static_cast<quarn_uint8*>(value->GetBuffer()) + written, 1, piece);
        }
        benchmark::DoNotOptimize(value->GetBuffer());
    }
}
BENCHMARK(BM_OwnedValueAppend)->Arg(4096)->Arg(65536);
