// The block-pair join over row-list caches of two fake tables: the pairs of
// blocks it hands out (none for an empty side, one for one block each, every
// pair once when both sides end in the middle of the curve), and the rows of
// a conditioned join over it, which equal those of the nested-block join and
// of the condition computed here, also after a reset and a new open.
#include "LessThanCondition.h"
#include "RelationalTestSupport.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/CBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
namespace BlockPairJoin
{
namespace
{
    /// Bytes of a cache block that hold a few dozen rows of two BIGINT columns.
    const quarn_uint32 SMALL_BLOCK = 1024;

    using RowPair = std::pair<quarn_int64, quarn_int64>;

    /// Two fake tables of two BIGINT columns ((row r, column c) holds
    /// r * 10 + c) and the block-pair algorithm over them.
    struct Inputs
    {
        Inputs(quarn_int64 in_leftRows, quarn_int64 in_rightRows, quarn_uint32 in_blockSize = SMALL_BLOCK) :
            m_leftTable(MakeTable(2, in_leftRows)),
            m_rightTable(MakeTable(2, in_rightRows)),
            m_left(new ETTable(m_leftTable, false)),
            m_right(new ETTable(m_rightTable, false))
        {
            m_algorithm = Support::MakeAutoPtr<CBJoinAlgorithm>(nullptr, nullptr, m_left.Get(), m_right.Get(), in_blockSize);
        }

        /// The fake tables rewind only on a reset, not on a new open.
        void Rewind()
        {
            m_leftTable->m_row = -1;
            m_rightTable->m_row = -1;
        }

        /// Pairs handed out until the algorithm says there are no more.
        int CountPairs()
        {
            int pairs = 0;
            JoinUnit* left = nullptr;
            JoinUnit* right = nullptr;
            while (m_algorithm->LoadNextJoinUnit(left, right))
            {
                EXPECT_NE(left, right);
                left->Clear();
                right->Clear();
                ++pairs;
            }
            return pairs;
        }

        Support::SharedPtr<FakeTable> m_leftTable;
        Support::SharedPtr<FakeTable> m_rightTable;
        Support::AutoPtr<ETRelationalExpr> m_left;
        Support::AutoPtr<ETRelationalExpr> m_right;
        Support::AutoPtr<CBJoinAlgorithm> m_algorithm;
    };

    /// A conditioned join on left.c0 < right.c1 over either algorithm.
    Support::AutoPtr<ETConditionedJoin> MakeJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                                 Support::AutoPtr<ETRelationalExpr> in_right,
                                                 Support::AutoPtr<IJoinAlgorithm> in_algorithm)
    {
        Support::AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(
            Support::AutoPtr<ETBooleanExpr>(), std::move(in_left), std::move(in_right), std::move(in_algorithm), nullptr));
        join->SetCondition(Support::AutoPtr<ETBooleanExpr>(new LessThanCondition(join.Get(), 0, 3)));
        return join;
    }

    /// (left row, right row) of every row of an open join, sorted.
    std::vector<RowPair> ReadRows(ETRelationalExpr& io_join)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        std::vector<RowPair> rows;
        while (io_join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
        {
            io_join.RetrieveData(0, request);
            const quarn_int64 left = BigIntOf(request.GetSqlData()) / 10;
            io_join.RetrieveData(2, request);
            rows.emplace_back(left, BigIntOf(request.GetSqlData()) / 10);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    /// The rows of left.c0 < right.c1: 10 l < 10 r + 1, that is l <= r.
    std::vector<RowPair> ExpectedRows(quarn_int64 in_leftRows, quarn_int64 in_rightRows)
    {
        std::vector<RowPair> rows;
        for (quarn_int64 l = 0; l < in_leftRows; ++l)
        {
            for (quarn_int64 r = l; r < in_rightRows; ++r)
            {
                rows.emplace_back(l, r);
            }
        }
        return rows;
    }

    class ETBlockPairJoinTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
    };

TEST_F(ETBlockPairJoinTest, PairsOfBlocksByInputSize)
{
    struct Case
    {
        quarn_int64 m_leftRows;
        quarn_int64 m_rightRows;
        bool m_severalLeftBlocks;
        bool m_severalRightBlocks;
    };
    // Sizes in rows of the fake tables; a small block holds some dozen rows.
    const Case cases[] = {
        {0, 0, false, false},    {0, 50, false, true},    {50, 0, true, false},   {1, 1, false, false},
        {10, 10, false, false},  {1, 500, false, true},   {500, 1, true, false},  {300, 700, true, true},
        {700, 300, true, true},  {2000, 2000, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_leftRows << " x " << c.m_rightRows);
        Inputs inputs(c.m_leftRows, c.m_rightRows);
        inputs.m_algorithm->Open(0);
        const int pairs = inputs.CountPairs();
        if ((0 == c.m_leftRows) || (0 == c.m_rightRows))
        {
            // The first load finds the empty side.
            EXPECT_EQ(0, pairs);
            continue;
        }
        const quarn_int64 leftBlocks = inputs.m_algorithm->GetLeftBlockCount();
        const quarn_int64 rightBlocks = inputs.m_algorithm->GetRightBlockCount();
        EXPECT_EQ(c.m_severalLeftBlocks, leftBlocks > 1);
        EXPECT_EQ(c.m_severalRightBlocks, rightBlocks > 1);
        // Every pair of existing blocks once, each limit found on the way.
        EXPECT_EQ(leftBlocks * rightBlocks, pairs);
        // The algorithm is done, and stays so.
        EXPECT_EQ(0, inputs.CountPairs());
        // Each input was read once; its end is found by at most two moves
        // (one ends the last block, one finds no block after it).
        const quarn_int64 leftMoves = inputs.m_leftTable->m_moves;
        const quarn_int64 rightMoves = inputs.m_rightTable->m_moves;
        EXPECT_LE(leftMoves, c.m_leftRows + 2);
        EXPECT_LE(rightMoves, c.m_rightRows + 2);

        // A reset walks the cached blocks again without moving the inputs,
        // not even past their ends.
        inputs.m_algorithm->Reset();
        EXPECT_EQ(pairs, inputs.CountPairs());
        EXPECT_EQ(leftMoves, inputs.m_leftTable->m_moves);
        EXPECT_EQ(rightMoves, inputs.m_rightTable->m_moves);
        inputs.m_algorithm->Close();
    }
}

TEST_F(ETBlockPairJoinTest, EveryPairOfBlocksComesOnceInCurveOrder)
{
    // The block numbers of each pair, read back through the first row of
    // each unit: one block holds the same rows in every pair.
    Inputs inputs(600, 900);
    inputs.m_algorithm->Open(0);
    Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
    ETDataRequest request(type.Get(), false);
    auto firstRow = [&](JoinUnit* in_unit) {
        EXPECT_TRUE(in_unit->MoveToNextRow());
        in_unit->RetrieveData(0, request);
        return BigIntOf(request.GetSqlData()) / 10;
    };
    std::set<RowPair> seen;
    std::vector<RowPair> order;
    JoinUnit* left = nullptr;
    JoinUnit* right = nullptr;
    while (inputs.m_algorithm->LoadNextJoinUnit(left, right))
    {
        const RowPair pair(firstRow(left), firstRow(right));
        EXPECT_TRUE(seen.insert(pair).second) << pair.first << ", " << pair.second;
        order.push_back(pair);
        left->Clear();
        right->Clear();
    }
    const quarn_int64 leftBlocks = inputs.m_algorithm->GetLeftBlockCount();
    const quarn_int64 rightBlocks = inputs.m_algorithm->GetRightBlockCount();
    ASSERT_GT(leftBlocks, 2);
    ASSERT_GT(rightBlocks, leftBlocks);
    EXPECT_EQ(static_cast<size_t>(leftBlocks * rightBlocks), seen.size());
    // Consecutive pairs share a block most of the time.
    size_t sharing = 0;
    for (size_t i = 1; i < order.size(); ++i)
    {
        sharing += ((order[i].first == order[i - 1].first) || (order[i].second == order[i - 1].second)) ? 1 : 0;
    }
    EXPECT_GT(sharing * 4, order.size() * 3);
}

TEST_F(ETBlockPairJoinTest, RowsEqualThoseOfTheNestedBlockJoin)
{
    struct Case
    {
        quarn_int64 m_leftRows;
        quarn_int64 m_rightRows;
        quarn_uint32 m_blockSize;
    };
    const Case cases[] = {
        {0, 40, SMALL_BLOCK}, {40, 0, SMALL_BLOCK}, {30, 40, 0},          {1, 1, SMALL_BLOCK},
        {250, 400, SMALL_BLOCK}, {400, 250, SMALL_BLOCK}, {333, 1, SMALL_BLOCK}, {1, 333, SMALL_BLOCK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_leftRows << " x " << c.m_rightRows << ", blocks of " << c.m_blockSize);
        Inputs inputs(c.m_leftRows, c.m_rightRows, c.m_blockSize);
        Support::AutoPtr<ETConditionedJoin> blockPair =
            MakeJoin(std::move(inputs.m_left), std::move(inputs.m_right), std::move(inputs.m_algorithm));
        EXPECT_EQ(0u, blockPair->GetMinimumMemory());
        EXPECT_EQ(0u, blockPair->AssignMemory(1 << 20));
        blockPair->Open(ETRelationalExpr::Context());
        const std::vector<RowPair> rows = ReadRows(*blockPair);
        EXPECT_EQ(ExpectedRows(c.m_leftRows, c.m_rightRows), rows);

        Support::AutoPtr<ETRelationalExpr> left(new ETTable(MakeTable(2, c.m_leftRows), false));
        Support::AutoPtr<ETRelationalExpr> right(new ETTable(MakeTable(2, c.m_rightRows), false));
        // The nested block join with a slave block of a few rows.
        Support::AutoPtr<IJoinAlgorithm> nb(
            new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), ET_JOIN_INNER, nullptr));
        Support::AutoPtr<ETConditionedJoin> nested = MakeJoin(std::move(left), std::move(right), std::move(nb));
        nested->AssignMemory(nested->GetMinimumMemory() + 256);
        nested->Open(ETRelationalExpr::Context());
        EXPECT_EQ(ReadRows(*nested), rows);
        nested->Close();

        // Again after a reset, from the caches.
        blockPair->Reset();
        EXPECT_EQ(rows, ReadRows(*blockPair));
        blockPair->Close();
    }
}

TEST_F(ETBlockPairJoinTest, AnOpenAfterACloseReadsTheInputsAgain)
{
    Inputs inputs(120, 90);
    FakeTable* leftTable = inputs.m_leftTable.Get();
    Support::AutoPtr<ETConditionedJoin> join =
        MakeJoin(std::move(inputs.m_left), std::move(inputs.m_right), std::move(inputs.m_algorithm));
    join->Open(ETRelationalExpr::Context());
    const std::vector<RowPair> first = ReadRows(*join);
    EXPECT_EQ(ExpectedRows(120, 90), first);
    join->Close();
    EXPECT_EQ(1, leftTable->m_closes);

    // Nothing of the first run is kept: the inputs are read again.
    inputs.Rewind();
    leftTable->m_moves = 0;
    join->Open(ETRelationalExpr::Context());
    EXPECT_EQ(first, ReadRows(*join));
    EXPECT_GT(leftTable->m_moves, 120);
    join->Close();
}
}
}
}
