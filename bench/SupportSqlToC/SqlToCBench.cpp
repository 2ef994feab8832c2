// Benchmarks of the per-value SQL-to-C converters made through the factory:
// the rate of values (or bytes) and the heap allocations each value costs.
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/IWarningListener.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "../AllocationCounter.h"

namespace sql_to_c_bench
{
using QuarnBench::s_allocations;
}

using namespace Quarn::Support;

namespace sql_to_c_bench
{
// Measures single-value conversions by building a complete source, target and converter once and
// then calling Convert in a loop. Each benchmark picks types, bytes and buffer size and passes
// them to a Pair, and Measure runs the loop and derives rates and allocations from it. The
// allocation counter is shared by the whole process, so Measure works with the difference between
// two readings, and the Pair must be finished before the first.
class NullListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

// One source value, one target record and their converter.
struct Pair
{
    // Prepares everything in dependency order: source metadata and its encoding, the source value
    // made from them, the target with buffer and encoding, and last the converter, which is chosen
    // from both sides.
    Pair(quarn_int16 in_sqlType, const void* in_bytes, quarn_uint32 in_length, quarn_int16 in_cType,
         quarn_uint32 in_octetLength, EncodingType in_sourceEncoding = ENC_UTF8,
         EncodingType in_targetEncoding = ENC_INVALID)
        : m_metaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        Platform::InitializePlatform(false, DriverType::DRIVER);
        m_meta.Reset(m_metaFactory.CreateNewSqlTypeMetadata(in_sqlType));
        m_meta->SetEncoding(in_sourceEncoding);
        m_source.Reset(m_dataFactory.CreateNewSqlData(m_meta.Get()).Detach());
        // The length is set before the buffer is requested, so there is room for the bytes copied
        // next.
        m_source->SetLength(in_length);
        std::memcpy(m_source->GetBuffer(), in_bytes, in_length);
        // At least 64 bytes, so a fixed-size target declared with octet length 0 still has
        // storage. A request for 32 gives 64, one for 8194 gives 8194.
        m_buffer.resize(in_octetLength > 64 ? in_octetLength : 64);
        m_target = MakeAutoPtr<SqlCData>(&m_cFactory, in_cType);
        // The target keeps a raw pointer into m_buffer, so the string must not be resized from
        // here on.
        m_target->SetDataPointer(m_buffer.data());
        m_target->GetMetadata()->SetOctetLength(in_octetLength);
        // ENC_INVALID serves as the mark for no choice and leaves the target's encoding as its
        // metadata set it.
        if (ENC_INVALID != in_targetEncoding)
        {
            m_target->GetMetadata()->SetEncoding(in_targetEncoding);
        }
        m_converter = m_factory.CreateNewSqlToCConverter(m_source.Get(), m_target.Get(), &m_listener);
    }

    ~Pair() { Platform::UninitializePlatform(); }

    SqlTypeMetadataFactory m_metaFactory;
    SqlDataFactory m_dataFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlConverterFactory m_factory;
    NullListener m_listener;
    AutoPtr<SqlTypeMetadata> m_meta;
    AutoPtr<SqlData> m_source;
    AutoPtr<SqlCData> m_target;
    std::string m_buffer;
    // Declared last and so destroyed first, while the source, target, listener and factory it was
    // made with still exist.
    AutoPtr<ISqlToCConverter> m_converter;
};

void Measure(benchmark::State& io_state, Pair& io_pair, quarn_int64 in_bytesPerValue)
{
    // Read after the Pair is built, so allocations of the set-up are not charged to the values.
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        // The result is released at the end of each iteration, which puts its cost into the
        // measured time.
        AutoPtr<ConversionResult> result = io_pair.m_converter->Convert(*io_pair.m_source, *io_pair.m_target);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(io_pair.m_buffer.data());
    }
    const long allocations = s_allocations.load() - before;
    io_state.SetItemsProcessed(io_state.iterations());
    // A caller passes 0 when bytes say nothing useful, as for single numbers; only the item rate
    // is then reported.
    if (0 < in_bytesPerValue)
    {
        io_state.SetBytesProcessed(io_state.iterations() * in_bytesPerValue);
    }
    io_state.counters["allocs_per_value"] =
        static_cast<double>(allocations) / static_cast<double>(io_state.iterations());
}

void BM_IntegerToSlong(benchmark::State& io_state)
{
    const quarn_int32 value = -123456;
    Pair pair(SQL_INTEGER, &value, 4, SQL_C_SLONG, 0);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_IntegerToSlong);

void BM_BigintToChar(benchmark::State& io_state)
{
    const quarn_int64 value = -9223372036854775807LL;
    // The text has 20 characters, a sign and 19 digits, so 32 bytes hold it and its terminator.
    Pair pair(SQL_BIGINT, &value, 8, SQL_C_CHAR, 32);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_BigintToChar);

void BM_VarcharToSlong(benchmark::State& io_state)
{
    // The blanks on both sides make the converter deal with padding around the number; they count
    // in the length of 10.
    const std::string text = " -1234567 ";
    Pair pair(SQL_VARCHAR, text.data(), static_cast<quarn_uint32>(text.size()), SQL_C_SLONG, 0);
    Measure(io_state, pair, 0);
}
BENCHMARK(BM_VarcharToSlong);

// 4 KiB of text: ASCII, or one two-byte letter in four characters.
std::string Text(bool in_mixed)
{
    std::string text;
    // Whole characters are added until the size reaches 4096, so the mixed text ends one byte
    // over, at 4097 bytes and 3277 characters.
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

void BM_Utf8ToUtf16(benchmark::State& io_state)
{
    const std::string text = Text(0 != io_state.range(0));
    // Sized for the larger case: 4096 ASCII characters need 8192 bytes of UTF-16 and 2 for the
    // terminator. The mixed text needs only 6556.
    Pair pair(SQL_VARCHAR, text.data(), static_cast<quarn_uint32>(text.size()), SQL_C_WCHAR, 2 * 4096 + 2,
              ENC_UTF8, ENC_UTF16_LE);
    Measure(io_state, pair, static_cast<quarn_int64>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16)->Arg(0)->Arg(1);

void BM_UnchangedCopy(benchmark::State& io_state)
{
    const std::string text = Text(true);
    // Source and target share one encoding, and the extra byte is for the terminator; without it
    // the last character would not fit.
    Pair pair(SQL_VARCHAR, text.data(), static_cast<quarn_uint32>(text.size()), SQL_C_CHAR,
              static_cast<quarn_uint32>(text.size() + 1), ENC_UTF8, ENC_UTF8);
    Measure(io_state, pair, static_cast<quarn_int64>(text.size()));
}
BENCHMARK(BM_UnchangedCopy);
}
