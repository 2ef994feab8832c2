// Benchmarks of the column-at-a-time SQL-to-C converter: one Convert of a
// 1,000-row block, in both source layouts and with column-wise and row-wise
// target arrays, against the per-value converter called once per row and a
// plain strided copy of the same bytes; heap allocations per block.
#define QUARN_BENCH_COUNTER_ONLY
#include "../AllocationCounter.h"

#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Quarn::Support;

namespace sql_to_c_bulk_bench
{
// Compares three ways of moving a column of 1,000 values into application arrays: the bulk
// converter, the single-value converter in a row loop, and a bare memory copy. Column builds the
// source data once and describes it as a strided block and as pointer and length pairs, along with
// target arrays in the chosen binding. Each benchmark builds its own Column, does its set-up
// before the first timed block and reports through Finish, so items, bytes and allocations are
// counted on the same basis.
constexpr quarn_uint32 ROWS = 1000;

class NullWarningListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

// The values serve as index into SHAPES, as benchmark argument and as loop bounds, so they must
// stay contiguous from 0 and in the order of that table.
enum PairId
{
    INTEGER_TO_SLONG,
    DOUBLE_TO_DOUBLE,
    INTEGER_TO_CHAR,
    VARCHAR_TO_CHAR
};

struct PairShape
{
    quarn_int16 m_sqlType;
    quarn_int16 m_cType;
    // Bytes of one source slot and of one target element.
    quarn_size_t m_sourceSlot;
    // Also the distance between values in column-wise binding and the octet length of character
    // targets.
    quarn_size_t m_element;
};

// Indexed by PairId. 12 bytes hold the longest 32-bit integer, 11 characters with its sign, and a
// terminator. The 24-byte text slot holds 16 characters, which fit in 32 bytes with a terminator.
constexpr PairShape SHAPES[] = {
    { SQL_INTEGER, SQL_C_SLONG, 4, 4 },
    { SQL_DOUBLE, SQL_C_DOUBLE, 8, 8 },
    { SQL_INTEGER, SQL_C_CHAR, 4, 12 },
    { SQL_VARCHAR, SQL_C_CHAR, 24, 32 },
};

/// A column of 1,000 source values in both layouts, its target arrays and
/// the descriptions of the pair.
struct Column
{
    explicit Column(PairId in_pair, bool in_rowWise)
        : m_shape(SHAPES[in_pair]), m_sqlMetaFactory(ENC_UTF8, ENC_UTF16_LE)
    {
        Platform::InitializePlatform(false, DriverType::DRIVER);
        m_sqlMeta.Reset(m_sqlMetaFactory.CreateNewSqlTypeMetadata(m_shape.m_sqlType));
        m_cMeta.Reset(m_cMetaFactory.CreateNewSqlCTypeMetadata(m_shape.m_cType));
        m_cMeta->SetEncoding(ENC_UTF8);
        // Fixed-length C types have their size from the type; only the character targets need to
        // be told how much room an element has.
        if (!m_cMeta->IsFixedLength())
        {
            m_cMeta->SetOctetLength(static_cast<quarn_uint32>(m_shape.m_element));
        }
        // Sized in full before the loop, because the pairs keep pointers into this string and a
        // later reallocation would leave them dangling.
        m_data.assign(ROWS * m_shape.m_sourceSlot, '\0');
        for (quarn_uint32 row = 0; row < ROWS; ++row)
        {
            char* slot = &m_data[row * m_shape.m_sourceSlot];
            // Right as it stands for the numeric types, whose slot is exactly one value of 4 or 8
            // bytes; the text branch replaces it.
            quarn_int32 length = static_cast<quarn_int32>(m_shape.m_sourceSlot);
            if (SQL_INTEGER == m_shape.m_sqlType)
            {
                // The product is cast to signed before the subtraction, so early rows come out
                // negative: row 0 gives -3000000, row 379 gives 1301 and row 999 gives 4911081.
                const quarn_int32 value = static_cast<quarn_int32>(row * 7919) - 3000000;
                std::memcpy(slot, &value, sizeof(value));
            }
            else if (SQL_DOUBLE == m_shape.m_sqlType)
            {
                // Steps of 1.25 are exact in binary. Row 0 gives -17.5, row 14 gives 0 and row 999
                // gives 1231.25.
                const double value = row * 1.25 - 17.5;
                std::memcpy(slot, &value, sizeof(value));
            }
            else
            {
                // The number runs from 1000000 to 1012987, always seven digits, so every text has
                // 16 characters.
                const std::string text = "customer-" + std::to_string(1000000 + row * 13);
                // No terminator is copied; the recorded length delimits the text, and the other 8
                // bytes of the slot stay zero.
                std::memcpy(slot, text.data(), text.size());
                length = static_cast<quarn_int32>(text.size());
            }
            m_lengths.push_back(length);
            m_pairs.push_back({ slot, length });
        }
        // The blocks are filled only after the loop, since each push_back may move the vectors
        // whose data pointers are stored here. Both describe the same bytes in m_data.
        m_strided = { { BULK_LAYOUT_STRIDED, ROWS }, m_data.data(), m_shape.m_sourceSlot, m_lengths.data(),
                      sizeof(quarn_int32) };
        m_pairBlock = { { BULK_LAYOUT_PAIRS, ROWS }, m_pairs.data() };

        // Row-wise: rows of { SQLLEN length; value }, as an application binds a
        // structure per row; column-wise: two arrays.
        if (in_rowWise)
        {
            // Rounds the row up to a multiple of SQLLEN so that the length word of the next row
            // stays aligned. With an 8-byte SQLLEN a 4-byte value gives 19 / 8 * 8 = 16, a 12-byte
            // element 24 and a 32-byte element 40.
            m_targetStride = (sizeof(SQLLEN) + m_shape.m_element + sizeof(SQLLEN) - 1) / sizeof(SQLLEN) *
                             sizeof(SQLLEN);
            // Length and value sit in the same row, so both advance by the whole row.
            m_lengthStride = m_targetStride;
            // Storage made of SQLLEN words gives the rows their alignment; a 16-byte row takes two
            // words, 2,000 for the column.
            m_rows.assign(ROWS * m_targetStride / sizeof(SQLLEN), 0);
            m_lengthBase = m_rows.data();
            // The value starts right behind the length word of its row.
            m_targetBase = reinterpret_cast<char*>(m_rows.data()) + sizeof(SQLLEN);
        }
        else
        {
            m_targetStride = m_shape.m_element;
            m_lengthStride = sizeof(SQLLEN);
            // Separate arrays: values lie one element apart and lengths one SQLLEN apart, with no
            // padding between them.
            m_targets.assign(ROWS * m_shape.m_element, '\0');
            m_indicators.assign(ROWS, 0);
            m_lengthBase = m_indicators.data();
            m_targetBase = m_targets.data();
        }
    }

    ~Column() { Platform::UninitializePlatform(); }

    PairShape m_shape;
    SqlTypeMetadataFactory m_sqlMetaFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    AutoPtr<SqlTypeMetadata> m_sqlMeta;
    AutoPtr<SqlCTypeMetadata> m_cMeta;
    std::string m_data;
    std::vector<quarn_int32> m_lengths;
    std::vector<BulkSourcePair> m_pairs;
    // The blocks and the base pointers below refer to this object's own vectors, so a member-wise
    // copy would still point into the original. Column is therefore passed by reference.
    BulkStridedSourceBlock m_strided{};
    BulkPairsSourceBlock m_pairBlock{};
    // Only one set is filled: targets and indicators for column-wise binding, m_rows for row-wise.
    // The base pointers and strides hide the difference from the benchmarks.
    std::string m_targets;
    std::vector<SQLLEN> m_indicators;
    std::vector<SQLLEN> m_rows;
    char* m_targetBase = nullptr;
    SQLLEN* m_lengthBase = nullptr;
    quarn_size_t m_targetStride = 0;
    quarn_size_t m_lengthStride = 0;
};

// Turns the run-time pair into a converter type fixed at compile time, one instantiation per case,
// without going through the factory. The pair must be the one the column was built with, as the
// metadata comes from the column; a value outside the enum gives null.
AutoPtr<ISqlToCBulkConverter> MakeBulkConverter(const Column& in_column, PairId in_pair)
{
    const SqlTypeMetadata& sql = *in_column.m_sqlMeta;
    const SqlCTypeMetadata& c = *in_column.m_cMeta;
    switch (in_pair)
    {
        case INTEGER_TO_SLONG:
            return MakeAutoPtr<SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_SLONG>>>(sql, c,
                                                                                                      nullptr);
        case DOUBLE_TO_DOUBLE:
            return MakeAutoPtr<SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_DOUBLE, TDW_C_DOUBLE>>>(sql, c,
                                                                                                     nullptr);
        case INTEGER_TO_CHAR:
            return MakeAutoPtr<SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_CHAR>>>(sql, c,
                                                                                                     nullptr);
        case VARCHAR_TO_CHAR:
            return MakeAutoPtr<SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>>>(sql, c, nullptr);
    }
    return nullptr;
}

// Every iteration is one block, so items are iterations times 1,000, while allocations are divided
// by iterations alone. Bytes count source slots: a text row counts 24 although 16 carry
// characters. Ten blocks of text thus report 10,000 items and 240,000 bytes.
void Finish(benchmark::State& io_state, long in_allocations, quarn_size_t in_bytesPerRow)
{
    io_state.SetItemsProcessed(io_state.iterations() * ROWS);
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * ROWS * in_bytesPerRow));
    io_state.counters["allocs_per_block"] =
        static_cast<double>(in_allocations) / static_cast<double>(io_state.iterations());
}

/// Arguments: pair, layout (1 or 2), row-wise binding (0 or 1).
void BM_BulkConvert(benchmark::State& io_state)
{
    const PairId pair = static_cast<PairId>(io_state.range(0));
    Column column(pair, 0 != io_state.range(2));
    AutoPtr<ISqlToCBulkConverter> converter = MakeBulkConverter(column, pair);
    // The two blocks have different types, so each arm is cast to the common base; the reference
    // binds to the column's own block and copies nothing.
    const BulkSourceBlock& block = (BULK_LAYOUT_STRIDED == io_state.range(1))
                                       ? static_cast<const BulkSourceBlock&>(column.m_strided)
                                       : static_cast<const BulkSourceBlock&>(column.m_pairBlock);
    NullWarningListener warnings;
    // The listener is given the address of this variable, so it has to outlive the listener.
    quarn_signed_native row = 1;
    SqlToCBulkConversionListener listener(0, &row, &warnings);
    // Taken after column, converter and listener exist, so only allocations made in the loop are
    // counted.
    const long before = QuarnBench::s_allocations.load();
    for (auto _ : io_state)
    {
        // Every block starts again at the first row, whatever value the previous pass left behind.
        row = 1;
        // Values and lengths each get a base and a stride, so the same call serves both bindings;
        // the element size is the room for one value, not the distance to the next.
        benchmark::DoNotOptimize(converter->Convert(block, column.m_targetBase,
                                                    static_cast<SQLLEN>(column.m_shape.m_element),
                                                    column.m_targetStride, column.m_lengthBase,
                                                    column.m_lengthStride, &listener));
        benchmark::ClobberMemory();
    }
    Finish(io_state, QuarnBench::s_allocations.load() - before, column.m_shape.m_sourceSlot);
}

void BulkArguments(benchmark::internal::Benchmark* io_benchmark)
{
    // Four pairs, two layouts and two bindings make 16 runs. Args are given in the order in which
    // BM_BulkConvert reads range(0) to range(2).
    for (int pair = INTEGER_TO_SLONG; pair <= VARCHAR_TO_CHAR; ++pair)
    {
        for (int layout = 1; layout <= 2; ++layout)
        {
            for (int rowWise = 0; rowWise <= 1; ++rowWise)
            {
                io_benchmark->Args({ pair, layout, rowWise });
            }
        }
    }
}
BENCHMARK(BM_BulkConvert)->ArgNames({ "pair", "layout", "rowwise" })->Apply(BulkArguments);

/// The per-value converter of the same pair, once per row, into the same
/// column-wise arrays.  Argument: pair.
void BM_PerValueConvert(benchmark::State& io_state)
{
    const PairId pair = static_cast<PairId>(io_state.range(0));
    // Column-wise on purpose: the loop below indexes m_lengthBase by row, which is right only when
    // lengths lie one SQLLEN apart.
    Column column(pair, false);
    SqlDataFactory dataFactory;
    std::vector<AutoPtr<SqlData>> sources;
    // Each row gets its own source value before timing starts, so the loop measures conversion and
    // not the loading of values.
    for (quarn_uint32 row = 0; row < ROWS; ++row)
    {
        sources.emplace_back(dataFactory.CreateNewSqlData(column.m_sqlMeta.Get()).Detach());
        sources.back()->SetLength(static_cast<quarn_uint32>(column.m_lengths[row]));
        std::memcpy(sources.back()->GetBuffer(), column.m_pairs[row].m_value,
                    static_cast<size_t>(column.m_lengths[row]));
    }
    SqlCData target(&column.m_cMetaFactory, column.m_shape.m_cType);
    // This target has metadata of its own, so encoding and octet length are set again to match
    // what the bulk converter gets from the column.
    target.GetMetadata()->SetEncoding(ENC_UTF8);
    if (!target.GetMetadata()->IsFixedLength())
    {
        target.GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(column.m_shape.m_element));
    }
    target.SetDataPointer(column.m_targetBase);
    NullWarningListener warnings;
    SqlConverterFactory factory;
    // The first row stands for all of them: every source was created from the same metadata, so
    // one converter serves the whole column.
    AutoPtr<ISqlToCConverter> converter = factory.CreateNewSqlToCConverter(sources[0].Get(), &target, &warnings);
    const long before = QuarnBench::s_allocations.load();
    for (auto _ : io_state)
    {
        for (quarn_uint32 row = 0; row < ROWS; ++row)
        {
            // Rebinds the target to the row's element, as the converter handles one value at a
            // time. Row 3 of the integer-to-text pair is written at byte 36.
            target.SetDataPointer(column.m_targetBase + row * column.m_targetStride);
            AutoPtr<ConversionResult> result = converter->Convert(*sources[row], target);
            benchmark::DoNotOptimize(result);
            // Stores the indicator in the caller's array, with SQL_NULL_DATA in place of a length
            // for a null.
            column.m_lengthBase[row] = target.IsNull() ? SQL_NULL_DATA : target.GetConvertedLength();
        }
        benchmark::ClobberMemory();
    }
    Finish(io_state, QuarnBench::s_allocations.load() - before, column.m_shape.m_sourceSlot);
}
BENCHMARK(BM_PerValueConvert)->ArgName("pair")->DenseRange(INTEGER_TO_SLONG, VARCHAR_TO_CHAR);

/// One pass of the floor: the source bytes copied at the strides, Width
/// bytes a row (the fixed sizes, known to the compiler as the routines'
/// are), or the row's length cut to the element when Width is 0.
template <quarn_size_t Width>
void CopyColumn(Column& io_column)
{
    // Reads the strided description only; source and target advance by their own strides, for
    // example 4 and 12 bytes for the integer-to-text pair.
    const BulkStridedSourceBlock& block = io_column.m_strided;
    const quarn_size_t element = io_column.m_shape.m_element;
    const char* source = static_cast<const char*>(block.m_data);
    char* target = io_column.m_targetBase;
    for (quarn_uint32 row = 0; row < ROWS; ++row)
    {
        const quarn_size_t length = static_cast<quarn_size_t>(io_column.m_lengths[row]);
        // Decided at compile time, so the fixed widths contain neither the length comparison nor a
        // copy of variable size.
        if constexpr (0 == Width)
        {
            // The cut keeps a long value from running into the next element. Here 16 characters
            // are less than 32, so the text is copied whole, without a terminator.
            std::memcpy(target, source, (length < element) ? length : element);
        }
        else
        {
            std::memcpy(target, source, Width);
        }
        // Records the full source length, even where the copy was cut.
        io_column.m_lengthBase[row] = static_cast<SQLLEN>(length);
        source += block.m_dataStride;
        target += io_column.m_targetStride;
    }
}

/// The floor: a strided copy of the same source bytes and a length word per
/// row, column-wise.  Argument: pair.
void BM_StridedCopy(benchmark::State& io_state)
{
    const PairId pair = static_cast<PairId>(io_state.range(0));
    Column column(pair, false);
    for (auto _ : io_state)
    {
        // Chosen by source slot and not by pair, so both integer pairs copy 4 bytes and the
        // 24-byte text slot takes the variable-length copy. The choice is made once per block and
        // adds little to 1,000 rows.
        switch (column.m_shape.m_sourceSlot)
        {
            case 4:
                CopyColumn<4>(column);
                break;
            case 8:
                CopyColumn<8>(column);
                break;
            default:
                CopyColumn<0>(column);
                break;
        }
        benchmark::ClobberMemory();
    }
    // Allocations are passed as 0 and not counted, since the copy loop only moves memory.
    Finish(io_state, 0, column.m_shape.m_sourceSlot);
}
// DenseRange includes both ends, so each of the four pairs has a floor to compare with.
BENCHMARK(BM_StridedCopy)->ArgName("pair")->DenseRange(INTEGER_TO_SLONG, VARCHAR_TO_CHAR);
}
