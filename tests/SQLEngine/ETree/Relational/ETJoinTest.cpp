// The joins over in-memory operands: the nested-loop joins and the
// nested-block join under ETConditionedJoin give the same rows for every join
// kind, with one block or many, with empty operands, after a reset, and stop
// on a cancel request; and the memory block that holds a join's rows.
#include "RelationalTestSupport.h"
#include "../ETreeTestSupport.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "RowStore.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/ETJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowView.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
namespace
{
    using Cell = std::optional<quarn_int64>;
    using Row = std::vector<Cell>;

    /// Rows of BIGINT columns held in memory; a NULL cell is an empty optional.
    class ListRelation : public ETRelationalExpr
    {
    public:
        // Names the columns c0, c1 and so on, each a BIGINT. The column count is given apart from
        // the rows, so a relation with no rows still has its columns. Nothing checks the width of
        // a row here: a row that is too short shows up when RetrieveData reads the cell it lacks.
        ListRelation(quarn_uint16 in_columns, std::vector<Row> in_rows) : m_rows(std::move(in_rows)), m_columns(true)
        {
            for (quarn_uint16 c = 0; c < in_columns; ++c)
            {
                Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(u"c") + Support::NumberConverter::ConvertUInt16ToWString(c);
                m_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                    Support::AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)), std::move(metadata))));
            }
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitTable(this); }
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ListRelation"); }
        void Open(const Context&) override
        {
            m_isOpen = true;
            // -1 stands before the first row, so a successful Move has to come before any
            // RetrieveData. Reset goes back to the same place.
            m_cursor = -1;
        }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override
        {
            // Only Reset is counted, not Open, so a test can tell how often a join rewound this
            // operand after opening it.
            ++m_resets;
            m_cursor = -1;
        }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        quarn_uint16 GetColumnCount() const override { return const_cast<DSI::DSIResultSetColumns&>(m_columns).GetColumnCount(); }
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            // The size is written even when the answer is false, so the return value alone tells
            // whether the count may be used.
            out_rowCount = m_rows.size();
            return m_knowsRowCount;
        }
        bool IsOffsetSupported() const override { return false; }
        // Copies the current cell into the request. For a NULL only the flag is set, and the
        // buffer keeps what an earlier read left, so readers must check IsNull first. The answer
        // is false because a BIGINT always comes whole, with no further piece to fetch.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            EXPECT_TRUE((m_cursor >= 0) && (static_cast<size_t>(m_cursor) < m_rows.size())) << "no current row";
            // The cursor is -1 before the first move and m_rows.size() after the end. Cast to
            // size_t, either one is out of range, so at() throws after the expectation above has
            // been recorded, and no stray memory is read.
            const Cell& cell = m_rows.at(static_cast<size_t>(m_cursor)).at(in_column);
            io_request.GetSqlData()->SetNull(!cell.has_value());
            if (cell.has_value())
            {
                *static_cast<quarn_int64*>(io_request.GetSqlData()->GetBuffer()) = *cell;
            }
            return false;
        }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        std::vector<Row> m_rows;
        // Tests clear this to act as an operand that cannot tell its size.
        bool m_knowsRowCount = true;
        bool m_isOpen = false;
        int m_resets = 0;

    protected:
        // Steps forward one row whatever the request says, so only single forward moves make sense
        // here. The cursor stops at m_rows.size() and goes no further. With one row it runs -1, 0
        // (true), 1 (false), and later calls return false without changing it.
        bool DoMove(const ETMoveRequest&) override
        {
            if (static_cast<size_t>(m_cursor + 1) > m_rows.size())
            {
                return false;
            }
            ++m_cursor;
            return static_cast<size_t>(m_cursor) < m_rows.size();
        }

    private:
        DSI::DSIResultSetColumns m_columns;
        quarn_int64 m_cursor = -1;
    };

    /// a = b over two columns, each read from its own relation; UNKNOWN when
    /// either is NULL.
    class EqualColumns : public ETBooleanExpr
    {
    public:
        // Keeps plain pointers to the relations and does not own them. They must stay alive for as
        // long as the condition is evaluated, which holds when the join that owns the condition
        // owns the relations too, or is itself the relation read.
        EqualColumns(ETRelationalExpr* in_left, quarn_uint16 in_leftColumn, ETRelationalExpr* in_right,
                     quarn_uint16 in_rightColumn) :
            m_left(in_left), m_right(in_right), m_leftColumn(in_leftColumn), m_rightColumn(in_rightColumn)
        {
            m_type.Reset(TypeFactoryGuard::NewType(SQL_BIGINT));
            m_request = Support::MakeAutoPtr<ETDataRequest>(m_type.Get(), false);
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"EqualColumns"); }
        void Open() override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        // Compares the two current rows, so both relations must stand on a row. A NULL on the left
        // gives UNKNOWN without the right being read. Keys 2 and 2 give TRUE, 2 and 3 give FALSE.
        ETBoolean Evaluate() override
        {
            m_left->RetrieveData(m_leftColumn, *m_request);
            if (m_request->GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            // Both reads share one request, so the left value has to be copied out before the
            // right read overwrites the buffer.
            const quarn_int64 left = BigIntOf(m_request->GetSqlData());
            m_right->RetrieveData(m_rightColumn, *m_request);
            if (m_request->GetSqlData()->IsNull())
            {
                return ET_UNKNOWN;
            }
            return (left == BigIntOf(m_request->GetSqlData())) ? ET_TRUE : ET_FALSE;
        }

        /// Set after construction when the condition reads the join it belongs to.
        ETRelationalExpr* m_left;
        // For a nested-loop join this is the right operand itself. For a block join it is the
        // join, the same object as m_left, and only the column numbers tell the sides apart.
        ETRelationalExpr* m_right;

    private:
        quarn_uint16 m_leftColumn;
        quarn_uint16 m_rightColumn;
        // Declared before the request that is built from it, so that it is destroyed after the
        // request.
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        Support::AutoPtr<ETDataRequest> m_request;
        bool m_isOpen = false;
    };

    /// Left rows (key, id 10..) and right rows (key, id 20..), with NULL keys,
    /// a duplicated key on each side and keys on one side only.
    std::vector<Row> LeftRows() { return {{1, 10}, {2, 11}, {2, 12}, {std::nullopt, 13}, {4, 14}}; }
    // Against the left rows, key 2 gives two pairs (11 and 12 with 20) and key 4 gives two more
    // (14 with 22 and 23). Key 3 and the NULL key stay unmatched here, as key 1 and the NULL key
    // do on the left.
    std::vector<Row> RightRows() { return {{2, 20}, {3, 21}, {4, 22}, {4, 23}, {std::nullopt, 24}}; }

    using IdPair = std::pair<quarn_int64, quarn_int64>;

    /// Every row of an open join as (left id, right id), -1 for NULL, sorted.
    std::vector<IdPair> ReadPairs(ETRelationalExpr& io_join)
    {
        // Reads from wherever the join stands, so the caller opens or resets it first. It runs
        // until Move returns false, which leaves the join at its end.
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        std::vector<IdPair> pairs;
        while (io_join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
        {
            quarn_int64 ids[2];
            for (int side = 0; side < 2; ++side)
            {
                // Both operands have a key and an id, so the joined row is key, id, key, id: side
                // 0 reads column 1 and side 1 reads column 3. Operands with another column count
                // would break this.
                io_join.RetrieveData(static_cast<quarn_uint16>(1 + 2 * side), request);
                // All ids in these tests are 10 or more, so -1 cannot be mistaken for a real one.
                ids[side] = request.GetSqlData()->IsNull() ? -1 : BigIntOf(request.GetSqlData());
            }
            pairs.emplace_back(ids[0], ids[1]);
        }
        // The algorithms may give the same rows in different orders. Sorting makes them
        // comparable, so expected lists must be sorted too, with the -1 entries of a side first.
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    // The ways MakeJoin can build a join. The two block kinds use the same classes and differ only
    // in the memory they are given.
    enum class Build
    {
        NESTED_LOOP,
        BLOCK_ONE_PASS,
        BLOCK_ROW_PER_PASS
    };

    const char* NameOf(Build in_build)
    {
        switch (in_build)
        {
            case Build::NESTED_LOOP:
                return "nested loop";
            case Build::BLOCK_ONE_PASS:
                return "nested block, one block";
            default:
                return "nested block, a block per row";
        }
    }

    /// A join of the kind over two list relations on left.c0 = right.c0.
    Support::AutoPtr<ETRelationalExpr> MakeJoin(Build in_build, ETJoinKind in_kind, std::vector<Row> in_left,
                                                std::vector<Row> in_right, const std::atomic<bool>* in_cancel = nullptr)
    {
        // Both operands have two columns, so the joined row has the left key at 0 and the right
        // key at 2. The cancel flag goes only to the block joins; the nested-loop builds ignore
        // it.
        Support::AutoPtr<ETRelationalExpr> left(new ListRelation(2, std::move(in_left)));
        Support::AutoPtr<ETRelationalExpr> right(new ListRelation(2, std::move(in_right)));
        if (Build::NESTED_LOOP == in_build)
        {
            // The condition takes the operands' addresses before they are moved into the join. The
            // moves hand over ownership but leave the objects in place, so the pointers stay good.
            Support::AutoPtr<ETBooleanExpr> condition(new EqualColumns(left.Get(), 0, right.Get(), 0));
            switch (in_kind)
            {
                case ET_JOIN_INNER:
                    return Support::AutoPtr<ETRelationalExpr>(
                        new ETInnerJoin(std::move(left), std::move(right), std::move(condition)));
                case ET_JOIN_LEFT_OUTER:
                    return Support::AutoPtr<ETRelationalExpr>(
                        new ETLeftOuterJoin(std::move(left), std::move(right), std::move(condition)));
                case ET_JOIN_RIGHT_OUTER:
                    return Support::AutoPtr<ETRelationalExpr>(
                        new ETRightOuterJoin(std::move(left), std::move(right), std::move(condition)));
                default:
                    return Support::AutoPtr<ETRelationalExpr>(
                        new ETFullOuterJoin(std::move(left), std::move(right), std::move(condition)));
            }
        }
        // The algorithm also takes the operands' plain pointers, so it has to be built before the
        // join takes ownership of them on the next line.
        Support::AutoPtr<IJoinAlgorithm> algorithm(
            new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), in_kind, in_cancel));
        // Built with an empty condition because the condition needs the address of the join, which
        // does not exist yet. The plain pointer stays usable after the result below takes
        // ownership.
        ETConditionedJoin* join =
            new ETConditionedJoin(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right), std::move(algorithm), in_cancel);
        Support::AutoPtr<ETRelationalExpr> result(join);
        // The condition reads the join's own row: the left key is column 0,
        // the right key column 2.
        join->SetCondition(Support::AutoPtr<ETBooleanExpr>(new EqualColumns(join, 0, join, 2)));
        // A block join needs memory before it can move. The minimum has to be accepted in full,
        // and stopping there gives the build with a block per row.
        const quarn_uint64 minimum = join->GetMinimumMemory();
        EXPECT_EQ(minimum, join->AssignMemory(minimum));
        if (Build::BLOCK_ONE_PASS == in_build)
        {
            // A second grant of 1 << 20 = 1,048,576 bytes, far more than the few short rows need,
            // lets all of them fit in one block.
            join->AssignMemory(1 << 20);
        }
        return result;
    }

    class ETJoinTest : public ::testing::Test
    {
    protected:
        // The test framework makes a new fixture for each test, so the guard is set up before each
        // test body runs and goes after the body's locals are destroyed.
        TypeFactoryGuard m_types;
    };

    // The tests that loop over this list hold every build to the same expected rows, so a new
    // build added here is covered by them at once.
    const Build ALL_BUILDS[] = {Build::NESTED_LOOP, Build::BLOCK_ONE_PASS, Build::BLOCK_ROW_PER_PASS};


// Runs four join kinds through three builds, twice each. An outer join must add its preserved
// side's unmatched rows to the same four matched pairs.
TEST_F(ETJoinTest, EveryJoinKindGivesTheSameRowsByLoopOrByBlocks)
{
    // Key 2 joins left ids 11 and 12 with 20, and key 4 joins left id 14 with 22 and 23, so
    // duplicates on either side multiply the rows.
    const std::vector<IdPair> matched = {{11, 20}, {12, 20}, {14, 22}, {14, 23}};
    // A NULL key matches nothing, not even another NULL.
    const std::vector<IdPair> leftOnly = {{10, -1}, {13, -1}};
    // These are the right rows with key 3 and with the NULL key.
    const std::vector<IdPair> rightOnly = {{-1, 21}, {-1, 24}};
    // Needed because the lists are put together by appending: (10, -1) lands after (14, 23) but
    // sorts before (11, 20), and ReadPairs returns sorted pairs.
    auto sorted = [](std::vector<IdPair> in_pairs) {
        std::sort(in_pairs.begin(), in_pairs.end());
        return in_pairs;
    };
    // Takes its first list by value and so leaves the shared list unchanged for the next case.
    auto with = [&](std::vector<IdPair> in_first, const std::vector<IdPair>& in_more) {
        in_first.insert(in_first.end(), in_more.begin(), in_more.end());
        return in_first;
    };
    struct Case
    {
        ETJoinKind m_kind;
        std::vector<IdPair> m_expected;
    };
    // The expected sizes are 4, 6, 6 and 8 rows: the full outer join has four matches, two left
    // rows alone and two right rows alone.
    const Case cases[] = {
        {ET_JOIN_INNER, matched},
        {ET_JOIN_LEFT_OUTER, with(matched, leftOnly)},
        {ET_JOIN_RIGHT_OUTER, with(matched, rightOnly)},
        {ET_JOIN_FULL_OUTER, with(with(matched, leftOnly), rightOnly)},
    };
    for (const Case& test : cases)
    {
        for (Build build : ALL_BUILDS)
        {
            // Names the build and the kind in any failure below, as every case passes through the
            // same lines.
            SCOPED_TRACE(std::string(NameOf(build)) + ", kind " + std::to_string(test.m_kind));
            Support::AutoPtr<ETRelationalExpr> join = MakeJoin(build, test.m_kind, LeftRows(), RightRows());
            EXPECT_EQ(4, join->GetColumnCount());
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(sorted(test.m_expected), ReadPairs(*join));
            // A second run after a reset sees none of the first run's matches.
            join->Reset();
            EXPECT_EQ(sorted(test.m_expected), ReadPairs(*join));
            join->Close();
        }
    }
}

// An empty side leaves nothing to match, so an inner join gives no rows, and an outer join gives
// rows only if the side it preserves is the one that has them.
TEST_F(ETJoinTest, EmptyOperandsGiveOnlyThePreservedSidesRows)
{
    // Written in sorted order already, so these lists are compared with ReadPairs as they stand.
    // The rows with NULL keys, 13 and 24, are preserved like the others.
    const std::vector<IdPair> allLeft = {{10, -1}, {11, -1}, {12, -1}, {13, -1}, {14, -1}};
    const std::vector<IdPair> allRight = {{-1, 20}, {-1, 21}, {-1, 22}, {-1, 23}, {-1, 24}};
    struct Case
    {
        ETJoinKind m_kind;
        bool m_leftEmpty;
        std::vector<IdPair> m_expected;
    };
    // The flag says which operand is empty, and the other one has its five rows. A left outer join
    // with an empty left side gives nothing although the right has rows.
    const Case cases[] = {
        {ET_JOIN_INNER, true, {}},          {ET_JOIN_INNER, false, {}},
        {ET_JOIN_LEFT_OUTER, true, {}},     {ET_JOIN_LEFT_OUTER, false, allLeft},
        {ET_JOIN_RIGHT_OUTER, true, allRight}, {ET_JOIN_RIGHT_OUTER, false, {}},
        {ET_JOIN_FULL_OUTER, true, allRight},  {ET_JOIN_FULL_OUTER, false, allLeft},
    };
    for (const Case& test : cases)
    {
        for (Build build : ALL_BUILDS)
        {
            SCOPED_TRACE(std::string(NameOf(build)) + ", kind " + std::to_string(test.m_kind) +
                         (test.m_leftEmpty ? ", left empty" : ", right empty"));
            Support::AutoPtr<ETRelationalExpr> join =
                MakeJoin(build, test.m_kind, test.m_leftEmpty ? std::vector<Row>{} : LeftRows(),
                         test.m_leftEmpty ? RightRows() : std::vector<Row>{});
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(test.m_expected, ReadPairs(*join));
            // Running again checks that Reset also works after a run in which one operand gave no
            // row at all.
            join->Reset();
            EXPECT_EQ(test.m_expected, ReadPairs(*join));
            join->Close();
        }
    }
}

TEST_F(ETJoinTest, FullOuterJoinGrowsItsFlagsPastTheRightOperandsEstimate)
{
    // The right operand does not know its row count, and has more rows than
    // the first size of the flags would hold once the estimate is exceeded.
    std::vector<Row> right;
    // Keys run from 1000 to 2499 except in row 1400, which has key 2 and id 20 + 1400 = 1420. The
    // single left row has key 2, so the only match comes late, far into the right operand.
    for (quarn_int64 i = 0; i < 1500; ++i)
    {
        right.push_back({(i == 1400) ? Cell(2) : Cell(1000 + i), 20 + i});
    }
    Support::AutoPtr<ETRelationalExpr> left(new ListRelation(2, {{2, 10}}));
    ListRelation* rightRelation = new ListRelation(2, right);
    // Set through the plain pointer before the join is built, so the join never sees a known row
    // count for this operand.
    rightRelation->m_knowsRowCount = false;
    Support::AutoPtr<ETRelationalExpr> rightOperand(rightRelation);
    Support::AutoPtr<ETBooleanExpr> condition(new EqualColumns(left.Get(), 0, rightRelation, 0));
    ETFullOuterJoin join(std::move(left), std::move(rightOperand), std::move(condition));
    join.Open(ETRelationalExpr::Context());
    const std::vector<IdPair> pairs = ReadPairs(join);
    join.Close();
    // One matched pair and 1499 right rows alone make 1500. The assertion stops the test here if
    // rows were lost or repeated.
    ASSERT_EQ(1500u, pairs.size());
    // The matched right row comes once, paired; every other right row once, alone.
    EXPECT_EQ(1, std::count(pairs.begin(), pairs.end(), IdPair(10, 1420)));
    // If the mark for row 1400 were lost while the flags grew, that row would come out a second
    // time with no left partner.
    EXPECT_EQ(0, std::count(pairs.begin(), pairs.end(), IdPair(-1, 1420)));
    EXPECT_EQ(1499, std::count_if(pairs.begin(), pairs.end(), [](const IdPair& p) { return -1 == p.first; }));
}

TEST_F(ETJoinTest, CrossJoinsPairEveryRowAndCountTheProduct)
{
    // The plain pointers are kept to look at and change the operands after the join owns them.
    // They are good only while the join lives.
    ListRelation* left = new ListRelation(2, {{1, 10}, {2, 11}});
    ListRelation* right = new ListRelation(2, {{3, 20}, {4, 21}, {5, 22}});
    ETCrossJoin cross{Support::AutoPtr<ETRelationalExpr>(left), Support::AutoPtr<ETRelationalExpr>(right)};
    quarn_uint64 count = 0;
    // The product 2 * 3 = 6 is available before the join is opened, as it needs only the operands'
    // own counts.
    ASSERT_TRUE(cross.GetRowCount(count));
    EXPECT_EQ(6u, count);
    cross.Open(ETRelationalExpr::Context());
    // Already in sorted order, and used again below for the block join, which must give the same
    // six pairs.
    const std::vector<IdPair> expected = {{10, 20}, {10, 21}, {10, 22}, {11, 20}, {11, 21}, {11, 22}};
    EXPECT_EQ(expected, ReadPairs(cross));
    cross.Close();
    // The right operand is rewound once per left row.
    EXPECT_EQ(2, right->m_resets);
    // One operand without a count is enough to make the product unknown.
    right->m_knowsRowCount = false;
    EXPECT_FALSE(cross.GetRowCount(count));

    // A conditioned join without a condition is a cross join by blocks.
    Support::AutoPtr<ETRelationalExpr> l(new ListRelation(2, {{1, 10}, {2, 11}}));
    Support::AutoPtr<ETRelationalExpr> r(new ListRelation(2, {{3, 20}, {4, 21}, {5, 22}}));
    Support::AutoPtr<IJoinAlgorithm> algorithm(new NBJoinAlgorithm(nullptr, nullptr, l.Get(), r.Get(), ET_JOIN_INNER, nullptr));
    ETConditionedJoin blocks(Support::AutoPtr<ETBooleanExpr>(), std::move(l), std::move(r), std::move(algorithm), nullptr);
    EXPECT_EQ(2u, blocks.GetChildCount());
    // Without this grant the first move would be refused, as the join would have no room for a
    // single row.
    blocks.AssignMemory(blocks.GetMinimumMemory());
    blocks.Open(ETRelationalExpr::Context());
    EXPECT_EQ(expected, ReadPairs(blocks));
    blocks.Close();
}

TEST_F(ETJoinTest, ABlockJoinStopsOnACancelRequestAndRefusesMemoryTooSmallForARow)
{
    // Declared before the join, which holds only its address, so the flag outlives the join.
    std::atomic<bool> cancel(false);
    Support::AutoPtr<ETRelationalExpr> join =
        MakeJoin(Build::BLOCK_ROW_PER_PASS, ET_JOIN_INNER, LeftRows(), RightRows(), &cancel);
    join->Open(ETRelationalExpr::Context());
    // Key 2 (the second left row) matches in the second block: the first
    // block's pair is finished before the flag is looked at again.
    ASSERT_TRUE(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    // Set between two moves, with the join in the middle of its work: one of the four pairs has
    // been given and three remain.
    cancel = true;
    bool canceled = false;
    try
    {
        // The next move may still return a row from the current block, so the loop goes on until
        // the join either throws or ends. If it simply ends, canceled stays false and the test
        // fails.
        while (join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
        {
        }
    }
    catch (const QRSqlEngineException& e)
    {
        // Caught by its base class and told apart by its message key, so any other engine error
        // leaves the flag false.
        canceled = (quarn_wstring(u"OperationCanceled") == e.GetMessageKeyOrText());
    }
    EXPECT_TRUE(canceled);
    join->Close();

    // No memory at all: not one slave row fits.
    Support::AutoPtr<ETRelationalExpr> left(new ListRelation(2, LeftRows()));
    Support::AutoPtr<ETRelationalExpr> right(new ListRelation(2, RightRows()));
    Support::AutoPtr<IJoinAlgorithm> algorithm(
        new NBJoinAlgorithm(nullptr, nullptr, left.Get(), right.Get(), ET_JOIN_INNER, nullptr));
    ETConditionedJoin starved(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right), std::move(algorithm), nullptr);
    // Opening works without memory. The refusal comes with the first move, when a block has to be
    // filled.
    starved.Open(ETRelationalExpr::Context());
    EXPECT_EQ("LoadSlaveUnit", QuarnETreeTest::RefusedOperation([&] { starved.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)); }));
    starved.Close();
}

TEST_F(ETJoinTest, ABlockJoinGivesBackWhatASingleBlockDoesNotUse)
{
    // Adds up the bytes handed back and grants nothing when asked, so the join has to manage with
    // the memory MakeJoin assigned.
    class CountingAgent : public MemManagerAgent
    {
    public:
        void RecycleMemory(quarn_uint64 in_bytes) override { m_recycled += in_bytes; }
        quarn_uint64 Require(quarn_uint64) override { return 0; }
        quarn_uint64 m_recycled = 0;
    };
    // Declared before the join because the join keeps its address and still gives memory back in
    // Close.
    CountingAgent agent;
    Support::AutoPtr<ETRelationalExpr> join = MakeJoin(Build::BLOCK_ONE_PASS, ET_JOIN_INNER, LeftRows(), RightRows());
    // This cast holds because MakeJoin returns an ETConditionedJoin for both block builds. It
    // would be wrong for NESTED_LOOP.
    ETConditionedJoin* conditioned = static_cast<ETConditionedJoin*>(join.Get());
    conditioned->SetMemManagerAgent(&agent);
    // Taken before the join opens, while it still holds everything it was assigned. Later the
    // figure would be smaller.
    const quarn_uint64 held = static_cast<NBJoinAlgorithm*>(conditioned->GetAlgorithm())->GetHeldMemory();
    join->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
    // The five left rows took a small part of the megabyte offered.
    EXPECT_GT(agent.m_recycled, 1000000u);
    join->Close();
    // The amount returned early and the rest returned by Close must add up to exactly what was
    // held: less would be a leak in the accounting, more would mean bytes counted twice.
    EXPECT_EQ(held, agent.m_recycled);
}

TEST_F(ETJoinTest, JoinNodesSplitTheirColumnsAndRefuseMissingParts)
{
    auto makeRight = [] { return Support::AutoPtr<ETRelationalExpr>(new ListRelation(2, RightRows())); };
    // Three columns against the right's two, so a mix-up of the sides shows in the column numbers.
    auto makeLeft = [] { return Support::AutoPtr<ETRelationalExpr>(new ListRelation(3, {})); };
    // The four conditioned kinds refuse a missing condition. The cross join takes none and refuses
    // a missing operand instead.
    EXPECT_THROW(ETInnerJoin(makeLeft(), makeRight(), Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
    EXPECT_THROW(ETLeftOuterJoin(makeLeft(), makeRight(), Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
    EXPECT_THROW(ETRightOuterJoin(makeLeft(), makeRight(), Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
    EXPECT_THROW(ETFullOuterJoin(makeLeft(), makeRight(), Support::AutoPtr<ETBooleanExpr>()), QRInvalidArgumentException);
    EXPECT_THROW(ETCrossJoin(makeLeft(), Support::AutoPtr<ETRelationalExpr>()), QRInvalidArgumentException);

    // A right outer join keeps the query's column order: the left input's
    // three columns first, though it stores the right input first.
    Support::AutoPtr<ETRelationalExpr> left = makeLeft();
    // Kept because the AutoPtr is emptied by the move below, while the checks still need to
    // recognise this operand.
    ETRelationalExpr* leftInput = left.Get();
    Support::AutoPtr<ETRelationalExpr> right = makeRight();
    Support::AutoPtr<ETBooleanExpr> condition(new EqualColumns(leftInput, 0, right.Get(), 0));
    ETRightOuterJoin rightOuter(std::move(left), std::move(right), std::move(condition));
    EXPECT_EQ(5, rightOuter.GetColumnCount());
    // Column 2 is the last of the left input's three; the right input's columns follow at 3 and 4.
    // Comparing addresses shows that the very same column object is passed on.
    EXPECT_EQ(leftInput->GetColumn(2), rightOuter.GetColumn(2));
    EXPECT_EQ(ET_NT_TABLE, rightOuter.GetChild(1)->GetNodeType());
    // Child 1 is the left input, the reverse of the column order, so code that walks the children
    // must not take child 0 for the left side.
    EXPECT_EQ(static_cast<ETNode*>(leftInput), rightOuter.GetChild(1));
    // With five columns the last valid index is 4, so 5 tests the first one past the end.
    EXPECT_THROW(rightOuter.GetDataNeeded(5), QRInvalidArgumentException);

    Support::AutoPtr<ETRelationalExpr> l = makeLeft();
    Support::AutoPtr<ETRelationalExpr> r = makeRight();
    Support::AutoPtr<IJoinAlgorithm> algorithm(new NBJoinAlgorithm(nullptr, nullptr, l.Get(), r.Get(), ET_JOIN_INNER, nullptr));
    ETConditionedJoin conditioned(Support::AutoPtr<ETBooleanExpr>(), std::move(l), std::move(r), std::move(algorithm), nullptr);
    // A size of 0 says that this join has no bookmarks, and asking for one is refused rather than
    // ignored.
    EXPECT_EQ(0, conditioned.GetBookmarkSize());
    EXPECT_EQ("GetBookmark", QuarnETreeTest::RefusedOperation([&] { conditioned.GetBookmark(nullptr); }));
    EXPECT_THROW(conditioned.GetChild(2), QRInvalidArgumentException);
    // No unit pair is current before the first move.
    Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
    ETDataRequest request(type.Get(), false);
    EXPECT_THROW(conditioned.RetrieveData(0, request), QRInvalidArgumentException);
}

TEST_F(ETJoinTest, MemoryBlocksKeepCellsThroughPiecesUpdatesAndSaving)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_VARBINARY));
    ETDataRequest request(type.Get(), false);
    Support::SqlData* value = request.GetSqlData();

    MemBlock block(2, 16);
    const char ten[] = "0123456789";
    const quarn_int64 eight = 0x0102030405060708;
    // Cells are written row by row, so these four writes fill two rows of two columns. Reads name
    // the column first and then the row: (0, 0) is the ten characters, (1, 0) the number, (0, 1)
    // and (1, 1) are NULL.
    block.WriteData(ten, 10);
    block.WriteData(&eight, 8);
    block.WriteData(nullptr, MemBlock::NULL_CELL);
    // The other way to write a NULL. The cast gives the null pointer the type of the overload
    // meant.
    block.WriteData(static_cast<const Support::SqlData*>(nullptr));
    EXPECT_EQ(2u, block.GetNumRows());

    // A 10-byte cell read 4 bytes at a time.
    const std::pair<quarn_uint32, bool> pieces[] = {{4, true}, {4, true}, {2, false}};
    quarn_uint32 offset = 0;
    for (const auto& piece : pieces)
    {
        EXPECT_EQ(piece.second, block.RetrieveData(0, 0, value, offset, 4));
        EXPECT_EQ(piece.first, value->GetLength());
        EXPECT_EQ(0, std::memcmp(ten + offset, value->GetBuffer(), piece.first));
        offset += piece.first;
    }
    // A limit of -1 asks for the whole cell. A NULL cell has nothing further to fetch, so the
    // answer is false.
    EXPECT_FALSE(block.RetrieveData(0, 1, value, 0, -1));
    EXPECT_TRUE(value->IsNull());

    // An 8-byte update changes that cell only.
    const quarn_uint64 size = block.GetSize();
    const quarn_int64 other = 42;
    block.UpdateColumn(&other, 8, 1, 0);
    EXPECT_EQ(size, block.GetSize());
    block.RetrieveData(1, 0, value, 0, -1);
    EXPECT_EQ(0, std::memcmp(&other, value->GetBuffer(), 8));
    // Reads the neighbour in the same row to show that its ten bytes kept their length.
    block.RetrieveData(0, 0, value, 0, -1);
    EXPECT_EQ(10u, value->GetLength());

    // Saved and loaded into another block of the same shape, NULLs included.
    std::vector<quarn_uint8> saved(static_cast<size_t>(block.GetSize()));
    EXPECT_EQ(saved.size(), block.Save(saved.data()));
    MemBlock copy(2, 16);
    copy.Load(saved.data(), saved.size());
    EXPECT_EQ(2u, copy.GetNumRows());
    copy.RetrieveData(1, 0, value, 0, -1);
    EXPECT_EQ(0, std::memcmp(&other, value->GetBuffer(), 8));
    EXPECT_FALSE(copy.RetrieveData(0, 1, value, 0, -1));
    EXPECT_TRUE(value->IsNull());
    // One byte less than was saved must be refused, not loaded as a shorter block.
    EXPECT_EQ("Load", QuarnETreeTest::RefusedOperation([&] { copy.Load(saved.data(), saved.size() - 1); }));

    // The room check follows the memory given to the block.
    MemBlock room(1, 8);
    // A new block has no memory, so not even one row fits. After the required amount is added
    // there is room for one row, and once that row is written the block is full again.
    EXPECT_FALSE(room.CanAppendRow(false));
    room.AddAllocatedMemory(room.GetRequiredMemory());
    EXPECT_TRUE(room.CanAppendRow(false));
    room.WriteData(&eight, 8);
    EXPECT_FALSE(room.CanAppendRow(false));

    // Counts cells without keeping them. With three columns the row count is refused after one
    // write, in the middle of a row, and is 1 after the third. Reading a cell back is refused.
    DummyMemBlock dummy(3);
    dummy.WriteData(nullptr, 0);
    EXPECT_EQ("GetNumRows", QuarnETreeTest::RefusedOperation([&] { dummy.GetNumRows(); }));
    dummy.WriteData(nullptr, 0);
    dummy.WriteData(nullptr, 0);
    EXPECT_EQ(1u, dummy.GetNumRows());
    EXPECT_EQ("RetrieveData", QuarnETreeTest::RefusedOperation([&] { dummy.RetrieveData(0, 0, value, 0, -1); }));
}

TEST_F(ETJoinTest, AddedColumnsFollowTheInputsAndAJoinedUnitWrapperReadsItsUnit)
{
    // Makes as many BIGINT columns as asked, all with the same name. A count of 0 gives an empty
    // set, which the case without added values uses.
    auto bigintColumns = [](quarn_uint16 in_count) {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 c = 0; c < in_count; ++c)
        {
            Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(u"key");
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)), std::move(metadata))));
        }
        return columns;
    };
    // Both added-column relations below borrow this by address, so it is declared before them.
    // They use it in turn: the first is closed before the second opens.
    ListRelation input(2, {{1, 10}, {2, 11}});
    ETValueList keys;
    keys.AppendNode(FixedValue::BigInt(7));
    int tag = 0;
    ETAddColRelation added(&input, &keys, bigintColumns(1), &tag);
    EXPECT_EQ(3, added.GetColumnCount());
    EXPECT_EQ(&tag, added.GetTag());
    EXPECT_EQ(ET_NT_TABLE, added.GetNodeType());
    DSI::IColumns* columns = added.GetColumns();
    EXPECT_EQ(3, columns->GetColumnCount());
    // A second call must give the same object, so a pointer a caller keeps stays good.
    EXPECT_EQ(columns, added.GetColumns());
    // An added column is needed even when nothing reads the input's columns.
    EXPECT_TRUE(added.GetDataNeeded(2));
    EXPECT_THROW(added.GetChild(2), QRInvalidArgumentException);
    EXPECT_EQ("AcceptVisitor", QuarnETreeTest::RefusedOperation([&] { added.AcceptVisitor(nullptr); }));
    added.Open(ETRelationalExpr::Context());
    EXPECT_TRUE(added.IsOpen());
    // Column 1 is the input's own id column passed through. Column 2, read after the reset, is the
    // added value, given once for each of the two input rows.
    EXPECT_EQ((std::vector<quarn_int64>{10, 11}), ReadColumn(added, 1));
    added.Reset();
    EXPECT_EQ((std::vector<quarn_int64>{7, 7}), ReadColumn(added, 2));
    added.Close();

    // With no added values it is its input.
    ETValueList none;
    ETAddColRelation plain(&input, &none, bigintColumns(0), nullptr);
    EXPECT_EQ(2, plain.GetColumnCount());
    plain.Open(ETRelationalExpr::Context());
    EXPECT_EQ((std::vector<quarn_int64>{1, 2}), ReadColumn(plain, 0));
    plain.Close();

    // A wrapper reads the current row of whichever unit was set last.
    ListRelation first(2, {{1, 10}});
    ListRelation second(2, {{2, 20}});
    InMemJoinUnit unitOne(&first);
    InMemJoinUnit unitTwo(&second);
    // The order in each round matters: the unit needs memory before it takes a row, and the
    // relation must stand on a row before AppendRow can read it. The unit then has to be moved to
    // that row itself.
    for (const auto& pair : {std::make_pair(&unitOne, &first), std::make_pair(&unitTwo, &second)})
    {
        pair.first->GiveMemory(pair.first->GetMinimumMemory());
        pair.second->Open(ETRelationalExpr::Context());
        ASSERT_TRUE(pair.second->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
        pair.first->AppendRow(pair.second);
        ASSERT_TRUE(pair.first->MoveToNextRow());
    }
    // Takes its columns from the relation, so the column count is known before any unit is set.
    // Reading data without a unit is a logic error.
    ETJoinedUnitWrapper wrapper(&first);
    EXPECT_EQ(2, wrapper.GetColumnCount());
    Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
    ETDataRequest request(type.Get(), false);
    EXPECT_THROW(wrapper.RetrieveData(1, request), QRLogicErrorException);
    wrapper.SetJoinUnit(&unitOne);
    wrapper.RetrieveData(1, request);
    EXPECT_EQ(10, BigIntOf(request.GetSqlData()));
    wrapper.SetJoinUnit(&unitTwo);
    wrapper.RetrieveData(1, request);
    EXPECT_EQ(20, BigIntOf(request.GetSqlData()));
    // The wrapper has no position of its own. Whoever sets the unit moves it, so moving or
    // bookmarking through the wrapper is refused.
    EXPECT_EQ("DoMove", QuarnETreeTest::RefusedOperation([&] { wrapper.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)); }));
    EXPECT_EQ("GetBookmarkSize", QuarnETreeTest::RefusedOperation([&] { wrapper.GetBookmarkSize(); }));
}

TEST_F(ETJoinTest, AJoinsBookmarkIsItsOperandsBookmarksAndItsRightOperandGoesFirst)
{
    /// A relation with bookmarks of a given size, filled with one byte, that
    /// notes where it was sent and when it goes.
    class Marked : public ListRelation
    {
    public:
        Marked(quarn_uint16 in_size, quarn_uint8 in_byte, std::vector<int>* io_log) :
            ListRelation(1, {{1}}), m_size(in_size), m_byte(in_byte), m_log(io_log)
        {
        }
        // Destruction logs 1 or 2, and GotoBookmark logs 100 plus the first byte it was given, so
        // the two kinds of entry cannot be confused in one log.
        ~Marked() override { m_log->push_back(m_byte); }
        quarn_uint16 GetBookmarkSize() const override { return m_size; }
        void GetBookmark(quarn_uint8* out_bookmark) override { std::memset(out_bookmark, m_byte, m_size); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_log->push_back(100 + in_bookmark[0]); }
        quarn_uint16 m_size;
        quarn_uint8 m_byte;
        std::vector<int>* m_log;
    };
    // Must outlive both joins, as the operands write to it while they are destroyed. The inner
    // braces end the first join early so that its entries can be checked.
    std::vector<int> log;
    {
        Marked* left = new Marked(8, 1, &log);
        Marked* right = new Marked(12, 2, &log);
        ETCrossJoin join{Support::AutoPtr<ETRelationalExpr>(left), Support::AutoPtr<ETRelationalExpr>(right)};
        // 8 bytes from the left and 12 from the right, stored in that order. Going back hands each
        // operand its own part: 101 shows that the left was sent bytes beginning with 1, and 102
        // the right with 2.
        ASSERT_EQ(20, join.GetBookmarkSize());
        std::vector<quarn_uint8> bookmark(20, 0);
        join.GetBookmark(bookmark.data());
        EXPECT_EQ(std::vector<quarn_uint8>(8, 1), std::vector<quarn_uint8>(bookmark.begin(), bookmark.begin() + 8));
        EXPECT_EQ(std::vector<quarn_uint8>(12, 2), std::vector<quarn_uint8>(bookmark.begin() + 8, bookmark.end()));
        join.GotoBookmark(bookmark.data());
        EXPECT_EQ((std::vector<int>{101, 102}), log);
        // The sizes are read once.
        right->m_size = 0;
        EXPECT_EQ(20, join.GetBookmarkSize());
        // Drops the bookmark entries, leaving only what the destructors add at the closing brace.
        log.clear();
    }
    EXPECT_EQ((std::vector<int>{2, 1}), log);

    Marked* left = new Marked(8, 1, &log);
    ETCrossJoin without{Support::AutoPtr<ETRelationalExpr>(left),
                        Support::AutoPtr<ETRelationalExpr>(new Marked(0, 2, &log))};
    // The left operand has bookmarks of 8 bytes, but a right operand without them leaves the whole
    // join without any.
    EXPECT_EQ(0, without.GetBookmarkSize());
}

TEST_F(ETJoinTest, RowsAreHashedByTheirKeyColumnsIntoBuckets)
{
    // Rows of (c0, c1) with their stored hash in a third block column.
    ListRelation relation(2, {});
    MemBlock block(3, 24);
    const quarn_int64 rows[][3] = {{5, 7, 99}, {5, 8, 100}, {6, 7, 101}};
    for (const auto& row : rows)
    {
        for (quarn_int64 cell : row)
        {
            block.WriteData(&cell, 8);
        }
    }
    const std::vector<quarn_int16> dataNeeded = {0, 1, 2};
    IndexRowView view(&block, relation.GetColumns(), &dataNeeded, 3);
    // The second argument picks the row: row 1 is (5, 8, 100), so column 1 reads 8.
    view.SetRowNum(0, 1);
    quarn_uint32 length = 0;
    const void* bytes = view.GetColumn(length, 1);
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(8u, length);
    EXPECT_EQ(8, *static_cast<const quarn_int64*>(bytes));
    // The hash set last is read while the view does not read its info column.
    view.SetHashValue(5);
    EXPECT_EQ(5u, view.ReadInfoColumn());
    // From here the info column is read from the block, where row 1 holds 100. The 5 set above no
    // longer counts.
    view.SetReadFromInfoColumn(true);
    EXPECT_EQ(100u, view.ReadInfoColumn());
    const quarn_int64 replaced = 42;
    // Overwrites the stored value in the block for the current row, so row 1 now holds 42 in place
    // of 100.
    view.UpdateInfoColumn(&replaced, 8);
    EXPECT_EQ(42u, view.ReadInfoColumn());

    // Keyed on c0 only: rows 0 and 1 share their key, and so their hash.
    const std::vector<quarn_uint16> keys = {0};
    HashRowView hashView(&view, &keys);
    EXPECT_EQ(std::vector<quarn_uint16>{0}, hashView.GetHashColumns());
    // The fixed seed makes the hashers' random choices the same in every run, so the inequality
    // checks below cannot fail by chance now and then.
    std::mt19937 engine(5489);
    // Sixteen buckets need four bits, as 16 = 2^4, and with a shift of 0 these are the lowest four
    // bits of the hash, hash & 15. The last argument makes the hasher compute the hash instead of
    // reading it from the view.
    RowHasher hasher(16, 0, &engine, true);
    EXPECT_EQ(4, hasher.GetNumBits());
    quarn_uint64 hashes[3] = {};
    quarn_uint32 buckets[3] = {};
    for (quarn_uint32 row = 0; row < 3; ++row)
    {
        view.SetRowNum(0, row);
        buckets[row] = hasher.Hash(hashView, &hashes[row]);
        EXPECT_EQ(static_cast<quarn_uint32>(hashes[row] & 15), buckets[row]);
        // The hash is now the view's, not the stored one.
        EXPECT_FALSE(view.IsReadFromInfoColumn());
        EXPECT_EQ(hashes[row], view.ReadInfoColumn());
    }
    // Rows 0 and 1 differ in c1 (7 and 8), which must not count. Row 2 has the same c1 as row 0
    // and differs only in the key.
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_NE(hashes[0], hashes[2]);

    // Shifted by 60 the bucket is the top four bits.
    RowHasher top(16, 60, &engine, true);
    quarn_uint64 hash = 0;
    // The XOR is 0 only if the two values are equal, so this compares the bucket with the hash
    // shifted right by 60, which leaves 64 - 60 = 4 bits.
    EXPECT_EQ(static_cast<quarn_uint32>(0), top.Hash(hashView, &hash) ^ static_cast<quarn_uint32>(hash >> 60));

    // Without computing, the view's hash decides; one bucket takes every row.
    RowHasher reading(1, 0, &engine, false);
    EXPECT_EQ(1, reading.GetNumBits());
    hashView.WriteHashValue(0xABCDEF);
    quarn_uint64 read = 0;
    // The lowest bit of 0xABCDEF is 1, yet the row goes to bucket 0: a single bucket is reported
    // as using one bit, but that bit does not choose the bucket.
    EXPECT_EQ(0u, reading.Hash(hashView, &read));
    EXPECT_EQ(0xABCDEFu, read);
    RowHasher readingSixteen(16, 4, &engine, false);
    // 0xABCDEF shifted right by 4 is 0xABCDE, and its lowest four bits are 0xE. The null pointer
    // shows that a caller who wants only the bucket may leave out the hash.
    EXPECT_EQ(0xEu, readingSixteen.Hash(hashView, nullptr));

    // Two key columns: a HashRowView numbers them from 0.
    const std::vector<quarn_uint16> twoKeys = {1, 0};
    HashRowView both(&view, &twoKeys);
    // The view's columns are listed as 1, 0, but the hash columns come back as 0, 1: these are
    // positions in the key list, where position 0 stands for c1 and position 1 for c0.
    EXPECT_EQ((std::vector<quarn_uint16>{0, 1}), both.GetHashColumns());
    view.SetRowNum(0, 0);
    both.GetColumn(length, 0);
    RowHasher pairHasher(8, 0, &engine, true);
    quarn_uint64 first = 0;
    quarn_uint64 second = 0;
    pairHasher.Hash(both, &first);
    // Row 2 is (6, 7) and row 0 is (5, 7). The first key column, c1, is 7 in both, so the hashes
    // differ only if the second key column is hashed as well.
    view.SetRowNum(0, 2);
    pairHasher.Hash(both, &second);
    EXPECT_NE(first, second);
}
}
}
