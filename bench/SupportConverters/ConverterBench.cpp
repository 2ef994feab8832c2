// Benchmarks of the converters on column-sized text: plain ASCII and mixed
// Latin text, through the kernels, the wide-string converter, the ODBC string
// converter and a stream converter.
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ICU/WideStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include "siconv.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Quarn;
using namespace Quarn::Support;

namespace converter_bench
{
// 4 KiB of UTF-8: ASCII only, or one two-byte letter in four characters.
std::string Utf8Text(bool in_mixed)
{
    std::string text;
    // The size is tested before a whole character is added, so a letter is never split. ASCII text
    // ends at exactly 4096 bytes; mixed text takes 5 bytes per four characters, reaches 4095 after
    // 3276 characters and ends at 4097 with one more letter.
    for (int i = 0; text.size() < 4096; ++i)
    {
        if (in_mixed && (0 == i % 4))
        {
            text += "\xC3\xA9";
        }
        else
        {
            text.push_back(static_cast<char>('a' + i % 26));
        }
    }
    return text;
}

// Kernel mode: 0 plain loop, 1 scalar fast paths, 2 SSE4.2 fast paths.
void SetMode(int in_mode)
{
    siconv_use_fast_paths(0 != in_mode);
    // Mode 1 turns the first switch on and this one off; mode 0 turns both off.
    siconv_use_sse42(2 == in_mode);
}

// The source text of a kernel benchmark: UTF-8, or the same as UTF-16LE.
std::string SourceText(int in_source, bool in_mixed)
{
    const std::string utf8 = Utf8Text(in_mixed);
    if (SICONV_UTF8 == in_source)
    {
        return utf8;
    }
    const quarn_wstring wide(utf8.c_str(), QUARN_NTS, ENC_UTF8);
    // Pointer and byte length are both passed because UTF-16 text of ASCII letters has a zero in
    // every second byte, which would end a C string at once. 4096 ASCII bytes become 8192 here.
    return std::string(reinterpret_cast<const char*>(wide.GetConstBuffer()), static_cast<size_t>(wide.GetLengthInBytes()));
}

template <int Source, int Target>
void BM_Kernel(benchmark::State& io_state)
{
    SetMode(static_cast<int>(io_state.range(0)));
    std::string text = SourceText(Source, 0 != io_state.range(1));
    // Three times the source covers each direction: UTF-8 to UTF-16 at most doubles the bytes, and
    // UTF-16 to UTF-8 turns 2 bytes into at most 3.
    std::vector<unsigned char> target(3 * text.size());
    siconv_kernel kernel = siconv_proc(Source, Target);
    for (auto _ : io_state)
    {
        // Both descriptors are set up anew for each call, so no position moved by one pass carries
        // into the next.
        buf source;
        buf dest;
        buf_map_data(&source, text.data(), text.size(), text.size());
        buf_map(&dest, target.data(), target.size());
        benchmark::DoNotOptimize(kernel(&source, &dest, SICONV_FINAL));
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * text.size()));
    // The switches outlast this function. Without this line a run in mode 0 would leave the plain
    // loop on for whatever benchmark follows.
    SetMode(2);
}
// Three modes by two texts give six runs; the first argument is the mode, the second selects mixed
// text.
BENCHMARK_TEMPLATE(BM_Kernel, SICONV_UTF8, SICONV_UTF16LE)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK_TEMPLATE(BM_Kernel, SICONV_UTF16LE, SICONV_UTF8)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK_TEMPLATE(BM_Kernel, SICONV_UTF8, SICONV_UTF16BE)->ArgsProduct({{2}, {0}});

// A column value of 64 bytes into a wide string, by encoding.
void BM_WideStringFromBytes(benchmark::State& io_state)
{
    WideStringConverter converter;
    const EncodingType encoding = static_cast<EncodingType>(io_state.range(0));
    // ASCII bytes mean the same characters in all three encodings, so the runs differ in the
    // converter's path and not in the data.
    std::string text = Utf8Text(false).substr(0, 64);
    quarn_wstring out;
    for (auto _ : io_state)
    {
        converter.ConvertToWString(text.data(), static_cast<quarn_int32>(text.size()), encoding, out);
        benchmark::DoNotOptimize(out.GetConstBuffer());
    }
}
BENCHMARK(BM_WideStringFromBytes)->Arg(ENC_UTF8)->Arg(ENC_LATIN1)->Arg(ENC_ISO_8859_2);

void BM_ODBCStringToSQLWCHAR(benchmark::State& io_state)
{
    Platform::InitializePlatform(false, DriverType::DRIVER);
    quarn_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    IODBCStringConverter* converter = Platform::GetPlatform()->GetODBCStringConverter();
    const quarn_wstring text(Utf8Text(false).substr(0, 64).c_str(), QUARN_NTS, ENC_UTF8);
    // Room to spare, or a target that truncates.
    const quarn_int32 units = static_cast<quarn_int32>(io_state.range(0));
    // The size counts 16-bit units. The text has 64 characters, so 256 units leave room and 32
    // cannot hold it.
    std::vector<char16_t> target(static_cast<size_t>(units));
    bool truncated = false;
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(converter->ConvertWStringToSQLWCHARString(text, target.data(), units, false, truncated));
    }
    Platform::UninitializePlatform();
}
BENCHMARK(BM_ODBCStringToSQLWCHAR)->Arg(256)->Arg(32);

void BM_StreamConverter(benchmark::State& io_state)
{
    StreamConverterFactory factory;
    factory.SetUseOptimizedConverters(0 != io_state.range(0));
    AutoPtr<IWideStreamConverter> converter = factory.CreateStreamConverter(ENC_UTF8, ENC_UTF16_LE, true);
    std::string text = Utf8Text(true);
    // Smaller than the output on purpose of the loop below: 3277 characters make 6554 bytes of
    // UTF-16, which takes at least seven fills of 1024 bytes.
    std::vector<unsigned char> target(1024);
    for (auto _ : io_state)
    {
        // Clears what the previous pass left in the converter before the same text is set as
        // source again.
        converter->Reset();
        converter->SetSource(text.data(), static_cast<quarn_int32>(text.size()));
        do
        {
            // The same buffer is offered again for each round, so a round overwrites the output of
            // the one before.
            converter->SetTarget(target.data(), static_cast<quarn_int32>(target.size()));
            benchmark::DoNotOptimize(converter->Convert(true));
        } while (converter->HasDataToConvert());
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * text.size()));
}
BENCHMARK(BM_StreamConverter)->Arg(1)->Arg(0);
}
