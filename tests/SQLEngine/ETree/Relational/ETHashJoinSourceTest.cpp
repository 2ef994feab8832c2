// The hash join's row sources and partitions, and the join units' long data
// and match tracking: a row read back from the partition file equals the row
// the relational source produced (long data through the long-data cache); a
// source that defers its copy reads keys from its input and copies a row only
// when asked; a full outer block join copies its master at its first move.
#include "JoinStoreTestSupport.h"
#include "../ETreeTestSupport.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "DSI/Core/DSIException.h"
#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/JoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowTracker.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
namespace
{
    class ETHashJoinSourceTest : public ::testing::Test
    {
    protected:
        // The guard is a member so that it outlives the local types, relations and joins of a test
        // body, which are destroyed before the fixture is.
        TypeFactoryGuard m_types;
    };

    /// A block that has room for a row.
    Support::AutoPtr<MemBlock> RowBlock(quarn_uint16 in_columns)
    {
        Support::AutoPtr<MemBlock> block = Support::MakeAutoPtr<MemBlock>(in_columns, 64);
        // One MiB is granted before the block goes to a source, so that a row refused in these
        // tests is refused for its record length and not for want of memory.
        block->AddAllocatedMemory(1u << 20);
        return block;
    }

    /// The bytes a row view shows of a column, "NULL" for NULL.
    std::string ViewBytes(RowView& io_view, quarn_uint16 in_column)
    {
        quarn_uint32 length = 0;
        // The pointer tells NULL from the empty string: a null pointer is NULL, while an empty
        // value comes back as a pointer with length 0. The length alone could not separate the
        // two.
        const void* bytes = io_view.GetColumn(length, in_column);
        return (nullptr == bytes) ? std::string("NULL") : std::string(static_cast<const char*>(bytes), length);
    }

    // A real value spelled "NULL" would look the same as a missing one, so the test rows must not
    // contain that text.
    std::string Text(const Bytes& in_bytes) { return in_bytes ? *in_bytes : std::string("NULL"); }

    std::string PatternText(size_t in_length, char in_seed)
    {
        std::string text(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            // The pattern repeats every 23 bytes, which divides none of the piece sizes read below
            // (999, 1000, 1024). A piece delivered twice or at the wrong offset therefore changes
            // the text: byte 999 has offset 10 in the pattern, not 0.
            text[i] = static_cast<char>(in_seed + (i % 23));
        }
        return text;
    }

    /// Column 0 = column 2 of the join's row, both BIGINT; UNKNOWN for a NULL.
    class KeysEqual : public ETBooleanExpr
    {
    public:
        // The join owns this condition and the condition points back at the join without owning
        // it. It therefore needs the address of a finished join and is installed through
        // SetCondition, not through the join's constructor.
        explicit KeysEqual(ETRelationalExpr* in_join) : m_join(in_join)
        {
            m_type.Reset(TypeFactoryGuard::NewType(SQL_BIGINT));
            // The request is built on the type's raw pointer. The type is declared first, so it is
            // created before the request and destroyed after it.
            m_request = Support::MakeAutoPtr<ETDataRequest>(m_type.Get(), false);
        }
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"KeysEqual"); }
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }
        ETBoolean Evaluate() override
        {
            m_join->RetrieveData(0, *m_request);
            if (m_request->GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            // Both columns go through the one request, so the left key is copied out before the
            // read of column 2 overwrites the buffer.
            const quarn_int64 left = BigIntOf(m_request->GetSqlData());
            // The joined row is the left columns followed by the right ones. With two columns on
            // each side, column 2 is the key of the right relation.
            m_join->RetrieveData(2, *m_request);
            if (m_request->GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            return (left == BigIntOf(m_request->GetSqlData())) ? ET_TRUE : ET_FALSE;
        }

    private:
        ETRelationalExpr* m_join;
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        Support::AutoPtr<ETDataRequest> m_request;
    };

// Left keys 1 to 6 meet right keys 2, 4, 6 and 8, so a full outer join gives seven rows: three
// pairs, the unmatched left rows 1, 3 and 5, and the unmatched right row 8. The right long values
// must survive each change of the left block.
TEST_F(ETHashJoinSourceTest, AFullOuterBlockJoinOfLongValuesDeliversThemThroughTheCachesBlockAfterBlock)
{
    // The slave side (left) holds one row per block under its minimum
    // memory, so its long-data cache is renewed for every block.
    auto text = [](quarn_int64 in_key) { return PatternText(3000 + static_cast<size_t>(in_key), 'A' + static_cast<char>(in_key)); };
    std::vector<ByteRow> leftRows;
    for (quarn_int64 key = 1; key <= 6; ++key)
    {
        // Key 5 is both unmatched and NULL in its long column, so its joined row is NULL
        // everywhere but in the left key.
        leftRows.push_back({BigIntBytes(key), (5 == key) ? Bytes() : Bytes(text(key))});
    }
    std::vector<ByteRow> rightRows;
    for (quarn_int64 key : {2, 4, 6, 8})
    {
        // Adding 10 gives the two sides of a pair different texts: key 2 has 3002 bytes starting
        // with 'C' on the left and 3012 bytes starting with 'M' on the right. A value fetched from
        // the wrong side's cache cannot pass.
        rightRows.push_back({BigIntBytes(key), text(key + 10)});
    }
    Support::AutoPtr<ETRelationalExpr> left(new BytesRelation({SQL_BIGINT, SQL_LONGVARCHAR}, leftRows));
    Support::AutoPtr<ETRelationalExpr> right(new BytesRelation({SQL_BIGINT, SQL_LONGVARCHAR}, rightRows));
    std::atomic<bool> canceled(false);
    // The algorithm takes the two relations as raw pointers and must be built before they are
    // moved into the join, since Get() on a moved-from pointer no longer gives the relation.
    Support::AutoPtr<IJoinAlgorithm> algorithm(
        new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), ET_JOIN_FULL_OUTER, &canceled));
    ETConditionedJoin join(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right), std::move(algorithm),
                           &canceled);
    join.SetCondition(Support::AutoPtr<ETBooleanExpr>(new KeysEqual(&join)));
    const quarn_uint64 minimum = join.GetMinimumMemory();
    // AssignMemory returns what the join took. Taking exactly the minimum keeps the left blocks as
    // small as they can be, which forces many block changes over six rows.
    EXPECT_EQ(minimum, join.AssignMemory(minimum));

    using Joined = std::tuple<quarn_int64, std::string, quarn_int64, std::string>;
    std::vector<Joined> expected;
    for (quarn_int64 key = 1; key <= 6; ++key)
    {
        const bool matched = (0 == key % 2);
        // -1 stands for a NULL key, which is unambiguous because the real keys are positive.
        expected.emplace_back(key, (5 == key) ? std::string("NULL") : text(key), matched ? key : -1,
                              matched ? text(key + 10) : std::string("NULL"));
    }
    expected.emplace_back(-1, "NULL", 8, text(18));
    // Both lists are sorted before they are compared, so the test fixes the set of rows and their
    // number but not the order in which matched and unmatched rows appear.
    std::sort(expected.begin(), expected.end());

    Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
    Support::AutoPtr<Support::SqlTypeMetadata> longText(TypeFactoryGuard::NewType(SQL_LONGVARCHAR));
    // The second pass opens the same join again. It must give the same seven rows, so nothing of
    // the first run's blocks, caches or match state may leak into it.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        join.Open(ETRelationalExpr::Context());
        std::vector<Joined> rows;
        while (join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
        {
            ETDataRequest key(bigint.Get(), false);
            join.RetrieveData(0, key);
            // The key is copied out before the same request is used for the right key.
            const quarn_int64 leftKey = key.GetSqlData()->IsNull() ? -1 : BigIntOf(key.GetSqlData());
            join.RetrieveData(2, key);
            const quarn_int64 rightKey = key.GetSqlData()->IsNull() ? -1 : BigIntOf(key.GetSqlData());
            // Pieces of 1024 bytes are smaller than the shortest long value here, 3001 bytes, so a
            // value takes several reads at the same joined row.
            rows.emplace_back(leftKey, Text(ReadWhole(join, 1, longText.Get(), 1024)), rightKey,
                              Text(ReadWhole(join, 3, longText.Get(), 1024)));
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(expected, rows);
        join.Close();
        // The grant is made again between Close and the next Open, so that the second run also
        // starts with its minimum.
        join.AssignMemory(minimum);
    }
}

TEST_F(ETHashJoinSourceTest, AFullOuterBlockJoinCopiesItsMasterAtTheFirstMoveNotWhenItOpens)
{
    // The master (right) of a full outer join is copied, to track its
    // matches: at the first move, in the call that fetches and under its
    // deadline, as a hash join reads its inputs, not in the execution that
    // opens the join; a cancel (the query timeout's too) seen first copies
    // nothing.
    std::vector<ByteRow> rows;
    for (quarn_int64 key = 1; key <= 3000; ++key)
    {
        rows.push_back({BigIntBytes(key), std::string("x")});
    }
    // Each case builds its own relations, flag and join, because the read counters and the cancel
    // flag would otherwise carry over from the first case.
    for (const bool cancelFirst : {false, true})
    {
        SCOPED_TRACE(cancelFirst);
        Support::AutoPtr<ETRelationalExpr> left(new BytesRelation({SQL_BIGINT, SQL_VARCHAR}, rows));
        // The raw pointer is kept because the join takes ownership of the relation, and the test
        // still needs its read counters afterwards. It is valid as long as the join lives.
        BytesRelation* master = new BytesRelation({SQL_BIGINT, SQL_VARCHAR}, rows);
        Support::AutoPtr<ETRelationalExpr> right(master);
        std::atomic<bool> canceled(false);
        Support::AutoPtr<IJoinAlgorithm> algorithm(
            new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), ET_JOIN_FULL_OUTER, &canceled));
        ETConditionedJoin join(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right),
                               std::move(algorithm), &canceled);
        join.SetCondition(Support::AutoPtr<ETBooleanExpr>(new KeysEqual(&join)));
        const quarn_uint64 minimum = join.GetMinimumMemory();
        EXPECT_EQ(minimum, join.AssignMemory(minimum));
        join.Open(ETRelationalExpr::Context());
        // The counter is for column 0, the key, which a copy of the master has to read once for
        // each row. Zero therefore means that no row has been copied yet.
        EXPECT_EQ(0, master->m_reads.at(0)) << "the master was read when the join opened";
        if (cancelFirst)
        {
            // The flag is raised between Open and the first Move, the point at which the copy
            // would start.
            canceled.store(true);
            try
            {
                join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1));
                // Reached only if Move returns instead of throwing. Without it, a join that
                // ignored the flag could pass the test by skipping the catch block.
                ADD_FAILURE() << "the canceled join moved";
            }
            catch (const Support::ErrorException& e)
            {
                EXPECT_EQ(Support::DIAG_OPER_CANCELED, e.GetDiagState());
            }
            EXPECT_EQ(0, master->m_reads.at(0));
        }
        else
        {
            EXPECT_TRUE(join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
            // The first joined row needs only key 1 of the master, yet all 3000 keys have been
            // read. The count is exact, so the condition's own key reads do not go back to the
            // input.
            EXPECT_EQ(3000, master->m_reads.at(0)) << "the master is copied whole at the first move";
        }
        // Close also runs after the Move that was canceled, so the join must be closable with its
        // master not copied.
        join.Close();
    }
}

TEST_F(ETHashJoinSourceTest, ARowReadBackFromThePartitionFileIsTheRowTheRelationalSourceProduced)
{
    // The two lengths lie on either side of a piece of 999 bytes, so the reads in pieces below
    // meet both a value that needs six reads and one that fits in the first.
    const std::string longA = PatternText(5000, 'a');
    const std::string longB = PatternText(70, 'K');
    // (id BIGINT, name VARCHAR, notes LONGVARCHAR, unused BIGINT): the unused
    // column is not kept; the info column is block column 3.
    BytesRelation input({SQL_BIGINT, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_BIGINT},
                        {{BigIntBytes(1), std::string("one"), longA, BigIntBytes(9)},
                         {BigIntBytes(2), std::nullopt, std::nullopt, BigIntBytes(9)},
                         {std::nullopt, std::string(""), longB, BigIntBytes(9)}});
    // The index is an input column, the value its column in the block, and -1 drops the column.
    // The extra last entry is the info column, so callers reach it as column 4 though it lies in
    // block column 3.
    const HHDataSource::DataNeededMap map = {0, 1, 2, -1, 3};
    JoinLongDataCache cache(&input);
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    HHRelationalDataSource source(&input, &cache, &map, 4, file);
    EXPECT_EQ((std::vector<bool>{false, false, true, false}), source.GetLongDataColumns());
    EXPECT_FALSE(source.IsFileDataSource());
    EXPECT_TRUE(source.GetDataNeeded(2));
    EXPECT_FALSE(source.GetDataNeeded(3));
    // The block belongs to the test. The source only fills it, one row for each Move, and the
    // partition below writes the same block out.
    Support::AutoPtr<MemBlock> rowBlock = RowBlock(4);
    source.SetCache(rowBlock.Get());
    // The file source is made from the relational one, so both read a row through the same column
    // map. That is why the same column numbers serve for writing and reading back.
    HHFileDataSource partition(source, file->GetNewPartitionNumber());
    EXPECT_TRUE(partition.IsFileDataSource());

    // The test opens and closes nothing on behalf of the other side: the input is opened here by
    // itself, before the source that reads it.
    input.Open(ETRelationalExpr::Context());
    source.Open(ETRelationalExpr::Context());
    Support::AutoPtr<Support::SqlTypeMetadata> textType(TypeFactoryGuard::NewType(SQL_LONGVARCHAR));
    std::vector<std::vector<std::string>> produced;
    // All eight bytes differ, so a hash cut short or stored in another byte order would show.
    quarn_uint64 hash = 0x1122334455667788ull;
    while (source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
    {
        // The hash goes into the info cell once known.
        source.UpdateInfoColumn(&hash, 8);
        EXPECT_EQ(hash, source.ReadInfoColumn());
        produced.push_back({ViewBytes(source, 0), ViewBytes(source, 1), ViewBytes(source, 2), ViewBytes(source, 4)});
        // The relational source reads the input's own values.
        EXPECT_EQ(Text(input.m_rows[static_cast<size_t>(input.m_cursor)][2]), Text(ReadWhole(source, 2, textType.Get())));
        // The block holds just the current row, so it has to be written before the next Move
        // replaces it. The file ends up with three records of one row.
        partition.WriteBlock(rowBlock.Get());
        // Row r carries the start value plus r, so the check after reading back also proves the
        // order of the rows.
        ++hash;
    }
    ASSERT_EQ(3u, produced.size());
    // The long value is an 8-byte locator in the block, never its bytes.
    EXPECT_EQ(8u, produced[0][2].size());
    EXPECT_EQ("NULL", produced[1][2]);
    // 5000 + 70 = 5070 bytes, with nothing added for the NULL in the second row.
    EXPECT_EQ(longA.size() + longB.size(), cache.GetEndPosition()) << "the NULL was not cached";

    quarn_uint64 rows = 0;
    EXPECT_FALSE(partition.GetRowCount(rows)) << "unknown while writing";
    // Reset ends the writing and puts the cursor at the first record. From here on the row count
    // is known.
    partition.Reset();
    EXPECT_TRUE(partition.GetRowCount(rows));
    EXPECT_EQ(3u, rows);
    // A second block takes the rows from the file, so values left in the block used for writing
    // cannot make the comparison succeed.
    Support::AutoPtr<MemBlock> readBlock = RowBlock(4);
    partition.SetCache(readBlock.Get());
    partition.Open(ETRelationalExpr::Context());
    const std::string expectedLong[] = {longA, "NULL", longB};
    const std::string expectedName[] = {"one", "NULL", ""};
    std::vector<std::vector<std::string>> readBack;
    for (size_t row = 0; partition.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)); ++row)
    {
        readBack.push_back(
            {ViewBytes(partition, 0), ViewBytes(partition, 1), ViewBytes(partition, 2), ViewBytes(partition, 4)});
        EXPECT_EQ(0x1122334455667788ull + row, partition.ReadInfoColumn());
        EXPECT_EQ(expectedLong[row], Text(ReadWhole(partition, 2, textType.Get())));
        // The 5000 bytes take five reads of 999 and a last one of 5. Reading the column again from
        // its start also shows that the first full read left no position behind.
        EXPECT_EQ(expectedLong[row], Text(ReadWhole(partition, 2, textType.Get(), 999))) << "read in pieces";
        Support::AutoPtr<Support::SqlTypeMetadata> nameType(TypeFactoryGuard::NewType(SQL_VARCHAR));
        // A VARCHAR needs a length before it can receive a value; 20 is ample for the longest
        // name, "one".
        nameType->SetLengthOrIntervalPrecision(20);
        EXPECT_EQ(expectedName[row], Text(ReadWhole(partition, 1, nameType.Get())));
    }
    // The comparison includes the 8-byte locators, which the file stores as they are. They still
    // refer to the long-data cache, so that cache must live as long as rows are read from the
    // partition.
    EXPECT_EQ(produced, readBack);
    // The cursor of the file rewound: the next move starts at the first row.
    ASSERT_TRUE(partition.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    EXPECT_EQ(produced[0][1], ViewBytes(partition, 1));
}

TEST_F(ETHashJoinSourceTest, AFileSourceWalksItsBlocksSkippingEmptyOnesAndReadsThemWholeOrOneByOne)
{
    // The input has no rows because it only supplies the column layout. The records are built by
    // hand to control how many rows each one has.
    BytesRelation input({SQL_VARCHAR}, {});
    const HHDataSource::DataNeededMap map = {0, 1};
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    HHRelationalDataSource source(&input, nullptr, &map, 2, file);
    HHFileDataSource partition(source, 4);
    const std::string h = BigIntBytes(0);
    // Three records with 2, 0 and 3 rows follow. The empty one in the middle must not be taken for
    // the end of the partition.
    partition.WriteBlock(BlockOf(2, {{std::string("a"), h}, {std::string("b"), h}}).Get());
    partition.WriteBlock(BlockOf(2, {}).Get());
    partition.WriteBlock(BlockOf(2, {{std::string("c"), h}, {std::nullopt, h}, {std::string("e"), h}}).Get());
    quarn_uint64 rows = 0;
    EXPECT_FALSE(partition.GetRowCount(rows));
    Support::AutoPtr<MemBlock> block = RowBlock(2);
    partition.SetCache(block.Get());
    std::vector<std::string> seen;
    // No Reset precedes this loop, so the first Move itself has to switch from writing to reading.
    while (partition.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
    {
        seen.push_back(ViewBytes(partition, 0));
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "NULL", "e"}), seen);
    EXPECT_TRUE(partition.GetRowCount(rows)) << "a move ends the writing";
    EXPECT_EQ(5u, rows);

    // One record at a time, and the whole partition into blocks.
    MemBlock one(2, 0);
    // The walk above ended by rewinding, so this loads the first record, the one with the rows "a"
    // and "b".
    EXPECT_TRUE(partition.LoadBlock(&one));
    EXPECT_EQ(2u, one.GetNumRows());
    std::vector<Support::AutoPtr<MemBlock>> owned;
    std::vector<MemBlock*> blocks;
    // Four blocks are offered for three records, to show that loading stops at the end of the
    // partition and not at the end of the list.
    for (int i = 0; i < 4; ++i)
    {
        owned.push_back(Support::MakeAutoPtr<MemBlock>(2, 0));
        blocks.push_back(owned.back().Get());
    }
    MemBlock* const* position = nullptr;
    MemBlockIterator filled = partition.LoadBlocks(blocks, position);
    // The position is left one past the last block filled, at index 3, so the fourth block stays
    // free for the caller. The record loaded singly before is included, because loading the whole
    // partition starts from the first record.
    EXPECT_EQ(blocks.data() + 3, position);
    std::vector<quarn_uint32> counts;
    while (!filled.IsAtEnd())
    {
        counts.push_back(filled.Next()->GetNumRows());
    }
    // Loading keeps the empty record as a block with no rows, whereas Move passes over it. A
    // caller that loops over the blocks must cope with a count of 0.
    EXPECT_EQ((std::vector<quarn_uint32>{2, 0, 3}), counts);

    // Without a block the row cannot be read; writing has ended.
    HHFileDataSource blockless(source, 4);
    EXPECT_EQ("GetColumn", QuarnETreeTest::RefusedOperation([&] {
                  quarn_uint32 length = 0;
                  blockless.GetColumn(length, 0);
              }));
    // A partition of which nothing was written has no rows.
    HHFileDataSource empty(source, 5);
    Support::AutoPtr<MemBlock> emptyBlock = RowBlock(2);
    empty.SetCache(emptyBlock.Get());
    // Reset has to work even though no record was ever written for this partition number.
    empty.Reset();
    EXPECT_FALSE(empty.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
}

TEST_F(ETHashJoinSourceTest, TheSourcesRefuseWhatTheyDoNotDoByName)
{
    BytesRelation input({SQL_BIGINT}, {{BigIntBytes(1)}});
    const HHDataSource::DataNeededMap map = {0, 1};
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    HHRelationalDataSource source(&input, nullptr, &map, 2, file);
    HHFileDataSource partition(source, 0);
    Support::AutoPtr<MemBlock> block = RowBlock(2);
    Support::AutoPtr<MemBlock> other = RowBlock(2);
    // Each source gets its block here, so the SetCache calls in the list below are second calls,
    // which are refused while a block is held.
    source.SetCache(block.Get());
    partition.SetCache(other.Get());
    std::vector<MemBlock*> blocks;
    MemBlock* const* position = nullptr;
    using Refusal = std::pair<const char*, std::function<void()>>;
    // Each entry pairs the operation name that the error carries with a call that must raise it.
    // The name is compared letter by letter, so it is part of what callers may see.
    const std::vector<Refusal> refusals = {
        {"SetCache", [&] { source.SetCache(other.Get()); }},
        {"SetCache", [&] { partition.SetCache(block.Get()); }},
        {"LoadBlock", [&] { source.LoadBlock(block.Get()); }},
        {"ReadBLock", [&] { source.LoadBlocks(blocks, position); }},
        {"WriteBlock", [&] { source.WriteBlock(block.Get()); }},
        {"GetNodeType", [&] { source.GetNodeType(); }},
        {"GetBookmarkSize", [&] { partition.GetBookmarkSize(); }},
        {"AcceptVisitor", [&] { partition.AcceptVisitor(nullptr); }},
    };
    for (const Refusal& refusal : refusals)
    {
        EXPECT_EQ(refusal.first, QuarnETreeTest::RefusedOperation(refusal.second));
    }
    EXPECT_EQ(0u, source.GetChildCount());
    EXPECT_EQ(quarn_wstring(u"HHRelationalDataSource"), source.GetLogString());
    EXPECT_EQ(quarn_wstring(u"HHFileDataSource"), partition.GetLogString());

    // The kept hash until the info cell is read.
    input.Open(ETRelationalExpr::Context());
    source.SetHashValue(42);
    // Before the first Move there is no row and no info cell, so the hash set by hand is returned.
    EXPECT_EQ(42u, source.ReadInfoColumn());
    ASSERT_TRUE(source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    // Move switches the reading to the info cell of the new row, and a caller that relies on the
    // kept hash must switch it back.
    EXPECT_TRUE(source.IsReadFromInfoColumn());
    EXPECT_EQ(0u, source.ReadInfoColumn()) << "the info cell starts empty";
    source.SetReadFromInfoColumn(false);
    // The kept hash is still 42: neither the Move nor the read of the empty cell changed it.
    EXPECT_EQ(42u, source.ReadInfoColumn());
    // Release hands back the first block, so the refused SetCache above did not replace it. The
    // source empties the block and lets go of it, and a second release has nothing to return.
    EXPECT_EQ(block.Get(), source.ReleaseMemBlock());
    EXPECT_EQ(0u, block->GetNumRows());
    EXPECT_EQ(nullptr, source.ReleaseMemBlock());
}

TEST_F(ETHashJoinSourceTest, AnInputOfWhichNoColumnIsNeededStillYieldsItsRows)
{
    BytesRelation input({SQL_BIGINT, SQL_VARCHAR}, {{BigIntBytes(1), std::string("x")}, {BigIntBytes(2), std::nullopt}});
    // Both input columns are dropped and the info column moves to block column 0, so the block has
    // a single column.
    const HHDataSource::DataNeededMap map = {-1, -1, 0};
    HHRelationalDataSource source(&input, nullptr, &map, 1, NewPartitionFile());
    Support::AutoPtr<MemBlock> block = RowBlock(1);
    source.SetCache(block.Get());
    input.Open(ETRelationalExpr::Context());
    int rows = 0;
    while (source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
    {
        ++rows;
        EXPECT_EQ(1u, block->GetNumRows());
        EXPECT_EQ(8, block->GetRowSize(0)) << "the info cell only";
    }
    EXPECT_EQ(2, rows);
    // The counters stay at zero for both columns: rows are stepped over without fetching a value,
    // yet each still yields a block row.
    EXPECT_EQ((std::vector<int>{0, 0}), input.m_reads);
}

TEST_F(ETHashJoinSourceTest, ARowThatFitsNoRecordIsRefusedNamingItsColumn)
{
    // The row estimate is small; the value is ten times a record's payload.
    const std::string huge(81800, 'z');
    BytesRelation input({SQL_BIGINT, SQL_VARCHAR}, {{BigIntBytes(1), std::string("fits")}, {BigIntBytes(2), huge}});
    const HHDataSource::DataNeededMap map = {0, 1, 2};
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    HHRelationalDataSource source(&input, nullptr, &map, 3, file);
    Support::AutoPtr<MemBlock> block = RowBlock(3);
    source.SetCache(block.Get());
    input.Open(ETRelationalExpr::Context());
    // The first row passes, which shows that the refusal depends on the value's real length and
    // not on the column's type.
    ASSERT_TRUE(source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    try
    {
        source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1));
        ADD_FAILURE() << "no error";
    }
    catch (const DSI::DSIException& e)
    {
        EXPECT_EQ(quarn_wstring(u"TempTableCellOverflow"), e.GetMessageKeyOrText());
        std::vector<std::string> parameters;
        for (const auto& text : e.GetParameterTexts())
        {
            parameters.push_back(text.GetAsAnsiString(Support::ENC_UTF8));
        }
        // The column, the room a record leaves it, the value's length.
        EXPECT_EQ((std::vector<std::string>{"c1", std::to_string(8180 - 8 - 24 - 8), "81800"}), parameters);
    }
}

TEST_F(ETHashJoinSourceTest, ADeferringSourceReadsKeysFromTheInputAndCopiesTheRowOnlyWhenAsked)
{
    // Key column 0; a payload of a record's length on row 2: a row only
    // probed is never copied, so it is refused only once it must be kept.
    const std::string huge(81800, 'z');
    BytesRelation input({SQL_BIGINT, SQL_VARCHAR},
                        {{BigIntBytes(7), std::string("p")}, {std::nullopt, std::string("q")}, {BigIntBytes(9), huge}});
    const HHDataSource::DataNeededMap map = {0, 1, 2};
    HHRelationalDataSource source(&input, nullptr, &map, 3, NewPartitionFile());
    Support::AutoPtr<MemBlock> block = RowBlock(3);
    source.SetCache(block.Get());
    // Deferring is switched on before the first Move, since without it Move copies the row at once
    // and would already refuse the third row.
    source.SetDeferRowCopy(true);
    input.Open(ETRelationalExpr::Context());
    auto key = [&source]() {
        quarn_uint32 length = 0;
        const void* bytes = source.GetColumn(length, 0);
        if (nullptr == bytes)
        {
            return std::string("NULL");
        }
        quarn_int64 value = 0;
        // The bytes are copied out because the returned pointer need not be aligned for a 64-bit
        // read.
        std::memcpy(&value, bytes, sizeof(value));
        return std::to_string(value);
    };
    ASSERT_TRUE(source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    EXPECT_EQ("7", key());
    EXPECT_EQ(0u, block->GetNumRows()) << "a key is read from the input";
    quarn_uint32 length = 0;
    const void* payload = source.GetColumn(length, 1);
    ASSERT_NE(nullptr, payload);
    EXPECT_EQ("p", std::string(static_cast<const char*>(payload), length));
    EXPECT_EQ(0u, block->GetNumRows()) << "a cell kept as its type says is read from the input";
    ASSERT_TRUE(source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    EXPECT_EQ("NULL", key());
    const quarn_uint64 hash = 42;
    // Writing the hash needs a cell to write to, so this call makes the copy that the key reads
    // avoided.
    source.UpdateInfoColumn(&hash, sizeof(hash));
    EXPECT_EQ(1u, block->GetNumRows()) << "the info cell is the row's copy's";
    // Reading is directed to the cell explicitly. No hash was set by hand in this test, so 42 can
    // only come from the copied row.
    source.SetReadFromInfoColumn(true);
    EXPECT_EQ(42u, source.ReadInfoColumn());
    // The Move over the oversized row succeeds, because nothing is copied yet and only its key is
    // read.
    ASSERT_TRUE(source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    EXPECT_EQ("9", key());
    EXPECT_THROW(source.EnsureRowCopied(), DSI::DSIException) << "the row fits no record";
    // The refused copy leaves the source usable: it goes on to the end of the input without
    // raising the error again.
    EXPECT_FALSE(source.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    // There is no current row after the end, so asking for a copy must do nothing, and an
    // exception here would fail the test.
    source.EnsureRowCopied();
}

TEST_F(ETHashJoinSourceTest, APartitionKeepsItsSizesHistogramAndHashBitsAndCopiesItsSource)
{
    BytesRelation input({SQL_BIGINT}, {{BigIntBytes(1)}});
    const HHDataSource::DataNeededMap map = {0, 1};
    const std::vector<quarn_uint16> keys = {0};
    // A fixed seed keeps the hashers drawn from the engine the same from run to run.
    std::mt19937 engine(7);
    Support::SharedPtr<PartitionFile> file = NewPartitionFile();
    // The partition takes this source over. The raw pointer is kept to build the file source from
    // it and to check, after Clear, that it was closed.
    HHRelationalDataSource* relational = new HHRelationalDataSource(&input, nullptr, &map, 2, file);
    Partition whole(0, relational, &keys, 24, 8180, &engine);
    EXPECT_EQ(Partition::PLAIN_PARTITION, whole.GetState());
    EXPECT_EQ(64, whole.GetRemainingHashBits());
    EXPECT_TRUE(whole.GetComputeHashFlag());
    EXPECT_EQ(4, whole.GetRepartitionHashBits());
    EXPECT_TRUE(whole.IsWorthRepartitioning()) << "nothing measured yet";
    // The hasher is made by InitRepartitionHistogram and not by the constructor, so it is null
    // until then.
    EXPECT_EQ(nullptr, whole.GetRepartitionHasher());
    whole.ResetRepartitionHasher();
    EXPECT_TRUE(whole.GetHistogram().empty()) << "no hasher, nothing to reset";

    // 60 is what remains of 64 hash bits once a split has used 4.
    whole.SetRemainingHashBits(60);
    whole.InitRepartitionHistogram();
    // Four bits give 2^4 = 16 buckets, all starting at zero.
    EXPECT_EQ(std::vector<quarn_uint64>(16, 0), whole.GetHistogram());
    ASSERT_NE(nullptr, whole.GetRepartitionHasher());
    EXPECT_EQ(4, whole.GetRepartitionHasher()->GetNumBits());
    struct Case
    {
        quarn_uint64 m_total;
        quarn_uint64 m_largest;
        bool m_worth;
    } cases[] = {{100, 74, true}, {100, 75, false}, {100, 100, false}, {1000, 500, true}};
    // The largest bucket's share decides: 74 of 100 bytes is still worth a split, 75 of 100 is
    // not. With 100 of 100 a split would only rebuild the same partition, while 500 of 1000 halves
    // it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_largest);
        // Initializing also clears the total. After the four cases it is 1000, as checked below,
        // and not the 1300 that the cases add up to.
        whole.InitRepartitionHistogram();
        whole.AddTotalBytes(c.m_total);
        whole.UpdateRepartitionHistogram(3, c.m_largest);
        whole.UpdateRepartitionHistogram(9, c.m_total - c.m_largest);
        EXPECT_EQ(c.m_worth, whole.IsWorthRepartitioning());
    }
    whole.IncrementBlockCount();
    whole.IncrementBlockCount();
    EXPECT_EQ(2u, whole.GetBlockCount());
    whole.ResetRepartitionHasher();
    // The buckets are emptied but all 16 are kept, so counting can go on with the hasher without
    // initializing again.
    EXPECT_EQ(std::vector<quarn_uint64>(16, 0), whole.GetHistogram());
    EXPECT_EQ(1000u, whole.GetTotalBytes()) << "the totals stay";
    whole.SetSizeUnknown();
    // An unknown size is the largest 64-bit value, so it compares as bigger than any real size.
    // Adding to it would wrap round to a small number.
    EXPECT_EQ(~0ull, whole.GetTotalBytes());
    EXPECT_EQ(~0ull, whole.GetBlockCount());

    // A copy: every field, its own source of the same kind, a new hasher.
    whole.SetComputeHashFlag(false);
    Partition copy(whole);
    EXPECT_EQ(60, copy.GetRemainingHashBits());
    EXPECT_FALSE(copy.GetComputeHashFlag());
    EXPECT_EQ(whole.GetHistogram(), copy.GetHistogram());
    EXPECT_EQ(~0ull, copy.GetTotalBytes());
    ASSERT_NE(nullptr, copy.GetDataSource());
    EXPECT_NE(whole.GetDataSource(), copy.GetDataSource());
    EXPECT_FALSE(copy.GetDataSource()->IsFileDataSource());
    ASSERT_NE(nullptr, copy.GetRepartitionHasher());
    EXPECT_NE(whole.GetRepartitionHasher(), copy.GetRepartitionHasher());

    Partition spilled(1, new HHFileDataSource(*relational, 1), &keys, 24, 8180, &engine);
    // The copy follows the kind of its source, here a file source. The original never had a
    // hasher, so the copy has none either.
    Partition spilledCopy(spilled);
    EXPECT_TRUE(spilledCopy.GetDataSource()->IsFileDataSource());
    EXPECT_EQ(nullptr, spilledCopy.GetRepartitionHasher());

    // Pairing goes both ways.
    whole.SetPairedPartition(&spilled);
    EXPECT_EQ(&spilled, whole.GetPairedPartition());
    EXPECT_EQ(&whole, spilled.GetPairedPartition());
    // Passing null clears this side only. The former partner keeps its pointer, so it must be
    // cleared itself before this partition goes away.
    whole.SetPairedPartition(nullptr);
    EXPECT_EQ(nullptr, whole.GetPairedPartition());
    EXPECT_EQ(&whole, spilled.GetPairedPartition());

    // Clearing closes the source.
    relational->Open(ETRelationalExpr::Context());
    // Clear closes the source but does not destroy it, which is why the raw pointer may still be
    // asked whether it is open.
    whole.Clear();
    EXPECT_FALSE(relational->IsOpen());
    EXPECT_EQ(5u, file->GetRefCount()) << "the test, the relational source and its copy, two file sources";
}

TEST_F(ETHashJoinSourceTest, ABufferingUnitKeepsLongValuesInItsCacheAndPaysForTheCacheFirst)
{
    const std::string longText = PatternText(6000, 'm');
    BytesRelation input({SQL_BIGINT, SQL_LONGVARCHAR},
                        {{BigIntBytes(1), longText}, {BigIntBytes(2), std::nullopt}, {BigIntBytes(3), std::string("")}});
    InMemJoinUnit unit(&input);
    JoinLongDataCache* cache = unit.GetLongDataCache();
    ASSERT_NE(nullptr, cache);
    const quarn_int64 cacheSize = cache->GetSize();
    // The unit starts in debt by the size of its cache. For a cache of 5000 bytes the balance is
    // -5000, then -4900 after the first offer of 100, then 0 after the next 4900.
    EXPECT_EQ(-cacheSize, unit.GetMemoryBalance());
    const quarn_uint64 minimum = unit.GetMinimumMemory();
    EXPECT_GT(minimum, static_cast<quarn_uint64>(cacheSize));

    // Offers repay the cache before the block is given anything.
    unit.GiveMemory(100);
    EXPECT_EQ(100 - cacheSize, unit.GetMemoryBalance());
    EXPECT_EQ(0u, unit.GetAllowance());
    unit.GiveMemory(static_cast<quarn_uint64>(cacheSize) - 100);
    EXPECT_EQ(0, unit.GetMemoryBalance());
    EXPECT_EQ(0u, unit.GetAllowance());
    unit.GiveMemory(1u << 20);
    // With the debt paid, the whole offer goes to the allowance for rows.
    EXPECT_EQ(1u << 20, unit.GetAllowance());

    input.Open(ETRelationalExpr::Context());
    while (input.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
    {
        unit.AppendRow(&input);
    }
    // The total is 6000: the NULL and the empty string add no bytes, yet the loop below must still
    // tell them apart.
    EXPECT_EQ(longText.size(), cache->GetEndPosition()) << "only the long value went to the cache";
    Support::AutoPtr<Support::SqlTypeMetadata> textType(TypeFactoryGuard::NewType(SQL_LONGVARCHAR));
    const std::string expected[] = {longText, "NULL", ""};
    // Appending read the input, so the counters are cleared here to count only the reads made
    // while the rows are read back.
    input.m_reads.assign(2, 0);
    for (size_t row = 0; unit.MoveToNextRow(); ++row)
    {
        EXPECT_EQ(expected[row], Text(ReadWhole(unit, 1, textType.Get())));
        // 6000 bytes in pieces of 1000 end exactly on a piece's edge, where an end found one read
        // too late or too early would show.
        EXPECT_EQ(expected[row], Text(ReadWhole(unit, 1, textType.Get(), 1000)));
    }
    EXPECT_EQ((std::vector<int>{0, 0}), input.m_reads) << "read back without the input";

    // A reset renews the cache.
    unit.Reset();
    ASSERT_NE(nullptr, unit.GetLongDataCache());
    // The pointer is fetched from the unit again, because the one taken before the Reset may
    // belong to the cache that was replaced.
    EXPECT_EQ(0u, unit.GetLongDataCache()->GetEndPosition());
}

TEST_F(ETHashJoinSourceTest, ATrackingMasterUnitPagesItsMatchBitsAndForgetsThemOnReset)
{
    // 80,000 rows: three pages of 4096 bytes of match bits.
    std::vector<ByteRow> rows;
    for (quarn_int64 i = 0; i < 80000; ++i)
    {
        rows.push_back({BigIntBytes(i)});
    }
    BytesRelation input({SQL_BIGINT}, rows);
    input.m_needed = {false};
    std::atomic<bool> canceled(false);
    RelationWrapperJoinUnit master(nullptr, nullptr, &input, true, &canceled);
    EXPECT_EQ(4096u, master.GetMinimumMemory());
    // Of 10000 bytes offered the unit takes 4096, one page, and nothing from the next offer. A
    // page holds 4096 * 8 = 32768 match bits, so 80000 rows need three pages and share room for
    // one.
    EXPECT_EQ(4096u, master.AssignMemory(10000));
    EXPECT_EQ(0u, master.AssignMemory(10000));
    master.Open();
    ASSERT_NE(nullptr, master.GetTracker());
    quarn_int64 row = 0;
    while (master.MoveToNextRow())
    {
        // Rows 0, 3, 6 and so on up to 79998 are matched, 26667 in all. They are spread over every
        // page, so each page is changed before it is evicted.
        if (0 == row % 3)
        {
            master.Match();
        }
        ++row;
    }
    EXPECT_EQ(80000, row);
    EXPECT_TRUE(master.GetTracker()->HasFile()) << "evicted pages went to the file";
    // ResetRelation goes back to the first row and keeps the match bits, as the pass over
    // unmatched master rows requires.
    master.ResetRelation();
    quarn_int64 unmatched = 0;
    for (row = 0; master.MoveToNextRow(); ++row)
    {
        ASSERT_EQ(0 != row % 3, master.IsCurRowUnmatched()) << "row " << row;
        unmatched += master.IsCurRowUnmatched() ? 1 : 0;
    }
    // 80000 - 26667 = 53333. The rows read their bits back from pages that had left memory.
    EXPECT_EQ(53333, unmatched);
    // Reset goes back to the first row too, but also drops the bits, so no row counts as matched,
    // including those whose pages were in the file.
    master.Reset();
    for (row = 0; master.MoveToNextRow(); ++row)
    {
        ASSERT_TRUE(master.IsCurRowUnmatched()) << "row " << row;
    }
    master.Close();
    EXPECT_EQ(nullptr, master.GetTracker());

    RelationWrapperJoinUnit streaming(nullptr, nullptr, &input, false, &canceled);
    EXPECT_EQ(0u, streaming.GetMinimumMemory());
    // A unit that does not track has no answer for a row, and it throws instead of reporting the
    // row as matched or unmatched.
    EXPECT_THROW(streaming.IsCurRowUnmatched(), QRInvalidArgumentException);
}
}
}
