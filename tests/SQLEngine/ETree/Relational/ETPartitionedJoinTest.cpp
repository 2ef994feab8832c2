// The master partition states, and the partition states paired the way the
// hash join pairs them: a master split drops, joins, writes or passes on each
// row by its bucket, and a join through one or two levels of splits gives
// the nested-block join's rows for every join kind, NULL keys on both sides,
// and keys equal in their comparison but not in their bytes; the fallback of
// a skewed pair gives them too, with the key equalities as its filters.
#include "PartitionedJoinTestSupport.h"
#include "../ETreeTestSupport.h"
#include "Support/AutoPtr.h"

#include <cstdio>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"

namespace QuarnRelationalTest
{
namespace
{
    // Gives a short text naming one input row, such as "m0007" for tag "m" and row 7. The zero
    // padding makes text order follow row order up to row 9999, which the sorted comparisons below
    // rely on. The buffer takes 15 characters, and snprintf cuts anything longer.
    std::string Payload(const char* in_tag, size_t in_row)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%s%04u", in_tag, static_cast<unsigned>(in_row));
        return text;
    }

    /// Rows of (key, payload) with the keys given; a NULL key is an empty optional.
    std::vector<ByteRow> RowsOf(const std::vector<Bytes>& in_keys, const char* in_tag)
    {
        // Column 0 gets the key and column 1 the payload numbered by position, so two rows with
        // the same key still differ. A lost or doubled row among duplicates therefore shows up
        // when rows are compared.
        std::vector<ByteRow> rows;
        for (size_t i = 0; i < in_keys.size(); ++i)
        {
            rows.push_back({in_keys[i], Payload(in_tag, i)});
        }
        return rows;
    }

    /// BIGINT keys: row i has key i * in_step % in_range, NULL every in_nullEvery rows.
    std::vector<Bytes> BigIntKeys(size_t in_rows, quarn_int64 in_step, quarn_int64 in_range, size_t in_nullEvery)
    {
        // With (300, 7, 250, 13), row 12 is the first NULL, row 13 has key 91 (13 * 7), and row
        // 250 repeats key 0 of row 0. Both in_range and in_nullEvery are divisors and must not be
        // zero.
        std::vector<Bytes> keys;
        for (size_t i = 0; i < in_rows; ++i)
        {
            keys.push_back((0 == (i + 1) % in_nullEvery) ? Bytes()
                                                          : Bytes(BigIntBytes(static_cast<quarn_int64>(i) * in_step % in_range)));
        }
        return keys;
    }

    class ETPartitionedJoinTest : public ::testing::Test
    {
    protected:
        ETPartitionedJoinTest() :
            m_file(NewPartitionFile()),
            m_bigint(TypeFactoryGuard::NewType(SQL_BIGINT)),
            m_varchar(TypeFactoryGuard::NewType(SQL_VARCHAR))
        {
            // Long enough for the five-character payloads and the text keys of up to five
            // characters that are read through this type.
            m_varchar->SetLengthOrIntervalPrecision(20);
        }

        /// The payloads of a partition's rows, and their count.
        static std::vector<std::string> Payloads(Partition& io_partition, Support::SqlTypeMetadata* in_type)
        {
            // Reads the rows in the order the partition returns them, without sorting, taking
            // column 1 as the payload. The block is a local variable, so the source has to let go
            // of it before returning or it would keep a pointer to a dead object.
            HHDataSource* source = io_partition.GetDataSource();
            MemBlock block(source->GetNumColumns(), 64);
            block.AddAllocatedMemory(1u << 20);
            source->SetCache(&block);
            std::vector<std::string> payloads;
            while (source->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
            {
                payloads.push_back(CellText(ReadWhole(*source, 1, in_type)));
            }
            source->ReleaseMemBlock();
            return payloads;
        }

        // Declared first, so it is built before the type metadata below and destroyed after it.
        // Members are constructed in declaration order, whatever the initializer list says.
        TypeFactoryGuard m_types;
        Support::SharedPtr<PartitionFile> m_file;
        // The seed is fixed and each test gets a new fixture, so every run draws the same
        // sequence.
        std::mt19937 m_engine{5489};
        Support::AutoPtr<Support::SqlTypeMetadata> m_bigint;
        Support::AutoPtr<Support::SqlTypeMetadata> m_varchar;
    };

TEST_F(ETPartitionedJoinTest, AMasterSplitJoinsWritesDropsOrPassesOnEachRowByTheSlavesBucket)
{
    // Slave buckets (bits 8 on, 4 buckets): 0 spilled (12 rows, more than
    // the blocks hold), 1 and 3 in memory, 2 empty. Master rows: 3 per bucket.
    KeyComparator keys(m_bigint.Get(), DSI::DSIBinaryCollation::GetInstance());
    // One setting of the two flags with the outcome expected of it. Bucket 2 has no slave rows, so
    // its master rows m0002, m0006 and m0010 come out only when m_preserve is set and are dropped
    // otherwise. Bucket 0 is never in m_joinedNow, since its slave rows are spilled.
    struct Case
    {
        bool m_preserve;
        bool m_keep;
        std::vector<std::string> m_joinedNow;
        std::vector<quarn_uint32> m_spilled;
        std::vector<quarn_uint32> m_kept;
    } cases[] = {
        {false, false, {"m0001", "m0003", "m0005", "m0007", "m0009", "m0011"}, {0}, {}},
        {true, false, {"m0001", "m0002", "m0003", "m0005", "m0006", "m0007", "m0009", "m0010", "m0011"}, {0}, {}},
        {true, true, {"m0001", "m0002", "m0003", "m0005", "m0006", "m0007", "m0009", "m0010", "m0011"}, {0}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "preserve " << c.m_preserve << ", keep " << c.m_keep);
        JoinSide slaveSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
        JoinSide masterSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
        std::vector<Bytes> slaveKeys;
        std::vector<quarn_uint64> slaveHashes;
        for (quarn_int64 i = 0; i < 16; ++i)
        {
            // Slave rows 0 to 11 get bucket 0, rows 12 and 13 bucket 1, and rows 14 and 15 bucket
            // 3. The hash is set by hand to the bucket shifted left by 8, so hash 0x300 lands in
            // bucket 3. The key equals the bucket number, so rows sharing a bucket also match.
            const quarn_int64 bucket = (i < 12) ? 0 : ((i < 14) ? 1 : 3);
            slaveKeys.push_back(BigIntBytes(bucket));
            slaveHashes.push_back(static_cast<quarn_uint64>(bucket) << 8);
        }
        Support::AutoPtr<Partition> slavePartition =
            slaveSide.Written(RowsOf(slaveKeys, "s"), slaveHashes, 5, &m_engine, 64, 200);
        std::vector<Bytes> masterKeys;
        std::vector<quarn_uint64> masterHashes;
        for (quarn_int64 i = 0; i < 12; ++i)
        {
            // The remainder by 4 spreads the rows evenly: bucket 1 gets m0001, m0005 and m0009.
            // Each of them matches two slave rows but is expected once, because the master walks
            // its own rows and not the joined pairs.
            masterKeys.push_back(BigIntBytes(i % 4));
            masterHashes.push_back(static_cast<quarn_uint64>(i % 4) << 8);
        }
        Support::AutoPtr<Partition> masterPartition =
            masterSide.Written(RowsOf(masterKeys, "m"), masterHashes, 5, &m_engine, 64, 200);
        MasterRepartitionState master(*masterPartition, slavePartition.Get(), 5, 4, nullptr, c.m_keep, c.m_preserve);
        EXPECT_EQ(Partition::MASTER_REPARTITION, master.GetState());
        SlaveRepartitionState slave(*slavePartition, masterPartition.Get(), &keys.m_comparator, 5, c.m_keep, 4, nullptr);
        // The two states are linked before the master moves, because the master decides what to do
        // with a row by what the slave holds for that row's bucket.
        slave.SetPairedPartition(&master);
        // These are the conditions of the scenario, hence ASSERT: if bucket 0 fitted in memory or
        // bucket 2 had rows, the expected lists below would mean nothing.
        ASSERT_TRUE(slave.HasSpilledPartition(0));
        ASSERT_FALSE(slave.HasMemoryBlocks(2) || slave.HasSpilledPartition(2));
        std::vector<std::string> joinedNow;
        while (master.MoveToNextRow())
        {
            joinedNow.push_back(CellText(ReadWhole(master, 1, m_varchar.Get())));
        }
        // The order in which the master returns rows is not under test, so both sides are compared
        // in sorted order.
        std::sort(joinedNow.begin(), joinedNow.end());
        EXPECT_EQ(c.m_joinedNow, joinedNow) << "each once; bucket 0 waits for its pair";
        EXPECT_FALSE(m_file->HasPartition(masterPartition->GetPartitionNumber())) << "read and released";
        PartitionMap spilled = master.TakeSpilledPartitions();
        std::vector<quarn_uint32> spilledBuckets;
        for (auto& entry : spilled)
        {
            spilledBuckets.push_back(entry.first);
            // Rows 0, 4 and 8 are the master rows of bucket 0. Payloads does not sort, so this
            // also checks that spilling kept their order.
            EXPECT_EQ((std::vector<std::string>{"m0000", "m0004", "m0008"}), Payloads(*entry.second, m_varchar.Get()));
        }
        EXPECT_EQ(c.m_spilled, spilledBuckets);
        std::vector<quarn_uint32> keptBuckets;
        for (auto& entry : master.TakeKeptPartitions())
        {
            keptBuckets.push_back(entry.first);
            EXPECT_EQ(3u, Payloads(*entry.second, m_varchar.Get()).size());
        }
        EXPECT_EQ(c.m_kept, keptBuckets) << "the rows joined now are kept for the next pass, not paired again";
        // The count returned equals the 5 blocks passed to the constructor, so none is lost over
        // the pass.
        EXPECT_EQ(5u, master.ReleaseMemory());
        slave.ReleaseMemory();
    }
}

TEST_F(ETPartitionedJoinTest, AMasterSplitNoticesACancelWhenABucketBlockIsFull)
{
    KeyComparator keys(m_bigint.Get(), DSI::DSIBinaryCollation::GetInstance());
    JoinSide slaveSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    JoinSide masterSide({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    // One key and one hash for all 12 rows send everything to bucket 0 of the two, so the master
    // keeps filling the same bucket's block.
    std::vector<Bytes> keyBytes(12, Bytes(BigIntBytes(0)));
    const std::vector<quarn_uint64> hashes(12, 0);
    Support::AutoPtr<Partition> slavePartition = slaveSide.Written(RowsOf(keyBytes, "s"), hashes, 5, &m_engine, 64, 200);
    Support::AutoPtr<Partition> masterPartition =
        masterSide.Written(RowsOf(keyBytes, "m"), hashes, 5, &m_engine, 64, 200);
    std::atomic<bool> cancel(false);
    MasterRepartitionState master(*masterPartition, slavePartition.Get(), 3, 2, &cancel, false, false);
    SlaveRepartitionState slave(*slavePartition, masterPartition.Get(), &keys.m_comparator, 3, false, 2, &cancel);
    slave.SetPairedPartition(&master);
    // Raised only after both states are built and paired. The slave holds the same flag, so
    // raising it earlier could stop the slave's split, and the exception would not show that the
    // master checks the flag.
    cancel = true;
    // Starts as a text that no exception gives, so a loop that runs to its end fails the
    // comparison with a clear message.
    std::string outcome = "no error";
    try
    {
        while (master.MoveToNextRow())
        {
        }
    }
    catch (const QRSqlEngineException& e)
    {
        outcome = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
    }
    EXPECT_EQ("OperationCanceled", outcome);
}

TEST_F(ETPartitionedJoinTest, SplitJoinsGiveTheNestedBlockJoinsRowsForEveryJoinKind)
{
    // 300 rows a side, 3 to a block of 200 bytes: 12 blocks need three levels
    // (4 buckets each), 40 blocks one split and plain pairs. NULL keys on
    // both sides, duplicate keys, and keys on one side only.
    const std::vector<Bytes> leftKeys = BigIntKeys(300, 7, 250, 13);
    const std::vector<Bytes> rightKeys = BigIntKeys(300, 11, 400, 17);
    // At 3 rows a block a side takes about 100 blocks, so about 25 for each of 4 buckets. A grant
    // of 40 can hold that after one split. A grant of 12 cannot, so each of the four pairs splits
    // again, giving at least 1 + 4 = 5 splits.
    struct Grant
    {
        quarn_uint64 m_blocks;
        int m_minimumSplits;
    } grants[] = {{40, 1}, {12, 5}};
    std::vector<Support::SqlTypeMetadata*> types = {m_bigint.Get(), m_varchar.Get(), m_bigint.Get(), m_varchar.Get()};
    KeyComparator keys(m_bigint.Get(), DSI::DSIBinaryCollation::GetInstance());
    for (quarn_uint32 kind : {ET_JOIN_INNER, ET_JOIN_LEFT_OUTER, ET_JOIN_RIGHT_OUTER, ET_JOIN_FULL_OUTER})
    {
        for (const Grant& grant : grants)
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << grant.m_blocks << " blocks");
            JoinSide left({SQL_BIGINT, SQL_VARCHAR}, RowsOf(leftKeys, "l"), m_file);
            JoinSide right({SQL_BIGINT, SQL_VARCHAR}, RowsOf(rightKeys, "r"), m_file);
            const std::vector<TextRow> expected = NestedBlockRows(kind, left, right, types);
            // The raw pointer is kept to read the counters after the run. The AutoPtr handed to
            // JoinNode takes over ownership, so the pointer may be used only while join is alive.
            PartitionedJoin* algorithm =
                new PartitionedJoin(kind, left, right, &keys.m_comparator, grant.m_blocks, 4, 64, 200);
            Support::AutoPtr<ETConditionedJoin> join =
                JoinNode(left, right, Support::AutoPtr<IJoinAlgorithm>(algorithm));
            const std::vector<TextRow> rows = AllRows(*join, types);
            // The counts are compared first, so a missing or doubled row is reported as a number
            // before the long listing of rows.
            EXPECT_EQ(expected.size(), rows.size());
            EXPECT_EQ(expected, rows);
            // Equal rows alone would not show that the intended path ran. These counters show that
            // pairs were split, that some were joined without a further split, and that the blocks
            // created stayed within 34 for the grant of 40 and 6 for the grant of 12.
            EXPECT_GE(algorithm->m_splitPairs, grant.m_minimumSplits);
            EXPECT_GT(algorithm->m_plainPairs, 0);
            EXPECT_LE(algorithm->m_mostBlocksCreated, grant.m_blocks - 4 - 2);
        }
    }
}

TEST_F(ETPartitionedJoinTest, SplitJoinsMatchKeysEqualInTheirComparisonButNotInTheirBytes)
{
    // The whole inputs are hashed from their key values through the
    // columns' hashers: case-blind text and decimals of several scales.
    Support::SharedPtr<DSI::ICollation> caseBlind(new CaseBlindCollation());
    Support::AutoPtr<Support::SqlTypeMetadata> decimal(TypeFactoryGuard::NewType(SQL_DECIMAL));
    std::vector<Bytes> leftText;
    std::vector<Bytes> rightText;
    std::vector<Bytes> leftDecimal;
    std::vector<Bytes> rightDecimal;
    for (int i = 0; i < 120; ++i)
    {
        std::string word = "key" + std::to_string(i % 40);
        // The word is copied into the left keys before the loop below turns it to capitals in
        // place, so the left gets "key7" and the right "KEY7".
        leftText.push_back((0 == i % 25) ? Bytes() : Bytes(word));
        for (char& ch : word)
        {
            ch = static_cast<char>(std::toupper(ch));
        }
        rightText.push_back((0 == i % 30) ? Bytes() : Bytes(word));
        // Row 7 has 70 at scale 1 on the left and 700 at scale 2 on the right, both the value 7 in
        // different bytes. The largest numbers, 390 and 4900, fit the 16-bit type. Right values 40
        // to 49 have no left partner.
        leftDecimal.push_back((0 == i % 25) ? Bytes() : Bytes(DecimalBytes(static_cast<quarn_int16>(i % 40 * 10), 1)));
        rightDecimal.push_back((0 == i % 30) ? Bytes()
                                             : Bytes(DecimalBytes(static_cast<quarn_int16>(i % 50 * 100), 2)));
    }
    // The key lists and the key type are held as plain pointers, so the locals they point to must
    // outlive the loop over the cases.
    struct Case
    {
        const char* m_name;
        quarn_int16 m_type;
        Support::SharedPtr<DSI::ICollation> m_collation;
        Support::SqlTypeMetadata* m_keyType;
        const std::vector<Bytes>* m_left;
        const std::vector<Bytes>* m_right;
    } cases[] = {
        {"case-blind text", SQL_VARCHAR, caseBlind, m_varchar.Get(), &leftText, &rightText},
        {"decimals of two scales", SQL_DECIMAL, DSI::DSIBinaryCollation::GetInstance(), decimal.Get(), &leftDecimal,
         &rightDecimal},
    };
    for (const Case& c : cases)
    {
        for (quarn_uint32 kind : {ET_JOIN_INNER, ET_JOIN_FULL_OUTER})
        {
            SCOPED_TRACE(testing::Message() << c.m_name << ", kind " << kind);
            JoinSide left({c.m_type, SQL_VARCHAR}, RowsOf(*c.m_left, "l"), m_file, c.m_collation);
            JoinSide right({c.m_type, SQL_VARCHAR}, RowsOf(*c.m_right, "r"), m_file, c.m_collation);
            std::vector<Support::SqlTypeMetadata*> types = {c.m_keyType, m_varchar.Get(), c.m_keyType, m_varchar.Get()};
            const std::vector<TextRow> expected = NestedBlockRows(kind, left, right, types);
            // The comparator gets the same collation as the two sides. Hashing and comparing must
            // agree on what is equal: if "key7" and "KEY7" hashed apart, they could land in
            // different buckets and never be compared.
            KeyComparator keys(c.m_keyType, c.m_collation);
            Support::AutoPtr<ETConditionedJoin> join = JoinNode(
                left, right,
                Support::AutoPtr<IJoinAlgorithm>(new PartitionedJoin(kind, left, right, &keys.m_comparator, 12, 4, 120, 400)));
            EXPECT_EQ(expected, AllRows(*join, types));
            // With NULL matching nothing, the inner join gives 336 rows for the text keys and 281
            // for the decimals. The bound guards against a reference result that is nearly empty,
            // which would make the comparison above pass without proving much.
            EXPECT_GT(expected.size(), 200u) << "most keys found a partner";
        }
    }
}
TEST_F(ETPartitionedJoinTest, TheFallbackOfASkewedPairGivesTheNestedBlockJoinsRowsThroughItsKeyFilters)
{
    // Nearly every row has key 5; NULLs and keys without a partner on both
    // sides. The fallback's slave blocks hold a few rows each: many passes.
    std::vector<Bytes> leftKeys(40, Bytes(BigIntBytes(5)));
    std::vector<Bytes> rightKeys(30, Bytes(BigIntBytes(5)));
    for (int i = 0; i < 3; ++i)
    {
        leftKeys.push_back(Bytes());
        rightKeys.push_back(Bytes());
    }
    leftKeys.push_back(BigIntBytes(6));
    rightKeys.push_back(BigIntBytes(7));
    std::vector<Support::SqlTypeMetadata*> types = {m_bigint.Get(), m_varchar.Get(), m_bigint.Get(), m_varchar.Get()};
    for (quarn_uint32 kind : {ET_JOIN_INNER, ET_JOIN_LEFT_OUTER, ET_JOIN_RIGHT_OUTER, ET_JOIN_FULL_OUTER})
    {
        SCOPED_TRACE(kind);
        JoinSide left({SQL_BIGINT, SQL_VARCHAR}, RowsOf(leftKeys, "l"), m_file);
        JoinSide right({SQL_BIGINT, SQL_VARCHAR}, RowsOf(rightKeys, "r"), m_file);
        const std::vector<TextRow> expected = NestedBlockRows(kind, left, right, types);
        // Equal hashes put every row of a side in one bucket at any level, the case that further
        // splitting cannot help.
        const std::vector<quarn_uint64> leftHashes(leftKeys.size(), 0);
        const std::vector<quarn_uint64> rightHashes(rightKeys.size(), 0);
        // The partitions hold the same rows as the two sides. The sides feed the nested-block
        // reference, while the fallback reads the partitions. They are declared before the join
        // and so outlive it, which the data source pointers given to the fallback need.
        Support::AutoPtr<Partition> leftPartition =
            left.Written(RowsOf(leftKeys, "l"), leftHashes, 5, &m_engine, 64, 8180);
        Support::AutoPtr<Partition> rightPartition =
            right.Written(RowsOf(rightKeys, "r"), rightHashes, 5, &m_engine, 64, 8180);
        NBFallBackJoinAlgorithm* fallback =
            new NBFallBackJoinAlgorithm(nullptr, leftPartition->GetDataSource(), rightPartition->GetDataSource(), kind,
                                        64, 64, 8180, nullptr, NoCustomFunctors(), nullptr);
        // Ties column 0 of the left source to column 0 of the right.
        fallback->AddFilter(0, 0, QR_COMP_EQ);
        // Declared before the join that comes to own the fallback, so the agent is still there
        // when the fallback is destroyed.
        NullMemoryAgent agent;
        fallback->SetMemManagerAgent(&agent);
        const quarn_uint64 minimum = fallback->GetMinimumMemory();
        // The read blocks come first, from an offer that holds both.
        EXPECT_EQ(100u, fallback->AssignMemory(100)) << "too little for the read blocks: all to the slave blocks";
        // The offers add up: 100 and then minimum + 300 make minimum + 400 in total, and each is
        // reported as fully used. The small surplus keeps the slave blocks small, so the master is
        // read many times.
        EXPECT_EQ(minimum - 100 + 400, fallback->AssignMemory(minimum - 100 + 400));
        Support::AutoPtr<ETConditionedJoin> join = JoinNode(left, right, Support::AutoPtr<IJoinAlgorithm>(fallback));
        const std::vector<TextRow> rows = AllRows(*join, types);
        EXPECT_EQ(expected.size(), rows.size());
        EXPECT_EQ(expected, rows);
        EXPECT_EQ(nullptr, leftPartition->GetDataSource()->GetMemBlock()) << "closing gave the read blocks back";
    }
}

TEST_F(ETPartitionedJoinTest, TheFallbackRefusesAFilterOtherThanEqualityAndStopsOnACancel)
{
    JoinSide left({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    JoinSide right({SQL_BIGINT, SQL_VARCHAR}, {}, m_file);
    const std::vector<Bytes> keys(50, Bytes(BigIntBytes(1)));
    const std::vector<quarn_uint64> hashes(keys.size(), 0);
    Support::AutoPtr<Partition> leftPartition = left.Written(RowsOf(keys, "l"), hashes, 5, &m_engine, 64, 8180);
    Support::AutoPtr<Partition> rightPartition = right.Written(RowsOf(keys, "r"), hashes, 5, &m_engine, 64, 8180);
    std::atomic<bool> cancel(false);
    NBFallBackJoinAlgorithm* fallback =
        new NBFallBackJoinAlgorithm(nullptr, leftPartition->GetDataSource(), rightPartition->GetDataSource(),
                                    ET_JOIN_INNER, 64, 64, 8180, nullptr, NoCustomFunctors(), &cancel);
    // The refusal must leave the algorithm usable, since the equality filter is added to the same
    // object next.
    EXPECT_THROW(fallback->AddFilter(0, 0, QR_COMP_LT), QRInvalidArgumentException);
    fallback->AddFilter(0, 0, QR_COMP_EQ);
    NullMemoryAgent agent;
    // The agent grants nothing, so the join has to manage with what AssignMemory gives it, here
    // just the minimum.
    EXPECT_EQ(0u, agent.Require(1));
    fallback->SetMemManagerAgent(&agent);
    fallback->AssignMemory(fallback->GetMinimumMemory());
    Support::AutoPtr<ETConditionedJoin> join = JoinNode(left, right, Support::AutoPtr<IJoinAlgorithm>(fallback));
    join->Open(ETRelationalExpr::Context());
    // One row is fetched before the flag is raised, which proves the join works and that the
    // cancel meets it in the middle of a run. The 50 by 50 equal keys make 2500 rows, so plenty
    // are left for the flag to be noticed.
    ASSERT_TRUE(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    cancel = true;
    std::string outcome = "no error";
    try
    {
        while (join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
        {
        }
    }
    catch (const QRSqlEngineException& e)
    {
        outcome = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
    }
    EXPECT_EQ("OperationCanceled", outcome);
    // This test opened the join itself, so it also closes it, which has to work after a move that
    // threw.
    join->Close();
}
}
}
