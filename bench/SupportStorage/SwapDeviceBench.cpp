// Swap devices: 1 M rows of a few integer and short text columns, raw and
// compressed, written to and read back from a device over a plain and over
// an encrypted swap file, against the same bytes through a plain swap file.
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/TemporaryTable/DiskSwapDevice.h"
#include "DSI/TemporaryTable/IRowBlockBufferProvider.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncryptedRandomAccessFile.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Separates the cost of a swap device from that of the file beneath it by sending identical
    // blocks through both. A Table fills its blocks once per layout, and the benchmarks then share
    // them through TableOf. The device benchmarks flush those blocks and read them back by start
    // row number, while the plain-file ones write and read the same buffers in sequence. All four
    // report throughput over the stored bytes, so compressed runs count compressed bytes, not the
    // rows' raw size.
    constexpr quarn_uint32 ROWS = 1000000;
    constexpr quarn_uint64 BLOCK_BYTES = 65536;

    /// Closes a compressed block before its bytes go out, as a swap manager does.
    class Buffers : public IRowBlockBufferProvider
    {
    public:
        explicit Buffers(RowBlockProperties* in_properties) : m_spare(in_properties) {}
        // Starts from -1 and passes on the length that the block leaves in it. The other overload
        // hands the block a length that the caller already knows.
        quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_uint64& out_length) override
        {
            quarn_int64 length = -1;
            quarn_uint8* buffer = io_block.GetBuffer(length);
            out_length = static_cast<quarn_uint64>(length);
            return buffer;
        }
        quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_int64 in_length) override
        {
            return io_block.GetBuffer(in_length);
        }
        // Keeps the plait state between blocks: Table passes it to each new block and, with
        // compression, takes it back once that block is serialised.
        RowBlock m_spare;
    };

    /// The table's blocks, filled and serialised once per layout.
    struct Table
    {
        // Builds the columns, then the properties over them, then the buffers over the properties,
        // and only then the blocks. Each block goes through a fixed sequence: receive the plait
        // state, prepare for writing, set the first row number, append rows, serialise if
        // compressed, and report its length.
        explicit Table(bool in_compressed) : m_columns(true)
        {
            static SqlTypeMetadataFactory s_types(ENC_UTF8, ENC_UTF8);
            const struct
            {
                quarn_int16 m_type;
                quarn_uint32 m_size;
            } specs[] = {{SQL_INTEGER, 0}, {SQL_BIGINT, 0}, {SQL_VARCHAR, 16}, {SQL_VARCHAR, 8}};
            for (const auto& spec : specs)
            {
                AutoPtr<SqlTypeMetadata> metadata(s_types.CreateNewSqlTypeMetadata(spec.m_type));
                AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
                if (0 != spec.m_size)
                {
                    metadata->SetLengthOrIntervalPrecision(spec.m_size);
                    columnMetadata->m_columnLength = spec.m_size;
                }
                m_columns.AddColumn(AutoPtr<DSIColumn>(new DSIResultSetColumn(std::move(metadata), std::move(columnMetadata))));
            }
            m_properties.Reset(new RowBlockProperties(&m_columns, nullptr, 256, BLOCK_BYTES, in_compressed));
            m_buffers.Reset(new Buffers(m_properties.Get()));
            static const char* const s_cities[] = {"Lisbon", "Oslo", "Quito", "Accra", "Hanoi", "Perth", "Lima", "Riga"};
            quarn_uint32 row = 0;
            while (row < ROWS)
            {
                m_blocks.emplace_back(new RowBlock(m_properties.Get()));
                RowBlock& block = *m_blocks.back();
                block.TransferPlait(m_buffers->m_spare);
                block.PrepareWrite();
                // The start row number identifies the block later, when the read benchmark asks
                // the device for it.
                block.SetRowRange(row, 0);
                // The row limit is tested first, so no empty row is appended after the last one.
                // When AppendRow refuses, row has not advanced and the same row opens the next
                // block. This relies on a fresh block taking at least one row, or the outer loop
                // would not end.
                while ((row < ROWS) && block.AppendRow())
                {
                    const quarn_int32 id = static_cast<quarn_int32>(row);
                    const quarn_int64 amount = static_cast<quarn_int64>(row % 977) * 1000 + 13;
                    const std::string code = "C-" + std::to_string(row % 50000);
                    const char* city = s_cities[row % 8];
                    block.WriteData(0, &id, sizeof(id));
                    block.WriteData(1, &amount, sizeof(amount));
                    block.WriteData(2, code.data(), static_cast<quarn_uint32>(code.size()));
                    block.WriteData(3, city, static_cast<quarn_uint32>(std::strlen(city)));
                    ++row;
                }
                // Serialising comes before the length is read, so that m_bytes counts the
                // compressed form. The plait state then returns to the spare block for the next
                // round.
                if (block.GetProperties().UseCompression())
                {
                    block.Serialize();
                    m_buffers->m_spare.TransferPlait(block);
                }
                quarn_int64 length = -1;
                block.GetBuffer(length);
                m_bytes += static_cast<quarn_uint64>(length);
            }
        }

        // The members are declared in order of dependence: properties point to the columns, and
        // buffers and blocks to the properties. Destruction runs in reverse, so the blocks go
        // before what they refer to; keep this order.
        DSIResultSetColumns m_columns;
        Quarn::Support::AutoPtr<RowBlockProperties> m_properties;
        Quarn::Support::AutoPtr<Buffers> m_buffers;
        std::vector<Quarn::Support::AutoPtr<RowBlock>> m_blocks;
        // Stored length of all blocks together, the bytes one pass moves.
        quarn_uint64 m_bytes = 0;
    };

    // The first call builds both tables, whichever one is asked for, and they stay in memory until
    // the process ends. Callers fetch the table before their timed loop, so this cost is not
    // measured.
    Table& TableOf(bool in_compressed)
    {
        static Table s_raw(false);
        static Table s_compressed(true);
        return in_compressed ? s_compressed : s_raw;
    }

    // For encryption the plain swap file is moved into the encrypting wrapper, which then owns it.
    // The caller gets a single file object either way.
    AutoPtr<IFile> SpillFile(bool in_encrypted)
    {
        AutoPtr<IFile> file(new SwapFile(nullptr));
        if (in_encrypted)
        {
            return AutoPtr<IFile>(new EncryptedRandomAccessFile(std::move(file), nullptr));
        }
        return file;
    }

    // Arguments: compressed (0/1), encrypted (0/1).
    void BM_SwapDeviceWrite(benchmark::State& state)
    {
        Table& table = TableOf(0 != state.range(0));
        for (auto _ : state)
        {
            // A new device and file per iteration make every pass write from the start. Their
            // setup and teardown are therefore part of the measured time.
            DiskSwapDevice device(table.m_buffers.Get(), SpillFile(0 != state.range(1)));
            for (const auto& block : table.m_blocks)
            {
                device.DoFlushBlock(*block);
            }
            benchmark::DoNotOptimize(device.GetNextWritePosition());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.m_bytes));
        state.counters["blocks"] = static_cast<double>(table.m_blocks.size());
        state.counters["stored_MB"] = static_cast<double>(table.m_bytes) / 1e6;
    }
    BENCHMARK(BM_SwapDeviceWrite)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_SwapDeviceRead(benchmark::State& state)
    {
        Table& table = TableOf(0 != state.range(0));
        DiskSwapDevice device(table.m_buffers.Get(), SpillFile(0 != state.range(1)));
        // The device is filled once before timing, so the loop measures reads alone.
        for (const auto& block : table.m_blocks)
        {
            device.DoFlushBlock(*block);
        }
        // Built from the table's own properties, so its layout matches the blocks it receives.
        RowBlock back(table.m_properties.Get());
        for (auto _ : state)
        {
            for (const auto& block : table.m_blocks)
            {
                // The one target block is reused, so the contents of the previous read are cleared
                // first.
                back.Reset();
                // The table's block supplies only the row number to look up; the contents come
                // from the device.
                benchmark::DoNotOptimize(device.ReadBlock(block->GetStartRowNum(), back));
            }
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.m_bytes));
    }
    BENCHMARK(BM_SwapDeviceRead)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

    // The same bytes, in the same pieces, straight through a plain swap file.
    void BM_PlainSwapFileWrite(benchmark::State& state)
    {
        Table& table = TableOf(0 != state.range(0));
        for (auto _ : state)
        {
            SwapFile file(nullptr);
            for (const auto& block : table.m_blocks)
            {
                quarn_int64 length = -1;
                // The same buffer and length as counted in m_bytes, so the result is comparable
                // with the device benchmark.
                const quarn_uint8* bytes = block->GetBuffer(length);
                file.Write(bytes, length);
            }
            benchmark::DoNotOptimize(file.GetPosition());
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.m_bytes));
    }
    BENCHMARK(BM_PlainSwapFileWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_PlainSwapFileRead(benchmark::State& state)
    {
        Table& table = TableOf(0 != state.range(0));
        SwapFile file(nullptr);
        // A plain file keeps no index of its blocks, so the lengths must be remembered and
        // replayed in the order of writing.
        std::vector<quarn_int64> lengths;
        for (const auto& block : table.m_blocks)
        {
            quarn_int64 length = -1;
            const quarn_uint8* bytes = block->GetBuffer(length);
            file.Write(bytes, length);
            lengths.push_back(length);
        }
        // Twice the nominal block size, 131072 bytes, leaves room for a piece longer than 64 KiB.
        std::vector<quarn_uint8> buffer(BLOCK_BYTES * 2);
        for (auto _ : state)
        {
            // Each pass ends behind the last block, so without the rewind the next one would find
            // nothing to read.
            file.Seek(0, DIRECTION_FROM_START);
            for (const quarn_int64 length : lengths)
            {
                file.ReadFully(buffer.data(), length);
            }
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.m_bytes));
    }
    BENCHMARK(BM_PlainSwapFileRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
