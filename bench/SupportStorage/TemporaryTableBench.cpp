// Temporary tables: rows of 4 integer and 2 short text columns appended and
// read back through a TemporaryTable, within a 16 MiB budget (spilling to a
// plain or encrypted swap file, raw or compressed blocks) against a budget
// that holds every row, with the peak of the memory manager's accounting.
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/IMemoryContext.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Runs a whole TemporaryTable life cycle per iteration: append all rows, read them forward,
    // and check the sum of the ids. The memory budget given to a local MemoryManager decides
    // whether blocks must be swapped out, and FillOrderAssistant decides which one goes first.
    // Swap file encryption is chosen by a property on a driver installed as the process-wide
    // instance, so that driver must be in place before the table and removed before it is
    // destroyed. Columns supplies the typed values used for both writing and reading.
    constexpr quarn_uint64 MIB = 1048576;
    constexpr quarn_uint64 SPILL_BUDGET = 16 * MIB;
    // 8192 MiB is 8589934592 bytes, beyond 32 bits, so MIB has to be a 64-bit constant.
    constexpr quarn_uint64 IN_MEMORY_BUDGET = 8192 * MIB;
    // Only a hint; the block_KiB counter reports the size in actual use.
    constexpr quarn_uint64 HINT_BLOCK_BYTES = 65536;

    class BenchContext : public IMemoryContext
    {
    public:
        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        // The object's own address serves as an identifier that no other live context shares.
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return 0; }
        std::atomic<bool> m_canceled{false};

    protected:
        // Empty because the context is a local variable: its scope ends its life, so the last
        // release must not delete it.
        void OnFinalRelease() override {}
    };

    /// Gives up blocks in the order they were filled; reads here are
    /// sequential, so the block given up is never the one in use.
    class FillOrderAssistant : public ISwapAssistant
    {
    public:
        // New blocks join at the back. The list holds plain pointers and does not own the blocks.
        void AddBlock(RowBlock* in_block) override { m_resident.push_back(in_block); }
        // The assistant sets no limit of its own.
        bool CanAllocateBlock(const RowBlockProperties&) override { return true; }
        // The clone starts with an empty list and does not take over the resident blocks.
        AutoPtr<ISwapAssistant> Clone() override { return AutoPtr<ISwapAssistant>(new FillOrderAssistant()); }
        quarn_uint64 GetBlockCount() override { return m_resident.size(); }
        AutoPtr<IRowBlockIterator> CreateBlockIterator() override { return AutoPtr<IRowBlockIterator>(); }
        // Searches the resident blocks one by one. Null means that none of them holds the row, for
        // instance because its block has been given up.
        RowBlock* FindBlock(quarn_uint64 in_rowNumber) override
        {
            const auto found = std::find_if(m_resident.begin(), m_resident.end(),
                                            [in_rowNumber](RowBlock* in_block) { return in_block->HasRow(in_rowNumber); });
            return (m_resident.end() == found) ? nullptr : *found;
        }
        // Finishing with a block does not move it, so the order stays that of AddBlock.
        void OnFinishAppending(RowBlock*) override {}
        void OnFinishRetrieving(RowBlock*) override {}
        // Takes the oldest block off the front: after adding A, B and C it returns A and leaves B
        // and C. The block is only dropped from the list, not deleted. Null means there is nothing
        // to give up.
        RowBlock* ReleaseBlock() override
        {
            if (m_resident.empty())
            {
                return nullptr;
            }
            RowBlock* block = m_resident.front();
            m_resident.pop_front();
            return block;
        }
        void Reset() override { m_resident.clear(); }

    private:
        std::deque<RowBlock*> m_resident;
    };

    // Exists to carry the swap encryption property; it creates no environment.
    class BenchDriver : public DSIDriver
    {
    public:
        IEnvironment* CreateEnvironment() override { return nullptr; }
    };

    /// The columns and one typed value per column.
    struct Columns
    {
        Columns() : m_types(ENC_UTF8, ENC_UTF8), m_columns(true)
        {
            const struct
            {
                quarn_int16 m_type;
                quarn_uint32 m_size;
            } specs[] = {{SQL_INTEGER, 0}, {SQL_INTEGER, 0}, {SQL_BIGINT, 0}, {SQL_INTEGER, 0},
                         {SQL_VARCHAR, 16}, {SQL_VARCHAR, 8}};
            for (const auto& spec : specs)
            {
                AutoPtr<SqlTypeMetadata> metadata(m_types.CreateNewSqlTypeMetadata(spec.m_type));
                AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
                if (0 != spec.m_size)
                {
                    metadata->SetLengthOrIntervalPrecision(spec.m_size);
                    columnMetadata->m_columnLength = spec.m_size;
                }
                // The value is created while metadata is still held here; two lines further on it
                // is moved into the column.
                m_values.push_back(SqlDataFactory().CreateNewSqlData(metadata.Get()));
                // Number and Text fill only the buffer, so the value is marked as not null once,
                // up front.
                m_values.back()->SetNull(false);
                m_columns.AddColumn(AutoPtr<DSIColumn>(new DSIResultSetColumn(std::move(metadata), std::move(columnMetadata))));
            }
        }

        // Copies sizeof(T) bytes, so T must match the column's width. The returned pointer stays
        // owned by m_values, and the next call for the same column overwrites its contents; the
        // value must be written to the table before then.
        template <typename T>
        SqlData* Number(size_t in_column, T in_value)
        {
            std::memcpy(m_values[in_column]->GetBuffer(), &in_value, sizeof(in_value));
            return m_values[in_column].Get();
        }
        // in_length is in bytes without a terminator, and it is set before the buffer is fetched.
        // As with Number, the result is a shared value that the next call for this column
        // overwrites.
        SqlData* Text(size_t in_column, const char* in_text, size_t in_length)
        {
            m_values[in_column]->SetLength(static_cast<quarn_uint32>(in_length));
            std::memcpy(m_values[in_column]->GetBuffer(), in_text, in_length);
            return m_values[in_column].Get();
        }

        SqlTypeMetadataFactory m_types;
        DSIResultSetColumns m_columns;
        std::vector<AutoPtr<SqlData>> m_values;
    };

    // Arguments: rows, spilling (0: a budget that holds every row, 1: 16 MiB),
    // compressed (0/1), encrypted (0/1).
    void BM_TemporaryTableAppendAndRead(benchmark::State& state)
    {
        const quarn_uint64 rows = static_cast<quarn_uint64>(state.range(0));
        const bool spilling = 0 != state.range(1);
        const bool compressed = 0 != state.range(2);
        BenchDriver driver;
        // The property is set before the driver is installed, so the driver is never visible
        // without it.
        driver.SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES, AttributeData::MakeNewUInt32AttributeData(
                                                              static_cast<quarn_uint32>(state.range(3))));
        DSIDriverSingleton::SetInstance(&driver, nullptr);
        MemoryManager::GetInstance();
        MemoryManagerSettings settings;
        settings.m_maximumMemorySize = spilling ? SPILL_BUDGET : IN_MEMORY_BUDGET;
        settings.m_lowMemoryThreshold = settings.m_maximumMemorySize;
        // The table is handed this local manager, so the chosen budget and the accounted peak
        // apply to this run alone.
        MemoryManager memory(settings);
        BenchContext context;
        Columns columns;
        static const char* const s_cities[] = {"Lisbon", "Oslo", "Quito", "Accra", "Hanoi", "Perth", "Lima", "Riga"};
        char code[16];
        // Kept across iterations, so it ends as the highest value of the whole run.
        quarn_uint64 peak = 0;
        quarn_uint64 blocks = 0;
        for (auto _ : state)
        {
            AutoPtr<TemporaryTableInfo> info(new TemporaryTableInfo(&columns.m_columns));
            // Each table gets a new assistant, so no block pointers of an earlier table remain in
            // its list.
            TemporaryTable table(&context, std::move(info), TemporaryTable::GetMaxCachedLOBSize(), HINT_BLOCK_BYTES, 2,
                                 AutoPtr<ISwapAssistant>(new FillOrderAssistant()), compressed, &memory);
            for (quarn_uint64 row = 0; row < rows; ++row)
            {
                // A row must be appended before its six values are written, and each value is
                // prepared immediately before its own write.
                table.AppendRow();
                const quarn_int32 id = static_cast<quarn_int32>(row);
                table.WriteData(0, columns.Number(0, id), 0);
                table.WriteData(1, columns.Number(1, static_cast<quarn_int32>(row % 977)), 0);
                table.WriteData(2, columns.Number(2, static_cast<quarn_int64>(row) * 1000 + 13), 0);
                table.WriteData(3, columns.Number(3, -id), 0);
                const int length = std::snprintf(code, sizeof(code), "C-%u", static_cast<unsigned>(row % 50000));
                table.WriteData(4, columns.Text(4, code, static_cast<size_t>(length)), 0);
                const char* city = s_cities[row % 8];
                table.WriteData(5, columns.Text(5, city, std::strlen(city)), 0);
                // The accounting is sampled when a block is full, not at every row; the sample
                // after the read loop adds the state at the end.
                if (table.IsAppendBlockFull())
                {
                    peak = std::max(peak, memory.GetAllocatedMemorySize());
                }
            }
            quarn_uint64 idSum = 0;
            // Reading begins without any explicit rewind after the last append.
            while (table.Move(TemporaryTable::DIR_NEXT, 0))
            {
                for (quarn_uint16 column = 0; column < 6; ++column)
                {
                    table.RetrieveData(column, columns.m_values[column].Get(), static_cast<quarn_signed_native>(0),
                                       static_cast<quarn_unsigned_native>(-1));
                }
                quarn_int32 id = 0;
                // The read goes into the value that last held the final appended id. If nothing
                // were retrieved, 4 rows would sum to 4 * 3 = 12 instead of the expected 6, so the
                // check below would notice.
                std::memcpy(&id, columns.m_values[0]->GetBuffer(), sizeof(id));
                idSum += static_cast<quarn_uint64>(id);
            }
            if (idSum != rows * (rows - 1) / 2)
            {
                state.SkipWithError("rows read back wrong");
            }
            benchmark::DoNotOptimize(idSum);
            peak = std::max(peak, memory.GetAllocatedMemorySize());
            // Taken while the table still exists; it is destroyed at the end of the iteration.
            blocks = table.GetSwapManager().GetBlockCount();
            state.counters["block_KiB"] =
                static_cast<double>(table.GetSwapManager().GetBlockProperties().GetBlockMemorySize()) / 1024.0;
        }
        // The driver is a local variable, so the singleton must let go of it before the function
        // returns and leaves it with a dangling pointer.
        DSIDriverSingleton::SetInstance(nullptr, nullptr);
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
        state.counters["peak_accounted_MiB"] = static_cast<double>(peak) / static_cast<double>(MIB);
        state.counters["blocks"] = static_cast<double>(blocks);
    }
    // Two runs stay in memory, raw and compressed. The product adds eight spilling ones: two row
    // counts, each raw or compressed and plain or encrypted. Four million rows sum to
    // 7999998000000 in the id check, well within 64 bits.
    BENCHMARK(BM_TemporaryTableAppendAndRead)
        ->ArgNames({"rows", "spill", "compressed", "encrypted"})
        ->Args({1000000, 0, 0, 0})
        ->Args({1000000, 0, 1, 0})
        ->ArgsProduct({{1000000, 4000000}, {1}, {0, 1}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
