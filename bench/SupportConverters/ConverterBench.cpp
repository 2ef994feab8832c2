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
    siconv_use_sse42(2 == in_mode);
}

void BM_KernelUtf8ToUtf16(benchmark::State& io_state)
{
    SetMode(static_cast<int>(io_state.range(0)));
    std::string text = Utf8Text(0 != io_state.range(1));
    std::vector<unsigned char> target(2 * text.size());
    siconv_kernel kernel = siconv_proc(SICONV_UTF8, SICONV_UTF16LE);
    for (auto _ : io_state)
    {
        buf source;
        buf dest;
        buf_map_data(&source, text.data(), text.size(), text.size());
        buf_map(&dest, target.data(), target.size());
        benchmark::DoNotOptimize(kernel(&source, &dest, SICONV_FINAL));
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * text.size()));
    SetMode(2);
}
BENCHMARK(BM_KernelUtf8ToUtf16)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_KernelUtf16ToUtf8(benchmark::State& io_state)
{
    SetMode(static_cast<int>(io_state.range(0)));
    const quarn_wstring wide(Utf8Text(0 != io_state.range(1)).c_str(), QUARN_NTS, ENC_UTF8);
    std::vector<unsigned char> target(3 * static_cast<size_t>(wide.GetLength()));
    siconv_kernel kernel = siconv_proc(SICONV_UTF16LE, SICONV_UTF8);
    const size_t bytes = static_cast<size_t>(wide.GetLengthInBytes());
    for (auto _ : io_state)
    {
        buf source;
        buf dest;
        buf_map_data(&source, const_cast<char16_t*>(wide.GetConstBuffer()), bytes, bytes);
        buf_map(&dest, target.data(), target.size());
        benchmark::DoNotOptimize(kernel(&source, &dest, SICONV_FINAL));
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * bytes));
    SetMode(2);
}
BENCHMARK(BM_KernelUtf16ToUtf8)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_KernelUtf8ToUtf16BigEndian(benchmark::State& io_state)
{
    std::string text = Utf8Text(false);
    std::vector<unsigned char> target(2 * text.size());
    siconv_kernel kernel = siconv_proc(SICONV_UTF8, SICONV_UTF16BE);
    for (auto _ : io_state)
    {
        buf source;
        buf dest;
        buf_map_data(&source, text.data(), text.size(), text.size());
        buf_map(&dest, target.data(), target.size());
        benchmark::DoNotOptimize(kernel(&source, &dest, SICONV_FINAL));
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * text.size()));
}
BENCHMARK(BM_KernelUtf8ToUtf16BigEndian);

// A column value of 64 bytes into a wide string, by encoding.
void BM_WideStringFromBytes(benchmark::State& io_state)
{
    WideStringConverter converter;
    const EncodingType encoding = static_cast<EncodingType>(io_state.range(0));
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
    std::vector<unsigned char> target(1024);
    for (auto _ : io_state)
    {
        converter->Reset();
        converter->SetSource(text.data(), static_cast<quarn_int32>(text.size()));
        do
        {
            converter->SetTarget(target.data(), static_cast<quarn_int32>(target.size()));
            benchmark::DoNotOptimize(converter->Convert(true));
        } while (converter->HasDataToConvert());
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * text.size()));
}
BENCHMARK(BM_StreamConverter)->Arg(1)->Arg(0);
}
