// The in-memory file: blocks made on first write, reads over missing data,
// seeks and extends with their errors in both error modes, and writes that
// the memory budget refuses.
#include <gtest/gtest.h>

#include <vector>

#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "MessageTestSupport.h"
#include "Support/Exceptions/SupportException.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;

namespace MemoryFileTestDetail
{
    const quarn_uint32 BLOCK = 16384;

    // Runs the call and gives back the message key of the ErrorException it raises. A call that
    // returns normally yields "", so comparing with an expected key also fails when nothing was
    // thrown.
    std::string KeyOfError(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            return N(e.GetMessageKeyOrText());
        }
        return "";
    }

    // Member order matters: the file is built on a pointer to m_manager, so the manager is
    // declared first and outlives the file on destruction.
    class MemoryFileTest : public ::testing::Test
    {
    protected:
        MemoryFileTest() : m_manager(Settings()), m_file(new MemoryFile(BLOCK, &m_manager)) {}

        static MemoryManagerSettings Settings()
        {
            MemoryManagerSettings settings;
            settings.m_maximumMemorySize = 64 * 1048576ULL;
            // With the threshold at the maximum, no block is refused before the full 64 MiB are
            // used, so refusals cannot disturb these tests.
            settings.m_lowMemoryThreshold = settings.m_maximumMemorySize;
            return settings;
        }

        MemoryManager m_manager;
        Quarn::Support::SharedPtr<MemoryFile> m_file;
    };
}

using namespace MemoryFileTestDetail;

TEST_F(MemoryFileTest, WritesFillBlocksAndCrossTheirBoundary)
{
    std::vector<quarn_uint8> data(BLOCK, 7);
    EXPECT_EQ(BLOCK, m_file->Write(data.data(), static_cast<quarn_int64>(BLOCK)));
    // The position now stands at 16384, which is index 1 (16384 / 16384). A slot exists for it,
    // but its block is made only when a byte is written there.
    EXPECT_EQ(2u, m_file->GetBlockSlotCount());
    EXPECT_TRUE(m_file->HasBlock(0));
    EXPECT_FALSE(m_file->HasBlock(1));
    EXPECT_EQ(BLOCK, m_file->GetPosition());
    EXPECT_EQ(BLOCK, m_file->GetLength());
    // Each block is charged 16 bytes on top of its data, here 16400 in all.
    EXPECT_EQ(BLOCK + 16, m_manager.GetAllocatedMemorySize());

    // From offset 16380, four of the ten bytes end block 0 and six begin block 1, so the length
    // becomes 16390.
    EXPECT_EQ(BLOCK - 4, m_file->Seek(BLOCK - 4, Quarn::Support::DIRECTION_FROM_START));
    EXPECT_EQ(10, m_file->Write("0123456789", static_cast<quarn_int64>(10)));
    EXPECT_EQ(BLOCK + 6, m_file->GetLength());
    EXPECT_TRUE(m_file->HasBlock(1));

    char back[10];
    m_file->Seek(BLOCK - 4, Quarn::Support::DIRECTION_FROM_START);
    EXPECT_EQ(10, m_file->Read(back, static_cast<quarn_int64>(10)));
    EXPECT_EQ(0, memcmp(back, "0123456789", 10));
    // At the end of the file a read returns 0, which is not an error, unlike a read over a missing
    // block.
    EXPECT_EQ(0, m_file->Read(back, static_cast<quarn_int64>(10)));
    // Only 16390 - 16386 = 4 bytes remain, so the read of 10 is shortened.
    m_file->Seek(BLOCK + 2, Quarn::Support::DIRECTION_FROM_START);
    EXPECT_EQ(4, m_file->Read(back, static_cast<quarn_int64>(10)));

    m_file->Clear();
    EXPECT_EQ(0, m_file->GetLength());
    EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize());
}

TEST_F(MemoryFileTest, GapsReadAsMissingData)
{
    // Seeking past the end extends the length to 40000 without taking any memory; the seek back
    // does not shrink it.
    EXPECT_EQ(40000, m_file->Seek(40000, Quarn::Support::DIRECTION_FROM_START));
    EXPECT_EQ(0, m_file->Seek(0, Quarn::Support::DIRECTION_FROM_START));
    EXPECT_EQ(40000, m_file->GetLength());
    EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize());
    std::vector<char> buffer(20000);
    // Block 0 is missing and no byte could be read before it, hence -1 rather than a short count.
    EXPECT_EQ(-1, m_file->Read(buffer.data(), static_cast<quarn_int64>(buffer.size())));
    m_file->SetErrorMode(Quarn::Support::ERRORMODE_THROW);
    EXPECT_EQ("SwapReadError", KeyOfError([&] { m_file->Read(buffer.data(), static_cast<quarn_int64>(buffer.size())); }));

    // The failed reads left the position at 0, so this byte lands at the start and creates block 0
    // alone.
    m_file->Write("x", static_cast<quarn_int64>(1));
    m_file->Seek(0, Quarn::Support::DIRECTION_FROM_START);
    // Block 0 (zeros after the byte written), then the missing block 1 ends the read.
    EXPECT_EQ(BLOCK, m_file->Read(buffer.data(), static_cast<quarn_int64>(buffer.size())));
    EXPECT_EQ('x', buffer[0]);
    EXPECT_EQ(0, buffer[100]);
}

TEST_F(MemoryFileTest, SeeksAndExtendsReportTheirErrors)
{
    m_file->Write("abcde", static_cast<quarn_int64>(5));
    EXPECT_EQ(5, m_file->Seek(0, Quarn::Support::DIRECTION_FROM_END));
    // The distance counts back from the end: 5 - 6 lies before the start.
    EXPECT_EQ(-1, m_file->Seek(6, Quarn::Support::DIRECTION_FROM_END));
    m_file->Seek(3, Quarn::Support::DIRECTION_FROM_START);
    // 3 - 5 is negative; the failed seek must leave the position at 3.
    EXPECT_EQ(-1, m_file->Seek(5, Quarn::Support::DIRECTION_BACKWARD));
    EXPECT_EQ(3, m_file->GetPosition());
    // Adding the largest 64-bit value to position 3 would overflow, so it is refused.
    EXPECT_EQ(-1, m_file->Seek(std::numeric_limits<quarn_int64>::max(), Quarn::Support::DIRECTION_FORWARD));
    EXPECT_EQ(-1, m_file->Extend(4));
    EXPECT_EQ(-1, m_file->Extend(-1));
    // Extending to the present length is allowed; only a smaller size is an error.
    EXPECT_EQ(5, m_file->Extend(5));
    EXPECT_EQ(8, m_file->Extend(8));

    m_file->SetErrorMode(Quarn::Support::ERRORMODE_THROW);
    EXPECT_EQ("MemFileSeekError", KeyOfError([&] { m_file->Seek(5, Quarn::Support::DIRECTION_BACKWARD); }));
    EXPECT_EQ("BinaryFileExtendTooSmall", KeyOfError([&] { m_file->Extend(4); }));
    EXPECT_EQ("BinaryFileNegSize", KeyOfError([&] { m_file->Extend(-2); }));
    EXPECT_THROW(m_file->SetErrorMode(2), Quarn::Support::InvalidArgumentException);
    EXPECT_THROW(m_file->Read(nullptr, static_cast<quarn_int64>(1)), Quarn::Support::InvalidArgumentException);
    m_file->SetErrorMode(Quarn::Support::ERRORMODE_RETURN);
    // Invalid arguments throw in both modes; ERRORMODE_RETURN does not turn them into -1.
    EXPECT_THROW(m_file->SetErrorMode(2), Quarn::Support::InvalidArgumentException);

    // Reopening for swap keeps the contents, while OPENMODE_WRITE_NEW empties the file.
    EXPECT_TRUE(m_file->ReOpen(Quarn::Support::OPENMODE_SWAP));
    EXPECT_EQ(8, m_file->GetLength());
    EXPECT_TRUE(m_file->ReOpen(Quarn::Support::OPENMODE_WRITE_NEW));
    EXPECT_EQ(0, m_file->GetLength());
}

TEST_F(MemoryFileTest, AWriteWithoutItsFirstBlockChangesNothing)
{
    MemoryManagerSettings settings;
    settings.m_maximumMemorySize = 2 * (BLOCK + 16);
    // One block costs 16400 bytes and just reaches the threshold. A second would still fit the
    // maximum of 32800, so it is the threshold that refuses it.
    settings.m_lowMemoryThreshold = BLOCK + 16;
    MemoryManager small(settings);
    Quarn::Support::SharedPtr<MemoryFile> file(new MemoryFile(BLOCK, &small));
    std::vector<quarn_uint8> data(BLOCK + 10, 1);
    // The first block fits; the threshold then refuses the second: the write is shortened.
    EXPECT_EQ(BLOCK, file->Write(data.data(), static_cast<quarn_int64>(data.size())));
    EXPECT_EQ(BLOCK, file->GetLength());
    // The position is at 16384, so the first byte already needs the refused block. Nothing is
    // written, and the result is -1 instead of a short count.
    EXPECT_EQ(-1, file->Write(data.data(), static_cast<quarn_int64>(10)));
    EXPECT_EQ(BLOCK, file->GetLength());
    file->SetErrorMode(Quarn::Support::ERRORMODE_THROW);
    EXPECT_EQ("DSIMemAllocErr", KeyOfError([&] { file->Write(data.data(), static_cast<quarn_int64>(10)); }));
    EXPECT_EQ(BLOCK, file->GetLength());
}
