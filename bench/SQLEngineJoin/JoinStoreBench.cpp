// The hash join's storage: blocks of about 8 KiB written to the partition
// file and read back one at a time, over a plain and over an encrypted swap
// file, against plain swap-file writes and reads of the same bytes in the
// same run; and rows per second through HHRelationalDataSource (each row
// copied into the one-row block and read from it) against reading the same
// input directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "JoinStoreTestSupport.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"

namespace
{
    using namespace QuarnRelationalTest;

    const int BLOCKS = 2000;

    /// A block of rows of 100 bytes that nearly fills a record.
    Support::AutoPtr<MemBlock> FullBlock(quarn_uint32 in_capacity)
    {
        Support::AutoPtr<MemBlock> block = Support::MakeAutoPtr<MemBlock>(1, 0);
        const std::string row(100, 'r');
        while (block->GetSize() + 8 + row.size() <= in_capacity)
        {
            block->WriteData(row.data(), static_cast<quarn_uint32>(row.size()));
        }
        return block;
    }

    /// 0: partition file over a plain swap file; 1: over an encrypted one;
    /// 2: the same record bytes written and read on a plain swap file.
    void BM_PartitionFileBlocks(benchmark::State& io_state)
    {
        const int mode = static_cast<int>(io_state.range(0));
        TypeFactoryGuard types;
        quarn_int64 blocks = 0;
        for (auto _ : io_state)
        {
            if (2 == mode)
            {
                Support::AutoPtr<Support::IFile> file = DSI::FileFactory::Create(nullptr, 2, false);
                file->SetErrorMode(Support::ERRORMODE_THROW);
                std::vector<quarn_uint8> record(PartitionFile::DEFAULT_RECORD_SIZE, 'r');
                for (int i = 0; i < BLOCKS; ++i)
                {
                    file->Write(record.data(), static_cast<quarn_int64>(record.size()));
                }
                for (int i = 0; i < BLOCKS; ++i)
                {
                    file->Seek(static_cast<quarn_int64>(i) * static_cast<quarn_int64>(record.size()),
                               Support::DIRECTION_FROM_START);
                    file->ReadFully(record.data(), static_cast<quarn_int64>(record.size()));
                }
                benchmark::DoNotOptimize(record.data());
            }
            else
            {
                Support::SharedPtr<PartitionFile> file(new PartitionFile(DSI::FileFactory::Create(nullptr, 2, 1 == mode)));
                Support::AutoPtr<MemBlock> block = FullBlock(file->GetBlockSize(false));
                for (int i = 0; i < BLOCKS; ++i)
                {
                    file->WriteBlock(0, *block);
                }
                MemBlock read(1, 0);
                while (file->LoadPartition(0, &read))
                {
                }
                benchmark::DoNotOptimize(read.GetNumRows());
            }
            blocks += BLOCKS;
        }
        io_state.SetItemsProcessed(blocks);
        io_state.SetLabel(0 == mode ? "partition file, plain" : 1 == mode ? "partition file, encrypted" : "swap file");
    }
    BENCHMARK(BM_PartitionFileBlocks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

    const quarn_int64 ROWS = 100000;

    /// Input 0: rows (BIGINT, VARCHAR) held in memory; 1: a data-store
    /// table of two BIGINT columns read through ETTable.
    Support::AutoPtr<ETRelationalExpr> Input(int in_kind)
    {
        if (1 == in_kind)
        {
            return Support::MakeAutoPtr<ETTable>(MakeTable(2, ROWS), false);
        }
        std::vector<ByteRow> rows;
        rows.reserve(ROWS);
        for (quarn_int64 i = 0; i < ROWS; ++i)
        {
            rows.push_back({BigIntBytes(i), "name " + std::to_string(i % 977)});
        }
        return Support::MakeAutoPtr<BytesRelation>(std::vector<quarn_int16>{SQL_BIGINT, SQL_VARCHAR}, std::move(rows));
    }

    /// Arguments: the input (as above); 0 read directly, 1 through
    /// HHRelationalDataSource (the row copied into the block, read from it).
    void BM_HashJoinSourceRows(benchmark::State& io_state)
    {
        const int kind = static_cast<int>(io_state.range(0));
        const bool throughSource = (1 == io_state.range(1));
        TypeFactoryGuard types;
        Support::AutoPtr<ETRelationalExpr> input = Input(kind);
        const HHDataSource::DataNeededMap map = {0, 1, 2};
        HHRelationalDataSource source(input.Get(), nullptr, &map, 3, Support::SharedPtr<PartitionFile>());
        MemBlock block(3, 64);
        block.AddAllocatedMemory(1u << 20);
        source.SetCache(&block);
        Support::AutoPtr<Support::SqlTypeMetadata> first(TypeFactoryGuard::NewType(SQL_BIGINT));
        Support::AutoPtr<Support::SqlTypeMetadata> second(
            input->GetColumn(1)->GetMetadata()->Clone());
        ETDataRequest id(first.Get(), false);
        ETDataRequest name(second.Get(), false);
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT, 1);
        quarn_int64 rows = 0;
        for (auto _ : io_state)
        {
            input->Open(ETRelationalExpr::Context());
            quarn_uint64 bytes = 0;
            if (throughSource)
            {
                source.Open(ETRelationalExpr::Context());
                while (source.Move(next))
                {
                    quarn_uint32 length = 0;
                    source.GetColumn(length, 0);
                    bytes += length;
                    source.GetColumn(length, 1);
                    bytes += length;
                    ++rows;
                }
            }
            else
            {
                while (input->Move(next))
                {
                    input->RetrieveData(0, id);
                    input->RetrieveData(1, name);
                    bytes += 8 + name.GetSqlData()->GetLength();
                    ++rows;
                }
            }
            benchmark::DoNotOptimize(bytes);
            input->Reset();
            input->Close();
        }
        io_state.SetItemsProcessed(rows);
        io_state.SetLabel(std::string(0 == kind ? "rows in memory, " : "data-store table, ") +
                          (throughSource ? "HHRelationalDataSource" : "input directly"));
    }
    BENCHMARK(BM_HashJoinSourceRows)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
}
