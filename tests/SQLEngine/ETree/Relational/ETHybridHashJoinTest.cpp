// The hybrid hash join under a conditioned join: every join kind gives the
// nested-block join's rows with the slave held in memory, split once and
// split twice, text longer than its column or a record included; the whole inputs are split first with the preserved side of a
// one-sided outer join streamed, the smaller input (or else the inner
// operand) built first; one-sided bucket pairs are kept only for a
// preserved side; a skewed key goes to the fallback; after the first reset
// later passes replay the kept partitions without reading the inputs; and the
// join gives back on Close all the memory it took.
#include "PartitionedJoinTestSupport.h"
#include "../ETreeTestSupport.h"
#include "../../AETree/AETreeTestSupport.h"

#include <cstdio>
#include <cstring>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIException.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
namespace
{
    /// Grants what it is asked for and counts what comes back.
    class CountingAgent : public MemManagerAgent
    {
    public:
        void RecycleMemory(quarn_uint64 in_bytes) override
        {
            m_recycled += in_bytes;
            ++m_recycles;
        }
        quarn_uint64 Require(quarn_uint64 in_bytes) override
        {
            m_required += in_bytes;
            return in_bytes;
        }

        quarn_uint64 m_recycled = 0;
        quarn_uint64 m_required = 0;
        int m_recycles = 0;
    };

    /// The hash join that notes which side each pair streams.
    class RecordingHashJoin : public HybridHashJoinAlgorithm
    {
    public:
        using HybridHashJoinAlgorithm::HybridHashJoinAlgorithm;

        /// IsSwapped of each pair, in order: true when the left side streams.
        std::vector<bool> m_leftStreamed;

    protected:
        bool LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master) override
        {
            const bool loaded = HybridHashJoinAlgorithm::LoadMasterSlave(out_slave, out_master);
            if (loaded)
            {
                m_leftStreamed.push_back(IsSwapped());
            }
            return loaded;
        }
    };

    /// Rows that do not tell their count, as a table of the node does not.
    class UncountedRelation : public BytesRelation
    {
    public:
        using BytesRelation::BytesRelation;
        bool GetRowCount(quarn_uint64&) override { return false; }
    };

    /// Rows of a BIGINT key and four text payloads of 19 characters.
    const std::vector<quarn_int16> WIDE_TYPES = {SQL_BIGINT, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR};

    /// Rows of a BIGINT key and twelve payloads: about 25 to a block.
    const std::vector<quarn_int16> WIDER_TYPES = [] {
        std::vector<quarn_int16> types(13, SQL_VARCHAR);
        types[0] = SQL_BIGINT;
        return types;
    }();

    std::vector<ByteRow> WideRows(const std::vector<Bytes>& in_keys, const char* in_tag, int in_payloads = 4)
    {
        std::vector<ByteRow> rows;
        for (size_t i = 0; i < in_keys.size(); ++i)
        {
            ByteRow row{in_keys[i]};
            for (int c = 1; c <= in_payloads; ++c)
            {
                char text[24];
                std::snprintf(text, sizeof(text), "%s%02d-%05u-payload", in_tag, c, static_cast<unsigned>(i));
                row.push_back(std::string(text));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    /// The key and first payload of each side of every row of a join of
    /// the rows given on BIGINT key 0, NULL for a side without a row,
    /// sorted: the plain nested loops of the join kind.
    std::vector<std::string> BriefRowsOf(quarn_uint32 in_kind, const std::vector<ByteRow>& in_left,
                                         const std::vector<ByteRow>& in_right)
    {
        auto text = [](const ByteRow* in_row) {
            if (nullptr == in_row)
            {
                return std::string("NULL|NULL");
            }
            const Bytes& key = (*in_row)[0];
            std::string keyText = "NULL";
            if (key)
            {
                quarn_int64 value = 0;
                std::memcpy(&value, key->data(), sizeof(value));
                keyText = std::to_string(value);
            }
            return keyText + "|" + *(*in_row)[1];
        };
        std::vector<std::string> rows;
        std::vector<bool> rightMatched(in_right.size(), false);
        for (const ByteRow& left : in_left)
        {
            bool matched = false;
            for (size_t r = 0; r < in_right.size(); ++r)
            {
                if (left[0] && in_right[r][0] && (*left[0] == *in_right[r][0]))
                {
                    rows.push_back(text(&left) + "|" + text(&in_right[r]));
                    matched = true;
                    rightMatched[r] = true;
                }
            }
            if (!matched && ((ET_JOIN_LEFT_OUTER == in_kind) || (ET_JOIN_FULL_OUTER == in_kind)))
            {
                rows.push_back(text(&left) + "|" + text(nullptr));
            }
        }
        for (size_t r = 0; r < in_right.size(); ++r)
        {
            if (!rightMatched[r] && ((ET_JOIN_RIGHT_OUTER == in_kind) || (ET_JOIN_FULL_OUTER == in_kind)))
            {
                rows.push_back(text(nullptr) + "|" + text(&in_right[r]));
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    /// Row i has key (i * in_step) % in_range; every in_nullEvery-th key is NULL.
    std::vector<Bytes> KeysOf(size_t in_rows, quarn_int64 in_step, quarn_int64 in_range, size_t in_nullEvery)
    {
        std::vector<Bytes> keys;
        for (size_t i = 0; i < in_rows; ++i)
        {
            if (0 == (i + 1) % in_nullEvery)
            {
                keys.push_back(Bytes());
            }
            else
            {
                keys.push_back(BigIntBytes(static_cast<quarn_int64>(i) * in_step % in_range));
            }
        }
        return keys;
    }

    /// Every whole row of a join of the rows given on key 0, a side without
    /// a row all NULL, sorted: the plain nested loops of the join kind.
    std::vector<TextRow> PlainRowsOf(quarn_uint32 in_kind, const std::vector<ByteRow>& in_left,
                                     const std::vector<ByteRow>& in_right)
    {
        auto joined = [](const ByteRow* in_first, const ByteRow* in_second, size_t in_columns) {
            TextRow row;
            for (const ByteRow* side : {in_first, in_second})
            {
                for (size_t c = 0; c < in_columns; ++c)
                {
                    row.push_back((nullptr == side) ? std::string("NULL") : CellText((*side)[c]));
                }
            }
            return row;
        };
        const size_t columns = in_left.empty() ? in_right.front().size() : in_left.front().size();
        std::vector<TextRow> rows;
        std::vector<bool> rightMatched(in_right.size(), false);
        for (const ByteRow& left : in_left)
        {
            bool matched = false;
            for (size_t r = 0; r < in_right.size(); ++r)
            {
                if (left[0] && in_right[r][0] && (*left[0] == *in_right[r][0]))
                {
                    rows.push_back(joined(&left, &in_right[r], columns));
                    matched = rightMatched[r] = true;
                }
            }
            if (!matched && ((ET_JOIN_LEFT_OUTER == in_kind) || (ET_JOIN_FULL_OUTER == in_kind)))
            {
                rows.push_back(joined(&left, nullptr, columns));
            }
        }
        for (size_t r = 0; r < in_right.size(); ++r)
        {
            if (!rightMatched[r] && ((ET_JOIN_RIGHT_OUTER == in_kind) || (ET_JOIN_FULL_OUTER == in_kind)))
            {
                rows.push_back(joined(nullptr, &in_right[r], columns));
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    class ETHybridHashJoinTest : public ::testing::Test
    {
    protected:
        ETHybridHashJoinTest() :
            m_bigint(TypeFactoryGuard::NewType(SQL_BIGINT)), m_varchar(TypeFactoryGuard::NewType(SQL_VARCHAR))
        {
            m_varchar->SetLengthOrIntervalPrecision(20);
        }

        /// A conditioned join of the two row sets by the hash join on column
        /// 0, given the blocks asked for (all memory when 0); the inputs are
        /// the node's operands.
        Support::AutoPtr<ETConditionedJoin> HashJoin(quarn_uint32 in_kind, const std::vector<quarn_int16>& in_types,
                                                    const std::vector<ByteRow>& in_left,
                                                    const std::vector<ByteRow>& in_right, quarn_uint64 in_blocks,
                                                    const std::atomic<bool>* in_cancel = nullptr)
        {
            auto relation = [this, &in_types](const std::vector<ByteRow>& in_rows) {
                return m_countsUnknown ? new UncountedRelation(in_types, in_rows) : new BytesRelation(in_types, in_rows);
            };
            Support::AutoPtr<ETRelationalExpr> leftOperand(m_left = relation(in_left));
            Support::AutoPtr<ETRelationalExpr> rightOperand(m_right = relation(in_right));
            Support::AutoPtr<ETValueList> leftKeys(new ETValueList());
            Support::AutoPtr<ETValueList> rightKeys(new ETValueList());
            leftKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(m_left, 0, false)));
            rightKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(m_right, 0, false)));
            std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> types;
            std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> columns;
            types.emplace_back(m_left->GetColumn(0)->GetMetadata()->Clone());
            columns.emplace_back(m_left->GetColumn(0)->GetColumnMetadata()->Clone());
            columns.back()->m_collation = DSI::DSIBinaryCollation::GetInstance();
            m_algorithm = new RecordingHashJoin(nullptr, m_left, m_right, std::move(leftKeys), std::move(rightKeys),
                                                in_kind, std::move(types), std::move(columns), nullptr, &m_context,
                                                NoCustomFunctors(), in_cancel);
            m_algorithm->SetMemManagerAgent(&m_agent);
            m_blockSize = m_algorithm->GetProperty().memoryBlockSize;
            // The long-data caches' share comes first, the blocks on top of it.
            m_reservation = m_algorithm->GetMinimumMemory() - HybridHashJoinAlgorithm::MIN_TOTAL_BLOCKS * m_blockSize;
            m_granted = (0 == in_blocks) ? (quarn_uint64(64) << 20) : m_reservation + in_blocks * m_blockSize;
            EXPECT_EQ(m_granted, m_algorithm->AssignMemory(m_granted)) << "the join takes every byte offered";
            return Support::MakeAutoPtr<ETConditionedJoin>(
                Support::AutoPtr<ETBooleanExpr>(), std::move(leftOperand), std::move(rightOperand),
                Support::AutoPtr<IJoinAlgorithm>(m_algorithm), nullptr);
        }

        /// The nested-block join's rows of the same inputs.
        std::vector<TextRow> Expected(quarn_uint32 in_kind, const std::vector<quarn_int16>& in_types,
                                      const std::vector<ByteRow>& in_left, const std::vector<ByteRow>& in_right)
        {
            Support::SharedPtr<PartitionFile> file = NewPartitionFile();
            JoinSide left(in_types, in_left, file);
            JoinSide right(in_types, in_right, file);
            return NestedBlockRows(in_kind, left, right, Types(in_types.size()));
        }

        /// The types of both sides' columns of rows of a key and payloads.
        std::vector<Support::SqlTypeMetadata*> Types(size_t in_columns)
        {
            std::vector<Support::SqlTypeMetadata*> types;
            for (int side = 0; side < 2; ++side)
            {
                types.push_back(m_bigint.Get());
                for (size_t c = 1; c < in_columns; ++c)
                {
                    types.push_back(m_varchar.Get());
                }
            }
            return types;
        }

        /// Every row from an open join, sorted, and the join left open.
        std::vector<TextRow> Pass(ETConditionedJoin& io_join, size_t in_columns)
        {
            std::vector<TextRow> rows;
            const std::vector<Support::SqlTypeMetadata*> types = Types(in_columns);
            while (io_join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
            {
                rows.push_back(JoinedRow(io_join, types));
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        /// The key and first payload of each side of every row from an open
        /// join, sorted, and the join left open.
        std::vector<std::string> BriefPass(ETConditionedJoin& io_join, quarn_uint16 in_columns)
        {
            std::vector<std::string> rows;
            while (io_join.Move(MoveOf(DSI::DSI_DIR_NEXT, 1)))
            {
                std::string row;
                for (const quarn_uint16 c : {quarn_uint16(0), quarn_uint16(1), in_columns,
                                             static_cast<quarn_uint16>(in_columns + 1)})
                {
                    Support::SqlTypeMetadata* type = (0 == c % in_columns) ? m_bigint.Get() : m_varchar.Get();
                    const Bytes cell = ReadWhole(io_join, c, type);
                    std::string value = "NULL";
                    if (cell && (type == m_bigint.Get()))
                    {
                        quarn_int64 number = 0;
                        std::memcpy(&number, cell->data(), sizeof(number));
                        value = std::to_string(number);
                    }
                    else if (cell)
                    {
                        value = *cell;
                    }
                    row += (row.empty() ? "" : "|") + value;
                }
                rows.push_back(row);
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        }

        TypeFactoryGuard m_types;
        Support::AutoPtr<Support::SqlTypeMetadata> m_bigint;
        Support::AutoPtr<Support::SqlTypeMetadata> m_varchar;
        QuarnAETreeTest::FakeContext m_context;
        CountingAgent m_agent;
        BytesRelation* m_left = nullptr;
        BytesRelation* m_right = nullptr;
        RecordingHashJoin* m_algorithm = nullptr;
        /// Whether the inputs HashJoin makes hide their row counts.
        bool m_countsUnknown = false;
        quarn_uint32 m_blockSize = 0;
        quarn_uint64 m_reservation = 0;
        quarn_uint64 m_granted = 0;
    };

    const quarn_uint32 ALL_KINDS[] = {ET_JOIN_INNER, ET_JOIN_LEFT_OUTER, ET_JOIN_RIGHT_OUTER, ET_JOIN_FULL_OUTER};

    TEST_F(ETHybridHashJoinTest, EveryJoinKindGivesTheNestedBlockJoinsRowsInMemorySplitOnceAndSplitTwice)
    {
        // About 60 rows to a block: 3,000 left rows are some 50 blocks.
        // NULL keys on both sides, duplicate keys, keys on one side only.
        const std::vector<ByteRow> left = WideRows(KeysOf(3000, 7, 2500, 13), "l");
        const std::vector<ByteRow> right = WideRows(KeysOf(2700, 11, 3300, 17), "r");
        struct Budget
        {
            const char* m_name;
            quarn_uint64 m_blocks;
            quarn_uint32 m_levels;
            bool m_spills;
        } budgets[] = {{"the slave side in memory", 0, 1, false},
                       {"24 blocks: one split", 24, 1, true},
                       {"12 blocks: two splits", 12, 2, true}};
        for (quarn_uint32 kind : ALL_KINDS)
        {
            const std::vector<TextRow> expected = Expected(kind, WIDE_TYPES, left, right);
            for (const Budget& budget : budgets)
            {
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << budget.m_name);
                Support::AutoPtr<ETConditionedJoin> join = HashJoin(kind, WIDE_TYPES, left, right, budget.m_blocks);
                join->Open(ETRelationalExpr::Context());
                const std::vector<TextRow> rows = Pass(*join, WIDE_TYPES.size());
                EXPECT_EQ(expected.size(), rows.size());
                EXPECT_EQ(expected, rows);
                const HybridHashJoinAlgorithm::Statistics& stats = m_algorithm->GetStatistics();
                EXPECT_EQ(budget.m_levels, stats.maxRepartitionLevel);
                EXPECT_EQ(budget.m_spills, 0 != m_algorithm->GetPartitionFile()->GetFileEnd());
                EXPECT_EQ(budget.m_spills, stats.plainPairs > 0);
                EXPECT_EQ(0u, stats.fallBackPairs);
                join->Close();
            }
        }
    }

    TEST_F(ETHybridHashJoinTest, TextLongerThanItsColumnOrARecordSurvivesInMemoryAndSpilled)
    {
        // Payloads past their columns' declared 20 bytes: at the inline limit
        // and one past it, longer than a record of the partition file, empty
        // and NULL, spread over rows of duplicate, one-sided and NULL keys.
        std::vector<ByteRow> left = WideRows(KeysOf(3000, 7, 2500, 13), "l");
        std::vector<ByteRow> right = WideRows(KeysOf(2700, 11, 3300, 17), "r");
        const quarn_uint32 limit = HybridHashJoinAlgorithm::MIN_INLINE_VALUE_BYTES;
        const std::vector<Bytes> payloads = {std::string(limit, 'a'), std::string(limit + 1, 'b'),
                                             std::string(20000, 'c') + "end", std::string(), Bytes(),
                                             std::string(3 * PartitionFile::DEFAULT_RECORD_SIZE, 'd')};
        for (size_t i = 0; i < left.size(); i += 7)
        {
            left[i][1 + i % 4] = payloads[i % payloads.size()];
        }
        for (size_t i = 0; i < right.size(); i += 5)
        {
            right[i][1 + i % 4] = payloads[(i + 1) % payloads.size()];
        }
        for (quarn_uint32 kind : ALL_KINDS)
        {
            const std::vector<TextRow> expected = PlainRowsOf(kind, left, right);
            for (const quarn_uint64 blocks : {quarn_uint64(0), quarn_uint64(24), quarn_uint64(12)})
            {
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", blocks " << blocks);
                Support::AutoPtr<ETConditionedJoin> join = HashJoin(kind, WIDE_TYPES, left, right, blocks);
                // The payloads are kept up to the limit, the key whole.
                const HHDataSource::InlineLimits& limits = m_algorithm->GetProperty().leftInlineLimits;
                EXPECT_EQ((HHDataSource::InlineLimits{0, limit, limit, limit, limit, 0, 0}), limits);
                join->Open(ETRelationalExpr::Context());
                EXPECT_EQ(expected, Pass(*join, WIDE_TYPES.size()));
                EXPECT_EQ(0 != blocks, 0 != m_algorithm->GetPartitionFile()->GetFileEnd());
                // A second pass reads the kept partitions again.
                join->Reset();
                EXPECT_EQ(expected, Pass(*join, WIDE_TYPES.size()));
                join->Close();
            }
        }
    }

    TEST_F(ETHybridHashJoinTest, TheWholeInputsAreSplitFirstAndAOneSidedOuterJoinStreamsItsPreservedSide)
    {
        // Even three rows a side go through the split of the whole inputs;
        // of two inputs alike the slave is the inner operand: the right
        // input, but the left one of a right outer join.
        const std::vector<ByteRow> left = WideRows({BigIntBytes(1), BigIntBytes(2), Bytes()}, "l");
        const std::vector<ByteRow> right = WideRows({BigIntBytes(2), BigIntBytes(3), Bytes()}, "r");
        for (quarn_uint32 kind : ALL_KINDS)
        {
            SCOPED_TRACE(kind);
            Support::AutoPtr<ETConditionedJoin> join = HashJoin(kind, WIDE_TYPES, left, right, 12);
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(Expected(kind, WIDE_TYPES, left, right), Pass(*join, WIDE_TYPES.size()));
            EXPECT_EQ(1u, m_algorithm->GetStatistics().repartitionedPairs);
            ASSERT_EQ(1u, m_algorithm->m_leftStreamed.size()) << "the slave held every row: nothing else to join";
            EXPECT_EQ(ET_JOIN_RIGHT_OUTER != kind, m_algorithm->m_leftStreamed[0]);
            EXPECT_EQ(0u, m_algorithm->GetPartitionFile()->GetFileEnd());
            join->Close();
        }
    }

    TEST_F(ETHybridHashJoinTest, TheFirstPassBuildsTheSmallerInputOrElseTheInnerOperand)
    {
        // 40 rows against 400, in either order, with their counts told and
        // hidden; the rows are the same whichever side is built, in memory
        // or split.
        const std::vector<ByteRow> small = WideRows(KeysOf(40, 3, 200, 7), "s");
        const std::vector<ByteRow> large = WideRows(KeysOf(400, 1, 200, 11), "l");
        struct Case
        {
            bool m_countsUnknown;
            bool m_smallLeft;
            quarn_uint32 m_kind;
            bool m_leftStreamed;
        } cases[] = {
            {false, true, ET_JOIN_INNER, false},       {false, false, ET_JOIN_INNER, true},
            {false, true, ET_JOIN_LEFT_OUTER, false},  {false, false, ET_JOIN_RIGHT_OUTER, true},
            {false, true, ET_JOIN_FULL_OUTER, false},  {true, true, ET_JOIN_INNER, true},
            {true, false, ET_JOIN_INNER, true},        {true, true, ET_JOIN_LEFT_OUTER, true},
            {true, false, ET_JOIN_RIGHT_OUTER, false}, {true, false, ET_JOIN_FULL_OUTER, true},
        };
        for (const Case& c : cases)
        {
            for (const quarn_uint64 blocks : {quarn_uint64(0), quarn_uint64(14)})
            {
                SCOPED_TRACE(testing::Message() << "kind " << c.m_kind << (c.m_smallLeft ? ", small left" : ", small right")
                                                << (c.m_countsUnknown ? ", counts unknown" : ", counts told")
                                                << ", blocks " << blocks);
                m_countsUnknown = c.m_countsUnknown;
                const std::vector<ByteRow>& left = c.m_smallLeft ? small : large;
                const std::vector<ByteRow>& right = c.m_smallLeft ? large : small;
                Support::AutoPtr<ETConditionedJoin> join = HashJoin(c.m_kind, WIDE_TYPES, left, right, blocks);
                join->Open(ETRelationalExpr::Context());
                EXPECT_EQ(Expected(c.m_kind, WIDE_TYPES, left, right), Pass(*join, WIDE_TYPES.size()));
                ASSERT_FALSE(m_algorithm->m_leftStreamed.empty());
                EXPECT_EQ(c.m_leftStreamed, m_algorithm->m_leftStreamed[0]);
                join->Close();
            }
        }
    }

    TEST_F(ETHybridHashJoinTest, EmptyInputs)
    {
        const std::vector<ByteRow> rows = WideRows(KeysOf(40, 1, 40, 1000), "x");
        struct Case
        {
            quarn_uint32 m_kind;
            bool m_leftEmpty;
            size_t m_rows;
        } cases[] = {{ET_JOIN_INNER, true, 0},
                     {ET_JOIN_INNER, false, 0},
                     {ET_JOIN_LEFT_OUTER, false, 40},
                     {ET_JOIN_LEFT_OUTER, true, 0},
                     {ET_JOIN_RIGHT_OUTER, true, 40},
                     {ET_JOIN_FULL_OUTER, false, 40}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "kind " << c.m_kind << (c.m_leftEmpty ? ", left empty" : ", right empty"));
            const std::vector<ByteRow> left = c.m_leftEmpty ? std::vector<ByteRow>() : rows;
            const std::vector<ByteRow> right = c.m_leftEmpty ? rows : std::vector<ByteRow>();
            Support::AutoPtr<ETConditionedJoin> join = HashJoin(c.m_kind, WIDE_TYPES, left, right, 12);
            join->Open(ETRelationalExpr::Context());
            const std::vector<TextRow> result = Pass(*join, WIDE_TYPES.size());
            EXPECT_EQ(c.m_rows, result.size());
            EXPECT_EQ(Expected(c.m_kind, WIDE_TYPES, left, right), result);
            EXPECT_EQ(0u, m_algorithm->GetPartitionFile()->GetFileEnd()) << "nothing written";
            join->Close();
        }
    }

    TEST_F(ETHybridHashJoinTest, BucketsWithoutAPartnerArePairedAloneOnlyForAPreservedSide)
    {
        // A handful of left rows against a large right input whose count is
        // not known: the right side, the inner operand, is split and
        // spilled; the buckets the left rows miss have no partner. Only a
        // full outer join keeps them (a right outer join loads the left
        // side, its inner operand, and streams the right one).
        const std::vector<ByteRow> left = WideRows({BigIntBytes(5), BigIntBytes(5), BigIntBytes(2399)}, "l");
        const std::vector<ByteRow> right = WideRows(KeysOf(2400, 1, 2400, 100000), "r");
        m_countsUnknown = true;
        for (quarn_uint32 kind : ALL_KINDS)
        {
            SCOPED_TRACE(kind);
            Support::AutoPtr<ETConditionedJoin> join = HashJoin(kind, WIDE_TYPES, left, right, 24);
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(Expected(kind, WIDE_TYPES, left, right), Pass(*join, WIDE_TYPES.size()));
            const quarn_uint64 oneSided = m_algorithm->GetStatistics().oneSidedPairs;
            if (ET_JOIN_FULL_OUTER == kind)
            {
                EXPECT_GT(oneSided, 0u);
            }
            else
            {
                EXPECT_EQ(0u, oneSided);
            }
            join->Close();
        }
    }

    TEST_F(ETHybridHashJoinTest, ASkewedKeyGoesToTheFallbackWithTheKeyEqualities)
    {
        // 300 and 280 wide rows of key 5 (each side more than the 12 blocks
        // hold) and a few other keys and NULLs: the bucket of key 5 cannot
        // be split usefully on either side.
        std::vector<Bytes> leftKeys(300, Bytes(BigIntBytes(5)));
        std::vector<Bytes> rightKeys(280, Bytes(BigIntBytes(5)));
        for (int i = 0; i < 20; ++i)
        {
            leftKeys.push_back(BigIntBytes(100 + i));
            rightKeys.push_back(BigIntBytes(110 + i));
            leftKeys.push_back(Bytes());
            rightKeys.push_back(Bytes());
        }
        const std::vector<ByteRow> left = WideRows(leftKeys, "l", 12);
        const std::vector<ByteRow> right = WideRows(rightKeys, "r", 12);
        for (quarn_uint32 kind : ALL_KINDS)
        {
            SCOPED_TRACE(kind);
            Support::AutoPtr<ETConditionedJoin> join = HashJoin(kind, WIDER_TYPES, left, right, 12);
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(BriefRowsOf(kind, left, right), BriefPass(*join, 13));
            EXPECT_EQ(1u, m_algorithm->GetStatistics().fallBackPairs);
            join->Close();
        }
    }

    TEST_F(ETHybridHashJoinTest, PassesAfterTheFirstResetGiveTheSameRowsAndLaterOnesReplayThePartitions)
    {
        // Spilled pairs, pairs split again and a skewed key (the fallback) in
        // one join. The first reset starts over from the inputs and keeps
        // every partition; from the second reset on the inputs are not read.
        std::vector<Bytes> leftKeys = KeysOf(1500, 7, 1300, 13);
        std::vector<Bytes> rightKeys = KeysOf(1400, 11, 1600, 17);
        leftKeys.insert(leftKeys.end(), 300, Bytes(BigIntBytes(5)));
        rightKeys.insert(rightKeys.end(), 280, Bytes(BigIntBytes(5)));
        const std::vector<ByteRow> left = WideRows(leftKeys, "l", 12);
        const std::vector<ByteRow> right = WideRows(rightKeys, "r", 12);
        for (quarn_uint32 kind : {ET_JOIN_LEFT_OUTER, ET_JOIN_FULL_OUTER})
        {
            SCOPED_TRACE(kind);
            const std::vector<std::string> expected = BriefRowsOf(kind, left, right);
            Support::AutoPtr<ETConditionedJoin> join = HashJoin(kind, WIDER_TYPES, left, right, 12);
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(expected, BriefPass(*join, 13));
            EXPECT_GE(m_algorithm->GetStatistics().fallBackPairs, 1u);
            EXPECT_GE(m_algorithm->GetStatistics().maxRepartitionLevel, 2u);
            EXPECT_FALSE(m_algorithm->IsKeepingPartitions());

            join->Reset();
            EXPECT_TRUE(m_algorithm->IsKeepingPartitions());
            EXPECT_EQ(expected, BriefPass(*join, 13)) << "the inputs read again";
            // The skewed pair needs more blocks than the 12 there are: the
            // replay keeps them all and its fallback takes what there is.

            // A pass broken off early, then whole passes.
            const std::vector<int> leftReads = m_left->m_reads;
            const std::vector<int> rightReads = m_right->m_reads;
            for (int pass = 0; pass < 3; ++pass)
            {
                join->Reset();
                if (1 == pass)
                {
                    for (int r = 0; r < 10; ++r)
                    {
                        ASSERT_TRUE(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)));
                    }
                    continue;
                }
                EXPECT_EQ(expected, BriefPass(*join, 13)) << "replay " << pass;
            }
            EXPECT_EQ(leftReads, m_left->m_reads) << "a replay reads no input";
            EXPECT_EQ(rightReads, m_right->m_reads);
            join->Close();
        }
    }

    TEST_F(ETHybridHashJoinTest, CloseGivesBackAllMemoryAndTheJoinRunsAgainOnNewMemory)
    {
        const std::vector<ByteRow> left = WideRows(KeysOf(1500, 3, 1200, 11), "l");
        const std::vector<ByteRow> right = WideRows(KeysOf(1300, 5, 1400, 9), "r");
        for (const quarn_uint64 blocks : {quarn_uint64(0), quarn_uint64(14)})
        {
            SCOPED_TRACE(blocks);
            m_agent = CountingAgent();
            Support::AutoPtr<ETConditionedJoin> join = HashJoin(ET_JOIN_INNER, WIDE_TYPES, left, right, blocks);
            join->Open(ETRelationalExpr::Context());
            const std::vector<TextRow> rows = Pass(*join, WIDE_TYPES.size());
            join->Close();
            EXPECT_EQ(m_granted, m_agent.m_recycled);
            EXPECT_EQ(0u, m_algorithm->GetHeldMemory());
            EXPECT_EQ(0u, m_algorithm->GetAvailableBlocks());

            // Without new memory the join refuses to start; with it, it runs again.
            join->Open(ETRelationalExpr::Context());
            EXPECT_THROW(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)), DSI::DSIException);
            join->Close();
            EXPECT_EQ(m_reservation + 12u * m_blockSize, m_algorithm->AssignMemory(m_reservation + 12u * m_blockSize))
                << "memory is taken again";
            join->Open(ETRelationalExpr::Context());
            EXPECT_EQ(rows, Pass(*join, WIDE_TYPES.size()));
            join->Close();
        }
    }

    TEST_F(ETHybridHashJoinTest, TooFewBlocksAndLongDataKeysAreRefused)
    {
        const std::vector<ByteRow> rows = WideRows(KeysOf(10, 1, 10, 1000), "x");
        Support::AutoPtr<ETConditionedJoin> join = HashJoin(ET_JOIN_INNER, WIDE_TYPES, rows, rows, 11);
        join->Open(ETRelationalExpr::Context());
        EXPECT_THROW(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)), DSI::DSIException);
        join->Close();
        EXPECT_EQ(m_granted, m_agent.m_recycled);
        // Text payloads past their inline limit are read whole before they
        // are cached: a cache, but no share of memory held for it, so that a
        // chain of joins of text columns holds no more than its blocks.
        EXPECT_NE(nullptr, m_algorithm->GetProperty().leftLongDataCache.Get());
        EXPECT_EQ(0u, m_reservation) << "the text payloads reserve nothing for their long-data cache";
        // A long-data column's value is read in pieces of the cache's size,
        // and an offer short of that share is given back as it was taken,
        // not as the whole share.
        const std::vector<quarn_int16> longPayload = {SQL_BIGINT, SQL_LONGVARCHAR};
        const std::vector<ByteRow> longRows = WideRows(KeysOf(10, 1, 10, 1000), "x", 1);
        m_agent = CountingAgent();
        join = HashJoin(ET_JOIN_INNER, longPayload, longRows, longRows, 0);
        ASSERT_NE(0u, m_reservation) << "the long-data payload has a long-data cache";
        join->Open(ETRelationalExpr::Context());
        join->Close();
        m_agent = CountingAgent();
        EXPECT_EQ(m_reservation / 2, m_algorithm->AssignMemory(m_reservation / 2));
        join->Open(ETRelationalExpr::Context());
        EXPECT_THROW(join->Move(MoveOf(DSI::DSI_DIR_NEXT, 1)), DSI::DSIException);
        join->Close();
        EXPECT_EQ(m_reservation / 2, m_agent.m_recycled);

        const std::vector<quarn_int16> longKey = {SQL_LONGVARCHAR, SQL_VARCHAR};
        EXPECT_THROW(HashJoin(ET_JOIN_INNER, longKey, {}, {}, 12), QRInvalidOperationException);
    }

    TEST_F(ETHybridHashJoinTest, BucketCountsFollowTheBlocks)
    {
        const std::pair<quarn_uint64, quarn_uint32> cases[] = {
            {12, 4}, {13, 4}, {24, 8}, {100, 16}, {1000, 64}, {1u << 20, 2048}};
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.second, HybridHashJoinAlgorithm::CalculateNumHashBuckets(c.first)) << c.first << " blocks";
        }
    }
}
}
