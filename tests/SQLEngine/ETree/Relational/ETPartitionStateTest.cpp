// The hash join's partition states driven directly: the slave table's
// buckets, probes and candidate order, NULL keys, unmatched rows, the grant
// the slave needs for its partition, keys equal in their comparison but not
// in their bytes, the key types confirmed from the table's entries, and the
// hash bits a table takes; the split of a slave
// partition into sub-partitions within its grant, spilling the largest,
// keeping partitions for later passes, rehashing when the bits run out, and
// never writing a block past a record.
#include "PartitionStateTestSupport.h"
#include "../ETreeTestSupport.h"

#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/Hashing/DSIBinaryHasher.h"

#include <cstdio>

namespace QuarnRelationalTest
{
namespace
{
    /// Rows of (key BIGINT, payload VARCHAR); a NULL key is an empty optional.
    std::vector<ByteRow> KeyedRows(const std::vector<std::optional<quarn_int64>>& in_keys, const std::string& in_tag)
    {
        std::vector<ByteRow> rows;
        for (size_t i = 0; i < in_keys.size(); ++i)
        {
            // The payload is the tag and the row's position, as in "s3" for the fourth slave row,
            // so expected matches can be written as positions. A NULL key still gets its payload.
            rows.push_back({in_keys[i] ? Bytes(BigIntBytes(*in_keys[i])) : Bytes(), in_tag + std::to_string(i)});
        }
        return rows;
    }

    // The members are built in declaration order: the type guard before the types, and the types
    // before m_keys, which is given the raw BIGINT pointer. The tests write rows through JoinSide
    // into m_file, build a slave state over the resulting partition, and step a master partition's
    // source against it.
    class ETPartitionStateTest : public ::testing::Test
    {
    protected:
        ETPartitionStateTest() :
            m_file(NewPartitionFile()),
            m_bigint(TypeFactoryGuard::NewType(SQL_BIGINT)),
            m_varchar(TypeFactoryGuard::NewType(SQL_VARCHAR)),
            m_keys(m_bigint.Get(), DSI::DSIBinaryCollation::GetInstance())
        {
            m_varchar->SetLengthOrIntervalPrecision(20);
        }

        /// The payloads of the slave's rows that match the master's current row.
        static std::vector<std::string> Matches(SlavePartitionState& io_slave, HHDataSource& io_master,
                                                Support::SqlTypeMetadata* in_payloadType)
        {
            // StartMatch takes the hash and key from the row the master stands on, so the master
            // must have been moved to a row first. Match is not called here, so rows found through
            // this helper still count as unmatched.
            std::vector<std::string> payloads;
            io_slave.StartMatch(&io_master);
            while (io_slave.MoveToNextRow())
            {
                payloads.push_back(CellText(ReadWhole(io_slave, 1, in_payloadType)));
            }
            return payloads;
        }

        /// A master partition whose data source stands on its rows one after the other.
        struct Probe
        {
            // The partition's source reads through the block, so the two are kept together.
            // Returning a Probe by value moves the two owners but leaves the objects where they
            // are, and the pointer given to SetCache stays good.
            Support::AutoPtr<Partition> m_partition;
            Support::AutoPtr<MemBlock> m_block;

            bool Next()
            {
                // Steps one row on and returns false once the rows are used up. A new Probe stands
                // before its first row, so call this before the first StartMatch.
                return m_partition->GetDataSource()->Move(MoveOf(DSI::DSI_DIR_NEXT, 1));
            }
        };

        Probe MakeProbe(JoinSide& io_side, const std::vector<ByteRow>& in_rows, const std::vector<quarn_uint64>& in_hashes)
        {
            Probe probe;
            // Ten rows go to a block, with an estimate of 64 bytes a row and at most 8180 bytes a
            // block. The memory block that reads them back gets the same two sizes.
            probe.m_partition = io_side.Written(in_rows, in_hashes, 10, &m_engine, 64, 8180);
            probe.m_block = Support::MakeAutoPtr<MemBlock>(io_side.m_columns, 64);
            probe.m_block->AddAllocatedMemory(8180);
            probe.m_partition->GetDataSource()->Reset();
            probe.m_partition->GetDataSource()->SetCache(probe.m_block.Get());
            return probe;
        }

        /// The payloads (column 1) and stored hashes of a partition's rows.
        static std::vector<std::pair<std::string, quarn_uint64>> ReadBack(Partition& io_partition,
                                                                          Support::SqlTypeMetadata* in_payloadType)
        {
            HHDataSource* source = io_partition.GetDataSource();
            // The block lives only in this function, so ReleaseMemBlock has to detach it from the
            // source before the return. With 1 MiB it has ample room for the rows the tests write.
            MemBlock block(source->GetNumColumns(), 64);
            block.AddAllocatedMemory(1u << 20);
            source->SetCache(&block);
            std::vector<std::pair<std::string, quarn_uint64>> rows;
            while (source->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
            {
                // The payload and the hash are both read from the row the source stands on, so
                // both reads must come before the next Move.
                rows.emplace_back(CellText(ReadWhole(*source, 1, in_payloadType)), source->ReadInfoColumn());
            }
            source->ReleaseMemBlock();
            return rows;
        }

        /// Row i: key i, payload "p" and i in 3 digits, hash in_hash(i).
        template <typename HashOf>
        static void NumberedRows(size_t in_count, HashOf in_hash, std::vector<ByteRow>& out_rows,
                                 std::vector<quarn_uint64>& out_hashes)
        {
            for (size_t i = 0; i < in_count; ++i)
            {
                // Three digits give every payload four characters up to row 999. Tests that add up
                // saved bytes rely on that, and others turn "p037" back into row 37. The buffer
                // leaves room for up to six digits.
                char payload[8];
                std::snprintf(payload, sizeof(payload), "p%03u", static_cast<unsigned>(i));
                out_rows.push_back({BigIntBytes(static_cast<quarn_int64>(i)), std::string(payload)});
                out_hashes.push_back(in_hash(i));
            }
        }

        TypeFactoryGuard m_types;
        Support::SharedPtr<PartitionFile> m_file;
        // A fixed seed makes the hash seeds drawn from this engine the same on each run, so a
        // failure in a rehashing test can be repeated.
        std::mt19937 m_engine{5489};
        Support::AutoPtr<Support::SqlTypeMetadata> m_bigint;
        Support::AutoPtr<Support::SqlTypeMetadata> m_varchar;
        KeyComparator m_keys;
    };

TEST_F(ETPartitionStateTest, ASlaveStateTakesAGrantThatHoldsItsPartitionAndRefusesOneThatCannot)
{
    // A partition of 3 blocks: one block reads the records, 3 hold them.
    JoinSide slaveSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    // The state is given a master partition as well, although nothing is probed in this test; an
    // empty one is enough.
    JoinSide masterSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    const std::vector<ByteRow> rows = KeyedRows({1, 2, 3, 4, 5, 6, 7}, "s");
    const std::vector<quarn_uint64> hashes = {10, 20, 30, 40, 50, 60, 70};
    Support::AutoPtr<Partition> master = masterSide.Written({}, {}, 1, &m_engine, 64, 8180);
    struct Case
    {
        // Counted in blocks. Seven rows at three to a block make blocks of 3, 3 and 1 rows, so 4
        // is the smallest grant that loads. With 0 or 1 the grant is refused as an argument; 2 and
        // 3 pass that check but run out while loading.
        quarn_uint64 m_grant;
        const char* m_outcome;
    } cases[] = {{0, "refused"}, {1, "refused"}, {2, "internal error"}, {3, "internal error"}, {4, "loaded"}, {5, "loaded"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_grant);
        // Written anew for each grant, so that what a failed or finished load did to one partition
        // cannot influence the next case.
        Support::AutoPtr<Partition> partition = slaveSide.Written(rows, hashes, 3, &m_engine, 64, 8180);
        std::string outcome;
        try
        {
            SlavePartitionState slave(*partition, master.Get(), &m_keys.m_comparator, c.m_grant, false);
            // Reached only when the constructor returned, since both failures are thrown from
            // there. An exception of another kind leaves the loop and fails the test.
            outcome = "loaded";
            EXPECT_EQ(7u, slave.GetRowCount());
            EXPECT_EQ(Partition::SLAVE_PARTITION, slave.GetState());
            // The whole grant comes back, including the block that a grant of 5 leaves unused, and
            // afterwards the state holds none.
            EXPECT_EQ(c.m_grant, slave.ReleaseMemory());
            EXPECT_EQ(0u, slave.GetAssignedMemBlocks());
        }
        catch (const QRInvalidArgumentException&)
        {
            outcome = "refused";
        }
        catch (const QRLogicErrorException&)
        {
            outcome = "internal error";
        }
        EXPECT_EQ(c.m_outcome, outcome);
    }
}

TEST_F(ETPartitionStateTest, TheTableTakesTheBitsAfterThoseConsumedOrANewHashWhenTheyRunOut)
{
    // The bucket count is the smallest power of two above the row count: 5 rows take 8 buckets and
    // 8 rows take 16. A table needs that many index bits on top of the 4 bits it skips. With 7
    // bits left, 5 rows just fit (4 + 3); with 6 they do not, and the keys are hashed anew.
    struct Case
    {
        size_t m_rows;
        quarn_uint8 m_remainingBits;
        quarn_uint32 m_buckets;
        // For stored hashes this is 64 minus the remaining bits, plus the 4 skipped: 60 remaining
        // gives 8, and 10 remaining gives 58. For a new hash it is just the 4 skipped.
        quarn_uint8 m_shift;
        bool m_storesHash;
        // What is left after the 4 skipped bits and the bucket bits: 60 - 4 - 3 = 53 for 8
        // buckets. After a rehash the count starts from 64 again, so 8 buckets leave 57.
        quarn_uint8 m_remainingAfter;
    } cases[] = {
        {1, 60, 2, 8, false, 55},   {5, 60, 8, 8, false, 53},  {8, 60, 16, 8, false, 52},
        {40, 10, 64, 58, false, 0}, {5, 4, 8, 4, true, 57},    {1, 2, 2, 4, true, 59},
        {5, 7, 8, 61, false, 0},    {5, 6, 8, 4, true, 57},
    };
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 8180);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_rows << " rows, " << int(c.m_remainingBits) << " bits");
        std::vector<std::optional<quarn_int64>> keys;
        std::vector<quarn_uint64> hashes;
        for (size_t i = 0; i < c.m_rows; ++i)
        {
            keys.push_back(static_cast<quarn_int64>(i));
            // The product wraps at 64 bits. The factor is odd, so different rows get different
            // hashes, and the rows spread over the buckets instead of filling them in turn.
            hashes.push_back(0x9E3779B97F4A7C15ull * (i + 1));
        }
        Support::AutoPtr<Partition> partition =
            side.Written(KeyedRows(keys, "r"), hashes, 4, &m_engine, 64, 8180, c.m_remainingBits);
        // Forty rows at four to a block need 10 blocks and one to read with, so a grant of 20
        // covers the largest case and memory plays no part in the results.
        SlavePartitionState slave(*partition, master.Get(), &m_keys.m_comparator, 20, false);
        EXPECT_EQ(c.m_buckets, slave.GetBucketCount());
        EXPECT_EQ(c.m_shift, slave.GetTableShift());
        EXPECT_EQ(c.m_storesHash, slave.IsStoringHashInBlock());
        EXPECT_EQ(c.m_remainingAfter, slave.GetRemainingHashBits());
        // After a rehash the buckets follow the new hash, so the stored hashes below would no
        // longer predict where a row sits.
        if (c.m_storesHash)
        {
            continue;
        }
        // Each row sits in the bucket of its stored hash, in load order.
        for (quarn_uint32 bucket = 0; bucket < c.m_buckets; ++bucket)
        {
            quarn_uint32 previous = 0;
            for (const auto& entry : slave.GetBucket(bucket))
            {
                // An entry holds the block and the row within it. With four rows to a block, block
                // 2 and row 3 mean row 11 of the input.
                const size_t row = entry.first * 4 + entry.second;
                EXPECT_EQ(bucket, (hashes[row] >> c.m_shift) & (c.m_buckets - 1));
                EXPECT_LE(previous, row);
                previous = static_cast<quarn_uint32>(row);
            }
        }
    }

    // An empty partition builds no table: nothing is a candidate or unmatched.
    Support::AutoPtr<Partition> empty = side.Written({}, {}, 1, &m_engine, 64, 8180, 30);
    SlavePartitionState none(*empty, master.Get(), &m_keys.m_comparator, 2, false);
    EXPECT_EQ(0u, none.GetBucketCount());
    EXPECT_EQ(nullptr, none.GetTableHasher());
    EXPECT_EQ(26, none.GetRemainingHashBits());
    Probe probe = MakeProbe(side, KeyedRows({1}, "m"), {1});
    // The probe must stand on a real row here; the empty result then comes from the missing table
    // and not from a missing master row.
    ASSERT_TRUE(probe.Next());
    EXPECT_TRUE(Matches(none, *probe.m_partition->GetDataSource(), m_varchar.Get()).empty());
    EXPECT_FALSE(none.HasUnmatchedRows());
}

TEST_F(ETPartitionStateTest, OnlyCandidatesWithEqualKeysMatchAndANullKeyMatchesNothing)
{
    // Keys 1 and 2 share a hash (and so a bucket), as do the NULL keys.
    JoinSide slaveSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    JoinSide masterSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    // The five rows get 8 buckets indexed from bit 8. Hash 7 << 8 falls in bucket 7 with s0, s1
    // and s4, 9 << 8 in bucket 1 with s2, and 5 << 8 in bucket 5 with the NULL key s3.
    Support::AutoPtr<Partition> slavePartition = slaveSide.Written(
        KeyedRows({1, 2, 3, std::nullopt, 2}, "s"), {7 << 8, 7 << 8, 9 << 8, 5 << 8, 7 << 8}, 2, &m_engine, 64, 8180);
    // The hashes are chosen to collide: key 4 shares the hash of slave key 3, and the last NULL
    // shares that of keys 1 and 2. The hash alone would therefore give false matches, and the key
    // comparison has to reject them.
    Probe probe = MakeProbe(masterSide, KeyedRows({2, std::nullopt, 1, 4, std::nullopt}, "m"),
                            {7 << 8, 5 << 8, 7 << 8, 9 << 8, 7 << 8});
    SlavePartitionState slave(*slavePartition, probe.m_partition.Get(), &m_keys.m_comparator, 4, false);
    // A BIGINT key is confirmed from the table's entry, hash and bytes.
    EXPECT_TRUE(slave.IsKeepingKeysInline());
    const std::vector<std::vector<std::string>> expected = {
        {"s1", "s4"}, // key 2: both, in load order; key 1 of the bucket is skipped
        {},           // NULL against NULL
        {"s0"},       // key 1
        {},           // a bucket of key 3 only
        {},           // NULL against the bucket of 1, 2, 2
    };
    for (const std::vector<std::string>& matches : expected)
    {
        ASSERT_TRUE(probe.Next());
        EXPECT_EQ(matches, Matches(slave, *probe.m_partition->GetDataSource(), m_varchar.Get()));
    }
    // No further candidate without a new master row.
    EXPECT_FALSE(slave.MoveToNextRow());
}

TEST_F(ETPartitionStateTest, ABucketOfRowsOfOtherHashesStillYieldsEveryRowOfTheMasterRowsHash)
{
    // All rows share the table's bucket bits; above them the hashes differ.
    // The rows of the master row's hash are found wherever they stand in the
    // bucket, across blocks, each once; a row of another hash is no match,
    // and a master row of a hash no slave row has finds nothing.
    const quarn_uint64 a = 3 << 8;
    // Six rows make 8 buckets, indexed by bits 8 to 10. Bits 40, 50 and 60 lie above those, so all
    // four hashes lead to bucket 3 while still differing as a whole.
    const quarn_uint64 b = a | (1ull << 40);
    const quarn_uint64 c = a | (1ull << 50);
    JoinSide slaveSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    JoinSide masterSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    Support::AutoPtr<Partition> slavePartition =
        slaveSide.Written(KeyedRows({2, 1, 2, 1, 3, 1}, "s"), {b, a, b, a, c, a}, 2, &m_engine, 64, 8180);
    // The last master row has the bucket of the others but a hash no slave row carries, so the
    // walk passes all six entries without a match.
    Probe probe = MakeProbe(masterSide, KeyedRows({1, 2, 3, 4}, "m"), {a, b, c, a | (1ull << 60)});
    SlavePartitionState slave(*slavePartition, probe.m_partition.Get(), &m_keys.m_comparator, 5, false);
    // Checks the premise of the test. If the rows were spread over several buckets, the expected
    // matches could come out right without any entry of another hash being passed over.
    ASSERT_EQ(6u, slave.GetBucket(static_cast<quarn_uint32>((a >> slave.GetTableShift()) & (slave.GetBucketCount() - 1)))
                      .size());
    const std::vector<std::vector<std::string>> expected = {{"s1", "s3", "s5"}, {"s0", "s2"}, {"s4"}, {}};
    for (const std::vector<std::string>& matches : expected)
    {
        ASSERT_TRUE(probe.Next());
        EXPECT_EQ(matches, Matches(slave, *probe.m_partition->GetDataSource(), m_varchar.Get()));
        EXPECT_FALSE(slave.MoveToNextRow()) << "a walked bucket stays walked";
    }
}

TEST_F(ETPartitionStateTest, UnmatchedRowsComeInBlockAndRowOrder)
{
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    // Three rows to a block put s0 to s2 in the first block and s3 and s4 in the second; the grant
    // of 3 is those two blocks and the one that reads.
    Support::AutoPtr<Partition> partition =
        side.Written(KeyedRows({1, 2, 3, 4, 5}, "s"), {1 << 8, 2 << 8, 3 << 8, 4 << 8, 5 << 8}, 3, &m_engine, 64, 8180);
    Probe probe = MakeProbe(side, KeyedRows({2, 4}, "m"), {2 << 8, 4 << 8});
    SlavePartitionState slave(*partition, probe.m_partition.Get(), &m_keys.m_comparator, 3, false);
    EXPECT_TRUE(slave.HasUnmatchedRows());
    // The probing has to finish before StartUnmatched, because only then is it known which rows no
    // master row has met. Keys 2 and 4 mark s1 and s3, the latter being the first row of the
    // second block.
    while (probe.Next())
    {
        slave.StartMatch(probe.m_partition->GetDataSource());
        while (slave.MoveToNextRow())
        {
            // Finding a row does not mark it; this call does, for the row the state stands on. A
            // join can thus check further conditions before it counts the row as matched.
            slave.Match();
        }
    }
    std::vector<std::string> unmatched;
    slave.StartUnmatched();
    while (slave.MoveToNextUnmatchedRow())
    {
        unmatched.push_back(CellText(ReadWhole(slave, 1, m_varchar.Get())));
    }
    EXPECT_EQ((std::vector<std::string>{"s0", "s2", "s4"}), unmatched) << "across the block boundary";
    // Reading the unmatched rows does not mark them, so the state can start the walk again and
    // meet the same three rows.
    EXPECT_TRUE(slave.HasUnmatchedRows());

    // Every row matched: none is left.
    slave.StartUnmatched();
    while (slave.MoveToNextUnmatchedRow())
    {
        // Match also works during the unmatched walk and marks the row just reached without
        // disturbing the step to the next one.
        slave.Match();
    }
    EXPECT_FALSE(slave.HasUnmatchedRows());
    slave.StartUnmatched();
    EXPECT_FALSE(slave.MoveToNextUnmatchedRow());
}

TEST_F(ETPartitionStateTest, ARehashedTableMatchesKeysEqualInTheirComparisonButNotInTheirBytes)
{
    // With 2 bits left the table hashes the key values anew, through the
    // column's hasher; the stored hashes are meaningless then.
    Support::SharedPtr<DSI::ICollation> caseBlind(new CaseBlindCollation());
    // The cases keep only a raw pointer to their key type, so this owner has to outlive the array.
    Support::AutoPtr<Support::SqlTypeMetadata> decimal(TypeFactoryGuard::NewType(SQL_DECIMAL));
    struct Case
    {
        // Each case pairs keys that are equal in value but not in bytes. "abc" and "ABC" are both
        // met by "aBc"; 10 at scale 1 and 100 at scale 2 are both met by 1000 at scale 3, since
        // all three are 1. A NULL key on either side gives an empty list.
        const char* m_name;
        quarn_int16 m_type;
        Support::SharedPtr<DSI::ICollation> m_collation;
        Support::SqlTypeMetadata* m_keyType;
        std::vector<Bytes> m_slaveKeys;
        std::vector<Bytes> m_masterKeys;
        std::vector<std::vector<std::string>> m_matches;
    } cases[] = {
        {"case-blind text", SQL_VARCHAR, caseBlind, m_varchar.Get(),
         {std::string("abc"), std::string("Other"), std::string("ABC"), Bytes()},
         {std::string("aBc"), std::string("other"), std::string("abd"), Bytes()},
         {{"s0", "s2"}, {"s1"}, {}, {}}},
        {"decimals of two scales", SQL_DECIMAL, DSI::DSIBinaryCollation::GetInstance(), decimal.Get(),
         {DecimalBytes(10, 1), DecimalBytes(25, 1), DecimalBytes(100, 2)},
         {DecimalBytes(1000, 3), DecimalBytes(250, 2), DecimalBytes(3, 0)},
         {{"s0", "s2"}, {"s1"}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        JoinSide slaveSide({c.m_type, SQL_VARCHAR}, {}, m_file, c.m_collation);
        JoinSide masterSide({c.m_type, SQL_VARCHAR}, {}, m_file, c.m_collation);
        KeyComparator comparator(c.m_keyType, c.m_collation);
        // The keys arrive as ready bytes of either type, so rows are put together here and not by
        // KeyedRows, which takes BIGINT keys.
        auto rows = [](const std::vector<Bytes>& in_keys, const std::string& in_tag) {
            std::vector<ByteRow> rows;
            for (size_t i = 0; i < in_keys.size(); ++i)
            {
                rows.push_back({in_keys[i], in_tag + std::to_string(i)});
            }
            return rows;
        };
        // Stored hashes that all differ: a match can only come from the new hash.
        std::vector<quarn_uint64> slaveHashes;
        for (size_t i = 0; i < c.m_slaveKeys.size(); ++i)
        {
            // The slave rows carry 0, 1, 2 and so on, while each master row carries 99, so no
            // stored hash of one side occurs on the other.
            slaveHashes.push_back(i);
        }
        // The last argument leaves 2 hash bits. The 4 skipped bits alone need more, which forces
        // the table to hash the keys itself.
        Support::AutoPtr<Partition> partition =
            slaveSide.Written(rows(c.m_slaveKeys, "s"), slaveHashes, 2, &m_engine, 64, 8180, 2);
        std::vector<quarn_uint64> masterHashes(c.m_masterKeys.size(), 99);
        Probe probe = MakeProbe(masterSide, rows(c.m_masterKeys, "m"), masterHashes);
        SlavePartitionState slave(*partition, probe.m_partition.Get(), &comparator.m_comparator, 5, false);
        // The rest of the case means nothing unless the table really was rehashed, hence an
        // assertion that stops the test.
        ASSERT_TRUE(slave.IsStoringHashInBlock());
        EXPECT_FALSE(slave.IsKeepingKeysInline()) << "equal values of other bytes: the comparator decides";
        for (const std::vector<std::string>& matches : c.m_matches)
        {
            ASSERT_TRUE(probe.Next());
            EXPECT_EQ(matches, Matches(slave, *probe.m_partition->GetDataSource(), m_varchar.Get()));
            // The master row now carries the new hash as well.
            probe.m_partition->GetDataSource()->SetReadFromInfoColumn(true);
            // Each master row was written with 99. Another value here shows that the probe put the
            // hash it computed into the row, even for a NULL key or a key without a match.
            EXPECT_NE(99u, probe.m_partition->GetDataSource()->ReadInfoColumn());
        }
    }
}
TEST_F(ETPartitionStateTest, KeysAreKeptInTheTableOnlyWhereEqualValuesAreEqualBytes)
{
    // A row's hash is the parity of its key bytes: equal keys hash alike and
    // most other keys collide with them, a NULL with the key of zero bytes.
    auto bytesOf = [](const void* in_value, size_t in_length) {
        // The length is passed along because the bytes of small integers contain zeros, at which a
        // plain C string would end.
        return Bytes(std::string(static_cast<const char*>(in_value), in_length));
    };
    auto integer = [&](quarn_int32 in_value) { return bytesOf(&in_value, sizeof(in_value)); };
    auto smallint = [&](quarn_int16 in_value) { return bytesOf(&in_value, sizeof(in_value)); };
    auto real = [&](double in_value) { return bytesOf(&in_value, sizeof(in_value)); };
    struct Case
    {
        const char* m_name;
        std::vector<quarn_int16> m_keyTypes;
        // Keys of 4 and of 2 + 8 bytes are kept in the entries, while 8 + 8 + 4 bytes are too
        // wide. A DOUBLE would be narrow enough, but 0.0 and -0.0 are equal with different bytes,
        // so it is left to the comparator.
        bool m_inline;
        std::vector<std::vector<Bytes>> m_slaveKeys;
        // A NULL in one column is enough to rule out a match: (1, NULL) finds nothing although the
        // slave has the same pair, and so does (NULL, 5).
        std::vector<std::vector<Bytes>> m_masterKeys;
        std::vector<std::vector<std::string>> m_matches;
    } cases[] = {
        {"INTEGER", {SQL_INTEGER}, true,
         {{integer(1)}, {integer(2)}, {Bytes()}, {integer(0)}, {integer(2)}},
         {{integer(2)}, {Bytes()}, {integer(0)}, {integer(3)}},
         {{"s1", "s4"}, {}, {"s3"}, {}}},
        {"SMALLINT and BIGINT", {SQL_SMALLINT, SQL_BIGINT}, true,
         {{smallint(1), BigIntBytes(5)}, {smallint(1), BigIntBytes(6)}, {smallint(1), Bytes()}, {Bytes(), BigIntBytes(5)}},
         {{smallint(1), BigIntBytes(6)}, {smallint(1), Bytes()}, {Bytes(), BigIntBytes(5)}, {smallint(2), BigIntBytes(5)}},
         {{"s1"}, {}, {}, {}}},
        {"two BIGINTs and an INTEGER, wider than an entry keeps", {SQL_BIGINT, SQL_BIGINT, SQL_INTEGER}, false,
         {{BigIntBytes(1), BigIntBytes(2), integer(3)}, {BigIntBytes(1), BigIntBytes(2), integer(4)}},
         {{BigIntBytes(1), BigIntBytes(2), integer(4)}, {BigIntBytes(1), BigIntBytes(2), Bytes()}},
         {{"s1"}, {}}},
        {"DOUBLE", {SQL_DOUBLE}, false,
         {{real(1.5)}, {real(2.5)}, {Bytes()}},
         {{real(2.5)}, {Bytes()}, {real(1.5)}},
         {{"s1"}, {}, {"s0"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        std::vector<quarn_int16> types = c.m_keyTypes;
        types.push_back(SQL_VARCHAR);
        // The payload follows the key columns, so its index equals their number and changes from
        // case to case.
        const quarn_uint16 payload = static_cast<quarn_uint16>(c.m_keyTypes.size());
        JoinSide slaveSide(types, {}, m_file);
        JoinSide masterSide(types, {}, m_file);
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> keyTypes;
        std::vector<ETColumnKeyInfo> keyInfos;
        // The side's own key list is replaced by columns 0 up to the payload, and the master side
        // gets the same list, so both sides agree on what a key is.
        slaveSide.m_keys.clear();
        for (quarn_uint16 k = 0; k < payload; ++k)
        {
            slaveSide.m_keys.push_back(k);
            // keyTypes owns the types while the key infos hold raw pointers. Growth of the vector
            // moves the owners but not the types, so the pointers taken earlier stay valid.
            keyTypes.emplace_back(TypeFactoryGuard::NewType(c.m_keyTypes[k]));
            keyInfos.emplace_back(k, keyTypes.back().Get(), DSI::DSIBinaryCollation::GetInstance(), true);
        }
        masterSide.m_keys = slaveSide.m_keys;
        ETKeySet keySet(keyInfos, nullptr, 0);
        ETRowComparator comparator(&keySet);
        auto rows = [](const std::vector<std::vector<Bytes>>& in_keys, const std::string& in_tag,
                       std::vector<quarn_uint64>& out_hashes) {
            std::vector<ByteRow> made;
            for (size_t i = 0; i < in_keys.size(); ++i)
            {
                quarn_uint64 sum = 0;
                for (const Bytes& key : in_keys[i])
                {
                    for (const char byte : key.value_or(std::string()))
                    {
                        // The cast keeps bytes above 127 from counting as negative where char is
                        // signed. A NULL column adds nothing to the sum.
                        sum += static_cast<quarn_uint8>(byte);
                    }
                }
                ByteRow row = in_keys[i];
                row.push_back(in_tag + std::to_string(i));
                made.push_back(row);
                // The parity lands in bit 8, the lowest bucket bit, so there are just two hashes,
                // 0 and 256. INTEGER 2, 0 and NULL share the first; 1 and 3 share the second,
                // which makes master key 3 compare itself with slave key 1.
                out_hashes.push_back((sum % 2) << 8);
            }
            return made;
        };
        std::vector<quarn_uint64> slaveHashes;
        std::vector<quarn_uint64> masterHashes;
        const std::vector<ByteRow> slaveRows = rows(c.m_slaveKeys, "s", slaveHashes);
        const std::vector<ByteRow> masterRows = rows(c.m_masterKeys, "m", masterHashes);
        Support::AutoPtr<Partition> partition = slaveSide.Written(slaveRows, slaveHashes, 4, &m_engine, 64, 8180);
        Probe probe = MakeProbe(masterSide, masterRows, masterHashes);
        SlavePartitionState slave(*partition, probe.m_partition.Get(), &comparator, 4, false);
        EXPECT_EQ(c.m_inline, slave.IsKeepingKeysInline());
        for (const std::vector<std::string>& matches : c.m_matches)
        {
            ASSERT_TRUE(probe.Next());
            // The same walk as in Matches, repeated because that helper always reads the payload
            // from column 1.
            std::vector<std::string> payloads;
            slave.StartMatch(probe.m_partition->GetDataSource());
            while (slave.MoveToNextRow())
            {
                payloads.push_back(CellText(ReadWhole(slave, payload, m_varchar.Get())));
            }
            EXPECT_EQ(matches, payloads);
        }
    }
}

TEST_F(ETPartitionStateTest, ASplitThatFitsItsBlocksWritesNothingAndReleasesItsPartition)
{
    // Row i goes to sub-partition i % 4 (bits 8 on); 3 rows fill a block.
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    std::vector<ByteRow> rows;
    std::vector<quarn_uint64> hashes;
    // Each of the four sub-partitions gets three rows, and 200 bytes hold three rows at the
    // estimated 64, so each fills one block. A grant of 6 covers these four, the one that reads
    // and a spare.
    NumberedRows(12, [](size_t i) { return static_cast<quarn_uint64>(i % 4) << 8; }, rows, hashes);
    Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 5, &m_engine, 64, 200);
    // The number is noted before the split, since the constructor below takes the partition's
    // records out of the file.
    const quarn_uint64 number = partition->GetPartitionNumber();
    Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 200);
    // After the grant come the switch for keeping partitions, the number of sub-partitions and the
    // cancel flag; a null flag means the split is not cancelled.
    SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, 6, false, 4, nullptr);
    EXPECT_EQ(Partition::SLAVE_REPARTITION, slave.GetState());
    EXPECT_FALSE(m_file->HasPartition(number)) << "its records were released as they were read";
    EXPECT_EQ(12u, slave.GetRowCount());
    EXPECT_EQ(4u, slave.GetNumLoadedBlocks());
    for (quarn_uint32 index = 0; index < 4; ++index)
    {
        EXPECT_TRUE(slave.HasMemoryBlocks(index));
        EXPECT_FALSE(slave.HasSpilledPartition(index));
    }
    EXPECT_TRUE(slave.TakeSpilledPartitions().empty());
    EXPECT_TRUE(slave.TakeKeptPartitions().empty());
    EXPECT_EQ(3u, slave.GetRowsPerBlock());
    // The table takes the bits after the sub-partition's: 12 rows, 16 buckets.
    EXPECT_EQ(16u, slave.GetBucketCount());
    // Four sub-partitions use bits 8 and 9, so the table starts at bit 10. If it reused those two
    // bits, rows of one sub-partition would crowd into a quarter of the buckets.
    EXPECT_EQ(10, slave.GetTableShift());
    EXPECT_EQ(6u, slave.ReleaseMemory());
}

TEST_F(ETPartitionStateTest, ASplitIntoMoreSubPartitionsThanBlocksStaysWithinItsGrant)
{
    // 16 sub-partitions and 4 blocks for rows: every spill must free a
    // block, even one of a sub-partition whose only block still has room.
    struct Case
    {
        // One block of the grant reads, so 5, 2, 3 and 17 leave 4, 1, 2 and 16 for rows. With a
        // grant of 2, a single block serves 16 sub-partitions in turn; with 17 each can have its
        // own.
        quarn_uint64 m_grant;
        size_t m_rows;
    } cases[] = {{5, 48}, {2, 48}, {3, 100}, {17, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_grant);
        JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
        std::vector<ByteRow> rows;
        std::vector<quarn_uint64> hashes;
        // Bits 8 to 11 choose the sub-partition. The remainder by 7 fills the low bits, so rows of
        // one sub-partition differ in their hashes and the check that the hash went along with its
        // row has something to tell apart.
        NumberedRows(c.m_rows, [](size_t i) { return (static_cast<quarn_uint64>(i % 16) << 8) | (i % 7); }, rows,
                     hashes);
        Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 5, &m_engine, 64, 200);
        Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 200);
        SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, c.m_grant, false, 16, nullptr);
        // Checks the blocks ever created and not just those still loaded, so a split that briefly
        // went over its grant is noticed as well.
        EXPECT_LE(slave.GetCreatedBlockCount(), c.m_grant - 1);
        EXPECT_LE(slave.GetNumLoadedBlocks(), c.m_grant - 1);
        // Every row is in memory or in the partition of its sub-partition, once.
        quarn_uint64 rowsSeen = slave.GetRowCount();
        PartitionMap spilled = slave.TakeSpilledPartitions();
        for (auto& entry : spilled)
        {
            EXPECT_FALSE(slave.HasMemoryBlocks(entry.first));
            // The split used bits up to 11, and 64 - 12 leaves 52 for a later pass over this
            // partition.
            EXPECT_EQ(52, entry.second->GetRemainingHashBits()) << "the bits after those of the split";
            for (const auto& row : ReadBack(*entry.second, m_varchar.Get()))
            {
                // The payload names the input row: "p037" becomes 37, which belongs in
                // sub-partition 5 because 37 % 16 is 5.
                const size_t i = static_cast<size_t>(std::stoul(row.first.substr(1)));
                EXPECT_EQ(entry.first, i % 16) << row.first;
                EXPECT_EQ(hashes[i], row.second);
                ++rowsSeen;
            }
        }
        EXPECT_EQ(c.m_rows, rowsSeen);
    }
}

TEST_F(ETPartitionStateTest, TheLargestSubPartitionIsWrittenFirstTheLowerIndexOnATie)
{
    // Two free blocks: sub-partitions 5 and 2 fill one each, then 7 needs one.
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    std::vector<ByteRow> rows;
    std::vector<quarn_uint64> hashes;
    // Rows 0 to 2 fill the first block and rows 3 to 5 the second. Row 6 finds no free block while
    // 5 and 2 are equally large, so 2, the lower index, is written. In memory remain the three
    // rows of 5 and the one of 7.
    const quarn_uint64 order[] = {5, 5, 5, 2, 2, 2, 7};
    NumberedRows(7, [&](size_t i) { return order[i] << 8; }, rows, hashes);
    Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 7, &m_engine, 64, 200);
    Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 200);
    SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, 3, false, 8, nullptr);
    EXPECT_TRUE(slave.HasSpilledPartition(2));
    EXPECT_FALSE(slave.HasSpilledPartition(5));
    EXPECT_TRUE(slave.HasMemoryBlocks(5));
    EXPECT_TRUE(slave.HasMemoryBlocks(7));
    EXPECT_EQ(4u, slave.GetRowCount());
}

TEST_F(ETPartitionStateTest, KeptPartitionsPutEverySubPartitionInTheFileAndStillJoinTheInMemoryRows)
{
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    std::vector<ByteRow> rows;
    std::vector<quarn_uint64> hashes;
    // Sub-partition 0 gets 9 rows (3 blocks), 1 to 3 get 2 rows each.
    NumberedRows(15, [](size_t i) { return static_cast<quarn_uint64>((i < 9) ? 0 : 1 + i % 3) << 8; }, rows, hashes);
    Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 5, &m_engine, 64, 200);
    Probe probe = MakeProbe(side, KeyedRows({10, 0}, "m"), {2 << 8, 0});
    // With keeping switched on, the sub-partitions that stay in memory also get a copy in the
    // file, so the same rows can be joined now and read again in a later pass.
    SlaveRepartitionState slave(*partition, probe.m_partition.Get(), &m_keys.m_comparator, 5, true, 4, nullptr);
    EXPECT_TRUE(slave.HasSpilledPartition(0));
    for (quarn_uint32 index = 1; index < 4; ++index)
    {
        EXPECT_TRUE(slave.HasKeptPartition(index));
        EXPECT_TRUE(slave.HasMemoryBlocks(index));
        EXPECT_FALSE(slave.HasSpilledPartition(index));
    }
    // Key 10 lies in memory (sub-partition 2); its row is joined at once.
    ASSERT_TRUE(probe.Next());
    EXPECT_EQ((std::vector<std::string>{"p010"}), Matches(slave, *probe.m_partition->GetDataSource(), m_varchar.Get()));
    PartitionMap kept = slave.TakeKeptPartitions();
    ASSERT_EQ(3u, kept.size());
    // Rows 10 and 13 are read from the kept copy after row 10 was already joined from memory;
    // joining does not remove rows from the copy.
    EXPECT_EQ(2u, ReadBack(*kept.at(2), m_varchar.Get()).size());
    PartitionMap spilled = slave.TakeSpilledPartitions();
    ASSERT_EQ(1u, spilled.size());
    EXPECT_EQ(9u, ReadBack(*spilled.at(0), m_varchar.Get()).size());
    // Taking the map hands the partitions over to the caller, and the state no longer reports them
    // as kept.
    EXPECT_FALSE(slave.HasKeptPartition(2)) << "taken";
}

TEST_F(ETPartitionStateTest, ASplitNoticesACancelWhenItRunsShortOfBlocks)
{
    // The flag is set before the split begins, so the two outcomes differ only in whether the
    // split looks at it.
    std::atomic<bool> cancel(true);
    // Four sub-partitions of one block each fit easily into the 9 row blocks of a grant of 10. A
    // grant of 3 leaves two, so the third sub-partition to appear finds none free and the flag is
    // read.
    for (const quarn_uint64 grant : {10u, 3u})
    {
        SCOPED_TRACE(grant);
        JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
        std::vector<ByteRow> rows;
        std::vector<quarn_uint64> hashes;
        NumberedRows(12, [](size_t i) { return static_cast<quarn_uint64>(i % 4) << 8; }, rows, hashes);
        Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 5, &m_engine, 64, 200);
        Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 200);
        std::string outcome = "done";
        try
        {
            SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, grant, false, 4, &cancel);
        }
        catch (const QRSqlEngineException& e)
        {
            // The exception is caught by its base type and told apart by its message key, so
            // another engine error would show up in the comparison by its own key.
            outcome = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
        }
        EXPECT_EQ((10u == grant) ? "done" : "OperationCanceled", outcome) << "read only when blocks run short";
    }
}

TEST_F(ETPartitionStateTest, ASplitOfAUsedUpHashRehashesTheKeysWithNewSeeds)
{
    // 2 bits left: the sub-partition comes from bits 4 on of a new hash; a
    // new sub-partition's histogram reads the lowest 4 bits of that hash.
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    std::vector<ByteRow> rows;
    std::vector<quarn_uint64> stored;
    // All stored hashes are 0, so a split that used them would put the 30 rows in a single
    // sub-partition; the checks below hold only for hashes computed from the keys.
    NumberedRows(30, [](size_t) { return 0; }, rows, stored);
    Support::AutoPtr<Partition> partition = side.Written(rows, stored, 5, &m_engine, 64, 200, 2);
    Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 200);
    // A copy of the engine foretells the seed without using it up. It has to be taken after the
    // partitions are written and before the state is built, so that its first draw equals the draw
    // made for the new hash.
    std::mt19937 seeds = m_engine;
    const quarn_uint32 seed = static_cast<quarn_uint32>(seeds());
    SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, 4, false, 8, nullptr);
    EXPECT_EQ(4, slave.GetRepartitionHasher()->GetShift());
    EXPECT_TRUE(slave.GetRepartitionHasher()->IsComputingHash());
    PartitionMap spilled = slave.TakeSpilledPartitions();
    // Thirty rows at three to a block need at least ten blocks, and the grant of 4 leaves three
    // for rows, so some sub-partition must have been written. An empty map would skip every check
    // in the loop.
    ASSERT_FALSE(spilled.empty());
    for (auto& entry : spilled)
    {
        // A fresh 64-bit hash less the 4 histogram bits and the 3 bits that choose among 8
        // sub-partitions.
        EXPECT_EQ(57, entry.second->GetRemainingHashBits());
        std::vector<quarn_uint64> histogram(16, 0);
        for (const auto& row : ReadBack(*entry.second, m_varchar.Get()))
        {
            const quarn_int64 key = static_cast<quarn_int64>(std::stoul(row.first.substr(1)));
            const quarn_uint64 hash = Support::DSIBinaryHasher::Hash(&key, sizeof(key), seed);
            EXPECT_EQ(hash, row.second) << "the new hash goes with the row";
            // A hash ending in 0x5A has 10 in its lowest 4 bits, its histogram slot, and 5 in the
            // next three, its sub-partition.
            EXPECT_EQ(entry.first, (hash >> 4) & 7);
            // Each row adds the same 44 bytes, since every payload here has four characters. The
            // slot comes from the low 4 bits, which the choice of sub-partition did not use, so it
            // shows how a further split could divide the rows.
            histogram[hash & 15] += 3 * 8 + 8 + 4 + 8;
        }
        EXPECT_EQ(histogram, entry.second->GetHistogram());
    }
}

TEST_F(ETPartitionStateTest, ASplitNeverWritesABlockPastARecordOfThePartitionFile)
{
    // The row estimate is 8 bytes and each block may use 1 MiB: only the
    // record's payload (8180 bytes) limits a block of rows of 1 KiB.
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    std::vector<ByteRow> rows;
    std::vector<quarn_uint64> hashes;
    for (quarn_int64 i = 0; i < 60; ++i)
    {
        // The text is far longer than the column's 20 declared characters and than the 8-byte
        // estimate, so neither of these can tell how many rows fit.
        rows.push_back({BigIntBytes(i), std::string(1000, static_cast<char>('a' + i % 26))});
        hashes.push_back(static_cast<quarn_uint64>(i % 2) << 8);
    }
    Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 5, &m_engine, 8, 1u << 20);
    Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 8, 1u << 20);
    SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, 3, false, 2, nullptr);
    // Eight rows would need 8 * 1024 + 8 = 8200 bytes and pass the 8180 of a record; seven need
    // 7176.
    EXPECT_EQ(7u, slave.GetRowsPerBlock()) << "7 rows of 1024 bytes and the block's 8";
    quarn_uint64 rowsSeen = slave.GetRowCount();
    // The map returned by the call lives until the loop ends, so its partitions can be read back
    // here without a name of their own.
    for (auto& entry : slave.TakeSpilledPartitions())
    {
        rowsSeen += ReadBack(*entry.second, m_varchar.Get()).size();
    }
    EXPECT_EQ(60u, rowsSeen);
}
TEST_F(ETPartitionStateTest, AWrittenSubPartitionOfOneKeyIsNotWorthSplittingAgain)
{
    // Sub-partitions 0 and 1 (bits 8 on) are written: 0 holds one key, whose
    // rows all fall in one bucket of its histogram (the lowest 4 bits); 1
    // holds keys spread over all 16.
    JoinSide side({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    std::vector<ByteRow> rows;
    std::vector<quarn_uint64> hashes;
    // Even rows get hash 3: sub-partition 0, histogram slot 3. Odd rows go to sub-partition 1 with
    // i / 2 % 16 in the low bits, so row 1 lands in slot 0 and row 31 in slot 15. Each side has 24
    // rows, eight blocks, against two blocks for rows.
    NumberedRows(48, [](size_t i) { return (0 == i % 2) ? 3 : ((1u << 8) | (i / 2 % 16)); }, rows, hashes);
    for (size_t i = 0; i < rows.size(); i += 2)
    {
        // The even rows have one hash, so they are given one key to match it; their payloads still
        // number them.
        rows[i][0] = BigIntBytes(7);
    }
    Support::AutoPtr<Partition> partition = side.Written(rows, hashes, 5, &m_engine, 64, 200);
    Support::AutoPtr<Partition> master = side.Written({}, {}, 1, &m_engine, 64, 200);
    SlaveRepartitionState slave(*partition, master.Get(), &m_keys.m_comparator, 3, false, 4, nullptr);
    PartitionMap spilled = slave.TakeSpilledPartitions();
    // Both must have been written, since at() below throws for a missing index.
    ASSERT_EQ(2u, spilled.size());
    const Partition& oneKey = *spilled.at(0);
    const Partition& spread = *spilled.at(1);
    EXPECT_EQ(24u * 44, oneKey.GetHistogram()[3]) << "the rows' saved bytes";
    EXPECT_EQ(oneKey.GetTotalBytes(), 24u * 44 + 8 * oneKey.GetBlockCount()) << "and each block's own 8";
    // All 24 rows sit in one slot, so another split would move them together and gain nothing. The
    // rows of sub-partition 1 are spread over the slots and can be divided.
    EXPECT_FALSE(oneKey.IsWorthRepartitioning());
    EXPECT_TRUE(spread.IsWorthRepartitioning());
}
}
}
