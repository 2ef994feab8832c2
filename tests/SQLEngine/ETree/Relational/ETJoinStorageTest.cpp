// The join's storage: block iteration, the paged match tracker, the join
// input's long-data cache, and the partition file (slots, chains, the free
// list, removal, the record size, and records that were tampered with).
#include "JoinStoreTestSupport.h"
#include "../ETreeTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "DSI/Core/DSIException.h"
#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowTracker.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/PlatformAbstraction/EncryptedRandomAccessFile.h"

namespace QuarnRelationalTest
{
namespace
{
    // Checks the storage layer under a join at two levels, through the objects' own methods and
    // through the raw bytes they leave in their files. The helpers turn texts into one-column
    // blocks and back, and read or overwrite little-endian numbers at a file offset, so a test can
    // compare a record with its expected layout or damage one field of it. Partitions are read
    // back along two paths, one block per call or all blocks at once, and several tests run both
    // to hold them to the same result. Each test builds its own tracker, cache or partition file,
    // but within a test the order of calls matters, because read cursors, the page held in memory
    // and the free list carry over from step to step.
    class ETJoinStorageTest : public ::testing::Test
    {
    protected:
        // Lives as long as the fixture, which gtest builds anew for each test, so it exists before
        // the body runs and the helpers call the static NewType.
        TypeFactoryGuard m_types;
    };

    /// The file's bytes from in_offset on, in_length of them.
    std::vector<quarn_uint8> FileBytes(Support::IFile* in_file, quarn_uint64 in_offset, quarn_uint64 in_length)
    {
        std::vector<quarn_uint8> bytes(static_cast<size_t>(in_length));
        // This moves the position of the very file object the tested class works with, so a test
        // that calls the helper between two operations also relies on that class seeking for
        // itself.
        in_file->Seek(static_cast<quarn_int64>(in_offset), Support::DIRECTION_FROM_START);
        in_file->ReadFully(bytes.data(), static_cast<quarn_int64>(in_length));
        return bytes;
    }

    // Seeking to the end returns the position reached, which is the size. The file is left
    // positioned at its end.
    quarn_int64 FileSize(Support::IFile* in_file) { return in_file->Seek(0, Support::DIRECTION_FROM_END); }

    // Starts at the highest byte and shifts the value up for each lower one: the bytes 00 20 00 00
    // give 0x20, then 0x2000, which is 8192. The result holds at most eight bytes.
    quarn_uint64 LittleEndian(const quarn_uint8* in_bytes, int in_count)
    {
        quarn_uint64 value = 0;
        for (int i = in_count - 1; i >= 0; --i)
        {
            value = (value << 8) | in_bytes[i];
        }
        return value;
    }

    // Overwrites bytes in place, lowest byte first, the inverse of LittleEndian: 8181 (0x1FF5) in
    // four bytes is written as F5 1F 00 00. The count must not exceed 8, as a shift by 64 bits or
    // more is undefined.
    void PutLittleEndian(Support::IFile* io_file, quarn_uint64 in_offset, quarn_uint64 in_value, int in_count)
    {
        std::vector<quarn_uint8> bytes;
        for (int i = 0; i < in_count; ++i)
        {
            bytes.push_back(static_cast<quarn_uint8>(in_value >> (8 * i)));
        }
        io_file->Seek(static_cast<quarn_int64>(in_offset), Support::DIRECTION_FROM_START);
        io_file->Write(bytes.data(), static_cast<quarn_int64>(bytes.size()));
    }

    /// A one-column block holding the texts.
    Support::AutoPtr<MemBlock> TextsBlock(const std::vector<std::string>& in_texts)
    {
        std::vector<ByteRow> rows;
        for (const std::string& text : in_texts)
        {
            // One text makes one row of one cell. Such a block costs 8 bytes plus 8 for each row
            // on top of the text, which is what the tests with exact sizes count on.
            rows.push_back({text});
        }
        return BlockOf(1, rows);
    }

    /// The texts of a one-column block.
    std::vector<std::string> TextsOf(const MemBlock& in_block)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_VARCHAR));
        // The limit must exceed the longest text read back here, which is 8164 bytes.
        type->SetLengthOrIntervalPrecision(100000);
        ETDataRequest request(type.Get(), false);
        std::vector<std::string> texts;
        for (quarn_uint32 row = 0; row < in_block.GetNumRows(); ++row)
        {
            in_block.RetrieveData(0, row, request.GetSqlData(), 0, -1);
            // The length is passed along with the pointer, so the text does not depend on a
            // terminating zero. The null flag is not looked at, so the helper is for blocks
            // without NULL cells.
            texts.emplace_back(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                               request.GetSqlData()->GetLength());
        }
        return texts;
    }

    /// Every record of the partition, one block each, through the one-block read.
    std::vector<std::vector<std::string>> ReadByBlocks(PartitionFile& io_file, quarn_uint64 in_partition)
    {
        std::vector<std::vector<std::string>> blocks;
        MemBlock block(1, 0);
        bool more = true;
        // LoadPartition fills the block on the call that returns false too, since false marks the
        // last record. The texts are therefore taken before the flag is tested, otherwise the last
        // block would be lost. Reading starts at the partition's current cursor, not necessarily
        // at its first record.
        while (more)
        {
            more = io_file.LoadPartition(in_partition, &block);
            blocks.push_back(TextsOf(block));
        }
        return blocks;
    }

    /// Every record of the partition through the whole-partition read.
    std::vector<std::vector<std::string>> ReadWholePartition(PartitionFile& io_file, quarn_uint64 in_partition,
                                                             size_t in_blocks)
    {
        // Owns the blocks while the plain pointer array beside it is handed to the read. Both must
        // live until the texts have been copied out.
        std::vector<Support::AutoPtr<MemBlock>> owned;
        std::vector<MemBlock*> blocks;
        for (size_t i = 0; i < in_blocks; ++i)
        {
            owned.push_back(Support::MakeAutoPtr<MemBlock>(1, 0));
            blocks.push_back(owned.back().Get());
        }
        // Passed by reference: the read moves it past the last block it filled.
        MemBlock* const* position = blocks.data();
        MemBlockIterator filled = io_file.LoadPartition(in_partition, position, blocks.data() + blocks.size());
        std::vector<std::vector<std::string>> texts;
        // The returned iterator covers the filled blocks only, so spare blocks add no empty
        // entries to the result.
        while (filled.GetCurrent() != filled.GetEnd())
        {
            texts.push_back(TextsOf(*filled.Next()));
        }
        // With three records and four blocks the position must stand at index 3. EXPECT is used
        // because a fatal gtest assertion cannot stand in a function that returns a value.
        EXPECT_EQ(position, blocks.data() + texts.size());
        return texts;
    }

    using Texts = std::vector<std::vector<std::string>>;

TEST_F(ETJoinStorageTest, ABlockIteratorHandsOutItsBlocksInOrderAndRefusesAnEndBeforeItsBegin)
{
    MemBlock first(1, 0);
    MemBlock second(1, 0);
    MemBlock* blocks[] = {&first, &second};
    MemBlockIterator iterator(blocks, blocks + 2);
    EXPECT_EQ(&first, iterator.Next());
    EXPECT_FALSE(iterator.IsAtEnd());
    EXPECT_EQ(&second, iterator.Next());
    EXPECT_TRUE(iterator.IsAtEnd());
    // An empty range is valid and is at its end from the start; only an end before the begin is
    // refused.
    EXPECT_TRUE(MemBlockIterator(blocks, blocks).IsAtEnd());
    EXPECT_THROW(MemBlockIterator(blocks + 1, blocks), QRInvalidArgumentException);
}

TEST_F(ETJoinStorageTest, ABlockRefusesASavedFormWhoseCellsLieOutsideItsData)
{
    // Four cells in row order, with three bytes for "abc", none for the NULL, two for "de" and
    // none for the empty text.
    Support::AutoPtr<MemBlock> saved = BlockOf(2, {{std::string("abc"), std::nullopt}, {std::string("de"), std::string("")}});
    const std::vector<quarn_uint8> good = SavedBytes(*saved);
    MemBlock loaded(2, 0);
    // The good form must load first: it shows that NULL and empty cells pass the checks, and it
    // gives the block known contents for the refused loads to leave alone.
    loaded.Load(good.data(), good.size());
    EXPECT_EQ(good, SavedBytes(loaded));

    // Cell 2 (offset at byte 4 + 16, length at byte 4 + 20) of a 5-byte data area.
    struct Case
    {
        const char* m_name;
        size_t m_at;
        quarn_uint32 m_value;
    } cases[] = {
        {"offset beyond the data", 4 + 16, 4},
        {"length beyond the data", 4 + 20, 4},
        {"length below -1", 4 + 20, 0xFFFFFFFE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Every case starts from the good bytes, so exactly one field is wrong. Cell 2 is "de" at
        // offset 3 with length 2: offset 4 would end at byte 6 and length 4 at byte 7, both past
        // the 5 data bytes. 0xFFFFFFFE is -2 as a signed number.
        std::vector<quarn_uint8> bad = good;
        std::memcpy(bad.data() + c.m_at, &c.m_value, 4);
        EXPECT_EQ("Load", QuarnETreeTest::RefusedOperation([&] { loaded.Load(bad.data(), bad.size()); }));
        EXPECT_EQ(good, SavedBytes(loaded)) << "a refused load leaves the block as it was";
    }
}

TEST_F(ETJoinStorageTest, ATrackerAnswersAbsentPagesWithoutAFileAndStoresThePagesBelowTheOneItHolds)
{
    RowTracker tracker(4096);
    const quarn_uint64 far = 10000000; // page 305 of 4096-byte pages
    // Asking for a bit on a page that was not stored answers false without loading it, so no file
    // is made and page 0 stays the current one.
    EXPECT_FALSE(tracker.IsBitSet(far));
    EXPECT_FALSE(tracker.HasFile());
    EXPECT_EQ(0u, tracker.GetCurrentPage());

    tracker.SetBit(3);
    // A 4096-byte page holds 32768 bits, and 10000000 / 32768 is 305. Moving there writes page 0
    // out and fills pages 1 to 304 with zeros, so the file has no gap below the held page.
    tracker.SetBit(far);
    ASSERT_TRUE(tracker.HasFile());
    EXPECT_EQ(305u, tracker.GetCurrentPage());
    EXPECT_EQ(304, tracker.GetLastStoredPage());
    // Page 305 exists only in memory at this point, which is why the file ends right before it, at
    // 305 * 4096 bytes.
    EXPECT_TRUE(tracker.IsDirty());
    EXPECT_EQ(305 * 4096, FileSize(tracker.GetFile()));
    // Page 0 as it was written, bit 3 of its first byte; the others zeros.
    const std::vector<quarn_uint8> stored = FileBytes(tracker.GetFile(), 0, 305 * 4096);
    EXPECT_EQ(0x08, stored[0]);
    // All bytes but the one holding bit 3 are zero, which is 305 * 4096 - 1.
    EXPECT_EQ(304 * 4096 + 4095, std::count(stored.begin(), stored.end(), 0));

    EXPECT_TRUE(tracker.IsBitSet(far));
    EXPECT_FALSE(tracker.IsBitSet(far + 1));
    // Bit 3 lies on stored page 0, so the dirty page 305 has to be written out before page 0 takes
    // its place in memory.
    EXPECT_TRUE(tracker.IsBitSet(3));
    EXPECT_EQ(0u, tracker.GetCurrentPage()) << "a stored page is loaded to answer";
    EXPECT_TRUE(tracker.IsBitSet(far)) << "the evicted page came back from the file";
}

TEST_F(ETJoinStorageTest, ATrackersBitsSurviveEvictionInAnyOrderAndClearAllForgetsThem)
{
    RowTracker tracker(16); // 128 bits a page
    // With 128 bits a page these bits fall on pages 0, 0, 1, 7, 1, 0, 7, 31 and 1, so the tracker
    // must go back to pages it evicted and add bits to them.
    const std::vector<quarn_uint64> set = {0, 127, 128, 1000, 129, 5, 999, 4000, 130};
    for (quarn_uint64 bit : set)
    {
        tracker.SetBit(bit);
    }
    // The range runs past bit 4095, the last of page 31, so it also asks for bits of page 32,
    // which was not set or stored.
    for (quarn_uint64 bit = 0; bit < 4100; ++bit)
    {
        const bool expected = std::find(set.begin(), set.end(), bit) != set.end();
        ASSERT_EQ(expected, tracker.IsBitSet(bit)) << "bit " << bit;
    }
    tracker.ClearAll();
    EXPECT_EQ(-1, tracker.GetLastStoredPage());
    for (quarn_uint64 bit : set)
    {
        EXPECT_FALSE(tracker.IsBitSet(bit)) << "bit " << bit;
    }
    // Stored pages written anew after a clear do not bring old bits back.
    tracker.SetBit(4000);
    // Going from page 31 back to page 0 forces the file to be written again after the clear.
    tracker.SetBit(2);
    EXPECT_TRUE(tracker.IsBitSet(4000));
    // Bits 1000 and 129 lie on pages 7 and 1, below the stored page 31. They must read as zero
    // although bits were set there before the clear.
    EXPECT_FALSE(tracker.IsBitSet(1000));
    EXPECT_FALSE(tracker.IsBitSet(129));
    // This has to be the last question before the file is released: it makes page 0 the page in
    // memory, and that page is what survives the release.
    EXPECT_TRUE(tracker.IsBitSet(2));

    // Without its file it starts again from its page in memory.
    tracker.ReleaseFile();
    EXPECT_FALSE(tracker.HasFile());
    EXPECT_FALSE(tracker.IsBitSet(4000));
    // Bit 500 is on page 3, so page 0 is evicted to a new file and bit 2 has to come back from
    // there.
    tracker.SetBit(500);
    EXPECT_TRUE(tracker.IsBitSet(2));
    EXPECT_TRUE(tracker.IsBitSet(500));
}

TEST_F(ETJoinStorageTest, AJoinsLongDataCacheCopiesTheSourcesCurrentValueAndNeedsASource)
{
    const std::string longText(3000, 'q');
    BytesRelation input({SQL_BIGINT, SQL_LONGVARCHAR}, {{BigIntBytes(1), longText}, {BigIntBytes(2), std::string("short")}});
    input.Open(ETRelationalExpr::Context());
    Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_LONGVARCHAR));
    ETDataRequest scratch(type.Get(), false);

    JoinLongDataCache orphan;
    // Without a source there is no current row to copy from, so the call is refused.
    EXPECT_THROW(orphan.CacheData(1, scratch.GetSqlData()), QRInvalidArgumentException);

    JoinLongDataCache cache(&input);
    std::vector<std::vector<quarn_uint8>> locators;
    // CacheData copies column 1 of the row the input stands on, so it must be called after each
    // move and before the next one.
    while (input.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
    {
        const Support::SqlData* locator = cache.CacheData(1, scratch.GetSqlData());
        // The locator's bytes are copied out because the same scratch value is passed in again for
        // the next row.
        locators.emplace_back(static_cast<const quarn_uint8*>(locator->GetBuffer()),
                              static_cast<const quarn_uint8*>(locator->GetBuffer()) + locator->GetLength());
    }
    ASSERT_EQ(2u, locators.size());
    EXPECT_EQ(8u, locators[0].size());
    Support::AutoPtr<Support::SqlTypeMetadata> binary(TypeFactoryGuard::NewType(SQL_BINARY));
    binary->SetLengthOrIntervalPrecision(8);
    ETDataRequest reference(binary.Get(), false);
    const std::string expected[] = {longText, "short"};
    for (size_t i = 0; i < 2; ++i)
    {
        // The locator is rebuilt from its eight bytes in a separate binary value, as a row read
        // back from storage would supply it. It has to be marked as not NULL after the raw copy.
        std::memcpy(reference.GetSqlData()->GetBuffer(), locators[i].data(), 8);
        reference.GetSqlData()->SetNull(false);
        ETDataRequest value(type.Get(), false);
        // False is the answer for a read that delivers the whole value, which the comparison below
        // confirms even for the 3000-byte text.
        EXPECT_FALSE(cache.RetrieveData(reference.GetSqlData(), value.GetSqlData(), 0, -1));
        EXPECT_EQ(expected[i], std::string(static_cast<const char*>(value.GetSqlData()->GetBuffer()),
                                           value.GetSqlData()->GetLength()));
    }
    EXPECT_GT(cache.GetSize(), 0u);

    // A cache that has held no value (its file is made at the first), and
    // one emptied for a new pass, read no locator; the next value starts the
    // cache again from its beginning.
    JoinLongDataCache unused(&input);
    std::memcpy(reference.GetSqlData()->GetBuffer(), locators[1].data(), 8);
    ETDataRequest value(type.Get(), false);
    EXPECT_THROW(unused.RetrieveData(reference.GetSqlData(), value.GetSqlData(), 0, -1), Support::ErrorException);
    cache.Clear();
    EXPECT_EQ(0u, cache.GetEndPosition());
    EXPECT_THROW(cache.RetrieveData(reference.GetSqlData(), value.GetSqlData(), 0, -1), Support::ErrorException);
    // Reopening puts the input before its first row again.
    input.Close();
    input.Open(ETRelationalExpr::Context());
    ASSERT_TRUE(input.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    // The second move skips the long text without caching it, so only "short" goes into the
    // emptied cache.
    ASSERT_TRUE(input.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    Support::SqlData* locator = cache.CacheData(1, scratch.GetSqlData());
    // Five is the length of "short" alone: the value starts at position 0 and nothing is stored
    // around it.
    EXPECT_EQ(5u, cache.GetEndPosition());
    EXPECT_FALSE(cache.RetrieveData(locator, value.GetSqlData(), 0, -1));
    EXPECT_EQ("short", std::string(static_cast<const char*>(value.GetSqlData()->GetBuffer()),
                                   value.GetSqlData()->GetLength()));
}

TEST_F(ETJoinStorageTest, APartitionsFirstRecordTakesTwoSlotsAndLinksToTheSecond)
{
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    // A record is a 4-byte length, the payload and an 8-byte link, so a slot of 8192 bytes leaves
    // 8180 for the payload.
    EXPECT_EQ(8192u, file->GetBlockSize(true));
    EXPECT_EQ(8180u, file->GetBlockSize(false));
    Support::AutoPtr<MemBlock> block = TextsBlock({"one", "two"});
    const std::vector<quarn_uint8> payload = SavedBytes(*block);
    file->WriteBlock(7, *block);
    EXPECT_EQ(0u, file->GetFirstRecordOffset(7));
    EXPECT_EQ(8192u, file->GetNextRecordOffset(7));
    // The first write claims two slots, since the record's link must name the slot of the next
    // record before that one exists.
    EXPECT_EQ(2u * 8192, file->GetFileEnd());
    const std::vector<quarn_uint8> record = FileBytes(file->GetFile(), 0, 8192);
    EXPECT_EQ(payload.size(), LittleEndian(record.data(), 4));
    EXPECT_EQ(payload, std::vector<quarn_uint8>(record.begin() + 4, record.begin() + 4 + payload.size()));
    // The link follows the payload directly and is not fixed at the end of the slot, so its
    // position depends on the length field.
    EXPECT_EQ(8192u, LittleEndian(record.data() + 4 + payload.size(), 8));

    // A payload of exactly R - 12 bytes: its link fills the slot's last eight bytes.
    Support::AutoPtr<MemBlock> full = TextsBlock({std::string(8180 - 16, 'f')});
    ASSERT_EQ(8180u, full->GetSize());
    // Goes into the slot reserved by the first write and reserves the one at 16384. The payload
    // ends at byte 4 + 8180 = 8184, leaving exactly the eight bytes of the link.
    file->WriteBlock(7, *full);
    const std::vector<quarn_uint8> second = FileBytes(file->GetFile(), 8192, 8192);
    EXPECT_EQ(8180u, LittleEndian(second.data(), 4));
    EXPECT_EQ(2u * 8192, LittleEndian(second.data() + 8184, 8));
    EXPECT_EQ((Texts{{"one", "two"}, {std::string(8180 - 16, 'f')}}), ReadWholePartition(*file, 7, 2));

    // Numbers are handed out in order whatever was written.
    EXPECT_EQ(0u, file->GetNewPartitionNumber());
    EXPECT_EQ(1u, file->GetNewPartitionNumber());
    EXPECT_EQ(2u, file->GetNewPartitionNumber());
}

TEST_F(ETJoinStorageTest, PartitionsWrittenAlternatelyReadBackOnlyTheirOwnBlocksInWriteOrder)
{
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    // Alternating writes interleave the chains: partition 0 gets slots 0, 1 and 4, partition 1
    // gets slots 2, 3 and 5. A reader that walked the file in order instead of following the links
    // would mix them up.
    for (int i = 0; i < 3; ++i)
    {
        file->WriteBlock(0, *TextsBlock({"a" + std::to_string(i)}));
        file->WriteBlock(1, *TextsBlock({"b" + std::to_string(i), "b"}));
    }
    const Texts a = {{"a0"}, {"a1"}, {"a2"}};
    const Texts b = {{"b0", "b"}, {"b1", "b"}, {"b2", "b"}};
    EXPECT_EQ(a, ReadWholePartition(*file, 0, 3));
    EXPECT_EQ(b, ReadWholePartition(*file, 1, 4));
    EXPECT_EQ(a, ReadByBlocks(*file, 0));
    EXPECT_EQ(b, ReadByBlocks(*file, 1));

    // One block at a time: true, true, false, then the first block again.
    MemBlock block(1, 0);
    EXPECT_TRUE(file->LoadPartition(0, &block));
    EXPECT_TRUE(file->LoadPartition(0, &block));
    EXPECT_FALSE(file->LoadPartition(0, &block));
    // After the call that returned false the cursor is back at the start, so a partition can be
    // read again without a reset.
    EXPECT_TRUE(file->LoadPartition(0, &block));
    EXPECT_EQ((std::vector<std::string>{"a0"}), TextsOf(block));
    // A reset in the middle starts again at the first block.
    EXPECT_TRUE(file->LoadPartition(0, &block));
    file->Reset(0);
    EXPECT_TRUE(file->LoadPartition(0, &block));
    EXPECT_EQ((std::vector<std::string>{"a0"}), TextsOf(block));
    // A write after the cursor passed joins the chain and is read in its turn.
    file->WriteBlock(0, *TextsBlock({"a3"}));
    // The cursor stands behind "a0" from the load above, so the read starts at "a1" and ends with
    // the record just added.
    EXPECT_EQ((Texts{{"a1"}, {"a2"}, {"a3"}}), ReadByBlocks(*file, 0));

    // Misuse: no such partition, no block, too few blocks.
    EXPECT_THROW(file->LoadPartition(9, &block), QRInvalidArgumentException);
    EXPECT_THROW(file->LoadPartition(0, nullptr), QRInvalidArgumentException);
    EXPECT_THROW(file->Reset(9), QRInvalidArgumentException);
    EXPECT_THROW(file->SetPartitionToRemove(9), QRLogicErrorException);
    MemBlock first(1, 0);
    MemBlock second(1, 0);
    MemBlock* two[] = {&first, &second};
    MemBlock* const* position = two;
    // Partition 1 has three records for two blocks. The read throws only after filling both, as
    // the next check shows.
    EXPECT_THROW(file->LoadPartition(1, position, two + 2), QRInvalidArgumentException);
    EXPECT_EQ((std::vector<std::string>{"b1", "b"}), TextsOf(second)) << "the blocks given were filled";
}

TEST_F(ETJoinStorageTest, ARemovedPartitionsSlotsAreReusedInChainOrderBeforeTheFileGrows)
{
    using Read = std::function<Texts(PartitionFile&, quarn_uint64)>;
    const std::pair<const char*, Read> reads[] = {
        {"one block at a time", ReadByBlocks},
        {"whole partition", [](PartitionFile& io_file, quarn_uint64 in_p) { return ReadWholePartition(io_file, in_p, 5); }},
    };
    for (const auto& read : reads)
    {
        SCOPED_TRACE(read.first);
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        const quarn_uint64 R = 8192;
        file->WriteBlock(0, *TextsBlock({"x"}));  // slots 0, 1
        file->WriteBlock(1, *TextsBlock({"y"}));  // slots 2, 3
        file->WriteBlock(0, *TextsBlock({"xx"})); // slot 1, reserves 4
        file->WriteBlock(0, *TextsBlock({"xxx"})); // slot 4, reserves 5
        const quarn_uint64 end = file->GetFileEnd();
        EXPECT_EQ(6 * R, end);

        file->SetPartitionToRemove(0);
        // Marking alone removes nothing: the mark takes effect when a read reaches the last
        // record, and that read still delivers every block.
        EXPECT_EQ((Texts{{"x"}, {"xx"}, {"xxx"}}), read.second(*file, 0));
        EXPECT_FALSE(file->HasPartition(0));
        // The free list holds the slots in chain order and ends with 5R, the slot that was
        // reserved but not written.
        EXPECT_EQ((std::deque<quarn_uint64>{0, R, 4 * R, 5 * R}), file->GetFreeRecords());
        MemBlock block(1, 0);
        EXPECT_THROW(file->LoadPartition(0, &block), QRInvalidArgumentException);

        // The next writes take the freed slots oldest first, then the file grows.
        file->WriteBlock(1, *TextsBlock({"y2"}));  // slot 3, reserves 0
        file->WriteBlock(2, *TextsBlock({"z"}));   // slots R, 4R
        file->WriteBlock(0, *TextsBlock({"new"})); // slots 5R, 6R
        EXPECT_TRUE(file->GetFreeRecords().empty());
        // Partition 1's chain now runs from 3R back to slot 0, so a valid link may point backwards
        // in the file.
        EXPECT_EQ(0u, file->GetNextRecordOffset(1));
        EXPECT_EQ(R, file->GetFirstRecordOffset(2));
        EXPECT_EQ(4 * R, file->GetNextRecordOffset(2));
        EXPECT_EQ(5 * R, file->GetFirstRecordOffset(0));
        // The last write takes the final free slot, 5R, and needs 6R as its reserve, so the file
        // grows by a single slot to 7R.
        EXPECT_EQ(7 * R, file->GetFileEnd());
        EXPECT_EQ((Texts{{"y"}, {"y2"}}), read.second(*file, 1));
        EXPECT_EQ((Texts{{"new"}}), read.second(*file, 0));
        EXPECT_EQ((Texts{{"z"}}), read.second(*file, 2));
        // An unmarked partition stays after a complete read.
        EXPECT_TRUE(file->HasPartition(1));
    }
}

TEST_F(ETJoinStorageTest, TheRecordSizeGrowsByHalvesBeforeTheFirstWriteOnly)
{
    struct Case
    {
        quarn_uint32 m_minimum;
        quarn_uint32 m_record;
    } cases[] = {{0, 8192}, {8172, 8192}, {8173, 12288}, {19980, 27648}, {100000, 139968}};
    // The record grows by half of itself until it holds the minimum plus 20 bytes: 8172 + 20 still
    // fits 8192, while 8173 needs 12288. For 19980 the steps are 12288, 18432 and 27648.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_minimum);
        Support::SharedPtr<PartitionFile> file = NewPartitionFile();
        EXPECT_EQ(c.m_record - 12, file->SetBlockSize(c.m_minimum));
        EXPECT_EQ(c.m_record, file->GetBlockSize(true));
    }
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    try
    {
        // 4294967276 + 20 is exactly 2^32, which does not fit in 32 bits. The request must end in
        // an error, not in a small record from a wrapped sum.
        file->SetBlockSize(4294967276u);
        ADD_FAILURE() << "no error";
    }
    catch (const DSI::DSIException& e)
    {
        EXPECT_EQ(Support::DIAG_MEM_ALLOC_ERR, e.GetDiagState());
    }
    // The failed request leaves the record size unchanged.
    EXPECT_EQ(8192u, file->GetBlockSize(true));
    // Once slots are handed out the layout is fixed.
    file->WriteBlock(0, *TextsBlock({"a"}));
    // 9000 would need a larger record and is refused once a slot is in use, while the request for
    // 100 already fits and just returns the present capacity.
    EXPECT_EQ("SetBlockSize", QuarnETreeTest::RefusedOperation([&] { file->SetBlockSize(9000); }));
    EXPECT_EQ(8180u, file->SetBlockSize(100));
    EXPECT_EQ(8192u, file->GetBlockSize(true));
}

TEST_F(ETJoinStorageTest, ABlockLargerThanARecordIsRefusedBeforeAnythingIsWritten)
{
    // Rows are judged by their estimated size: ten rows of ten times the
    // estimate (80 bytes) still pass that test, but not the record's.
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    file->WriteBlock(0, *TextsBlock({"kept"}));
    const quarn_uint64 end = file->GetFileEnd();
    MemBlock block(1, 80);
    block.AddAllocatedMemory(1u << 20);
    const std::string row(800, 'w');
    quarn_uint32 rows = 0;
    // Each row adds 8 bytes for its cell and 800 of text. Ten rows make 8 + 10 * 808 = 8088 bytes,
    // within 8180; an eleventh would make 8896.
    while (file->Fits(block.GetSize(), 8 + row.size()))
    {
        ASSERT_TRUE(block.CanAppendRow(true));
        block.WriteData(row.data(), static_cast<quarn_uint32>(row.size()));
        ++rows;
    }
    EXPECT_EQ(10u, rows) << "the record check closes the block";
    EXPECT_TRUE(block.CanAppendRow(true)) << "the estimate would have taken another row";
    file->WriteBlock(0, block);
    // Takes the block past the record's capacity, so the same block that was just accepted must
    // now be refused.
    block.WriteData(row.data(), static_cast<quarn_uint32>(row.size()));
    ASSERT_GT(block.GetSize(), file->GetBlockSize(false));
    EXPECT_THROW(file->WriteBlock(0, block), QRLogicErrorException);
    // Partition 5 does not exist yet, and the refusal must come before it is created or given
    // slots.
    EXPECT_THROW(file->WriteBlock(5, block), QRLogicErrorException);
    // The one added slot is the reserve taken by the accepted ten-row block.
    EXPECT_EQ(end + 8192, file->GetFileEnd()) << "nothing was allocated for the refused block";
    EXPECT_FALSE(file->HasPartition(5));
    const Texts read = ReadWholePartition(*file, 0, 3);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(10u, read[1].size());
}

TEST_F(ETJoinStorageTest, ATamperedRecordIsAnInternalErrorNeverACrashOrAnEndlessRead)
{
    const quarn_uint64 R = 8192;
    // Partition 0: records at 0 and R, reserved slot 2R; partition 1 at 3R.
    auto build = [&](Support::SharedPtr<PartitionFile>& out_file, std::vector<quarn_uint8>& out_payload) {
        out_file = NewPartitionFile();
        Support::AutoPtr<MemBlock> block = TextsBlock({"first", "row"});
        out_payload = SavedBytes(*block);
        out_file->WriteBlock(0, *block);
        out_file->WriteBlock(0, *TextsBlock({"second"}));
        out_file->WriteBlock(1, *TextsBlock({"other"}));
    };
    // Built only to learn the payload's size, because the first record's link lies right behind
    // its payload.
    Support::SharedPtr<PartitionFile> probe;
    std::vector<quarn_uint8> payload;
    build(probe, payload);
    const quarn_uint64 linkAt = 4 + payload.size();
    struct Case
    {
        const char* m_name;
        quarn_uint64 m_at;
        quarn_uint64 m_value;
        int m_bytes;
    } cases[] = {
        {"length above the payload capacity", 0, R - 11, 4},
        {"length that does not match the payload", 0, payload.size() - 1, 4},
        {"cell outside the data", 4 + 4, 0xFFFF, 4},
        {"link inside a slot", linkAt, R + 12, 8},
        {"link beyond the file end", linkAt, 100 * R, 8},
        {"link back to the first record (a cycle)", linkAt, 0, 8},
        {"link to another partition's record", linkAt, 3 * R, 8},
        {"link to the reserved slot too early", linkAt, 2 * R, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        for (bool whole : {false, true})
        {
            Support::SharedPtr<PartitionFile> file;
            build(file, payload);
            // The damage is done after all writes, directly in the file, so the partition file's
            // own state in memory still describes the good layout.
            PutLittleEndian(file->GetFile(), c.m_at, c.m_value, c.m_bytes);
            std::vector<std::string> parameters;
            if (whole)
            {
                parameters = QuarnETreeTest::ParametersOf<QRLogicErrorException>([&] { ReadWholePartition(*file, 0, 4); });
            }
            else
            {
                parameters = QuarnETreeTest::ParametersOf<QRLogicErrorException>([&] {
                    MemBlock block(1, 0);
                    // Partition 0 has two records, so four loads pass its whole chain and start
                    // over. The fixed count also ends the loop if a cycle in the links were
                    // followed.
                    for (int i = 0; i < 4; ++i)
                    {
                        file->LoadPartition(0, &block);
                    }
                });
            }
            // Must be fatal, as the next line reads the first element.
            ASSERT_FALSE(parameters.empty());
            EXPECT_NE(std::string::npos, parameters[0].find("PartitionFile")) << parameters[0];
            // The other partition is untouched and reads as written.
            EXPECT_EQ((Texts{{"other"}}), ReadByBlocks(*file, 1));
        }
    }
}

TEST_F(ETJoinStorageTest, APartitionFileOfItsOwnOpensItsFileAtTheFirstRecord)
{
    // Every hash join has one and most never spill: a chain of joins would
    // open a file at every level before it had a row.
    Support::SharedPtr<PartitionFile> file(new PartitionFile());
    file->GetNewPartitionNumber();
    // 9000 + 20 needs a 12288-byte record with 12276 for the payload. Neither this nor handing out
    // a number may open the file.
    EXPECT_LT(8180u, file->SetBlockSize(9000));
    EXPECT_EQ(nullptr, file->GetFile());
    file->WriteBlock(0, *TextsBlock({"one", "two"}));
    EXPECT_NE(nullptr, file->GetFile());
    EXPECT_EQ((Texts{{"one", "two"}}), ReadWholePartition(*file, 0, 1));
}

TEST_F(ETJoinStorageTest, WithEncryptionOnNoRowBytesReachTheStorageInClear)
{
    // The storage under the file: what the encrypting layer hands on is
    // what would reach the disk.
    const std::string secret = "secret-row-value-0123456789";
    for (bool encrypt : {false, true})
    {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        // The plain pointer stays usable because ownership only moves on, into the encrypting
        // layer if there is one and then into the partition file, which lives to the end of the
        // pass.
        DSI::MemoryFile* storage = new DSI::MemoryFile(DSI::FileFactory::MEMORY_FILE_BLOCK_SIZE);
        Support::AutoPtr<Support::IFile> file(storage);
        if (encrypt)
        {
            file = Support::AutoPtr<Support::IFile>(new Support::EncryptedRandomAccessFile(std::move(file), nullptr));
        }
        Support::SharedPtr<PartitionFile> partitions(new PartitionFile(std::move(file)));
        partitions->WriteBlock(0, *TextsBlock({secret, secret}));
        // Bytes may still sit in a layer above the storage, so they are pushed down before the raw
        // storage is examined.
        partitions->GetFile()->Flush();
        const quarn_int64 size = FileSize(storage);
        ASSERT_GE(size, 2 * 8192);
        const std::vector<quarn_uint8> raw = FileBytes(storage, 0, static_cast<quarn_uint64>(size));
        const std::string bytes(raw.begin(), raw.end());
        // The plain pass must find the text. That proves the search works, so not finding it in
        // the encrypted pass means something.
        EXPECT_EQ(!encrypt, std::string::npos != bytes.find(secret));
        // Reading back through the partition file shows that the encrypted bytes still decode to
        // the same rows.
        EXPECT_EQ((Texts{{secret, secret}}), ReadByBlocks(*partitions, 0));
    }
}
}
}
