// Encrypted swap files: the one-block cache over a swap file (what reaches
// the disk and when), and the byte-addressed file on top of it (partial
// writes, reads across block ends, the logical size, Extend, Clear, Close,
// the error modes), with the disk bytes read through the descriptor since
// swap files are unlinked when they are made.
#include "FileTestHelpers.h"

#include "Support/PlatformAbstraction/BCryptAes256BlockEncryption.h"
#include "Support/PlatformAbstraction/EncryptedBlockIOSingleCache.h"
#include "Support/PlatformAbstraction/EncryptedRandomAccessFile.h"
#include "Support/PlatformAbstraction/SwapFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using namespace Quarn::Support;
using namespace QuarnFileTest;

namespace QuarnEncryptedFileTest
{
    // The block size that the expected offsets and disk sizes are worked out from, so it has to
    // agree with the one the cache uses.
    constexpr quarn_int64 FILE_BLOCK = 4096;

    std::vector<quarn_uint8> Pattern(size_t in_size, quarn_uint8 in_seed)
    {
        std::vector<quarn_uint8> bytes(in_size);
        for (size_t i = 0; i < in_size; ++i)
        {
            // Steps of 7 alone would repeat after 256 bytes, and the added i / 251 breaks that:
            // with seed 3, byte 0 is 3 and byte 256 is 4. Data that lands 256 bytes off therefore
            // does not pass for the right data.
            bytes[i] = static_cast<quarn_uint8>(in_seed + i * 7 + i / 251);
        }
        return bytes;
    }

    // The bytes of a swap file as they are on disk.
    std::string DiskBytes(SwapFile& in_file)
    {
        // Flushes the swap file's own writes but not the block cache above it, so a block still
        // held there in modified form does not show in the result.
        in_file.Flush();
        const int fd = in_file.GetFD();
        struct stat st;
        EXPECT_EQ(0, ::fstat(fd, &st));
        std::string bytes(static_cast<size_t>(st.st_size), '\0');
        // pread takes its own offset and leaves the descriptor's position alone, so looking at the
        // disk does not disturb the file under test.
        EXPECT_EQ(st.st_size, ::pread(fd, bytes.data(), bytes.size(), 0));
        return bytes;
    }
}
using namespace QuarnEncryptedFileTest;

class EncryptedSwapTest : public ::testing::Test
{
protected:
    // The initialiser uses the folder and the logger, so both have to stay declared before m_swap.
    EncryptedSwapTest() : m_swap(new SwapFile(quarn_wstring(m_dir.Dir().c_str()), &m_log)) {}
    void TearDown() override { delete m_swap; }

    TempFolder m_dir;
    LineLogger m_log;
    // Deleted by TearDown, unless a derived fixture hands it to another owner and overrides
    // TearDown.
    SwapFile* m_swap;
};

class BlockCacheTest : public EncryptedSwapTest
{
protected:
    // In throwing mode a failed disk access reaches the tests as an exception, which is what they
    // check for.
    BlockCacheTest() : m_cache(m_swap, &m_cipher) { m_swap->SetErrorMode(ERRORMODE_THROW); }

    std::vector<quarn_uint8> Read(quarn_int64 in_index)
    {
        std::vector<quarn_uint8> out(FILE_BLOCK);
        m_cache.ReadBlock(in_index, out.data());
        return out;
    }

    BCryptAes256BlockEncryption m_cipher;
    EncryptedBlockIOSingleCache m_cache;
};

TEST_F(BlockCacheTest, ABlockIsStoredEncryptedAtItsPlaceAndReadBack)
{
    const std::vector<quarn_uint8> plain = Pattern(FILE_BLOCK, 3);
    // With false, a block whose index is not the cached one goes straight to the disk. With true
    // it would stay in the cache as modified.
    m_cache.WriteBlock(3, plain.data(), false);
    EXPECT_EQ(plain, Read(3));
    const std::string disk = DiskBytes(*m_swap);
    // Only block 3 was written, but it lies at its own offset, so the file reaches to its end: 4 *
    // 4096 = 16384 bytes.
    ASSERT_EQ(static_cast<size_t>(4 * FILE_BLOCK), disk.size());
    EXPECT_NE(0, std::memcmp(disk.data() + 3 * FILE_BLOCK, plain.data(), FILE_BLOCK));
    // Block 4 starts exactly at the end of the disk file, so there is nothing to read or decrypt.
    EXPECT_FILE_THROW_PARAMS(Read(4), "SwapFileEncryptErr", "EncryptedBlockIOSingleCache::DoReadBlock", "Disk read error");
}

TEST_F(BlockCacheTest, TheCachedBlockIsTheNewestAndReachesTheDiskOnlyWhenFlushed)
{
    const std::vector<quarn_uint8> older = Pattern(FILE_BLOCK, 1);
    const std::vector<quarn_uint8> newer = Pattern(FILE_BLOCK, 2);
    m_cache.WriteBlock(0, older.data(), true);
    // The block is in memory alone: the swap file is still empty although the write has returned.
    EXPECT_EQ(0u, DiskBytes(*m_swap).size());
    m_cache.Flush();
    const std::string flushed = DiskBytes(*m_swap);
    EXPECT_EQ(static_cast<size_t>(FILE_BLOCK), flushed.size());

    // The cached index takes the write whatever the flag; the disk keeps the older block.
    m_cache.WriteBlock(0, newer.data(), false);
    // A read has to prefer the cached version here, because the disk still holds the older one.
    EXPECT_EQ(newer, Read(0));
    EXPECT_EQ(flushed, DiskBytes(*m_swap));

    // Another block without the flag goes straight to disk; the cached one stays modified.
    m_cache.WriteBlock(2, older.data(), false);
    EXPECT_EQ(flushed, DiskBytes(*m_swap).substr(0, FILE_BLOCK));
    m_cache.Flush();
    // The flush writes the cached block out but keeps it readable. The comparison is between
    // encrypted bytes, so a difference is enough to show that block 0 was replaced.
    EXPECT_NE(flushed, DiskBytes(*m_swap).substr(0, FILE_BLOCK));
    EXPECT_EQ(newer, Read(0));

    // Nothing modified: a flush writes nothing.
    const std::string before = DiskBytes(*m_swap);
    m_cache.Flush();
    EXPECT_EQ(before, DiskBytes(*m_swap));
}

TEST_F(BlockCacheTest, ARunOfBlocksReadsAsTheBlocksOneByOne)
{
    std::vector<quarn_uint8> expected;
    for (quarn_int64 i = 0; i < 4; ++i)
    {
        // A different seed for each block (10 to 13) makes two exchanged blocks show up in the
        // comparison.
        const std::vector<quarn_uint8> block = Pattern(FILE_BLOCK, static_cast<quarn_uint8>(10 + i));
        m_cache.WriteBlock(i, block.data(), false);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    std::vector<quarn_uint8> run(4 * FILE_BLOCK);
    m_cache.ReadBlocks(0, 4, run.data());
    EXPECT_EQ(expected, run);

    // A modified cached block inside the run is the newest version; one past
    // the disk's end is served from memory too.
    const std::vector<quarn_uint8> newer = Pattern(FILE_BLOCK, 99);
    // Replaces the whole of block 2, but in the cache only, so a run read purely from the disk
    // would return the old bytes.
    m_cache.UpdateBlock(2, newer.data(), 0, FILE_BLOCK);
    std::copy(newer.begin(), newer.end(), expected.begin() + 2 * FILE_BLOCK);
    m_cache.ReadBlocks(0, 4, run.data());
    EXPECT_EQ(expected, run);
    // Block 4 takes over the single cache place, so the modified block 2 has to be written out
    // first. The read of five blocks then finds 2 on the disk and 4 in memory.
    m_cache.WriteBlock(4, newer.data(), true);
    expected.insert(expected.end(), newer.begin(), newer.end());
    run.resize(5 * FILE_BLOCK);
    m_cache.ReadBlocks(0, 5, run.data());
    EXPECT_EQ(expected, run);
    // The run covers blocks 3 to 5, and block 5 is neither on the disk nor in the cache. One
    // missing block fails the whole run.
    EXPECT_FILE_THROW_PARAMS(m_cache.ReadBlocks(3, 3, run.data()), "SwapFileEncryptErr",
                             "EncryptedBlockIOSingleCache::DoReadBlock", "Disk read error");
}

TEST_F(BlockCacheTest, ARunOfBlocksWritesAsTheBlocksOneByOne)
{
    // 20 blocks: more than one write of the scratch buffer; the same cipher
    // over another file, block by block, must leave the same disk bytes.
    constexpr quarn_int64 BLOCKS = 20;
    std::vector<quarn_uint8> run;
    for (quarn_int64 i = 0; i < BLOCKS; ++i)
    {
        const std::vector<quarn_uint8> block = Pattern(FILE_BLOCK, static_cast<quarn_uint8>(40 + i));
        run.insert(run.end(), block.begin(), block.end());
    }
    m_cache.WriteBlocks(2, BLOCKS, run.data());
    // Comparing the disk bytes works because both files use the same cipher object and place the
    // same data at the same block numbers.
    SwapFile other(quarn_wstring(m_dir.Dir().c_str()), nullptr);
    other.SetErrorMode(ERRORMODE_THROW);
    EncryptedBlockIOSingleCache oneByOne(&other, &m_cipher);
    for (quarn_int64 i = 0; i < BLOCKS; ++i)
    {
        oneByOne.WriteBlock(2 + i, run.data() + i * FILE_BLOCK, false);
    }
    const std::string disk = DiskBytes(*m_swap);
    ASSERT_EQ(static_cast<size_t>((2 + BLOCKS) * FILE_BLOCK), disk.size());
    // Blocks 0 and 1 were not written in either file, so the comparison starts after them.
    EXPECT_EQ(DiskBytes(other).substr(2 * FILE_BLOCK), disk.substr(2 * FILE_BLOCK));
    std::vector<quarn_uint8> back(static_cast<size_t>(BLOCKS * FILE_BLOCK));
    m_cache.ReadBlocks(2, BLOCKS, back.data());
    EXPECT_EQ(run, back);

    // A run over the cached block replaces it in memory, as WriteBlock does.
    const std::vector<quarn_uint8> held = Pattern(FILE_BLOCK, 7);
    // Brings block 5 into the cache in modified form, so that the run written next (blocks 4 to 6)
    // crosses it in the middle.
    m_cache.UpdateBlock(5, held.data(), 0, FILE_BLOCK);
    const std::vector<quarn_uint8> newer(3 * FILE_BLOCK, 0x5C);
    m_cache.WriteBlocks(4, 3, newer.data());
    EXPECT_EQ(std::vector<quarn_uint8>(newer.begin(), newer.begin() + FILE_BLOCK), Read(5));
    // Block 5 went to the cache and not to the disk, where the first version stays until the
    // flush. Had the run written it there as well, this comparison would fail.
    EXPECT_EQ(disk.substr(5 * FILE_BLOCK, FILE_BLOCK), DiskBytes(*m_swap).substr(5 * FILE_BLOCK, FILE_BLOCK));
    m_cache.Flush();
    EXPECT_NE(disk.substr(5 * FILE_BLOCK, FILE_BLOCK), DiskBytes(*m_swap).substr(5 * FILE_BLOCK, FILE_BLOCK));
    EXPECT_FILE_THROW_PARAMS(m_cache.WriteBlocks(-1, 2, newer.data()), "SwapFileEncryptErr",
                             "EncryptedBlockIOSingleCache::WriteBlock", "Invalid negative block index");
}

TEST_F(BlockCacheTest, ANewBlockStartedInPartHasZerosAroundItsBytes)
{
    // The cached buffer held a whole other block; none of it may stay.
    const std::vector<quarn_uint8> old = Pattern(FILE_BLOCK, 0x33);
    // Leaves the cache filled with non-zero bytes and modified, so the next call has to write
    // block 0 out and then clear the buffer.
    m_cache.WriteBlock(0, old.data(), true);
    const std::vector<quarn_uint8> part(100, 0xAB);
    m_cache.WriteNewBlockPart(1, part.data(), 1000, 100);
    std::vector<quarn_uint8> expected(FILE_BLOCK, 0);
    std::fill(expected.begin() + 1000, expected.begin() + 1100, 0xAB);
    EXPECT_EQ(expected, Read(1));
    // Block 0 was held in memory alone when block 1 took its place, so reading it back proves that
    // it was saved first.
    EXPECT_EQ(old, Read(0));
    // Written back and read from the disk, not from the cache.
    m_cache.WriteNewBlockPart(2, part.data(), 0, 1);
    EXPECT_EQ(expected, Read(1));
    const char* place = "EncryptedBlockIOSingleCache::WriteBlock";
    // 4000 + 97 = 4097 is one byte past the block. The place named in the error is WriteBlock, not
    // the method called.
    EXPECT_FILE_THROW_PARAMS(m_cache.WriteNewBlockPart(3, part.data(), 4000, 97), "SwapFileEncryptErr", place,
                             "Invalid offset or size or trying to update past a block boundaries");
    EXPECT_FILE_THROW_PARAMS(m_cache.WriteNewBlockPart(-1, part.data(), 0, 1), "SwapFileEncryptErr", place,
                             "Invalid negative block index");
}

TEST_F(BlockCacheTest, UpdatesStayInsideOneBlock)
{
    const std::vector<quarn_uint8> block = Pattern(FILE_BLOCK, 9);
    m_cache.WriteBlock(1, block.data(), false);
    const std::vector<quarn_uint8> patch(97, 0xEE);
    // 4000 + 96 = 4096 ends exactly at the block's end and is allowed; the call with 97 bytes
    // further down is one too many.
    m_cache.UpdateBlock(1, patch.data(), 4000, 96);
    std::vector<quarn_uint8> expected = block;
    std::fill(expected.begin() + 4000, expected.end(), 0xEE);
    EXPECT_EQ(expected, Read(1));
    const char* place = "EncryptedBlockIOSingleCache::UpdateBlock";
    EXPECT_FILE_THROW_PARAMS(m_cache.UpdateBlock(1, patch.data(), 4000, 97), "SwapFileEncryptErr", place,
                             "Invalid offset or size or trying to update past a block boundaries");
    EXPECT_FILE_THROW_PARAMS(m_cache.UpdateBlock(1, patch.data(), -1, 1), "SwapFileEncryptErr", place,
                             "Invalid offset or size or trying to update past a block boundaries");
    // Both the index and the range are wrong here. The message is the one about the index, so that
    // check comes first.
    EXPECT_FILE_THROW_PARAMS(m_cache.UpdateBlock(-1, patch.data(), 5000, 97), "SwapFileEncryptErr", place,
                             "Invalid negative block index");
    EXPECT_FILE_THROW_PARAMS(m_cache.WriteBlock(-1, block.data(), true), "SwapFileEncryptErr",
                             "EncryptedBlockIOSingleCache::WriteBlock", "Invalid negative block index");
    EXPECT_FILE_THROW_PARAMS(Read(-1), "SwapFileEncryptErr", "EncryptedBlockIOSingleCache::ReadBlock",
                             "Invalid negative block index");
}

TEST_F(BlockCacheTest, ClearDropsTheModifiedBlockAndEmptiesTheFile)
{
    const std::vector<quarn_uint8> block = Pattern(FILE_BLOCK, 4);
    // Block 0 goes to the disk and block 1 stays modified in the cache, so Clear has one block to
    // drop in each place.
    m_cache.WriteBlock(0, block.data(), false);
    m_cache.WriteBlock(1, block.data(), true);
    m_cache.Clear();
    // An empty file also shows that Clear did not write the modified block out on its way.
    EXPECT_EQ(0u, DiskBytes(*m_swap).size());
    EXPECT_FILE_THROW(Read(0), "SwapFileEncryptErr");
    EXPECT_FILE_THROW(Read(1), "SwapFileEncryptErr");
}

// Puts the byte-addressed file over the swap file. The raw m_swap pointer stays in use for looking
// at the disk, while m_file owns the object.
class EncryptedFileTest : public EncryptedSwapTest
{
protected:
    EncryptedFileTest() : m_file(AutoPtr<IFile>(m_swap), &m_log) { m_file.SetErrorMode(ERRORMODE_THROW); }
    // Replaces the base version, which would delete the swap file a second time after m_file has
    // taken it over.
    void TearDown() override {}

    std::vector<quarn_uint8> ReadAt(quarn_int64 in_position, quarn_int64 in_size)
    {
        std::vector<quarn_uint8> out(static_cast<size_t>(in_size));
        EXPECT_EQ(in_position, m_file.Seek(in_position, DIRECTION_FROM_START));
        const quarn_int64 got = m_file.Read(out.data(), in_size);
        // Cuts the result to what was read, so a test sees a short read as a shorter vector. A
        // failed read (-1) gives an empty one.
        out.resize(static_cast<size_t>(std::max<quarn_int64>(got, 0)));
        return out;
    }

    EncryptedRandomAccessFile m_file;
};

TEST_F(EncryptedFileTest, ReadsStopAtTheLogicalEnd)
{
    const std::vector<quarn_uint8> ten = Pattern(10, 1);
    EXPECT_EQ(10, m_file.Write(ten.data(), static_cast<quarn_int64>(10)));
    // Asks for 100 bytes and gets 10: the logical size sets the end, although storage goes by
    // blocks of 4096.
    EXPECT_EQ(ten, ReadAt(0, 100));
    std::vector<quarn_uint8> more(100);
    // At the end a read returns 0, which is not the -1 used for errors.
    EXPECT_EQ(0, m_file.Read(more.data(), static_cast<quarn_int64>(100)));
    EXPECT_EQ(10, m_file.Seek(0, DIRECTION_FROM_END));
    EXPECT_EQ(10, m_file.GetLogicalFileSize());
}

TEST_F(EncryptedFileTest, PartialWritesAcrossBlockEnds)
{
    const std::vector<quarn_uint8> first = Pattern(FILE_BLOCK, 1);
    const std::vector<quarn_uint8> two = {0xA1, 0xA2};
    m_file.Write(first.data(), static_cast<quarn_int64>(FILE_BLOCK));
    EXPECT_EQ(FILE_BLOCK - 1, m_file.Seek(FILE_BLOCK - 1, DIRECTION_FROM_START));
    // The two bytes land at 4095 and 4096, the last of block 0 and the first of block 1, so one
    // call changes a stored block and starts a new one.
    EXPECT_EQ(2, m_file.Write(two.data(), static_cast<quarn_int64>(2)));
    EXPECT_EQ(FILE_BLOCK + 1, m_file.GetLogicalFileSize());
    EXPECT_EQ((std::vector<quarn_uint8>{first[FILE_BLOCK - 2], 0xA1, 0xA2}), ReadAt(FILE_BLOCK - 2, 10));

    // A write from inside block 0 over a whole block 1 into block 2.
    m_file.Clear();
    const std::vector<quarn_uint8> head = Pattern(100, 5);
    const std::vector<quarn_uint8> body = Pattern(9000, 6);
    m_file.Write(head.data(), static_cast<quarn_int64>(100));
    // Bytes 100 to 9099: 3996 in block 0, all 4096 of block 1 and 908 in block 2. Part of a block,
    // a whole block and a new partial block are thus handled in one call.
    m_file.Write(body.data(), static_cast<quarn_int64>(9000));
    std::vector<quarn_uint8> expected = head;
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(expected, ReadAt(0, 9100));
    EXPECT_EQ(9100, m_file.Seek(0, DIRECTION_FROM_END));
    // An offset from the end counts backwards, so 10 gives 9100 - 10 = 9090.
    EXPECT_EQ(9090, m_file.Seek(10, DIRECTION_FROM_END));
    EXPECT_EQ(std::vector<quarn_uint8>(body.end() - 10, body.end()), ReadAt(9090, 10));

    // Overwrites inside stored blocks, then everything read back again.
    const std::vector<quarn_uint8> patch = Pattern(5000, 7);
    // The patch covers bytes 3000 to 7999, which are 1096 in block 0 and 3904 in block 1. The rest
    // of both blocks must survive, and the size stays 9100.
    EXPECT_EQ(3000, m_file.Seek(3000, DIRECTION_FROM_START));
    m_file.Write(patch.data(), static_cast<quarn_int64>(5000));
    std::copy(patch.begin(), patch.end(), expected.begin() + 3000);
    EXPECT_EQ(expected, ReadAt(0, 20000));
}

TEST_F(EncryptedFileTest, BytesNeverWrittenBelowTheLogicalEndReadBackAsZeros)
{
    // A partial read leaves block 0's plaintext in the scratch block; the
    // blocks started afterwards by partial writes must not take it (or any
    // other earlier bytes) into the file.
    const std::vector<quarn_uint8> first = Pattern(FILE_BLOCK + 10, 0x41);
    // 4106 bytes: block 0 in full and 10 bytes of block 1.
    m_file.Write(first.data(), static_cast<quarn_int64>(first.size()));
    EXPECT_EQ(std::vector<quarn_uint8>(first.begin() + 4000, first.begin() + 4050), ReadAt(4000, 50));
    EXPECT_EQ(std::vector<quarn_uint8>(first.begin() + 10, first.begin() + 60), ReadAt(10, 50));
    // Byte 12338, inside block 3. The write there skips the rest of block 1 and the whole of block
    // 2.
    const quarn_int64 far = 3 * FILE_BLOCK + 50;
    EXPECT_EQ(far, m_file.Seek(far, DIRECTION_FROM_START));
    const std::vector<quarn_uint8> tail(20, 0x7E);
    EXPECT_EQ(20, m_file.Write(tail.data(), static_cast<quarn_int64>(20)));
    EXPECT_EQ(far + 20, m_file.GetLogicalFileSize());

    // The rest of block 1 after the 10 bytes written, and block 3 before the tail.
    EXPECT_EQ(std::vector<quarn_uint8>(FILE_BLOCK - 10, 0), ReadAt(FILE_BLOCK + 10, FILE_BLOCK - 10));
    std::vector<quarn_uint8> expected(50, 0);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, ReadAt(3 * FILE_BLOCK, 70));
    // The same from the disk: a block started further on sends block 3 out of the cache.
    m_file.Seek(5 * FILE_BLOCK + 1, DIRECTION_FROM_START);
    m_file.Write(tail.data(), static_cast<quarn_int64>(1));
    EXPECT_EQ(expected, ReadAt(3 * FILE_BLOCK, 70));
    EXPECT_EQ(std::vector<quarn_uint8>(FILE_BLOCK - 10, 0), ReadAt(FILE_BLOCK + 10, FILE_BLOCK - 10));
    EXPECT_EQ(first, ReadAt(0, static_cast<quarn_int64>(first.size())));
}

TEST_F(EncryptedFileTest, ExtendClearAndClose)
{
    const std::vector<quarn_uint8> data = Pattern(50, 2);
    m_file.Write(data.data(), static_cast<quarn_int64>(50));
    // Extend can only grow the file: 49 is below the 50 bytes present. A negative size has its own
    // message key.
    EXPECT_FILE_THROW(m_file.Extend(49), "BinaryFileExtendTooSmall");
    EXPECT_FILE_THROW(m_file.Extend(-1), "BinaryFileNegSize");
    m_file.SetErrorMode(ERRORMODE_RETURN);
    // In returning mode both mistakes give -1 in place of an exception.
    EXPECT_EQ(-1, m_file.Extend(49));
    EXPECT_EQ(-1, m_file.Extend(-1));
    m_file.SetErrorMode(ERRORMODE_THROW);
    // The present size is accepted and changes nothing.
    EXPECT_EQ(50, m_file.Extend(50));
    EXPECT_EQ(50, m_file.GetLogicalFileSize());
    EXPECT_EQ(5000, m_file.Extend(5000));
    EXPECT_EQ(5000, m_file.GetLogicalFileSize());
    // Byte 4999 lies in block 1, which no write has touched, so the extension must have supplied a
    // zero there.
    EXPECT_EQ(std::vector<quarn_uint8>{0}, ReadAt(4999, 1));
    EXPECT_EQ(data, ReadAt(0, 50));

    m_file.Clear();
    EXPECT_EQ(0, m_file.GetLogicalFileSize());
    EXPECT_TRUE(ReadAt(0, 10).empty());
    // The disk file is emptied too, not just the logical size.
    EXPECT_EQ(0u, DiskBytes(*m_swap).size());

    m_file.Write(data.data(), static_cast<quarn_int64>(50));
    m_file.Close();
    // Closing puts the position back to 0 but keeps the logical size.
    EXPECT_EQ(0, m_file.GetPosition());
    EXPECT_EQ(50, m_file.GetLogicalFileSize());
    EXPECT_FALSE(m_file.IsOpen());
    std::vector<quarn_uint8> out(10);
    EXPECT_FILE_THROW(m_file.Read(out.data(), static_cast<quarn_int64>(10)), "BinaryFileNotOpen");
    m_file.SetErrorMode(ERRORMODE_RETURN);
    // Writing to the closed file fails as well, reported by -1 because the mode was changed
    // before.
    EXPECT_EQ(-1, m_file.Write(out.data(), static_cast<quarn_int64>(10)));
}

TEST_F(EncryptedFileTest, NoWrittenByteReachesTheDiskInTheClear)
{
    const std::string marker = "QUARN-SECRET-MARKER-0123456789";
    std::string text;
    // The marker has 30 characters, so the text ends at 12990 bytes, which is three whole blocks
    // and 702 bytes of a fourth.
    while (text.size() < 3 * FILE_BLOCK + 700)
    {
        text += marker;
    }
    // Whole blocks, a partial last block and a small update of a stored block.
    m_file.Write(text.data(), static_cast<quarn_int64>(text.size()));
    m_file.Seek(10, DIRECTION_FROM_START);
    m_file.Write(marker.data(), static_cast<quarn_int64>(marker.size()));
    // Moves the block still held in the cache to the disk; without this step the search would not
    // cover it.
    m_file.Flush();
    const std::string disk = DiskBytes(*m_swap);
    // The partial last block takes up a whole encrypted one: 4 * 4096 = 16384 bytes.
    EXPECT_EQ(static_cast<size_t>(4 * FILE_BLOCK), disk.size());
    // Looks for the first 16 characters only, so a marker that is readable just in part is found
    // as well.
    EXPECT_EQ(std::string::npos, disk.find(marker.substr(0, 16)));

    // The same bytes through a plain swap file are there to be found.
    SwapFile plain(quarn_wstring(m_dir.Dir().c_str()), nullptr);
    // The counter-check: it shows that the search does find the marker when the bytes are stored
    // unencrypted.
    plain.Write(text.data(), static_cast<quarn_int64>(text.size()));
    EXPECT_NE(std::string::npos, DiskBytes(plain).find(marker));
}

TEST_F(EncryptedFileTest, OutsideThrowingModeABlockFailureIsLoggedAndReported)
{
    const std::vector<quarn_uint8> data = Pattern(2 * FILE_BLOCK, 3);
    m_file.Write(data.data(), static_cast<quarn_int64>(2 * FILE_BLOCK));
    // The blocks disappear behind the file's back.
    m_swap->Flush();
    // Empties the disk file through the descriptor, so the file above still believes in its 8192
    // bytes and the read of block 0 fails at the disk.
    ASSERT_EQ(0, ::ftruncate(m_swap->GetFD(), 0));
    std::vector<quarn_uint8> out(FILE_BLOCK);
    m_file.Seek(0, DIRECTION_FROM_START);
    EXPECT_FILE_THROW(m_file.Read(out.data(), FILE_BLOCK), "SwapFileEncryptErr");
    m_file.SetErrorMode(ERRORMODE_RETURN);
    // Sets the start again, so the second read does not depend on where the failed one left the
    // position.
    m_file.Seek(0, DIRECTION_FROM_START);
    // The same failure now comes back as -1, so the log entry is what tells the cause.
    EXPECT_EQ(-1, m_file.Read(out.data(), FILE_BLOCK));
    EXPECT_TRUE(m_log.Has("SwapFileEncryptErr"));
}
