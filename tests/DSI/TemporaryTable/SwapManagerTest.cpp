// Swap managers: block geometry and the reservation, growth under the
// budget and swapping once it is spent, reading every row back in any order,
// appends and reads alternating, blocks handed between two managers, and the
// memory manager's accounting after destruction, Reset, FreePool, errors in
// the middle of an append and a canceled reservation.
#include "SwapTestSupport.h"

#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/PlatformAbstraction/SwapFile.h"

#include <numeric>
#include <random>
#include <thread>

using namespace QuarnSwapTest;

namespace QuarnSwapManagerTest
{
    /// {INTEGER, VARCHAR(12)}: raw rows of 28 bytes, so the hint of 280
    /// gives raw blocks of 10 rows, 400 bytes accounted each.
    constexpr quarn_uint64 HINT = 280;
    // The unit for the tests' budgets: 6 * BLOCK_MEMORY is 2,400 bytes, which is room for six
    // blocks and not for 2,400 bytes of rows.
    constexpr quarn_uint64 BLOCK_MEMORY = 400;

    /// A memory manager that fails on request, as one that runs out of
    /// memory in the middle of an append would.
    class FailingMemoryManager : public MemoryManager
    {
    public:
        explicit FailingMemoryManager(quarn_uint64 in_budget) : MemoryManager(Budget(in_budget)) {}

        bool TryAllocateBlocks(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint64 in_bytes) override
        {
            // The counter is compared before it is decremented, so 3 lets three calls pass and the
            // fourth, which sees 0, throws. That leaves -1 behind, so later calls pass again: one
            // failure for each value set.
            if (0 == m_tryCallsLeft--)
            {
                QUARN_THROW(DSIException(quarn_wstring(u"DSIMemAllocErr")));
            }
            return MemoryManager::TryAllocateBlocks(in_requester, in_token, in_bytes);
        }
        quarn_uint32 AllocateBlocks(IMemoryContext* in_requester, MemoryToken in_token, quarn_uint32 in_count,
                                    quarn_uint64 in_size, bool in_fromReserve) override
        {
            // Unlike the counter, this flag fails each call until the test clears it, and it
            // throws before the base class has accounted for anything.
            if (m_failAllocate)
            {
                QUARN_THROW(DSIException(quarn_wstring(u"DSIMemAllocErr")));
            }
            return MemoryManager::AllocateBlocks(in_requester, in_token, in_count, in_size, in_fromReserve);
        }

        int m_tryCallsLeft = 1000000;
        bool m_failAllocate = false;
    };

    /// One swap manager over {INTEGER, VARCHAR(12)} with its own budget.
    class Storage
    {
    public:
        // Without in_memory the manager runs on m_ownMemory under in_budget. With it, in_budget
        // only sizes the idle m_ownMemory, and the limits are those of the manager passed in. The
        // strategy is read from the process at this point, so a SettingsGuard has to be built
        // before the Storage.
        Storage(bool in_compressed, quarn_uint64 in_budget, size_t in_cap = 1000000, size_t in_minBlocks = 2,
                MemoryManager* in_memory = nullptr) :
            m_columns(true),
            m_ownMemory(Budget(in_budget, MemoryManager::GetInstance()->GetMemoryStrategy())),
            m_memory((nullptr == in_memory) ? &m_ownMemory : in_memory)
        {
            // The columns go in first because the block geometry is already fixed by them once the
            // swap manager is constructed.
            AddColumns(m_columns, {{SQL_INTEGER}, {SQL_VARCHAR, 12}});
            m_manager.emplace(&m_context, HINT, &m_columns, nullptr, LONG_COLUMN_WIDTH, in_minBlocks,
                              Assistant(in_cap), in_compressed, m_memory);
        }

        SwapManager& Manager() { return *m_manager; }

        /// Appends rows; each cell derived from the row number plus in_salt.
        void Append(quarn_uint64 in_count, quarn_int32 in_salt = 0)
        {
            for (quarn_uint64 i = 0; i < in_count; ++i)
            {
                // The row number comes from the manager after the append, not from i, so numbering
                // runs on over several calls: Append(1) and then Append(5) write rows 0 to 5.
                // After a Reset it starts at 0 again.
                RowBlock* block = m_manager->AppendRow();
                const quarn_uint64 row = m_manager->GetRowCount() - 1;
                block->WriteData(0, m_values.Int(static_cast<quarn_int32>(row) + in_salt));
                block->WriteData(1, m_values.Text(TextOf(row + static_cast<quarn_uint64>(in_salt))));
            }
        }

        // Leaves m_block held, so the next call hands the manager the block of the previous read
        // and the read stays open between calls. Cells are addressed by table row number, not by
        // position in the block. A failed ASSERT leaves only this function, so a calling loop goes
        // on with the next row.
        void Expect(quarn_uint64 in_row, quarn_int32 in_salt = 0)
        {
            m_manager->MoveToRow(m_block, in_row, true);
            ASSERT_NE(nullptr, m_block);
            m_block->RetrieveData(in_row, 0, m_values.m_int.Get(), 0, -1);
            m_block->RetrieveData(in_row, 1, m_values.m_text.Get(), 0, -1);
            EXPECT_EQ(static_cast<quarn_int32>(in_row) + in_salt, m_values.IntValue()) << in_row;
            EXPECT_EQ(TextOf(in_row + static_cast<quarn_uint64>(in_salt)), m_values.TextValue()) << in_row;
        }

        /// What the blocks the manager owns are accounted at.
        quarn_uint64 OwnedBytes() const
        {
            // The coder holder of a compressed manager is accounted like a block but is not part
            // of the owned count: one owned block and a holder make 2 * 400 = 800 bytes.
            const quarn_uint64 blocks = m_manager->GetOwnedBlockCount() + (m_manager->HasCoderHolder() ? 1 : 0);
            return blocks * m_manager->GetBlockProperties().GetBlockMemorySize();
        }

        quarn_uint64 Accounted() { return m_memory->GetAllocatedMemorySize(); }
        // Counts only what this context's query holds, while Accounted covers the whole memory
        // manager. The two agree as long as no other statement draws on the same manager.
        quarn_uint64 StatementBytes() { return m_memory->GetQueryMemoryUsage(m_context.GetQueryID()); }

        // The order of these members matters: they are destroyed from the last to the first, so
        // the swap manager goes before the memory manager, the context and the columns it was
        // given pointers to.
        DSIResultSetColumns m_columns;
        TestContext m_context;
        MemoryManager m_ownMemory;
        MemoryManager* m_memory;
        // Optional so that a test can destroy the manager alone and then still ask the memory
        // manager what is left on its books.
        std::optional<SwapManager> m_manager;
        RowBlock* m_block = nullptr;
        RowValues m_values;
    };

    // Test names may hold only letters and digits, and each has to be unique. The tuple is read in
    // the order of Compressed() and Encrypted(), so (true, false) becomes "CompressedPlain".
    std::string LayoutName(const ::testing::TestParamInfo<std::tuple<bool, bool>>& in_info)
    {
        return std::string(std::get<0>(in_info.param) ? "Compressed" : "Raw") +
               (std::get<1>(in_info.param) ? "Encrypted" : "Plain");
    }
}
using namespace QuarnSwapManagerTest;

TEST(SwapManagerTest, TheHintSetsTheGeometryAndTheFirstAppendAllocatesTheReservedMinimum)
{
    const struct
    {
        bool m_compressed;
        size_t m_minBlocks;
        quarn_uint64 m_maxBlockSize;
        quarn_uint32 m_rowsPerBlock;
        // One more than the minimum when compressed, for the coder holder: a minimum of 3 reserves
        // 3 * 400 = 1,200 bytes raw and 4 * 400 = 1,600 compressed.
        quarn_uint64 m_reservedBlocks;
    } cases[] = {{false, 1, 280, 21, 1}, {false, 3, 280, 21, 3}, {true, 1, 280, 0, 2}, {true, 3, 280, 0, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_compressed << "/" << c.m_minBlocks);
        Storage storage(c.m_compressed, 1048576, 1000000, c.m_minBlocks);
        const RowBlockProperties& properties = storage.Manager().GetBlockProperties();
        EXPECT_EQ(c.m_maxBlockSize, properties.GetMaxBlockSize());
        EXPECT_EQ(c.m_rowsPerBlock, properties.GetRowsPerBlock());
        EXPECT_EQ(BLOCK_MEMORY, properties.GetBlockMemorySize());
        // Reserved, nothing allocated.
        EXPECT_EQ(0u, storage.Manager().GetOwnedBlockCount());
        // The charge is made by the constructor. The first append then draws its blocks from that
        // reservation, which is why the same total is expected again after it, while the owned
        // count goes from 0 to the minimum.
        EXPECT_EQ(c.m_reservedBlocks * BLOCK_MEMORY, storage.Accounted());
        storage.Append(1);
        EXPECT_EQ(c.m_minBlocks, storage.Manager().GetOwnedBlockCount());
        EXPECT_EQ(c.m_compressed, storage.Manager().HasCoderHolder());
        EXPECT_EQ(c.m_reservedBlocks * BLOCK_MEMORY, storage.Accounted());
        // Rows that fit in the first block never make a swap device.
        storage.Append(5);
        storage.Expect(3);
        EXPECT_FALSE(storage.Manager().HasSwapDevice());
        // Counts the blocks that hold rows, not the memory: with a minimum of 3 the manager owns
        // three blocks here, but its six rows lie in one.
        EXPECT_EQ(1u, storage.Manager().GetBlockCount());
    }
}

class SwapManagerLayoutTest : public ::testing::TestWithParam<std::tuple<bool, bool>>
{
protected:
    bool Compressed() const { return std::get<0>(GetParam()); }
    bool Encrypted() const { return std::get<1>(GetParam()); }
};

TEST_P(SwapManagerLayoutTest, BlocksGrowUnderTheBudgetThenSwapAndEveryRowReadsBackInAnyOrder)
{
    // Comes before the Storage, which copies the strategy. For the plain layouts nullopt leaves
    // the driver singleton alone instead of setting the property to 0.
    SettingsGuard settings(2, Encrypted() ? std::optional<quarn_uint32>(1) : std::nullopt);
    // Room for six blocks (the coder holder among them when compressed).
    Storage storage(Compressed(), 6 * BLOCK_MEMORY);
    // At 21 rows a raw block, 500 rows need 24 blocks, four times what the budget holds, so most
    // of the table has to be on disk by the end.
    const quarn_uint64 rows = 500;
    storage.Append(rows);
    SwapManager& manager = storage.Manager();
    EXPECT_EQ(rows, manager.GetRowCount());
    EXPECT_TRUE(manager.HasSwapDevice());
    EXPECT_LT(6u, manager.GetBlockCount());
    EXPECT_EQ(storage.OwnedBytes(), storage.Accounted());
    EXPECT_GE(6 * BLOCK_MEMORY, storage.Accounted());

    for (quarn_uint64 row = 0; row < rows; ++row)
    {
        storage.Expect(row);
    }
    // The test comes before the decrement, so the unsigned counter visits 499 down to 0 and the
    // loop ends without using a wrapped value.
    for (quarn_uint64 row = rows; row-- > 0;)
    {
        storage.Expect(row);
    }
    std::vector<quarn_uint64> order(rows);
    std::iota(order.begin(), order.end(), 0);
    // The generator has a fixed seed, so a failure in the random order comes back on the next run.
    std::shuffle(order.begin(), order.end(), std::mt19937(79));
    for (const quarn_uint64 row : order)
    {
        storage.Expect(row);
    }
    EXPECT_EQ(storage.OwnedBytes(), storage.Accounted());

    // Positioning: past the end, and on the block already held.
    EXPECT_TT_THROW(manager.MoveToRow(storage.m_block, rows, true), "SwapInvalidRowNum");
    manager.MoveToRow(storage.m_block, 42, true);
    RowBlock* held = storage.m_block;
    // False does not mean failure here: it says that the block did not change. The pointer passed
    // in stays valid and row 42 is read from it.
    EXPECT_FALSE(manager.MoveToRow(storage.m_block, 42, true));
    EXPECT_EQ(held, storage.m_block);
}

TEST_P(SwapManagerLayoutTest, AppendsAndReadsAlternate)
{
    SettingsGuard settings(2, Encrypted() ? std::optional<quarn_uint32>(1) : std::nullopt);
    Storage storage(Compressed(), 6 * BLOCK_MEMORY);
    // An append after reading ends the read; a read after appending ends the append.
    quarn_uint64 appended = 0;
    // The running totals are 1, 8, 33, 36, 96, 97 and 137. At 21 rows a raw block the last one
    // needs seven blocks, one over the budget, so the alternation starts with everything resident
    // and ends with swapping.
    for (const quarn_uint64 count : {1, 7, 25, 3, 60, 1, 40})
    {
        storage.Append(count);
        appended += count;
        storage.Expect(appended - 1);
        // The last, the middle and the first row pull the read from the newest block back to the
        // oldest, so the next append starts while an old block is the one being read. With a
        // single row all three are row 0.
        storage.Expect(appended / 2);
        storage.Expect(0);
    }
    for (quarn_uint64 row = 0; row < appended; ++row)
    {
        storage.Expect(row);
    }
    EXPECT_EQ(storage.OwnedBytes(), storage.Accounted());
}

TEST_P(SwapManagerLayoutTest, BlocksMakeARoundTripBetweenTwoManagersWithTheirAccounting)
{
    SettingsGuard settings(2, Encrypted() ? std::optional<quarn_uint32>(1) : std::nullopt);
    // The cap of 6 resident blocks makes the source swap, since 200 rows need ten raw blocks. The
    // budget of 64 is left wide so that the second manager finds room for its own blocks in the
    // same memory manager.
    Storage source(Compressed(), 64 * BLOCK_MEMORY, 6);
    source.Append(200);
    // Closes the append before blocks are given away; from here AppendRow would throw until a
    // Reset.
    source.Manager().FinishWriting(false);
    {
        // Resident blocks, then swapped ones, go to a manager taking over the layout.
        SwapManager dest(source.Manager(), 2);
        // A manager built from another one owns its minimum at once, whereas one built from
        // columns owns nothing before its first append.
        EXPECT_LE(2u, dest.GetOwnedBlockCount());
        EXPECT_EQ(Compressed(), dest.HasCoderHolder());
        const quarn_uint64 sourceOwned = source.Manager().GetOwnedBlockCount();
        // What the source can spare above its minimum: if it owns 6 with a minimum of 2, it can
        // give 4. The second argument of TransferBlocks is the count the receiver should end with,
        // not the number to move, hence the receiver's own count plus give.
        const quarn_uint64 give = sourceOwned - source.Manager().GetMinBlocks();
        ASSERT_LT(1u, give);
        EXPECT_TRUE(source.Manager().TransferBlocks(dest, dest.GetOwnedBlockCount() + give));
        EXPECT_EQ(source.Manager().GetMinBlocks(), source.Manager().GetOwnedBlockCount());
        EXPECT_FALSE(source.Manager().TransferBlock(dest));
        // Swapped-out rows are still there for the source.
        for (quarn_uint64 row = 0; row < 200; row += 7)
        {
            source.Expect(row);
        }

        // The destination fills the blocks it got and gives them back.
        RowValues values;
        // Thirty rows go past one raw block of 21. The values are shifted by 1000 because the
        // blocks come from the source: a stale cell would show a number below 200 instead of 1029.
        for (quarn_uint64 row = 0; row < 30; ++row)
        {
            RowBlock* block = dest.AppendRow();
            block->WriteData(0, values.Int(static_cast<quarn_int32>(row) + 1000));
            block->WriteData(1, values.Text(TextOf(row + 1000)));
        }
        RowBlock* read = nullptr;
        dest.MoveToRow(read, 29, true);
        read->RetrieveData(29, 0, values.m_int.Get(), 0, -1);
        EXPECT_EQ(1029, values.IntValue());
        // Ends the append and the open read and empties the blocks while keeping them, so that
        // those above the minimum can be handed back. The pointer in read must not be used after
        // this.
        dest.Reset();
        const quarn_uint64 back = dest.GetOwnedBlockCount() - dest.GetMinBlocks();
        const quarn_uint64 before = source.Manager().GetOwnedBlockCount();
        // A compressed source that gave its coder holder away takes the first block back as its holder.
        const quarn_uint64 target = before + back - ((Compressed() && !source.Manager().HasCoderHolder()) ? 1 : 0);
        // If the source owns 2 and gets 4 back, the target is 6, or 5 when the first of the four
        // becomes its coder holder and so drops out of the owned count.
        EXPECT_TRUE(dest.TransferBlocks(source.Manager(), target));
        EXPECT_EQ(target, source.Manager().GetOwnedBlockCount());
        EXPECT_EQ(Compressed(), source.Manager().HasCoderHolder());
        // At its minimum a manager gives nothing.
        EXPECT_FALSE(dest.TransferBlock(source.Manager()));

        // The second manager draws on the source's memory manager and statement, so both sums have
        // to include its blocks and its holder. Once the scope ends, its share must be gone again.
        const quarn_uint64 destBytes = (dest.GetOwnedBlockCount() + (dest.HasCoderHolder() ? 1 : 0)) * BLOCK_MEMORY;
        EXPECT_EQ(source.OwnedBytes() + destBytes, source.Accounted());
        EXPECT_EQ(source.Accounted(), source.StatementBytes());
    }
    EXPECT_EQ(source.OwnedBytes(), source.Accounted());
    EXPECT_EQ(source.Accounted(), source.StatementBytes());
    for (quarn_uint64 row = 0; row < 200; ++row)
    {
        source.Expect(row);
    }
}

// Two flags combined give four runs of each layout test: RawPlain, RawEncrypted, CompressedPlain
// and CompressedEncrypted.
INSTANTIATE_TEST_SUITE_P(Layouts, SwapManagerLayoutTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         LayoutName);

TEST(SwapManagerTest, ResetKeepsTheBlocksFreePoolShrinksToTheMinimumAndDestructionReturnsEverything)
{
    for (const bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        Storage storage(compressed, 1048576, 1000000, 2);
        storage.Append(300);
        const quarn_uint64 owned = storage.Manager().GetOwnedBlockCount();
        EXPECT_LT(2u, owned);

        storage.Manager().FinishWriting(false);
        EXPECT_TT_THROW(storage.Manager().AppendRow(), "InvalidOperation");
        // Reset opens the table for appends again after FinishWriting, and gives no memory back:
        // 300 rows took at least 15 raw blocks, and the same count is still owned afterwards.
        storage.Manager().Reset();
        EXPECT_EQ(0u, storage.Manager().GetRowCount());
        EXPECT_EQ(owned, storage.Manager().GetOwnedBlockCount());
        EXPECT_EQ(storage.OwnedBytes(), storage.Accounted());
        storage.Append(15);
        storage.Expect(14);

        storage.Manager().Reset();
        // Runs on an emptied table, so no block above the minimum of 2 holds rows that would be
        // lost.
        storage.Manager().FreePool();
        EXPECT_EQ(2u, storage.Manager().GetOwnedBlockCount());
        EXPECT_EQ(storage.OwnedBytes(), storage.Accounted());
        storage.m_manager.reset();
        EXPECT_EQ(0u, storage.Accounted());
        EXPECT_EQ(0u, storage.StatementBytes());
    }
}

TEST(SwapManagerTest, MemoryErrorsInTheMiddleOfAnAppendLeaveOnlyTheBlocksThatExist)
{
    MemoryManager::GetInstance();
    const struct
    {
        const char* m_name;
        bool m_compressed;
        bool m_failAllocate;
        // How many growth calls succeed before one throws: with 3 the table gets beyond its first
        // blocks and then fails in the middle of the loop. A million is never reached by 500 rows.
        int m_tryCalls;
    } cases[] = {{"first allocation", false, true, 1000000}, {"first allocation", true, true, 1000000},
                 {"growth", false, false, 3}, {"growth", true, false, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_name << "/" << c.m_compressed);
        FailingMemoryManager memory(1048576);
        {
            Storage storage(c.m_compressed, 0, 1000000, 2, &memory);
            // Armed only after the Storage exists, so that the reservation made by its constructor
            // goes through and the error falls into the append.
            memory.m_failAllocate = c.m_failAllocate;
            memory.m_tryCallsLeft = c.m_tryCalls;
            EXPECT_TT_THROW(storage.Append(500), "DSIMemAllocErr");
            // The blocks that were made are accounted, no more.
            const quarn_uint64 rows = storage.Manager().GetRowCount();
            // When the very first allocation fails there is no block to set against the books, and
            // the reservation may still be charged, so that case is judged only by the total after
            // destruction.
            if (!c.m_failAllocate)
            {
                EXPECT_EQ(storage.OwnedBytes(), memory.GetAllocatedMemorySize());
                // The table stays usable: what was appended reads back, and
                // appends go on once memory is there again.
                for (quarn_uint64 row = 0; row < rows; ++row)
                {
                    storage.Expect(row);
                }
                memory.m_tryCallsLeft = 1000000;
                storage.Append(50);
                // The new rows run from rows to rows + 49. This holds only if the append that
                // threw was not counted as a row.
                storage.Expect(rows + 49);
            }
            memory.m_failAllocate = false;
        }
        EXPECT_EQ(0u, memory.GetAllocatedMemorySize());
    }
}

TEST(SwapManagerTest, WithoutSwappingAManagerThatCannotGrowFails)
{
    SettingsGuard settings(1, std::nullopt);
    // Four blocks hold at most 84 raw rows of the 1,000, and under this strategy the fifth block
    // is an error instead of a reason to swap.
    MemoryManager memory(Budget(4 * BLOCK_MEMORY, 1));
    {
        Storage storage(false, 0, 1000000, 2, &memory);
        EXPECT_TT_THROW(storage.Append(1000), "DSIMemAllocErr");
        EXPECT_FALSE(storage.Manager().HasSwapDevice());
        EXPECT_EQ(storage.OwnedBytes(), memory.GetAllocatedMemorySize());
    }
    EXPECT_EQ(0u, memory.GetAllocatedMemorySize());
}

TEST(SwapManagerTest, ACanceledReservationReturnsItsToken)
{
    MemoryManager::GetInstance();
    MemoryManager memory(Budget(4 * BLOCK_MEMORY));
    TestContext other;
    const MemoryManager::MemoryToken hog = MemoryManager::GetUniqueMemoryToken();
    // Held by a statement of another thread, which may close it: a wait.
    std::thread([&] { memory.ReserveBlocks(&other, hog, 4, BLOCK_MEMORY); }).join();
    DSIResultSetColumns columns(true);
    AddColumns(columns, {{SQL_INTEGER}});
    TestContext context;
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The flag is set before the wake-up, so the waiting constructor finds it when it looks
        // again. The other way round it could wake, see no cancellation and go back to waiting.
        // The pause gives the constructor time to start waiting.
        context.m_canceled = true;
        memory.NotifyMemoryReleased();
    });
    EXPECT_TT_THROW(SwapManager(&context, HINT, &columns, nullptr, LONG_COLUMN_WIDTH, 2, Assistant(), false, &memory),
                    "OperationCanceled");
    // The thread uses locals of this test and has to be joined before they go; destroying a
    // std::thread that is still joinable ends the process.
    cancel.join();
    EXPECT_EQ(0u, memory.GetQueryMemoryUsage(context.GetQueryID()));
    memory.ReleaseMemoryToken(hog);
    EXPECT_EQ(0u, memory.GetAllocatedMemorySize());
}

// Rows of a short text in a column of the driver's default text width
// (4,000 wide characters) used to be written to the swap file at that width,
// 8 KB a row whatever it held; plain and encrypted, what is written and the
// most disk held stay within twice the rows' own bytes.
TEST(SwapManagerTest, RowsOfShortTextUnderALargeDeclaredWidthSpillAtTheirOwnSize)
{
    for (const bool encrypted : {false, true})
    {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        SettingsGuard settings(2, std::optional<quarn_uint32>(encrypted ? 1 : 0));
        DSIResultSetColumns columns(true);
        AddColumns(columns, {{SQL_INTEGER}, {SQL_WVARCHAR, 4000, ENC_UTF16_LE}});
        constexpr quarn_uint64 BLOCK = 65536;
        // Four blocks with their bookkeeping, about 256 KB of rows. The 40,000 rows hold about 858
        // KB, so swapping is certain even at their own size.
        MemoryManager memory(Budget(4 * (BLOCK + RowBlockProperties::BLOCK_BOOKKEEPING_BYTES)));
        TestContext context;
        SwapManager manager(&context, BLOCK, &columns, nullptr, LONG_COLUMN_WIDTH, 2, Assistant(4), false, &memory);
        // The statistics belong to the process, so they are cleared here to leave out what earlier
        // tests wrote.
        Support::SwapFile::ResetSwapStatistics();
        const quarn_uint64 rows = 40000;
        quarn_uint64 ownBytes = 0;
        for (quarn_uint64 r = 0; r < rows; ++r)
        {
            const quarn_int32 number = static_cast<quarn_int32>(r);
            const std::string narrow = TextOf(r);
            const std::u16string text(narrow.begin(), narrow.end());
            RowBlock* block = manager.AppendRow();
            block->WriteData(0, &number, sizeof(number));
            // The length is in bytes, two for each UTF-16 unit. Row 12345 has nine characters, so
            // it counts 4 + 18 = 22 bytes, against 8,000 for the text at its declared width.
            block->WriteData(1, text.data(), static_cast<quarn_uint32>(2 * text.size()));
            ownBytes += sizeof(number) + 2 * text.size();
        }
        ASSERT_TRUE(manager.HasSwapDevice());
        RowBlock* block = nullptr;
        for (const quarn_uint64 r : {quarn_uint64{0}, rows / 2, rows - 1})
        {
            manager.MoveToRow(block, r, true);
            quarn_uint32 length = 0;
            const quarn_uint8* text = block->GetCellBuffer(1, r, length);
            const std::string narrow = TextOf(r);
            EXPECT_EQ(std::u16string(narrow.begin(), narrow.end()),
                      std::u16string(reinterpret_cast<const char16_t*>(text), length / 2));
        }
        // Taken after the reads, so blocks written out to make room for them count as well. The
        // lower bound keeps the upper ones from passing on a run that wrote nothing.
        const Support::SwapFile::Statistics statistics = Support::SwapFile::GetSwapStatistics();
        EXPECT_LT(0u, statistics.m_bytesWritten);
        EXPECT_GE(2 * ownBytes, statistics.m_bytesWritten);
        EXPECT_GE(2 * ownBytes, statistics.m_peakDiskSize);
        // Gives back the block held since the last read before the manager is destroyed.
        manager.FinishRetrieving(block);
    }
}
