// A small partitioned join over the partition states, pairing them the way
// the hash join does (whole inputs split first, bucket pairs joined plainly
// or split again, one-sided pairs of a preserved side streamed alone), next
// to the nested-block join of the same inputs under a key condition.
#pragma once

#include "PartitionStateTestSupport.h"

#include <deque>

#include "SQLEngine/Core/DSIExtCustomObjectFactory.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
    /// The values of the join's current row, left columns first.
    inline TextRow JoinedRow(ETRelationalExpr& io_join, const std::vector<Support::SqlTypeMetadata*>& in_types)
    {
        TextRow row;
        for (quarn_uint16 c = 0; c < in_types.size(); ++c)
        {
            // Column c of the join is read as in_types[c], so the types must list the left columns
            // first and then the right ones, as the join numbers them.
            row.push_back(CellText(ReadWhole(io_join, c, in_types[c])));
        }
        return row;
    }

    /// Every row of a join, sorted.
    inline std::vector<TextRow> AllRows(ETRelationalExpr& io_join, const std::vector<Support::SqlTypeMetadata*>& in_types)
    {
        std::vector<TextRow> rows;
        io_join.Open(ETRelationalExpr::Context());
        ETMoveRequest next;
        next.m_direction = 2; // DSI_DIR_NEXT
        next.m_offset = 1;
        while (io_join.Move(next))
        {
            // The values are copied out while the cursor is on the row; the next Move replaces
            // them.
            rows.push_back(JoinedRow(io_join, in_types));
        }
        io_join.Close();
        // Different join algorithms deliver the same rows in different orders, so sorting makes
        // the results comparable. Duplicates stay, so a row joined once too often still shows up.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    /// A slave unit without rows: the other side of a one-sided pair.
    using NoRowsSlave = DummySlaveUnit;

    /// The pairing of the hash join over the partition states: both whole
    /// inputs are split into in_buckets buckets (the right input loaded for
    /// a left outer join, the left one otherwise); a bucket pair whose
    /// smaller side fits the blocks is joined plainly, else split again; a
    /// bucket of a preserved side without a partner is streamed alone.
    class PartitionedJoin : public ETJoinAlgorithm
    {
    public:
        // The inputs, the comparator and the cancel flag are borrowed and must outlive the join.
        // in_blocks must be greater than in_buckets + 1, since a split gives the slave the
        // unsigned difference. The random engine starts from a fixed seed, so runs repeat.
        PartitionedJoin(quarn_uint32 in_joinKind, JoinSide& in_left, JoinSide& in_right, ETRowComparator* in_comparator,
                        quarn_uint64 in_blocks, quarn_uint32 in_buckets, quarn_uint64 in_rowSize,
                        quarn_uint32 in_blockSize, const std::atomic<bool>* in_cancelFlag = nullptr) :
            ETJoinAlgorithm(in_joinKind),
            m_left(in_left),
            m_right(in_right),
            m_comparator(in_comparator),
            m_blocks(in_blocks),
            m_buckets(in_buckets),
            m_rowSize(in_rowSize),
            m_blockSize(in_blockSize),
            m_cancelFlag(in_cancelFlag),
            m_engine(5489)
        {
        }

        void Open(quarn_int32) override
        {
            // The relations are opened here because the join node holds only empty relations in
            // their place, and opening those does not reach the real inputs.
            m_left.m_relation.Open(ETRelationalExpr::Context());
            m_right.m_relation.Open(ETRelationalExpr::Context());
            ReleaseStates();
            m_pending.clear();
            // The queue starts with one pair, the two whole inputs. Everything joined later comes
            // from the buckets that splitting this pair leaves behind.
            m_pending.emplace_back(m_left.Whole(&m_engine, m_rowSize, m_blockSize),
                                   m_right.Whole(&m_engine, m_rowSize, m_blockSize));
        }
        void Close() override
        {
            ReleaseStates();
            m_pending.clear();
        }
        void Reset() override {}
        // Tells which input the master is for the pair loaded last; the answer can change with
        // each LoadMasterSlave.
        bool IsSwapped() override { return m_leftIsMaster; }

        /// Pairs joined plainly, split and one-sided; the most blocks a split made.
        int m_plainPairs = 0;
        // The counters are not cleared by Open, so they add up over repeated runs of one object.
        int m_splitPairs = 0;
        int m_oneSidedPairs = 0;
        quarn_uint64 m_mostBlocksCreated = 0;

    protected:
        using Pair = std::pair<Support::AutoPtr<Partition>, Support::AutoPtr<Partition>>;

        bool LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master) override
        {
            // Must come first: it takes the buckets out of the finished split pair before the
            // states below are replaced. On the first call there are no states and it changes
            // nothing in the queue.
            CollectPartitions();
            if (m_pending.empty())
            {
                return false;
            }
            // Moved into a member because the states made below are built on these partitions,
            // which must live as long as the pair is being joined.
            m_current = std::move(m_pending.front());
            m_pending.pop_front();
            Partition* left = m_current.first.Get();
            Partition* right = m_current.second.Get();
            if ((nullptr == left) || (nullptr == right))
            {
                // Only a preserved side is queued without a partner, so the present partition
                // becomes the master and meets a slave without rows. m_slave stays null, which
                // tells CollectPartitions that there is nothing to collect.
                ++m_oneSidedPairs;
                m_leftIsMaster = (nullptr == right);
                m_master = Support::MakeAutoPtr<MasterPartitionState>(m_leftIsMaster ? *left : *right, nullptr, 1, false);
                out_slave = &m_noRows;
                out_master = static_cast<MasterPartitionState*>(m_master.Get());
                return true;
            }
            // A source that is not a file source marks the whole inputs. They are always split,
            // and the join kind alone picks the slave.
            const bool whole = !left->GetDataSource()->IsFileDataSource();
            bool leftIsSlave = (ET_JOIN_LEFT_OUTER != m_joinKind);
            bool split = whole;
            if (!whole)
            {
                // With 10 blocks a partition of 8 fits and one of 9 does not. One of the blocks
                // goes to the master in a plain join.
                const bool fitsLeft = left->GetBlockCount() + 2 <= m_blocks;
                const bool fitsRight = right->GetBlockCount() + 2 <= m_blocks;
                // One fitting side is enough for a plain join. With 10 blocks, left 9 and right 4
                // make the right side the slave; left 6 and right 4 both fit, and the left side is
                // the slave; left 12 and right 9 are split with the left side as slave.
                split = !fitsLeft && !fitsRight;
                leftIsSlave = split ? (left->GetBlockCount() >= right->GetBlockCount())
                                    : (fitsLeft && (!fitsRight || (left->GetBlockCount() >= right->GetBlockCount())));
            }
            // Kept beyond this call: CollectPartitions needs it to tell which buckets are the left
            // ones.
            m_leftIsMaster = !leftIsSlave;
            Partition& slavePartition = leftIsSlave ? *left : *right;
            Partition& masterPartition = leftIsSlave ? *right : *left;
            if (split)
            {
                ++m_splitPairs;
                // True when the master's rows without a match belong in the result: either side of
                // a full join, the left side of a left outer join or the right side of a right
                // outer join. For whole inputs of either one-sided outer join the master is the
                // preserved side.
                const bool masterPreserved = (ET_JOIN_FULL_OUTER == m_joinKind) ||
                                             ((ET_JOIN_LEFT_OUTER == m_joinKind) && !leftIsSlave) ||
                                             ((ET_JOIN_RIGHT_OUTER == m_joinKind) && leftIsSlave);
                // The two states share the budget: with 10 blocks and 4 buckets the master gets 5
                // and the slave 10 - 4 - 1 = 5.
                m_master = Support::MakeAutoPtr<MasterRepartitionState>(masterPartition, &slavePartition, m_buckets + 1,
                                                                    m_buckets, m_cancelFlag, false, masterPreserved);
                m_slave = Support::MakeAutoPtr<SlaveRepartitionState>(slavePartition, &masterPartition, m_comparator,
                                                                  m_blocks - m_buckets - 1, false, m_buckets, m_cancelFlag);
                m_mostBlocksCreated = std::max(
                    m_mostBlocksCreated, static_cast<SlaveRepartitionState*>(m_slave.Get())->GetCreatedBlockCount());
            }
            else
            {
                ++m_plainPairs;
                // The master is read through a single block, which leaves all the others to the
                // slave's rows.
                m_master = Support::MakeAutoPtr<MasterPartitionState>(masterPartition, &slavePartition, 1, false);
                m_slave = Support::MakeAutoPtr<SlavePartitionState>(slavePartition, &masterPartition, m_comparator,
                                                                m_blocks - 1, false);
            }
            // The slave has to know its master before the units are handed out, and this needs
            // both states to exist.
            m_slave->SetPairedPartition(m_master.Get());
            // This cast and the next serve split pairs too, which holds as long as the repartition
            // states derive from the plain ones.
            out_slave = static_cast<SlavePartitionState*>(m_slave.Get());
            out_master = static_cast<MasterPartitionState*>(m_master.Get());
            return true;
        }

    private:
        /// After a split pair: its bucket partitions become new pairs.
        void CollectPartitions()
        {
            // Only a split leaves buckets behind. The state is checked before the casts, as
            // m_slave may also be a plain state, or null after a one-sided pair.
            if ((nullptr != m_slave) && (Partition::SLAVE_REPARTITION == m_slave->GetState()))
            {
                // The buckets are taken out now because ReleaseStates destroys both states at the
                // end.
                PartitionMap slaves = static_cast<SlaveRepartitionState*>(m_slave.Get())->TakeSpilledPartitions();
                PartitionMap masters = static_cast<MasterRepartitionState*>(m_master.Get())->TakeSpilledPartitions();
                // Pairs in the queue are always left first, so the maps are turned back from slave
                // and master to left and right.
                PartitionMap& lefts = m_leftIsMaster ? masters : slaves;
                PartitionMap& rights = m_leftIsMaster ? slaves : masters;
                for (auto& entry : lefts)
                {
                    // With left buckets 0 and 2 and right buckets 0 and 1, a full join queues (L0,
                    // R0), (L2, none) and (none, R1), and an inner join only (L0, R0).
                    auto partner = rights.find(entry.first);
                    if (rights.end() != partner)
                    {
                        m_pending.emplace_back(std::move(entry.second), std::move(partner->second));
                        // Erasing the matched bucket leaves in rights just those without a
                        // partner, which the loop below depends on.
                        rights.erase(partner);
                    }
                    else if ((ET_JOIN_LEFT_OUTER == m_joinKind) || (ET_JOIN_FULL_OUTER == m_joinKind))
                    {
                        // For the other join kinds a left bucket without a partner can't add a
                        // row, so it is dropped along with the map.
                        m_pending.emplace_back(std::move(entry.second), nullptr);
                    }
                }
                if ((ET_JOIN_RIGHT_OUTER == m_joinKind) || (ET_JOIN_FULL_OUTER == m_joinKind))
                {
                    for (auto& entry : rights)
                    {
                        m_pending.emplace_back(nullptr, std::move(entry.second));
                    }
                }
            }
            // Runs after any kind of pair, so the next one starts with both states null.
            ReleaseStates();
        }

        void ReleaseStates()
        {
            for (Support::AutoPtr<Partition>* state : {&m_slave, &m_master})
            {
                if (nullptr != *state)
                {
                    (*state)->ReleaseMemory();
                    // Resets the pointer and not the partition: the state is destroyed and the
                    // member becomes null, which makes a second call harmless.
                    state->Reset();
                }
            }
            // Comes last, since the states released above were built on these partitions.
            m_current = Pair();
        }

        JoinSide& m_left;
        JoinSide& m_right;
        ETRowComparator* m_comparator;
        quarn_uint64 m_blocks;
        quarn_uint32 m_buckets;
        quarn_uint64 m_rowSize;
        quarn_uint32 m_blockSize;
        const std::atomic<bool>* m_cancelFlag;
        std::mt19937 m_engine;
        // Pairs still to be joined, left partition first; a null half marks a one-sided pair, and
        // both halves are never null.
        std::deque<Pair> m_pending;
        Pair m_current;
        Support::AutoPtr<Partition> m_slave;
        Support::AutoPtr<Partition> m_master;
        NoRowsSlave m_noRows;
        bool m_leftIsMaster = false;
    };

    /// A join node over empty stand-ins of the two inputs (the algorithm
    /// reads the real ones) and the algorithm given.
    inline Support::AutoPtr<ETConditionedJoin> JoinNode(JoinSide& in_left, JoinSide& in_right,
                                                       Support::AutoPtr<IJoinAlgorithm> in_algorithm)
    {
        // The empty relations give the node its columns and their types. The condition stays
        // empty, as the algorithm matches the keys itself.
        return Support::MakeAutoPtr<ETConditionedJoin>(
            Support::AutoPtr<ETBooleanExpr>(),
            Support::AutoPtr<ETRelationalExpr>(new BytesRelation(in_left.m_types, {})),
            Support::AutoPtr<ETRelationalExpr>(new BytesRelation(in_right.m_types, {})), std::move(in_algorithm),
            nullptr);
    }

    /// The comparison factory's functor factory that supplies nothing.
    inline DSIExtCustomObjectFactory* NoCustomFunctors()
    {
        // Lives until the program ends, so a comparison may keep the pointer; all callers share
        // the one object.
        static DSIExtCustomObjectFactory functors;
        return &functors;
    }

    /// The nested-block join of copies of the two inputs on key 0 = key 0,
    /// compared as the left key column's type and collation, with room for
    /// its slave operand in one block.
    inline Support::AutoPtr<ETConditionedJoin> NestedBlockJoin(quarn_uint32 in_joinKind, JoinSide& io_left,
                                                              JoinSide& io_right)
    {
        // Fresh relations over copied rows leave the cursors and read counts of the inputs alone.
        // The raw pointers are needed by both the algorithm and the node, and the node takes
        // ownership below.
        BytesRelation* left = new BytesRelation(io_left.m_types, io_left.m_relation.m_rows);
        BytesRelation* right = new BytesRelation(io_right.m_types, io_right.m_relation.m_rows);
        for (quarn_uint16 c = 0; c < io_left.m_types.size(); ++c)
        {
            // A new relation starts without the input's collations, so they are carried over;
            // otherwise the key would be compared under other rules than in the partitioned join.
            left->GetColumn(c)->GetColumnMetadata()->m_collation =
                io_left.m_relation.GetColumn(c)->GetColumnMetadata()->m_collation;
        }
        for (quarn_uint16 c = 0; c < io_right.m_types.size(); ++c)
        {
            right->GetColumn(c)->GetColumnMetadata()->m_collation =
                io_right.m_relation.GetColumn(c)->GetColumnMetadata()->m_collation;
        }
        Support::AutoPtr<IJoinAlgorithm> algorithm(
            new NBJoinAlgorithm(nullptr, nullptr, left, right, in_joinKind, nullptr));
        // The join numbers the right columns after the left ones, so with two left columns the
        // right key is column 2.
        const quarn_uint16 rightKey = static_cast<quarn_uint16>(io_left.m_types.size());
        DSI::IColumn* key = left->GetColumn(0);
        Support::AutoPtr<ETConditionedJoin> join = Support::MakeAutoPtr<ETConditionedJoin>(
            Support::AutoPtr<ETBooleanExpr>(), Support::AutoPtr<ETRelationalExpr>(left),
            Support::AutoPtr<ETRelationalExpr>(right), std::move(algorithm), nullptr);
        // Set only after the node exists, because the column references point to the join whose
        // row they read.
        join->SetCondition(ETComparisonFactory::MakeNewComparison(
            QR_COMP_EQ, key->GetMetadata(), key->GetColumnMetadata(),
            Support::SharedPtr<ETValueExpr>(new ETColumnRef(join.Get(), 0, false)),
            Support::SharedPtr<ETValueExpr>(new ETColumnRef(join.Get(), rightKey, false)), NoCustomFunctors(), false));
        // Allows 64 bytes per row of both inputs, as either may be the slave: 10 and 20 rows give
        // 1920 bytes. A further 1 MiB and the join's own minimum are added on top.
        const quarn_uint64 slaveBytes = 64 * (io_left.m_relation.m_rows.size() + io_right.m_relation.m_rows.size());
        join->AssignMemory(join->GetMinimumMemory() + slaveBytes + (1u << 20));
        return join;
    }

    /// The rows of that nested-block join, sorted.
    inline std::vector<TextRow> NestedBlockRows(quarn_uint32 in_joinKind, JoinSide& io_left, JoinSide& io_right,
                                                const std::vector<Support::SqlTypeMetadata*>& in_types)
    {
        // The temporary join lives until AllRows has returned, and the result holds copies of the
        // values, so nothing refers to it afterwards.
        return AllRows(*NestedBlockJoin(in_joinKind, io_left, io_right), in_types);
    }
}
