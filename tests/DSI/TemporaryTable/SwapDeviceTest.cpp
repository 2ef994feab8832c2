// Spill files and swap devices: the file per memory strategy and encryption
// setting, the device per strategy, and row blocks stored on a device and
// read back by row number, plain and encrypted, raw and compressed.
#include "SwapTestSupport.h"
#include "TemporaryTableTestSupport.h"

#include "Core/DSITestObjects.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IDriver.h"
#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/DiskSwapDevice.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "DSI/TemporaryTable/IRowBlockBufferProvider.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapDeviceFactory.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncryptedRandomAccessFile.h"
#include "Support/PlatformAbstraction/SwapFile.h"

#include <cstring>
#include <optional>

using namespace QuarnTemporaryTableTest;

namespace QuarnSwapDeviceTest
{
    /// The swap manager's side of a device: a compressed block is closed
    /// (serialised, its encoder parked in a spare) before its bytes go out.
    class BlockBuffers : public IRowBlockBufferProvider
    {
    public:
        explicit BlockBuffers(RowBlockProperties* in_properties) : m_spare(in_properties) {}

        quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_uint64& out_length) override
        {
            // A block that is no longer writable skips this step and goes out as it is. For one
            // still being written, Serialize comes before TransferPlait, because it needs the
            // encoder that the transfer moves into the spare.
            if (io_block.GetProperties().UseCompression() && io_block.IsWritable())
            {
                io_block.Serialize();
                m_spare.TransferPlait(io_block);
            }
            // GetBuffer has to replace the -1 with the block's real length; left as it is, the
            // cast below would turn it into a huge unsigned number.
            quarn_int64 length = -1;
            quarn_uint8* buffer = io_block.GetBuffer(length);
            out_length = static_cast<quarn_uint64>(length);
            return buffer;
        }

        quarn_uint8* GetRowBlockBuffer(RowBlock& io_block, quarn_int64 in_length) override
        {
            return io_block.GetBuffer(in_length);
        }

        RowBlock m_spare;
    };

    using QuarnSwapTest::SettingsGuard;

    // Blocks are given a pointer to the properties and the device one to the buffers, so a
    // DeviceTable is declared before both, outlives them and must stay in place.
    class DeviceTable
    {
    public:
        explicit DeviceTable(bool in_compressed) : m_columns(true)
        {
            AddColumns(m_columns, {{SQL_INTEGER}, {SQL_VARCHAR, 12}});
            // The layout is made after the columns have been added and before the buffers that
            // point to it. A full raw row takes 8 + 20 = 28 bytes, so twelve of them with 4 bytes
            // of row table each need 384 and fit the block of 400.
            m_properties.emplace(&m_columns, nullptr, 256, 400, in_compressed);
            m_buffers.emplace(&*m_properties);
        }
        RowBlockProperties* Properties() { return &*m_properties; }
        BlockBuffers* Buffers() { return &*m_buffers; }

        /// A block of rows first .. first + count - 1, each cell derived from its row.
        void FillBlock(RowBlock& io_block, quarn_uint64 in_first, quarn_uint32 in_count)
        {
            // A compressed table's encoder waits in the spare between blocks.
            io_block.TransferPlait(m_buffers->m_spare);
            io_block.PrepareWrite();
            // The range starts with no rows; each AppendRow below adds one, and the cells written
            // next belong to the row appended last.
            io_block.SetRowRange(in_first, 0);
            for (quarn_uint32 r = 0; r < in_count; ++r)
            {
                // A failed fatal assertion leaves this helper only; the calling test goes on.
                ASSERT_TRUE(io_block.AppendRow());
                const quarn_int32 number = static_cast<quarn_int32>(in_first + r);
                const std::string text = "row " + std::to_string(in_first + r);
                io_block.WriteData(0, &number, sizeof(number));
                io_block.WriteData(1, text.data(), static_cast<quarn_uint32>(text.size()));
            }
        }

        void ExpectBlock(RowBlock& io_block, quarn_uint64 in_first, quarn_uint32 in_count)
        {
            io_block.PrepareRead();
            for (quarn_uint32 r = 0; r < in_count; ++r)
            {
                quarn_uint32 length = 0;
                // Rows are asked for by their number in the whole table, not by their place in the
                // block.
                const quarn_uint8* cell = io_block.GetCellBuffer(0, in_first + r, length);
                ASSERT_NE(nullptr, cell);
                quarn_int32 number = 0;
                std::memcpy(&number, cell, sizeof(number));
                EXPECT_EQ(static_cast<quarn_int32>(in_first + r), number);
                cell = io_block.GetCellBuffer(1, in_first + r, length);
                ASSERT_NE(nullptr, cell);
                EXPECT_EQ("row " + std::to_string(in_first + r), std::string(reinterpret_cast<const char*>(cell), length));
            }
        }

    private:
        DSIResultSetColumns m_columns;
        std::optional<RowBlockProperties> m_properties;
        std::optional<BlockBuffers> m_buffers;
    };

    AutoPtr<IFile> SpillFile(bool in_encrypted)
    {
        AutoPtr<IFile> file(new SwapFile(nullptr));
        if (in_encrypted)
        {
            // The encrypting file takes ownership of the plain one, so the caller holds a single
            // file either way.
            return AutoPtr<IFile>(new EncryptedRandomAccessFile(std::move(file), nullptr));
        }
        return file;
    }
}
using namespace QuarnSwapDeviceTest;

TEST(FileFactoryTest, TheSpillFileFollowsTheStrategyAndTheEncryptionSetting)
{
    // Strategy 1 wins over the encryption flag: a memory file comes back although true is passed.
    // One byte more than MEMORY_FILE_BLOCK_SIZE must take a second slot, which shows that the
    // factory gave the file that block size.
    AutoPtr<IFile> memory = FileFactory::Create(nullptr, 1, true);
    MemoryFile* memoryFile = dynamic_cast<MemoryFile*>(memory.Get());
    ASSERT_NE(nullptr, memoryFile);
    const std::vector<quarn_uint8> bytes(FileFactory::MEMORY_FILE_BLOCK_SIZE + 1, 1);
    memory->Write(bytes.data(), static_cast<quarn_int64>(bytes.size()));
    EXPECT_EQ(2u, memoryFile->GetBlockSlotCount());
    for (const quarn_uint16 strategy : {2, 3})
    {
        AutoPtr<IFile> plain = FileFactory::Create(nullptr, strategy, false);
        EXPECT_NE(nullptr, dynamic_cast<SwapFile*>(plain.Get()));
        AutoPtr<IFile> encrypted = FileFactory::Create(nullptr, strategy, true);
        EXPECT_NE(nullptr, dynamic_cast<EncryptedRandomAccessFile*>(encrypted.Get()));
    }
    EXPECT_TT_THROW(FileFactory::Create(nullptr, 4, false), "GenErr1");

    // Through the installed driver: only the value 1 encrypts.
    const struct
    {
        quarn_uint16 m_strategy;
        std::optional<quarn_uint32> m_encrypt;
        bool m_isMemory;
        bool m_isEncrypted;
    } cases[] = {{2, std::nullopt, false, false}, {2, 0, false, false}, {2, 1, false, true},
                 {2, 2, false, false}, {3, 1, false, true}, {1, 1, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_strategy << "/" << (c.m_encrypt ? static_cast<int>(*c.m_encrypt) : -1));
        SettingsGuard guard(c.m_strategy, c.m_encrypt);
        // An absent setting counts as off and has to be tested before its value is read.
        EXPECT_EQ(c.m_encrypt && (1 == *c.m_encrypt), FileFactory::IsSwapFileEncryptionOn());
        AutoPtr<IFile> file = FileFactory::Create(nullptr);
        EXPECT_EQ(c.m_isMemory, nullptr != dynamic_cast<MemoryFile*>(file.Get()));
        EXPECT_EQ(c.m_isEncrypted, nullptr != dynamic_cast<EncryptedRandomAccessFile*>(file.Get()));
    }
}

TEST(SwapDeviceFactoryTest, NoDeviceWhenEverythingStaysInMemory)
{
    EXPECT_TT_THROW(SwapDeviceFactory::CreateSwapDevice(nullptr), "InvalidNullParam");
    DeviceTable table(false);
    {
        SettingsGuard guard(1, std::nullopt);
        // Callers must be ready for a null device: keeping everything in memory is a valid answer
        // and not an error, unlike the null provider above.
        EXPECT_TRUE(SwapDeviceFactory::CreateSwapDevice(table.Buffers()).IsNull());
    }
    for (const quarn_uint16 strategy : {2, 3})
    {
        SettingsGuard guard(strategy, std::nullopt);
        AutoPtr<ISwapDevice> device = SwapDeviceFactory::CreateSwapDevice(table.Buffers());
        EXPECT_NE(nullptr, dynamic_cast<DiskSwapDevice*>(device.Get()));
    }
}

// The two flags are independent, so each test runs four times: raw or compressed, plain or
// encrypted.
class SwapDeviceTest : public ::testing::TestWithParam<std::tuple<bool, bool>>
{
protected:
    bool Compressed() const { return std::get<0>(GetParam()); }
    bool Encrypted() const { return std::get<1>(GetParam()); }
};

TEST_P(SwapDeviceTest, BlocksAreStoredOnceAndFoundByRow)
{
    DeviceTable table(Compressed());
    DiskSwapDevice device(table.Buffers(), SpillFile(Encrypted()));
    const quarn_uint32 rows = 12;
    // The blocks hold rows 0 to 11, 12 to 23 and 24 to 35. They stay alive past the loop so that
    // the second can be flushed again.
    std::vector<Quarn::Support::AutoPtr<RowBlock>> blocks;
    for (quarn_uint64 first : {0, 12, 24})
    {
        blocks.emplace_back(new RowBlock(table.Properties()));
        table.FillBlock(*blocks.back(), first, rows);
        device.FlushBlock(*blocks.back());
    }
    const quarn_int64 end = device.GetNextWritePosition();
    EXPECT_LT(0, end);
    // The same block again, even read back and given up once more, is not written twice.
    device.FlushBlock(*blocks[1]);
    EXPECT_EQ(end, device.GetNextWritePosition());

    // Each pair is a row asked for and the first row of the block that must be found: both ends of
    // the first block, the start of the second, the middle and the end of the third. Row 36 below
    // is one past everything stored.
    const quarn_uint64 probes[][2] = {{0, 0}, {11, 0}, {12, 12}, {30, 24}, {35, 24}};
    for (const auto& probe : probes)
    {
        RowBlock back(table.Properties());
        const SwapBlockRange range = device.ReadBlock(probe[0], back);
        EXPECT_EQ(probe[1], range.m_startRow) << probe[0];
        EXPECT_EQ(rows, range.m_rowCount) << probe[0];
        table.ExpectBlock(back, probe[1], rows);
        device.FlushBlock(back);
        EXPECT_EQ(end, device.GetNextWritePosition());
    }
    RowBlock unknown(table.Properties());
    EXPECT_TT_THROW(device.ReadBlock(36, unknown), "InvalidOperation");

    // Reset forgets the stored ranges as well as the position. Row 0 is unknown again, and the
    // next block may start at another number, here 100; row 101 then leads to the block of 100 to
    // 102.
    device.Reset();
    EXPECT_EQ(0, device.GetNextWritePosition());
    EXPECT_TT_THROW(device.ReadBlock(0, unknown), "InvalidOperation");
    RowBlock again(table.Properties());
    table.FillBlock(again, 100, 3);
    device.FlushBlock(again);
    RowBlock back(table.Properties());
    EXPECT_EQ(100u, device.ReadBlock(101, back).m_startRow);
    table.ExpectBlock(back, 100, 3);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SwapDeviceTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& in_info) {
                             // Test names must be unique and free of spaces and punctuation, hence
                             // names such as RawEncrypted and CompressedPlain.
                             return std::string(std::get<0>(in_info.param) ? "Compressed" : "Raw") +
                                    (std::get<1>(in_info.param) ? "Encrypted" : "Plain");
                         });

TEST(DiskSwapDeviceTest, ADamagedStoredBlockFailsWithTheFileAndTheOperation)
{
    DeviceTable table(false);
    // The AutoPtr below hands ownership to the device, and this pointer stays usable while the
    // device lives. The test needs a raw, unencrypted block, which puts the first cell's indicator
    // at byte 0 of the file.
    MemoryFile* raw = new MemoryFile(FileFactory::MEMORY_FILE_BLOCK_SIZE);
    DiskSwapDevice device(table.Buffers(), AutoPtr<IFile>(raw));
    RowBlock block(table.Properties());
    table.FillBlock(block, 0, 4);
    device.FlushBlock(block);
    const quarn_uint8 badIndicator = 9;
    // The indicator of the first row's first cell.
    raw->Seek(0, DIRECTION_FROM_START);
    raw->Write(&badIndicator, static_cast<quarn_int64>(1));
    RowBlock back(table.Properties());
    // Row 2 is asked for while the damage is in row 0: the block is checked as a whole, so one bad
    // cell makes all of its rows unreadable.
    const std::vector<std::string> caught = Caught([&] { device.ReadBlock(2, back); });
    ASSERT_EQ(4u, caught.size());
    EXPECT_EQ("SwapFileErr", caught[0]);
    EXPECT_EQ("read back", caught[2]);
}
