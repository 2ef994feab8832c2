// The external merge sort: tables of no, one and many blocks, spilled to
// plain, encrypted and compressed blocks; duplicate and NULL keys; the runs
// of each pass under a small fan-in; a cancel anywhere in the sort raising
// "OperationCanceled" at once while the caller's manager keeps every row;
// and a large sort under a budget of a few blocks.
#include "ETSwapTestSupport.h"

#include <algorithm>
#include <memory>
#include <random>

#include "DSI/TemporaryTable/RowBlockProperties.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"

namespace QuarnETMergeSortTest
{
namespace
{
    using namespace QuarnETSwapTest;

    constexpr quarn_uint64 HINT = 1024;

    /// Integer keys in either direction; raises the cancel flag at its
    /// m_cancelAt-th comparison (0: never).
    class CountingComparator : public ETCellComparator
    {
    public:
        quarn_int32 Compare(const void* in_left, quarn_uint32, const void* in_right, quarn_uint32) override
        {
            if ((0 != m_cancelAt) && (++m_count == m_cancelAt))
            {
                m_flag->store(true);
            }
            quarn_int32 left = 0;
            quarn_int32 right = 0;
            ReadCells(in_left, in_right, left, right);
            const quarn_int32 order = (left < right) ? -1 : ((right < left) ? 1 : 0);
            return m_descending ? -order : order;
        }

        bool m_descending = false;
        quarn_uint64 m_cancelAt = 0;
        quarn_uint64 m_count = 0;
        std::atomic<bool>* m_flag = nullptr;
    };

    /// Row in_index of the test tables: a key from a range of 60 values
    /// (many duplicates), NULL in about every seventh row, and a text naming
    /// the row, so that the sorted rows can be matched to the rows written.
    KeyRow RowAt(quarn_uint64 in_index)
    {
        quarn_uint64 x = (in_index + 1) * 0x9E3779B97F4A7C15ULL;
        x ^= x >> 29;
        KeyRow row;
        if (0 != (x % 7))
        {
            row.m_key = static_cast<quarn_int32>((x >> 8) % 60) - 30;
        }
        row.m_text = "r" + std::to_string(in_index);
        return row;
    }

    /// Whether the rows are in key order, NULLs first.
    bool InKeyOrder(const std::vector<KeyRow>& in_rows, bool in_descending)
    {
        return std::is_sorted(in_rows.begin(), in_rows.end(), [in_descending](const KeyRow& a, const KeyRow& b) {
            if (!a.m_key || !b.m_key)
            {
                return !a.m_key && b.m_key;
            }
            return in_descending ? (*b.m_key < *a.m_key) : (*a.m_key < *b.m_key);
        });
    }

    /// The rows as a multiset, for comparing content whatever the order.
    std::vector<std::string> Content(const std::vector<KeyRow>& in_rows)
    {
        std::vector<std::string> content;
        for (const KeyRow& row : in_rows)
        {
            content.push_back((row.m_key ? std::to_string(*row.m_key) : std::string("NULL")) + "|" + row.m_text);
        }
        std::sort(content.begin(), content.end());
        return content;
    }

    class ETMergeSortTest : public ::testing::Test
    {
    protected:
        ETMergeSortTest() : m_columns(true), m_keys(&m_cells, 0), m_comparator(&m_keys)
        {
            AddColumns(m_columns, {{SQL_INTEGER}, {SQL_VARCHAR, 16}});
            m_cells.m_flag = &m_context.m_canceled;
        }

        void TearDown() override { m_manager.CleanupMemoryRecords(&m_context); }

        /// A manager of the rows, at most in_resident blocks in memory, the
        /// others written to its swap file.
        Support::AutoPtr<DSI::SwapManager> Filled(const std::vector<KeyRow>& in_rows, bool in_compress,
                                                  quarn_uint64 in_resident = 3)
        {
            Support::AutoPtr<DSI::SwapManager> manager(new DSI::SwapManager(
                &m_context, HINT, &m_columns, nullptr, 256, 3,
                Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(in_resident, &m_manager)), in_compress,
                &m_manager));
            for (const KeyRow& row : in_rows)
            {
                AppendKeyRow(*manager, row);
            }
            return manager;
        }

        /// A manager of in_blocks blocks, the last holding in_extra rows
        /// beyond its first; out_rows receives the rows written.
        Support::AutoPtr<DSI::SwapManager> FilledToBlocks(quarn_uint64 in_blocks, quarn_uint64 in_extra, bool in_compress,
                                                          std::vector<KeyRow>& out_rows)
        {
            Support::AutoPtr<DSI::SwapManager> manager = Filled({}, in_compress);
            out_rows.clear();
            while ((manager->GetBlockCount() < in_blocks) || (0 < in_extra))
            {
                if (manager->GetBlockCount() == in_blocks)
                {
                    --in_extra;
                }
                out_rows.push_back(RowAt(out_rows.size()));
                AppendKeyRow(*manager, out_rows.back());
            }
            EXPECT_EQ(in_blocks, manager->GetBlockCount());
            return manager;
        }

        TestContext m_context;
        DSI::MemoryManager m_manager{Budget(256 * MIB)};
        DSI::DSIResultSetColumns m_columns;
        CountingComparator m_cells;
        ETKeySet m_keys;
        ETRowComparator m_comparator;
    };

    TEST_F(ETMergeSortTest, TablesOfEverySizeComeBackSortedWithEveryRowInPlainCompressedAndEncryptedBlocks)
    {
        const struct
        {
            const char* m_name;
            quarn_uint64 m_blocks;
            quarn_uint64 m_extraRows;
            quarn_uint32 m_maxBlocks;
            bool m_descending;
            std::vector<quarn_uint64> m_runs; // empty: not checked
        } cases[] = {
            {"one row", 1, 0, 2, false, {}},
            {"one block", 1, 10, 2, true, {}},
            {"five blocks, two at a time", 5, 5, 2, false, {5, 3, 2, 1}},
            {"two blocks", 2, 5, 256, true, {2, 1}},
            {"sixty blocks", 60, 5, 4, false, {}},
        };
        for (const int mode : {0, 1, 2})
        {
            const bool compress = (1 == mode);
            InstalledDriver driver(2 == mode);
            for (const auto& c : cases)
            {
                SCOPED_TRACE(std::string(c.m_name) + ", mode " + std::to_string(mode));
                std::vector<KeyRow> rows;
                Support::AutoPtr<DSI::SwapManager> manager = FilledToBlocks(c.m_blocks, c.m_extraRows, compress, rows);
                const quarn_uint64 blocks = manager->GetBlockCount();
                const bool spilled = manager->HasSwapDevice();
                m_cells.m_descending = c.m_descending;

                ETMergeSort sort(c.m_maxBlocks, m_comparator);
                sort.Sort(manager, &m_context.m_canceled);
                ASSERT_FALSE(manager.IsNull());
                const std::vector<KeyRow> sorted = ReadKeyRows(*manager);
                EXPECT_TRUE(InKeyOrder(sorted, c.m_descending));
                EXPECT_EQ(Content(rows), Content(sorted));
                if (!c.m_runs.empty())
                {
                    EXPECT_EQ(c.m_runs, sort.GetRunCounts());
                }
                if (1 < blocks)
                {
                    EXPECT_EQ(blocks, sort.GetRunCounts().front());
                    EXPECT_EQ(1u, sort.GetRunCounts().back());
                    EXPECT_LE(sort.GetMaxFanIn(), c.m_maxBlocks);
                    EXPECT_TRUE(spilled || (blocks <= 3));
                }
                else
                {
                    EXPECT_TRUE(sort.GetRunCounts().empty());
                }
                // The sorted manager keeps its minimum and can be read again.
                EXPECT_LE(3u, manager->GetOwnedBlockCount());
                EXPECT_EQ(sorted, ReadKeyRows(*manager));
            }
        }
    }

    TEST_F(ETMergeSortTest, AnEmptyTableIsHandedBackUnchanged)
    {
        Support::AutoPtr<DSI::SwapManager> manager = Filled({}, false);
        DSI::SwapManager* before = manager.Get();
        ETMergeSort sort(2, m_comparator);
        sort.Sort(manager, &m_context.m_canceled);
        EXPECT_EQ(before, manager.Get());
        EXPECT_EQ(0u, manager->GetRowCount());
        EXPECT_TRUE(sort.GetRunCounts().empty());
    }

    TEST_F(ETMergeSortTest, ACancelAnywhereRaisesOperationCanceledAtOnceAndTheCallerKeepsEveryRow)
    {
        std::vector<KeyRow> rows;
        FilledToBlocks(5, 5, false, rows);
        // How many comparisons the whole sort makes.
        quarn_uint64 total = 0;
        {
            m_cells.m_cancelAt = ~static_cast<quarn_uint64>(0);
            m_cells.m_count = 0;
            Support::AutoPtr<DSI::SwapManager> manager = Filled(rows, false);
            ETMergeSort sort(2, m_comparator);
            sort.Sort(manager, &m_context.m_canceled);
            total = m_cells.m_count;
        }
        ASSERT_GT(total, 100u);

        // The flag set before the sort, and at each comparison of the sort in
        // turn: while blocks are sorted, during merges, at the end of groups
        // and of passes.
        for (quarn_uint64 at = 0; at <= total; ++at)
        {
            SCOPED_TRACE("cancel at comparison " + std::to_string(at));
            Support::AutoPtr<DSI::SwapManager> manager = Filled(rows, false);
            m_context.m_canceled = (0 == at);
            m_cells.m_cancelAt = at;
            m_cells.m_count = 0;
            ETMergeSort sort(2, m_comparator);
            EXPECT_EQ("OperationCanceled", ErrorKey([&] { sort.Sort(manager, &m_context.m_canceled); }));
            ASSERT_FALSE(manager.IsNull());
            m_context.m_canceled = false;
            m_cells.m_cancelAt = 0;
            EXPECT_EQ(Content(rows), Content(ReadKeyRows(*manager)));
            EXPECT_EQ(3u, manager->GetMinBlocks());
        }
    }

    /// A memory manager that records the most bytes it ever had accounted.
    class PeakMemoryManager : public DSI::MemoryManager
    {
    public:
        using DSI::MemoryManager::MemoryManager;

        bool TryAllocateBlocks(DSI::IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes) override
        {
            const bool granted = DSI::MemoryManager::TryAllocateBlocks(in_requester, in_token, in_bytes);
            Record();
            return granted;
        }
        quarn_uint32 AllocateBlocks(DSI::IMemoryContext* in_requester, MemoryToken in_token, quarn_uint32 in_count,
                                    quarn_uint64 in_size, bool in_fromReserve) override
        {
            const quarn_uint32 granted =
                DSI::MemoryManager::AllocateBlocks(in_requester, in_token, in_count, in_size, in_fromReserve);
            Record();
            return granted;
        }
        void ReserveBlocks(DSI::IMemoryContext* in_requester, MemoryToken in_token, quarn_uint32 in_count,
                           quarn_uint64 in_size) override
        {
            DSI::MemoryManager::ReserveBlocks(in_requester, in_token, in_count, in_size);
            Record();
        }

        quarn_uint64 m_peak = 0;

    private:
        void Record() { m_peak = std::max(m_peak, GetAllocatedMemorySize()); }
    };

    TEST_F(ETMergeSortTest, AMillionRowsSortUnderABudgetOfAFewBlocksWithoutEverExceedingIt)
    {
        constexpr quarn_uint64 ROWS = 1000000;
        constexpr quarn_uint64 BIG_HINT = 65536;
        DSI::DSIResultSetColumns columns(true);
        AddColumns(columns, {{SQL_INTEGER}, {SQL_VARCHAR, 16}});
        DSI::RowBlockProperties layout(&columns, nullptr, 256, BIG_HINT, false);
        const quarn_uint64 budget = 8 * layout.GetBlockMemorySize();
        PeakMemoryManager memory(Budget(budget));
        TestContext context;
        {
            Support::AutoPtr<DSI::SwapManager> manager(new DSI::SwapManager(
                &context, BIG_HINT, &columns, nullptr, 256, 3,
                Support::AutoPtr<DSI::ISwapAssistant>(
                    new ETMSSwapAssistant(ETMSSwapAssistant::GetBlockLimit(0, &memory), &memory)),
                false, &memory));
            std::mt19937 random(11);
            for (quarn_uint64 i = 0; i < ROWS; ++i)
            {
                AppendKeyRow(*manager, KeyRow{static_cast<quarn_int32>(random()), "t" + std::to_string(i % 1000)});
            }
            ETRowComparator comparator(&m_keys);
            ETMergeSort sort(256, comparator);
            sort.Sort(manager, &context.m_canceled);
            EXPECT_LE(3u, sort.GetRunCounts().size());

            // In order, every row there, read back block by block.
            ASSERT_EQ(ROWS, manager->GetRowCount());
            DSI::RowBlock* block = nullptr;
            quarn_int32 previous = std::numeric_limits<quarn_int32>::min();
            quarn_uint64 outOfOrder = 0;
            for (quarn_uint64 row = 0; row < ROWS; ++row)
            {
                manager->MoveToRow(block, row, true);
                quarn_uint32 length = 0;
                quarn_int32 key = 0;
                std::memcpy(&key, block->GetCellBuffer(0, row, length), sizeof(key));
                outOfOrder += (key < previous) ? 1 : 0;
                previous = key;
            }
            manager->FinishRetrieving(block);
            EXPECT_EQ(0u, outOfOrder);
            EXPECT_LE(memory.m_peak, budget);
            EXPECT_GT(memory.m_peak, 0u);
        }
        EXPECT_EQ(0u, memory.GetAllocatedMemorySize());
        memory.CleanupMemoryRecords(&context);
    }
}
}
